// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank against what a hostile or unlucky input holds: long words, endless inputs, signals,
// a full standard output, long and strange file names.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::banktool {
namespace {

namespace fs = std::filesystem;

class BankToolLimits : public ::testing::Test {
protected:
    test::ProcessStreams run(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
        return test::runProcessApart(KELVORAN_BANK_TOOL, args, input);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path())) names.insert(e.path().filename().string());
        return names;
    }
    test::TempDir m_dir;
};

// A text bank of two questions whose texts are `question` and, as answer A, `answer`.
std::string twoQuestions(const std::string& question, const std::string& answer) {
    return question + "\n* " + answer + "\n- b\n- c\n- d\n\nSecond?\n* a\n- b\n- c\n- d\n";
}

TEST_F(BankToolLimits, LongWordsAreMeasuredAsFarAsTheWindowShowsThem) {
    // One word of 300,000 letters as the question, another as an answer, and one of many words.
    const std::string word(300'000, 'w');
    std::string words;
    for (int i = 0; i < 60'000; ++i) words += "word ";
    for (const auto& [question, answer] : {std::pair(word, word), std::pair(words, words)}) {
        const std::string bank = write("long.txt", twoQuestions(question + "?", answer));
        const auto r = run({"check", bank});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_NE(r.output.find(bank + ":1: warning: the question needs more than "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("so the window cuts it short with an ellipsis"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(bank + ":2: warning: answer A is more than "), std::string::npos) << r.output;
    }
}

TEST_F(BankToolLimits, AnInputThatNeverEndsIsRefusedAtItsLimit) {
    const std::string limit = "is larger than 256 MB; a bank of 100,000 questions is about 12 MB\n";
    const struct {
        std::vector<std::string> args;
        std::string input, message;
    } cases[] = {
        {{"import", "--format", "text", "/dev/zero", "-o", m_dir.file("b.sqlite")},
         "/dev/null",
         "kelvoran-bank: /dev/zero: the file " + limit},
        {{"check", "--format", "csv", "-"}, "/dev/zero", "kelvoran-bank: standard input: the input " + limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto r = run(c.args, c.input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errors, c.message);
    }
    EXPECT_TRUE(entries().empty());
}

// A bank of a few kilobytes whose QA is a view that gives rows without end.
std::string endlessBank(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE VIEW QA AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                 "SELECT i AS Qno, 'Question ' || i AS Question, 'a' AS Answer0, 'b' AS Answer1, "
                 "'c' AS Answer2, 'd' AS Answer3, 0 AS Correct FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

TEST_F(BankToolLimits, ADatabaseIsReadWithinItsLimits) {
    const std::string bank = endlessBank(m_dir.file("endless.sqlite"));
    const struct {
        const char* name;
        formats::DatabaseLimits limits;
        std::string reason;
    } cases[] = {
        {"rows", {.rows = 1000}, "the table or view \"QA\" gives more than 1000 rows, far more than any bank holds"},
        {"bytes",
         {.bytes = std::size_t(1) << 20},
         "the texts of \"QA\" come to more than 1 MB; a bank of 100,000 questions is about 12 MB"},
        {"time", {.time = std::chrono::seconds(0)}, "the table or view \"QA\" takes more than 0 seconds to read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const formats::Reading r = formats::readDatabase(bank, c.limits);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].message, c.reason);
        EXPECT_TRUE(r.questions.empty());
    }
    // Within them, every row is read.
    const std::string small = m_dir.file("small.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(small.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct);"
                 "INSERT INTO QA VALUES (1, 'q', 'a', 'b', 'c', 'd', 0), (2, 'r', 'a', 'b', 'c', 'd', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const formats::Reading r = formats::readDatabase(small, {.rows = 2});
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.questions.size(), 2u);
}

TEST_F(BankToolLimits, AViewWithoutEndIsCheckedAndRefusedInSeconds) {
    const std::string bank = endlessBank(m_dir.file("endless.sqlite"));
    for (const char* command : {"check", "import"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, bank};
        if (std::string(command) == "import") args.insert(args.end(), {"-o", m_dir.file("out.sqlite")});
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE((r.output + r.errors).find(bank + ": error: the table or view \"QA\" gives more than 1000000 rows"),
                  std::string::npos)
            << r.output << r.errors;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"endless.sqlite"});
}

}  // namespace
}  // namespace kelvoran::banktool
