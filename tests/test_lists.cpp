// SPDX-License-Identifier: GPL-3.0-or-later
// Typed questions: plain text lists in the layouts teachers use, documents with automatic
// numbering, looks and tables, answer keys, what is skipped, and telling a list from the formats
// with fixed marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/documents/List.h"
#include "formats/documents/ListWords.h"
#include "tests/support/Said.h"

namespace kelvoran::formats {
namespace {

using documents::Block;
using documents::Document;
using documents::Look;
using documents::Paragraph;
using documents::Span;
using documents::TableRow;

// Streamed into the checks below, so that a failed one shows what the reader complained about and
// not just two numbers that differ.
std::string problemsOf(const Reading& r) { return test::said(r, "f"); }

// Keeps the wording of the skipped problems alone, in the order the reader reported them; warnings
// and errors are left out. Callers compare the whole list, so a kind that comes twice must be
// expected twice, as "question with no options" is for questions 3 and 4 of one case.
std::vector<std::string> kindsOf(const Reading& r) {
    std::vector<std::string> kinds;
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Skipped) kinds.push_back(wording(p.kind));
    return kinds;
}

// What a question must look like once read. The right answer is the option's place counted from 0
// and written as text, so B is "1" and D is "3", whatever letters, numbers or bullets the source
// used.
struct Expected {
    std::string text;
    std::array<std::string, 4> answers;
    std::string correct;
};

void expectQuestions(const Reading& r, const std::vector<Expected>& expected) {
    // The loop below indexes both lists by the same number, so a difference in size has to stop
    // here. ASSERT leaves this helper only: the test that called it goes on to its next check.
    ASSERT_EQ(r.questions.size(), expected.size()) << problemsOf(r);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("question " + std::to_string(i + 1));
        EXPECT_EQ(r.questions[i].text, expected[i].text);
        EXPECT_EQ(r.questions[i].answers, expected[i].answers);
        EXPECT_EQ(r.questions[i].correct, expected[i].correct);
        // Questions are numbered anew by their place among those kept, not by their label in the
        // source. Where questions 1 to 7 of a list are skipped, the one labelled 8 comes out as
        // number 1.
        EXPECT_EQ(r.questions[i].qno, std::to_string(i + 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Plain text: one layout a case, each a small list with the questions it must give.

struct TextCase {
    // Shown by PrintTo when a case fails, so it should say which layout the case is about.
    const char* name;
    std::string text;
    std::vector<Expected> questions;
    std::vector<std::string> skipped;  // kinds, in order
};
// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// TextCase. Without it a failing case would be printed as raw bytes, which do not tell one layout
// from another.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own: it exists to tie the test body below to the list of cases, each of
// which runs as a separate test.
class TextLayouts : public ::testing::TestWithParam<TextCase> {};

// Runs one layout through readList and checks three things: no error, the questions kept, and the
// kinds of what was left out. A skipped question is not an error, so a case that lists skipped
// kinds still has to pass the first check.
TEST_P(TextLayouts, GiveTheirQuestionsAndNameTheRest) {
    const TextCase& c = GetParam();
    const Reading r = readList(c.text);
    EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
    expectQuestions(r, c.questions);
    EXPECT_EQ(kindsOf(r), c.skipped) << problemsOf(r);
}

// The option texts most cases share. Their order matters: a right answer of "2" means gamma, and
// itemsWith() further down uses the same places for its marked option.
const std::array<std::string, 4> kAbcd{"alpha", "beta", "gamma", "delta"};

// An answer is looked up among its own question's options: В is third in А, Б, В, Г and gives "2",
// but in А, В, С, Д the third is С. In the key with a gap, entry 4 has no question, entry 2 comes
// twice and entry 3 names two letters, so One alone is kept. A key may count options from 1, so
// 1-4 gives question 1 the answer "3". One unmarked question among marked ones is skipped by
// itself; a list with no mark at all is an error, tested further down.
INSTANTIATE_TEST_SUITE_P(
    Lists, TextLayouts,
    ::testing::Values(
        TextCase{"numbered_NO_with_answer_lines",
                 "NO.1 Ben has 10$ and spends 40%.\nhow much is left?\nA. 4$\nB. 6$\nC. 3%\nD. 7$\nAnswer: B\n\n"
                 "NO.2 Second?\nA. alpha\nB. beta\nC. gamma\nD. delta\nAnswer: A\n",
                 {{"Ben has 10$ and spends 40%.\nhow much is left?", {"4$", "6$", "3%", "7$"}, "1"},
                  {"Second?", kAbcd, "0"}},
                 {}},
        TextCase{"label_alone_then_the_stem_options_heading_and_explanation",
                 "//QZ1.1) \n------------ is not a keyword in C.\n\nOptions \nA. return \nB. break \nC. extern \n"
                 "D. function \n\nCorrect Answer : D\n\nExplanation :\n\"function\" is no keyword.\n"
                 "-------------------\n//QZ1.2)\n\nWhich is right?\nOptions\nA.alpha\nB. beta\nC. gamma\nD. delta\n"
                 "Correct Answer : b\n",
                 {{"------------ is not a keyword in C.", {"return", "break", "extern", "function"}, "3"},
                  {"Which is right?", kAbcd, "1"}},
                 {}},
        TextCase{
            "star_before_and_after_the_option_and_a_star_inside_code",
            "1. Which directive repeats?\na) <li *ngIf=\"x\">\nb) <li *ngFor=\"let x of xs\"> *\nc) int *p\n"
            "d) none\n\n2. Sum?\na) 6\nb) 1\n*c) 5\nd) 4\n",
            {{"Which directive repeats?", {"<li *ngIf=\"x\">", "<li *ngFor=\"let x of xs\">", "int *p", "none"}, "1"},
             {"Sum?", {"6", "1", "5", "4"}, "2"}},
            {}},
        TextCase{"question_labels_of_every_kind",
                 "1) one?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: a\n"
                 "Q2. two?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: b\n"
                 "Question 3\nthree?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: c\n"
                 "Câu 4: bốn?\nA. alpha\nB. beta\nC. gamma\nD. delta\nĐáp án: D\n"
                 "(5) five?\n(A) alpha\n(B) beta\n(C) gamma\n(D) delta\nAns: (B)\n"
                 "Question: six?\n(A). alpha\n(B). beta\n(C). gamma\n(D). delta\nCorrect: C\n",
                 {{"one?", kAbcd, "0"},
                  {"two?", kAbcd, "1"},
                  {"three?", kAbcd, "2"},
                  {"bốn?", kAbcd, "3"},
                  {"five?", kAbcd, "1"},
                  {"six?", kAbcd, "2"}},
                 {}},
        TextCase{"unnumbered_paragraph_followed_by_options",
                 "Answer the questions below.\n\nWhat is the capital of France?\nA) Paris\nB) Rome\nC) Madrid\nD) "
                 "Berlin\nANSWER: A\nAnd of Italy?\nA) Paris\nB) Rome\nC) Madrid\nD) Berlin\nAnswer B\n",
                 {{"What is the capital of France?", {"Paris", "Rome", "Madrid", "Berlin"}, "0"},
                  {"And of Italy?", {"Paris", "Rome", "Madrid", "Berlin"}, "1"}},
                 {}},
        TextCase{"cyrillic_letters_in_both_alphabets",
                 "1. Первый?\nА) alpha\nБ) beta\nВ) gamma\nГ) delta\nОтвет: В\n"
                 "2. Второй?\nА) alpha\nВ) beta\nС) gamma\nД) delta\nОТВЕТ: С\n"
                 "3. Третий?\nА) alpha\nВ) beta\nС) gamma\nД) delta\nОтвет: B\n",
                 {{"Первый?", kAbcd, "2"}, {"Второй?", kAbcd, "2"}, {"Третий?", kAbcd, "1"}},
                 {}},
        TextCase{"options_packed_on_one_line",
                 "1. Where does Maven look first?\nA. Local B. Remote C. Maven Central D. Maven Local\nAnswer: D\n"
                 "2. Pick one? a) alpha b) beta c) gamma d) delta\nans-c\n\nAnd this one, not numbered?\n"
                 "A) alpha B) beta C) gamma D) delta\nAnswer: B\n",
                 {{"Where does Maven look first?", {"Local", "Remote", "Maven Central", "Maven Local"}, "3"},
                  {"Pick one?", kAbcd, "2"},
                  {"And this one, not numbered?", kAbcd, "1"}},
                 {}},
        TextCase{"a_stem_over_several_lines_keeps_its_line_breaks",
                 "1. What does this print?\nint x = 5;\nprintf(\"%d\", x);\na) 5\nb) x\nc) nothing\nd) an error\n"
                 "Answer: a\n",
                 {{"What does this print?\nint x = 5;\nprintf(\"%d\", x);", {"5", "x", "nothing", "an error"}, "0"}},
                 {}},
        TextCase{"the_answer_by_the_option_s_text_or_number",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: Gamma\n"
                 "2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: Option D\n"
                 "3. Three?\na) alpha\nb) beta\nc) gamma\nd) delta\nCorrect answer: 2\n",
                 {{"One?", kAbcd, "2"}, {"Two?", kAbcd, "3"}, {"Three?", kAbcd, "1"}},
                 {}},
        TextCase{"answer_words_of_other_languages",
                 "1. a?\na) alpha\nb) beta\nc) gamma\nd) delta\nRéponse : B\n"
                 "2. b?\na) alpha\nb) beta\nc) gamma\nd) delta\nRespuesta: c\n"
                 "3. c?\na) alpha\nb) beta\nc) gamma\nd) delta\nResposta: D\n"
                 "4. d?\na) alpha\nb) beta\nc) gamma\nd) delta\nAntwort: A\n"
                 "5. e?\na) alpha\nb) beta\nc) gamma\nd) delta\nCevap: B\n"
                 "6. f?\na) alpha\nb) beta\nc) gamma\nd) delta\nJawaban: C\n"
                 "7. g?\na) alpha\nb) beta\nc) gamma\nd) delta\n答案：D\n",
                 {{"a?", kAbcd, "1"},
                  {"b?", kAbcd, "2"},
                  {"c?", kAbcd, "3"},
                  {"d?", kAbcd, "0"},
                  {"e?", kAbcd, "1"},
                  {"f?", kAbcd, "2"},
                  {"g?", kAbcd, "3"}},
                 {}},
        TextCase{"an_answer_key_after_the_questions",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n"
                 "3. Three?\na) alpha\nb) beta\nc) gamma\nd) delta\n\nAnswer Key\n1. C\n2-A\n3) b\n",
                 {{"One?", kAbcd, "2"}, {"Two?", kAbcd, "0"}, {"Three?", kAbcd, "1"}},
                 {}},
        TextCase{"an_answer_key_with_no_heading",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n"
                 "\n1. d\n2. b\n",
                 {{"One?", kAbcd, "3"}, {"Two?", kAbcd, "1"}},
                 {}},
        TextCase{"an_answer_key_by_option_numbers_packed_on_a_line",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n"
                 "Ans:\n1-4 2-1\n",
                 {{"One?", kAbcd, "3"}, {"Two?", kAbcd, "0"}},
                 {}},
        TextCase{"an_answer_key_with_a_gap_and_a_question_named_twice",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n"
                 "3. Three?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswers\n1. C\n2. A\n2. B\n4. D\n3. a and b\n",
                 {{"One?", kAbcd, "2"}},
                 {"answer key entry with no question", "question the answer key names twice",
                  "question with several right answers"}},
        TextCase{"questions_that_are_not_four_options_with_one_right",
                 "1. Five?\na) 1\nb) 2\nc) 3\nd) 4\ne) 5\nAnswer: e\n"
                 "2. The Earth is round.\n*a) True\nb) False\n"
                 "3. Name the capital of France.\nAnswer: Paris\n"
                 "4. Write an essay.\n____\n"
                 "5. Three?\na) 1\nb) 2\n*c) 3\n"
                 "6. Two right?\n[ ] 1\n[*] 2\n[*] 3\n[ ] 4\n"
                 "7. Which?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: F\n"
                 "8. Good?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: B\n",
                 {{"Good?", kAbcd, "1"}},
                 {"question with 5 answers", "true/false question", "question with no options",
                  "question with no options", "question with 3 answers", "question with several right answers",
                  "question whose answer names no option"}},
        TextCase{"an_unmarked_question_among_marked_ones_is_named",
                 "1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n"
                 "Answer: b\n",
                 {{"Two?", kAbcd, "1"}},
                 {"question with no right answer"}}));

// Marks read off a line, and prose that must not be taken for one.
TEST(ListMarks, AreReadWhereTheyAreAndNotInProse) {
    using namespace lists;
    // A line together with which of the three readers should claim it. Each line goes to all
    // three, so a false here is checked as strictly as a true.
    struct Mark {
        const char* text;
        bool question, option, answer;
    };
    // The prose lines are close to real marks on purpose. "1.5 is a number" has a digit right
    // after the dot, "e.g. this one" starts like an option e, and "Answer the questions below."
    // begins with an answer word but gives no answer. Loosening a rule to accept a new layout is
    // most likely to break one of these.
    for (const Mark& m : {
             Mark{"1. Which?", true, false, false},
             Mark{"Q.12) Which?", true, false, false},
             Mark{"NO.3 Which?", true, false, false},
             Mark{"Вопрос 4. Какой?", true, false, false},
             Mark{"1.5 is a number", false, false, false},
             Mark{"2024 was a year", false, false, false},
             Mark{"Note: read carefully", false, false, false},
             Mark{"No: not this one", false, false, false},
             Mark{"b) beta", false, true, false},
             Mark{"(C). gamma", false, true, false},
             Mark{"*d) delta", false, true, false},
             Mark{"e.g. this one", false, false, false},
             Mark{"A.B. Smith wrote it", false, false, false},
             Mark{"Answer: B", false, false, true},
             Mark{"answer - option d", false, false, true},
             Mark{"Answer the questions below.", false, false, false},
             Mark{"Answers may vary", false, false, false},
             Mark{"Correct the sentence: he go home", false, false, false},
             Mark{"Keys to success", false, false, false},
         }) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(questionLabel(m.text).has_value(), m.question);
        const auto o = optionMark(m.text);  // "Q.12)": an option only where a Q is due
        // A mark flagged tight does not count as an option here, even though optionMark returned
        // it. The flag must be tested after has_value(), since there is nothing to read it from
        // otherwise.
        EXPECT_EQ(o.has_value() && !o->tight, m.option);
        // A result whose value is empty is counted as no answer, so the test asks for both the
        // answer word and something after it.
        const auto a = answerLine(m.text);
        EXPECT_EQ(a.has_value() && !a->value.empty(), m.answer);
    }
}

// The two ways a file gives no bank, each said once for the whole file.
TEST(Lists, AFileThatMarksNoRightAnswerSaysSoOnce) {
    // Both questions are sound apart from the missing answer. Where another question is marked,
    // such a question is skipped by name; where none is, the reader must give one error for the
    // file and not a skip for each question.
    const Reading r =
        readList("1. One?\na) alpha\nb) beta\nc) gamma\nd) delta\n\n2. Two?\na) alpha\nb) beta\nc) gamma\nd) delta\n");
    // One problem exactly, not one for each question. It is an ASSERT because the checks below
    // read the first problem.
    ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
    EXPECT_EQ(r.problems[0].severity, Severity::Error);
    EXPECT_NE(r.problems[0].message.find("no question marks its right answer"), std::string::npos);
    // The message also has to show how an answer is marked, with "Answer: B" as its example.
    EXPECT_NE(r.problems[0].message.find("Answer: B"), std::string::npos);
    EXPECT_TRUE(r.questions.empty());
}

// Numbers and bullets alone must not make a list of questions. The second text has three numbered
// lines without options, and the third has a numbered heading and three bullets; in both the
// reader has to refuse the whole file, not skip its items one after another.
TEST(Lists, NotesAndTasksAreNotAQuestionFile) {
    for (const std::string text : {
             "Meeting notes\n\nWe talked about the budget and the plan.\nThe next meeting is on Monday.\n",
             "Tasks for the week:\n1. Read chapter two.\n2. Write a summary.\n3. Hand it in on Friday.\n",
             "1. History\nThe war ended in 1954.\n\nKey points\n• the treaty\n• the border\n• the vote\n",
         }) {
        SCOPED_TRACE(text);
        const Reading r = readList(text);
        // Exactly one problem also proves that the numbered lines were not reported as questions
        // without options.
        ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
        EXPECT_EQ(r.problems[0].severity, Severity::Error);
        EXPECT_NE(r.problems[0].message.find("not a question file"), std::string::npos) << r.problems[0].message;
    }
}

TEST(Lists, SkipsAndAnswersNameTheirLines) {
    // Lines count from 1 and blank ones count too: "Intro" is 1, the blank 2 and "1. Five?" 3. Its
    // five options and answer fill 4 to 9, so "2. Which?" is 10, its options are 11 to 14 and its
    // answer is 15.
    const Reading r = readList(
        "Intro\n\n1. Five?\na) 1\nb) 2\nc) 3\nd) 4\ne) 5\nAnswer: e\n"
        "2. Which?\na) alpha\nb) beta\nc) gamma\nd) delta\nAnswer: F\n");
    ASSERT_EQ(r.problems.size(), 2u) << problemsOf(r);
    // A problem carries the line where its question starts, not the line where the trouble was
    // found.
    EXPECT_EQ(r.problems[0].line, 3);
    EXPECT_EQ(r.problems[1].line, 10);
    // For an answer that names no option the message adds what the line number leaves out: the
    // answer's own line and the text it held.
    EXPECT_NE(r.problems[1].message.find("line 15"), std::string::npos) << r.problems[1].message;
    EXPECT_NE(r.problems[1].message.find("\"F\""), std::string::npos) << r.problems[1].message;
}

// A long list is read in parts; what it gives is what the whole of it gives as one document.
TEST(Lists, ALongListReadsAsOneDocument) {
    std::string text;
    // Collects the answers of the odd questions and is added after the last question, so half of
    // the list gets its answers from the far end of the text.
    std::string key = "Answers\n";
    Document whole;
    for (int i = 1; i <= 1500; ++i) {
        const std::string n = std::to_string(i);
        text += n + ". Question " + n + "?\n";
        if (i % 3 == 0) {
            text += "Please note:\n\n";  // a blank inside a question, where no part may end
        }
        for (char c : std::string("abcd")) text += std::string(1, c) + ") option " + c + n + "\n";
        // Even questions carry their own answer, as a letter at place i % 4: question 2 says
        // "Answer: c" and question 6 the same. Odd ones end with a blank line and wait for the
        // key.
        text += i % 2 == 0 ? "Answer: " + std::string(1, static_cast<char>('a' + i % 4)) + "\n\n" : "\n";
        // The key counts options from 1, hence the 1 added: question 3 is written as "3-4", which
        // is place 3 counted from 0. So odd and even questions alike have their right answer at i
        // % 4.
        if (i % 2 == 1) key += n + "-" + std::to_string(1 + i % 4) + "\n";
    }
    // The key comes last, so answers read in the final part have to reach questions read in the
    // first one.
    text += key;
    long line = 0;
    // Builds the document from the very lines of the text, one unformatted paragraph a line and
    // numbered from 1, so that any difference between the two readings comes from reading in parts
    // and not from the input.
    for (const Line& l : splitLines(text)) {
        Block b;
        b.paragraph.line = ++line;
        b.paragraph.spans.push_back({std::string(l.text), {}});
        whole.blocks.push_back(std::move(b));
    }
    const Reading inParts = readList(text);
    const Reading asOne = readDocumentQuestions(whole);
    // Guards the test itself, which proves nothing on a short list. The questions take 9,750
    // lines, the notes with their blanks 1,000 and the key 751, about 11,500 together; cutting the
    // number of questions may fall below the limit.
    EXPECT_GT(line, 8192);
    // Both counts are checked before the loop, which reads the two lists side by side up to 1,500.
    ASSERT_EQ(inParts.questions.size(), 1500u) << problemsOf(inParts);
    ASSERT_EQ(asOne.questions.size(), 1500u) << problemsOf(asOne);
    for (std::size_t i = 0; i < 1500; ++i) {
        // Agreement between the readings is not enough, as both could be wrong in the same way, so
        // the next check works out the right answer by itself.
        EXPECT_TRUE(inParts.questions[i].sameRow(asOne.questions[i])) << i;
        // Here i counts from 0, so question i + 1 has its answer at (i + 1) % 4: the first gives
        // "1" and the fourth "0".
        EXPECT_EQ(inParts.questions[i].correct, std::to_string((i + 1) % 4)) << i;
    }
    // No key entry may be left without its question, and no question may be reported as unmarked
    // because its answer came in a later part.
    EXPECT_TRUE(inParts.problems.empty()) << problemsOf(inParts);
}

TEST(Lists, BytesThatAreNoTextAreOneError) {
    // The length of 18 is given because the text holds a zero byte, where a string built from the
    // bare literal would end. It counts the zero and the last line break, and has to change with
    // the text.
    const Reading r = readList(std::string("1. One?\na) x\0b) y\n", 18));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].severity, Severity::Error);
}

// ---------------------------------------------------------------------------------------------
// Documents: paragraphs with automatic labels and looks, and tables.

Look bold() { return Look{true, false, false, {}, {}}; }
// The fourth field of a Look is the colour of the text and the fifth its highlight. Leaving both
// empty, as bold() does, means no colour and no highlight of its own.
Look red() { return Look{false, false, false, "FF0000", {}}; }
Look yellow() { return Look{false, false, false, {}, "yellow"}; }
// Shares its highlight with yellow() and differs in colour alone, for the case where the whole
// question is highlighted and the right option is also red.
Look yellowRed() { return Look{false, false, false, "FF0000", "yellow"}; }

// Builds a paragraph as a document reader would hand it over, with the automatic label apart from
// the text. The counter is static, so lines keep rising over the calls of all cases: they do not
// start at 1 in a document, and no test here should rely on their value.
Block paragraph(std::vector<Span> spans, std::string label = {}, int level = 0) {
    static long line = 0;
    Block b;
    b.paragraph.spans = std::move(spans);
    b.paragraph.label = std::move(label);
    b.paragraph.level = level;
    b.paragraph.line = ++line;
    return b;
}
// The short form for text in one look. Callers that need a look or several pieces write
// std::vector<Span> out in full, which picks the overload above.
Block paragraph(std::string text, std::string label = {}, int level = 0) {
    return paragraph(std::vector<Span>{{std::move(text), {}}}, std::move(label), level);
}

// Builds one table row, each cell given as its pieces of text. Rows count their lines apart from
// paragraphs, from 1001 on, so in a document with both the numbers do not follow the order of the
// blocks.
Block row(std::vector<std::vector<Span>> cells, bool first = false) {
    static long line = 1000;
    Block b;
    b.kind = Block::Kind::TableRow;
    b.row.line = ++line;
    // Tells where a table begins, as the rows stand among the other blocks with nothing around
    // them. The first row of each table in the cases passes true; leaving it out would join that
    // row to whatever table came before.
    b.row.firstOfTable = first;
    for (auto& c : cells) {
        Paragraph p;
        p.spans = std::move(c);
        p.line = b.row.line;
        // A cell is a list of paragraphs, here always one. An empty cell, written {}, still gets a
        // paragraph, but one with no text in it, so the columns after it keep their places.
        b.row.cells.push_back({std::move(p)});
    }
    return b;
}

// The counterpart of TextCase for input that is already split into blocks. The skipped kinds are
// again in the order they are reported.
struct DocumentCase {
    const char* name;
    std::vector<Block> blocks;
    std::vector<Expected> questions;
    std::vector<std::string> skipped;
};
// Needed next to the one for TextCase, since GoogleTest picks the function by the exact type of
// the case.
void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class DocumentLayouts : public ::testing::TestWithParam<DocumentCase> {};

// Makes the same three checks as the plain text test but enters at readDocumentQuestions, so
// labels, looks and tables reach the reader directly, without any file being opened.
TEST_P(DocumentLayouts, GiveTheirQuestionsAndNameTheRest) {
    const DocumentCase& c = GetParam();
    const Reading r = readDocumentQuestions(Document{c.blocks});
    EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
    expectQuestions(r, c.questions);
    EXPECT_EQ(kindsOf(r), c.skipped) << problemsOf(r);
}

// Four options as automatic items, the one at `right` in `look`.
std::vector<Block> itemsWith(int right, Look look, std::string label = "•", int level = 0, Look others = {}) {
    std::vector<Block> blocks;
    // The same label goes on all four items, so a case that passes "a)" gives four options
    // labelled "a)". The reader has to go by their order and not by their letters. A right of -1
    // matches no item and leaves all four in the look of the others.
    for (int i = 0; i < 4; ++i)
        blocks.push_back(paragraph(std::vector<Span>{{kAbcd[static_cast<std::size_t>(i)], i == right ? look : others}},
                                   label, level));
    return blocks;
}

// Lets a case mix single paragraphs with the four items of itemsWith(), by putting the parts one
// after another into one list of blocks.
std::vector<Block> joined(std::vector<std::vector<Block>> parts) {
    std::vector<Block> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A look marks an answer only where it sets an option apart. With question and options all yellow,
// the one that is also red wins; red on alpha and bold on gamma are two marks, so that question is
// skipped; one bold word inside an option is no mark. In tables the header decides: a column for
// the right answer followed by three others gives places that rotate by row, "0" for One?, then
// "1", "2" and "3", so the right answer is not first each time.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentLayouts,
    ::testing::Values(
        DocumentCase{"automatic_numbering_for_questions_and_options",
                     joined({{paragraph("One?", "1.", 0)},
                             {paragraph("alpha", "a)", 1), paragraph("beta", "b)", 1), paragraph("gamma", "c)", 1),
                              paragraph("delta", "d)", 1)},
                             {paragraph("Answer: c")},
                             {paragraph("Two?", "2.", 0)},
                             {paragraph("alpha", "a)", 1), paragraph("beta", "b)", 1), paragraph("gamma", "c)", 1),
                              paragraph("delta", "d)", 1)},
                             {paragraph("ANSWER: A")}}),
                     {{"One?", kAbcd, "2"}, {"Two?", kAbcd, "0"}},
                     {}},
        DocumentCase{"automatic_questions_with_options_typed_by_hand",
                     joined({{paragraph("One?", "1.", 0), paragraph("A. alpha"), paragraph("B. beta"),
                              paragraph("C. gamma"), paragraph("D. delta"), paragraph("Answer: D")},
                             {paragraph("Two?", "2.", 0), paragraph("A. alpha"), paragraph("B. beta"),
                              paragraph("C. gamma"), paragraph("D. delta"), paragraph("Answer: B")}}),
                     {{"One?", kAbcd, "3"}, {"Two?", kAbcd, "1"}},
                     {}},
        DocumentCase{"options_that_begin_with_the_word_answer",
                     {paragraph("Which of these is the answer to question 1?", "1.", 0),
                      paragraph("Answer A1", "A)", 1), paragraph(std::vector<Span>{{"Answer B1", yellow()}}, "B)", 1),
                      paragraph("Answer C1", "C)", 1), paragraph("Answer D1", "D)", 1), paragraph("")},
                     {{"Which of these is the answer to question 1?", {"Answer A1", "Answer B1", "Answer C1", "Answer D1"},
                       "1"}},
                     {}},
        DocumentCase{"the_option_in_another_colour",
                     joined({{paragraph("Which one?")}, itemsWith(2, red()), {paragraph("And this?")},
                             itemsWith(0, bold())}),
                     {{"Which one?", kAbcd, "2"}, {"And this?", kAbcd, "0"}},
                     {}},
        DocumentCase{"highlight_the_whole_question_shares_is_no_mark",
                     joined({{paragraph(std::vector<Span>{{"Which one?", yellow()}})},
                             itemsWith(3, yellowRed(), "1.", 0, yellow())}),
                     {{"Which one?", kAbcd, "3"}},
                     {}},
        DocumentCase{"a_mark_on_the_letter_only_or_the_text_only",
                     joined({{paragraph("One?", "1.", 0), paragraph("a) alpha"),
                              paragraph(std::vector<Span>{{"b)", yellow()}, {" beta", {}}}), paragraph("c) gamma"),
                              paragraph("d) delta")},
                             {paragraph("Two?", "2.", 0), paragraph("a) alpha"), paragraph("b) beta"),
                              paragraph(std::vector<Span>{{"c) ", {}}, {"gamma", bold()}}), paragraph("d) delta")}}),
                     {{"One?", kAbcd, "1"}, {"Two?", kAbcd, "2"}},
                     {}},
        DocumentCase{"two_marked_options_or_a_word_in_bold_or_none",
                     joined({{paragraph("One?", "1.", 0)},
                             {paragraph(std::vector<Span>{{"alpha", red()}}, "a)", 1), paragraph("beta", "b)", 1),
                              paragraph(std::vector<Span>{{"gamma", bold()}}, "c)", 1), paragraph("delta", "d)", 1)},
                             {paragraph("Two?", "2.", 0)},
                             {paragraph(std::vector<Span>{{"the ", {}}, {"first", bold()}, {" one", {}}}, "a)", 1),
                              paragraph("beta", "b)", 1), paragraph("gamma", "c)", 1), paragraph("delta", "d)", 1)},
                             {paragraph("Three?", "3.", 0)},
                             itemsWith(1, red(), "a)", 1)}),
                     {{"Three?", kAbcd, "1"}},
                     {"question with several right answers", "question with no right answer"}},
        DocumentCase{"options_in_a_table_under_a_numbered_list_of_statements",
                     {paragraph("QUESTION 1"), paragraph("Which are true?", "1.", 0),
                      paragraph("trees are deep", "1.", 1), paragraph("trees are wide", "2.", 1),
                      paragraph("trees are green", "3.", 1), paragraph("trees are old", "4.", 1), paragraph(""),
                      row({{}, {}, {{"1 and 2", {}}}}, true), row({{}, {}, {{"1 and 3", yellow()}}}),
                      row({{}, {}, {{"2 and 3", {}}}}), row({{}, {}, {{"3 and 4", {}}}}), paragraph("1 points")},
                     {{"Which are true?\n1. trees are deep\n2. trees are wide\n3. trees are green\n4. trees are old",
                       {"1 and 2", "1 and 3", "2 and 3", "3 and 4"},
                       "1"}},
                     {}},
        DocumentCase{"statements_typed_by_hand_and_a_data_table_in_the_question",
                     {paragraph("QUESTION 1"), paragraph("Which reasons hold?", "1.", 0),
                      paragraph("1. features may not be relevant"), paragraph("2. features may repeat"),
                      row({{}, {}, {{"only 1", {}}}}, true), row({{}, {}, {{"only 2", yellow()}}}),
                      row({{}, {}, {{"both", {}}}}), row({{}, {}, {{"neither", {}}}}), paragraph("QUESTION 2"),
                      paragraph("Given the errors below:", "1.", 0), row({{{"H", {}}}, {{"TE", {}}}}, true),
                      row({{{"1", {}}}, {{"105", {}}}}), paragraph("Which H is best?", "2.", 0), paragraph("", "3.", 0),
                      row({{}, {}, {{"1", {}}}}, true), row({{}, {}, {{"2", {}}}}), row({{}, {}, {{"4", yellow()}}}),
                      row({{}, {}, {{"3", {}}}})},
                     {{"Which reasons hold?\n1. features may not be relevant\n2. features may repeat",
                       {"only 1", "only 2", "both", "neither"},
                       "1"},
                      {"Given the errors below:\nH | TE\n1 | 105\nWhich H is best?", {"1", "2", "4", "3"}, "2"}},
                     {}},
        DocumentCase{"a_star_after_a_no_break_space_and_bullets_typed_by_hand",
                     {paragraph("18. Which guards the routes? \xE2\x80\xA2 Guards\xC2\xA0*"),
                      paragraph("\xE2\x80\xA2 Module"), paragraph("\xE2\x80\xA2 Component"),
                      paragraph("\xE2\x80\xA2 Router")},
                     {{"Which guards the routes?", {"Guards", "Module", "Component", "Router"}, "0"}},
                     {}},
        DocumentCase{"a_table_of_questions_read_as_a_sheet",
                     {paragraph("Test"), row({{{"Question", {}}}, {{"Option A", {}}}, {{"Option B", {}}},
                                              {{"Option C", {}}}, {{"Option D", {}}}, {{"Correct", {}}}},
                                             true),
                      row({{{"One?", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}, {{"delta", {}}}, {{"C", {}}}}),
                      row({{{"Two?", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}, {{"", {}}}, {{"A", {}}}})},
                     {{"One?", kAbcd, "2"}},
                     {"question with 3 answers"}},
        DocumentCase{"a_table_of_the_right_answer_and_three_others",
                     {paragraph("TEST MATERIALLARI"),
                      row({{{"\xE2\x84\x96", {}}}, {{"Savol", {}}}, {{"To\xE2\x80\x99g\xE2\x80\x99ri javob", {}}},
                           {{"Qo\xE2\x80\x99shimcha javob", {}}}, {{"Qo\xE2\x80\x99shimcha javob", {}}},
                           {{"Qo'shimcha  javob", {}}}},
                          true),
                      row({{}, {{"One?", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}, {{"delta", {}}}}),
                      row({{}, {{"Two?", {}}}, {{"beta", {}}}, {{"alpha", {}}}, {{"gamma", {}}}, {{"delta", {}}}}),
                      row({{}, {{"Three?", {}}}, {{"gamma", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"delta", {}}}}),
                      row({{}, {{"Four?", {}}}, {{"delta", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}}),
                      row({{}, {{"Five?", {}}}, {{"", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}})},
                     {{"One?", kAbcd, "0"}, {"Two?", kAbcd, "1"}, {"Three?", kAbcd, "2"}, {"Four?", kAbcd, "3"}},
                     {"question with 3 answers"}},
        DocumentCase{"an_answer_key_by_the_list_s_numbers",
                     joined({{paragraph("MCQ")},
                             {paragraph("One", "1.", 0)},
                             itemsWith(-1, {}, "a.", 1),
                             {paragraph("Two", "2.", 0)},
                             itemsWith(-1, {}, "a.", 1),
                             {paragraph("Three", "3.", 0)},
                             itemsWith(-1, {}, "a.", 1),
                             {paragraph(""), paragraph("Ans:"), paragraph("1-4"), paragraph("2-1"),
                              paragraph("3-1 and 2.")}}),
                     {{"One", kAbcd, "3"}, {"Two", kAbcd, "0"}},
                     {"question with several right answers"}},
        DocumentCase{"a_question_that_needs_a_picture",
                     joined({{paragraph("Which shape is shown?", "1.", 0)},
                             {[] {
                                 // A paragraph with no text that only says what it needs. It
                                 // stands between the question and its options, and the question
                                 // must be skipped for it although its four options and its answer
                                 // are complete: without the picture it cannot be answered.
                                 Block b = paragraph("");
                                 b.paragraph.needs = "a picture (image1.png)";
                                 return b;
                             }()},
                             itemsWith(-1, {}, "a)", 1),
                             {paragraph("Answer: b"), paragraph("Next?", "2.", 0)},
                             itemsWith(-1, {}, "a)", 1),
                             {paragraph("Answer: d")}}),
                     {{"Next?", kAbcd, "3"}},
                     {"question with a picture or sound"}}));

TEST(Documents, FormattingTheWholeDocumentSharesMarksNothing) {
    // Question and options are bold throughout, the option at place 0 included, so it looks like
    // its neighbours. Taking any bold option for a mark would find four right answers in each
    // question.
    const Reading r = readDocumentQuestions(Document{joined({{paragraph(std::vector<Span>{{"One?", bold()}}, "1.", 0)},
                                                             itemsWith(0, bold(), "a)", 1, bold()),
                                                             {paragraph(std::vector<Span>{{"Two?", bold()}}, "2.", 0)},
                                                             itemsWith(0, bold(), "a)", 1, bold())})});
    // The result is the one error for a file without marks, not two skipped questions.
    ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
    EXPECT_NE(r.problems[0].message.find("no question marks its right answer"), std::string::npos);
}

TEST(Documents, NotesWithHeadingsAndBulletsAreNotAQuestionFile) {
    // This is the shape closest to a real list: a numbered heading followed by four bullets,
    // exactly as many as a question has options. The bullets come without any mark, and the
    // headings must not be taken for questions.
    const Reading r = readDocumentQuestions(Document{joined({{paragraph("21/7/1954 – The accords")},
                                                             {paragraph("1. Background")},
                                                             {paragraph("After the battle the talks began.")},
                                                             {paragraph("2. What was agreed")},
                                                             itemsWith(-1, {}, "•", 0),
                                                             {paragraph("The conference decided the following:")},
                                                             itemsWith(-1, {}, "•", 0)})});
    ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
    EXPECT_NE(r.problems[0].message.find("not a question file"), std::string::npos) << problemsOf(r);
}

TEST(Documents, ATableWithAHeaderOfUnknownNamesIsNamed) {
    // The header has six columns, as a table of questions might, but none of its names is known,
    // so the reader cannot tell which column holds the right answer. The row below it is complete,
    // and still must not be guessed at.
    const Reading r = readDocumentQuestions(
        Document{{paragraph("Test"),
                  row({{{"Nr", {}}},
                       {{"Matn", {}}},
                       {{"Birinchi", {}}},
                       {{"Ikkinchi", {}}},
                       {{"Uchinchi", {}}},
                       {{"To'rtinchi", {}}}},
                      true),
                  row({{}, {{"One?", {}}}, {{"alpha", {}}}, {{"beta", {}}}, {{"gamma", {}}}, {{"delta", {}}}})}});
    // At least one and not exactly one, because the warning about the table is followed by an
    // error for the file, which hasErrors() looks for below.
    ASSERT_GE(r.problems.size(), 1u);
    // The warning has to come first, so that the reader of the messages learns of the table before
    // being told that the file gave no questions.
    EXPECT_EQ(r.problems[0].severity, Severity::Warning);
    EXPECT_NE(r.problems[0].message.find("is not read"), std::string::npos) << problemsOf(r);
    EXPECT_TRUE(r.hasErrors());
    EXPECT_TRUE(r.questions.empty());
}

// ---------------------------------------------------------------------------------------------
// Telling a list from the formats with fixed marks.

TEST(Lists, AreToldApartFromTheTextAndAikenFormats) {
    // A text and the format that guessFormat should pick for it, with a name for the trace since
    // the texts look much alike.
    struct Sniff {
        const char* name;
        std::string text;
        Format format;
    };
    // Several texts differ by little. Lettered options with an answer line are Aiken when the
    // question has no number and a list when it has one, while "- 6" and "* 5" under a question
    // stay the text format even if the question is numbered. The converter's example mixes "+",
    // "-" and "*" lines with lettered options and has to come out as a list.
    for (const Sniff& s : {
             Sniff{"numbered_with_answer_lines", "NO.1 One?\nA. x\nB. y\nC. z\nD. w\nAnswer: B\n", Format::List},
             Sniff{"a_converter_s_example_with_feedback_lines",
                   "1.  What is 2+3?\n... feedback\n+   right\n-   wrong\na)  6\nb)  1\n*c) 5\n\n2. Round?\n*a) True\n"
                   "b) False\n\n6. Who?\n*   Santa\n*   Santa Claus\n",
                   Format::List},
             Sniff{"options_packed_after_the_question", "1. Which? A. x B. y C. z D. w\n", Format::List},
             Sniff{"the_text_format", "What is 2+3?\n- 6\n* 5\n- 1\n- 4\n\nAnd 1+1?\n* 2\n- 3\n- 4\n- 5\n",
                   Format::Text},
             Sniff{"the_text_format_with_numbered_questions", "1. What is 2+3?\n- 6\n* 5\n- 1\n- 4\n", Format::Text},
             Sniff{"aiken", "What is 2+3?\nA. 6\nB. 5\nC. 1\nD. 4\nANSWER: B\n", Format::Aiken},
         }) {
        SCOPED_TRACE(s.name);
        const Guess g = guessFormat(s.text);
        // Checked before the star below reads it, since a guess may hold no format; reasonOf()
        // then tells why none was chosen.
        ASSERT_TRUE(g.format) << reasonOf(g);
        EXPECT_EQ(*g.format, s.format) << reasonOf(g);
    }
}

TEST(Lists, AreReadByName) {
    // The name has to lead to the format and the format back to the same name. An unknown name
    // would fail here as well, as an empty result does not equal Format::List.
    ASSERT_EQ(formatNamed("list"), Format::List);
    EXPECT_EQ(nameOf(Format::List), "list");
    // Goes through readAs, which is told the format, so this does not depend on guessFormat. The
    // answer d is the fourth option and so gives "3".
    const Reading r = readAs(Format::List, std::string("1. One?\na) x\nb) y\nc) z\nd) w\nAnswer: d\n"));
    ASSERT_EQ(r.questions.size(), 1u) << problemsOf(r);
    EXPECT_EQ(r.questions[0].correct, "3");
}

}  // namespace
}  // namespace kelvoran::formats
