// SPDX-License-Identifier: GPL-3.0-or-later
// The headless soak: thousands of quizzes on the headless backend with random clicks, random
// waits, Exit answered Yes or No at random moments and More Quiz, over banks of 0, 1, 5 and 100
// rows and broken ones. After every step and every quiz it checks what must always hold, and at
// the end it prints what it played. Usage: kelvoran-soak [quizzes] [seed]
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Remarks.h"
#include "toolkit/headless/HeadlessApp.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace {

using namespace std::chrono_literals;
using kelvoran::toolkit::Answer;
using kelvoran::toolkit::Button;
using kelvoran::toolkit::Timer;
using kelvoran::toolkit::headless::HeadlessApp;

// Elements only the quiz window has: a change to one of them once the quiz is unloaded means a
// handler of the unloaded quiz ran.
const std::set<std::string> kQuizOnly = {"cmd1",     "cmd2",      "cmd3",      "cmd4",       "cmdView",
                                         "cmdCont",  "lblTF",     "lblQueno",  "lblQue",     "lblinfo",
                                         "lblScore", "lblPassed", "lblFailed", "lblAttempt", "lblScores"};

struct Bank {
    std::string name;
    std::string path;
    int weight;  // how often it is played, against the others
};

// The banks the soak plays: good ones of several sizes, and every kind of broken one.
std::vector<Bank> makeBanks(const kelvoran::test::TempDir& dir) {
    using kelvoran::test::execute;
    using kelvoran::test::numberedRows;
    using kelvoran::test::writeBank;
    std::vector<Bank> banks;
    for (int rows : {0, 1, 5, 100}) {
        const std::string path = dir.file("rows" + std::to_string(rows) + ".sqlite");
        writeBank(path, numberedRows(rows));
        banks.push_back({std::to_string(rows) + " rows", path, 20});
    }
    banks.push_back({"missing", dir.file("missing.sqlite"), 4});

    const std::string text = dir.file("text.sqlite");
    kelvoran::test::writeFile(text, "Which planet is closest to the Sun?\n* Mercury\n- Venus\n");
    banks.push_back({"not a database", text, 4});

    const std::string noField = dir.file("nofield.sqlite");
    execute(noField, "CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3);");
    banks.push_back({"a field missing", noField, 4});

    const std::string cut = dir.file("cut.sqlite");
    writeBank(cut, numberedRows(100));
    const std::string whole = kelvoran::test::readFile(cut);
    kelvoran::test::writeFile(cut, whole.substr(0, whole.size() / 2));
    banks.push_back({"cut short", cut, 4});

    const std::string failing = dir.file("failing.sqlite");
    writeBank(failing, numberedRows(100));
    execute(failing,
            "ALTER TABLE QA RENAME TO T; CREATE VIEW QA AS SELECT Qno, Question, Answer0, Answer1, Answer2, "
            "Answer3, CASE WHEN Qno > 50 THEN abs(Qno - Qno - 9223372036854775807 - 1) ELSE Correct END AS "
            "Correct FROM T;");
    banks.push_back({"rows from 50 unreadable", failing, 8});

    // Another program holds this one locked at random moments: a locked read waits 250 ms for
    // it, so it is played rarely.
    const std::string locked = dir.file("locked.sqlite");
    writeBank(locked, numberedRows(100));
    banks.push_back({"locked at times", locked, 1});

    // Its one read takes the whole deadline, so it is played rarely.
    const std::string endless = dir.file("endless.sqlite");
    execute(endless,
            "CREATE VIEW QA AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS Qno, x "
            "AS Question, x AS Answer0, x AS Answer1, x AS Answer2, x AS Answer3, 0 AS Correct FROM c WHERE x < 0;");
    banks.push_back({"endless view", endless, 0});
    return banks;
}

struct Figures {
    long sessions = 0, quizzes = 0, scoreCards = 0, leftByExit = 0, exitNo = 0, moreQuiz = 0, quit = 0;
    long clicks = 0, refused = 0, waits = 0, errors = 0, violations = 0;
    std::chrono::milliseconds virtualTime{0};
    std::map<std::string, long> quizzesByBank, errorsByBank;
    std::map<int, long> scores;
};

class Soak {
public:
    Soak(std::uint64_t seed, std::string directory, const std::vector<Bank>& banks)
        : m_random(seed), m_directory(std::move(directory)), m_banks(banks) {
        for (const auto& bank : banks) m_weights.push_back(bank.weight);
    }

    // Plays `quizzes` quizzes in as many program runs as it takes.
    void run(long quizzes, long endlessEvery) {
        while (m_figures.quizzes < quizzes) {
            const bool endless = endlessEvery > 0 && m_figures.sessions % endlessEvery == endlessEvery - 1;
            session(endless ? m_banks.back() : m_banks[pickBank()]);
        }
    }

