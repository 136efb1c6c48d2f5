// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the bundled question bank Quiz.sqlite, as the build makes it from questions.txt.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/Question.h"
#include "tests/support/BundledQuestions.h"
#include "tests/support/Fixtures.h"

namespace kelvoran::data {
namespace {

namespace fs = std::filesystem;
using test::readFile;

struct Row {
    long long qno = 0;
    std::string question;
    std::array<std::string, 4> answers;
    long long correct = -1;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    out << "{" << r.qno << ", \"" << r.question << "\"";
    for (const auto& a : r.answers) {
        out << ", \"" << a << "\"";
    }
    return out << ", " << r.correct << "}";
}

// The rows of table QA in stored order, as the quiz reads them. Records a failure for any
// value of the wrong type, since the quiz expects integers and texts, not texts of digits.
std::vector<Row> readBank(const std::string& path) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct FROM QA ORDER BY rowid",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row r;
        EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_INTEGER) << "Qno of row " << rows.size();
        EXPECT_EQ(sqlite3_column_type(stmt, 6), SQLITE_INTEGER) << "Correct of row " << rows.size();
        r.qno = sqlite3_column_int64(stmt, 0);
        for (int c = 1; c <= 5; ++c) {
            EXPECT_EQ(sqlite3_column_type(stmt, c), SQLITE_TEXT) << "column " << c << " of row " << rows.size();
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            std::string value(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
            (c == 1 ? r.question : r.answers[static_cast<std::size_t>(c - 2)]) = std::move(value);
        }
        r.correct = sqlite3_column_int64(stmt, 6);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The columns of QA as (name, declared type).
std::vector<std::pair<std::string, std::string>> columnsOf(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> columns;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('QA')", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return columns;
}

const std::vector<std::pair<std::string, std::string>> qaColumns = {
    {"Qno", "INTEGER"},  {"Question", "TEXT"}, {"Answer0", "TEXT"},    {"Answer1", "TEXT"},
    {"Answer2", "TEXT"}, {"Answer3", "TEXT"},  {"Correct", "INTEGER"},
};

// Bytes 18 and 19 of a SQLite file are 1 for a rollback journal and 2 for WAL.
void expectRollbackJournal(const fs::path& path) {
    const std::string header = readFile(path);
    ASSERT_GE(header.size(), 100u) << path;
    EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(header[18], 1) << path << " is not in rollback-journal mode";
    EXPECT_EQ(header[19], 1) << path << " is not in rollback-journal mode";
}

std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(std::ranges::count_if(s, [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

class BundledBank : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_rows = new std::vector<Row>(readBank(KELVORAN_BUNDLED_BANK)); }
    static void TearDownTestSuite() {
        delete s_rows;
        s_rows = nullptr;
    }
    const std::vector<Row>& rows() const { return *s_rows; }

private:
    static std::vector<Row>* s_rows;
};
std::vector<Row>* BundledBank::s_rows = nullptr;

TEST_F(BundledBank, HoldsOneHundredQuestionsNumberedInOrder) {
    EXPECT_EQ(columnsOf(KELVORAN_BUNDLED_BANK), qaColumns);
    ASSERT_EQ(rows().size(), test::kBundledCount);
    for (std::size_t i = 0; i < rows().size(); ++i) {
        EXPECT_EQ(rows()[i].qno, static_cast<long long>(i + 1)) << "row " << i;
    }
    expectRollbackJournal(KELVORAN_BUNDLED_BANK);
}

// The build turns the text into the bank row by row: the bank holds the text's questions, as the
// bank tool reads them, in the text's order and numbered by it.
TEST_F(BundledBank, HoldsTheTextsQuestionsInTheirOrder) {
    const std::vector<formats::Question> text = test::readTextBank(KELVORAN_QUESTIONS);
    ASSERT_EQ(rows().size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "questions.txt:" << text[i].line);
        const Row& r = rows()[i];
        EXPECT_EQ(std::to_string(r.qno), text[i].qno);
        EXPECT_EQ(r.question, text[i].text);
        EXPECT_EQ(r.answers, text[i].answers);
        EXPECT_EQ(std::to_string(r.correct), text[i].correct);
    }
}

TEST_F(BundledBank, OpensWithTheMakersQuestion) {
    ASSERT_FALSE(rows().empty());
    const Row& first = rows().front();
    EXPECT_EQ(first.question, test::kMakersQuestion);
    ASSERT_GE(first.correct, 0);
    ASSERT_LE(first.correct, 3);
    EXPECT_EQ(first.answers[static_cast<std::size_t>(first.correct)], test::kMaker);
}

TEST_F(BundledBank, EveryQuestionIsWellFormedAndFitsOnScreen) {
    std::set<std::string> asked;
    for (const Row& r : rows()) {
        SCOPED_TRACE(::testing::Message() << r);
        test::expectFilledAndDistinct(r.question, r.answers, asked);
        EXPECT_LE(codePoints(r.question), 110u);
        EXPECT_GE(r.correct, 0);
        EXPECT_LE(r.correct, 3);
        for (const auto& a : r.answers) EXPECT_LE(codePoints(a), 30u) << a;
    }
}

// The same rule as the text's: the build keeps the questions' order and their right answers.
TEST_F(BundledBank, SpreadsTheRightAnswersOverAllFourPlaces) {
    std::vector<long long> rights;
    for (const Row& r : rows()) rights.push_back(r.correct);
    test::expectEachLetterRightAQuarter(rights);
}

}  // namespace
}  // namespace kelvoran::data
