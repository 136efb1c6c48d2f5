// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of opening a bank and reading its rows without ever changing the bank.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bank/Bank.h"
#include "quiz/Reach.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SealedDir.h"

namespace fs = std::filesystem;
using kelvoran::test::readFile;
using kelvoran::test::writeFile;
using kelvoran::toolkit::DataError;
using kelvoran::toolkit::RecordSource;
using Opened = std::expected<std::unique_ptr<RecordSource>, DataError>;
using Row = std::vector<std::string>;

namespace {

// Runs `statements` on `file` through a writing connection, creating the file if needed.
void writeBank(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
}

// Overwrites `count` bytes at `offset` with a byte no valid page starts with.
void scribble(const fs::path& file, std::size_t offset, std::size_t count) {
    std::string bytes = readFile(file);
    ASSERT_LE(offset + count, bytes.size());
    bytes.replace(offset, count, std::string(count, '\x5a'));
    writeFile(file, bytes);
}

// A bank of `rows` rows of about a hundred bytes each, several pages long.
void writeLongBank(const fs::path& file, int rows) {
    writeBank(file,
              "PRAGMA page_size=1024; CREATE TABLE QA(Question, Answer);"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(rows) + ") INSERT INTO QA SELECT 'Question ' || i || printf('%.90c', '.'), i FROM n;");
}

std::string reasonOf(const Opened& opened) { return opened ? std::string("(opened)") : opened.error().reason; }

class BankDir : public kelvoran::test::SealedDir {};

// ---- Reading rows ---------------------------------------------------------------------------

TEST_F(BankDir, ValuesComeAsTextInTheSourceOrder) {
    const fs::path bank = dir / "values.sqlite";
    // Each value is stored in its own row; rowids are given out of order to show that rows come
    // in the table's order, not the order they were inserted in.
    struct Case {
        const char* literal;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"NULL", ""},
        {"''", ""},
        {"114", "114"},
        {"-3", "-3"},
        {"9223372036854775807", "9223372036854775807"},
        {"2.0", "2"},
        {"0.1", "0.1"},
        {"-0.5", "-0.5"},
        {"1e300", "1e+300"},
        {"1.0/3", "0.3333333333333333"},
        {"'Grüße, 東京'", "Grüße, 東京"},
        {"'  padded  '", "  padded  "},
        {"x'00ff41'", std::string("\0\xff"
                                  "A",
                                  3)},
        {"CAST('7' AS BLOB)", "7"},
    };
    std::string sql = "CREATE TABLE QA(Id INTEGER PRIMARY KEY, Value);";
    for (std::size_t i = 0; i < cases.size(); ++i)
        sql += "INSERT INTO QA VALUES(" + std::to_string(100 - i) + ", " + cases[i].literal + ");";
    writeBank(bank, sql);
    seal();

    auto source = kelvoran::bank::open(bank.string(), "QA", {"Value", "Id"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].literal);
        const std::size_t position = cases.size() - 1 - i;  // the lowest rowid comes first
        auto row = (*source)->row(static_cast<long long>(position));
        ASSERT_TRUE(row) << row.error().message();
        ASSERT_TRUE(row->has_value());
        EXPECT_EQ(**row, (Row{cases[i].text, std::to_string(100 - i)}));
    }
    auto count = (*source)->count();
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, static_cast<long long>(cases.size()));
}

TEST_F(BankDir, PastTheLastRowThereIsNoValue) {
    const fs::path bank = dir / "two.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question); INSERT INTO QA VALUES('a'), ('b');");
    seal();
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    for (long long position : {2LL, 3LL, 1LL << 40, -1LL}) {
        auto row = (*source)->row(position);
        ASSERT_TRUE(row) << row.error().message();
        EXPECT_FALSE(row->has_value()) << "position " << position;
    }
    // A missed row must not disturb the next read.
    auto last = (*source)->row(1);
    ASSERT_TRUE(last && last->has_value());
    EXPECT_EQ(**last, Row{"b"});
}

