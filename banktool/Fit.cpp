// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window's labels, laid out as the window lays them out, to see whether texts fit.
#include "banktool/Fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <stdexcept>
#include <string_view>

#include "toolkit/qt/Fonts.h"
#include "windows/Designs.h"

namespace kelvoran::banktool {

namespace {

const toolkit::ElementDesign& element(std::string_view name) {
    for (const auto& e : windows::quizDesign().elements)
        if (e.name == name) return e;
    throw std::logic_error("the quiz window has no element " + std::string(name));
}

int px(int twips) { return toolkit::twipsToPixels(twips); }

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A label set up as the Qt backend sets up a bound label of the quiz window.
void likeTheWindow(QLabel& label, const toolkit::ElementDesign& design) {
    label.setTextFormat(Qt::PlainText);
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

class WindowMeasure final : public formats::Measure {
public:
    WindowMeasure() {
        const auto& que = element("lblQue");
        const auto& answer = element("lblA1");
        const auto& frame = element("Shape1");
        likeTheWindow(m_question, que);
        likeTheWindow(m_answer, answer);
        m_questionWidth = px(que.width);
        m_questionHeight = px(que.height);
        m_lineHeight = QFontMetrics(m_question.font()).lineSpacing();
        // The answers share the line of their buttons up to the inside of the window's frame.
        m_answerRoom = px(frame.left + frame.width) - frame.lineWidth - px(answer.left);
    }

    Fit questionLines(const std::string& text) override {
        m_question.setText(fromUtf8(text));
        const int height = m_question.heightForWidth(m_questionWidth);
        const int room = std::max(1, m_questionHeight / m_lineHeight);
        // The label grows downwards when its text needs more than its designed height.
        const int lines = (height + m_lineHeight - 1) / m_lineHeight;
        return {height > m_questionHeight ? std::max(lines, room + 1) : std::min(lines, room), room};
    }

    Fit answerWidth(const std::string& text) override {
        m_answer.setText(fromUtf8(text));
        return {m_answer.sizeHint().width(), m_answerRoom};
    }

private:
    QLabel m_question;
    QLabel m_answer;
    int m_questionWidth = 0;
    int m_questionHeight = 0;
    int m_lineHeight = 1;
    int m_answerRoom = 0;
};

}  // namespace

std::unique_ptr<formats::Measure> windowMeasure() {
    static int argc = 1;
    static char name[] = "kelvoran-bank";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Measuring needs fonts, never a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quiet);
        auto* created = new QApplication(argc, argv);
        toolkit::qt::installFontStandIns();
        return created;
    }();
    (void)app;
    return std::make_unique<WindowMeasure>();
}

}  // namespace kelvoran::banktool
