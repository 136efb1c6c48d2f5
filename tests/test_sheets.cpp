// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks: .xlsx, .ods and .xls give the same bank as the same table saved as CSV; cells as the
// sheet shows them; the sheet chosen; hostile workbooks refused with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/Said.h"
#include "tests/support/Workbooks.h"

namespace kelvoran::formats {
namespace {

std::string fixture(const std::string& name) {
    return test::readFile(std::string(KELVORAN_FORMAT_FIXTURES) + "/" + name);
}

std::string said(const Reading& r) { return test::said(r, r.place.empty() ? "book" : "book:" + r.place); }

// What a reading gives, to compare two of them: the questions, and each problem where it is.
std::string summary(const Reading& r) {
    std::string out;
    for (const Question& q : r.questions) {
        out += q.qno + "|" + std::to_string(q.line) + "|" + q.text;
        for (const std::string& a : q.answers) out += "|" + a;
        out += "|" + q.correct + "\n";
    }
    for (const Problem& p : r.problems) out += describe(p, "") + "\n";
    return out;
}

const std::vector<std::vector<std::string>> kTable{
    {"Quiz of capitals"},
    {"One question a row; the right answer as a letter, a number or its text"},
    {},
    {"Question", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Correct", "Time"},
    {"Capital of Norway?", "Oslo", "Bern", "Rome", "Kyiv", "1", "20"},
    {"Half of one?", "0.25", "0.5", "0.75", "1.5", "B", "20"},
    {},
    {"Three answers?", "a", "b", "c", "", "1", "20"},
    {"Two lines\nof question?", "a, b", "c; d", "\"e\"", "f", "f", "20"},
};

std::string csvOf(const std::vector<std::vector<std::string>>& rows) {
    std::string csv;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < 7; ++c) {
            if (c > 0) csv += ',';
            const std::string cell = c < row.size() ? row[c] : "";
            if (cell.find_first_of(",;\"\n") == std::string::npos) {
                csv += cell;
                continue;
            }
            csv += '"';
            for (char ch : cell) csv += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            csv += '"';
        }
        csv += "\r\n";
    }
    return csv;
}

TEST(Workbooks, TheSameTableGivesTheSameBankAsItsCsv) {
    const Reading csv = readCsv(csvOf(kTable));
    ASSERT_FALSE(csv.hasErrors()) << said(csv);
    ASSERT_EQ(csv.questions.size(), 3u) << said(csv);
    EXPECT_EQ(csv.skipped(), 1u);
    const struct {
        const char* name;
        Format format;
        std::string bytes;
    } cases[] = {
        {"xlsx", Format::Xlsx, test::xlsxOf({{"Capitals", kTable}, {"Other", {{"x"}}}})},
        {"ods", Format::Ods, test::odsOf({{"Capitals", kTable}, {"Other", {{"x"}}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessFormat(c.bytes).format, c.format) << reasonOf(guessFormat(c.bytes));
        const Reading r = readAs(c.format, c.bytes);
        EXPECT_EQ(r.place, "Capitals");
        EXPECT_EQ(summary(r), summary(csv));
    }
}

// An exam template as a teacher fills it in a spreadsheet: a header in Chinese, ten option
// columns and a type column, numbered rows left empty, numbers stored as numbers. The sheet gives
// what its CSV gives.
TEST(Workbooks, AnExamTemplateInChinese) {
    std::vector<std::vector<std::string>> rows = {{"序号", "题型", "题干", "选项1（A）", "选项2（B）", "选项3（C）",
                                                   "选项4（D）", "选项5（E）", "选项6（F）", "参考答案"},
                                                  {"1", "单选题", "2+2=?", "3", "4", "5", "6", "", "", "B"},
                                                  {"2", "单选题", "一半是多少？", "0.5", "1", "2", "0.25", "", "", "1"},
                                                  {"3", "判断题", "天是蓝的。", "对", "错", "", "", "", "", "A"},
                                                  {"4", "单选题", "五个？", "a", "b", "c", "d", "e", "", "A"}};
    for (int i = 5; i <= 20; ++i) rows.push_back({std::to_string(i)});
    std::string text;  // no cell holds a comma or a quote
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < 10; ++c) text += (c == 0 ? "" : ",") + (c < row.size() ? row[c] : "");
        text += '\n';
    }
    const Reading csv = readCsv(text);
    EXPECT_FALSE(csv.hasErrors()) << said(csv);
    ASSERT_EQ(csv.questions.size(), 2u) << said(csv);
    EXPECT_EQ(csv.questions[0].correct, "1");
    EXPECT_EQ(csv.questions[1].answers[0], "0.5");
    EXPECT_EQ(csv.questions[1].correct, "0");  // 1 is option 1, the header numbers them
    EXPECT_EQ(csv.skipped(), 2u) << said(csv);
    for (const std::string& book : {test::xlsxOf({{"题库", rows}}), test::odsOf({{"题库", rows}})}) {
        const Reading r = readAs(*guessFormat(book).format, book);
        EXPECT_EQ(summary(r), summary(csv));
    }
}

TEST(Workbooks, WorkbooksSavedByAnOfficeSuiteGiveTheBankOfTheirCsv) {
    // Made once from questions.csv by LibreOffice, each with its sheet named "questions".
    const Reading csv = readAs(Format::Csv, fixture("questions.csv"));
    ASSERT_FALSE(csv.hasErrors()) << said(csv);
    ASSERT_EQ(csv.questions.size(), 5u) << said(csv);
    EXPECT_EQ(csv.skipped(), 2u);
    EXPECT_EQ(csv.questions[2].answers[1], "0.5");
    for (const auto& [file, format] :
         {std::pair{"questions.xlsx", Format::Xlsx}, std::pair{"questions.ods", Format::Ods},
          std::pair{"questions.xls", Format::Xls}}) {
        SCOPED_TRACE(file);
        const std::string bytes = fixture(file);
        EXPECT_EQ(guessFormat(bytes).format, format);
        const Reading r = readAs(format, bytes);
        EXPECT_EQ(r.place, "questions");
        EXPECT_EQ(summary(r), summary(csv)) << said(r);
    }
}

TEST(Workbooks, XlsDatesFreeXlCannotShowAreWarnedOfOnce) {
    // Made once by LibreOffice from a CSV: row 2 holds dates from 1901 on, row 3 dates from
    // 1850-03-01 to 1900-02-28, row 4 another of 1850.
    const Reading r = readAs(Format::Xls, fixture("early_dates.xls"));
    ASSERT_FALSE(r.hasErrors()) << said(r);
    ASSERT_FALSE(r.questions.empty()) << said(r);
    EXPECT_EQ(r.questions[0].answers,
              (std::array<std::string, 4>{"2001-01-01", "1999-12-31", "1950-06-15", "1901-05-02"}));
    std::vector<long> warned;
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Warning && p.message.find("before March 1900") != std::string::npos)
            warned.push_back(p.line);
    EXPECT_EQ(warned, std::vector<long>{3}) << said(r);
}

TEST(Workbooks, XlsxCellsAreReadAsTheSheetShowsThem) {
    const std::string strings =
        "<si><t>Question</t></si><si><t>A</t></si><si><t>B</t></si><si><t>C</t></si><si><t>D</t></si>"
        "<si><t>Key</t></si>"
        "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> and plain</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>";
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c></row>"
        // Rich text joined; numbers as shown; a formula's stored value; a boolean; an inline string.
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>6</v></c><c r=\"B3\"><v>3.0</v></c><c r=\"C3\"><v>0.5</v></c>"
        "<c r=\"D3\"><f>1.3*2</f><v>2.6000000000000001</v></c><c r=\"E3\" t=\"b\"><v>1</v></c>"
        "<c r=\"F3\" t=\"str\"><f>\"B\"</f><v>B</v></c></row>"
        // No cell references: the cells follow one another; an empty row in between.
        "<row r=\"5\"></row>"
        "<row r=\"6\"><c t=\"inlineStr\"><is><t>Inline?</t></is></c><c><v>-1E-3</v></c><c><v>1e20</v></c>"
        "<c t=\"e\"><v>#N/A</v></c><c t=\"inlineStr\"><is><r><t>x</t></r><r><t>y</t></r></is></c>"
        "<c><v>1</v></c></row>";
    const Reading r = readXlsx(test::xlsxWithSheetXml(rows, strings));
    EXPECT_FALSE(r.hasErrors()) << said(r);
    ASSERT_EQ(r.questions.size(), 2u) << said(r);
    EXPECT_EQ(r.questions[0].line, 3);
    EXPECT_EQ(r.questions[0].text, "Bold and plain");
    EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"3", "0.5", "2.6", "TRUE"}));
    EXPECT_EQ(r.questions[0].correct, "1");
    EXPECT_EQ(r.questions[1].line, 6);
    EXPECT_EQ(r.questions[1].text, "Inline?");
    EXPECT_EQ(r.questions[1].answers, (std::array<std::string, 4>{"-0.001", "1e+20", "#N/A", "xy"}));
    EXPECT_EQ(r.questions[1].correct, "0");
}

