// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank run as a process: its exit status, its messages, and the files it leaves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::banktool {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the tool with `args`, standard input from `input` when given.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    const test::ProcessStreams r = test::runProcessApart(KELVORAN_BANK_TOOL, args, input);
    return {r.exitCode, r.output, r.errors};
}

std::string fixture(const std::string& name) { return std::string(KELVORAN_FORMAT_FIXTURES) + "/" + name; }

long long rowsOf(const std::string& bank) {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(bank.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM QA", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

class BankTool : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    std::string copy(const std::string& fixtureName, const std::string& name) {
        return write(name, test::readFile(fixture(fixtureName)));
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path())) names.insert(e.path().filename().string());
        return names;
    }
    test::TempDir m_dir;
};

TEST_F(BankTool, ImportsEachFormatAndSaysSoInOneLine) {
    for (const char* file : {"good.txt", "good.csv", "good.aiken", "good.gift", "good.xml"}) {
        SCOPED_TRACE(file);
        const std::string bank = m_dir.file("my-bank.sqlite");
        const ToolRun run = runTool({"import", fixture(file), "-o", bank});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "wrote " + std::to_string(rowsOf(bank)) + " questions to " + bank + "\n");
        EXPECT_NE(run.err.find("reading " + fixture(file) + " as "), std::string::npos) << run.err;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"my-bank.sqlite"});
}

