// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank against what a hostile or unlucky input holds: long words, endless inputs, signals,
// a full standard output, long and strange file names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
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

// Starts the tool with its standard output on `output` and its standard error on /dev/null.
pid_t startTool(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    std::vector<std::string> all{KELVORAN_BANK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST_F(BankToolLimits, ASignalEndsAnImportWithItsTemporaryFileRemoved) {
    // Enough questions for the bank to take a while to write, and an old bank in the way.
    std::string text;
    for (int i = 0; i < 200'000; ++i)
        text += "Question " + std::to_string(i) + "?\n* right\n- wrong " + std::to_string(i) + "\n- two\n- three\n\n";
    const std::string input = write("many.txt", text);
    const std::string bank = m_dir.file("bank.sqlite");
    ASSERT_EQ(run({"import", write("one.txt", twoQuestions("One?", "a")), "-o", bank}).exitCode, 0);
    const std::string before = test::readFile(bank);
    // No core file from the signals that would leave one.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::vector<int> signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGABRT, SIGRTMIN + 3};
    // AddressSanitizer reports a bad address itself, and ends the program its own way.
#if !defined(__SANITIZE_ADDRESS__)
    signals.insert(signals.end(), {SIGSEGV, SIGBUS});
#endif
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = startTool({"import", input, "-o", bank});
        ASSERT_GT(pid, 0);
        // The signal comes while the new bank is being written beside the old one.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < give_up) {
            for (const auto& e : fs::directory_iterator(m_dir.path()))
                writing = writing || e.path().filename().string().ends_with("-journal");
            if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(writing);
        ::kill(pid, signal);
        const int status = waitFor(pid);
        // Ended by the signal, which a shell reports as 128 + its number.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(entries(), (std::set<std::string>{"many.txt", "one.txt", "bank.sqlite"}));
        EXPECT_EQ(test::readFile(bank), before);
    }
}

TEST_F(BankToolLimits, AFullStandardOutputIsAFailureWithItsReason) {
    const std::string bank = m_dir.file("bank.sqlite");
    ASSERT_EQ(run({"import", write("one.txt", twoQuestions("One?", "a")), "-o", bank}).exitCode, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "--format", "csv", bank, "-o", "-"},
          std::vector<std::string>{"import", "--force", m_dir.file("one.txt"), "-o", m_dir.file("again.sqlite")}}) {
        SCOPED_TRACE(args[0]);
        const std::string err = m_dir.file("err");
        std::vector<std::string> all{"-c", "exec \"$0\" \"$@\" >/dev/full 2>\"" + err + "\"", KELVORAN_BANK_TOOL};
        all.insert(all.end(), args.begin(), args.end());
        const auto r = test::runProcess("/bin/sh", all);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(test::readFile(err).find("kelvoran-bank: standard output: cannot write: No space left on device\n"),
                  std::string::npos)
            << test::readFile(err);
        fs::remove(err);
    }
}

TEST_F(BankToolLimits, AnyLegalNameCanBeWritten) {
    // 255 bytes, the most a name may have; the temporary file beside it has a short name of its own.
    const std::string name = std::string(248, 'b') + ".sqlite";
    const std::string input = write("one.txt", twoQuestions("One?", "a"));
    const auto imported = run({"import", input, "-o", m_dir.file(name)});
    EXPECT_EQ(imported.exitCode, 0) << imported.errors;
    const std::string exported = std::string(251, 'e') + ".csv";
    const auto r = run({"export", "--format", "csv", m_dir.file(name), "-o", m_dir.file(exported)});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(entries(), (std::set<std::string>{"one.txt", name, exported}));
}

TEST_F(BankToolLimits, FileNamesAreShownOnOneLineWithTheirControlsEscaped) {
    const std::string odd = "two\nlines \x1b[31mred\x1b[0m \xc2\x9b tab\t caf\xc3\xa9 \xff.txt";
    const std::string shown = "two\\nlines \\x1b[31mred\\x1b[0m \\xc2\\x9b tab\\t caf\xc3\xa9 \\xff.txt";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"missing input", {"check", m_dir.file(odd + ".gift")}, m_dir.file(shown) + ".gift: cannot open the file"},
        {"a problem", {"check", write(odd, "Question?\n* a\n- a\n- b\n- c\n")}, m_dir.file(shown) + ":"},
        {"output",
         {"import", write("q.txt", twoQuestions("One?", "a")), "-o", m_dir.file(odd + ".sqlite")},
         "wrote 2 questions to " + m_dir.file(shown) + ".sqlite\n"},
        {"output refused",
         {"export", "--format", "csv", m_dir.file(odd + ".sqlite"), "-o", m_dir.file(odd)},
         m_dir.file(shown) + ": exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run(c.args);
        const std::string all = r.output + r.errors;
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
        // Every line is a whole message: none starts with a piece of a name.
        std::size_t lines = 0;
        for (char ch : all) lines += ch == '\n';
        EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
        EXPECT_EQ(all.find("\xc2\x9b"), std::string::npos) << all;
        EXPECT_LE(lines, 3u) << all;
    }
}

}  // namespace
}  // namespace kelvoran::banktool
