// SPDX-License-Identifier: GPL-3.0-or-later
// Questions the quiz cannot play are left out and named, in the text and Aiken formats and for
// every input; lines that end with a carriage return alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banktool/Check.h"
#include "banktool/Report.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "tests/support/Said.h"

namespace kelvoran::formats {
namespace {

using namespace banktool;

std::string problemsOf(const Reading& r) { return test::said(r, "f"); }

// One question of interest among good ones: what becomes of it.
struct Case {
    const char* name;
    Format format;
    std::string source;
    Severity severity;
    long line;
    std::string kind;
    std::string message;
    std::size_t taken;  // questions read
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LeavesOut : public ::testing::TestWithParam<Case> {};

TEST_P(LeavesOut, TheQuestionWithItsReason) {
    const Case& c = GetParam();
    const Reading r = readAs(c.format, c.source);
    SCOPED_TRACE(problemsOf(r));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].severity, c.severity);
    EXPECT_EQ(r.problems[0].line, c.line);
    EXPECT_EQ(r.problems[0].severity == Severity::Skipped ? wording(r.problems[0].kind) : "", c.kind);
    EXPECT_NE(r.problems[0].message.find(c.message), std::string::npos) << r.problems[0].message;
    EXPECT_EQ(r.questions.size(), c.taken);
}

const std::string kGoodText = "Good?\n* a\n- b\n- c\n- d\n";
const std::string kGoodAiken = "Good?\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n";

INSTANTIATE_TEST_SUITE_P(
    TextAndAiken, LeavesOut,
    ::testing::Values(
        Case{"TextThreeAnswers", Format::Text, "Three?\n* a\n- b\n- c\n" + kGoodText, Severity::Skipped, 1,
             "question with 3 answers", "has 3 answers", 1},
        Case{"TextFiveAnswers", Format::Text, kGoodText + "Five?\n* a\n- b\n- c\n- d\n- e\n", Severity::Skipped, 6,
             "question with 5 answers", "has 5 answers", 1},
        Case{"TextTwoRight", Format::Text, "Sky?\n* Blue\n- Red\n* Azure\n- Green\n" + kGoodText, Severity::Skipped, 1,
             "question with several right answers", "a second right answer on line 4 (the first is on line 2)", 1},
        Case{"TextNoRight", Format::Text, "Fruit?\n- Carrot\n- Leek\n- Bean\n- Pea\n" + kGoodText, Severity::Skipped, 1,
             "question with no right answer", "no right answer", 1},
        Case{"TextAnswerFirst", Format::Text, "* stray\n" + kGoodText, Severity::Error, 1, "",
             "an answer comes before any question", 1},
        Case{"AikenThreeOptions", Format::Aiken, "Three?\nA) a\nB) b\nC) c\nANSWER: A\n\n" + kGoodAiken,
             Severity::Skipped, 1, "question with 3 answers", "has 3 options", 1},
        Case{"AikenFiveOptions", Format::Aiken, kGoodAiken + "\nFive?\nA) a\nB) b\nC) c\nD) d\nE) e\nANSWER: E\n",
             Severity::Skipped, 8, "question with 5 answers", "has 5 options", 1},
        Case{"AikenNoAnswerLine", Format::Aiken, "Lost?\nA. a\nB. b\nC. c\nD. d\n\n" + kGoodAiken, Severity::Error, 1,
             "", "no \"ANSWER:\" line", 1},
        Case{"AikenAnswerPastTheOptions", Format::Aiken, "Three?\nA) a\nB) b\nC) c\nANSWER: D\n", Severity::Error, 5,
             "", "the answer is \"D\"; it must be one letter of the options, A to C", 0},
        // Options numbered as Aiken does not number them: no options at all.
        Case{"AikenNumberedOptions", Format::Aiken, kGoodAiken + "\nNumbered?\n1) a\n2) b\nTrue: 1\n", Severity::Error,
             8, "", "no options lettered", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- shapes that read as questions ----------------------------------------------------------

TEST(Aiken, OptionsWithNoBlankAfterTheirMark) {
    const Reading r = readAiken(
        "Which is prime?\nA)4\nB.6\nC)9\nD.7\nANSWER: D\n\n"
        "X.509 is the name of what?\nA.a standard\nB)a road\nC) a star\nD. a car\nNUMBERING: abc\nANSWER: A\n");
    EXPECT_TRUE(r.problems.empty()) << problemsOf(r);
    ASSERT_EQ(r.questions.size(), 2u);
    EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"4", "6", "9", "7"}));
    EXPECT_EQ(r.questions[0].correct, "3");
    EXPECT_EQ(r.questions[1].text, "X.509 is the name of what?");
    EXPECT_EQ(r.questions[1].answers[0], "a standard");
}

// The slips a teacher makes typing Aiken by hand are forgiven: the answer line and its letter in
// either case, lowercase option letters, the option's mark copied after the answer's letter.
TEST(Aiken, TheSlipsOfTypingReadAsTheyWereMeant) {
    const struct {
        const char* name;
        std::string source;
        std::string correct;
    } cases[] = {
        {"lowercase answer letter", "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: c\n", "2"},
        {"answer word in any case", "Q?\nA. a\nB. b\nC. c\nD. d\nAnswer: D\n", "3"},
        {"both lowercase", "Q?\nA. a\nB. b\nC. c\nD. d\nanswer: b\n", "1"},
        {"lowercase options", "Q?\na. a\nb. b\nc. c\nd. d\nANSWER: B\n", "1"},
        {"lowercase options with brackets", "Q?\na) a\nb) b\nc) c\nd) d\nANSWER: a\n", "0"},
        {"mark after the letter", "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: A.\n", "0"},
        {"bracket after the letter", "Q?\nA) a\nB) b\nC) c\nD) d\nANSWER: C)\n", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readAiken(c.source + "\nNext?\nA. e\nB. f\nC. g\nD. h\nANSWER: A\n");
        EXPECT_TRUE(r.problems.empty()) << problemsOf(r);
        ASSERT_EQ(r.questions.size(), 2u) << problemsOf(r);
        EXPECT_EQ(r.questions[0].text, "Q?");
        EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"a", "b", "c", "d"}));
        EXPECT_EQ(r.questions[0].correct, c.correct);
    }
    // What is still no answer says so once, on the answer line.
    const struct {
        std::string answer;
        std::string says;
    } wrong[] = {
        {"ANSWER: E", "the answer is \"E\"; it must be one letter of the options, A to D"},
        {"Answer: AB", "the answer is \"AB\""},
        {"ANSWER: A..", "the answer is \"A..\""},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.answer);
        const Reading r = readAiken("Q?\nA. a\nB. b\nC. c\nD. d\n" + w.answer + "\n");
        ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
        EXPECT_EQ(r.problems[0].line, 6);
        EXPECT_NE(r.problems[0].message.find(w.says), std::string::npos) << r.problems[0].message;
    }
    // A question left without its answer line is told how to give it one.
    const Reading lost = readAiken("Q?\nA. a\nB. b\nC. c\nD. d\n\nNext?\nA. e\nB. f\nC. g\nD. h\nANSWER: A\n");
    ASSERT_EQ(lost.problems.size(), 1u) << problemsOf(lost);
    EXPECT_EQ(describe(lost.problems[0], "q.txt"),
              "q.txt:1: error: the question has no \"ANSWER:\" line after its options; write one, such as \"ANSWER: "
              "B\", after the last option");
}

