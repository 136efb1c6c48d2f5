// SPDX-License-Identifier: GPL-3.0-or-later
// Plays cues through the Qt sound output, one every 1.5 seconds (or every CUE_GAP_MS), then
// ends: the sound side of the audio test. Usage: kelvoran-cue-player DIRECTORY FILE...
#include <QCoreApplication>
#include <QTimer>

#include "sound/Cues.h"
#include "toolkit/qt/QtSound.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string directory = argv[1];
    kelvoran::toolkit::qt::QtSound output;
    output.prepare();
    // Playable cues are loaded ahead, as the program's are long before the first answer.
    for (int i = 2; i < argc; ++i) {
        const std::string path = kelvoran::sound::cuePath(directory, argv[i]);
        if (kelvoran::sound::isPlayableWav(path)) output.preload(path);
    }
    const int kGap = qEnvironmentVariableIsSet("CUE_GAP_MS") ? qEnvironmentVariableIntValue("CUE_GAP_MS") : 1500;
    for (int i = 2; i < argc; ++i) {
        const std::string file = argv[i];
        QTimer::singleShot(300 + (i - 2) * kGap, &app,
                           [&output, directory, file] { kelvoran::sound::play(output, directory, file); });
    }
    QTimer::singleShot(300 + (argc - 3) * kGap + 1500, &app, &QCoreApplication::quit);
    return app.exec();
}
