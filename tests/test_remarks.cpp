// SPDX-License-Identifier: GPL-3.0-or-later
// The remark table.
#include <gtest/gtest.h>

#include "quiz/Remarks.h"
#include "tests/support/Remarks.h"

using kelvoran::quiz::remarkFor;

TEST(Remarks, EveryScoreOfAFinishedQuiz) {
    for (int rights = 0; rights <= 10; ++rights) {
        const auto got = remarkFor(static_cast<std::int16_t>(10 * rights), 10);
        ASSERT_TRUE(got.has_value()) << rights;
        EXPECT_EQ(*got, kelvoran::test::remarkAfterTen(rights)) << rights;
    }
}

TEST(Remarks, ConditionsOnTheQuestionNumber) {
    // With few questions asked, the early rows speak.
    EXPECT_EQ(remarkFor(10, 5), "You can do Better !");
    EXPECT_EQ(remarkFor(20, 4), "On a right Track!");
    EXPECT_EQ(remarkFor(30, 3), "Take your Time!");
    EXPECT_EQ(remarkFor(30, 6), "Approaching Danger !!");
    EXPECT_EQ(remarkFor(40, 5), "You are doing GOOD !");
    EXPECT_EQ(remarkFor(40, 6), "Go Back to your Books");
    EXPECT_EQ(remarkFor(50, 5), "50 : 50 ");  // the trailing blank is part of it
    // A failing condition makes a row's target 0, so a score of 0 matches the first row.
    EXPECT_EQ(remarkFor(0, 10), "You can do Better !");
    EXPECT_EQ(remarkFor(0, 1), "You have no Brains");
    // Row 7 compares signed: a negative score is below its target, even a target of 0.
    EXPECT_EQ(remarkFor(-10, 10), "Do something to your Brain!");
    EXPECT_EQ(remarkFor(-10, 8), "Do something to your Brain!");
    EXPECT_EQ(remarkFor(110, 10), std::nullopt);
    EXPECT_EQ(remarkFor(60, 5), std::nullopt);
}
