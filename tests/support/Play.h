// SPDX-License-Identifier: GPL-3.0-or-later
// Ten answers of a quiz on the headless backend, as the tests and the benchmarks play them.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "toolkit/headless/HeadlessApp.h"
#include "windows/Forms.h"

namespace kelvoran::test {

// Answers the ten questions of a quiz: for question q (0 to 9) clicks answer `choice(q)` (0 to 3
// for A to D), then lets the second pass that the quiz shows its verdict for. Stops at the first
// click the quiz refuses and gives false; true when it took all ten.
inline bool playTen(toolkit::headless::HeadlessApp& app, windows::QuizWindow& quiz,
                    const std::function<int(int q)>& choice) {
    for (int q = 0; q < 10; ++q) {
        if (!quiz.element<toolkit::Button>("cmd" + std::to_string(choice(q) + 1)).click()) return false;
        app.advance(std::chrono::milliseconds(1000));
    }
    return true;
}

}  // namespace kelvoran::test
