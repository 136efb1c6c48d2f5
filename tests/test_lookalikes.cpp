// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that show otherwise than they read: answers alike but for characters that take no room
// or compatible forms, and bidirectional controls, in every format an import reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banktool/Check.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "tests/support/Said.h"
#include "tests/support/Workbooks.h"

namespace kelvoran::formats {
namespace {

using namespace banktool;

std::string problemsOf(const Reading& r) { return test::said(r, "f"); }

// Correct is a place counted from 0 and kept as text, so "0" makes the first answer the right one.
// importedAs relies on that in its hand-made files.
Question question(const std::string& text, const std::array<std::string, 4>& answers) {
    Question q;
    q.qno = "1";
    q.text = text;
    q.answers = answers;
    q.correct = "0";
    return q;
}

const ReadOptions kNoOptions;

// The question as a file of each format holds it, read as an import reads it.
Reading importedAs(Format format, const Question& q) {
    // Workbooks are built from rows, with a heading row first. The right answer is given as the
    // letter A and q.correct is not looked at, so this branch fits only questions whose first
    // answer is right.
    if (format == Format::Xlsx || format == Format::Ods) {
        const std::vector<std::vector<std::string>> rows{
            {"Question", "A", "B", "C", "D", "Correct"},
            {q.text, q.answers[0], q.answers[1], q.answers[2], q.answers[3], "A"}};
        const std::vector<test::SheetRows> sheets{test::SheetRows{"Q", rows}};
        const std::string book = format == Format::Xlsx ? test::xlsxOf(sheets) : test::odsOf(sheets);
        // skipUnplayable follows the read in each branch, so a test sees only the questions that
        // are left after both steps, along with the problems of both.
        Reading r = readAs(format, book, kNoOptions);
        skipUnplayable(r);
        return r;
    }
    if (format == Format::MoodleXml) {
        // Written by hand: the writer refuses answers that read the same, as the platform would.
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><question type=\"multichoice\"><name><text>" +
            test::xmlText(q.text) + "</text></name><questiontext format=\"plain_text\"><text>" + test::xmlText(q.text) +
            "</text></questiontext>";
        // The first answer gets fraction 100 and the others 0, whatever q.correct says, which
        // matches the letter A of the workbook branch.
        for (std::size_t k = 0; k < 4; ++k)
            xml += "<answer fraction=\"" + std::string(k == 0 ? "100" : "0") + "\" format=\"plain_text\"><text>" +
                   test::xmlText(q.answers[k]) + "</text></answer>";
        Reading r = readAs(format, xml + "</question></quiz>", kNoOptions);
        skipUnplayable(r);
        return r;
    }
    const std::vector<Question> bank{q};
    const auto written = writeAs(format, bank);
    // gtest's ASSERT macros return nothing and so cannot stand in a function that returns a
    // Reading. The failure is recorded here, and the next line reads an empty string rather than
    // take a value that is not there.
    EXPECT_TRUE(written.has_value()) << nameOf(format);
    Reading r = readAs(format, written ? *written : std::string(), kNoOptions);
    skipUnplayable(r);
    return r;
}

// Both tests that loop over formats take them from here. A format added to the list goes through
// writeAs unless importedAs has a branch for it.
const Format kFormats[] = {Format::Text,      Format::Csv,  Format::Aiken, Format::Gift,
                           Format::MoodleXml, Format::Xlsx, Format::Ods};

// The lookalike is the third answer beside a plain "Paris" in the first. "Pa", U+200B, "ris" shows
// as "Paris", so a player would see two equal choices of which one is wrong. The whole question
// must go, not just the answer, and a skip must be reported.
TEST(Lookalikes, ARightAnswerAlikeButForWhatTakesNoRoomIsSkippedInEveryFormat) {
    const struct {
        const char* name;
        std::string lookalike;
    } cases[] = {
        {"a zero-width space", "Pa\u200Bris"},      {"a soft hyphen", "Par\u00ADis"},
        {"a byte-order mark", "\uFEFFParis"},       {"a C1 control", "Pa\u0085ris"},
        {"a zero-width joiner", "Pa\u200Dris"},     {"fullwidth letters", "\uFF30\uFF41\uFF52\uFF49\uFF53"},
        {"a no-break space inside", "Paris\u00A0"},
    };
    for (const Format format : kFormats) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(format)) + ": " + c.name);
            const Reading r =
                importedAs(format, question("Capital of France?", {"Paris", "Lyon", c.lookalike, "Nice"}));
            EXPECT_TRUE(r.questions.empty()) << problemsOf(r);
            EXPECT_NE(problemsOf(r).find("skipped: "), std::string::npos) << problemsOf(r);
            EXPECT_NE(problemsOf(r).find("read"), std::string::npos) << problemsOf(r);
        }
    }
}

