// SPDX-License-Identifier: GPL-3.0-or-later
// Access banks cut short or with damaged first bytes: called damaged, never something else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "quiz/Reach.h"
#include "tests/support/Fixtures.h"

namespace kelvoran::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = KELVORAN_MDB_FIXTURES;

std::string openError(const std::string& path) {
    auto opened = bank::open(path, "QA", bank::fieldList(), kelvoran::quiz::kReachableRows);
    if (opened) {
        // A damaged file may open; then its first read fails.
        auto first = (*opened)->row(0);
        return first ? std::string("(read)") : first.error().reason;
    }
    return opened.error().reason;
}

TEST(DamagedAccessBank, ACutFileIsDamaged) {
    TempDir dir;
    for (const char* name : {"sample12_jet4.mdb", "sample12_jet3.mdb", "rows20k_jet4.mdb"}) {
        const std::string whole = readFile(kFixtures / name);
        ASSERT_FALSE(whole.empty()) << name;
        // At page ends and inside pages, from the first page on.
        for (std::size_t size = 2048; size < whole.size(); size += size < 16384 ? 1024 : whole.size() / 7) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(size) + " bytes");
            const std::string path = dir.file("cut.mdb");
            writeFile(path, whole.substr(0, size));
            const std::string reason = openError(path);
            EXPECT_TRUE(reason == "the file is damaged" || reason == "(read)") << reason;
            EXPECT_NE(reason, "there is no table or view \"QA\"");
        }
    }
    // A whole bank without QA is still said to be without it.
    EXPECT_EQ(openError((kFixtures / "noqa_jet4.mdb").string()), "there is no table or view \"QA\"");
}

TEST(DamagedAccessBank, DamagedFirstBytesAreDamage) {
    TempDir dir;
    const std::string whole = readFile(kFixtures / "sample12_jet4.mdb");
    const struct {
        const char* name;
        std::size_t at;
        std::string bytes;
    } cases[] = {
        {"page type", 0, "XXXX"},
        {"engine name", 4, "Standard Xet XX"},
        {"version", 0x14, "\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = whole;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        const std::string path = dir.file("damaged.mdb");
        writeFile(path, damaged);
        EXPECT_EQ(openError(path), "the file is damaged");
    }
    // A file that is no database at all is still said not to be one.
    const std::string noise = dir.file("noise.mdb");
    writeFile(noise, std::string(4096, '\x01'));
    EXPECT_EQ(openError(noise), "the file is not a SQLite database");
}

TEST(BankMessages, AFileNameIsShownOnOneLine) {
    TempDir dir;
    const std::string path = dir.file("two\nlines \x1b[2J.sqlite");
    auto opened = bank::open(path, "QA", bank::fieldList(), kelvoran::quiz::kReachableRows);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), "Cannot open the question bank \"" + dir.file("two\\nlines \\x1b[2J.sqlite") +
                                            "\": the file does not exist.");
}

}  // namespace
}  // namespace kelvoran::test