TEST(Workbooks, XlsxNumbersAreShownInTheirCellsFormat) {
    // What a teacher types as 50%, 3.50 or 1,250 is stored as a number with a format.
    const std::string styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"&quot;EUR &quot;#,##0.00;[Red]-#,##0.00\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"10\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"9\"/><xf numFmtId=\"2\"/><xf numFmtId=\"3\"/>"
        "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>";
    const auto inline_ = [](const char* text) {
        return std::string("<c t=\"inlineStr\"><is><t>") + text + "</t></is></c>";
    };
    const std::string rows = "<row r=\"1\">" + inline_("Question") + inline_("A") + inline_("B") + inline_("C") +
                             inline_("D") + inline_("Key") + inline_("Price") + inline_("Date") +
                             "</row><row r=\"2\">" + inline_("Q?") +
                             "<c s=\"1\"><v>0.5</v></c><c s=\"2\"><v>3.5</v></c><c s=\"3\"><v>1250</v></c>"
                             "<c s=\"4\"><v>0.125</v></c><c s=\"0\"><v>2</v></c><c s=\"5\"><v>-1234.5</v></c>"
                             "<c s=\"6\"><v>46000</v></c></row>";
    const Reading r = readXlsx(test::xlsxWithSheetXml(rows, {}, styles));
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"50%", "3.50", "1,250", "12.5%"}));
    EXPECT_EQ(r.questions[0].correct, "1");
    // Formats it does not show as the sheet does (a currency, a date) are read without a fault.
    EXPECT_EQ(said(r).find("error"), std::string::npos) << said(r);
}

