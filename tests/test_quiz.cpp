// SPDX-License-Identifier: GPL-3.0-or-later
// Whole quizzes on the headless backend: start-up, the random jump, judging, pacing, score card.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "tests/support/Quiz.h"
#include "tests/support/Remarks.h"

using namespace std::chrono_literals;
using kelvoran::test::numberedRow;
using kelvoran::test::numberedRows;
using kelvoran::test::QuestionRow;
using kelvoran::test::QuizTest;

namespace {
const std::string kBlank(13, ' ');
const char* const kQuestionPanel[] = {"cmd1",  "cmd2",  "cmd3",  "cmd4",   "lblQue", "Label1",  "lblA1",
                                      "lblA2", "lblA3", "lblA4", "Shape2", "Label3", "lblQueno"};
const char* const kScorePanel[] = {"Label4",    "Label8",    "Label6",   "Label7",   "lblAttempt",
                                   "lblFailed", "lblPassed", "lblScore", "lblScores"};
}  // namespace

TEST_F(QuizTest, OpensOnTheFirstRowInItsDesignState) {
    for (std::uint64_t seed : {0ull, 1ull, 77ull, 123456ull}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        app.setSeedBase(seed);
        start(numberedRows(100));
        EXPECT_EQ(caption("lblQue"), "Question 0");
        EXPECT_EQ(caption("lblA1"), "A00");
        EXPECT_EQ(caption("lblA4"), "A03");
        EXPECT_EQ(caption("lblQueno"), "1");
        EXPECT_EQ(caption("Label3"), "of 10");
        EXPECT_EQ(caption("Label1"), "Question");
        EXPECT_EQ(caption("cmdView"), "E&xit");
        EXPECT_EQ(caption("lblTF"), "");
        EXPECT_EQ(quiz->score(), 0);
        EXPECT_EQ(quiz->queno(), 1);
        EXPECT_EQ(quiz->passed(), 0);
        EXPECT_EQ(quiz->failed(), 0);
        for (const char* name : kQuestionPanel) EXPECT_TRUE(visible(name)) << name;
        for (const char* name : kScorePanel) EXPECT_FALSE(visible(name)) << name;
        for (const char* name : {"lblinfo", "cmdCont", "lblQno", "lblCorrect", "Data1"})
            EXPECT_FALSE(visible(name)) << name;
        EXPECT_FALSE(running("Next"));
        EXPECT_FALSE(running("ScoreCard"));
        const auto& view = at("cmdView");
        EXPECT_EQ((std::array{view.left(), view.top(), view.width(), view.height()}),
                  (std::array{6000, 5400, 855, 375}));
        EXPECT_TRUE(app.errors().empty());
        quiz.reset();
    }
}

TEST_F(QuizTest, PickLandsOnRowsOneToNinetyNine) {
    start(numberedRows(100));
    auto& data = quiz->element<kelvoran::toolkit::DataControl>("Data1");
    std::set<long long> reached;
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        app.setSeedBase(seed);
        data.moveFirst();
        quiz->pick();
        const auto position = data.position();
        ASSERT_TRUE(position.has_value());
        ASSERT_GE(*position, 1) << "seed " << seed;
        ASSERT_LE(*position, 99) << "seed " << seed;
        reached.insert(*position);
    }
    EXPECT_EQ(reached.size(), 99u);
}

TEST_F(QuizTest, PickIsReseededFromTheClockOnEveryCall) {
    start(numberedRows(100));
    auto& data = quiz->element<kelvoran::toolkit::DataControl>("Data1");
    // At one clock reading every draw is the same; a moment later it differs.
    data.moveFirst();
    quiz->pick();
    const auto first = data.position();
    data.moveFirst();
    quiz->pick();
    EXPECT_EQ(data.position(), first);
    std::set<long long> later;
    for (int i = 0; i < 20; ++i) {
        app.advance(1ms);
        data.moveFirst();
        quiz->pick();
        later.insert(*data.position());
    }
    EXPECT_GT(later.size(), 5u);
}