TEST_F(BankDir, EmptyTableOpensAndHasNoRows) {
    const fs::path bank = dir / "empty.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question, Answer);");
    seal();
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question", "Answer"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    auto row = (*source)->row(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->has_value());
    auto count = (*source)->count();
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 0);
}

TEST_F(BankDir, ViewReadsLikeATableInItsOwnOrder) {
    const fs::path bank = dir / "view.sqlite";
    writeBank(bank,
              "CREATE TABLE Items(Id INTEGER PRIMARY KEY, Text, Shown);"
              "INSERT INTO Items VALUES(1, 'one', 1), (2, 'two', 0), (3, 'three', 1), (4, 'four', 1);"
              "CREATE VIEW QA AS SELECT Text AS Question, Id * 10 AS Answer FROM Items "
              "WHERE Shown ORDER BY Id DESC;");
    seal();
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question", "Answer"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    std::vector<Row> rows;
    for (long long i = 0;; ++i) {
        auto row = (*source)->row(i);
        ASSERT_TRUE(row) << row.error().message();
        if (!row->has_value()) break;
        rows.push_back(**row);
    }
    EXPECT_EQ(rows, (std::vector<Row>{{"four", "40"}, {"three", "30"}, {"one", "10"}}));
    auto count = (*source)->count();
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 3);
}

