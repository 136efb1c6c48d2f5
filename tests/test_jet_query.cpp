// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of reading a saved Access query's definition and of its WHERE conditions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "readers/access/JetQuery.h"

using kelvoran::readers::QueryRow;
using kelvoran::readers::Value;

namespace {

// The rows Access keeps for SELECT [Questions].[Qno], [Questions].[Question] AS Q FROM Questions.
std::vector<QueryRow> simpleQuery() {
    return {{0, 1, "", "", ""},
            {5, 0, "", "Questions", ""},
            {6, 0, "[Questions].[Qno]", "", ""},
            {6, 0, "[Questions].[Question]", "Q", ""}};
}

TEST(QueryPlan, ASelectOverOneTableNamesItsTableAndFields) {
    auto rows = simpleQuery();
    rows.push_back({8, 0, "((([Questions].[Qno])>0))", "", ""});
    rows.push_back({11, 0, "[Questions].[Qno]", "D", ""});
    auto plan = kelvoran::readers::planQuery(rows);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->table, "Questions");
    EXPECT_EQ(plan->columnFor("QNO"), "Qno");
    EXPECT_EQ(plan->columnFor("Q"), "Question");
    EXPECT_EQ(plan->columnFor("Question"), "");
    ASSERT_TRUE(plan->where);
    ASSERT_EQ(plan->order.size(), 1u);
    EXPECT_TRUE(plan->order[0].descending);
}

TEST(QueryPlan, AnythingElseSaysWhatItCannotRun) {
    struct Case {
        QueryRow extra;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{0, 4, "", "", ""}, "it is not a select query"},
        {{5, 0, "", "Other", ""}, "it reads more than one table"},
        {{7, 0, "[Questions].[Id]=[Other].[Id]", "Questions", "Other"}, "it joins tables"},
        {{9, 0, "[Questions].[Qno]", "", ""}, "it groups rows"},
        {{2, 0, "", "Which", ""}, "it asks for parameters"},
        {{3, 2, "", "", ""}, "it uses DISTINCT, TOP or another option"},
        {{6, 0, "[Questions].[Qno]+1", "", ""}, "a field of it is not a field of its table"},
        {{6, 0, "[Other].[Qno]", "", ""}, "a field of it is not a field of its table"},
        {{8, 0, "[Qno] LIKE 'a*'", "", ""}, "its condition uses the operator LIKE"},
        {{8, 0, "[Qno] > ", "", ""}, "its condition uses an incomplete condition"},
        {{8, 0, "[Qno] > 1; DROP TABLE x", "", ""}, "its condition uses the character ';'"},
        {{11, 0, "Len([Question])", "", ""}, "it is ordered by something other than a field"},
        {{42, 0, "", "", ""}, "it has a part this program does not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto rows = simpleQuery();
        rows.push_back(c.extra);
        auto plan = kelvoran::readers::planQuery(rows);
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error(), c.reason);
    }
    EXPECT_EQ(kelvoran::readers::planQuery({}).error(), "it reads no table");
}

TEST(QueryCondition, KeepsTheRowsAccessWouldKeep) {
    // One row: Qno 5, Question "Capital?", Answer0 NULL, Flag a Yes/No holding True.
    const std::map<std::string, Value> row = {
        {"Qno", {false, "5"}}, {"Question", {false, "Capital?"}}, {"Answer0", {}}, {"Flag", {false, "-1"}}};
    auto value = [&](const std::string& column) {
        for (const auto& [name, v] : row)
            if (kelvoran::readers::sameName(name, column)) return v;
        return Value{};
    };
    struct Case {
        const char* where;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"[Qno]>0", true},
        {"((([Questions].[Qno])>0))", true},
        {"Questions.Qno >= 5 AND [Qno] <= 5", true},
        {"[Qno] < 5", false},
        {"[Qno] <> 5 OR [Question] = 'capital?'", true},
        {"[Question] = \"Capital?\"", true},
        {"NOT [Qno] = 5", false},
        {"[Answer0] IS NULL", true},
        {"[Answer0] IS NOT NULL", false},
        {"[Answer0] = ''", false},
        {"NOT ([Answer0] = 'x')", false},  // unknown stays unknown
        {"[Answer0] = 'x' OR [Qno] = 5", true},
        {"[Flag]", true},
        {"[Flag] = True", true},
        {"[Flag] = No", false},
        {"[Qno] = 5.0", true},
        {"[Qno] > 1e1", false},
        {"[Missing] = 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto condition = kelvoran::readers::parseCondition(c.where, "Questions", "");
        ASSERT_TRUE(condition) << condition.error();
        EXPECT_EQ(kelvoran::readers::passes(**condition, value), c.kept);
    }
}

TEST(QueryCondition, DeepNestingIsRefusedNotOverflowed) {
    const std::string deep = std::string(100000, '(') + "[Qno]" + std::string(100000, ')');
    auto condition = kelvoran::readers::parseCondition(deep, "Questions", "");
    ASSERT_FALSE(condition);
    EXPECT_EQ(condition.error(), "a condition nested too deeply");
    const std::string nots = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "NOT ";
        return s + "[Qno]";
    }();
    EXPECT_FALSE(kelvoran::readers::parseCondition(nots, "Questions", ""));
}

TEST(QueryOrder, NullsComeFirstNumbersByValueTextsWithoutCase) {
    using kelvoran::readers::compareValues;
    EXPECT_LT(compareValues({}, {false, "0"}), 0);
    EXPECT_EQ(compareValues({}, {}), 0);
    EXPECT_LT(compareValues({false, "9"}, {false, "10"}), 0);
    EXPECT_EQ(compareValues({false, "abc"}, {false, "ABC"}), 0);
    EXPECT_LT(compareValues({false, "ab"}, {false, "abc"}), 0);
}

}  // namespace