TEST(Workbooks, OdsCellsAreReadAsTheSheetShowsThem) {
    // Repeated cells and rows, spaces and tabs as elements, paragraphs as lines, spans joined,
    // a comment left out, repeated empty rows as an office suite writes them at the end.
    const std::string rows =
        "<table:table-row><table:table-cell><text:p>Question</text:p></table:table-cell>"
        "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
        "<table:table-cell><text:p>C</text:p></table:table-cell><table:table-cell><text:p>D</text:p></table:table-cell>"
        "<table:table-cell><text:p>Correct</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"1024\"/>"
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell><office:annotation><text:p>a comment</text:p></office:annotation>"
        "<text:p>Two<text:s text:c=\"3\"/>spaces, <text:span>a span</text:span></text:p><text:p>and a line</text:p>"
        "</table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"0.5\">"
        "<text:p>50%</text:p></table:table-cell>"
        "<table:covered-table-cell/>"
        "<table:table-cell><text:p>a<text:tab/>b</text:p></table:table-cell>"
        "<table:table-cell><text:p>D</text:p></table:table-cell><table:table-cell><text:p>d</text:p></table:table-cell>"
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>";
    const Reading r = readOds(test::odsWithTableXml(rows));
    EXPECT_FALSE(r.hasErrors()) << said(r);
    EXPECT_EQ(r.place, "Sheet1");
    const auto replaced = [&](std::string xml, const std::string& from, const std::string& to) {
        return xml.replace(xml.find(from), from.size(), to);
    };
    // The covered cell leaves an answer empty, in both rows the repeat makes.
    ASSERT_EQ(r.questions.size(), 0u) << said(r);
    EXPECT_EQ(said(r),
              "book:Sheet1:5: skipped: the row has 3 answers; the quiz shows exactly four\n"
              "book:Sheet1:6: skipped: the row has 3 answers; the quiz shows exactly four\n");
    const std::string uncovered =
        replaced(rows, "<table:covered-table-cell/>", "<table:table-cell><text:p>c</text:p></table:table-cell>");
    // The repeated cell is answers A and B.
    const Reading repeated = readOds(test::odsWithTableXml(uncovered));
    EXPECT_NE(said(repeated).find(":5: skipped: answers A and B read the same (\"50%\")"), std::string::npos)
        << said(repeated);
    const Reading filled =
        readOds(test::odsWithTableXml(replaced(uncovered, "table:number-columns-repeated=\"2\" ", "")));
    ASSERT_EQ(filled.questions.size(), 2u) << said(filled);
    EXPECT_EQ(filled.questions[0].line, 5);
    EXPECT_EQ(filled.questions[1].line, 6);
    EXPECT_EQ(filled.questions[0].text, "Two   spaces, a span\nand a line");
    EXPECT_EQ(filled.questions[0].answers, (std::array<std::string, 4>{"50%", "c", "a\tb", "D"}));
    EXPECT_EQ(filled.questions[0].correct, "3");  // the letter D
}