// CR LF, LF, and a CR alone each end a line, in every text format.
TEST(LineEnds, ACarriageReturnAloneEndsALine) {
    const std::vector<Line> lines = splitLines("a\rb\r\nc\nd\r\re");
    std::vector<std::string> texts;
    std::vector<long> numbers;
    for (const Line& l : lines) {
        texts.emplace_back(l.text);
        numbers.push_back(l.number);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(numbers, (std::vector<long>{1, 2, 3, 4, 5, 6}));

    const struct {
        Format format;
        std::string source;
    } cases[] = {
        {Format::Text, "# old Mac\rOne?\r* a\r- b\r- c\r- d\r\rTwo?\r- e\r* f\r- g\r- h\r"},
        {Format::Aiken, "One?\rA. a\rB. b\rC. c\rD. d\rANSWER: A\r\rTwo?\rA. e\rB. f\rC. g\rD. h\rANSWER: B\r"},
        {Format::Gift, "// old Mac\rOne? {=a ~b ~c ~d}\r\rTwo? {~e =f ~g ~h}\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.format)));
        EXPECT_EQ(guessFormat(c.source).format, c.format);
        const Reading r = readAs(c.format, c.source);
        EXPECT_TRUE(r.problems.empty()) << problemsOf(r);
        ASSERT_EQ(r.questions.size(), 2u);
        EXPECT_EQ(r.questions[1].text, "Two?");
        EXPECT_EQ(r.questions[1].answers[3], "h");
        EXPECT_EQ(r.questions[1].correct, "1");
    }
    // An error names the line as an editor counts it.
    const Reading broken = readText("One?\r* a\r- b\r\xff\r");
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_EQ(broken.problems[0].line, 4);
}

// ---- what any reader takes but the quiz cannot play -----------------------------------------

TEST(SkipUnplayable, ARightAnswerThatReadsLikeAnotherIsLeftOut) {
    Reading r = readText(
        "Same?\n* Paris\n- Lyon\n-  paris \n- Nice\n"
        "All dots?\n* .\n- .\n- .\n- .\n"
        "Two wrong ones alike?\n* Paris\n- Lyon\n- lyon\n- Nice\n");
    ASSERT_TRUE(r.problems.empty()) << problemsOf(r);
    skipUnplayable(r);
    ASSERT_EQ(r.problems.size(), 2u) << problemsOf(r);
    EXPECT_EQ(r.problems[0].line, 1);
    EXPECT_EQ(r.problems[0].severity, Severity::Skipped);
    EXPECT_NE(r.problems[0].message.find("the right answer A reads the same as answer C (\"paris\")"),
              std::string::npos)
        << r.problems[0].message;
    EXPECT_EQ(r.problems[1].line, 6);
    // Two wrong answers alike still let the right one be found: the check warns of them.
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].text, "Two wrong ones alike?");
}

