// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the bundled question bank Quiz.sqlite and of kelvoran-makebank, the tool that makes banks.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::data {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::readFile;
using test::runProcess;
using test::writeFile;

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

std::string foldCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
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
    ASSERT_EQ(rows().size(), 100u);
    for (std::size_t i = 0; i < rows().size(); ++i) {
        EXPECT_EQ(rows()[i].qno, static_cast<long long>(i + 1)) << "row " << i;
    }
    expectRollbackJournal(KELVORAN_BUNDLED_BANK);
}

TEST_F(BundledBank, OpensWithTheMakersQuestion) {
    ASSERT_FALSE(rows().empty());
    const Row& first = rows().front();
    EXPECT_EQ(first.question, "Who developed this quiz?");
    ASSERT_GE(first.correct, 0);
    ASSERT_LE(first.correct, 3);
    EXPECT_EQ(first.answers[static_cast<std::size_t>(first.correct)], "Tarnwick Vevorodivo");
}

TEST_F(BundledBank, EveryQuestionIsWellFormedAndFitsOnScreen) {
    std::set<std::string> questions;
    for (const Row& r : rows()) {
        SCOPED_TRACE(::testing::Message() << r);
        EXPECT_FALSE(r.question.empty());
        EXPECT_LE(codePoints(r.question), 110u);
        EXPECT_TRUE(questions.insert(foldCase(r.question)).second) << "repeated question";
        EXPECT_GE(r.correct, 0);
        EXPECT_LE(r.correct, 3);
        std::set<std::string> answers;
        for (const auto& a : r.answers) {
            EXPECT_FALSE(a.empty());
            EXPECT_LE(codePoints(a), 30u) << a;
            EXPECT_TRUE(answers.insert(foldCase(a)).second) << "repeated answer " << a;
        }
    }
}

TEST_F(BundledBank, SpreadsTheRightAnswersOverAllFourPlaces) {
    std::array<int, 4> uses{};
    std::size_t run = 0;
    std::size_t longestRun = 0;
    for (std::size_t i = 0; i < rows().size(); ++i) {
        const long long c = rows()[i].correct;
        ASSERT_TRUE(c >= 0 && c <= 3) << "row " << i;
        ++uses[static_cast<std::size_t>(c)];
        run = (i > 0 && rows()[i - 1].correct == c) ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_GE(uses[k], 15) << "answer " << char('A' + k);
        EXPECT_LE(uses[k], 35) << "answer " << char('A' + k);
    }
    EXPECT_LE(longestRun, 4u) << "the same letter is right too many times in a row";
}

ProcessResult runTool(const std::vector<std::string>& args) { return runProcess(KELVORAN_MAKEBANK, args); }

// A fresh directory per test, so that any file the tool leaves behind shows.
class MakeBank : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = m_dir / name;
        writeFile(path, text);
        return path;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            names.insert(e.path().filename().string());
        }
        return names;
    }
    test::TempDir m_temp;
    const fs::path& m_dir = m_temp.path();
};

// Quotes, commas, apostrophes, accents, markup-like text, a tab after the marker, blanks around
// a line, and a question that begins with "-" but is no answer.
const std::string awkwardBank =
    "# A small bank with awkward texts\n"
    "Who developed this quiz?\n"
    "- Ann \"Quotes\" O'Neil\n"
    "- Bo, the comma\n"
    "* Tarnwick Vevorodivo\n"
    "- Zoë Ångström\n"
    "\n"
    "   Is <b>bold</b> kept as written?   \n"
    "*\tYes, <b>exactly</b>\n"
    "  - No\n"
    "- \"Maybe\"\n"
    "- It's &amp; escaped\n"
    "\n"
    "Which café serves crème brûlée?\n"
    "- L'Étoile\n"
    "- Café \"Zéro\"\n"
    "- Plain, old & simple\n"
    "* Chez Müller\n"
    "-5 + 3 equals what?\n"
    "* -2\n"
    "- 2\n"
    "- -8\n"
    "- 8\n";

const std::vector<Row> awkwardRows = {
    {1,
     "Who developed this quiz?",
     {"Ann \"Quotes\" O'Neil", "Bo, the comma", "Tarnwick Vevorodivo", "Zoë Ångström"},
     2},
    {2, "Is <b>bold</b> kept as written?", {"Yes, <b>exactly</b>", "No", "\"Maybe\"", "It's &amp; escaped"}, 0},
    {3, "Which café serves crème brûlée?", {"L'Étoile", "Café \"Zéro\"", "Plain, old & simple", "Chez Müller"}, 3},
    {4, "-5 + 3 equals what?", {"-2", "2", "-8", "8"}, 0},
};

