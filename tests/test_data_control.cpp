// SPDX-License-Identifier: GPL-3.0-or-later
// The data control when the bank fails during play: a lock held too long, rows that cannot be
// read, views that never end. The quiz goes on, and the next move reads the bank again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "tests/support/Quiz.h"

using namespace std::chrono_literals;
using kelvoran::test::execute;
using kelvoran::test::numberedRows;
using kelvoran::test::QuizTest;
using kelvoran::toolkit::DataControl;

namespace {

// The bank's rows moved into table T, and QA a view over them that `select` makes.
void viewOver(const std::string& bank, const std::string& select) {
    execute(bank, "ALTER TABLE QA RENAME TO T; CREATE VIEW QA AS " + select + ";");
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class DataControlTest : public QuizTest {
protected:
    DataControl& data() { return quiz->element<DataControl>("Data1"); }
    std::string readFailure() const { return "Cannot read the question bank \"" + bank + "\": "; }
};

TEST_F(DataControlTest, ALockHeldAcrossADrawIsReportedAndTheNextDrawReadsAgain) {
    start(numberedRows(100));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(bank.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    answer(true);
    app.advance(1000ms);  // the draw meets the lock for longer than a read waits
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    ASSERT_EQ(app.errors().size(), 1u);
    EXPECT_EQ(app.errors()[0], readFailure() + "another program is holding the file locked.");
    EXPECT_EQ(caption("lblQue"), "Question 0") << "the row on screen stays";
    EXPECT_EQ(caption("lblQueno"), "2");
    EXPECT_TRUE(data().isOpen());

    // The lock is gone: every later question is drawn again, and none is reported.
    std::set<std::string> asked;
    for (int q = 2; q <= 10; ++q) {
        answer(true);
        app.advance(1000ms);
        asked.insert(caption("lblQue"));
    }
    EXPECT_EQ(app.errors().size(), 1u);
    EXPECT_GT(asked.size(), 4u);
    EXPECT_FALSE(asked.contains("Question 0"));
    app.advance(2000ms);
    EXPECT_EQ(quiz->passed(), 10);
}

TEST_F(DataControlTest, RowsThatCannotBeReadDoNotStickTheQuizOnOneQuestion) {
    start(numberedRows(100));
    // From position 50 on, reading a row raises an error in SQLite.
    viewOver(bank,
             "SELECT Qno, Question, Answer0, Answer1, Answer2, Answer3, "
             "CASE WHEN Qno > 50 THEN abs(Qno - Qno - 9223372036854775807 - 1) ELSE Correct END AS Correct FROM T");
    quiz.reset();
    open(bank);
    ASSERT_TRUE(app.errors().empty()) << app.errors()[0];

    std::set<long long> landed;
    int failedDraws = 0;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        app.setSeedBase(seed);
        const auto errors = app.errors().size();
        data().moveFirst();
        quiz->pick();
        failedDraws += app.errors().size() > errors;
        ASSERT_LE(app.errors().size(), errors + 1) << "one draw, one report";
        landed.insert(*data().position());
    }
    // Draws of the readable half land after ones that failed; the failed ones stay on row 0.
    EXPECT_GT(failedDraws, 50);
    EXPECT_GT(landed.size(), 40u);
    EXPECT_LT(*landed.rbegin(), 50);
    for (const auto& error : app.errors()) EXPECT_TRUE(startsWith(error, readFailure())) << error;
}

TEST_F(DataControlTest, AViewThatNeverEndsIsReportedAndTheQuizGoesOn) {
    const std::string endless =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
        "SELECT x AS Qno, 'Question ' || x AS Question, 'a' AS Answer0, 'b' AS Answer1, 'c' AS Answer2, "
        "'d' AS Answer3, 0 AS Correct FROM c";
    const std::string tooLong = "the table or view \"QA\" takes too long to read.";
    struct Case {
        const char* name;
        std::string where;
        const char* firstQuestion;  // on screen once the quiz is open
    } cases[] = {{"no row ever", " WHERE x < 0", ""},
                 {"five rows, then no end", " WHERE x <= 5 OR x > 1e12", "Question 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app.errors().size();
        kelvoran::test::writeBank(bank, {});
        execute(bank, "DROP TABLE QA; CREATE VIEW QA AS " + endless + c.where + ";");
        open(bank);
        EXPECT_EQ(caption("lblQue"), c.firstQuestion);
        // Answer until a read reaches the endless part: at once, or at a draw beyond the five.
        for (int q = 1; q < 10 && app.errors().size() == before; ++q) {
            answer(true);
            app.advance(1000ms);
            EXPECT_EQ(quiz->queno(), q + 1);
            EXPECT_TRUE(enabled("cmd1"));
        }
        ASSERT_EQ(app.errors().size(), before + 1);
        EXPECT_EQ(app.errors()[before], readFailure() + tooLong);
        answer(false);
        app.advance(1000ms);
        EXPECT_TRUE(enabled("cmd1")) << "the quiz goes on";
        quiz.reset();
    }
}

}  // namespace