TEST_F(QuizTest, PickMovesOnlyFromAQuestionNumberOfOneTo114) {
    struct Case {
        std::optional<std::string> qno;
        bool moves;
    } cases[] = {
        {"1", true},  {"114", true},      {"115", false}, {"0", false},    {std::nullopt, false},
        {"", false},  {"abc", false},     {"-1", false},  {"113.9", true}, {"114.5", false},
        {" 7", true}, {"7 apples", true}, {"1e3", false}, {"0.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Qno " + c.qno.value_or("NULL"));
        auto rows = numberedRows(100);
        rows[0].qno = c.qno;
        start(rows);
        auto& data = quiz->element<kelvoran::toolkit::DataControl>("Data1");
        quiz->pick();
        EXPECT_EQ(*data.position() != 0, c.moves) << "Qno " << c.qno.value_or("NULL");
        quiz.reset();
    }
}

TEST_F(QuizTest, ShortBanksWrapOverRowsOneToLast) {
    for (int rows : {2, 5, 37, 99}) {
        SCOPED_TRACE(::testing::Message() << rows << " rows");
        start(numberedRows(rows));
        auto& data = quiz->element<kelvoran::toolkit::DataControl>("Data1");
        std::set<long long> reached;
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            app.setSeedBase(seed);
            data.moveFirst();
            quiz->pick();
            reached.insert(*data.position());
        }
        EXPECT_EQ(*reached.begin(), 1) << rows << " rows";
        EXPECT_EQ(*reached.rbegin(), rows - 1) << rows << " rows";
        EXPECT_EQ(reached.size(), static_cast<std::size_t>(rows - 1)) << rows << " rows";
        EXPECT_TRUE(app.errors().empty());
        quiz.reset();
    }
}

TEST_F(QuizTest, ABankOfOneRowStaysOnIt) {
    start(numberedRows(1));
    play(10);
    EXPECT_EQ(*quiz->element<kelvoran::toolkit::DataControl>("Data1").position(), 0);
    app.advance(2000ms);
    EXPECT_EQ(quiz->passed(), 10);
    EXPECT_EQ(caption("lblTF"), "HEY, Are you ORMANTHUS !!");
}

TEST_F(QuizTest, OneAnswerIsJudgedAndTheNextQuestionComesASecondLater) {
    start(numberedRows(100));
    app.clearLog();
    const std::string questionBefore = caption("lblQue");
    answer(true);
    EXPECT_EQ(caption("lblTF"), "CORRECT");
    for (const char* b : {"cmd1", "cmd2", "cmd3", "cmd4"}) EXPECT_FALSE(enabled(b)) << b;
    EXPECT_TRUE(running("Next"));
    EXPECT_EQ(quiz->score(), 10);
    EXPECT_EQ(quiz->passed(), 1);
    // A second click while judged is not taken.
    EXPECT_FALSE(click("cmd1"));
    EXPECT_EQ(quiz->passed() + quiz->failed(), 1);
    // The cue plays after the verdict is written.
    const auto& log = app.log();
    const auto verdict = std::find(log.begin(), log.end(), "lblTF.Caption=CORRECT");
    const auto cue = std::find(log.begin(), log.end(), "sound " + dir.file("correct.wav"));
    ASSERT_NE(verdict, log.end());
    ASSERT_NE(cue, log.end());
    EXPECT_LT(verdict, cue);

    app.advance(999ms);
    EXPECT_EQ(caption("lblTF"), "CORRECT");
    EXPECT_EQ(caption("lblQueno"), "1");
    app.advance(1ms);
    EXPECT_EQ(caption("lblTF"), kBlank);
    EXPECT_EQ(caption("lblQueno"), "2");
    EXPECT_EQ(quiz->queno(), 2);
    EXPECT_NE(caption("lblQue"), questionBefore);
    for (const char* b : {"cmd1", "cmd2", "cmd3", "cmd4"}) EXPECT_TRUE(enabled(b)) << b;
    EXPECT_FALSE(running("Next"));

    answer(false);
    EXPECT_EQ(caption("lblTF"), "WRONG");
    EXPECT_EQ(app.log().back(), "sound " + dir.file("wrong.wav"));
    EXPECT_EQ(quiz->failed(), 1);
    EXPECT_EQ(quiz->score(), 10);
}

