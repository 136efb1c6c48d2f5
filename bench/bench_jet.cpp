// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and playing Access banks of 100, 100,000 and 1,000,000 rows; prints how the large ones
// compare with the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "bench/Bank.h"
#include "bench/JetBank.h"
#include "quiz/Reach.h"
#include "tests/support/Play.h"
#include "toolkit/headless/HeadlessApp.h"
#include "windows/Forms.h"

namespace {

const std::vector<std::string> kFields = kelvoran::bank::fieldList();

// The bank of `rows` rows, made once per size.
std::string makeBank(long long rows) {
    return kelvoran::bench::makeJetBank(KELVORAN_MDB_FIXTURE, rows, std::to_string(rows));
}
const std::string& bankOf(long long rows) { return kelvoran::bench::bankOf(&makeBank, rows); }

void OpenJetBank(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    for (auto _ : state) {
        auto source = kelvoran::bank::open(path, "QA", kFields, kelvoran::quiz::kReachableRows);
        if (!source) {
            state.SkipWithError(source.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize((*source)->row(0));
    }
}
BENCHMARK(OpenJetBank)->Arg(100)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A whole quiz on the headless backend: the window opens the bank, ten answers, the score card.
void PlayJetBank(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    using namespace std::chrono_literals;
    for (auto _ : state) {
        kelvoran::toolkit::headless::HeadlessApp app("/nonexistent");
        kelvoran::windows::CreditsWindow credits(app);
        kelvoran::windows::QuizWindow quiz(app, path, credits);
        quiz.show();
        if (!kelvoran::test::playTen(app, quiz, [](int q) { return q % 4; })) {
            state.SkipWithError("an answer's click was refused");
            return;
        }
        app.advance(3000ms);
        if (!app.errors().empty()) {
            state.SkipWithError(app.errors().front().c_str());
            return;
        }
        benchmark::DoNotOptimize(quiz.score());
    }
}
BENCHMARK(PlayJetBank)->Arg(100)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The console's report, and each run's time kept for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // real time per iteration, by name
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"OpenJetBank", "PlayJetBank"}) {
        const auto small = reporter.times.find(std::string(name) + "/100");
        if (small == reporter.times.end()) continue;
        for (const char* rows : {"100000", "1000000"}) {
            const auto large = reporter.times.find(std::string(name) + "/" + rows);
            if (large != reporter.times.end())
                std::printf("%s: %s rows take %.2f times as long as 100 rows\n", name, rows,
                            large->second / small->second);
        }
    }
    benchmark::Shutdown();
}
