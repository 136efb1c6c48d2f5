// Opening a question bank and moving in it, for a bank of a hundred rows and one of a million.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "toolkit/RecordSource.h"

namespace {

const std::vector<std::string> kFields{"Qno", "Question", "Answer0", "Answer1", "Answer2", "Answer3", "Correct"};

// Makes (once per size) a bank of `rows` rows in the temporary directory.
const std::string& bankOf(long long rows) {
    static std::map<long long, std::string> banks;
    auto& path = banks[rows];
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() /
            ("kelvoran-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) + ".sqlite"))
               .string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE QA (Qno INTEGER, Question TEXT, Answer0 TEXT, Answer1 TEXT, Answer2 TEXT, "
                 "Answer3 TEXT, Correct INTEGER);",
                 nullptr, nullptr, nullptr);
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
        ") INSERT INTO QA SELECT i, 'Which of these is question number ' || i || '?', 'First answer', "
        "'Second answer', 'Third answer', 'Fourth answer', i % 4 FROM n;";
    sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::atexit([] {
        for (const auto& [n, p] : banks) std::filesystem::remove(p);
    });
    return path;
}

void OpenBank(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    for (auto _ : state) {
        auto source = kelvoran::toolkit::RecordSource::open(path, "QA", kFields);
        auto first = source->row(0);
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(OpenBank)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// What one question costs: back to the first row, then forward n rows.
void PickRow(benchmark::State& state) {
    const auto& path = bankOf(state.range(0));
    auto source = kelvoran::toolkit::RecordSource::open(path, "QA", kFields);
    long long n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->row(0));
        benchmark::DoNotOptimize(source->row(n));
        n = n % 99 + 1;
    }
}
BENCHMARK(PickRow)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
