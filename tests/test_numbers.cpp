// SPDX-License-Identifier: GPL-3.0-or-later
// The lenient reader of question numbers and the strict reader of right answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quiz/Numbers.h"

using kelvoran::quiz::strictNumber;
using kelvoran::quiz::TextValue;
using kelvoran::toolkit::NumberFormat;

TEST(TextValue, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},        {"abc", 0},    {"114", 114}, {"115", 115}, {"  42", 42}, {"4 2", 42}, {"1\t1\n4", 114},
        {"12abc", 12},  {"-3", -3},    {"+7", 7},    {"3.5", 3.5}, {".5", 0.5},  {"7.", 7},   {"1e2", 100},
        {"1E+2x", 100}, {"2d1", 20},   {"1e", 1},    {"1e+", 1},   {"-", 0},     {".", 0},    {"--1", 0},
        {"0", 0},       {"0114", 114}, {"1,5", 1},   {"x12", 0},   {" - 5", -5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextValue, HugeNumbersDoNotFail) {
    EXPECT_TRUE(std::isinf(TextValue("1e999")));
    EXPECT_GT(TextValue("1e999"), 114);
    EXPECT_EQ(TextValue("1e-999"), 0);
}

TEST(StrictNumber, ReadsWholeNumbersOnly) {
    const NumberFormat c;  // "." and ","
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2},
        {" 2 ", 2},
        {"\t3\t", 3},
        {"0", 0},
        {"-1", -1},
        {"+3", 3},
        {"2.0", 2},
        {"2.5", 2.5},
        {"1e0", 1},
        {"1,000", 1000},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"x", std::nullopt},
        {"Label3", std::nullopt},
        {"2x", std::nullopt},
        {"2 3", std::nullopt},
        {"1e", std::nullopt},
        {",1", std::nullopt},
        {"1,", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"2\n", std::nullopt},
    };
    for (const auto& cs : cases) {
        const auto got = strictNumber(cs.text, c);
        ASSERT_EQ(got.has_value(), cs.value.has_value()) << '"' << cs.text << '"';
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *cs.value) << '"' << cs.text << '"';
        }
    }
}

TEST(StrictNumber, FollowsTheRegionalFormat) {
    const NumberFormat german{",", "."};
    EXPECT_EQ(strictNumber("2,0", german), 2.0);
    EXPECT_EQ(strictNumber("1.000", german), 1000.0);
    EXPECT_EQ(strictNumber("2,5", german), 2.5);
    EXPECT_EQ(strictNumber("2", german), 2.0);
    // In the C format a comma is a group separator, never a decimal point.
    EXPECT_EQ(strictNumber("2,5", NumberFormat{}), 25.0);
    const NumberFormat noGroups{".", ""};
    EXPECT_FALSE(strictNumber("1,000", noGroups).has_value());
}

TEST(Numbers, OutOfRangeIsDecidedByTheSizeOfTheNumber) {
    const std::string zeros(330, '0');
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"0." + zeros + "1", 0.0},
        {"-0." + zeros + "1", -0.0},
        {"1" + zeros + "e-5", HUGE_VAL},
        {"-1" + zeros + "e-5", -HUGE_VAL},
        {"0." + zeros + "1e400", 1e69},
        {"1" + zeros + "e-400", 1e-70},
        {"0.0001e-400", 0.0},
        {"000" + zeros + "5e-1", 0.5},
        {"1e99999999999999999999", HUGE_VAL},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        for (const double got : {TextValue(c.text), strictNumber(c.text, NumberFormat{".", ""}).value_or(NAN)}) {
            EXPECT_EQ(got, c.value) << c.text;
            EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << c.text;
        }
    }
}