TEST(Workbooks, TheFirstSheetOrTheOneNamed) {
    const std::vector<test::SheetRows> sheets{
        {"Notes", {{"Read me first"}}},
        {"Questions", {{"Question", "A", "B", "C", "D", "Correct"}, {"Q?", "a", "b", "c", "d", "C"}}},
    };
    for (const auto& [name, bytes, format] : {std::tuple{"xlsx", test::xlsxOf(sheets), Format::Xlsx},
                                              std::tuple{"ods", test::odsOf(sheets), Format::Ods}}) {
        SCOPED_TRACE(name);
        const Reading first = readAs(format, bytes);
        EXPECT_EQ(first.place, "Notes");
        ASSERT_EQ(first.problems.size(), 2u) << said(first);
        EXPECT_NE(first.problems[0].message.find("no row reads as a header row"), std::string::npos);
        EXPECT_EQ(first.problems[1].message,
                  "the sheet \"Notes\" was read, the first of the workbook; its others are \"Questions\": --sheet "
                  "names the one to read");
        const Reading named = readAs(format, bytes, ReadOptions{{}, "Questions"});
        EXPECT_EQ(named.place, "Questions");
        ASSERT_EQ(named.questions.size(), 1u) << said(named);
        EXPECT_EQ(named.questions[0].correct, "2");
        const Reading missing = readAs(format, bytes, ReadOptions{{}, "Quiz"});
        ASSERT_EQ(missing.problems.size(), 1u) << said(missing);
        EXPECT_EQ(missing.problems[0].message,
                  "the workbook has no sheet \"Quiz\"; its sheets are \"Notes\", \"Questions\"");
    }
}

// ---- hostile workbooks -------------------------------------------------------------------

// A compound file whose directory names these streams, as their names are held there (UTF-16).
std::string compoundFile(const std::vector<std::string>& streams) {
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    for (const std::string& s : streams) {
        for (char c : s) {
            bytes += c;
            bytes += '\0';
        }
        bytes.resize((bytes.size() / 128 + 1) * 128, '\0');
    }
    return bytes;
}

