// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled questions as an editor keeps them: counts, balance, numeric answers, give-aways and fit on screen.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "formats/Question.h"
#include "tests/support/BundledQuestions.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QtQuiz.h"
#include "toolkit/qt/QtApp.h"
#include "toolkit/qt/Widgets.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace {

using kelvoran::formats::Question;

// The index of the question's right answer, 0 to 3; none when its Correct names no answer.
std::optional<std::size_t> rightOf(const Question& q) {
    if (q.correct.size() != 1 || q.correct[0] < '0' || q.correct[0] > '3') return std::nullopt;
    return static_cast<std::size_t>(q.correct[0] - '0');
}

// An answer that is a number, perhaps followed by a unit: "42 km", "3.14", "-2"; or a Roman
// numeral written the usual way: "L", "XIV", "MCMXC".
struct Amount {
    double value;
    std::string unit;
    bool roman = false;
};

std::optional<Amount> romanOf(const std::string& answer) {
    static const std::regex pattern("^M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$");
    if (answer.empty() || !std::regex_match(answer, pattern)) return std::nullopt;
    const auto digit = [](char c) {
        switch (c) {
            case 'I':
                return 1;
            case 'V':
                return 5;
            case 'X':
                return 10;
            case 'L':
                return 50;
            case 'C':
                return 100;
            case 'D':
                return 500;
            default:
                return 1000;
        }
    };
    int value = 0;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const int here = digit(answer[i]);
        value += i + 1 < answer.size() && here < digit(answer[i + 1]) ? -here : here;
    }
    return Amount{static_cast<double>(value), {}, true};
}

std::optional<Amount> amountOf(const std::string& answer) {
    static const std::regex pattern(R"(^(-?[0-9]+(?:\.[0-9]+)?)(?: (.+))?$)");
    std::smatch m;
    if (!std::regex_match(answer, m, pattern)) return romanOf(answer);
    return Amount{std::stod(m[1].str()), m[2].str()};
}

// The words of a text that could give an answer away: four letters or more, in lower case, a
// plural "s" dropped, so that "night" and "Nights" are one word.
std::set<std::string> wordsOf(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (word.size() >= 4) {
            if (word.back() == 's') word.pop_back();
            words.insert(word);
        }
        word.clear();
    };
    for (const unsigned char c : text) {
        if (std::isalpha(c) || c >= 0x80)
            word += static_cast<char>(std::tolower(c));
        else
            flush();
    }
    flush();
    return words;
}

// A word of the question that comes back in the right answer and in none of the wrong ones.
std::optional<std::string> giveAwayWord(const Question& q) {
    const auto right = rightOf(q);
    if (!right) return std::nullopt;
    const std::set<std::string> inRight = wordsOf(q.answers[*right]);
    for (const std::string& word : wordsOf(q.text)) {
        if (!inRight.contains(word)) continue;
        bool inAWrongOne = false;
        for (std::size_t i = 0; i < q.answers.size(); ++i)
            if (i != *right && wordsOf(q.answers[i]).contains(word)) inAWrongOne = true;
        if (!inAWrongOne) return word;
    }
    return std::nullopt;
}

class BundledQuestions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_questions = new std::vector<Question>(kelvoran::test::readTextBank(KELVORAN_QUESTIONS));
    }
    static void TearDownTestSuite() {
        delete s_questions;
        s_questions = nullptr;
    }
    static const std::vector<Question>& questions() { return *s_questions; }

    // The questions whose four answers all are amounts, with the amounts.
    static std::vector<std::pair<const Question*, std::vector<Amount>>> numericQuestions() {
        std::vector<std::pair<const Question*, std::vector<Amount>>> found;
        for (const Question& q : questions()) {
            std::vector<Amount> amounts;
            for (const auto& a : q.answers)
                if (auto amount = amountOf(a)) amounts.push_back(*amount);
            if (amounts.size() == q.answers.size()) found.emplace_back(&q, std::move(amounts));
        }
        return found;
    }

private:
    static std::vector<Question>* s_questions;
};
std::vector<Question>* BundledQuestions::s_questions = nullptr;

::testing::Message where(const Question& q) {
    return ::testing::Message() << "questions.txt:" << q.line << ": " << q.text;
}

