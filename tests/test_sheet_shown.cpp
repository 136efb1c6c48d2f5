// SPDX-License-Identifier: GPL-3.0-or-later
// Cells as a sheet shows them: dates and numbers by their formats, and a warning for what cannot
// be shown so; formulas without their values; what a spreadsheet does not show in a cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "tests/support/Said.h"
#include "tests/support/Workbooks.h"

namespace kelvoran::formats {
namespace {

std::string said(const Reading& r) { return test::said(r, "book"); }

// The text goes into the XML as given, so a caller passes words free of markup characters. Holding
// it inline keeps a row independent of the shared string table, which most of these tests leave
// empty.
std::string inlineCell(const std::string& text) { return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"; }

// Cells here carry no reference such as "A1", so a cell's place in its row decides its column.
// Each data row below therefore lists its six cells in this same order.
const std::string kHeader = "<row>" + inlineCell("Question") + inlineCell("A") + inlineCell("B") + inlineCell("C") +
                            inlineCell("D") + inlineCell("Key") + "</row>";

// A question whose answer A is the number `value` in the style `style`.
std::string questionRow(int n, const std::string& value, int style) {
    // The number stands under column A in a cell with no type, which makes it numeric. `style` is
    // a zero-based position in the stylesheet's cellXfs, not a format id. The key is B, so the
    // number is a wrong answer and still has to be read as shown.
    return "<row>" + inlineCell("Q" + std::to_string(n) + "?") + "<c s=\"" + std::to_string(style) + "\"><v>" + value +
           "</v></c>" + inlineCell("b") + inlineCell("c") + inlineCell("d") + inlineCell("B") + "</row>";
}

TEST(SheetsShown, XlsxDatesAndNumbersAsTheirFormatsShowThem) {
    // A serial's whole part counts days and its fraction is the time of day: 0.75 is 18:00,
    // 0.000694444444 is 1/1440 of a day or one minute, and 1.5 under [h] is 36 hours. The letters
    // mm mean minutes beside h or s, and the month elsewhere. Serial 60 is a 29 February that 1900
    // did not have, so every later date stands one higher than a true count of days.
    const struct {
        const char* name;
        std::string code;  // a format code, or "#14" for the built-in format 14
        // Written unchanged into the cell's v element. Where the format cannot be shown, this same
        // text is expected back as the answer, along with a warning that quotes the code.
        std::string value;
        // With two sections, a negative number takes the second, and its minus comes from that
        // section's own text: -1234.5 gives "-1,234.50", without EUR and without a trace of [Red].
        std::string shown;
        std::string warning;  // a part of the warning the sheet gets, or empty for none
    } cases[] = {
        {"the short date", "#14", "16565", "1945-05-08", "short date format of the reader's own country"},
        {"a long date", "d mmmm yyyy", "16565", "8 May 1945", ""},
        {"a day's name", "dddd d mmm", "16565", "Tuesday 8 May", ""},
        {"a date of two-digit years", "dd/mm/yy", "16565", "08/05/45", ""},
        {"escaped separators", "yyyy\\-mm\\-dd", "46000", "2025-12-09", ""},
        {"a time", "h:mm", "0.75", "18:00", ""},
        {"a time of twelve hours", "h:mm AM/PM", "0.75", "6:00 PM", ""},
        {"minutes and seconds", "mm:ss", "0.000694444444", "01:00", ""},
        {"elapsed hours", "[h]:mm", "1.5", "36:00", ""},
        {"the day Lotus counted", "yyyy-mm-dd", "60", "1900-02-29", ""},
        {"the first day", "yyyy-mm-dd", "1", "1900-01-01", ""},
        {"a currency and its negative section", "\"EUR \"#,##0.00;[Red]-#,##0.00", "-1234.5", "-1,234.50", ""},
        {"a currency", "\"EUR \"#,##0.00;[Red]-#,##0.00", "1234.5", "EUR 1,234.50", ""},
        {"a fraction", "# ?/?", "0.5", "0.5", "\"# ?/?\" is one this tool cannot show"},
        {"a scientific number", "0.00E+00", "12345", "12345", "\"0.00E+00\" is one this tool cannot show"},
        {"a date before any", "yyyy-mm-dd", "-3", "-3", "\"yyyy-mm-dd\" is one this tool cannot show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The length matters because an ordinary code may also begin with '#': "# ?/?" has five
        // characters and stays a custom code, while "#14" has three and is taken as a built-in id.
        const bool builtin = c.code.starts_with('#') && c.code.size() <= 3;
        // Style 0 is the plain one and style 1 the one under test, matching the 1 given to
        // questionRow. A custom code is declared under id 164 and escaped, since the quotes around
        // EUR would otherwise end the attribute. A built-in id is referred to with no declaration
        // at all.
        const std::string styles =
            "<styleSheet><numFmts>" +
            (builtin ? std::string() : "<numFmt numFmtId=\"164\" formatCode=\"" + test::xmlText(c.code) + "\"/>") +
            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"" +
            (builtin ? c.code.substr(1) : std::string("164")) + "\"/></cellXfs></styleSheet>";
        const Reading r = readXlsx(test::xlsxWithSheetXml(kHeader + questionRow(1, c.value, 1), {}, styles));
        ASSERT_EQ(r.questions.size(), 1u) << said(r);
        EXPECT_EQ(r.questions[0].answers[0], c.shown);
        // A format that can be shown must raise no warning of any kind, not merely lack a
        // particular one.
        if (c.warning.empty()) {
            EXPECT_EQ(said(r).find("warning"), std::string::npos) << said(r);
        } else {
            EXPECT_NE(said(r).find(c.warning), std::string::npos) << said(r);
        }
    }
}

// The two date systems lie 1462 days apart: 15103 + 1462 = 16565, the serial of 1945-05-08 in the
// table above. Read from 1900, the same 15103 falls on 1941-05-07.
TEST(SheetsShown, AWorkbookOf1904CountsItsDatesFromThen) {
    // This book serves as the control: same row and same style, with dates counted from 1900.
    std::string book =
        test::xlsxWithSheetXml(kHeader + questionRow(1, "15103", 1), {},
                               "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                               "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>");
    // The same serial in a workbook whose own part says it counts from 1904.
    const std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<workbookPr date1904=\"1\"/><sheets><sheet name=\"Q\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/styles.xml",
         "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData>" + kHeader + questionRow(1, "15103", 1) + "</sheetData></worksheet>"}};
    const Reading r = readXlsx(test::zipOf(parts));
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].answers[0], "1945-05-08");
    const Reading in1900 = readXlsx(book);
    ASSERT_EQ(in1900.questions.size(), 1u) << said(in1900);
    EXPECT_EQ(in1900.questions[0].answers[0], "1941-05-07");
}

TEST(SheetsShown, AFormulaWithoutItsValueSaysSo) {
    // The cell has an f element but no v, so there is a formula and no stored result.
    const std::string xlsxRow = "<row>" + inlineCell("Sum?") + "<c><f>1+1</f></c>" + inlineCell("b") + inlineCell("c") +
                                inlineCell("d") + inlineCell("B") + "</row>";
    // The same case in the other format: the cell has a formula attribute, but no value attribute
    // and no paragraph.
    const std::string odsRow =
        "<table:table-row><table:table-cell><text:p>Sum?</text:p></table:table-cell>"
        "<table:table-cell table:formula=\"of:=1+1\"/>"
        "<table:table-cell><text:p>b</text:p></table:table-cell><table:table-cell><text:p>c</text:p></table:table-cell>"
        "<table:table-cell><text:p>d</text:p></table:table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
        "</table:table-row>";
    const std::string odsHeader =
        "<table:table-row><table:table-cell><text:p>Question</text:p></table:table-cell>"
        "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
        "<table:table-cell><text:p>C</text:p></table:table-cell><table:table-cell><text:p>D</text:p></table:table-cell>"
        "<table:table-cell><text:p>Key</text:p></table:table-cell></table:table-row>";
    // Both readers must word the problem alike. The question is dropped although its key is B and
    // the formula stands under A, so an unknown wrong answer is enough to skip it.
    for (const Reading& r :
         {readXlsx(test::xlsxWithSheetXml(kHeader + xlsxRow)), readOds(test::odsWithTableXml(odsHeader + odsRow))}) {
        EXPECT_TRUE(r.questions.empty());
        EXPECT_NE(said(r).find("skipped: the cell in the \"A\" column holds a formula whose value the file does not "
                               "store; open the file in the spreadsheet and save it again"),
                  std::string::npos)
            << said(r);
        // The valueless cell must not also bring a complaint about the question's answers, which
        // would hide the real cause.
        EXPECT_EQ(said(r).find("answers"), std::string::npos) << said(r);
    }
}

TEST(SheetsShown, OdsCellsHoldOnlyWhatTheSpreadsheetShows) {
    const std::string header =
        "<table:table-row><table:table-cell><text:p>Question</text:p></table:table-cell>"
        "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
        "<table:table-cell><text:p>C</text:p></table:table-cell><table:table-cell><text:p>D</text:p></table:table-cell>"
        "<table:table-cell><text:p>Key</text:p></table:table-cell></table:table-row>";
    // Three kinds of nested content: an element of a foreign namespace is dropped with its text,
    // an annotation is dropped although it holds an ordinary text:p, and a span's text is kept.
    // The space before "of France?" belongs to the cell's own paragraph, so the words still join
    // correctly.
    const std::string row =
        "<table:table-row><table:table-cell><text:p>Capital<x:hidden xmlns:x=\"urn:other\"> of Spain</x:hidden>"
        " of France?</text:p><office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>"
        "<table:table-cell><text:p>Paris<text:span> (city)</text:span></text:p></table:table-cell>"
        "<table:table-cell><text:p>b</text:p></table:table-cell><table:table-cell><text:p>c</text:p></table:table-cell>"
        "<table:table-cell><text:p>d</text:p></table:table-cell><table:table-cell><text:p>A</text:p></table:table-cell>"
        "</table:table-row>";
    const Reading r = readOds(test::odsWithTableXml(header + row));
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].text, "Capital of France?");
    EXPECT_EQ(r.questions[0].answers[0], "Paris (city)");
}

