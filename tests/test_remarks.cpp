// SPDX-License-Identifier: GPL-3.0-or-later
// The remark table.
#include <gtest/gtest.h>

#include "quiz/Remarks.h"

using kelvoran::quiz::remarkFor;

TEST(Remarks, EveryScoreOfAFinishedQuiz) {
    const std::pair<int, const char*> table[] = {
        {0, "You can do Better !"},
        {10, "You have no Brains"},
        {20, "Go Back and Study"},
        {30, "Do something to your Brain!"},
        {40, "Do something to your Brain!"},
        {50, "Better than Mr. BONKIN!"},
        {60, "You are GOOD!!"},
        {70, "You are a GENIUS!!"},
        {80, "EXECELLENT !!!"},
        {90, "You are a WIZARD !!"},
        {100, "HEY, Are you ORMANTHUS !!"},
    };
    for (const auto& [score, text] : table) {
        const auto got = remarkFor(static_cast<std::int16_t>(score), 10);
        ASSERT_TRUE(got.has_value()) << score;
        EXPECT_EQ(*got, text) << score;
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
