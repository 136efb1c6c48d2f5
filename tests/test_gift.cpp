// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT as Moodle reads it: which questions are multiple choice, what every other one is called,
// texts as the quiz shows them, and a writer whose files read back as the same bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "tests/support/Said.h"

namespace kelvoran::formats {
namespace {

std::string problemsOf(const Reading& r) { return test::said(r, "q.gift"); }

// ---- questions taken, with their texts made plain -------------------------------------------

struct Taken {
    const char* name;
    std::string source;
    std::string text;
    std::array<std::string, 4> answers;
    std::string correct;
    std::string warning;  // a part of the one warning expected; none when empty
};
void PrintTo(const Taken& c, std::ostream* out) { *out << c.name; }

class GiftTakes : public ::testing::TestWithParam<Taken> {};

TEST_P(GiftTakes, TheQuestionAsTheQuizShowsIt) {
    const Taken& c = GetParam();
    const Reading r = readGift(c.source);
    SCOPED_TRACE(problemsOf(r));
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].text, c.text);
    EXPECT_EQ(r.questions[0].answers, c.answers);
    EXPECT_EQ(r.questions[0].correct, c.correct);
    EXPECT_EQ(r.skipped(), 0u);
    if (c.warning.empty()) {
        EXPECT_TRUE(r.problems.empty());
    } else {
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].severity, Severity::Warning);
        EXPECT_NE(r.problems[0].message.find(c.warning), std::string::npos) << r.problems[0].message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gift, GiftTakes,
    ::testing::Values(
        // "->" makes a matching question only when no answer is marked "~".
        Taken{"ArrowsAmongWrongAnswers",
              "What is p->x in C? {=p->x ~p.x ~p\\:\\:x ~*p.x}",
              "What is p->x in C?",
              {"p->x", "p.x", "p::x", "*p.x"},
              "0",
              ""},
        // General feedback after "####" is no answer, and its HTML comment "-->" no arrow.
        Taken{"GeneralFeedbackSplitOff",
              "Which? {~a ~b =c ~d ####<p>See <!--<var>x</var>--> <b>this</b> \\{ \\}</p>}",
              "Which?",
              {"a", "b", "c", "d"},
              "2",
              ""},
        // One answer fully right, penalties on the others: multiple choice, penalties not kept.
        Taken{"PenaltiesOnWrongAnswers",
              "Which is right?{\n\t=%100%right\n\t~%-33.33333%w1\n\t~%-50%w2#no\n\t~%0%w3\n}",
              "Which is right?",
              {"right", "w1", "w2", "w3"},
              "0",
              "the penalties of wrong answers (%-33.33333%, %-50%) are not kept"},
        Taken{"FullWeightOnATilde", "Q {~%100%a ~b ~c ~d}", "Q", {"a", "b", "c", "d"}, "0", ""},
        // No format mark: HTML, as Moodle reads it.
        Taken{"NoMarkIsHtml",
              "What is <b>bold</b> &amp; big? {=<i>this</i> ~b ~c ~d}",
              "What is bold & big?",
              {"this", "b", "c", "d"},
              "0",
              ""},
        Taken{"NoMarkKeepsANewLine", "First\\nsecond {=a ~b ~c ~d}", "First\nsecond", {"a", "b", "c", "d"}, "0", ""},
        Taken{"MoodleMarksOnAnswers",
              "[html]<p>Q?</p>{\n~[moodle]x &amp; y\n~[moodle]b\n=[moodle]<b>c</b>\n~d}",
              "Q?",
              {"x & y", "b", "c", "d"},
              "2",
              ""},
        Taken{"PlainKeepsTags",
              "[plain]Is <b> a tag &amp; more? {=yes ~no ~[html]<i>maybe</i> ~never}",
              "Is <b> a tag &amp; more?",
              {"yes", "no", "maybe", "never"},
              "0",
              ""},
        // [markdown] goes through the markdown reader, whatever it makes of the marks.
        Taken{"MarkdownMadePlain",
              "[markdown]**Bold** and _this_ {=a ~b ~c ~d}",
              markdownToPlain("**Bold** and _this_"),
              {"a", "b", "c", "d"},
              "0",
              ""},
        // A missing-word question shows its blank.
        Taken{"MissingWord",
              "Grant is {~buried =entombed ~living ~lost} in Grant's tomb.",
              "Grant is _____ in Grant's tomb.",
              {"buried", "entombed", "living", "lost"},
              "1",
              ""},
        Taken{"MissingFirstWord",
              "{=Grant ~Lee ~Lincoln ~Nobody} is buried in Grant's tomb.",
              "_____ is buried in Grant's tomb.",
              {"Grant", "Lee", "Lincoln", "Nobody"},
              "0",
              ""},
        // A right answer typed after a tilde is right, and the empty answer before it is none.
        Taken{"RightAfterATilde", "Q {~=a ~b ~c ~d}", "Q", {"a", "b", "c", "d"}, "0", ""},
        Taken{"RightAfterATildeOverLines", "Q {\n~b\n~=a\n~c\n~d\n}", "Q", {"b", "a", "c", "d"}, "1", ""},
        // HTML keeps the lines of a <pre> and reads a wrapped line as one outside it.
        Taken{"PreKeepsItsLines",
              "<pre>int x = 1;\n  return x;</pre> {=a ~b ~c ~d}",
              "int x = 1;\n  return x;",
              {"a", "b", "c", "d"},
              "0",
              ""},
        Taken{"WrappedLinesAreOne", "What is\nthis? {=a ~b ~c ~d}", "What is this?", {"a", "b", "c", "d"}, "0", ""},
        Taken{"PlainWrappedLinesAreOne",
              "[plain]What is\nthis? {=a ~b ~c ~d}",
              "What is this?",
              {"a", "b", "c", "d"},
              "0",
              ""},
        // Feedback may run over several lines; the answers after it are still answers.
        Taken{"FeedbackOverLines",
              "Which?{\n~w1#feedback\non two lines\n=r#Very good!\n~w2\n~w3\n####Global feedback\non two lines}",
              "Which?",
              {"w1", "r", "w2", "w3"},
              "1",
              ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- questions skipped or refused, each with its reason -------------------------------------

struct NotTaken {
    const char* name;
    std::string source;
    Severity severity;
    std::string kind;     // what a skip is counted as
    std::string message;  // a part of its message
};
void PrintTo(const NotTaken& c, std::ostream* out) { *out << c.name; }

class GiftLeavesOut : public ::testing::TestWithParam<NotTaken> {};

TEST_P(GiftLeavesOut, NamesTheRealKind) {
    const NotTaken& c = GetParam();
    const Reading r = readGift("// a comment first\n\n" + c.source + "\n\nFine? {=a ~b ~c ~d}\n");
    SCOPED_TRACE(problemsOf(r));
    ASSERT_EQ(r.problems.size(), 1u);
    const Problem& p = r.problems[0];
    EXPECT_EQ(p.severity, c.severity);
    EXPECT_EQ(p.line, 3);
    EXPECT_EQ(p.severity == Severity::Skipped ? wording(p.kind) : "", c.kind);
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
    EXPECT_EQ(r.hasErrors(), c.severity == Severity::Error);
    // The question after it is read all the same.
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].text, "Fine?");
}

