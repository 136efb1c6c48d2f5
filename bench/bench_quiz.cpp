// A whole quiz, ten answers and the score card, on the headless backend.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "toolkit/headless/HeadlessApp.h"
#include "windows/Forms.h"

namespace {

std::string makeBank() {
    const auto path =
        (std::filesystem::temp_directory_path() / ("kelvoran-bench-quiz-" + std::to_string(getpid()) + ".sqlite"))
            .string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                 "INSERT INTO QA SELECT i, 'Question ' || i, 'a', 'b', 'c', 'd', i % 4 FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void WholeQuiz(benchmark::State& state) {
    const std::string bank = makeBank();
    using namespace std::chrono_literals;
    for (auto _ : state) {
        kelvoran::toolkit::headless::HeadlessApp app("/nonexistent");
        kelvoran::windows::Tarnwick credits(app);
        kelvoran::windows::QuizWindow quiz(app, bank, credits);
        quiz.show();
        for (int q = 0; q < 10; ++q) {
            quiz.element<kelvoran::toolkit::Button>("cmd" + std::to_string(q % 4 + 1)).click();
            app.advance(1000ms);
        }
        app.advance(2000ms);
        benchmark::DoNotOptimize(quiz.score());
    }
    std::filesystem::remove(bank);
}
BENCHMARK(WholeQuiz)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