    const Figures& figures() const { return m_figures; }

private:
    std::size_t pickBank() {
        std::discrete_distribution<std::size_t> which(m_weights.begin(), m_weights.end());
        return which(m_random);
    }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    void violation(const std::string& what) {
        if (++m_figures.violations <= 20)
            std::fprintf(stderr, "session %ld, quiz %ld on %s: %s\n", m_figures.sessions, m_figures.quizzes,
                         m_bank->name.c_str(), what.c_str());
    }
    void expect(bool holds, const std::string& what) {
        if (!holds) violation(what);
    }

    // One run of the program: quizzes on one bank until Exit is answered Yes or Quit is pressed,
    // then the credits window's OK.
    void session(const Bank& bank) {
        m_bank = &bank;
        ++m_figures.sessions;
        HeadlessApp app(m_directory, std::string(kelvoran::windows::kAppTitle));
        app.setSeedBase(m_random());
        m_skill = std::uniform_real_distribution<double>(0, 1)(m_random);
        kelvoran::windows::CreditsWindow credits(app);
        kelvoran::windows::QuizWindow quiz(app, bank.path, credits);
        m_app = &app;
        m_quiz = &quiz;
        quiz.show();
        m_next = m_scoreCard = nullptr;
        startQuiz();
        sqlite3* writer = nullptr;
        if (bank.name == "locked at times" && sqlite3_open(bank.path.c_str(), &writer) != SQLITE_OK) std::exit(2);
        bool locked = false;
        while (quiz.isLoaded()) {
            // The lock is taken and let go between the player's actions, so it lasts across draws.
            if (writer != nullptr && chance(locked ? 0.5 : 0.05)) {
                sqlite3_exec(writer, locked ? "COMMIT" : "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                locked = !locked;
            }
            step();
        }
        if (writer != nullptr) {
            if (locked) sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
        }
        // The quiz is gone: nothing of it may run any more, however long the credits stay.
        expect(!app.isRunning(*m_next) && !app.isRunning(*m_scoreCard), "a timer of the unloaded quiz still runs");
        app.clearLog();
        wait(uniform(0, 5000));
        for (const auto& entry : app.log()) {
            const std::string element = entry.substr(0, entry.find('.'));
            if (kQuizOnly.contains(element)) violation("after the unload: " + entry);
        }
        expect(credits.isLoaded(), "no credits window after leaving");
        expect(credits.element<Button>("Command1").click(), "the credits window's OK refused");
        expect(app.ended(), "the program did not end at OK");
        m_figures.errors += static_cast<long>(app.errors().size());
        m_figures.errorsByBank[bank.name] += static_cast<long>(app.errors().size());
        m_figures.virtualTime += app.now();
    }

    void startQuiz() {
        ++m_figures.quizzes;
        ++m_figures.quizzesByBank[m_bank->name];
        m_answers = 0;
        expect(m_quiz->queno() == 1 && m_quiz->score() == 0 && m_quiz->passed() == 0 && m_quiz->failed() == 0,
               "a new quiz does not start from zero");
        // The timers of the quiz unloaded a moment ago, and the fresh ones: none may run yet.
        if (m_next != nullptr)
            expect(!m_app->isRunning(*m_next) && !m_app->isRunning(*m_scoreCard),
                   "a timer of the last quiz runs on after its unload");
        m_next = &m_quiz->element<Timer>("Next");
        m_scoreCard = &m_quiz->element<Timer>("ScoreCard");
        expect(!m_app->isRunning(*m_next) && !m_app->isRunning(*m_scoreCard), "a new quiz starts with a timer running");
    }

    void wait(int ms) {
        ++m_figures.waits;
        // In small steps, so that the checks see every state between ticks.
        while (ms > 0) {
            const int now = std::min(ms, uniform(1, 700));
            m_app->advance(std::chrono::milliseconds(now));
            ms -= now;
            if (m_quiz->isLoaded()) checkCounters();
        }
    }

    void click(const std::string& name) {
        const auto& button = m_quiz->element<Button>(name);
        const bool deliverable = button.visible() && button.enabled();
        const bool answering = name != "cmdView" && name != "cmdCont";
        if (!deliverable) {
            ++m_figures.refused;
            expect(!m_quiz->element<Button>(name).click(), name + " clicked while it may not be");
            return;
        }
        ++m_figures.clicks;
        if (answering) ++m_answers;
        m_quiz->element<Button>(name).click();
    }

    void checkCounters() {
        const int queno = m_quiz->queno(), passed = m_quiz->passed(), failed = m_quiz->failed();
        expect(queno >= 1 && queno <= 10, "queno is " + std::to_string(queno));
        expect(passed + failed == m_answers, "passed + failed is not the number of answers");
        expect(passed + failed == queno || passed + failed == queno - 1, "the answers do not follow the questions");
        expect(m_quiz->score() == 10 * passed, "the score is not ten for each right answer");
    }

    void scoreCard() {
        ++m_figures.scoreCards;
        const int passed = m_quiz->passed(), failed = m_quiz->failed(), score = m_quiz->score();
        ++m_figures.scores[score];
        expect(passed + failed == 10, "passed + failed = " + std::to_string(passed + failed));
        expect(score == 10 * passed, "score " + std::to_string(score) + " for " + std::to_string(passed));
        expect(m_quiz->queno() == 10, "queno " + std::to_string(m_quiz->queno()) + " at the score card");
        const auto caption = [this](const char* name) {
            return m_quiz->element<kelvoran::toolkit::Label>(name).caption();
        };
        expect(caption("lblPassed") == std::to_string(passed) && caption("lblFailed") == std::to_string(failed) &&
                   caption("lblScore") == std::to_string(score) && caption("lblAttempt") == "10",
               "the score card shows other counts");
        const auto remark = score % 10 == 0 ? kelvoran::test::remarkAfterTen(score / 10) : std::nullopt;
        expect(remark && caption("lblTF") == *remark,
               "remark \"" + caption("lblTF") + "\" for a score of " + std::to_string(score));
    }

    // One random action of the player, then a check.
    void step() {
        auto& view = m_quiz->element<Button>("cmdView");
        const bool atScoreCard = view.caption() == "More Quiz";
        if (atScoreCard && !m_cardChecked) {
            scoreCard();
            m_cardChecked = true;
        }
        const int action = uniform(0, 99);
        if (action < 60) {
            // A player of this run's skill knows the right answer on screen, or guesses.
            const auto right = m_quiz->element<kelvoran::toolkit::Label>("lblCorrect").caption();
            const bool knows = chance(m_skill) && right.size() == 1 && right[0] >= '0' && right[0] <= '3';
            click("cmd" + std::to_string(knows ? right[0] - '0' + 1 : uniform(1, 4)));
        } else if (action < 93) {
            wait(uniform(0, 3500));
        } else if (action < 96 && view.visible() && view.enabled()) {
            if (atScoreCard) {
                ++m_figures.moreQuiz;
                click("cmdView");
                m_cardChecked = false;
                startQuiz();
            } else {
                const bool yes = chance(0.25);
                m_app->answerNext(yes ? Answer::Yes : Answer::No);
                const auto asked = m_app->prompts().size();
                click("cmdView");
                expect(m_app->prompts().size() == asked + 1, "Exit did not ask");
                ++(yes ? m_figures.leftByExit : m_figures.exitNo);
            }
        } else if (action < 98) {
            const bool shown = m_quiz->element<Button>("cmdCont").visible();
            click("cmdCont");
            if (shown) ++m_figures.quit;
        }
        if (m_quiz->isLoaded()) checkCounters();
    }

    std::mt19937_64 m_random;
    std::string m_directory;
    const std::vector<Bank>& m_banks;
    std::vector<int> m_weights;
    const Timer* m_next = nullptr;  // the timers of the quiz loaded last; they outlive its unload
    const Timer* m_scoreCard = nullptr;
    const Bank* m_bank = nullptr;
    HeadlessApp* m_app = nullptr;
    kelvoran::windows::QuizWindow* m_quiz = nullptr;
    int m_answers = 0;
    double m_skill = 0;  // how often this run's player knows the answer
    bool m_cardChecked = false;
    Figures m_figures;
};

}  // namespace