TEST(SheetsShown, XlsxTextsOfAnotherVocabularyAreNotImported) {
    // The foreign element shares the local name t with the real one, so matching on local names
    // alone would add " of Spain". The rich text run after it does count, giving "Capital" + " of
    // France?".
    const std::string sheet =
        "<row><c t=\"inlineStr\"><is><t>Capital</t><x:t xmlns:x=\"urn:other\"> of Spain</x:t><r><t> of "
        "France?</t></r></is></c><c t=\"s\"><v>0</v></c>" +
        inlineCell("b") + inlineCell("c") + inlineCell("d") + inlineCell("A") + "</row>";
    // Here the inner t has no prefix and looks genuine; it is its foreign parent that rules it
    // out, so the whole subtree has to be skipped. Cell B's neighbour under column A refers to
    // this string by index 0.
    const std::string strings = "<si><t>Paris</t><o:note xmlns:o=\"urn:other\"><t> (not Lyon)</t></o:note></si>";
    const Reading r = readXlsx(test::xlsxWithSheetXml(kHeader + sheet, strings));
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].text, "Capital of France?");
    EXPECT_EQ(r.questions[0].answers[0], "Paris");
}

TEST(SheetsShown, AWorkbookOfThousandsOfSheetsNamesTheFirst) {
    // Asking for a sheet that does not exist makes the reader list those that do.
    const Reading r = readAs(Format::Ods, test::odsWithTableXml("", "First"), ReadOptions{{}, "Missing"});
    EXPECT_NE(said(r).find("its sheets are \"First\""), std::string::npos) << said(r);
    std::vector<test::SheetRows> sheets;
    // Thirty sheets, S0 to S29: the message names them up to S19, which is twenty, and counts the
    // other 10.
    for (int i = 0; i < 30; ++i) sheets.push_back({"S" + std::to_string(i), {{"x"}}});
    const Reading many = readAs(Format::Ods, test::odsOf(sheets), ReadOptions{{}, "Missing"});
    EXPECT_NE(said(many).find("\"S19\" and 10 more"), std::string::npos) << said(many);
}

TEST(SheetsShown, AnEmptySheetAndAWorkbookWithoutSheetsAreSaidInWholeSentences) {
    // A sheet that exists but has no rows is told apart from a workbook that has no sheets, tested
    // next.
    const Reading empty = readOds(test::odsWithTableXml(""));
    EXPECT_NE(said(empty).find("the table is empty: it holds no header row"), std::string::npos) << said(empty);
    const Reading none = readXlsx(
        test::zipOf({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}, {"[Content_Types].xml", "<Types/>"}}));
    EXPECT_NE(said(none).find("the workbook holds no sheet, which no spreadsheet saves: it is damaged"),
              std::string::npos)
        << said(none);
}

}  // namespace
}  // namespace kelvoran::formats
