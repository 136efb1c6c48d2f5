// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window's labels, laid out as the window lays them out, to see whether texts fit.
#include "banktool/Fit.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <stdexcept>
#include <string_view>

#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/Widgets.h"
#include "windows/Designs.h"

namespace kelvoran::banktool {

namespace {

using toolkit::qt::LabelWidget;

const toolkit::ElementDesign& element(std::string_view name) {
    for (const auto& e : windows::quizDesign().elements)
        if (e.name == name) return e;
    throw std::logic_error("the quiz window has no element " + std::string(name));
}

int px(int twips) { return toolkit::twipsToPixels(twips); }

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A label set up as the Qt backend sets up a label of the quiz window.
void likeTheWindow(LabelWidget& label, const toolkit::ElementDesign& design) {
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setWordWrap(design.wrap);
    label.setIndent(0);
    label.setFont(toolkit::qt::fontFor(design.font));
}

QString fromUtf8(const std::string& s) {
    // The window shows the classic CR LF line break as one break.
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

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

class WindowMeasure final : public formats::Measure {
public:
    WindowMeasure() : m_qt(startQt()), m_question(nullptr), m_answer(nullptr) {
        const auto& que = element("lblQue");
        const auto& answer = element("lblA1");
        const auto& frame = element("Shape1");
        likeTheWindow(m_question, que);
        likeTheWindow(m_answer, answer);
        // The question box keeps its text inside it, as the window's does.
        m_question.setKeepsToBox(true);
        m_question.setGeometry(px(que.left), px(que.top), px(que.width), px(que.height));
        // The answers share the line of their buttons up to the inside of the window's frame.
        m_answerRoom = px(frame.left + frame.width) - frame.lineWidth - px(answer.left);
    }

    QuestionFit question(const std::string& text) override {
        const QString shown = fromUtf8(text);
        m_question.showText(shown);
        const QFont own = m_question.ownFont();
        const QFontMetrics metrics(own);
        const QRect box = m_question.contentsRect();
        const int height = metrics
                               .boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::AlignLeft | Qt::TextWordWrap,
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
        const QString shown = fromUtf8(text);
        m_answer.showText(shown.left(kMeasuredAtMost));
        return {m_answer.sizeHint().width(), m_answerRoom, shown.size() > kMeasuredAtMost};
    }

private:
    std::unique_ptr<QApplication> m_qt;  // first in, last out: the labels go before it
    LabelWidget m_question;
    LabelWidget m_answer;
    int m_answerRoom = 0;
};

}  // namespace

std::unique_ptr<formats::Measure> windowMeasure() { return std::make_unique<WindowMeasure>(); }

}  // namespace kelvoran::banktool