INSTANTIATE_TEST_SUITE_P(
    Gift, GiftLeavesOut,
    ::testing::Values(
        NotTaken{"Essay", "::E:: Write about it. {}", Severity::Skipped, "essay question",
                 "question \"E\": this is an essay"},
        NotTaken{"EssayWithGeneralFeedback", "Write. {####<p>Marked by hand.</p>}", Severity::Skipped, "essay question",
                 "essay"},
        NotTaken{"TrueFalse", "The sky is blue. {T}", Severity::Skipped, "true/false question", "true/false"},
        NotTaken{"TrueFalseWithFeedbackOnTheNextLines",
                 "::TF:: Is it? {FALSE\n\t\t#<p>No.</p>\n\t\t#<p>Yes.</p>\n\t\t####<p>General</p>\n\t}",
                 Severity::Skipped, "true/false question", "question \"TF\": this is a true/false question"},
        NotTaken{"ShortAnswer", "Who wrote Faust? {=Goethe =J. W. Goethe}", Severity::Skipped, "short-answer question",
                 "short-answer"},
        NotTaken{"Matching", "::Capitals:: Match. {=Canada -> Ottawa =Italy -> Rome =Japan -> Tokyo}",
                 Severity::Skipped, "matching question", "question \"Capitals\": this is a matching question"},
        NotTaken{"Numerical", "When? {#1822:5}", Severity::Skipped, "numerical question", "numerical"},
        NotTaken{"NumericalOverLines", "::Numeric\\: 1:: When? {#\n=1822:0 #Correct\n=%50%1822:2}", Severity::Skipped,
                 "numerical question", "question \"Numeric: 1\": this is a numerical"},
        NotTaken{"Description", "::Intro:: Just some text.", Severity::Skipped, "description", "description"},
        NotTaken{"ThreeAnswers", "Q {=a ~b ~c}", Severity::Skipped, "question with 3 answers", "has 3 answers"},
        NotTaken{"FiveAnswers", "Q {=a ~b ~c ~d ~e}", Severity::Skipped, "question with 5 answers", "has 5 answers"},
        NotTaken{"TwoRight", "Even? {=2 =4 ~3 ~5}", Severity::Skipped, "question with several right answers",
                 "2 right answers"},
        NotTaken{"SharedCredit", "Q {~%50%a ~%50%b ~c ~d}", Severity::Skipped, "question with several right answers",
                 "share the credit (%50%, %50%)"},
        NotTaken{"PartialCredit", "Q {=a ~%50%b ~c ~d}", Severity::Skipped, "question with partial credit",
                 "partial credit (%50%)"},
        NotTaken{"NoRightAnswer", "Q {~a ~b ~c ~d}", Severity::Skipped, "question with no right answer",
                 "no right answer"},
        NotTaken{"TwoBlanks", "A {=a ~b ~c ~d} and B {=a ~b ~c ~d}", Severity::Skipped, "question with several blanks",
                 "second pair of braces, a blank of its own; the quiz shows one set of answers (if it is a second "
                 "question, put a blank line between questions)"},
        // Three answers with the right one after a tilde are three, not four with an empty one.
        NotTaken{"ThreeWithARightAfterATilde", "Q {~=a ~b ~c}", Severity::Skipped, "question with 3 answers",
                 "has 3 answers"},
        // An equals sign or a tilde inside an answer names the escape that keeps it.
        NotTaken{"EqualsSignInAnAnswer", "Solve. {=x=1 ~x=2 ~x=3 ~x=4}", Severity::Skipped,
                 "question with several right answers",
                 "5 right answers; the quiz takes one; write \\= for an equals sign inside an answer"},
        NotTaken{"TildeInAnAnswer", "How far? {=about~5 km ~1 km ~2 km ~3 km}", Severity::Skipped,
                 "question with 5 answers", "write \\~ for a tilde inside an answer"},
        // Not well formed: what was meant cannot be known.
        NotTaken{"BraceLeftOpen", "Q {=a ~b ~c ~d", Severity::Error, "",
                 "never closed; close it with }, and write \\{ and \\} for braces inside a text"},
        NotTaken{"TitleLeftOpen", "::Title Q {=a ~b ~c ~d}", Severity::Error, "", "never ends with \"::\""},
        NotTaken{"WeightNotANumber", "Q {=%x%a ~b ~c ~d}", Severity::Error, "", "weight"}),
    [](const auto& info) { return std::string(info.param.name); });