TEST_F(QuizTest, TheTenthAnswerHidesThePanelAndTheScoreCardComesThreeSecondsLater) {
    start(numberedRows(100));
    for (int q = 0; q < 9; ++q) {
        answer(true);
        app.advance(1000ms);
    }
    EXPECT_EQ(caption("lblQueno"), "10");
    app.clearLog();
    answer(false);
    // The panel is hidden first, then the verdict is written, then the cue plays.
    const auto& log = app.log();
    const auto hidden = std::find(log.begin(), log.end(), "lblQueno.Visible=0");
    const auto verdict = std::find(log.begin(), log.end(), "lblTF.Caption=WRONG");
    const auto cue = std::find(log.begin(), log.end(), "sound " + dir.file("wrong.wav"));
    ASSERT_NE(hidden, log.end());
    ASSERT_NE(verdict, log.end());
    ASSERT_NE(cue, log.end());
    EXPECT_LT(std::find(log.begin(), log.end(), "cmd1.Visible=0"), hidden);
    EXPECT_LT(hidden, verdict);
    EXPECT_LT(verdict, cue);
    for (const char* name : kQuestionPanel) EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("lblinfo"));
    EXPECT_EQ(caption("lblinfo"), "You have attempted all questions, Please wait....");
    EXPECT_TRUE(running("ScoreCard"));
    const auto& view = at("cmdView");
    EXPECT_EQ((std::array{view.left(), view.top(), view.width(), view.height()}), (std::array{4080, 5280, 1215, 495}));
    EXPECT_EQ(caption("cmdView"), "E&xit");

    app.advance(999ms);
    EXPECT_EQ(caption("lblTF"), "WRONG");
    app.advance(1ms);
    // The verdict goes; the panel stays hidden and the count stays at 10.
    EXPECT_EQ(caption("lblTF"), kBlank);
    for (const char* name : kQuestionPanel) EXPECT_FALSE(visible(name)) << name;
    EXPECT_EQ(quiz->queno(), 10);
    EXPECT_EQ(caption("lblQueno"), "10");
    EXPECT_TRUE(visible("lblinfo"));
    EXPECT_TRUE(enabled("cmdView"));

    app.advance(1999ms);
    for (const char* name : kScorePanel) EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("lblinfo"));
    app.advance(1ms);
    for (const char* name : kScorePanel) EXPECT_TRUE(visible(name)) << name;
    for (const char* name : kQuestionPanel) EXPECT_FALSE(visible(name)) << name;
    EXPECT_FALSE(visible("lblinfo"));
    EXPECT_EQ(caption("lblScores"), "SCORE CARD");
    EXPECT_EQ(caption("Label4"), "Questions Attempted :");
    EXPECT_EQ(caption("Label6"), "Passed");
    EXPECT_EQ(caption("Label7"), "Failed");
    EXPECT_EQ(caption("Label8"), "Pass Percentage (%)");
    EXPECT_EQ(caption("lblAttempt"), "10");
    EXPECT_EQ(caption("lblPassed"), "9");
    EXPECT_EQ(caption("lblFailed"), "1");
    EXPECT_EQ(caption("lblScore"), "90");
    EXPECT_EQ(caption("lblTF"), "You are a WIZARD !!");
    EXPECT_EQ(caption("cmdView"), "More Quiz");
    EXPECT_TRUE(enabled("cmdView"));
    EXPECT_TRUE(visible("cmdCont"));
    EXPECT_EQ(caption("cmdCont"), "Quit");
    EXPECT_FALSE(running("Next"));
    EXPECT_FALSE(running("ScoreCard"));
    // Nothing more happens however long the card stays up.
    app.clearLog();
    app.advance(60000ms);
    EXPECT_TRUE(app.log().empty());
}

TEST_F(QuizTest, EveryScoreReachesItsRemark) {
    for (int rights = 0; rights <= 10; ++rights) {
        SCOPED_TRACE(::testing::Message() << rights << " right");
        start(numberedRows(100));
        play(rights);
        app.advance(2000ms);
        EXPECT_EQ(caption("lblTF"), kelvoran::test::remarkAfterTen(rights)) << rights;
        EXPECT_EQ(quiz->passed(), rights);
        EXPECT_EQ(quiz->passed() + quiz->failed(), 10);
        EXPECT_EQ(quiz->score(), 10 * quiz->passed());
        EXPECT_EQ(caption("lblScore"), std::to_string(10 * rights));
        EXPECT_EQ(caption("lblAttempt"), "10");
        quiz.reset();
    }
}