TEST(Lookalikes, BidirectionalAndControlCharactersAreRemovedWithAWarning) {
    const struct {
        const char* name;
        std::string stored;
        std::string imported;
        // True where the import must tell the user that it took something out. The zero-width
        // space goes without a word, and the non-joiner between two Arabic letters stays because
        // it changes how they are drawn.
        bool warned;
    } cases[] = {
        {"a right-to-left override", "Open \u202Egpj.exe", "Open gpj.exe", true},
        {"isolates and marks", "\u2067abc\u2069 \u200Fdef", "abc def", true},
        {"a C0 control", std::string("bell\x07 rung"), "bell rung", true},
        {"a zero-width space, unseen", "zero\u200Bwidth", "zerowidth", false},
        {"joiners that shape a script stay", "\u0645\u200C\u0627", "\u0645\u200C\u0627", false},
    };
    for (const Format format : kFormats) {
        for (const auto& c : cases) {
            // XML cannot hold a C0 control in any form.
            const bool xml = format == Format::MoodleXml || format == Format::Xlsx || format == Format::Ods;
            // The other four formats still run this case, since a C0 control can stand in plain
            // text.
            if (xml && c.stored.find('\x07') != std::string::npos) continue;
            SCOPED_TRACE(std::string(nameOf(format)) + ": " + c.name);
            const Reading r = importedAs(format, question(c.stored, {"a", "b", "c", "d"}));
            // This has to be an ASSERT, as the next line takes the first question and would read
            // past the end of an empty list.
            ASSERT_EQ(r.questions.size(), 1u) << problemsOf(r);
            EXPECT_EQ(r.questions[0].text, c.imported);
            // Two truths are compared, so the test fails when the warning is missing and also when
            // it comes uncalled for.
            EXPECT_EQ(problemsOf(r).find("held bidirectional controls or control characters") != std::string::npos,
                      c.warned)
                << problemsOf(r);
        }
    }
}

// With 1200 changed questions and a last message that counts 200 more, 1000 are named one by one
// and a single problem sums up the rest, which makes 1001 problems in all.
TEST(Lookalikes, QuestionsWhoseLookChangedAreNamedUpToABound) {
    std::string text;
    for (int i = 0; i < 1200; ++i) text += "Q\u202E" + std::to_string(i) + "?\n* a\n- b\n- c\n- d\n\n";
    const Reading r = readAs(Format::Text, text, kNoOptions);
    ASSERT_EQ(r.questions.size(), 1200u);
    // The bound limits the messages, not the work: the last question, far beyond those named, has
    // lost its override too.
    EXPECT_EQ(r.questions[1199].text, "Q1199?");
    EXPECT_EQ(r.problems.size(), Reading::kMostSkipsNamed + 1);
    EXPECT_EQ(r.problems.back().message,
              "and 200 more questions held bidirectional controls or control characters, removed too");
}

TEST(Lookalikes, CheckWarnsOfWhiteSpaceThatHidesText) {
    // What counts is white space inside the text. Four line breaks in a row leave three blank
    // lines and are warned of, two leave one blank line and pass, and tabs or breaks at the very
    // end pass as well.
    const struct {
        const char* name;
        std::string text;
        std::array<std::string, 4> answers;
        std::string says;  // empty: no warning of white space
    } cases[] = {
        {"a tab in the question", "Name\tthe capital", {"a", "b", "c", "d"}, "the question holds a tab"},
        {"blank lines in the question", "Look:\n\n\n\nWhich one?", {"a", "b", "c", "d"}, "a run of blank lines"},
        {"a tab in an answer", "Q?", {"a", "b\tB", "c", "d"}, "answer B holds a tab or a line break"},
        {"one blank line is a paragraph", "Look:\n\nWhich one?", {"a", "b", "c", "d"}, ""},
        {"blanks at the ends are not shown", "Q?\t\n\n\n", {"a\n", "b", "c", "d"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Problem> problems;
        checkQuiz({question(c.text, c.answers)}, false, nullptr, problems);
        std::string all;
        for (const Problem& p : problems) all += p.message + "\n";
        if (c.says.empty()) {
            // The quiet cases look for the words "empty room" rather than for an empty list, so
            // other warnings may still come. The phrase here has to follow any change to the
            // wording of the warning.
            EXPECT_EQ(all.find("empty room"), std::string::npos) << all;
        } else {
            EXPECT_NE(all.find(c.says), std::string::npos) << all;
        }
    }
}

// Folding turns compatible forms into plain letters, lowers the case, drops characters that take
// no room and trims the ends. Accents stay, so "Zoë" and "Zoe" may be two answers of one question.
TEST(Lookalikes, ComparisonFoldsWhatReadsTheSame) {
    EXPECT_EQ(foldForComparison("\uFF30\uFF41\uFF52\uFF49\uFF53"), "paris");
    EXPECT_EQ(foldForComparison("\uFB01ne"), "fine");  // a ligature
    EXPECT_EQ(foldForComparison(" Pa\u00ADris\u200B "), "paris");
    EXPECT_NE(foldForComparison("Zoë"), foldForComparison("Zoe"));  // a letter of its own stays one
}

}  // namespace
}  // namespace kelvoran::formats