// A question typed on the line after another's answers, with no blank line between them, is a
// question of its own, and a warning names where each starts and ends.
TEST(Gift, AQuestionRightAfterAnothersAnswersIsItsOwn) {
    const struct {
        const char* name;
        std::string source;
        std::vector<long> lines;  // where each question starts
        std::vector<std::string> warnings;
    } cases[] = {
        {"titled, on one line each",
         "::A:: One? {=a ~b ~c ~d}\n::B:: Two? {=e ~f ~g ~h}\n::C:: Three? {=i ~j ~k ~l}\n",
         {1, 2, 3},
         {"q.gift:2: warning: a question starts on this line right after the answers that close on line 1, with no "
          "blank line between them; it is read as a question of its own: put a blank line between questions",
          "q.gift:3: warning: a question starts on this line right after the answers that close on line 2, with no "
          "blank line between them; it is read as a question of its own: put a blank line between questions"}},
        {"answers over lines",
         "One?{\n=a\n~b\n~c\n~d\n}\n  Two? {=e ~f ~g ~h}\n",
         {1, 7},
         {"q.gift:7: warning: a question starts on this line right after the answers that close on line 6, with no "
          "blank line between them; it is read as a question of its own: put a blank line between questions"}},
        // What follows the answers without braces of its own is the rest of a missing-word question.
        {"missing word over lines", "The capital {=Paris ~Lyon ~Nice ~Lille}\nis on the Seine.\n", {1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readGift(c.source);
        std::vector<long> lines;
        for (const Question& q : r.questions) lines.push_back(q.line);
        EXPECT_EQ(lines, c.lines) << problemsOf(r);
        std::vector<std::string> warnings;
        for (const Problem& p : r.problems) warnings.push_back(describe(p, "q.gift"));
        EXPECT_EQ(warnings, c.warnings);
    }
    const Reading r = readGift("::A:: One? {=a ~b ~c ~d}\n::B:: Two? {=e ~f ~g ~h}\n");
    ASSERT_EQ(r.questions.size(), 2u);
    EXPECT_EQ(r.questions[1].title, "B");
    EXPECT_EQ(r.questions[1].text, "Two?");
    EXPECT_EQ(r.questions[1].answers, (std::array<std::string, 4>{"e", "f", "g", "h"}));
}

TEST(Gift, ASkipSaysTheFileTheLineAndTheTitle) {
    const Reading r = readGift("\n\n::Capitals:: Match. {=a -> 1 =b -> 2}\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(describe(r.problems[0], "quiz.gift"),
              "quiz.gift:3: skipped: question \"Capitals\": this is a matching question (its answers are pairs "
              "\"=a -> b\")");
}

TEST(Gift, APictureOrSoundIsNamed) {
    const std::string html = "<img src=\"@@PLUGINFILE@@/piano.jpg\" alt=\"a piano\">a piano";
    const auto media = mediaIn(html);
    ASSERT_TRUE(media);
    // In the braces, the attributes' "=" is escaped, as GIFT needs.
    const std::string escaped = "<img src\\=\"@@PLUGINFILE@@/piano.jpg\" alt\\=\"a piano\">a piano";
    for (const std::string& source : {"::Piano:: " + html + " {=a ~b ~c ~d}", "Which? {=" + escaped + " ~b ~c ~d}",
                                      "Which? {~b ~c ~d =[html]" + escaped + "}"}) {
        SCOPED_TRACE(source);
        const Reading r = readGift(source);
        ASSERT_EQ(r.problems.size(), 1u) << problemsOf(r);
        EXPECT_EQ(r.problems[0].kind.kind, SkipKind::Picture);
        EXPECT_NE(r.problems[0].message.find(*media), std::string::npos) << r.problems[0].message;
        EXPECT_TRUE(r.questions.empty());
    }
    // Plain text shows no picture, whatever it holds.
    EXPECT_EQ(readGift("[plain]" + html + " {=a ~b ~c ~d}").questions.size(), 1u);
}

TEST(Gift, LinesMayEndWithACarriageReturnAlone) {
    const Reading r = readGift("// old Mac\r::A:: One? {=a ~b ~c ~d}\r\r::B:: Two?\r{=e ~f ~g ~h}\r");
    EXPECT_TRUE(r.problems.empty()) << problemsOf(r);
    ASSERT_EQ(r.questions.size(), 2u);
    EXPECT_EQ(r.questions[0].text, "One?");
    EXPECT_EQ(r.questions[1].text, "Two?");
    EXPECT_EQ(r.questions[1].line, 4);
    EXPECT_EQ(r.questions[1].answers[3], "h");
}

// ---- the writer -----------------------------------------------------------------------------

Question row(std::string text, std::array<std::string, 4> answers, std::string correct) {
    Question q;
    q.text = std::move(text);
    q.answers = std::move(answers);
    q.correct = std::move(correct);
    return q;
}

TEST(GiftWriter, WhatItWritesReadsBackAsTheSameBank) {
    std::vector<Question> bank = {
        row("What is p->x in C?", {"p->x", "p.x", "a -> b", "->"}, "0"),
        row("Is <b> a tag & more?", {"&amp;", "<i>x</i>", "[html]<p>", "%50%"}, "1"),
        row("Escapes ~ = # { } : \\ here", {"~a", "=b", "#c", "{d}:\\"}, "3"),
        row("[html] is a mark", {"//not a comment", "[plain]", "####", "a\nb"}, "2"),
        row("Two\nlines", {"1", "2", "3", "4"}, "0"),
    };
    for (std::size_t i = 0; i < bank.size(); ++i) bank[i].qno = std::to_string(i + 1);
    const auto written = writeGift(bank);
    ASSERT_TRUE(written.has_value());
    EXPECT_NE(written->find("=p->x\n"), std::string::npos) << *written;  // written as it is
    const Reading back = readGift(*written);
    EXPECT_TRUE(back.problems.empty()) << problemsOf(back) << *written;
    ASSERT_EQ(back.questions.size(), bank.size()) << *written;
    for (std::size_t i = 0; i < bank.size(); ++i) {
        SCOPED_TRACE(bank[i].text);
        EXPECT_TRUE(back.questions[i].sameRow(bank[i]))
            << back.questions[i].text << " | " << back.questions[i].answers[0] << " | " << back.questions[i].answers[1]
            << " | " << back.questions[i].answers[2] << " | " << back.questions[i].answers[3];
    }
}

// An empty wrong answer, which GIFT drops when it reads, is refused rather than lost; an empty
// right answer reads back.
TEST(GiftWriter, AnEmptyWrongAnswerIsRefused) {
    std::vector<Question> bank = {row("Q1", {"a", "", "c", "d"}, "0"), row("Q2", {"", "b", "c", "d"}, "0")};
    for (std::size_t i = 0; i < bank.size(); ++i) bank[i].qno = std::to_string(i + 1);
    const auto refused = writeGift(bank);
    ASSERT_FALSE(refused.has_value());
    ASSERT_EQ(refused.error().size(), 1u);
    EXPECT_NE(refused.error()[0].message.find("a wrong answer is empty, and GIFT drops an empty answer"),
              std::string::npos)
        << refused.error()[0].message;
    bank.erase(bank.begin());
    bank[0].qno = "1";
    const auto written = writeGift(bank);
    ASSERT_TRUE(written.has_value());
    const Reading back = readGift(*written);
    ASSERT_EQ(back.questions.size(), 1u) << problemsOf(back);
    EXPECT_TRUE(back.questions[0].sameRow(bank[0]));
}

}  // namespace
}  // namespace kelvoran::formats
