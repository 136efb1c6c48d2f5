// SPDX-License-Identifier: GPL-3.0-or-later
// Word-processor documents read into paragraphs: labels counted from the numbering definitions,
// looks resolved through the styles, tables, what is left out of the text, pictures against
// layout, and damaged or hostile files refused with their reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/documents/Build.h"
#include "formats/documents/Documents.h"
#include "formats/sheets/Workbook.h"
#include "tests/support/Documents.h"
#include "tests/support/Files.h"
#include "tests/support/Workbooks.h"

namespace kelvoran::formats::documents {
namespace {

using test::docxOf;
using test::docxParagraph;
using test::docxRun;
using test::odtOf;

// Packs the parts into a .docx archive in memory and reads it back. A refusal is recorded with
// ADD_FAILURE and not ASSERT, because gtest's fatal checks can be used only in functions that
// return void. The caller then gets an empty document, so its comparison with the wanted text
// fails as well.
Document docx(const test::DocxParts& parts) {
    auto d = readDocxDocument(docxOf(parts));
    if (!d) ADD_FAILURE() << d.error();
    return d ? *d : Document{};
}

// The counterpart for .odt. The parts are filled by position, so their order matters to callers:
// body, automatic styles, common styles, master pages, further files of the archive, further
// manifest entries.
Document odt(const test::OdtParts& parts) {
    auto d = readOdtDocument(odtOf(parts));
    if (!d) ADD_FAILURE() << d.error();
    return d ? *d : Document{};
}

// The pointers lead into the blocks of d, so d has to outlive the result. Table rows are passed
// over, which is why text in tables does not show up in labelled().
std::vector<const Paragraph*> paragraphs(const Document& d) {
    std::vector<const Paragraph*> out;
    for (const Block& b : d.blocks)
        if (b.kind == Block::Kind::Paragraph) out.push_back(&b.paragraph);
    return out;
}

// "label text" per paragraph, and the level where it is not 0 ("  a) text" at level 1).
std::vector<std::string> labelled(const Document& d) {
    std::vector<std::string> out;
    // Two blanks stand for each level, and the blank between label and text is written even when
    // the label is empty. So an unlabelled paragraph at level 0 reads " text", and one at level 1
    // reads "   b" with three blanks.
    for (const Paragraph* p : paragraphs(d))
        out.push_back(std::string(static_cast<std::size_t>(p->level) * 2, ' ') + p->label + " " + p->text());
    return out;
}

// A span's look in a few letters: B, I, U, c<colour>, h<highlight>.
std::string shown(const Look& l) {
    // The order of the letters is fixed, since the tests compare whole strings: bold, italic,
    // underlined, red on yellow gives "BIUcFF0000hFFFF00". A look with nothing set gives an empty
    // string.
    std::string s;
    if (l.bold) s += "B";
    if (l.italic) s += "I";
    if (l.underline) s += "U";
    if (!l.colour.empty()) s += "c" + l.colour;
    if (!l.highlight.empty()) s += "h" + l.highlight;
    return s;
}

// Each span of the first paragraph as "text:look".
std::vector<std::string> spansOf(const Document& d) {
    std::vector<std::string> out;
    const auto ps = paragraphs(d);
    // front() below needs at least one paragraph. An empty document, as docx() returns after a
    // failed read, gives an empty list and an ordinary mismatch instead of undefined behaviour.
    if (ps.empty()) return out;
    for (const Span& s : ps.front()->spans) out.push_back(s.text + ":" + shown(s.look));
    return out;
}

// --- numbering ---

std::string docxLevel(int level, const std::string& format, const std::string& text, int start = 1) {
    // w:ilvl counts levels from 0, but the placeholders in the level text count from 1. So level 1
    // shows its own number with "%2", and "%1.%2." on that level puts the number of level 0 before
    // it.
    return "<w:lvl w:ilvl=\"" + std::to_string(level) + "\"><w:start w:val=\"" + std::to_string(start) +
           "\"/><w:numFmt w:val=\"" + format + "\"/><w:lvlText w:val=\"" + text + "\"/></w:lvl>";
}

// Paragraphs refer to the numId, and this element ties it to an abstract definition that holds the
// levels. Several numIds may share one definition. The overrides are raw XML placed after the
// abstractNumId, such as a w:lvlOverride.
std::string docxNum(int num, int abstract, const std::string& overrides = {}) {
    return "<w:num w:numId=\"" + std::to_string(num) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstract) +
           "\"/>" + overrides + "</w:num>";
}

// A paragraph that names its list and level directly in its own properties, so no style takes part
// in choosing the label. The level counts from 0, as in docxLevel().
std::string numbered(const std::string& text, int num, int level = 0) {
    return docxParagraph(docxRun(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                                            std::to_string(num) + "\"/></w:numPr>");
}

// The fields follow the reading order of a case: definitions, paragraphs, styles, result. That is
// not the order of DocxParts, so they must not be handed to docx() as they stand.
struct NumberingCase {
    const char* name;
    std::string numbering;
    std::string body;
    std::string styles;
    // In the form labelled() writes, with its leading blanks for the level and the blank after an
    // empty label.
    std::vector<std::string> want;
};

// Beyond plain counting, the cases hold how a list is found. A paragraph without its own w:numPr
// takes the one of its style, or of the style that one is based on. A numId of 0 on the paragraph
// switches the style's list off: "plain" gets no label and does not count, so the next question is
// still 2. An unknown numId or definition leaves the label empty and is no error.
TEST(DocxNumbering, LabelsCountedFromTheDefinitions) {
    // Definition 0 with two levels, reached through numId 1. The third case appends definition 1
    // with numId 2 to it, so its paragraphs have to name list 2.
    const std::string twoLevels = "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "decimal", "%1.") +
                                  docxLevel(1, "lowerLetter", "%2)") + "</w:abstractNum>" + docxNum(1, 0);
    // A number at one level restarts the levels below: Q is 1, x and y are a and b, R is 2, z is a
    // again. Numbers belong to the definition, not to the numId: a and b in list 1 are 1 and 2, c
    // in list 2 is 3, and list 3 with its start override gives 1 and 2. From a start of 26 the
    // letters run z, aa, bb. With w:isLgl the level above appears in digits, so "Part II." is
    // followed by "2.1".
    const std::vector<NumberingCase> cases{
        {"decimal, then its options lettered, restarting under each question",
         twoLevels,
         numbered("Q", 1) + numbered("x", 1, 1) + numbered("y", 1, 1) + numbered("R", 1) + numbered("z", 1, 1),
         {},
         {"1. Q", "  a) x", "  b) y", "2. R", "  a) z"}},
        {"upper letters, Roman numerals and a start value",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "upperRoman", "%1.", 3) +
             docxLevel(1, "upperLetter", "(%2)") + docxLevel(2, "lowerRoman", "%3.", 4) + "</w:abstractNum>" +
             docxNum(1, 0),
         numbered("a", 1) + numbered("b", 1, 1) + numbered("c", 1, 2) + numbered("d", 1, 2) + numbered("e", 1),
         {},
         {"III. a", "  (A) b", "    iv. c", "    v. d", "IV. e"}},
        {"the level text shows the levels above",
         twoLevels + "<w:abstractNum w:abstractNumId=\"1\">" + docxLevel(0, "decimal", "%1.") +
             docxLevel(1, "decimal", "%1.%2.") + "</w:abstractNum>" + docxNum(2, 1),
         numbered("a", 2) + numbered("b", 2, 1) + numbered("c", 2, 1) + numbered("d", 2) + numbered("e", 2, 1),
         {},
         {"1. a", "  1.1. b", "  1.2. c", "2. d", "  2.1. e"}},
        {"a bullet in a symbol font, and no label for numFmt none",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "bullet", "\xEF\x82\xB7") + docxLevel(1, "none", "") +
             "</w:abstractNum>" + docxNum(1, 0),
         numbered("a", 1) + numbered("b", 1, 1),
         {},
         {"\u2022 a", "   b"}},
        {"lists of one definition go on counting; a start override restarts",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "decimal", "%1.") + "</w:abstractNum>" + docxNum(1, 0) +
             docxNum(2, 0) +
             docxNum(3, 0, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>"),
         numbered("a", 1) + numbered("b", 1) + docxParagraph(docxRun("between")) + numbered("c", 2) + numbered("d", 3) +
             numbered("e", 3),
         {},
         {"1. a", "2. b", " between", "3. c", "1. d", "2. e"}},
        {"numbering through a paragraph style and the style it is based on",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "decimal", "%1)") + docxLevel(1, "lowerLetter", "%2.") +
             "</w:abstractNum>" + docxNum(4, 0),
         docxParagraph(docxRun("Q"), "<w:pStyle w:val=\"Question\"/>") +
             docxParagraph(docxRun("x"), "<w:pStyle w:val=\"Option\"/>") +
             docxParagraph(docxRun("plain"),
                           "<w:pStyle w:val=\"Question\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr>") +
             docxParagraph(docxRun("R"), "<w:pStyle w:val=\"Question\"/>"),
         "<w:style w:type=\"paragraph\" w:styleId=\"ListBase\"><w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr>"
         "</w:style><w:style w:type=\"paragraph\" w:styleId=\"Question\"><w:basedOn w:val=\"ListBase\"/></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Option\"><w:basedOn w:val=\"Question\"/><w:pPr><w:numPr>"
         "<w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:style>",
         {"1) Q", "  a. x", " plain", "2) R"}},
        {"a style's list without a level takes the level that names the style",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "decimal", "%1.") +
             "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:pStyle "
             "w:val=\"ListNumber2\"/><w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>" +
             docxNum(1, 0),
         numbered("Q", 1) + docxParagraph(docxRun("x"), "<w:pStyle w:val=\"ListNumber2\"/>"),
         "<w:style w:type=\"paragraph\" w:styleId=\"ListNumber2\"><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
         "</w:numPr></w:pPr></w:style>",
         {"1. Q", "  a) x"}},
        {"letters past z repeat, as Word counts",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "lowerLetter", "%1.", 26) + "</w:abstractNum>" +
             docxNum(1, 0),
         numbered("a", 1) + numbered("b", 1) + numbered("c", 1),
         {},
         {"z. a", "aa. b", "bb. c"}},
        {"a legal numbering shows the levels above in digits",
         "<w:abstractNum w:abstractNumId=\"0\">" + docxLevel(0, "upperRoman", "Part %1.") +
             "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
             "w:val=\"%1.%2\"/><w:isLgl/></w:lvl></w:abstractNum>" +
             docxNum(1, 0),
         numbered("a", 1) + numbered("b", 1) + numbered("c", 1, 1),
         {},
         {"Part I. a", "Part II. b", "  2.1 c"}},
        {"a list that is not defined, or a definition that is missing, gives no label",
         docxNum(1, 7),
         numbered("a", 1) + numbered("b", 9),
         {},
         {" a", " b"}},
    };
    for (const NumberingCase& c : cases) {
        // The trace names the case in a failure message, since the cases share one check.
        SCOPED_TRACE(c.name);
        // The fields are put into the order DocxParts expects: body, styles, numbering, then
        // relationships and other parts, which these cases leave empty.
        EXPECT_EQ(labelled(docx({c.body, c.styles, c.numbering, {}, {}})), c.want);
    }
}

