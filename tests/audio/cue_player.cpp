// SPDX-License-Identifier: GPL-3.0-or-later
// Plays cues through the program's sound output, one every 1.5 seconds (or every CUE_GAP_MS),
// then ends: the sound side of the audio test. Prints how long the longest call into the sound
// output took, so that a test can tell that none of them waited for the server.
// Usage: kelvoran-cue-player ALERT.wav DIRECTORY FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "sound/Cues.h"
#include "toolkit/pulse/PulseSound.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    if (argc < 4) return 2;
    std::ifstream alertFile(argv[1], std::ios::binary);
    std::string alert((std::istreambuf_iterator<char>(alertFile)), std::istreambuf_iterator<char>());
    const std::string directory = argv[2];
    const char* gapText = std::getenv("CUE_GAP_MS");
    const milliseconds gap(gapText != nullptr ? std::atoi(gapText) : 1500);

    Clock::duration longest{};
    auto timed = [&longest](auto&& call) {
        const auto t0 = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - t0);
    };
    auto output = std::make_unique<kelvoran::toolkit::pulse::PulseSound>("Kelvoran cue player");
    output->setAlert(std::move(alert));
    // Started ahead, as the program's is once its window is painted.
    timed([&] { output->start(); });
    const auto begin = Clock::now() + milliseconds(300);
    for (int i = 3; i < argc; ++i) {
        std::this_thread::sleep_until(begin + (i - 3) * gap);
        timed([&] { kelvoran::sound::play(*output, directory, argv[i]); });
    }
    std::this_thread::sleep_until(begin + (argc - 4) * gap + milliseconds(1500));
    timed([&] { output.reset(); });
    std::printf("longest call %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(longest).count()));
    return 0;
}
