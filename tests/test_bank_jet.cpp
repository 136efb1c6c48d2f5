// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of reading Access banks: the same rows, texts and messages as their SQLite twins, and no
// damaged file able to crash, hang or change anything.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "bank/Jet.h"
#include "quiz/Reach.h"
#include "readers/access/JetRead.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SealedDir.h"

namespace fs = std::filesystem;
using kelvoran::toolkit::DataError;
using kelvoran::toolkit::RecordSource;
using Row = std::vector<std::string>;

namespace {

const fs::path kFixtures = KELVORAN_MDB_FIXTURES;

using kelvoran::test::readFile;
using kelvoran::test::writeFile;

// A fresh directory with copies of fixture banks. At its end every file in it is checked to be
// byte for byte as it was, with none added (no lock file) or removed.
class JetDir : public kelvoran::test::SealedDir {
protected:
    // Copies the fixture `name` in, and seals the directory.
    fs::path bank(const std::string& name) {
        const fs::path to = dir / name;
        fs::copy_file(kFixtures / name, to, fs::copy_options::overwrite_existing);
        seal();
        return to;
    }
    fs::path bankWith(const std::string& name, const std::string& bytes) {
        writeFile(dir / name, bytes);
        seal();
        return dir / name;
    }
};

std::vector<std::string> questionFields() { return kelvoran::bank::fieldList(); }

// Every row of `source`, read by position from 0 until there is none.
std::vector<Row> allRows(RecordSource& source) {
    std::vector<Row> rows;
    for (long long i = 0;; ++i) {
        auto row = source.row(i);
        EXPECT_TRUE(row) << row.error().message();
        if (!row || !row->has_value()) break;
        rows.push_back(**row);
    }
    return rows;
}

struct Read {
    std::string reason;  // empty when it opened
    std::vector<Row> rows;
    long long count = -1;
    std::vector<Row> whole;  // the rows of one pass, forEachRow
};

Read readAll(const fs::path& file, const std::vector<std::string>& fields = questionFields(),
             const std::string& source = "QA") {
    auto opened = kelvoran::bank::open(file.string(), source, fields, kelvoran::quiz::kReachableRows);
    if (!opened) {
        EXPECT_EQ(opened.error().file, file.string());
        return {opened.error().reason.empty() ? "(no reason)" : opened.error().reason, {}, -1, {}};
    }
    Read r;
    r.rows = allRows(**opened);
    auto count = (*opened)->count();
    EXPECT_TRUE(count) << count.error().message();
    if (count) r.count = *count;
    auto whole = (*opened)->forEachRow([&](const Row& row) {
        r.whole.push_back(row);
        return true;
    });
    EXPECT_TRUE(whole) << whole.error().message();
    return r;
}

// ---- The same bank as SQLite, Jet 3 and Jet 4 -----------------------------------------------

struct Twin {
    const char* name;
    bool jet3;
};

void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

class Twins : public JetDir, public ::testing::WithParamInterface<Twin> {};

TEST_P(Twins, ReadTheSameRowsTextsAndCounts) {
    const Twin twin = GetParam();
    const Read sqlite = readAll(bank(std::string(twin.name) + ".sqlite"));
    ASSERT_EQ(sqlite.reason, "");
    ASSERT_FALSE(sqlite.rows.empty());
    std::vector<std::string> copies = {std::string(twin.name) + "_jet4.mdb"};
    if (twin.jet3) copies.push_back(std::string(twin.name) + "_jet3.mdb");
    for (const std::string& copy : copies) {
        SCOPED_TRACE(copy);
        const Read jet = readAll(bank(copy));
        ASSERT_EQ(jet.reason, "");
        EXPECT_EQ(jet.rows, sqlite.rows);
        EXPECT_EQ(jet.count, sqlite.count);
        EXPECT_EQ(jet.whole, sqlite.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, Twins,
                         ::testing::Values(Twin{"sample12", true}, Twin{"nulls", true}, Twin{"memo", true},
                                           Twin{"unicode", false}, Twin{"types", true}, Twin{"textcorrect", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The twins could agree on a wrong reading; these are what the banks hold.
TEST_F(JetDir, ValuesReadAsTheBankHoldsThem) {
    const Read types = readAll(bank("types_jet3.mdb"));
    ASSERT_EQ(types.reason, "");
    ASSERT_EQ(types.rows.size(), 3u);
    EXPECT_EQ(types.rows[0], (Row{"1", "Correct as double 2.0", "a", "b", "c", "d", "2"}));
    EXPECT_EQ(types.rows[1][6], "1.5");

    const Read nulls = readAll(bank("nulls_jet4.mdb"));
    ASSERT_EQ(nulls.reason, "");
    EXPECT_EQ(nulls.rows[0], (Row{"1", "First row with NULL answers", "", "", "", "only D has text", "3"}));
    EXPECT_EQ(nulls.rows[2][0], "");

    const Read unicode = readAll(bank("unicode_jet4.mdb"));
    ASSERT_EQ(unicode.reason, "");
    EXPECT_EQ(unicode.rows[3][0 + 1], "日本の首都はどこですか？");
    EXPECT_EQ(unicode.rows[4][1], "Ça va? «Guillemets» — dash, café, naïve, 50 €");

    // Memo texts come whole.
    for (const char* name : {"memo_jet3.mdb", "memo_jet4.mdb"}) {
        const Read memo = readAll(bank(name));
        ASSERT_EQ(memo.reason, "");
        EXPECT_EQ(memo.rows[0][1].size(), 805u);
        EXPECT_EQ(memo.rows[0][2].size(), 300u);
        EXPECT_EQ(memo.rows[0][4].size(), 1000u);
    }

    // Byte, Integer, Long Integer, Text, Double and Memo, NULL in every one of them.
    const Read notes = readAll(bank("multi_jet4.mdb"), {"Id", "Label", "Small", "Count", "Ratio", "Notes"}, "Notes");
    ASSERT_EQ(notes.reason, "");
    ASSERT_EQ(notes.rows.size(), 3u);
    EXPECT_EQ(notes.rows[0], (Row{"1", "first", "1", "100", "0.5", "short note"}));
    EXPECT_EQ((Row{notes.rows[1].begin(), notes.rows[1].end() - 1}), (Row{"2", "second", "255", "-32768", "-0.001"}));
    EXPECT_EQ(notes.rows[1][5].size(), 560u);
    EXPECT_EQ(notes.rows[2], (Row{"3", "", "", "", "", ""}));
}

TEST_F(JetDir, ASavedSelectQueryPlaysAsItsTable) {
    for (const char* name : {"query_jet3.mdb", "query_jet4.mdb"}) {
        SCOPED_TRACE(name);
        const fs::path file = bank(name);
        const Read query = readAll(file);
        const Read table = readAll(file, questionFields(), "Questions");
        ASSERT_EQ(query.reason, "");
        EXPECT_EQ(query.rows.size(), 20u);
        EXPECT_EQ(query.rows, table.rows);
        EXPECT_EQ(query.count, 20);
    }
}

TEST_F(JetDir, WhatIsMissingIsSaidAsForSqlite) {
    struct Case {
        const char* file;
        std::vector<std::string> fields;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"noqa_jet3.mdb", questionFields(), "there is no table or view \"QA\""},
        {"noqa_jet4.mdb", questionFields(), "there is no table or view \"QA\""},
        {"sample12_jet3.mdb", {"Qno", "Hint"}, "the table or view \"QA\" has no field \"Hint\""},
        {"sample12_jet4.mdb", {"Qno", "Hint"}, "the table or view \"QA\" has no field \"Hint\""},
        {"sample12.sqlite", {"Qno", "Hint"}, "the table or view \"QA\" has no field \"Hint\""},
        {"query_jet4.mdb", {"Qno", "Hint"}, "the table or view \"QA\" has no field \"Hint\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readAll(bank(c.file), c.fields).reason, c.reason);
    }
    // Names match without regard to case, as Access matches them.
    const Read lower = readAll(bank("sample12_jet4.mdb"), {"qno", "CORRECT"}, "qa");
    ASSERT_EQ(lower.reason, "");
    EXPECT_EQ(lower.rows[0], (Row{"1", "0"}));
}

// An Access 2007 file that libmdb reads plays; one it cannot read is named as what it is.
TEST_F(JetDir, AnAceFileIsReadWhereLibmdbCanReadIt) {
    std::string bytes = readFile(kFixtures / "sample12_jet4.mdb");
    bytes.replace(4, 16, std::string("Standard ACE DB\0", 16));
    bytes[0x14] = 2;
    const Read ace = readAll(bankWith("ace.accdb", bytes));
    ASSERT_EQ(ace.reason, "");
    EXPECT_EQ(ace.rows, readAll(bank("sample12_jet4.mdb")).rows);
    EXPECT_EQ(readAll(bankWith("cut.accdb", bytes.substr(0, 4096))).reason,
              "the file is an Access 2007 or later database (ACE), which this program cannot read");
}

TEST_F(JetDir, AnEmptyTableHasNoRows) {
    const Read empty = readAll(bank("empty_jet4.mdb"));
    ASSERT_EQ(empty.reason, "");
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.count, 0);
}

// Rows past the first hundred are read when asked for, and match between the two formats.
TEST_F(JetDir, ALargeBankReadsRowsPastTheFirstHundred) {
    const fs::path jet3 = bank("rows20k_jet3.mdb");
    const fs::path jet4 = bank("rows20k_jet4.mdb");
    auto a = kelvoran::bank::open(jet3.string(), "QA", questionFields(), kelvoran::quiz::kReachableRows);
    auto b = kelvoran::bank::open(jet4.string(), "QA", questionFields(), kelvoran::quiz::kReachableRows);
    ASSERT_TRUE(a && b);
    for (long long position : {0LL, 99LL, 100LL, 150LL, 5000LL, 4999LL, 19999LL, 20000LL, 1LL}) {
        SCOPED_TRACE(position);
        auto x = (*a)->row(position);
        auto y = (*b)->row(position);
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->has_value(), position < 20000);
        EXPECT_EQ(*x, *y);
        if (x->has_value()) {
            EXPECT_FALSE((**x)[1].empty());
        }
    }
    EXPECT_EQ((*a)->count().value_or(-1), 20000);
    EXPECT_EQ((*b)->count().value_or(-1), 20000);
}

// ---- Damaged files ----------------------------------------------------------------------------

// Whatever a damaged bank holds, opening and reading it ends, and either gives rows or a reason.
void survives(const fs::path& file) {
    auto opened = kelvoran::bank::open(file.string(), "QA", questionFields(), kelvoran::quiz::kReachableRows);
    if (!opened) {
        EXPECT_EQ(opened.error().file, file.string());
        EXPECT_FALSE(opened.error().reason.empty());
        return;
    }
    for (long long position : {0LL, 1LL, 99LL, 100LL, 500LL}) {
        auto row = (*opened)->row(position);
        if (!row) {
            EXPECT_FALSE(row.error().reason.empty());
            return;
        }
        if (row->has_value()) {
            EXPECT_EQ((*row)->size(), 7u);
        }
    }
    (void)(*opened)->count();
}

TEST_F(JetDir, TruncatedFilesGiveTheReason) {
    for (const char* name : {"sample12_jet3.mdb", "sample12_jet4.mdb", "rows20k_jet4.mdb"}) {
        const std::string whole = readFile(kFixtures / name);
        for (std::size_t size : {std::size_t{0x20}, std::size_t{0x80}, std::size_t{2048}, std::size_t{4096},
                                 std::size_t{4097}, std::size_t{6000}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(size));
            survives(bankWith("cut.mdb", whole.substr(0, size)));
        }
        // Cut before its catalogue, a bank has no table to give.
        const Read cut = readAll(bankWith("cut.mdb", whole.substr(0, 4096)));
        EXPECT_EQ(cut.reason, "the file is damaged");
    }
}

TEST_F(JetDir, GarbledFilesNeverCrashOrHang) {
    std::mt19937 random(20261222);
    for (const char* name : {"sample12_jet3.mdb", "sample12_jet4.mdb", "query_jet4.mdb", "memo_jet4.mdb"}) {
        const std::string whole = readFile(kFixtures / name);
        for (int round = 0; round < 40; ++round) {
            std::string bytes = whole;
            // Flip a few bytes anywhere past the header's magic, or a run of them.
            const int flips = 1 + static_cast<int>(random() % 16);
            for (int f = 0; f < flips; ++f) {
                const std::size_t at = 0x20 + random() % (bytes.size() - 0x20);
                bytes[at] = static_cast<char>(random());
            }
            SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
            survives(bankWith("garbled.mdb", bytes));
        }
    }
    // Random bytes behind a Jet header.
    for (int round = 0; round < 10; ++round) {
        std::string bytes = readFile(kFixtures / "sample12_jet4.mdb").substr(0, 0x80);
        while (bytes.size() < 16384) bytes += static_cast<char>(random());
        survives(bankWith("random.mdb", bytes));
    }
}

// libmdb follows a null pointer at the first row of a table whose map of pages it could not read,
// its own table of objects included: the reader refuses such a table before that, so not even its
// child goes down.
TEST_F(JetDir, ATableWithoutItsMapOfPagesIsRefusedBeforeItsFirstRow) {
    struct Case {
        const char* file;
        std::size_t mapPointer;  // where a table's definition points at its map of pages
    };
    const std::vector<Case> cases = {
        {"sample12_jet3.mdb", 5 * 2048 + 35},  // QA
        {"sample12_jet4.mdb", 5 * 4096 + 55},
        {"sample12_jet3.mdb", 2 * 2048 + 35},  // MSysObjects
        {"sample12_jet4.mdb", 2 * 4096 + 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.mapPointer));
        std::string bytes = readFile(kFixtures / c.file);
        bytes[c.mapPointer] = static_cast<char>(200);  // a row its page does not have
        const fs::path file = bankWith("lost-map.mdb", bytes);
        auto here = kelvoran::bank::openJet(file.string(), kelvoran::bank::sniff(bytes), "QA", questionFields(),
                                            kelvoran::quiz::kReachableRows, {}, &kelvoran::readers::readJet);
        ASSERT_FALSE(here);
        EXPECT_EQ(here.error().reason, "the file is damaged");
        EXPECT_EQ(readAll(file).reason, "the file is damaged");
    }
}

// A whole read is one run of the reader, every row handed on as it comes, in the source's order:
// a table, and a saved query that orders and filters its table.
TEST_F(JetDir, AWholeReadStreamsEveryRowInOrder) {
    for (const char* name : {"rows20k_jet4.mdb", "query_jet4.mdb"}) {
        SCOPED_TRACE(name);
        auto opened = kelvoran::bank::open(bank(name).string(), "QA", questionFields(), kelvoran::quiz::kReachableRows);
        ASSERT_TRUE(opened) << opened.error().message();
        std::vector<Row> whole;
        auto read = (*opened)->forEachRow([&](const Row& row) {
            whole.push_back(row);
            return true;
        });
        ASSERT_TRUE(read) << read.error().message();
        // A reader that has seen enough stops the read, which is no failure.
        std::size_t seen = 0;
        auto stopped = (*opened)->forEachRow([&](const Row&) { return ++seen < 3; });
        ASSERT_TRUE(stopped) << stopped.error().message();
        EXPECT_EQ(seen, std::min<std::size_t>(3, whole.size()));
        auto count = (*opened)->count();
        ASSERT_TRUE(count);
        ASSERT_EQ(static_cast<long long>(whole.size()), *count);
        for (long long i : {0LL, 1LL, 99LL, 100LL, *count - 1}) {
            if (i >= *count) continue;
            auto row = (*opened)->row(i);
            ASSERT_TRUE(row && *row);
            EXPECT_EQ(**row, whole[static_cast<std::size_t>(i)]) << "row " << i;
        }
    }
}

// The reader is a fresh program, not a copy of this one: locks that other threads hold while a
// read starts (the character-set converters', the allocator's, the environment's) cannot hang it.
TEST_F(JetDir, ReadsNeverHangOnLocksOtherThreadsHold) {
    const fs::path file = bank("sample12_jet4.mdb");
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    busy.emplace_back([&] {
        while (!done) {
            iconv_t cd = iconv_open("UTF-8", "CP1252");
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    });
    busy.emplace_back([&] {
        while (!done) {
            std::vector<std::string> garbage(64, std::string(200, 'x'));
            ::setenv("KELVORAN_TEST_BUSY", garbage.front().c_str(), 1);
        }
    });
    int damaged = 0;
    for (int i = 0; i < 1000; ++i) {
        auto opened = kelvoran::bank::open(file.string(), "QA", questionFields(), kelvoran::quiz::kReachableRows);
        if (!opened) ++damaged;
    }
    done = true;
    for (std::thread& t : busy) t.join();
    EXPECT_EQ(damaged, 0);
}

TEST_F(JetDir, AReaderPastItsDeadlineGivesAMessage) {
    using namespace std::chrono_literals;
    const fs::path file = bank("rows20k_jet4.mdb");
    // Counting 20,000 rows cannot finish in a millisecond.
    auto opened = kelvoran::bank::openJet(file.string(), kelvoran::bank::Format::Jet4, "QA", questionFields(),
                                          kelvoran::quiz::kReachableRows, {.deadline = 1ms});
    if (opened) {
        auto count = (*opened)->count();
        ASSERT_FALSE(count);
        EXPECT_EQ(count.error().reason.substr(0, 19), "the file is damaged");
    } else {
        EXPECT_EQ(opened.error().reason.substr(0, 19), "the file is damaged");
    }
}

}  // namespace

// ---- What the open is told --------------------------------------------------------------------

namespace {

using kelvoran::readers::JetRequest;
using kelvoran::readers::JetSummary;

// Each read an in-process open made: its first row and how many it asked for.
std::vector<std::pair<long long, long long>> g_reads;

JetSummary recordedRead(const JetRequest& want, std::string_view bank, const std::function<void(Row&&)>& emit) {
    g_reads.emplace_back(want.first, want.limit);
    return kelvoran::readers::readJet(want, bank, emit);
}

}  // namespace

// The request travels on the reader's command line: it comes back as it went, whatever its
// values hold, but for the bank's path, which the reader is not told (it is given the file
// open), and arguments that are no request of ours are refused.
TEST(JetWire, ARequestComesBackAsItWentButItsPath) {
    const std::vector<JetRequest> requests = {
        {"/a folder/quiz.mdb", false, "QA", {"Qno", "Que \"x\"", ""}, 0, 100, false, 0},
        {"-quiz.accdb", true, "q;a b", {}, 200, -1, true, std::uint64_t{1} << 30},
    };
    for (const JetRequest& r : requests) {
        SCOPED_TRACE(r.path);
        const auto args = kelvoran::readers::requestArguments(r);
        EXPECT_EQ(std::ranges::find(args, r.path), args.end());
        const auto back = kelvoran::readers::requestFrom(std::vector<std::string_view>(args.begin(), args.end()));
        ASSERT_TRUE(back);
        JetRequest sent = r;
        sent.path.clear();
        EXPECT_EQ(*back, sent);
    }
    // Each argument replaced by what it may not be: the ACE flag, the first row, the limit, the
    // count flag, the memory cap.
    const auto args = kelvoran::readers::requestArguments(requests[0]);
    for (const auto& [at, value] :
         {std::pair{0, "2"}, std::pair{2, "-1"}, std::pair{3, "x"}, std::pair{4, "2"}, std::pair{5, "-1"}}) {
        SCOPED_TRACE(at);
        std::vector<std::string_view> bad(args.begin(), args.end());
        bad[static_cast<std::size_t>(at)] = value;
        EXPECT_FALSE(kelvoran::readers::requestFrom(bad));
    }
    EXPECT_FALSE(kelvoran::readers::requestFrom(std::vector<std::string_view>(args.begin(), args.begin() + 5)));
}

// Whether the file is ACE comes in the request, from the first bytes that bank::open read: what
// libmdb cannot read of it is named by that.
TEST_F(JetDir, TheRequestSaysWhetherTheFileIsAce) {
    const fs::path cut = bankWith("cut.mdb", readFile(kFixtures / "sample12_jet4.mdb").substr(0, 4096));
    for (const bool ace : {false, true}) {
        SCOPED_TRACE(ace);
        const JetSummary read = kelvoran::readers::readJet(
            {cut.string(), ace, "QA", questionFields(), 0, 100, false, 0}, readFile(cut), [](Row&&) {});
        EXPECT_EQ(read.error, ace ? kelvoran::readers::kAceUnreadable : "the file is damaged");
    }
}

// An open reads the rows its caller says it will reach, and as many at a time past them: the
// quiz's hundred, or none ahead for a reader of the whole bank, which then reads one at a time.
TEST_F(JetDir, AnOpenReadsAheadWhatItsCallerReaches) {
    struct Case {
        long long firstRows;
        std::vector<std::pair<long long, long long>> reads;  // of the open, row 0, row 150, row 151
    };
    const std::vector<Case> cases = {
        {kelvoran::quiz::kReachableRows, {{0, 100}, {150, 100}}},
        {0, {{0, 0}, {0, 1}, {150, 1}, {151, 1}}},
        {7, {{0, 7}, {150, 7}}},
    };
    const fs::path file = bank("rows20k_jet4.mdb");
    std::optional<Row> row150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRows);
        g_reads.clear();
        auto opened = kelvoran::bank::openJet(file.string(), kelvoran::bank::Format::Jet4, "QA", questionFields(),
                                              c.firstRows, {}, &recordedRead);
        ASSERT_TRUE(opened) << opened.error().reason;
        for (long long position : {0LL, 150LL, 151LL}) {
            auto row = (*opened)->row(position);
            ASSERT_TRUE(row && *row) << position;
            if (position == 150) {
                if (!row150) row150 = **row;
                EXPECT_EQ(**row, *row150);
            }
        }
        EXPECT_EQ(g_reads, c.reads);
    }
}