TEST_F(BankDir, NamesAreQuotedAndMatchedAsSqliteMatchesThem) {
    const fs::path bank = dir / "names.sqlite";
    writeBank(bank,
              "CREATE TABLE \"Q\"\"A; x\"(\"Odd \"\" Name\", \"select\", Plain);"
              "INSERT INTO \"Q\"\"A; x\" VALUES('odd', 'keyword', 'plain');");
    seal();
    // Fields come in the order asked for, whatever their case and whatever they contain.
    auto source = kelvoran::bank::open(bank.string(), "q\"a; X", {"PLAIN", "Odd \" Name", "select", "plain"},
                                       kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    auto row = (*source)->row(0);
    ASSERT_TRUE(row && row->has_value());
    EXPECT_EQ(**row, (Row{"plain", "odd", "keyword", "plain"}));

    // Text that would change the statement if it were not quoted is only a name that is not there.
    auto injected =
        kelvoran::bank::open(bank.string(), "QA", {"1 FROM sqlite_schema --"}, kelvoran::quiz::kReachableRows);
    EXPECT_EQ(reasonOf(injected), "there is no table or view \"QA\"");
    auto field = kelvoran::bank::open(bank.string(), "Q\"A; x", {"Plain\" FROM sqlite_schema --"},
                                      kelvoran::quiz::kReachableRows);
    EXPECT_EQ(reasonOf(field), "the table or view \"Q\"\"A; x\" has no field \"Plain\"\" FROM sqlite_schema --\"");
}

TEST_F(BankDir, NoFieldsGivesEmptyRows) {
    const fs::path bank = dir / "nofields.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question); INSERT INTO QA VALUES('a');");
    seal();
    auto source = kelvoran::bank::open(bank.string(), "QA", {}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    auto first = (*source)->row(0);
    ASSERT_TRUE(first && first->has_value());
    EXPECT_TRUE((*first)->empty());
    auto second = (*source)->row(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
}

// ---- Journal modes and paths: the bank and its directory stay as they were -----------------

enum class Spelling { Absolute, Relative, DoubleSlash };

struct PathCase {
    const char* label;
    const char* journalMode;
    const char* fileName;
    Spelling spelling;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class BankPaths : public BankDir, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BankPaths, OpensReadsAndLeavesNothingBehind) {
    const PathCase& c = GetParam();
    const fs::path bank = dir / c.fileName;
    writeBank(bank, std::string("PRAGMA journal_mode=") + c.journalMode +
                        "; CREATE TABLE QA(Question, Answer); INSERT INTO QA VALUES('q1', 1), ('q2', 2);");
    seal();
    ASSERT_EQ(contents().size(), 1u) << "the fixture should be the bank alone";

    const fs::path cwd = fs::current_path();
    std::string path = bank.string();
    if (c.spelling == Spelling::Relative) {
        fs::current_path(dir);
        path = c.fileName;
    } else if (c.spelling == Spelling::DoubleSlash) {
        path = "/" + path;  // "//x" must not be read as a URI's host name
    }
    {
        auto source = kelvoran::bank::open(path, "QA", {"Question", "Answer"}, kelvoran::quiz::kReachableRows);
        ASSERT_TRUE(source) << source.error().message();
        auto row = (*source)->row(1);
        ASSERT_TRUE(row && row->has_value()) << (row ? "" : row.error().message());
        EXPECT_EQ(**row, (Row{"q2", "2"}));
        auto count = (*source)->count();
        ASSERT_TRUE(count);
        EXPECT_EQ(*count, 2);
        EXPECT_EQ(contents().size(), 1u) << "no journal, log or index file beside the open bank";
    }
    fs::current_path(cwd);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSource, BankPaths,
    ::testing::Values(PathCase{"Rollback", "DELETE", "bank.sqlite", Spelling::Absolute},
                      PathCase{"Wal", "WAL", "bank.sqlite", Spelling::Absolute},
                      PathCase{"WalRelative", "WAL", "bank.sqlite", Spelling::Relative},
                      // Taken raw into a URI, this name would open "odd " read-write and create it.
                      PathCase{"UriCharacters", "DELETE", "odd ?mode=rwc&immutable=0#%41 ü.sqlite", Spelling::Absolute},
                      PathCase{"WalUriCharactersRelative", "WAL", "odd ?mode=rwc&immutable=0#%41 ü.sqlite",
                               Spelling::Relative},
                      PathCase{"WalDoubleSlash", "WAL", "bank.sqlite", Spelling::DoubleSlash}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BankDir, WalBankBeingWrittenShowsWhatTheWriterCommitted) {
    const fs::path bank = dir / "live.sqlite";
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(bank.c_str(), &writer), SQLITE_OK);
    auto exec = [&](const char* sql) {
        EXPECT_EQ(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE QA(Question); INSERT INTO QA VALUES('first');");
    const auto namesBefore = contents();
    ASSERT_EQ(namesBefore.size(), 3u) << "the writer keeps its log and index beside the bank";
    const std::string bankBefore = readFile(bank);

    {
        auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
        ASSERT_TRUE(source) << source.error().message();
        auto row = (*source)->row(0);
        ASSERT_TRUE(row && row->has_value()) << (row ? "" : row.error().message());
        EXPECT_EQ(**row, Row{"first"});
        // Between reads the writer is free to go on, and the next read sees it.
        exec("INSERT INTO QA VALUES('second');");
        auto next = (*source)->row(1);
        ASSERT_TRUE(next && next->has_value());
        EXPECT_EQ(**next, Row{"second"});
    }
    auto names = contents();
    EXPECT_EQ(names.size(), 3u);
    for (const auto& [name, bytes] : namesBefore) EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(readFile(bank), bankBefore) << "the reader checkpointed into the bank";
    sqlite3_close(writer);
}

// ---- Failures to open -----------------------------------------------------------------------

struct ErrorCase {
    const char* label;
    // Makes the fixture in `dir` and gives the path to open.
    std::function<fs::path(const fs::path& dir)> make;
    std::vector<std::string> fields;
    std::string reason;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

class OpenErrors : public BankDir, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(OpenErrors, ReportTheReasonInPlainWords) {
    const ErrorCase& c = GetParam();
    const fs::path path = c.make(dir);
    seal();
    auto source = kelvoran::bank::open(path.string(), "QA", c.fields, kelvoran::quiz::kReachableRows);
    ASSERT_FALSE(source) << "opened a bad bank";
    EXPECT_EQ(source.error().file, path.string());
    EXPECT_EQ(source.error().reason, c.reason);
}

const std::vector<std::string> kFields = {"Question", "Choice1", "Answer"};

INSTANTIATE_TEST_SUITE_P(
    RecordSource, OpenErrors,
    ::testing::Values(ErrorCase{"NoSuchFile", [](const fs::path& d) { return d / "missing.sqlite"; }, kFields,
                                "the file does not exist"},
                      ErrorCase{"NoSuchFolder", [](const fs::path& d) { return d / "nowhere" / "bank.sqlite"; },
                                kFields, "the file does not exist"},
                      ErrorCase{"EmptyPath", [](const fs::path&) { return fs::path(); }, kFields,
                                "the file does not exist"},
                      ErrorCase{"SymbolicLinkLoop",
                                [](const fs::path& d) {
                                    fs::create_symlink("b.sqlite", d / "a.sqlite");
                                    fs::create_symlink("a.sqlite", d / "b.sqlite");
                                    return d / "a.sqlite";
                                },
                                kFields, "the path is a loop of symbolic links"},
                      ErrorCase{"FileAsFolder",
                                [](const fs::path& d) {
                                    writeFile(d / "plain", "x");
                                    return d / "plain" / "bank.sqlite";
                                },
                                kFields, "a part of the path is not a directory"},
                      ErrorCase{"Directory",
                                [](const fs::path& d) {
                                    fs::create_directory(d / "folder.sqlite");
                                    return d / "folder.sqlite";
                                },
                                kFields, "the path is a directory, not a file"},
                      ErrorCase{"Fifo",
                                [](const fs::path& d) {
                                    EXPECT_EQ(::mkfifo((d / "pipe.sqlite").c_str(), 0600), 0);
                                    return d / "pipe.sqlite";
                                },
                                kFields, "the path is not a regular file"},
                      // A file of text, of questions perhaps, is said to be one (test_not_a_bank.cpp).
                      ErrorCase{"NoDatabase",
                                [](const fs::path& d) {
                                    writeFile(d / "image.sqlite", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) +
                                                                      std::string(200, '\x01'));
                                    return d / "image.sqlite";
                                },
                                kFields, "the file is not a SQLite database"},
                      ErrorCase{"EmptyFile",
                                [](const fs::path& d) {
                                    writeFile(d / "empty.sqlite", "");
                                    return d / "empty.sqlite";
                                },
                                kFields, "the file is empty"},
                      ErrorCase{"HeaderCutShort",
                                [](const fs::path& d) {
                                    writeFile(d / "short.sqlite", std::string("SQLite format 3\0\x10\0", 18));
                                    return d / "short.sqlite";
                                },
                                kFields, "the file is damaged"},
                      ErrorCase{"BadHeaderFields",
                                [](const fs::path& d) {
                                    writeBank(d / "header.sqlite", "CREATE TABLE QA(Question, Choice1, Answer);");
                                    scribble(d / "header.sqlite", 16, 8);  // page size and format bytes
                                    return d / "header.sqlite";
                                },
                                kFields, "the file is not a SQLite database"},
                      ErrorCase{"SchemaPageOverwritten",
                                [](const fs::path& d) {
                                    writeBank(d / "schema.sqlite",
                                              "PRAGMA page_size=1024; CREATE TABLE QA(Question, Choice1, Answer);");
                                    scribble(d / "schema.sqlite", 100, 924);  // all of page 1 after the file header
                                    return d / "schema.sqlite";
                                },
                                kFields, "the file is damaged"},
                      ErrorCase{"Truncated",
                                [](const fs::path& d) {
                                    writeLongBank(d / "cut.sqlite", 300);
                                    fs::resize_file(d / "cut.sqlite", fs::file_size(d / "cut.sqlite") / 2);
                                    return d / "cut.sqlite";
                                },
                                {"Question", "Answer"},
                                "the file is damaged"},
                      ErrorCase{"NoSource",
                                [](const fs::path& d) {
                                    writeBank(d / "other.sqlite", "CREATE TABLE Questions(Question, Choice1, Answer);");
                                    return d / "other.sqlite";
                                },
                                kFields, "there is no table or view \"QA\""},
                      ErrorCase{"IndexIsNoSource",
                                [](const fs::path& d) {
                                    writeBank(
                                        d / "index.sqlite",
                                        "CREATE TABLE T(Question, Choice1, Answer); CREATE INDEX QA ON T(Question);");
                                    return d / "index.sqlite";
                                },
                                kFields, "there is no table or view \"QA\""},
                      ErrorCase{"EmptyDatabaseFile",
                                [](const fs::path& d) {
                                    writeBank(d / "blank.sqlite", "PRAGMA user_version=1;");
                                    return d / "blank.sqlite";
                                },
                                kFields, "there is no table or view \"QA\""},
                      ErrorCase{"MissingField",
                                [](const fs::path& d) {
                                    writeBank(d / "fields.sqlite", "CREATE TABLE QA(Question, Answer, Choice2);");
                                    return d / "fields.sqlite";
                                },
                                kFields, "the table or view \"QA\" has no field \"Choice1\""},
                      ErrorCase{"MissingFieldOfView",
                                [](const fs::path& d) {
                                    writeBank(d / "view.sqlite",
                                              "CREATE TABLE T(Question, Choice1, Answer);"
                                              "CREATE VIEW QA AS SELECT Question, Choice1 FROM T;");
                                    return d / "view.sqlite";
                                },
                                kFields, "the table or view \"QA\" has no field \"Answer\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BankDir, UnreadableFileIsReportedAsSuch) {
    const fs::path bank = dir / "locked.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question);");
    fs::permissions(bank, fs::perms::none);
    seal();
    if (::geteuid() != 0) {
        EXPECT_EQ(reasonOf(kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows)),
                  "there is no permission to read the file");
        return;
    }
    // Root reads files whatever their permissions: the bank is opened by a child that has
    // become an ordinary user, and tells by its exit status whether the reason was right.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        const auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
        ::_exit(reasonOf(source) == "there is no permission to read the file" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another reason was given; 2: could not become an ordinary user";
}

TEST_F(BankDir, MessagesSayWhetherTheBankCouldNotBeOpenedOrRead) {
    const fs::path missing = dir / "y.sqlite";
    auto unopened = kelvoran::bank::open(missing.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error().message(),
              "Cannot open the question bank \"" + missing.string() + "\": the file does not exist.");

    const fs::path bank = dir / "Quiz.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question); INSERT INTO QA VALUES ('only');");
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();
    fs::resize_file(bank, 50);  // spoilt under the open bank
    auto row = (*source)->row(0);
    ASSERT_FALSE(row);
    EXPECT_EQ(row.error().message(),
              "Cannot read the question bank \"" + bank.string() + "\": " + row.error().reason + ".");
}

TEST(DataError, WithoutWordsOfItsOwnTheMessageNamesTheFileAndTheReason) {
    const DataError error{"/x/y.db", "the file is damaged"};
    EXPECT_EQ(error.message(), "Cannot read \"/x/y.db\": the file is damaged.");
}

// A view that computes without end is stopped and reported, however many rows come first.
TEST_F(BankDir, AViewThatNeverEndsIsStoppedAsTakingTooLong) {
    const std::string endless =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS Question FROM c";
    struct Case {
        const char* name;
        std::string where;
        int rows;  // rows read before the endless part
    } cases[] = {{"never", " WHERE x < 0", 0}, {"five", " WHERE x <= 5 OR x > 1000000000000", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bank = dir / (std::string(c.name) + ".sqlite");
        writeBank(bank, "CREATE VIEW QA AS " + endless + c.where + ";");
        auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
        ASSERT_TRUE(source) << source.error().message();
        for (int i = 0; i < c.rows; ++i) {
            auto row = (*source)->row(i);
            ASSERT_TRUE(row && row->has_value()) << i;
            EXPECT_EQ(**row, Row{std::to_string(i + 1)});
        }
        const std::string why = "the table or view \"QA\" takes too long to read";
        for (auto failed : {(*source)->row(c.rows).error(), (*source)->count().error()}) {
            EXPECT_EQ(failed.reason, why);
            EXPECT_EQ(failed.message(), "Cannot read the question bank \"" + bank.string() + "\": " + why + ".");
        }
        // A row before the endless part still reads afterwards: the view was not given up.
        if (c.rows > 0) {
            EXPECT_TRUE((*source)->row(0));
        }
    }
}

// ---- Damage found while reading ---------------------------------------------------------

TEST_F(BankDir, DamagedRowsAreReportedWhenRead) {
    const fs::path bank = dir / "rows.sqlite";
    writeLongBank(bank, 300);
    // Page 3 onwards hold the table's leaves; spoil one early leaf. Opening reads no rows, so it
    // still succeeds, and the damage shows when the rows on that page are read.
    scribble(bank, 2 * 1024, 1024);
    seal();
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question", "Answer"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();

    std::optional<DataError> damage;
    for (long long i = 0; i < 300 && !damage; ++i) {
        auto row = (*source)->row(i);
        if (!row) {
            damage = row.error();
        } else {
            ASSERT_TRUE(row->has_value()) << "the rows ended early at " << i;
        }
    }
    ASSERT_TRUE(damage) << "every row read back from a spoiled page";
    EXPECT_EQ(damage->reason, "the file is damaged");
    EXPECT_EQ(damage->file, bank.string());

    auto count = (*source)->count();
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().reason, "the file is damaged");
    // Reading the spoiled page again fails the same way rather than finding rows there.
    auto again = (*source)->row(0);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().reason, "the file is damaged");
}

}  // namespace

// A program saving the bank holds its lock for a moment: a read waits that long for it, and
// reports the bank as locked only when the lock stays.
TEST_F(BankDir, AReadWaitsAMomentForAWriterAndThenGivesUp) {
    const fs::path bank = dir / "Quiz.sqlite";
    writeBank(bank, "CREATE TABLE QA(Question); INSERT INTO QA VALUES ('first'), ('second');");
    auto source = kelvoran::bank::open(bank.string(), "QA", {"Question"}, kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(source) << source.error().message();

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(bank.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto brief = (*source)->row(1);
    release.join();
    ASSERT_TRUE(brief) << brief.error().message();
    ASSERT_TRUE(brief->has_value());
    EXPECT_EQ(**brief, Row{"second"});

    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto held = (*source)->row(0);
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_FALSE(held);
    EXPECT_NE(held.error().reason.find("locked"), std::string::npos) << held.error().reason;
}

// What the bank tool may replace with a bank it writes: a SQLite file whose QA opens, and only
// that; its first bytes alone say a database for any kind bank::open reads.
TEST_F(BankDir, OnlyASqliteFileWhoseSourceOpensIsABank) {
    writeBank(dir / "bank.sqlite", "CREATE TABLE QA(Question);");
    writeBank(dir / "other.sqlite", "CREATE TABLE Questions(Question);");
    writeFile(dir / "notes.txt", "Question,Answer\n" + std::string(200, 'x'));
    writeFile(dir / "access.mdb", std::string("\0\1\0\0Standard Jet DB\0\1", 21) + std::string(200, '\0'));
    seal();
    struct Case {
        const char* file;
        bool bank;
        bool looksLikeBank;
    };
    for (const Case& c : {Case{"bank.sqlite", true, true}, Case{"other.sqlite", false, true},
                          Case{"notes.txt", false, false}, Case{"access.mdb", false, true}}) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir / c.file;
        EXPECT_EQ(kelvoran::bank::isSqliteBank(path.string(), "QA"), c.bank);
        EXPECT_EQ(kelvoran::bank::looksLikeBank(readFile(path).substr(0, kelvoran::bank::kHeaderBytes)),
                  c.looksLikeBank);
    }
    EXPECT_FALSE(kelvoran::bank::isSqliteBank((dir / "missing.sqlite").string(), "QA"));
    EXPECT_FALSE(kelvoran::bank::isSqliteBank(dir.string(), "QA"));
}