TEST_F(BundledQuestions, HoldsOneHundredAndOpensWithTheMakersQuestion) {
    ASSERT_EQ(questions().size(), kelvoran::test::kBundledCount);
    const Question& first = questions().front();
    EXPECT_EQ(first.text, kelvoran::test::kMakersQuestion);
    const auto right = rightOf(first);
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ(first.answers[*right], kelvoran::test::kMaker);
}

// The reader leaves out, as a problem, a question without four answers or with other than one
// right one; what is left to see is that they are filled in and distinct.
TEST_F(BundledQuestions, EveryQuestionHasFourDistinctAnswersOneOfThemRight) {
    std::set<std::string> asked;
    for (const Question& q : questions()) {
        SCOPED_TRACE(where(q));
        kelvoran::test::expectFilledAndDistinct(q.text, q.answers, asked);
        EXPECT_TRUE(rightOf(q).has_value()) << "Correct \"" << q.correct << "\" names no answer";
    }
}

TEST_F(BundledQuestions, EachLetterIsRightInAQuarterOfTheQuestions) {
    std::vector<long long> rights;
    for (const Question& q : questions()) rights.push_back(rightOf(q) ? static_cast<long long>(*rightOf(q)) : -1);
    kelvoran::test::expectEachLetterRightAQuarter(rights);
}

