// SPDX-License-Identifier: GPL-3.0-or-later
// The bank tool measures a text as the window lays it out: the quiz window's question box and
// answer label, however the design aligns, frames, sizes or fonts them, fit a text in the window
// exactly as the tool's measure says they do.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTest>
#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "banktool/Fit.h"
#include "toolkit/Form.h"
#include "toolkit/qt/LabelSetUp.h"
#include "toolkit/qt/QtApp.h"
#include "toolkit/qt/Widgets.h"
#include "windows/Designs.h"

namespace kelvoran::test {
namespace {

using toolkit::Align;
using toolkit::ElementDesign;
using toolkit::qt::LabelWidget;

// The quiz window's design with its question box and first answer label changed.
struct Variant {
    const char* name;
    Align align = Align::Left;
    bool border = false;
    bool autoSize = false;  // of the question box
    toolkit::Font font = {"Arial", 12, true};
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

const Variant kVariants[] = {
    {.name = "as designed"},
    {.name = "centred", .align = Align::Center},
    {.name = "right-aligned", .align = Align::Right},
    {.name = "bordered", .border = true},
    {.name = "centred and bordered", .align = Align::Center, .border = true},
    {.name = "right-aligned and bordered", .align = Align::Right, .border = true},
    {.name = "in a larger font", .font = {"Arial", 14.25, true}},
    {.name = "in a serif font, bordered", .border = true, .font = {"Times New Roman", 12, false}},
    {.name = "growing with its text", .autoSize = true},
};

class Designed {
public:
    explicit Designed(const Variant& variant) {
        const toolkit::FormDesign& quiz = windows::quizDesign();
        m_elements.assign(quiz.elements.begin(), quiz.elements.end());
        for (ElementDesign& e : m_elements) {
            if (e.name != "lblQue" && e.name != "lblA1") continue;
            e.align = variant.align;
            e.border = variant.border;
            e.font = variant.font;
            if (e.name == "lblQue") e.autoSize = variant.autoSize;
        }
        m_design = quiz;
        m_design.elements = m_elements;
    }
    const toolkit::FormDesign& design() const { return m_design; }

private:
    std::vector<ElementDesign> m_elements;
    toolkit::FormDesign m_design;
};

// Texts of 1 to `most` words of several lengths, each one word longer than the one before.
std::vector<std::string> growingTexts(int most) {
    static const char* const kWords[] = {"What",    "is",       "the", "largest", "planet", "of",  "our", "solar",
                                         "system,", "measured", "by",  "its",     "mass",   "and", "its", "diameter?"};
    std::vector<std::string> texts;
    std::string text;
    for (int i = 0; i < most; ++i) {
        if (!text.empty()) text += ' ';
        text += kWords[i % std::size(kWords)];
        texts.push_back(text);
    }
    return texts;
}

int percentDrawn(const LabelWidget& label) {
    return QFontInfo(label.font()).pixelSize() * 100 / QFontInfo(label.ownFont()).pixelSize();
}

class LabelSetUp : public ::testing::TestWithParam<Variant> {
protected:
    toolkit::qt::QtApp app{"Kelvoran Test"};
    Designed designed{GetParam()};
    toolkit::Form form{app, designed.design()};

    void SetUp() override {
        form.show();
        ASSERT_NE(app.windowOf(form), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.windowOf(form)));
    }

    LabelWidget& onScreen(const char* name) {
        auto* label = dynamic_cast<LabelWidget*>(app.widgetOf(*form.find(name)));
        if (label == nullptr) throw std::logic_error(std::string("no label ") + name);
        return *label;
    }
    void show(const char* name, const std::string& text) {
        form.element<toolkit::Label>(name).setCaption(text);
        QCoreApplication::processEvents();
    }
};

TEST_P(LabelSetUp, TheToolMeasuresTheQuestionAsTheWindowFitsIt) {
    const auto measure = banktool::measureOn(designed.design());
    LabelWidget& question = onScreen("lblQue");
    int shrunk = 0;
    for (const std::string& text : growingTexts(48)) {
        SCOPED_TRACE(text);
        show("lblQue", text);
        const auto fit = measure->question(text);
        EXPECT_EQ(fit.percent, percentDrawn(question));
        EXPECT_EQ(fit.cut, question.isTextCut());
        if (fit.percent < 100) ++shrunk;
    }
    // The texts run from one that fits to one drawn smaller, except where the box grows with them.
    if (GetParam().autoSize)
        EXPECT_EQ(shrunk, 0);
    else
        EXPECT_GT(shrunk, 0);
}

TEST_P(LabelSetUp, TheToolMeasuresAnAnswerAsWideAsTheWindowDrawsIt) {
    const auto measure = banktool::measureOn(designed.design());
    LabelWidget& answer = onScreen("lblA1");
    int keptToTheWindow = 0;
    for (const std::string& text : growingTexts(12)) {
        SCOPED_TRACE(text);
        show("lblA1", text);
        const int needed = measure->answer(text).needed;
        // Whole, the label is as wide as its text; kept to the window's room, narrower than it.
        if (percentDrawn(answer) == 100 && !answer.isTextCut()) {
            EXPECT_EQ(needed, answer.width());
        } else {
            EXPECT_GT(needed, answer.width());
            ++keptToTheWindow;
        }
    }
    EXPECT_LT(keptToTheWindow, 12);
}

INSTANTIATE_TEST_SUITE_P(QuizWindow, LabelSetUp, ::testing::ValuesIn(kVariants), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

}  // namespace
}  // namespace kelvoran::test