struct RoundTrip {
    const char* name;
    const char* lineEnd;
    bool byteOrderMark;
    std::vector<std::string> options;
};

void PrintTo(const RoundTrip& r, std::ostream* out) { *out << r.name; }

class MakeBankRoundTrip : public MakeBank, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(MakeBankRoundTrip, KeepsEveryTextAndTheOrder) {
    std::string text = GetParam().byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (char c : awkwardBank) {
        text += (c == '\n') ? std::string(GetParam().lineEnd) : std::string(1, c);
    }
    const fs::path input = write("input.txt", text);
    const fs::path output = m_dir / "out.sqlite";
    auto args = GetParam().options;
    args.insert(args.end(), {input.string(), output.string()});

    const ProcessResult run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readBank(output), awkwardRows);
    EXPECT_EQ(columnsOf(output), qaColumns);
    expectRollbackJournal(output);
    EXPECT_EQ(entries(), (std::set<std::string>{"input.txt", "out.sqlite"}));
}

INSTANTIATE_TEST_SUITE_P(
    LineEndings, MakeBankRoundTrip,
    ::testing::Values(RoundTrip{"Unix", "\n", false, {}},
                      RoundTrip{"WindowsWithByteOrderMarkAndRowCount", "\r\n", true, {"--expect-rows", "4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Eight lines before each bad part, so that line numbers are counted through a valid question.
const std::string goodStart =
    "# A teacher's bank\n"
    "\n"
    "What is 2 + 2?\n"
    "- 3\n"
    "* 4\n"
    "- 5\n"
    "- 22\n"
    "\n";

struct BadInput {
    const char* name;
    bool withGoodStart;
    std::string body;
    std::vector<std::string> options;
    int line;  // where the message must point
    std::string reason;
};

void PrintTo(const BadInput& b, std::ostream* out) { *out << b.name; }

class MakeBankRejects : public MakeBank, public ::testing::WithParamInterface<BadInput> {};

TEST_P(MakeBankRejects, NamesTheLineAndWritesNoBank) {
    const BadInput& bad = GetParam();
    const fs::path input = write("input.txt", (bad.withGoodStart ? goodStart : "") + bad.body);
    const fs::path output = m_dir / "out.sqlite";
    auto args = bad.options;
    args.insert(args.end(), {input.string(), output.string()});

    const ProcessResult run = runTool(args);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("input.txt:" + std::to_string(bad.line) + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(bad.reason), std::string::npos) << run.output;
    EXPECT_EQ(entries(), std::set<std::string>{"input.txt"}) << "a failed run left files behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeBankRejects,
    ::testing::Values(
        BadInput{"ThreeAnswers",
                 true,
                 "Which colour is a clear daytime sky?\n- Green\n* Blue\n- Red\n",
                 {},
                 9,
                 "has 3 answers"},
        BadInput{"FiveAnswers",
                 true,
                 "Which colour is a clear daytime sky?\n- Green\n* Blue\n- Red\n- Grey\n- Pink\n",
                 {},
                 9,
                 "has 5 answers"},
        BadInput{"TwoRightAnswers",
                 true,
                 "Which colour is a clear daytime sky?\n* Blue\n- Red\n* Azure\n- Green\n",
                 {},
                 12,
                 "second right answer (the first is on line 10)"},
        BadInput{"NoRightAnswer",
                 true,
                 "Which colour is a clear daytime sky?\n- Blue\n- Red\n- Grey\n- Green\n",
                 {},
                 9,
                 "no right answer"},
        BadInput{"RepeatedAnswer",
                 true,
                 "Which colour is a clear daytime sky?\n- Red\n* Blue\n- Red\n- Green\n",
                 {},
                 12,
                 "repeats the one on line 10"},
        BadInput{"AnswersDifferingOnlyInCase",
                 true,
                 "What is the capital of France?\n* Paris\n- Lyon\n- paris\n- Nice\n",
                 {},
                 12,
                 "repeats the one on line 10"},
        BadInput{"EmptyAnswer",
                 true,
                 "Which colour is a clear daytime sky?\n- Red\n* Blue\n-   \n- Green\n",
                 {},
                 12,
                 "the answer is empty"},
        BadInput{"EmptyRightAnswer",
                 true,
                 "Which colour is a clear daytime sky?\n- Red\n- Blue\n*\n- Green\n",
                 {},
                 12,
                 "the answer is empty"},
        BadInput{
            "RepeatedQuestion", true, "  what is 2 + 2?\n- 1\n- 2\n* 4\n- 8\n", {}, 9, "repeats the one on line 3"},
        BadInput{"AnswerBeforeAnyQuestion",
                 false,
                 "# A teacher's bank\n* 4\nWhat is 2 + 2?\n- 3\n* 4\n- 5\n- 6\n",
                 {},
                 2,
                 "before any question"},
        BadInput{"NotUtf8",
                 true,
                 "Which drink is a caf\xe9 au lait?\n* Coffee\n- Tea\n- Juice\n- Water\n",
                 {},
                 9,
                 "not valid UTF-8"},
        BadInput{"NoQuestions", false, "# Only a comment\n\n", {}, 2, "holds no questions"},
        BadInput{"MoreRowsThanExpected",
                 true,
                 "Which colour is a clear daytime sky?\n- Red\n* Blue\n- Grey\n- Green\n",
                 {"--expect-rows", "1"},
                 9,
                 "this is question 2; the bank must hold exactly 1"},
        BadInput{"FewerRowsThanExpected",
                 true,
                 "Which colour is a clear daytime sky?\n- Red\n* Blue\n- Grey\n- Green\n",
                 {"--expect-rows", "3"},
                 13,
                 "ends after 2 questions; the bank must hold exactly 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeBank, ReportsEveryProblemAtOnce) {
    const fs::path input =
        write("input.txt", goodStart +
                               "Which colour is a clear daytime sky?\n- Red\n- Blue\n- Grey\n- Green\n"
                               "Which colour is grass?\n* Green\n- Red\n- Blue\n");
    const ProcessResult run = runTool({input.string(), (m_dir / "out.sqlite").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("input.txt:9: the question has no right answer"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("input.txt:14: the question has 3 answers"), std::string::npos) << run.output;
    EXPECT_EQ(entries(), std::set<std::string>{"input.txt"});
}

TEST_F(MakeBank, ReplacesAnOlderBank) {
    const fs::path output = m_dir / "out.sqlite";
    ASSERT_EQ(runTool({write("old.txt", awkwardBank).string(), output.string()}).exitCode, 0);
    const ProcessResult run = runTool({write("new.txt", goodStart).string(), output.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readBank(output), (std::vector<Row>{{1, "What is 2 + 2?", {"3", "4", "5", "22"}, 1}}));
}

TEST_F(MakeBank, KeepsTheOlderBankWhenTheNewTextIsBad) {
    const fs::path output = m_dir / "out.sqlite";
    ASSERT_EQ(runTool({write("old.txt", awkwardBank).string(), output.string()}).exitCode, 0);
    const std::string before = readFile(output);
    const ProcessResult run =
        runTool({write("bad.txt", goodStart + "What is 3 + 3?\n* 6\n- 7\n").string(), output.string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(readFile(output), before);
    EXPECT_EQ(entries(), (std::set<std::string>{"old.txt", "bad.txt", "out.sqlite"}));
}

TEST_F(MakeBank, NamesTheFileItCannotReadOrWrite) {
    const fs::path good = write("input.txt", goodStart);
    const struct {
        std::string input, output, named;
    } cases[] = {
        {(m_dir / "missing.txt").string(), (m_dir / "out.sqlite").string(), "missing.txt: cannot open"},
        {good.string(), (m_dir / "no-such-dir" / "out.sqlite").string(), "out.sqlite: cannot create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const ProcessResult run = runTool({c.input, c.output});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"input.txt"});
}

TEST_F(MakeBank, RefusesBadArgumentsWithItsUsage) {
    const std::string in = write("input.txt", goodStart).string();
    const std::string out = (m_dir / "out.sqlite").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {in},
        {in, out, out},
        {"--expect-rows", in, out},
        {"--expect-rows", "0", in, out},
        {"--expect-rows", "ten", in, out},
        {in, out, "--expect-rows"},
        {"--rows", "1", in, out},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::Message() << "arguments: " << ::testing::PrintToString(args));
        const ProcessResult run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("usage: kelvoran-makebank"), std::string::npos) << run.output;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"input.txt"});
}

}  // namespace
}  // namespace kelvoran::data
