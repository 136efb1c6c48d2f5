// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a question bank and moving in it, for a bank of a hundred rows and one of a million.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "bench/Bank.h"
#include "quiz/Reach.h"

namespace {

const std::vector<std::string> kFields = kelvoran::bank::fieldList();

// The bank of `rows` rows, made once per size.
std::string makeBank(long long rows) { return kelvoran::bench::makeBank(rows, std::to_string(rows)); }
const std::string& bankOf(long long rows) { return kelvoran::bench::bankOf(&makeBank, rows); }

void OpenBank(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    for (auto _ : state) {
        auto source = kelvoran::bank::open(path, "QA", kFields, kelvoran::quiz::kReachableRows);
        auto first = (*source)->row(0);
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(OpenBank)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// What one question costs: back to the first row, then forward n rows.
void PickRow(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    auto source = kelvoran::bank::open(path, "QA", kFields, kelvoran::quiz::kReachableRows);
    long long n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize((*source)->row(0));
        benchmark::DoNotOptimize((*source)->row(n));
        n = n % 99 + 1;
    }
}
BENCHMARK(PickRow)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The longest read a quiz makes, counting every row (a bank shorter than the draw), against the
// one-second deadline every read has.
void CountRows(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    auto source = kelvoran::bank::open(path, "QA", kFields, kelvoran::quiz::kReachableRows);
    for (auto _ : state) benchmark::DoNotOptimize((*source)->count());
}
BENCHMARK(CountRows)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