TEST(CheckQuiz, TheBanksOwnProblemsAreMarkedSo) {
    std::vector<Question> rows(150);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].qno = std::to_string(i + 1);
        rows[i].text = "Question " + std::to_string(i);
        rows[i].answers = {"a", "b", "c", "d"};
        rows[i].correct = "9";
    }
    rows[40].qno = "0";
    std::vector<Problem> problems;
    checkQuiz(rows, true, nullptr, problems);
    std::vector<std::string> aboutBank;
    for (const Problem& p : problems)
        if (aboutTheBank(p)) aboutBank.push_back(p.message.substr(0, 20));
    EXPECT_EQ(aboutBank, (std::vector<std::string>{"this question and th", "Qno \"0\" is not a num"}));
    EXPECT_EQ(problems.size(), 102u);  // and a Correct that names no answer in each row the quiz asks
}

// Every kind has its words, for one question and for several, and the count of a skip by kind
// makes the plural in the right word.
TEST(SkipWording, OneWordingPerKindInTheSingularAndThePlural) {
    const struct {
        Skip kind;
        std::string one;
        std::string many;
    } cases[] = {
        {{SkipKind::TrueFalse}, "true/false question", "true/false questions"},
        {{SkipKind::Description}, "description", "descriptions"},
        {{SkipKind::AnswerCount, 1}, "question with 1 answer", "questions with 1 answer"},
        {{SkipKind::AnswerCount, 5}, "question with 5 answers", "questions with 5 answers"},
        {{SkipKind::SameAnswers},
         "question with answers that read the same",
         "questions with answers that read the same"},
        {{SkipKind::RightLikeAnother},
         "question whose right answer reads like another",
         "questions whose right answer reads like another"},
        {{SkipKind::UnknownType},
         "question of a type the tool does not know",
         "questions of a type the tool does not know"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.one);
        EXPECT_EQ(wording(c.kind), c.one);
        EXPECT_EQ(wording(c.kind, 2), c.many);
    }
    for (int k = static_cast<int>(SkipKind::Other); k <= static_cast<int>(SkipKind::RightLikeAnother); ++k)
        EXPECT_FALSE(wording({static_cast<SkipKind>(k)}).empty()) << k;

    Reading r;
    r.skip(3, {}, {SkipKind::AnswerCount, 3}, "the question has 3 answers");
    r.skip(5, {}, {SkipKind::TrueFalse}, "this is a true/false question");
    r.skip(7, {}, {SkipKind::AnswerCount, 3}, "the question has 3 answers");
    r.skip(9, {}, {SkipKind::AnswerCount, 5}, "the question has 5 answers");
    EXPECT_EQ(skippedByKind(r.problems),
              "skipped 4: 2 questions with 3 answers, 1 true/false question, 1 question with 5 answers");
}

}  // namespace
}  // namespace kelvoran::formats
