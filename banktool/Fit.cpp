// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window's labels, laid out as the window lays them out, to see whether texts fit.
#include "banktool/Fit.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/LabelSetUp.h"
#include "toolkit/qt/Widgets.h"
#include "windows/Designs.h"

namespace kelvoran::banktool {

namespace {

using toolkit::qt::LabelWidget;
using toolkit::qt::placeLabel;
using toolkit::qt::setUpLabel;

const toolkit::ElementDesign& element(const toolkit::FormDesign& window, std::string_view name) {
    for (const auto& e : window.elements)
        if (e.name == name) return e;
    throw std::logic_error("the window " + std::string(window.name) + " has no element " + std::string(name));
}

int px(int twips) { return toolkit::twipsToPixels(twips); }

QRect boxOf(const toolkit::ElementDesign& design) {
    return {px(design.left), px(design.top), px(design.width), px(design.height)};
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt for measuring: fonts, never a display.
std::unique_ptr<QApplication> startQt() {
    static int argc = 1;
    static char name[] = "kelvoran-bank";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    auto app = std::make_unique<QApplication>(argc, argv);
    toolkit::qt::installFontStandIns();
    return app;
}

// A text is measured up to this many characters, far more than the window shows of it: a longer one
// is said to need more than its beginning, and costs no more to measure.
constexpr qsizetype kMeasuredAtMost = 10'000;

// The question box and the first answer's label of the window, each set up and placed as the
// window sets up and places it, so that a text is measured as the window lays it out.
class WindowMeasure final : public banktool::Measure {
public:
    WindowMeasure(std::unique_ptr<QApplication> qt, const toolkit::FormDesign& window)
        : m_qt(std::move(qt)),
          m_questionDesign(element(window, "lblQue")),
          m_answerDesign(element(window, "lblA1")),
          m_question(nullptr),
          m_answer(nullptr) {
        // Measuring draws nothing: any colour gives a border its room.
        setUpLabel(m_question, m_questionDesign, Qt::black);
        setUpLabel(m_answer, m_answerDesign, Qt::black);
        placeLabel(m_question, m_questionDesign, boxOf(m_questionDesign));
        // The answers share the line of their buttons up to the inside of the window's frame.
        const auto& frame = element(window, "Shape1");
        m_answerRoom = px(frame.left + frame.width) - frame.lineWidth - px(m_answerDesign.left);
    }

    QuestionFit question(const std::string& text) override {
        const QString shown = toolkit::qt::captionText(text);
        m_question.showText(shown);
        if (m_questionDesign.autoSize) placeLabel(m_question, m_questionDesign, boxOf(m_questionDesign));
        const QFont own = m_question.ownFont();
        const QFontMetrics metrics(own);
        const QRect box = m_question.contentsRect();
        const int height =
            metrics
                .boundingRect(QRect(0, 0, box.width(), 1 << 20), int(m_question.alignment()) | Qt::TextWordWrap,
                              shown.left(kMeasuredAtMost))
                .height();
        const int line = std::max(1, metrics.lineSpacing());
        QuestionFit fit;
        fit.lines = std::max(1, (height + line - 1) / line);
        fit.room = std::max(1, box.height() / line);
        const int ownPixels = QFontInfo(own).pixelSize();
        const int drawnPixels = QFontInfo(m_question.font()).pixelSize();
        fit.percent = ownPixels > 0 ? std::min(100, drawnPixels * 100 / ownPixels) : 100;
        fit.cut = m_question.isTextCut();
        fit.more = shown.size() > kMeasuredAtMost;
        if (fit.percent < 100 || fit.cut) fit.lines = std::max(fit.lines, fit.room + 1);
        return fit;
    }

    AnswerFit answer(const std::string& text) override {
        const QString shown = toolkit::qt::captionText(text);
        m_answer.showText(shown.left(kMeasuredAtMost));
        if (m_answerDesign.autoSize) placeLabel(m_answer, m_answerDesign, boxOf(m_answerDesign));
        return {m_answer.sizeHint().width(), m_answerRoom, shown.size() > kMeasuredAtMost};
    }

private:
    std::unique_ptr<QApplication> m_qt;  // first in, last out: the labels go before it
    toolkit::ElementDesign m_questionDesign;
    toolkit::ElementDesign m_answerDesign;
    LabelWidget m_question;
    LabelWidget m_answer;
    int m_answerRoom = 0;
};

}  // namespace

std::unique_ptr<Measure> windowMeasure() {
    auto qt = startQt();
    return std::make_unique<WindowMeasure>(std::move(qt), windows::quizDesign());
}

std::unique_ptr<Measure> measureOn(const toolkit::FormDesign& window) {
    return std::make_unique<WindowMeasure>(nullptr, window);
}

}  // namespace kelvoran::banktool