TEST(QuestionReading, AmountsAreNumbersWithAUnitOrRomanNumerals) {
    struct Case {
        const char* answer;
        std::optional<double> value;
        const char* unit;
        bool roman;
    };
    const Case cases[] = {
        {"42 km", 42, "km", false},
        {"3.14", 3.14, "", false},
        {"-2", -2, "", false},
        {"L", 50, "", true},
        {"XIV", 14, "", true},
        {"MCMXC", 1990, "", true},
        {"CD", 400, "", true},
        {"IIII", std::nullopt, "", false},
        {"Level", std::nullopt, "", false},
        {"Vitamin D", std::nullopt, "", false},
        {"mix", std::nullopt, "", false},
        {"", std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto amount = amountOf(c.answer);
        ASSERT_EQ(amount.has_value(), c.value.has_value());
        if (!amount) continue;
        EXPECT_DOUBLE_EQ(amount->value, *c.value);
        EXPECT_EQ(amount->unit, c.unit);
        EXPECT_EQ(amount->roman, c.roman);
    }
}

TEST(QuestionReading, AGiveAwayIsAWordOfTheQuestionInTheRightAnswerAlone) {
    struct Case {
        const char* question;
        std::array<std::string, 4> answers;
        const char* correct;
        std::optional<std::string> word;
    };
    const Case cases[] = {
        {"Which tales does Scheherazade tell every night?",
         {"\"Canterbury Tales\"", "\"The Arabian Nights\""},
         "1",
         "night"},
        {"Makeba, known as \"Mama Africa\", came from which country?", {"South Africa", "Kenya"}, "0", "africa"},
        // Shared with a wrong answer, or only in a wrong one: no clue to the right one.
        {"Which ocean lies between Africa and Australia?",
         {"The Indian Ocean", "The Pacific Ocean"},
         "0",
         std::nullopt},
        {"Which is the longest river in Asia?", {"The Yangtze", "The Yellow River"}, "0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Question q;
        q.text = c.question;
        q.answers = c.answers;
        q.correct = c.correct;
        EXPECT_EQ(giveAwayWord(q), c.word);
    }
}

// Numbers in order give nothing away by their order; and when the right one is nearly always, or
// nearly never, the smallest or the largest, a player learns to guess the ends, or the middle.
TEST_F(BundledQuestions, NumericAnswersStandInOrderAndTheRightOneIsAtAnEndInAboutHalf) {
    const auto numeric = numericQuestions();
    ASSERT_GE(numeric.size(), 10u) << "the bank has fewer numeric questions than this test expects";
    std::size_t atAnEnd = 0;
    for (const auto& [q, amounts] : numeric) {
        SCOPED_TRACE(where(*q));
        ASSERT_EQ(amounts.size(), 4u);
        for (const Amount& a : amounts) {
            EXPECT_EQ(a.unit, amounts[0].unit) << "the answers mix units";
            EXPECT_EQ(a.roman, amounts[0].roman) << "the answers mix Roman numerals and figures";
        }
        bool ascending = true;
        bool descending = true;
        for (std::size_t i = 1; i < amounts.size(); ++i) {
            ascending = ascending && amounts[i - 1].value < amounts[i].value;
            descending = descending && amounts[i - 1].value > amounts[i].value;
        }
        EXPECT_TRUE(ascending || descending) << "the answers are not in order";
        if (q->correct == "0" || q->correct == "3") ++atAnEnd;
    }
    // Between 35 % and 65 % of them.
    EXPECT_GE(atAnEnd * 100, numeric.size() * 35) << "only " << atAnEnd << " of " << numeric.size()
                                                  << " numeric questions have the smallest or largest value right";
    EXPECT_LE(atAnEnd * 100, numeric.size() * 65)
        << atAnEnd << " of " << numeric.size() << " numeric questions have the smallest or largest value right";
}

// A word of the question that only the right answer repeats points to it ("every night" and
// "The Arabian Nights").
TEST_F(BundledQuestions, NoWordOfTheQuestionComesBackInTheRightAnswerAlone) {
    for (const Question& q : questions()) {
        SCOPED_TRACE(where(q));
        EXPECT_EQ(giveAwayWord(q), std::nullopt) << "only the right answer repeats a word of the question";
    }
}

// A year has no comma, and a comma inside a number reads as a decimal mark in much of the world.
TEST_F(BundledQuestions, NumbersHaveNoThousandsSeparator) {
    const std::regex grouped(R"([0-9],[0-9]{3})");
    for (const Question& q : questions()) {
        SCOPED_TRACE(where(q));
        EXPECT_FALSE(std::regex_search(q.text, grouped)) << q.text;
        for (const auto& a : q.answers) EXPECT_FALSE(std::regex_search(a, grouped)) << a;
    }
}

// Every question and answer, drawn in the quiz window's own labels and fonts.
class BundledQuestionsOnScreen : public BundledQuestions {
protected:
    void SetUp() override { m_windows.emplace(kelvoran::test::numberedRows(100)); }
    void TearDown() override {
        const std::vector<std::string> errors = m_windows->errors;
        m_windows.reset();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    QLabel* label(const char* name) { return qobject_cast<QLabel*>(m_windows->widget(*quiz(), name)); }
    kelvoran::windows::QuizWindow* quiz() { return m_windows->quiz.get(); }
    kelvoran::toolkit::qt::QtApp* app() { return m_windows->app.get(); }

private:
    std::optional<kelvoran::test::QtQuiz> m_windows;
};

TEST_F(BundledQuestionsOnScreen, EveryQuestionAndAnswerFitsItsBox) {
    QLabel* question = label("lblQue");
    ASSERT_NE(question, nullptr);
    const auto* frame = quiz()->find("Shape1");
    ASSERT_NE(frame, nullptr);
    const QWidget* frameWidget = app()->widgetOf(*frame);
    ASSERT_NE(frameWidget, nullptr);
    // The answers grow to the right, up to the inside of the window's 2-pixel grey frame.
    const int rightEdge = frameWidget->geometry().right() - 2;
    // A bundled question fits the three lines of the question box at the box's own font.
    const int boxHeight = quiz()->find("lblQue")->height() / 15;
    const int lineSpacing = QFontMetrics(question->font()).lineSpacing();
    ASSERT_EQ(boxHeight / lineSpacing, 3) << "the question box no longer shows three lines";
    for (const Question& q : questions()) {
        SCOPED_TRACE(where(q));
        quiz()->element<kelvoran::toolkit::Label>("lblQue").setCaption(q.text);
        EXPECT_LE(question->heightForWidth(question->width()), boxHeight)
            << "the question needs more than the three lines of its box";
        // At the label's own size: a label whose text does not fit draws it smaller.
        EXPECT_EQ(question->font(), static_cast<kelvoran::toolkit::qt::LabelWidget*>(question)->ownFont())
            << "the question is drawn smaller to fit its box";
        for (std::size_t i = 0; i < q.answers.size(); ++i) {
            const std::string name = "lblA" + std::to_string(i + 1);
            QLabel* answer = label(name.c_str());
            ASSERT_NE(answer, nullptr) << name;
            quiz()->element<kelvoran::toolkit::Label>(name).setCaption(q.answers[i]);
            EXPECT_LE(answer->geometry().right(), rightEdge) << q.answers[i];
        }
    }
}

}  // namespace