TEST_F(QuizTest, TheQuestionNumberNeverPassesTen) {
    start(numberedRows(100));
    play(5);
    app.advance(5000ms);
    EXPECT_EQ(quiz->queno(), 10);
    for (const auto& entry : app.log()) EXPECT_NE(entry, "lblQueno.Caption=11");
}

TEST_F(QuizTest, TheRightAnswerFieldIsReadAsAWholeNumber) {
    // Every row holds the same right-answer text; which of A..D is judged right?
    struct Case {
        std::optional<std::string> correct;
        int right;  // -1: none
    } cases[] = {
        {"2", 2},   {"0", 0},  {"3", 3}, {" 1 ", 1},         {"2.0", 2}, {"7", -1},
        {"-1", -1}, {"x", -1}, {"", -1}, {std::nullopt, -1}, {"2x", -1}, {"2.5", -1},
    };
    for (const auto& c : cases) {
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(::testing::Message() << "Correct " << c.correct.value_or("NULL") << ", answer " << index);
            std::vector<QuestionRow> rows = numberedRows(100);
            for (auto& row : rows) row.correct = c.correct;
            start(rows);
            ASSERT_TRUE(click("cmd" + std::to_string(index + 1)));
            const bool right = index == c.right;
            EXPECT_EQ(caption("lblTF"), right ? "CORRECT" : "WRONG")
                << "Correct " << c.correct.value_or("NULL") << ", answer " << index;
            EXPECT_EQ(app.log().back(), "sound " + dir.file(right ? "correct.wav" : "wrong.wav"));
            EXPECT_EQ(quiz->passed() + quiz->failed(), 1);
            quiz.reset();
        }
    }
}

TEST_F(QuizTest, ARightAnswerOfAnyTextStillEndsTheQuiz) {
    std::vector<QuestionRow> rows = numberedRows(100);
    for (std::size_t i = 0; i < rows.size(); i += 3)
        rows[i].correct.emplace("x");  // not `= "x"`: g++ 12 warns falsely of an overlapping copy
    start(rows);
    play(10);
    app.advance(2000ms);
    EXPECT_EQ(quiz->passed() + quiz->failed(), 10);
    EXPECT_EQ(quiz->score(), 10 * quiz->passed());
    EXPECT_TRUE(visible("lblScores"));
    EXPECT_EQ(caption("cmdView"), "More Quiz");
}

TEST_F(QuizTest, ABankThatCannotOpenIsReportedAndTheQuizStillPlays) {
    open(dir.file("no-such-bank.sqlite"));
    ASSERT_EQ(app.errors().size(), 1u);
    EXPECT_NE(app.errors()[0].find(dir.file("no-such-bank.sqlite")), std::string::npos);
    EXPECT_NE(app.errors()[0].find("does not exist"), std::string::npos) << app.errors()[0];
    EXPECT_EQ(caption("lblQue"), "");
    EXPECT_EQ(caption("lblA1"), "");
    EXPECT_EQ(caption("lblCorrect"), "Label3");
    play(10);  // every answer meets "Label3": wrong
    app.advance(2000ms);
    EXPECT_EQ(quiz->failed(), 10);
    EXPECT_EQ(caption("lblTF"), "You can do Better !");
    EXPECT_EQ(app.errors().size(), 1u);
}

