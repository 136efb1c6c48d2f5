// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank with files that mix questions the quiz plays with others: the bank written with
// the rest, every other one named, --strict, and check's order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::banktool {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun runTool(const std::vector<std::string>& args) {
    const test::ProcessStreams r = test::runProcessApart(KELVORAN_BANK_TOOL, args, "/dev/null");
    return {r.exitCode, r.output, r.errors};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> questionsIn(const std::string& bank) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(bank.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Question FROM QA", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return texts;
}

// One playable question among three the quiz cannot play, the shape of Moodle's own examples.
constexpr const char* kMixed =
    "// Examples\n"
    "\n"
    "::TF:: The sky is blue. {T}\n"
    "\n"
    "Japanese characters came from what country? {~India =China ~Korea ~Egypt}\n"
    "\n"
    "::Capitals:: Match them. {=Canada -> Ottawa =Italy -> Rome}\n"
    "\n"
    "Is it false? {FALSE#It is.}\n";

class BankToolSkips : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    test::TempDir m_dir;
};

TEST_F(BankToolSkips, ImportWritesThePlayableQuestionsAndNamesTheOthers) {
    const std::string input = write("quiz.gift", kMixed);
    const std::string bank = m_dir.file("bank.sqlite");
    const ToolRun run = runTool({"import", input, "-o", bank});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote 1 question to " + bank + "; skipped 3: 2 true/false questions, 1 matching question\n");
    const auto lines = linesOf(run.err);
    const std::vector<std::string> skipped(lines.end() - 3, lines.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           input + ":3: skipped: question \"TF\": this is a true/false question",
                           input + ":7: skipped: question \"Capitals\": this is a matching question (its answers are "
                                   "pairs \"=a -> b\")",
                           input + ":9: skipped: this is a true/false question",
                       }))
        << run.err;
    EXPECT_EQ(questionsIn(bank), std::vector<std::string>{"Japanese characters came from what country?"});

    // check says the same, on standard output, and what an import would write.
    const ToolRun check = runTool({"check", input});
    EXPECT_EQ(check.exitCode, 0);
    const auto checked = linesOf(check.out);
    ASSERT_EQ(checked.size(), 5u) << check.out;
    EXPECT_EQ(std::vector<std::string>(checked.begin() + 1, checked.end() - 1), skipped);
    EXPECT_EQ(
        checked.back(),
        "OK: 1 question to import; skipped 3: 2 true/false questions, 1 matching question; the quiz asks only it");

    // An export straight from the file leaves out and names the same.
    const std::string text = m_dir.file("quiz.txt");
    const ToolRun exported = runTool({"export", "--format", "text", input, "-o", text});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "wrote 1 question to " + text + "; skipped 3: 2 true/false questions, 1 matching question\n");
    EXPECT_NE(exported.err.find(skipped[1]), std::string::npos) << exported.err;
}

TEST_F(BankToolSkips, StrictTakesTheFileWholeOrNotAtAll) {
    const std::string input = write("quiz.gift", kMixed);
    const std::string bank = m_dir.file("bank.sqlite");
    const ToolRun run = runTool({"import", "--strict", input, "-o", bank});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(input + ":7: error: question \"Capitals\": this is a matching question"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(input + ": no bank written; 3 errors to fix\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(bank));

    const ToolRun check = runTool({"check", "--strict", input});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(std::ranges::count(check.out, '\n'), 4) << check.out;
    EXPECT_TRUE(check.out.ends_with(input + ": no bank can be made: 3 errors to fix\n")) << check.out;

    // A file the quiz can play whole passes --strict as it is.
    const std::string good = write("good.gift", "One? {=a ~b ~c ~d}\n\nTwo? {~a =b ~c ~d}\n");
    EXPECT_EQ(runTool({"import", "--strict", good, "-o", bank}).exitCode, 0);
    EXPECT_EQ(questionsIn(bank).size(), 2u);

    EXPECT_EQ(runTool({"export", "--strict", "--format", "gift", bank, "-o", "-"}).exitCode, 2);
}

TEST_F(BankToolSkips, NothingPlayableWritesNoBank) {
    const std::string bank = m_dir.file("bank.sqlite");
    const struct {
        const char* name;
        const char* bytes;
        const char* said;
    } cases[] = {
        {"tf.gift", "The sky is blue. {T}\n\nGrass is red. {F}\n",
         ": no bank written: none of its 2 questions can be played; skipped 2: 2 true/false questions\n"},
        {"one.aiken", "Three?\nA. a\nB. b\nC. c\nANSWER: A\n",
         ": no bank written: its one question cannot be played; skipped 1: 1 question with 3 answers\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = write(c.name, c.bytes);
        const ToolRun run = runTool({"import", input, "-o", bank});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.ends_with(input + c.said)) << run.err;
        EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(bank));
        EXPECT_EQ(runTool({"check", input}).exitCode, 1);
    }
}

TEST_F(BankToolSkips, ABrokenFileIsStillAnErrorThatWritesNothing) {
    const std::string input = write("quiz.gift", std::string(kMixed) + "\nOpen {=a ~b ~c ~d\n");
    const std::string bank = m_dir.file("bank.sqlite");
    const ToolRun run = runTool({"import", input, "-o", bank});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(input + ":11: error: the brace { that opens the answers is never closed"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(": no bank written; 1 error to fix\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(bank));
}

// The bank's own problems come first, and the cap on messages never hides them.
TEST_F(BankToolSkips, CheckSaysTheBanksOwnProblemsFirst) {
    auto rows = test::numberedRows(300);
    for (auto& r : rows) r.answers[3] = "";  // a warning on every row, past the cap
    rows[60].qno = "0";                      // the quiz stays on this question once shown
    const std::string bank = m_dir.file("bank.sqlite");
    test::writeBank(bank, rows);
    const ToolRun run = runTool({"check", bank});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 104u) << run.out;
    EXPECT_TRUE(lines[0].starts_with(bank + ":row 61 (Qno 0): warning: Qno \"0\" is not a number")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(bank + ":row 101 (Qno 101): warning: this question and the 199 after it"))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with(bank + ":row 1 (Qno 1): warning: answer D is empty")) << lines[2];
    EXPECT_EQ(lines[lines.size() - 2], bank + ": and 200 more problems");
    EXPECT_EQ(lines.back(), "OK: 300 questions; the quiz asks the first 100");
}

}  // namespace
}  // namespace kelvoran::banktool
