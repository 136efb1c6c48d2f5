// SPDX-License-Identifier: GPL-3.0-or-later
// A draw whose read fails keeps the question that was on screen, and a run of failed draws is
// reported once: the bank's view becomes too slow to read in the middle of a quiz.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Quiz.h"

using namespace std::chrono_literals;
using kelvoran::test::execute;
using kelvoran::test::numberedRows;
using kelvoran::test::QuizTest;

namespace {

class PickFailure : public QuizTest {
protected:
    // QA a view over the rows that reads the first row at once, and every later one, while the
    // flag is set, only after counting further than any read's deadline allows.
    void startSlowable() {
        start(numberedRows(100));
        execute(bank,
                "ALTER TABLE QA RENAME TO T; CREATE TABLE S (slow INTEGER); INSERT INTO S VALUES (0);"
                "CREATE VIEW QA AS SELECT * FROM T WHERE Question = 'Question 0' OR (SELECT slow FROM S) = 0 "
                "OR (WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000000) "
                "SELECT count(*) FROM c) < 0;");
        quiz.reset();
        open(bank);
    }
    void setSlow(bool slow) { execute(bank, std::string("UPDATE S SET slow = ") + (slow ? "1" : "0")); }
    // Answers the question on screen and lets the next one be drawn.
    void next() {
        answer(true);
        app.advance(1000ms);
    }
};

TEST_F(PickFailure, AFailedDrawKeepsTheQuestionOnScreenAndARunIsReportedOnce) {
    startSlowable();
    next();  // a question past the first, drawn while the view is quick
    const std::string drawn = caption("lblQue");
    ASSERT_NE(drawn, "Question 0");
    ASSERT_TRUE(app.errors().empty());

    setSlow(true);
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE("failed draw " + std::to_string(draw + 1));
        next();
        // The first row read, the drawn one did not: the move fails as a whole.
        EXPECT_EQ(caption("lblQue"), drawn);
        EXPECT_EQ(app.errors().size(), 1u) << "one report for the run";
        EXPECT_TRUE(enabled("cmd1")) << "the quiz goes on";
    }
    ASSERT_FALSE(app.errors().empty());
    EXPECT_EQ(app.errors()[0],
              "Cannot read the question bank \"" + bank + "\": the table or view \"QA\" takes too long to read.");

    // Quick again: the next draw reads, and ends the run; a later failure is a new one, reported.
    setSlow(false);
    next();
    EXPECT_EQ(app.errors().size(), 1u);
    const std::string again = caption("lblQue");
    EXPECT_NE(again, "Question 0");
    setSlow(true);
    next();
    EXPECT_EQ(caption("lblQue"), again);
    EXPECT_EQ(app.errors().size(), 2u);
}

}  // namespace