TEST_F(BankTool, ReadsStandardInput) {
    const ToolRun run =
        runTool({"import", "--format", "aiken", "-", "-o", m_dir.file("b.sqlite")}, fixture("good.aiken"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(rowsOf(m_dir.file("b.sqlite")), 2);
}

TEST_F(BankTool, ExportsWhatImportsBackAsTheSameBank) {
    // Texts each format has to carry: quotes, separators, markup and GIFT's special characters.
    const std::string csv = write("q.csv",
                                  "Question;Answer0;Answer1;Answer2;Answer3;Correct\n"
                                  "\"Who said \"\"yes; no\"\"?\";Ann, Bo;<b>Cy</b>;~D = {e};#1: f\\g;C\n"
                                  "-5 + 3 equals what?;-2;* 2;A. -8;ANSWER: 8;a\n"
                                  "\"[html] &amp; // no mark\";::t::;$CATEGORY: x;%50%;d;D\n"
                                  "Caf\xc3\xa9 cr\xc3\xa8me?;\xc3\xa9;\xc3\xa8;\xc3\xaa;\xc3\xab;1\n");
    const std::string bank = m_dir.file("bank.sqlite");
    ASSERT_EQ(runTool({"import", csv, "-o", bank}).exitCode, 0);
    const std::string original = runTool({"export", "--format", "csv", bank, "-o", "-"}).out;
    for (const char* format : {"text", "csv", "aiken", "gift", "moodle-xml"}) {
        SCOPED_TRACE(format);
        const std::string out = m_dir.file(std::string("out.") + format);
        const ToolRun exported = runTool({"export", "--format", format, bank, "-o", out});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(exported.out, "wrote 4 questions to " + out + "\n");
        const std::string again = m_dir.file("again.sqlite");
        ASSERT_EQ(runTool({"import", out, "-o", again}).exitCode, 0);
        EXPECT_EQ(runTool({"export", "--format", "csv", again, "-o", "-"}).out, original);
    }
}

TEST_F(BankTool, ExportRefusesWhatTheFormatCannotHold) {
    const std::string csv = write("q.csv",
                                  "Qno,Question,Answer0,Answer1,Answer2,Answer3,Correct\n"
                                  "1,Fine,a,b,c,d,0\n"
                                  "9,Numbered out of place,a,b,c,d,0\n");
    const std::string bank = m_dir.file("bank.sqlite");
    ASSERT_EQ(runTool({"import", csv, "-o", bank}).exitCode, 0);
    const ToolRun run = runTool({"export", "--format", "text", bank, "-o", m_dir.file("out.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(bank + ":row 2 (Qno 9): error: the text format numbers questions by their place"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(m_dir.file("out.txt")));
}

TEST_F(BankTool, CheckReportsEveryProblemWithItsPlaceAndExitStatus) {
    const ToolRun good = runTool({"check", "--format", "text", fixture("good.txt")});
    EXPECT_EQ(good.exitCode, 0) << good.out;
    EXPECT_NE(good.out.find(": warning: the bank holds 2 questions"), std::string::npos) << good.out;

    const ToolRun broken = runTool({"check", fixture("broken.txt")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.out.find(fixture("broken.txt") + ":2: error: an answer comes before any question\n"),
              std::string::npos)
        << broken.out;
    EXPECT_NE(broken.out.find(fixture("broken.txt") + ":3: error: an answer comes before any question\n"),
              std::string::npos)
        << broken.out;

    // A database names the row and its Qno.
    test::QuestionRow odd = test::numberedRow(4, 1);
    odd.qno = "200";
    odd.correct = "7";
    auto rows = test::numberedRows(100);
    rows[4] = odd;
    test::writeBank(m_dir.file("odd.sqlite"), rows);
    const ToolRun db = runTool({"check", m_dir.file("odd.sqlite")});
    EXPECT_EQ(db.exitCode, 0) << db.out;
    EXPECT_NE(db.out.find(m_dir.file("odd.sqlite") + ":row 5 (Qno 200): warning: Qno \"200\" is not a number"),
              std::string::npos)
        << db.out;
    EXPECT_NE(db.out.find(":row 5 (Qno 200): warning: Correct \"7\" is not 0, 1, 2 or 3"), std::string::npos) << db.out;
}

TEST_F(BankTool, CheckMeasuresTextsWithTheWindowsFonts) {
    std::string text =
        "Which of these rivers, all of them long and famous and flowing through several countries of "
        "Europe on their way to the sea, is the longest of them all?\n"
        "* An answer far too wide for the room right of its button\n- b\n- c\n- d\n";
    for (int i = 1; i < 100; ++i) text += "Question number " + std::to_string(i) + "?\n* a\n- b\n- c\n- d\n";
    const ToolRun run = runTool({"check", write("q.txt", text)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("q.txt:1: warning: the question needs"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("q.txt:2: warning: answer A is"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
}

TEST_F(BankTool, TheBundledBankPassesCheckWithNoWarning) {
    for (const std::string& bank : {std::string(KELVORAN_BUNDLED_QUESTIONS), std::string(KELVORAN_BUNDLED_BANK)}) {
        const ToolRun run = runTool({"check", bank});
        EXPECT_EQ(run.exitCode, 0) << bank;
        EXPECT_EQ(run.out, "") << bank;
    }
}

TEST_F(BankTool, ABinaryFileGivesOneError) {
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += static_cast<char>(i * 31 % 256);
    const std::string input = write("photo.jpg", binary);
    const ToolRun run = runTool({"import", "--format", "text", input, "-o", m_dir.file("b.sqlite")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;  // the error and "no bank written"
    EXPECT_NE(run.err.find("error: the file is not text"), std::string::npos) << run.err;

    // A database given as text says what it is.
    test::writeBank(m_dir.file("bank.sqlite"), test::numberedRows(3));
    const ToolRun db = runTool({"check", "--format", "gift", m_dir.file("bank.sqlite")});
    EXPECT_EQ(db.exitCode, 1);
    EXPECT_NE(db.err.find("the file is a SQLite database, not gift; name it with --format sqlite"), std::string::npos)
        << db.err;
}

TEST_F(BankTool, StopsAfterAHundredMessages) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "Question " + std::to_string(i) + "?\n* a\n- b\n- c\n-\n";
    const ToolRun run = runTool({"check", write("q.txt", text)});
    EXPECT_EQ(run.exitCode, 0);
    // The rows the quiz never asks, then 100 of the 250 empty answers.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 102) << run.out;
    EXPECT_TRUE(run.out.starts_with(m_dir.file("q.txt") + ":501: warning: this question and the 149 after it"))
        << run.out;
    EXPECT_NE(run.out.find("q.txt: and 150 more problems\n"), std::string::npos) << run.out;
}

TEST_F(BankTool, AsksForTheFormatWhereItCannotTell) {
    const ToolRun run =
        runTool({"import", write("notes.txt", "Dear class,\nsee you on Monday.\n"), "-o", m_dir.file("b")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot tell the format of"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--format"), std::string::npos) << run.err;
    EXPECT_EQ(entries(), std::set<std::string>{"notes.txt"});
}

// A file that cannot be decoded is said to be so on its line, naming the encoding, whether or not
// its format is named: the format is not what is in doubt.
TEST_F(BankTool, SaysWhereAFileIsNotTextOfItsEncoding) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        std::string says;
    } cases[] = {
        {"not of the named encoding",
         "Q?\n* a\n- b\n\xFF\xFE c\n- d\n",
         {"--encoding", "UTF-8"},
         ":4: error: the file is not UTF-8 text (the first byte that is not is on this line)\n"},
        {"the mark of UTF-8, then not",
         "\xEF\xBB\xBFQ?\n* a\n- b \xE9\n- c\n- d\n",
         {},
         ":3: error: the file begins with the mark of UTF-8 but is not UTF-8 from this line on; name its "
         "encoding with --encoding\n"},
        {"a lone surrogate in UTF-16",
         std::string("\xFF\xFEQ\0?\0\n\0\0\xD8", 10),
         {},
         ":2: error: the file begins with the mark of UTF-16 but breaks it on this line (a lone surrogate)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = write("q.txt", c.bytes);
        for (const bool named : {false, true}) {
            std::vector<std::string> args{"import"};
            if (named) args.insert(args.end(), {"--format", "text"});
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {input, "-o", m_dir.file("b.sqlite")});
            const ToolRun run = runTool(args);
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_EQ(run.err, input + c.says + input + ": no bank written; 1 error to fix\n");
            EXPECT_EQ(entries(), std::set<std::string>{"q.txt"});
        }
    }
}

// ---- never destroys a file -----------------------------------------------------------------

TEST_F(BankTool, NeverWritesOverItsInput) {
    const std::string input = copy("good.txt", "q.txt");
    const std::string before = test::readFile(input);
    fs::create_symlink(input, m_dir.file("link.txt"));
    fs::create_hard_link(input, m_dir.file("hard.txt"));
    const std::vector<std::vector<std::string>> cases = {
        {"import", input, "-o", input},
        {"import", "--force", input, "-o", input},
        {"import", input, "-o", m_dir.file("link.txt")},
        {"import", input, "-o", m_dir.file("hard.txt")},
        {"import", input, "-o", m_dir.path().string() + "/../" + m_dir.path().filename().string() + "/q.txt"},
        {"export", "--format", "text", "--force", input, "-o", input},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is the input file itself"), std::string::npos) << run.err;
    }
    // The input on standard input, the output the same file.
    const ToolRun piped = runTool({"import", "-", "-o", input}, input);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(test::readFile(input), before);
    EXPECT_EQ(entries(), (std::set<std::string>{"q.txt", "link.txt", "hard.txt"}));
}

TEST_F(BankTool, ReplacesABankButNoOtherFileWithoutForce) {
    const std::string notes = write("notes.txt", "my notes");
    test::writeBank(m_dir.file("old.sqlite"), test::numberedRows(3));
    const std::string input = copy("good.txt", "q.txt");

    const ToolRun refused = runTool({"import", input, "-o", notes});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("exists and is not a question bank; add --force"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(notes), "my notes");

    const ToolRun exportRefused = runTool({"export", "--format", "csv", input, "-o", notes});
    EXPECT_EQ(exportRefused.exitCode, 1);
    EXPECT_EQ(test::readFile(notes), "my notes");

    EXPECT_EQ(runTool({"import", input, "-o", m_dir.file("old.sqlite")}).exitCode, 0);
    EXPECT_EQ(rowsOf(m_dir.file("old.sqlite")), 2);
    EXPECT_EQ(runTool({"import", "--force", input, "-o", notes}).exitCode, 0);
    EXPECT_EQ(rowsOf(notes), 2);
    EXPECT_EQ(entries(), (std::set<std::string>{"notes.txt", "old.sqlite", "q.txt"}));
}

TEST_F(BankTool, ABadInputLeavesTheOldBankAsItWas) {
    test::writeBank(m_dir.file("bank.sqlite"), test::numberedRows(3));
    const std::string before = test::readFile(m_dir.file("bank.sqlite"));
    const ToolRun run = runTool({"import", fixture("broken.gift"), "-o", m_dir.file("bank.sqlite")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no bank written; 4 errors to fix"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFile(m_dir.file("bank.sqlite")), before);
    EXPECT_EQ(entries(), std::set<std::string>{"bank.sqlite"});
}

TEST_F(BankTool, NamesTheFileItCannotReadOrWrite) {
    const ToolRun missing = runTool({"check", m_dir.file("missing.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("missing.txt: cannot open the file"), std::string::npos) << missing.err;
    const ToolRun noFolder = runTool({"import", fixture("good.txt"), "-o", m_dir.file("no/b.sqlite")});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_NE(noFolder.err.find("no/b.sqlite: cannot create a file beside it"), std::string::npos) << noFolder.err;
    EXPECT_TRUE(entries().empty());
}

TEST_F(BankTool, HelpVersionAndBadUsage) {
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: kelvoran-bank import"), std::string::npos);
    const ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kelvoran-bank ", 0), 0u) << version.out;

    const std::string in = fixture("good.txt");
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"make", in},
        {"import", in},
        {"import", in, "-o"},
        {"import", "--format", "word", in, "-o", "x"},
        {"import", in, in, "-o", "x"},
        {"check", in, "-o", "x"},
        {"check"},
        {"export", in, "-o", "x"},
        {"export", "--format", "sqlite", in, "-o", "x"},
        {"import", "--frobnicate", in, "-o", "x"},
    };
    for (const auto& args : bad) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("usage: kelvoran-bank"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace kelvoran::banktool