int main(int argc, char** argv) {
    const long quizzes = argc > 1 ? std::atol(argv[1]) : 10000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261222;
    kelvoran::test::TempDir dir;
    kelvoran::test::writeWav(dir.file("correct.wav"));
    const auto banks = makeBanks(dir);

    const auto started = std::chrono::steady_clock::now();
    Soak soak(seed, dir.path().string(), banks);
    soak.run(quizzes, 500);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const Figures& f = soak.figures();
    std::printf("headless soak, seed %llu: %ld quizzes in %ld program runs, %.1f s (%.1f hours of play)\n",
                static_cast<unsigned long long>(seed), f.quizzes, f.sessions, seconds,
                std::chrono::duration<double>(f.virtualTime).count() / 3600);
    std::printf("  %ld score cards, %ld More Quiz, %ld Quit, Exit answered Yes %ld and No %ld times\n", f.scoreCards,
                f.moreQuiz, f.quit, f.leftByExit, f.exitNo);
    std::printf("  %ld clicks taken, %ld refused (hidden or disabled), %ld waits\n", f.clicks, f.refused, f.waits);
    std::printf("  errors reported: %ld\n", f.errors);
    for (const auto& bank : banks)
        std::printf("    %-26s %6ld quizzes, %6ld errors\n", bank.name.c_str(),
                    f.quizzesByBank.count(bank.name) ? f.quizzesByBank.at(bank.name) : 0L,
                    f.errorsByBank.count(bank.name) ? f.errorsByBank.at(bank.name) : 0L);
    std::printf("  scores:");
    for (const auto& [score, n] : f.scores) std::printf(" %d:%ld", score, n);
    std::printf("\n  %ld violations\n", f.violations);
    return f.violations == 0 ? 0 : 1;
}
