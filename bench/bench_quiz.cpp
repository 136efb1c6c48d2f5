// SPDX-License-Identifier: GPL-3.0-or-later
// A whole quiz, ten answers and the score card, on the headless backend.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/Bank.h"
#include "tests/support/Play.h"
#include "toolkit/headless/HeadlessApp.h"
#include "windows/Forms.h"

namespace {

void WholeQuiz(benchmark::State& state) {
    const std::string bank = kelvoran::bench::makeBank(100, "quiz");
    using namespace std::chrono_literals;
    for (auto _ : state) {
        kelvoran::toolkit::headless::HeadlessApp app("/nonexistent");
        kelvoran::windows::CreditsWindow credits(app);
        kelvoran::windows::QuizWindow quiz(app, bank, credits);
        quiz.show();
        if (!kelvoran::test::playTen(app, quiz, [](int q) { return q % 4; })) {
            state.SkipWithError("an answer's click was refused");
            break;
        }
        app.advance(2000ms);
        benchmark::DoNotOptimize(quiz.score());
    }
    std::filesystem::remove(bank);
}
BENCHMARK(WholeQuiz)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