// Runs `sql` on the bank at `path` through a connection of its own.
void execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A bank that opens but gives no row is reported as one that cannot open, and plays like it: the
// labels keep their design captions and every answer is wrong.
TEST_F(QuizTest, ABankWithNoRowsIsReportedAndPlaysLikeOneThatCannotOpen) {
    struct Case {
        const char* name;
        const char* sql;  // run on a bank of 100 rows
    } cases[] = {
        {"an empty table", "DELETE FROM QA"},
        {"a view that selects nothing", "ALTER TABLE QA RENAME TO T; CREATE VIEW QA AS SELECT * FROM T WHERE 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app.errors().size();
        kelvoran::test::writeBank(bank, numberedRows(100));
        execute(bank, c.sql);
        open(bank);
        ASSERT_EQ(app.errors().size(), before + 1);
        EXPECT_EQ(app.errors()[before],
                  "Cannot open the question bank \"" + bank + "\": the table or view \"QA\" holds no questions.");
        EXPECT_EQ(caption("lblQue"), "");
        EXPECT_EQ(caption("lblA1"), "");
        EXPECT_EQ(caption("lblCorrect"), "Label3");
        play(10);
        app.advance(2000ms);
        EXPECT_EQ(quiz->failed(), 10);
        EXPECT_EQ(caption("lblTF"), "You can do Better !");
        EXPECT_EQ(app.errors().size(), before + 1) << "said once, at the open";
        quiz.reset();
        credits.reset();
    }
}

// A bank that failed to open, at start or on More Quiz, is opened again on the next More Quiz:
// once the file is there, has rows, or is no longer locked, that quiz plays it.
TEST_F(QuizTest, ABankThatFailedToOpenIsOpenedAgainOnMoreQuiz) {
    sqlite3* locker = nullptr;
    struct Case {
        const char* name;
        std::function<void()> spoil;  // makes the good bank fail to open
        std::function<void()> mend;   // and makes it good again
        const char* reason;
    } cases[] = {
        {"a missing file", [&] { std::filesystem::remove(bank); },
         [&] { kelvoran::test::writeBank(bank, numberedRows(100)); }, "the file does not exist"},
        {"a bank with no rows", [&] { execute(bank, "DELETE FROM QA"); },
         [&] { kelvoran::test::writeBank(bank, numberedRows(100)); }, "the table or view \"QA\" holds no questions"},
        {"a lock held by another program",
         [&] {
             ASSERT_EQ(sqlite3_open(bank.c_str(), &locker), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&] {
             sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
             sqlite3_close(locker);
         },
         "another program is holding the file locked"},
    };
    // Plays a quiz of right answers to its score card, then asks for More Quiz.
    auto playThenMoreQuiz = [&] {
        play(10);
        app.advance(2000ms);
        ASSERT_EQ(caption("cmdView"), "More Quiz");
        ASSERT_TRUE(click("cmdView"));
    };
    const std::string kFailure = "Cannot open the question bank \"" + bank + "\": ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app.errors().size();
        start(numberedRows(100));
        quiz.reset();
        credits.reset();

        // Failed at start: the next quiz plays the mended bank.
        c.spoil();
        open(bank);
        ASSERT_EQ(app.errors().size(), before + 1);
        EXPECT_EQ(app.errors()[before], kFailure + c.reason + ".");
        c.mend();
        playThenMoreQuiz();
        EXPECT_EQ(app.errors().size(), before + 1);
        EXPECT_EQ(caption("lblQue"), "Question 0");
        play(10);
        app.advance(2000ms);
        EXPECT_EQ(quiz->passed(), 10) << "the bank is read question after question";

        // Failed on More Quiz: reported once more, and the More Quiz after that plays again.
        c.spoil();
        ASSERT_TRUE(click("cmdView"));
        ASSERT_EQ(app.errors().size(), before + 2);
        EXPECT_EQ(app.errors()[before + 1], kFailure + c.reason + ".");
        EXPECT_EQ(caption("lblQue"), "");
        EXPECT_EQ(caption("lblCorrect"), "Label3");
        c.mend();
        playThenMoreQuiz();
        EXPECT_EQ(app.errors().size(), before + 2);
        EXPECT_EQ(caption("lblQue"), "Question 0");
        EXPECT_EQ(caption("lblCorrect"), "0");
        quiz.reset();
        credits.reset();
    }
}

TEST_F(QuizTest, EmptyAndNullFieldsShowAsEmptyTexts) {
    auto rows = numberedRows(100);
    rows[0].question = std::nullopt;
    rows[0].answers[1] = "";
    start(rows);
    EXPECT_EQ(caption("lblQue"), "");
    EXPECT_EQ(caption("lblA2"), "");
    EXPECT_EQ(caption("lblA1"), "A00");
}

TEST_F(QuizTest, AMissingCueGivesTheAlert) {
    std::filesystem::remove(dir.file("wrong.wav"));
    start(numberedRows(100));
    answer(false);
    EXPECT_EQ(app.log().back(), "alert");
    app.advance(1000ms);
    answer(true);
    EXPECT_EQ(app.log().back(), "sound " + dir.file("correct.wav"));
}
