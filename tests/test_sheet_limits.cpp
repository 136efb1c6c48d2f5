// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks made to fill the memory or the time: each ends with a message naming its limit, read
// by the tool in a child whose address space is capped; parts of every kind of XML piece read in
// work that grows with their size alone; zips whose directories are past their limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/sheets/Workbook.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Said.h"
#include "tests/support/Workbooks.h"

namespace kelvoran::formats {
namespace {

std::string said(const Reading& r) { return test::said(r, "book"); }

struct Capped {
    int exitCode = -1;  // -1: ended by a signal
    std::string output;
};

// The tool, run with its address space capped: what a bomb would take shows as a failed
// allocation, which must never happen before a limit is met.
Capped runCapped(const std::vector<std::string>& args, std::size_t bytes) {
    test::TempDir dir;
    const std::string outputPath = dir.file("output");
    std::vector<std::string> all{KELVORAN_BANK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // AddressSanitizer reserves terabytes of address space for its shadow: its build is
        // measured by the message alone.
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit cap{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &cap);
#else
        (void)bytes;
#endif
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Capped c;
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.output = test::readFile(outputPath);
    return c;
}

constexpr std::size_t kCap = std::size_t{512} << 20;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// ---- .ods ----

std::string odsCell(const std::string& inner, const std::string& attributes = {}) {
    return "<table:table-cell" + attributes + "><text:p>" + inner + "</text:p></table:table-cell>";
}
std::string odsRow(const std::vector<std::string>& cells, const std::string& attributes = {}) {
    std::string row = "<table:table-row" + attributes + ">";
    for (const std::string& c : cells) row += odsCell(c);
    return row + "</table:table-row>";
}
const std::string kOdsHeader = odsRow({"Question", "A", "B", "C", "D", "Key"});

// ---- .xlsx ----

std::string xlsxCell(std::size_t shared) { return "<c t=\"s\"><v>" + std::to_string(shared) + "</v></c>"; }
std::string xlsxRow(const std::vector<std::size_t>& shared) {
    std::string row = "<row>";
    for (std::size_t s : shared) row += xlsxCell(s);
    return row + "</row>";
}
std::string si(const std::string& text) { return "<si><t xml:space=\"preserve\">" + text + "</t></si>"; }
// Shared strings 0..5: the header; 6: a long text; 7: "x".
std::string xlsxStrings(const std::string& longText) {
    std::string items;
    for (const char* h : {"Question", "A", "B", "C", "D", "Key"}) items += si(h);
    return items + si(longText) + si("x");
}
const std::string kXlsxHeader = xlsxRow({0, 1, 2, 3, 4, 5});

TEST(SheetBombs, EachEndsWithItsLimitInBoundedMemory) {
    const std::string long100k(100 << 10, 'q');
    const std::string spaces = repeated("<text:s text:c=\"1000\"/>", 200);
    const struct {
        const char* name;
        const char* extension;
        std::string bytes;
        std::string says;
    } cases[] = {
        // A row of long texts repeated down the sheet.
        {"ods rows", "ods",
         test::odsWithTableXml(kOdsHeader + odsRow({long100k + "?", long100k, "b", "c", "d", "A"},
                                                   " table:number-rows-repeated=\"1000000\"")),
         "the cells of the sheet hold more than 128 MB"},
        {"xlsx rows", "xlsx",
         test::xlsxWithSheetXml(kXlsxHeader + repeated(xlsxRow({6, 6, 7, 7, 7, 1}), 100000), xlsxStrings(long100k)),
         "the cells of the sheet hold more than 128 MB"},
        // A long text repeated across the columns.
        {"ods columns", "ods",
         test::odsWithTableXml(kOdsHeader + "<table:table-row table:number-rows-repeated=\"1000\">" +
                               odsCell(long100k, " table:number-columns-repeated=\"1024\"") + "</table:table-row>"),
         "the cells of the sheet hold more than 128 MB"},
        {"xlsx columns", "xlsx",
         test::xlsxWithSheetXml(kXlsxHeader + repeated(xlsxRow(std::vector<std::size_t>(1024, 6)), 1000),
                                xlsxStrings(long100k)),
         "the cells of the sheet hold more than 128 MB"},
        // One shared string, or one cell's runs of blanks, past a cell's limit.
        {"xlsx shared string", "xlsx",
         test::xlsxWithSheetXml(kXlsxHeader, xlsxStrings(repeated("<r><t>" + long100k + "</t></r>", 2))),
         "more than 128 KB of text"},
        {"ods text:s", "ods", test::odsWithTableXml(kOdsHeader + odsRow({spaces, "a", "b", "c", "d", "A"})),
         "more than 128 KB of text"},
        {"xlsx inline runs", "xlsx",
         test::xlsxWithSheetXml(kXlsxHeader + "<row><c t=\"inlineStr\"><is>" +
                                repeated("<r><t>" + std::string(60 << 10, 'w') + "</t></r>", 3) + "</is></c></row>"),
         "more than 128 KB of text"},
        // Rows skipped, each with a long text quoted.
        {"ods skips", "ods",
         test::odsWithTableXml(kOdsHeader + odsRow({"Same?", long100k, long100k, "c", "d", "A"},
                                                   " table:number-rows-repeated=\"1000000\"")),
         "the cells of the sheet hold more than 128 MB"},
        {"xlsx skips", "xlsx",
         test::xlsxWithSheetXml(kXlsxHeader + repeated(xlsxRow({7, 7, 7, 7, 7, 1}), 200000), xlsxStrings("y")),
         "more questions skipped, counted but not named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file(std::string("bomb.") + c.extension);
        test::writeFile(path, c.bytes);
        EXPECT_LT(c.bytes.size(), 2u << 20) << "the bomb itself is small";
        const Capped run = runCapped({"import", path, "-o", dir.file("bank.sqlite")}, kCap);
        EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output.substr(0, 2000);
        EXPECT_EQ(run.output.find("out of memory"), std::string::npos);
        // What is printed is bounded too: a line per named question, each cut to its width.
        EXPECT_LT(run.output.size(), 1u << 20);
        std::size_t longest = 0;
        for (std::size_t start = 0, end = 0; start < run.output.size(); start = end + 1) {
            end = run.output.find('\n', start);
            if (end == std::string::npos) end = run.output.size();
            longest = std::max(longest, end - start);
        }
        EXPECT_LT(longest, kMostMessageWidth + 200u);
        EXPECT_FALSE(std::filesystem::exists(dir.file("bank.sqlite")));
    }
}

TEST(SheetBombs, SkipsPastTheirNumberAreCountedNotNamed) {
    std::string rows = kXlsxHeader + repeated(xlsxRow({7, 7, 7, 7, 7, 1}), 1500);
    const Reading r = readXlsx(test::xlsxWithSheetXml(rows, xlsxStrings("y")));
    EXPECT_EQ(r.skipped(), 1500u);
    std::size_t named = 0;
    for (const Problem& p : r.problems) named += p.severity == Severity::Skipped ? 1 : 0;
    EXPECT_EQ(named, Reading::kMostSkipsNamed);
    ASSERT_EQ(r.moreSkipped.size(), 1u);
    EXPECT_EQ(r.moreSkipped[0].first, Skip{SkipKind::SameAnswers});
    EXPECT_EQ(r.moreSkipped[0].second, 500u);
}

TEST(SheetBombs, AQuotedTextIsCutAtACharactersEnd) {
    const std::string longAnswer = std::string(59, 'a') + "\xC3\xA9" + std::string(100, 'b');
    EXPECT_EQ(formats::quoted(longAnswer), "\"" + std::string(59, 'a') + "\xE2\x80\xA6\"");
    EXPECT_EQ(formats::quoted("short"), "\"short\"");
    // What takes no room, or turns a text about, is named.
    EXPECT_EQ(formats::quoted("Pa\u200Bris \u202Eexe"), "\"Pa<U+200B>ris <U+202E>exe\"");
    Problem p{Severity::Warning, 3, {}, {}, std::string(2 * kMostMessageWidth, 'm'), {}};
    const std::string line = describe(p, "f");
    EXPECT_EQ(line, "f:3: warning: " + std::string(kMostMessageWidth, 'm') + "\xE2\x80\xA6");
}

// ---- parts read in work in proportion to their size ----

// Letters that pack as text does, not as a run of one byte: no zip bomb.
std::string noise(std::size_t n, unsigned seed) {
    std::string out(n, ' ');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return out;
}

TEST(SheetParts, EveryKindOfPieceIsHandedToTheParserOnce) {
    const struct {
        const char* name;
        std::string (*piece)(unsigned);  // one of the pieces that make the part
        bool whole;                      // the part is one long piece a megabyte, not many small ones
    } cases[] = {
        {"one long comment", [](unsigned i) { return "<!--" + noise(1 << 20, i) + "-->"; }, true},
        {"comments", [](unsigned i) { return "<!-- " + noise(30, i) + " -->"; }, false},
        {"processing instructions", [](unsigned i) { return "<?pi " + noise(30, i) + "?>"; }, false},
        {"one long processing instruction", [](unsigned i) { return "<?pi " + noise(1 << 20, i) + "?>"; }, true},
        {"CDATA",
         [](unsigned i) {
             return "<row><c t=\"inlineStr\"><is><t><![CDATA[" + noise(30, i) + "]]></t></is></c></row>";
         },
         false},
        {"attributes",
         [](unsigned i) { return "<row a=\"" + noise(10, i) + "\" b='" + noise(10, i + 1) + "' d=\"&gt;\"/>"; }, false},
        {"whitespace", [](unsigned i) { return "<row/>" + std::string(i % 40, ' ') + "\n\t"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> handed, unpacked;
        for (std::size_t megabytes : {2u, 8u}) {
            std::string sheet = kXlsxHeader;
            for (unsigned i = 0; sheet.size() < (megabytes << 20); ++i) sheet += c.piece(i);
            const std::string book = test::xlsxWithSheetXml(sheet, xlsxStrings("z"));
            auto zip = ZipArchive::open(book);
            ASSERT_TRUE(zip.has_value()) << zip.error();
            XmlPart part(*zip, "xl/worksheets/sheet1.xml");
            std::size_t tokens = 0;
            while (part.next() != QXmlStreamReader::Invalid) ++tokens;
            ASSERT_EQ(part.error(), "");
            EXPECT_GT(tokens, 0u);
            handed.push_back(part.handed());
            unpacked.push_back(part.unpacked());
        }
        // No byte goes to the parser twice, and a part four times the size is four times the work.
        for (std::size_t i = 0; i < 2; ++i) EXPECT_LE(handed[i], unpacked[i]);
        EXPECT_NEAR(static_cast<double>(unpacked[1]) / static_cast<double>(unpacked[0]), 4.0, 0.6);
        EXPECT_LE(static_cast<double>(handed[1]), 4.6 * static_cast<double>(handed[0]) + 4096);
    }
}

TEST(SheetParts, WhatNoWorkbookHoldsIsRefusedWithItsLimit) {
    const struct {
        const char* name;
        std::string sheet;
        std::string says;
    } cases[] = {
        {"a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><row/>", "declares a document type"},
        {"a text past a piece's limit",
         "<row><c t=\"inlineStr\"><is><t>" + noise(kMostToken + 1024, 1) + "</t></is></c></row>",
         "a text or an element of more than 16 MB"},
        {"an element of many attributes",
         "<row" +
             [] {
                 std::string a;
                 for (int i = 0; i < 600; ++i) a += " a" + std::to_string(i) + "=\"\"";
                 return a;
             }() +
             "/>",
         "more than 512 attributes"},
        {"elements nested past their depth", repeated("<x>", 300) + repeated("</x>", 300), "more than 256 deep"},
        {"an unfinished comment", "<row/><!-- and no end", "broken XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readXlsx(test::xlsxWithSheetXml(kXlsxHeader + c.sheet, xlsxStrings("z")));
        EXPECT_TRUE(r.hasErrors());
        EXPECT_NE(said(r).find(c.says), std::string::npos) << said(r);
    }
    // Comments, instructions and CDATA inside a cell leave its text as a spreadsheet shows it.
    const Reading r = readXlsx(test::xlsxWithSheetXml(
        kXlsxHeader + "<row><c t=\"inlineStr\"><is><t>Ca<!-- > -- -->pital<?x ?>?</t></is></c>" +
            "<c t=\"inlineStr\"><is><t><![CDATA[a<b]]]]></t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c>"
            "<c t=\"inlineStr\"><is><t>c</t></is></c><c t=\"inlineStr\"><is><t>d</t></is></c>"
            "<c t=\"inlineStr\"><is><t>A</t></is></c></row>",
        xlsxStrings("z")));
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].text, "Capital?");
    EXPECT_EQ(r.questions[0].answers[0], "a<b]]");
}

// ---- zip directories ----

// A zip's end record claiming `entries` and a directory of `size`, after `before`.
std::string endRecord(std::uint16_t entries, std::uint32_t size) {
    std::string r("PK\x05\x06", 4);
    r += std::string(4, '\0');
    for (int i = 0; i < 2; ++i) r += {static_cast<char>(entries & 0xFF), static_cast<char>(entries >> 8)};
    for (int i = 0; i < 4; ++i) r += static_cast<char>((size >> (8 * i)) & 0xFF);
    r += std::string(6, '\0');
    return r;
}

TEST(SheetZips, DirectoriesPastTheirLimitsAndTwoPartsOfOneNameAreRefused) {
    const std::string book = test::xlsxOf({{"Q", {{"Question", "A", "B", "C", "D", "Key"}}}});
    // Stored, the second part's name is in the archive as it is, and made the first's.
    std::string twice = test::zipOf({{"content.xml", "<a/>"}, {"content.xmk", "<b/>"}}, true);
    for (auto at = twice.find("content.xmk"); at != std::string::npos; at = twice.find("content.xmk"))
        twice.replace(at, 11, "content.xml");
    std::vector<std::pair<std::string, std::string>> many{{"xl/workbook.xml", "<workbook/>"}};
    for (std::size_t i = 0; i < kMostEntries; ++i) many.emplace_back("p" + std::to_string(i), "");
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"an archive of more parts than any workbook", test::zipOf(many, true), "holds 10001 parts, past the 10000"},
        {"an end record claiming too many parts", book + endRecord(60000, 100), "holds 60000 parts, past the 10000"},
        {"an end record claiming a large directory", book + endRecord(10, 64u << 20),
         "directory is 64 MB, past the 4 MB"},
        {"two parts of one name", twice, "two parts named \"content.xml\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto zip = ZipArchive::open(c.bytes);
        ASSERT_FALSE(zip.has_value());
        EXPECT_NE(zip.error().find(c.says), std::string::npos) << zip.error();
    }
    EXPECT_TRUE(ZipArchive::open(book).has_value());
    // A workbook past the limits is still taken for one, so that its reader says which limit.
    const std::string tooMany = test::zipOf(many, true);
    EXPECT_EQ(guessFormat(tooMany).format, Format::Xlsx);
    EXPECT_NE(said(readXlsx(tooMany)).find("holds 10001 parts"), std::string::npos) << said(readXlsx(tooMany));
}

}  // namespace
}  // namespace kelvoran::formats
