// SPDX-License-Identifier: GPL-3.0-or-later
// The sound cues of a verdict, played from WAV files beside the program.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/Services.h"

namespace kelvoran::sound {

// The cue's path: the program's directory, one "/" and the file name, joined without looking
// for a separator already at the end (a program in "/" gives "//correct.wav", which is valid).
std::string cuePath(std::string_view directory, std::string_view file);

// Starts the cue `file` from `directory` on `output` and returns at once; a cue that cannot be
// played gives the program's own alert instead (the output reads the file and decides). Nothing
// that goes wrong here reaches the caller.
void play(toolkit::SoundOutput& output, std::string_view directory, std::string_view file) noexcept;
// The verdicts' cues, correct.wav and wrong.wav from `directory`.
void correct(toolkit::SoundOutput& output, std::string_view directory) noexcept;
void wrong(toolkit::SoundOutput& output, std::string_view directory) noexcept;

}  // namespace kelvoran::sound
