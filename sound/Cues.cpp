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

void play(toolkit::Application& app, std::string_view file) noexcept {
    try {
        play(app.sound(), app.directory(), file);
    } catch (...) {
        // Not even finding the program's directory may stop the quiz.
    }
}

void correct(toolkit::Application& app) noexcept { play(app, "correct.wav"); }
void wrong(toolkit::Application& app) noexcept { play(app, "wrong.wav"); }

}  // namespace kelvoran::sound