// text:level counts from 1, where docxLevel() counts from 0. There is no level text with
// placeholders: what stands around the number, the start value and the count of levels shown come
// as attributes in extra.
std::string odtLevel(int level, const std::string& format, const std::string& extra = {}) {
    return "<text:list-level-style-number text:level=\"" + std::to_string(level) + "\" style:num-format=\"" + format +
           "\" " + extra + "/>";
}

// The attributes are joined straight to the tag name, so a value that is not empty has to begin
// with a blank, as " text:start-value=\"7\"" does.
std::string item(const std::string& text, const std::string& attributes = {}) {
    return "<text:list-item" + attributes + "><text:p>" + text + "</text:p></text:list-item>";
}

// Labels come from the list style of the surrounding list, from the outline style for headings, or
// from the paragraph's style when the list names none. Each of these ways has a case, and each
// starts from the same set of styles.
TEST(OdtNumbering, LabelsCountedFromTheListStyles) {
    // Three list styles, told apart by name in the cases. Level 3 of Q shows three levels, and the
    // label "2.a.1." takes just the numbers of the levels above, joined by dots: the bracket after
    // the letter in "a)" is not carried along. R starts at 4, hence "(IV)".
    const std::string styles =
        "<text:list-style style:name=\"Q\">" + odtLevel(1, "1", "style:num-suffix=\".\"") +
        odtLevel(2, "a", "style:num-suffix=\")\"") +
        odtLevel(3, "1", "style:num-suffix=\".\" text:display-levels=\"3\"") +
        "</text:list-style><text:list-style style:name=\"R\">" +
        odtLevel(1, "I", "style:num-prefix=\"(\" style:num-suffix=\")\" text:start-value=\"4\"") +
        odtLevel(2, "A", "style:num-suffix=\".\"") +
        "</text:list-style><text:list-style style:name=\"B\"><text:list-level-style-bullet text:level=\"1\" "
        "text:bullet-char=\"\xEE\x80\x80\"/><text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"-\"/>"
        "</text:list-style>";
    // Level 2 shows two levels, so a heading there reads "1.1". It takes the number of level 1 but
    // neither its prefix "Question " nor its colon.
    const std::string outline =
        "<text:outline-style style:name=\"Outline\"><text:outline-level-style text:level=\"1\" style:num-format=\"1\" "
        "style:num-prefix=\"Question \" style:num-suffix=\":\"/><text:outline-level-style text:level=\"2\" "
        "style:num-format=\"1\" text:display-levels=\"2\"/></text:outline-style>";
    // A list inside an item names no style of its own, so it goes on with the style around it, one
    // level deeper. The item that wraps it has no paragraph and uses up no number: in the first
    // case "two" is still 2 after the nested x and y.
    const auto sub = [](const std::string& items) {
        return "<text:list-item><text:list>" + items + "</text:list></text:list-item>";
    };
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> want;
    };
    // A second list of the same style starts at 1 again, so c is 1. With continue-numbering d
    // follows as 2, and with continue-list e follows the list "first", which ended at 2, as 3. An
    // item's start value moves the count on from there: b is 7 and the next item 8. The header
    // between them takes no number and does not advance the count, and neither does the second
    // paragraph of an item.
    const std::vector<Case> cases{
        {"numbers, then letters restarting under each question",
         "<text:list text:style-name=\"Q\">" + item("one") + sub(item("x") + item("y")) + item("two") +
             sub(item("z") + sub(item("deep"))) + "</text:list>",
         {"1. one", "  a) x", "  b) y", "2. two", "  a) z", "    2.a.1. deep"}},
        {"prefix, suffix, Roman numerals and a start value",
         "<text:list text:style-name=\"R\">" + item("a") + item("b") + sub(item("c")) + "</text:list>",
         {"(IV) a", "(V) b", "  A. c"}},
        {"a new list starts anew; continue-numbering and continue-list go on",
         "<text:list xml:id=\"first\" text:style-name=\"Q\">" + item("a") + item("b") +
             "</text:list><text:p>note</text:p><text:list text:style-name=\"Q\">" + item("c") +
             "</text:list><text:list text:style-name=\"Q\" text:continue-numbering=\"true\">" + item("d") +
             "</text:list><text:list text:style-name=\"Q\" text:continue-list=\"first\">" + item("e") + "</text:list>",
         {"1. a", "2. b", " note", "1. c", "2. d", "3. e"}},
        {"an item's start value, a header without a number, a second paragraph without one",
         "<text:list text:style-name=\"Q\">" + item("a") + item("b", " text:start-value=\"7\"") +
             "<text:list-header><text:p>header</text:p></text:list-header>"
             "<text:list-item><text:p>c</text:p><text:p>more of c</text:p></text:list-item></text:list>",
         {"1. a", "7. b", " header", "8. c", " more of c"}},
        {"bullets, a private symbol shown as a bullet",
         "<text:list text:style-name=\"B\">" + item("a") + sub(item("b")) + "</text:list>",
         {"\u2022 a", "  - b"}},
        {"headings numbered by the outline style",
         "<text:h text:outline-level=\"1\">A</text:h><text:h text:outline-level=\"2\">a</text:h>"
         "<text:h text:outline-level=\"2\">b</text:h><text:p>text</text:p><text:h text:outline-level=\"1\">B</text:h>",
         {"Question 1: A", "  1.1 a", "  1.2 b", " text", "Question 2: B"}},
        {"a list with no style of its own takes the paragraph style's",
         "<text:list><text:list-item><text:p text:style-name=\"Listed\">a</text:p></text:list-item></text:list>",
         {"(IV) a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the styles go in as common styles, the same for every case. "Listed" is a paragraph
        // style tied to list style R, which is why an item in a list without a style reads "(IV)
        // a".
        EXPECT_EQ(labelled(odt({c.body,
                                {},
                                styles + outline +
                                    "<style:style style:name=\"Listed\" style:family=\"paragraph\" "
                                    "style:list-style-name=\"R\"/>",
                                {},
                                {},
                                {}})),
                  c.want);
    }
}

// Checks the conversion of a number on its own, without a document, at the points where a way of
// counting changes its form or runs out.
TEST(Numbering, CountsAsEachListShowsThem) {
    struct Case {
        long n;
        Counting how;
        // Chooses how letters go on past z. Without it the letter repeats, so 28 is "bb", the
        // second letter twice. With it the letters count like columns of a sheet, so 28 is "AB",
        // one full alphabet and the second letter.
        bool pairs;
        const char* want;
    };
    // Where a way of counting has no form for a number, the digits are expected instead. 4000 is
    // past the Roman numerals that are written here, 0 has no letter, and 677, which is 26 * 26 +
    // 1, would need 27 letters in a row. DecimalZero pads to two digits, so 7 becomes "07" and 12
    // stays as it is.
    for (const Case& c : std::vector<Case>{{4, Counting::LowerRoman, false, "iv"},
                                           {1994, Counting::UpperRoman, false, "MCMXCIV"},
                                           {4000, Counting::UpperRoman, false, "4000"},
                                           {28, Counting::LowerLetter, false, "bb"},
                                           {28, Counting::UpperLetter, true, "AB"},
                                           {26 * 26 + 1, Counting::LowerLetter, false, "677"},
                                           {0, Counting::LowerLetter, false, "0"},
                                           {7, Counting::DecimalZero, false, "07"},
                                           {12, Counting::DecimalZero, false, "12"}}) {
        // There is no name field, so the wanted text marks the case in a failure.
        SCOPED_TRACE(c.want);
        EXPECT_EQ(counted(c.n, c.how, c.pairs), c.want);
    }
}

// --- looks ---

TEST(DocxLooks, ResolvedThroughTheStyleChain) {
    // Base is not based on Normal, so a paragraph in Base is not italic, though it still starts
    // from the document defaults. Loop and Loop2 are based on each other, and following that chain
    // has to end. The underline of Mine sits in its w:pPr, where it describes the paragraph mark
    // and not the runs.
    const std::string styles =
        "<w:docDefaults><w:rPrDefault><w:rPr><w:color w:val=\"333333\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop2\"/><w:rPr><w:u w:val=\"single\"/>"
        "</w:rPr></w:style><w:style w:type=\"paragraph\" w:styleId=\"Loop2\"><w:basedOn w:val=\"Loop\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Mine\"><w:basedOn w:val=\"Base\"/><w:pPr><w:rPr><w:u "
        "w:val=\"single\"/></w:rPr></w:pPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Marked\"><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr>"
        "</w:tblStylePr></w:style>";
    struct Case {
        const char* name;
        std::string paragraph;
        std::vector<std::string> want;
    };
    // Later layers win, and a layer can also take a look away. In the third case the character
    // style gives a its yellow, highlight "none" removes it from b, and colour "auto" removes the
    // red of Base from c. White shading and black text count as no look at all, which clears the
    // default 333333 as well. Fills that differ just in the case of their letters are one look, so
    // a and b join into one span, and so do the plain c and d.
    const std::vector<Case> cases{
        {"the defaults and the default paragraph style", docxParagraph(docxRun("a")), {"a:Ic333333"}},
        {"a style based on another; its paragraph mark's underline is no run's",
         docxParagraph(docxRun("a"), "<w:pStyle w:val=\"Mine\"/>"),
         {"a:BcFF0000"}},
        {"a character style, then direct formatting over both",
         docxParagraph(docxRun("a", "<w:rStyle w:val=\"Marked\"/>") +
                           docxRun("b", "<w:rStyle w:val=\"Marked\"/><w:highlight w:val=\"none\"/><w:b/>") +
                           docxRun("c", "<w:i w:val=\"0\"/><w:color w:val=\"auto\"/><w:u w:val=\"none\"/>"),
                       "<w:pStyle w:val=\"Base\"/>"),
         {"a:BcFF0000hFFFF00", "b:BcFF0000", "c:B"}},
        {"shading, black and white, and runs of one look joined",
         docxParagraph(
             docxRun("a", "<w:shd w:val=\"clear\" w:fill=\"00B050\"/>") +
             docxRun("b", "<w:shd w:val=\"clear\" w:fill=\"00b050\"/>") +
             docxRun("c",
                     "<w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/><w:color w:val=\"000000\"/><w:i w:val=\"false\"/>") +
             docxRun("d", "<w:shd w:val=\"clear\" w:fill=\"auto\"/><w:i w:val=\"off\"/><w:color w:val=\"auto\"/>")),
         {"ab:Ic333333h00B050", "cd:"}},
        {"hidden text is not shown; a loop of styles is cut",
         docxParagraph(docxRun("seen") + docxRun("hidden", "<w:vanish/>"), "<w:pStyle w:val=\"Loop\"/>"),
         {"seen:Uc333333"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list of spans is compared, so a run that should have been joined to its
        // neighbour, or hidden text that is kept, fails as well as a wrong look.
        EXPECT_EQ(spansOf(docx({c.paragraph, styles, {}, {}, {}})), c.want);
    }
}

TEST(OdtLooks, ResolvedThroughCommonAndAutomaticStyles) {
    // These go into the part for common styles, and the automatic ones below build on them by
    // parent name. The lookup therefore has to cross from one set to the other.
    const std::string common =
        "<style:default-style style:family=\"paragraph\"><style:text-properties fo:color=\"#333333\"/>"
        "</style:default-style><style:style style:name=\"Base\" style:family=\"paragraph\"><style:text-properties "
        "fo:font-weight=\"bold\"/></style:style><style:style style:name=\"Marked\" style:family=\"text\">"
        "<style:text-properties fo:background-color=\"#ffff00\"/></style:style>";
    // T2 takes away what the styles around it set: weight "normal", a transparent background and
    // the window's font colour. T4 gives its weight as a number, and 700 has to read as bold.
    const std::string automatic =
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Base\">"
        "<style:text-properties fo:color=\"#ff0000\"/></style:style>"
        "<style:style style:name=\"T1\" style:family=\"text\" style:parent-style-name=\"Marked\">"
        "<style:text-properties style:text-underline-style=\"solid\" fo:font-style=\"italic\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties fo:font-weight=\"normal\" "
        "fo:background-color=\"transparent\" style:use-window-font-color=\"true\"/></style:style>"
        "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties text:display=\"none\"/>"
        "</style:style><style:style style:name=\"T4\" style:family=\"text\"><style:text-properties "
        "fo:font-weight=\"700\" style:text-underline-style=\"none\"/></style:style>";
    struct Case {
        const char* name;
        std::string paragraph;
        std::vector<std::string> want;
    };
    // The nested case builds up as follows. P1 gives red and, through Base, bold. T1 adds
    // underline and italic and, through Marked, yellow, so b is "BIUcFF0000hFFFF00". T2 inside it
    // clears bold, colour and highlight but says nothing of the other two, so c keeps "IU". T4
    // stands outside T1, so d has the look of P1 again.
    const std::vector<Case> cases{
        {"the default style", "<text:p>a</text:p>", {"a:c333333"}},
        {"an automatic style over a common one", "<text:p text:style-name=\"P1\">a</text:p>", {"a:BcFF0000"}},
        {"spans inside spans, each over the one around it",
         "<text:p text:style-name=\"P1\">a<text:span text:style-name=\"T1\">b<text:span "
         "text:style-name=\"T2\">c</text:span></text:span><text:span text:style-name=\"T4\">d</text:span></text:p>",
         {"a:BcFF0000", "b:BIUcFF0000hFFFF00", "c:IU", "d:BcFF0000"}},
        {"hidden text is not shown",
         "<text:p>a<text:span text:style-name=\"T3\">hidden</text:span></text:p>",
         {"a:c333333"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The automatic styles come before the common ones in OdtParts.
        EXPECT_EQ(spansOf(odt({c.paragraph, automatic, common, {}, {}, {}})), c.want);
    }
}

// --- text, tables, what is left out ---

TEST(DocxText, TabsBlanksBreaksAndWhatIsLeftOut) {
    // In the first paragraph a tab becomes one blank, a break a newline and the no-break hyphen a
    // plain one. In the second, inserted text stays, while deleted text and text moved away go. Of
    // the field, the instruction PAGE is dropped and its last result, 7, is kept. The note and
    // comment marks leave nothing behind, but the link's text stays. Of the ruby text the base is
    // kept and the reading dropped.
    const std::string body =
        "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:noBreakHyphen/><w:t>d</w:t></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">kept </w:t></w:r><w:del><w:r><w:delText>deleted</w:delText></w:r>"
        "</w:del><w:ins><w:r><w:t>inserted</w:t></w:r></w:ins><w:moveFrom><w:r><w:t>moved away</w:t></w:r>"
        "</w:moveFrom><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar "
        "w:fldCharType=\"end\"/></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:commentRangeStart w:id=\"0\"/>"
        "<w:hyperlink r:id=\"x\"><w:r><w:t>!</w:t></w:r></w:hyperlink><w:commentRangeEnd w:id=\"0\"/><w:r>"
        "<w:commentReference w:id=\"0\"/></w:r></w:p>"
        "<w:p><w:ruby><w:rubyPr/><w:rt><w:r><w:t>kan</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢</w:t></w:r>"
        "</w:rubyBase></w:ruby></w:p>"
        "<w:sdt><w:sdtPr><w:alias w:val=\"box\"/></w:sdtPr><w:sdtContent>" +
        docxParagraph(docxRun("in a content control")) + "</w:sdtContent></w:sdt>";
    // Words in capitals sit in the header, footnote and comment parts of the archive. None of them
    // is in the wanted text, so a reader that took in one of these parts would fail the
    // comparison.
    const std::vector<std::pair<std::string, std::string>> others{
        {"word/header1.xml", "<w:hdr" + test::kDocxNamespaces + ">" + docxParagraph(docxRun("HEADER")) + "</w:hdr>"},
        {"word/footnotes.xml", "<w:footnotes" + test::kDocxNamespaces + "><w:footnote w:id=\"1\">" +
                                   docxParagraph(docxRun("NOTE")) + "</w:footnote></w:footnotes>"},
        {"word/comments.xml", "<w:comments" + test::kDocxNamespaces + "><w:comment w:id=\"0\">" +
                                  docxParagraph(docxRun("COMMENT")) + "</w:comment></w:comments>"}};
    const Document d = docx({body, {}, {}, {}, others});
    // Each entry begins with the blank that labelled() puts after an empty label; it is not part
    // of the paragraph's text.
    EXPECT_EQ(labelled(d), (std::vector<std::string>{" a b\nc-d", " kept inserted7!", " 漢", " in a content control"}));
    const auto ps = paragraphs(d);
    // Fatal, because the checks below index up to the fourth paragraph.
    ASSERT_EQ(ps.size(), 4u);
    // The line of a paragraph is its place in the document, counted from 1. The content control
    // adds nothing to the count, so the paragraph inside it is the fourth.
    EXPECT_EQ(ps[0]->line, 1);
    EXPECT_EQ(ps[3]->line, 4);
}

TEST(OdtText, BlanksBreaksAndWhatIsLeftOut) {
    // text:s stands for as many blanks as its text:c says, and for one without it, so the third
    // line has three blanks after a and one after d. The deleted text is stored at the head of the
    // body, and the change mark in the last paragraph but two points to it; neither may bring it
    // into the text. The heading has no label, as no outline style is given here.
    const std::string body =
        "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><text:p>DELETED</text:p>"
        "</text:deletion></text:changed-region></text:tracked-changes>"
        "<text:h text:outline-level=\"1\">Title</text:h>"
        "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d<text:s/>e</text:p>"
        "<text:p>kept<text:change text:change-id=\"c1\"/><text:note text:note-class=\"footnote\"><text:note-citation>"
        "1</text:note-citation><text:note-body><text:p>NOTE</text:p></text:note-body></text:note><office:annotation>"
        "<text:p>COMMENT</text:p></office:annotation><text:a "
        "xlink:href=\"x\">!</text:a><text:soft-page-break/></text:p>"
        "<text:p><text:ruby><text:ruby-base>漢</text:ruby-base><text:ruby-text>kan</text:ruby-text></text:ruby></"
        "text:p>"
        "<text:section text:name=\"s\"><text:p>in a section</text:p></text:section>";
    // Header and footer belong to the master page, outside the body, and their words must not turn
    // up among the paragraphs.
    const std::string masters =
        "<style:master-page style:name=\"Standard\"><style:header><text:p>HEADER</text:p></style:header>"
        "<style:footer><text:p>FOOTER</text:p></style:footer></style:master-page>";
    const Document d = odt({body, {}, {}, masters, {}, {}});
    EXPECT_EQ(labelled(d), (std::vector<std::string>{" Title", " a   b c\nd e", " kept!", " 漢", " in a section"}));
}

// The texts of a row's cells, their paragraphs joined by '/'.
std::vector<std::string> cellsOf(const TableRow& row) {
    std::vector<std::string> out;
    for (const auto& cell : row.cells) {
        std::string text;
        // The first paragraph of a cell gets no separator and each later one gets a "/", even when
        // the text so far is empty. A cell of two empty paragraphs thus gives "/", and can be told
        // from an empty cell. The label is joined to the text without a blank.
        for (const Paragraph& p : cell) text += (text.empty() && &p == &cell.front() ? "" : "/") + p.label + p.text();
        out.push_back(text);
    }
    return out;
}

// One line for each block, in document order: "p" with the text for a paragraph, "first" or "row"
// with the cells in brackets for a table row.
std::vector<std::string> rowsOf(const Document& d) {
    std::vector<std::string> out;
    for (const Block& b : d.blocks) {
        if (b.kind == Block::Kind::Paragraph) {
            out.push_back("p " + b.paragraph.text());
            continue;
        }
        // A row carries a mark when it begins a table. With it the end of one table and the start
        // of the next can be seen even though rows of all tables are blocks in one list.
        std::string row = b.row.firstOfTable ? "first" : "row";
        for (const std::string& c : cellsOf(b.row)) row += " [" + c + "]";
        out.push_back(row);
    }
    return out;
}

// Holds the shape of rows: merged cells keep the columns in line, a table inside a cell adds its
// paragraphs to that cell, and a new table starts with a marked row.
TEST(DocxTables, RowsInOrderWithTheirCells) {
    const auto cell = [](const std::string& inside, const std::string& properties = {}) {
        return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + inside + "</w:tc>";
    };
    const auto p = [](const std::string& text) { return docxParagraph(docxRun(text)); };
    // The cell spanning two columns is followed by an empty one, so the heading row has three
    // cells like the rows below it. The inner table gives no rows of its own: its text joins the
    // outer cell as "outer/inner". The paragraph "between" separates two tables, and the second
    // begins with "first" again.
    const std::string body = p("before") +
                             "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>"
                             "<w:tr><w:trPr><w:tblHeader/></w:trPr>" +
                             cell(p("Question")) + cell(p("Answers"), "<w:gridSpan w:val=\"2\"/>") + "</w:tr><w:tr>" +
                             cell(p("Capital?") + p("of Norway")) + cell(p("Oslo")) +
                             cell(p("Bern"), "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>") + "</w:tr><w:tr>" +
                             cell(p("outer") + "<w:tbl><w:tr>" + cell(p("inner")) + "</w:tr></w:tbl>") + cell(p("")) +
                             cell(p("x")) + "</w:tr></w:tbl>" + p("between") + "<w:tbl><w:tr>" + cell(p("second")) +
                             "</w:tr></w:tbl>";
    const Document d = docx({body, {}, {}, {}, {}});
    EXPECT_EQ(rowsOf(d), (std::vector<std::string>{"p before", "first [Question] [Answers] []",
                                                   "row [Capital?/of Norway] [Oslo] [Bern]", "row [outer/inner] [] [x]",
                                                   "p between", "first [second]"}));
    // Fatal, because the blocks are indexed below.
    ASSERT_GE(d.blocks.size(), 3u);
    // A row takes the line of its first paragraph. "before" is 1, "Question" 2 and "Answers" 3, so
    // the next row starts at 4. The empty cell added for the span is not counted, or that row
    // would start at 5.
    EXPECT_EQ(d.blocks[1].row.line, 2);
    EXPECT_EQ(d.blocks[2].row.line, 4);
    EXPECT_EQ(d.blocks[2].row.cells[2][0].spans.at(0).look.highlight, "FFFF00");  // the cell's shading
}

TEST(OdtTables, RowsInOrderWithTheirCells) {
    const auto cell = [](const std::string& inside, const std::string& attributes = {}) {
        return "<table:table-cell" + attributes + ">" + inside + "</table:table-cell>";
    };
    // The covered cell becomes the empty third cell of the heading row, and a cell repeated twice
    // is written out twice, giving "[x] [x]". The heading row is wrapped in an element of its own
    // and still counts as the first row of the table.
    const std::string body =
        "<text:p>before</text:p><table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-header-rows><table:table-row>" +
        cell("<text:p>Question</text:p>") + cell("<text:p>Answers</text:p>", " table:number-columns-spanned=\"2\"") +
        "<table:covered-table-cell/></table:table-row></table:table-header-rows><table:table-row>" +
        cell("<text:p>Capital?</text:p><text:p>of Norway</text:p>") + cell("<text:p>Oslo</text:p>") +
        cell("<text:p>Bern</text:p>", " table:style-name=\"Shaded\"") + "</table:table-row><table:table-row>" +
        cell("<text:p>x</text:p>", " table:number-columns-repeated=\"2\"") + cell("") +
        "</table:table-row></table:table>";
    // The background belongs to the cell's style and not to the text in it. It has to reach the
    // spans as their highlight, with its digits in upper case and without the "#".
    const std::string automatic =
        "<style:style style:name=\"Shaded\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:background-color=\"#00ff00\"/></style:style>";
    const Document d = odt({body, automatic, {}, {}, {}, {}});
    EXPECT_EQ(rowsOf(d), (std::vector<std::string>{"p before", "first [Question] [Answers] []",
                                                   "row [Capital?/of Norway] [Oslo] [Bern]", "row [x] [x] []"}));
    ASSERT_GE(d.blocks.size(), 3u);
    EXPECT_EQ(d.blocks[2].row.cells[2][0].spans.at(0).look.highlight, "00FF00");
}

// --- pictures, equations and layout ---

TEST(DocxNeeds, PicturesAndEquationsButNotLayout) {
    // The picture is named by a relationship id and not by a file name. The id leads to the Target
    // given with each document below, and the last piece of that path is what the message shows.
    const std::string blip =
        "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
        "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    struct Case {
        const char* name;
        std::string paragraph;
        // What a reader would have to see besides the text, in words; empty when the paragraph is
        // complete without it.
        std::string needs;
        std::string text;
    };
    // An object may bring a preview picture along. For Equation.3 the object decides, so the
    // paragraph needs an equation and not image1.png; for a form control the preview is ignored. A
    // shape marked as a horizontal rule needs nothing even if it is drawn with an image. For
    // alternate content the text box in the Choice is used, so the picture in the Fallback is not
    // reported. The letters of an equation stay out of the text, which ends after "x = ".
    const std::vector<Case> cases{
        {"a picture, named by its file", "<w:p><w:r><w:t>Which?</w:t></w:r>" + blip + "</w:p>",
         "a picture (image1.png)", "Which?"},
        {"a VML picture", "<w:p><w:r><w:pict><v:shape><v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict></w:r></w:p>",
         "a picture (image1.png)", ""},
        {"an equation", "<w:p><w:r><w:t>x = </w:t></w:r><m:oMath><m:r><m:t>a+b</m:t></m:r></m:oMath></w:p>",
         "an equation", "x = "},
        {"an equation object",
         "<w:p><w:r><w:object><v:shape><v:imagedata r:id=\"rIdImg\"/></v:shape>"
         "<o:OLEObject ProgID=\"Equation.3\"/></w:object></w:r></w:p>",
         "an equation (Equation.3)", ""},
        {"a horizontal rule", "<w:p><w:r><w:pict><v:rect o:hr=\"t\" o:hralign=\"center\"/></w:pict></w:r></w:p>", "",
         ""},
        {"a picture drawn as a rule",
         "<w:p><w:r><w:pict><v:shape o:hr=\"t\"><v:imagedata r:id=\"rIdImg\"/></v:shape>"
         "</w:pict></w:r></w:p>",
         "", ""},
        {"an empty drawing frame",
         "<w:p><w:r><w:drawing><wp:anchor><a:graphic><a:graphicData/></a:graphic>"
         "</wp:anchor></w:drawing></w:r><w:r><w:t>text</w:t></w:r></w:p>",
         "", "text"},
        {"a text box: layout, its text no part of the paragraph",
         "<w:p><w:r><mc:AlternateContent><mc:Choice><w:drawing><a:graphic><a:graphicData><w:txbxContent>" +
             docxParagraph(docxRun("boxed")) +
             "</w:txbxContent></a:graphicData></a:graphic></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
             "<v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "", ""},
        {"a form's button copied from a web page",
         "<w:p><w:r><w:object><v:shape><v:imagedata r:id=\"rIdImg\"/></v:shape><w:control r:id=\"c\"/></w:object>"
         "</w:r><w:r><w:t>option</w:t></w:r></w:p>",
         "", "option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The relationship is there in every case, so an empty needs comes from how the picture is
        // used and not from an id that leads nowhere.
        const Document d = docx({c.paragraph,
                                 {},
                                 {},
                                 "<Relationship Id=\"rIdImg\" Type=\"http://schemas.openxmlformats.org/"
                                 "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>",
                                 {}});
        // Exactly one paragraph also means that the text in a text box does not appear as a
        // paragraph of its own. It guards the indexing below, too.
        ASSERT_EQ(paragraphs(d).size(), 1u);
        EXPECT_EQ(paragraphs(d)[0]->needs, c.needs);
        EXPECT_EQ(paragraphs(d)[0]->text(), c.text);
    }
}

TEST(OdtNeeds, PicturesAndEquationsButNotLayout) {
    struct Case {
        const char* name;
        std::string paragraph;
        std::string needs;
        std::string text;
    };
    // The formula's frame holds the object and a replacement image of it. The object decides, so
    // the paragraph needs an equation and the image is not named. Text in frames and shapes stays
    // out of the paragraph, while the text around them closes up: "ab" for the empty frame and the
    // line.
    const std::vector<Case> cases{
        {"a picture", "<text:p>Which?<draw:frame><draw:image xlink:href=\"Pictures/100.png\"/></draw:frame></text:p>",
         "a picture (100.png)", "Which?"},
        {"a formula",
         "<text:p><draw:frame><draw:object xlink:href=\"./Object 1\"/><draw:image "
         "xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame></text:p>",
         "an equation", ""},
        {"an empty frame and a drawn line",
         "<text:p>a<draw:frame><svg:title>frame</svg:title></draw:frame><draw:line/>b</text:p>", "", "ab"},
        {"a text frame: layout, its text no part of the paragraph",
         "<text:p>a<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame></text:p>", "", "a"},
        {"a drawn shape's text", "<text:p>a<draw:custom-shape><text:p>shape</text:p></draw:custom-shape></text:p>", "",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // That the object is a formula is told by the media type of its manifest entry. The frame
        // refers to "./Object 1" and the manifest lists "Object 1/", so the two spellings have to
        // be matched.
        const Document d = odt({c.paragraph,
                                {},
                                {},
                                {},
                                {{"Object 1/content.xml", "<math/>"}},
                                "<manifest:file-entry manifest:full-path=\"Object 1/\" "
                                "manifest:media-type=\"application/vnd.oasis.opendocument.formula\"/>"});
        // As with the Word cases, this also rules out a separate paragraph made from the boxed
        // text or the shape's text.
        ASSERT_EQ(paragraphs(d).size(), 1u);
        EXPECT_EQ(paragraphs(d)[0]->needs, c.needs);
        EXPECT_EQ(paragraphs(d)[0]->text(), c.text);
    }
}

// Made once by LibreOffice: the .docx from a page of nested ordered lists, a table and a bullet,
// the .odt from the .docx. Both read as LibreOffice shows them.
TEST(Documents, AsTheOfficeSuiteWritesThem) {
    // The list goes on across "Notes", so the third question is 3, and its options use Roman
    // numerals in place of letters. The table is missing here because labelled() passes over rows;
    // it is checked at the end of the loop.
    const std::vector<std::string> want{" Quiz of capitals",
                                        "1. Capital of Norway? ",
                                        "  a. Oslo",
                                        "  b. Bern",
                                        "  c. Rome",
                                        "  d. Kyiv",
                                        "2. Capital of Peru? ",
                                        "  a. Lima",
                                        "  b. Quito",
                                        "  c. Bogota",
                                        "  d. La Paz",
                                        " Notes",
                                        "3. Third",
                                        "  i. one",
                                        "  ii. two",
                                        "\u2022 bullet"};
    for (const char* name : {"office_suite_lists.docx", "office_suite_lists.odt"}) {
        SCOPED_TRACE(name);
        const std::string bytes = test::readFile(std::string(KELVORAN_FORMAT_FIXTURES) + "/" + name);
        // The reader is chosen by the end of the name, and the same expectations then hold for
        // both files.
        const auto d = std::string_view(name).ends_with(".odt") ? readOdtDocument(bytes) : readDocxDocument(bytes);
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_EQ(labelled(*d), want);
        const auto ps = paragraphs(*d);
        // The indexes below rely on this. The comparison before it does not stop the test when it
        // fails.
        ASSERT_EQ(ps.size(), want.size());
        // The options of the first question carry one look each: Bern is bold, Rome has a yellow
        // highlight and Kyiv is red. Oslo has none, which shows that the looks do not spill over
        // to a neighbour.
        EXPECT_EQ(shown(ps[3]->spans.at(0).look), "B");
        EXPECT_EQ(shown(ps[4]->spans.at(0).look), "hFFFF00");
        EXPECT_EQ(shown(ps[5]->spans.at(0).look), "cFF0000");
        EXPECT_EQ(shown(ps[2]->spans.at(0).look), "");
        std::vector<std::string> rows;
        // Each row is wrapped in a document of its own so that rowsOf() can write it. The mark for
        // the first row is stored in the row itself and survives this.
        for (const Block& b : d->blocks)
            if (b.kind == Block::Kind::TableRow) rows.push_back(rowsOf(Document{{b}}).front());
        EXPECT_EQ(rows,
                  (std::vector<std::string>{"first [Question] [A] [B] [Right]", "row [Half of one?] [0.5] [2] [A]"}));
    }
}

// --- telling documents apart, and refusing what is none ---

TEST(Documents, ToldApartByTheirContents) {
    const std::string docxBytes = docxOf({docxParagraph(docxRun("a")), {}, {}, {}, {}});
    const std::string odtBytes = odtOf({"<text:p>a</text:p>", {}, {}, {}, {}, {}});
    // The guess is given nothing but the bytes. Both files are zip archives, so it has to look at
    // what the archive holds.
    EXPECT_EQ(guessFormat(docxBytes).format, Format::Docx);
    EXPECT_EQ(guessFormat(odtBytes).format, Format::Odt);
    EXPECT_EQ(reasonOf(guessFormat(docxBytes)), "it is a Word document");
    EXPECT_EQ(reasonOf(guessFormat(odtBytes)), "it is an OpenDocument text");
    // An archive that is neither kind still gets a reason that says what it is.
    EXPECT_EQ(reasonOf(guessFormat(test::zipOf({{"notes.txt", "x"}}))),
              "it is a zip archive that holds neither a workbook nor a document");
    EXPECT_EQ(formatNamed("docx"), Format::Docx);
    EXPECT_EQ(formatNamed("odt"), Format::Odt);
    EXPECT_EQ(nameOf(Format::Odt), "odt");
    // A template of either is read as the document.
    const std::string ott = test::zipOf({{"mimetype", "application/vnd.oasis.opendocument.text-template"},
                                         {"content.xml", "<office:document-content/>"}});
    // The template is known by its mimetype entry, which differs from the document's by its
    // ending. The container found is the same for both.
    EXPECT_EQ(containerOf(ott), Container::Odt);
    // word/document.xml alone, with no content types naming it, is no Word document.
    EXPECT_EQ(containerOf(test::zipOf({{"word/document.xml", "<w:document/>"}})), Container::Zip);
    EXPECT_EQ(containerOf(test::xlsxOf({{"S", {{"x"}}}})), Container::Xlsx);
}

TEST(Documents, RefusedWithTheReason) {
    const std::string docxBytes = docxOf({docxParagraph(docxRun("a")), {}, {}, {}, {}});
    const std::string odtBytes = odtOf({"<text:p>a</text:p>", {}, {}, {}, {}, {}});
    // A zip archive keeps its directory at the end, so the first half still begins like an archive
    // but cannot be opened as one. This leads to the reason "damaged" rather than "text" or an
    // unknown kind.
    std::string cut = docxBytes.substr(0, docxBytes.size() / 2);
    struct Case {
        const char* name;
        // Chooses the reader the bytes are handed to, not what they are: the first cases give a
        // reader the wrong kind of file on purpose.
        bool isDocx;
        std::string bytes;
        // A piece of the message, searched for anywhere in it, so the rest of the wording may
        // change.
        std::string says;
    };
    // The first five are files of another kind or cut short, and the reason names what they are.
    // The others are recognised as documents and fail further in. In "no main part" the content
    // types name /word/other.xml, which the archive does not hold. In "a document type" the
    // declaration itself is the reason for the refusal, whatever its entity would stand for. The
    // encrypted file is recognised by the encryption data in its manifest.
    const std::vector<Case> cases{
        {"a workbook as docx", true, test::xlsxOf({{"S", {{"x"}}}}), "not a .docx document: it is an Office Open XML"},
        {"an .odt as docx", true, odtBytes, "not a .docx document: it is an OpenDocument text (.odt)"},
        {"a .docx as odt", false, docxBytes, "not an .odt document: it is a Word document (.docx)"},
        {"text as docx", true, "1. What?\na) x\n", "not a .docx document: it is text"},
        {"a cut docx", true, cut, "not a .docx document: it is a damaged zip archive"},
        {"broken XML", true,
         test::zipOf({{"[Content_Types].xml",
                       "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                      {"word/document.xml", "<w:document xmlns:w=\"w\"><w:body><w:p>"}}),
         "the part word/document.xml of the document is broken XML"},
        {"a document type", false,
         test::zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                      {"content.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>"}}),
         "declares a document type"},
        {"broken content types", true,
         test::zipOf({{"[Content_Types].xml",
                       "<Types></Type><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"}}),
         "the part [Content_Types].xml of the document is broken XML"},
        {"no main part", true,
         test::zipOf({{"[Content_Types].xml",
                       "<Types><Override PartName=\"/word/other.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"}}),
         "does not hold it; is it damaged?"},
        {"an encrypted odt", false,
         test::zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                      {"content.xml", "<x/>"},
                      {"META-INF/manifest.xml",
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                       "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
                       "</manifest:file-entry></manifest:manifest>"}}),
         "protected by a password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = c.isDocx ? readDocxDocument(c.bytes) : readOdtDocument(c.bytes);
        // Fatal, because error() may be asked for only when there is no value.
        ASSERT_FALSE(d.has_value());
        EXPECT_NE(d.error().find(c.says), std::string::npos) << d.error();
        // readAs says the same, as an error of the file.
        const Reading r = readAs(c.isDocx ? Format::Docx : Format::Odt, c.bytes);
        // Guards back(), which needs a list that is not empty.
        ASSERT_TRUE(r.hasErrors());
        EXPECT_EQ(r.problems.back().line, 0);
        EXPECT_NE(r.problems.back().message.find(c.says), std::string::npos);
    }
}

TEST(Documents, PastTheirLimits) {
    // Text counts as it comes, so that no paragraph grows past the limit before it ends.
    Builder text;
    Paragraph huge;
    // A quarter of the limit, so four pieces fill it exactly and the fifth is refused. The limit
    // itself is still allowed.
    const std::string piece(kMostText / 4, 'x');
    int pieces = 0;
    while (text.append(huge, piece, {})) ++pieces;
    EXPECT_EQ(pieces, 4);
    // The refused piece leaves nothing behind: the paragraph holds the four accepted ones and no
    // part of the fifth.
    EXPECT_EQ(huge.text().size(), kMostText);
    EXPECT_NE(text.error().find("more than 64 MB of text"), std::string::npos);
    // Once a limit is passed the builder stays failed. Even an empty paragraph, which adds no
    // text, is refused afterwards.
    EXPECT_FALSE(text.add(Paragraph{}));

    Builder many;
    bool added = true;
    // Tries one paragraph more than the limit, as i runs from 0 up to and including
    // kMostParagraphs. The loop stops at the first refusal, so added tells afterwards whether
    // there was one.
    for (std::size_t i = 0; i <= kMostParagraphs && added; ++i) added = many.add(Paragraph{});
    EXPECT_FALSE(added);
    EXPECT_NE(many.error().find("more than 500000 paragraphs"), std::string::npos);
    // A row's cells count too.
    Builder cells;
    TableRow row;
    // A single cell with one paragraph too many. Paragraphs are empty, so the text limit plays no
    // part, and it is one row, so a count of blocks alone would let it through.
    row.cells.assign(1, std::vector<Paragraph>(kMostParagraphs + 1));
    EXPECT_FALSE(cells.add(std::move(row)));
}

}  // namespace
}  // namespace kelvoran::formats::documents