TEST(HostileWorkbooks, GetAMessageNeverACrashOrAHang) {
    const std::string sheetPrefix =
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Question</t></is></c><c t=\"inlineStr\"><is><t>A</t></is></c>"
        "<c t=\"inlineStr\"><is><t>B</t></is></c><c t=\"inlineStr\"><is><t>C</t></is></c>"
        "<c t=\"inlineStr\"><is><t>D</t></is></c><c t=\"inlineStr\"><is><t>Key</t></is></c></row>";
    std::string empties;
    for (int i = 0; i < (10 << 20); ++i) empties += "<x/>";
    std::string bomb = test::xlsxWithSheetXml(sheetPrefix + empties);
    const std::string withDtd =
        test::zipOf({{"xl/workbook.xml",
                      "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<workbook><sheets><sheet name=\"&b;\" r:id=\"rId1\"/></sheets></workbook>"}});
    const struct {
        const char* name;
        Format format;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"text as xlsx", Format::Xlsx, "Question,A,B,C,D,Correct\n", "not an .xlsx workbook: it is text"},
        {"a Word document as xlsx", Format::Xlsx, test::zipOf({{"word/document.xml", "<w/>"}}),
         "not an .xlsx workbook: it is a Word document"},
        {"an .ods as xlsx", Format::Xlsx, test::odsOf({{"S", {{"x"}}}}), "it is an OpenDocument spreadsheet"},
        {"an .xlsx as ods", Format::Ods, test::xlsxOf({{"S", {{"x"}}}}), "not an .ods spreadsheet: it is an Office"},
        {"an .xlsx as xls", Format::Xls, test::xlsxOf({{"S", {{"x"}}}}), "not an .xls workbook"},
        {"a cut zip", Format::Xlsx, test::xlsxOf({{"S", {{"x"}}}}).substr(0, 200), "the file is a damaged zip archive"},
        {"a password-protected .xlsx", Format::Xls, compoundFile({"EncryptionInfo", "EncryptedPackage"}),
         "protected by a password"},
        {"a Word 97 file as xls", Format::Xls, compoundFile({"WordDocument"}), "Word 97-2003 document"},
        {"a damaged .xls", Format::Xls, compoundFile({"Workbook"}), "damaged"},
        {"a password-protected .ods", Format::Ods,
         test::zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                      {"content.xml", "\x01\x02 encrypted"},
                      {"META-INF/manifest.xml", "<manifest><file-entry><encryption-data/></file-entry></manifest>"}}),
         "protected by a password"},
        {"a zip bomb", Format::Xlsx, bomb, "is it a zip bomb?"},
        {"a document type with entities", Format::Xlsx, withDtd, "declares a document type"},
        {"broken XML", Format::Xlsx, test::xlsxWithSheetXml("<row><c><v>1</v></row>"), "broken XML"},
        {"a shared string that is not there", Format::Xlsx,
         test::xlsxWithSheetXml("<row r=\"2\"><c t=\"s\"><v>99</v></c></row>"), "shared string \"99\""},
        {"a workbook without its sheet", Format::Xlsx,
         test::zipOf({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"Q\" id=\"rId1\"/></sheets></workbook>"}}),
         "names the sheet \"Q\" but does not hold it"},
        {"a row repeated past a sheet's end", Format::Ods,
         test::odsWithTableXml("<table:table-row table:number-rows-repeated=\"2000000000\"><table:table-cell>"
                               "<text:p>x</text:p></table:table-cell></table:table-row>"),
         "past the 1,048,576 rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readAs(c.format, c.bytes);
        ASSERT_TRUE(r.hasErrors()) << said(r);
        EXPECT_TRUE(r.questions.empty());
        EXPECT_NE(said(r).find(c.says), std::string::npos) << said(r);
    }
}

