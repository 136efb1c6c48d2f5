// SPDX-License-Identifier: GPL-3.0-or-later
// Building the cue's path, checking the file, and falling back to the alert.
#include "sound/Cues.h"

#include "toolkit/Wav.h"

namespace kelvoran::sound {

std::string cuePath(std::string_view directory, std::string_view file) {
    std::string path(directory);
    path += '/';
    path += file;
    return path;
}

bool isPlayableWav(const std::string& path) { return toolkit::readWavLayout(path).has_value(); }

void play(toolkit::SoundOutput& output, std::string_view directory, std::string_view file) noexcept {
    try {
        // The one place that decides: the sound output plays what it is given.
        const std::string path = cuePath(directory, file);
        if (isPlayableWav(path))
            output.play(path);
        else
            output.alert();
    } catch (...) {
        // A cue is never worth stopping the quiz for.
    }
}

void correct(toolkit::SoundOutput& output, std::string_view directory) noexcept {
    play(output, directory, "correct.wav");
}
void wrong(toolkit::SoundOutput& output, std::string_view directory) noexcept { play(output, directory, "wrong.wav"); }

}  // namespace kelvoran::sound
