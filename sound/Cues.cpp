// SPDX-License-Identifier: GPL-3.0-or-later
// Building the cue's path and handing it to the sound output.
#include "sound/Cues.h"

namespace kelvoran::sound {

std::string cuePath(std::string_view directory, std::string_view file) {
    std::string path(directory);
    path += '/';
    path += file;
    return path;
}

void play(toolkit::SoundOutput& output, std::string_view directory, std::string_view file) noexcept {
    try {
        output.play(cuePath(directory, file));
    } catch (...) {
        // A cue is never worth stopping the quiz for.
    }
}

void correct(toolkit::SoundOutput& output, std::string_view directory) noexcept {
    play(output, directory, "correct.wav");
}
void wrong(toolkit::SoundOutput& output, std::string_view directory) noexcept { play(output, directory, "wrong.wav"); }

}  // namespace kelvoran::sound