// A part read whole and a part read as XML are opened, and held to the limits, the same way.
TEST(HostileWorkbooks, EveryPartIsOpenedWithinTheSameLimits) {
    // Letters that pack poorly: a part of several megabytes that is no bomb.
    std::string letters(5u << 20, 'a');
    std::uint32_t seed = 1;
    for (char& c : letters) c = static_cast<char>('a' + (seed = seed * 1664525u + 1013904223u) % 26);
    const std::string archiveBytes = test::zipOf({{"mimetype", "text/plain"},
                                                  {"bomb.xml", "<a>" + std::string(10u << 20, ' ') + "</a>"},
                                                  {"letters.xml", "<a>" + letters + "</a>"}});
    auto archive = ZipArchive::open(archiveBytes);
    ASSERT_TRUE(archive) << archive.error();
    const struct {
        const char* part;
        std::string says;  // empty: read to its end
    } cases[] = {
        {"bomb.xml", "unpacks to more than"},
        {"missing.xml", "the workbook has no part missing.xml"},
        {"letters.xml", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const auto whole = archive->read(c.part);
        XmlPart xml(*archive, c.part);
        while (xml.next() != QXmlStreamReader::Invalid) {
        }
        if (c.says.empty()) {
            ASSERT_TRUE(whole) << whole.error();
            EXPECT_EQ(whole->size(), (5u << 20) + 7);
            EXPECT_EQ(xml.error(), "");
        } else {
            ASSERT_FALSE(whole);
            EXPECT_NE(whole.error().find(c.says), std::string::npos) << whole.error();
            EXPECT_EQ(xml.error(), whole.error());
        }
    }
    EXPECT_EQ(archive->read("mimetype"), "text/plain");
}

TEST(HostileWorkbooks, ARatioAboveTheLimitIsFineInASmallPart) {
    // A few megabytes of a repeated text pack well, and are no bomb.
    std::string rows =
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Question</t></is></c>"
        "<c t=\"inlineStr\"><is><t>A</t></is></c><c t=\"inlineStr\"><is><t>B</t></is></c>"
        "<c t=\"inlineStr\"><is><t>C</t></is></c><c t=\"inlineStr\"><is><t>D</t></is></c>"
        "<c t=\"inlineStr\"><is><t>Key</t></is></c></row>";
    for (int i = 2; i < 20000; ++i)
        rows += "<row r=\"" + std::to_string(i) +
                "\"><c t=\"inlineStr\"><is><t>Q?</t></is></c><c t=\"inlineStr\"><is><t>a</t></is></c>"
                "<c t=\"inlineStr\"><is><t>b</t></is></c><c t=\"inlineStr\"><is><t>c</t></is></c>"
                "<c t=\"inlineStr\"><is><t>d</t></is></c><c t=\"inlineStr\"><is><t>A</t></is></c></row>";
    const Reading r = readXlsx(test::xlsxWithSheetXml(rows));
    EXPECT_FALSE(r.hasErrors()) << said(r).substr(0, 500);
    EXPECT_EQ(r.questions.size(), 19998u);
}

TEST(HostileWorkbooks, ASheetOfManyRowsIsReadInOnePass) {
    // A few hundred bytes that an office suite would show as 200,000 rows of questions.
    const Reading r = readOds(test::odsWithTableXml(
        "<table:table-row><table:table-cell><text:p>Question</text:p></table:table-cell>"
        "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
        "<table:table-cell><text:p>C</text:p></table:table-cell><table:table-cell><text:p>D</text:p></table:table-cell>"
        "<table:table-cell><text:p>Key</text:p></table:table-cell></table:table-row>"
        "<table:table-row "
        "table:number-rows-repeated=\"200000\"><table:table-cell><text:p>Q?</text:p></table:table-cell>"
        "<table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell>"
        "<table:table-cell><text:p>c</text:p></table:table-cell><table:table-cell><text:p>d</text:p></table:table-cell>"
        "<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"));
    EXPECT_FALSE(r.hasErrors()) << said(r);
    ASSERT_EQ(r.questions.size(), 200000u);
    EXPECT_EQ(r.questions.back().line, 200001);
    EXPECT_EQ(r.questions.back().qno, "200000");
}

TEST(HostileWorkbooks, RepeatsAndRowNumbersCannotRunPastASheet) {
    const std::string header =
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Question</t></is></c><c t=\"inlineStr\"><is><t>A</t></is></c>"
        "<c t=\"inlineStr\"><is><t>B</t></is></c><c t=\"inlineStr\"><is><t>C</t></is></c>"
        "<c t=\"inlineStr\"><is><t>D</t></is></c><c t=\"inlineStr\"><is><t>Key</t></is></c></row>";
    const struct {
        const char* name;
        Format format;
        std::string bytes;
        std::string says;  // empty: read without an error
    } cases[] = {
        {"a row number past the last row", Format::Xlsx,
         test::xlsxWithSheetXml(header + "<row r=\"9223372036854775807\"/><row/>"), "past the 1,048,576 rows"},
        // Empty rows repeated past any count add up to the sheet's end, and no further.
        {"empty rows repeated past any count", Format::Ods,
         test::odsWithTableXml(
             "<table:table-row table:number-rows-repeated=\"9223372036854775807\"><table:table-cell/></table:table-row>"
             "<table:table-row table:number-rows-repeated=\"9223372036854775807\"><table:table-cell/></table:table-row>"
             "<table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"),
         "past the 1,048,576 rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readAs(c.format, c.bytes);
        EXPECT_NE(said(r).find(c.says), std::string::npos) << said(r);
        EXPECT_TRUE(r.questions.empty());
    }
}

TEST(HostileWorkbooks, TheTextOfATableIsBounded) {
    // A long text repeated in many cells of a small workbook: the reader stops at its bound.
    Reading r;
    RowReader rows(r, 1000);
    rows.add(1, {"Question", "A", "B", "C", "D", "Key"});
    const std::vector<std::string> row{std::string(100, 'q') + "?", "a", "b", "c", "d", "A"};
    for (long line = 2; line < 100; ++line) rows.add(line, row);
    rows.finish();
    EXPECT_EQ(r.questions.size(), 9u);
    ASSERT_EQ(r.problems.size(), 1u) << said(r);
    EXPECT_EQ(r.problems[0].line, 11);
    EXPECT_NE(r.problems[0].message.find("more than 1000 bytes of text"), std::string::npos) << r.problems[0].message;
}

// ---- the tool ----------------------------------------------------------------------------

TEST(WorkbooksInTheTool, MessagesNameTheSheetAndItsRow) {
    test::TempDir dir;
    const std::string book = dir.file("quiz.xlsx");
    test::writeFile(book, test::xlsxOf({{"Intro", {{"Hello"}}},
                                        {"Questions",
                                         {{"Question", "A", "B", "C", "D", "Correct"},
                                          {"Q?", "a", "b", "c", "d", "B"},
                                          {"Three?", "a", "b", "c", "", "A"}}}}));
    const std::string bank = dir.file("bank.sqlite");
    const auto run = test::runProcessApart(KELVORAN_BANK_TOOL, {"import", "--sheet", "Questions", book, "-o", bank});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(book + ":Questions:3: skipped: the row has 3 answers"), std::string::npos) << run.errors;
    const auto wrongSheet = test::runProcessApart(KELVORAN_BANK_TOOL, {"check", "--sheet=Quiz", book});
    EXPECT_EQ(wrongSheet.exitCode, 1);
    EXPECT_NE(wrongSheet.output.find("its sheets are \"Intro\", \"Questions\""), std::string::npos)
        << wrongSheet.output;
    // A workbook named as what it is not.
    const auto asOds = test::runProcessApart(KELVORAN_BANK_TOOL, {"check", "--format", "ods", book});
    EXPECT_EQ(asOds.exitCode, 1);
    EXPECT_NE(asOds.output.find("not an .ods spreadsheet: it is an Office Open XML workbook"), std::string::npos)
        << asOds.output;
}

TEST(WorkbooksInTheTool, EncodingsAreNamedOnTheCommandLine) {
    test::TempDir dir;
    const std::string csv = dir.file("q.csv");
    test::writeFile(csv, "Question;A;B;C;D;Correct\nZa\xBF\xF3\xB3\x63?;a;b;c;d;A\n");  // ISO-8859-2
    const auto guessed = test::runProcessApart(KELVORAN_BANK_TOOL, {"check", csv});
    EXPECT_EQ(guessed.exitCode, 0);
    EXPECT_NE(guessed.output.find("q.csv: warning: the file is not UTF-8; it is read as Windows-1252"),
              std::string::npos)
        << guessed.output;
    const std::string bank = dir.file("bank.sqlite");
    const auto named =
        test::runProcessApart(KELVORAN_BANK_TOOL, {"import", "--encoding", "ISO-8859-2", csv, "-o", bank});
    EXPECT_EQ(named.exitCode, 0) << named.errors;
    EXPECT_EQ(named.errors.find("Windows-1252"), std::string::npos) << named.errors;
    const auto exported = test::runProcessApart(KELVORAN_BANK_TOOL, {"export", "--format", "csv", bank, "-o", "-"});
    EXPECT_NE(exported.output.find("Za\xC5\xBC\xC3\xB3\xC5\x82\x63?"), std::string::npos) << exported.output;
    const auto unknown = test::runProcessApart(KELVORAN_BANK_TOOL, {"check", "--encoding", "KLINGON-8", csv});
    // The file cannot be read as named: an error of the input, as with --format.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("q.csv: error: the encoding \"KLINGON-8\" is not one this system knows"),
              std::string::npos)
        << unknown.output;
}

}  // namespace
}  // namespace kelvoran::formats
