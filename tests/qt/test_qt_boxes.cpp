// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's message boxes: the Yes/No question, the error report and their stand-ins.
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/qt/Backend.h"
#include "tests/support/QtBoxes.h"

namespace kelvoran::test {
namespace {

// Waits for the box the backend opens, records it and answers it with `press` (NoButton: closes it).
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton pressed, std::function<bool()> until = {})
        : press(pressed), ready(std::move(until)) {}
    QMessageBox::StandardButton press;
    std::function<bool()> ready;  // answers once this holds; unset: at once
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;

    void arm(QObject* context) {
        auto* poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || (ready && !ready())) return;
            poll->deleteLater();
            poll->stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            format = box->textFormat();
            parent = box->parentWidget();
            if (press == QMessageBox::NoButton)
                box->close();
            else
                box->button(press)->click();
        });
        poll->start(5);
    }
};

TEST_F(QtBackend, YesNoBoxAsksWithTheTitleAndReturnsThePressedButton) {
    showActive();
    const struct {
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::NoButton, Answer::No}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pressed " << int(c.press));
        BoxAnswer box{c.press};
        box.arm(window());
        EXPECT_EQ(app.askYesNo("Quit <now> & go?"), c.answer) << int(c.press);
        EXPECT_EQ(box.title, "Kelvoran Test");
        EXPECT_EQ(box.text, "Quit <now> & go?");
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.parent, window());
    }
}

TEST_F(QtBackend, TimersKeepTickingWhileTheYesNoBoxIsOpen) {
    showActive();
    const int ticks = form.ticks;
    BoxAnswer box{QMessageBox::Yes, [&] { return form.ticks >= ticks + 2; }};
    box.arm(window());
    EXPECT_EQ(app.askYesNo("Wait?"), Answer::Yes);
    EXPECT_GE(form.ticks, ticks + 2);
}

TEST_F(QtBackend, ErrorReportIsACriticalBoxOverTheWindow) {
    showActive();
    BoxAnswer box{QMessageBox::Ok};
    box.arm(window());
    app.reportError("<i>Quiz.sqlite</i>: the file does not exist");
    EXPECT_EQ(box.title, "Kelvoran Test");
    EXPECT_EQ(box.text, "<i>Quiz.sqlite</i>: the file does not exist");
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.parent, window());
}

TEST(QtBackendBoxes, CanBeStoodInForByTests) {
    std::vector<std::string> asked, reported;
    QtApp app{"Kelvoran Test", std::make_unique<kelvoran::test::RecordingBoxes>(asked, reported, Answer::Yes)};
    EXPECT_EQ(app.askYesNo("Sure?"), Answer::Yes);
    app.reportError("broken");
    EXPECT_EQ(asked, std::vector<std::string>{"Sure?"});
    EXPECT_EQ(reported, std::vector<std::string>{"broken"});
}

}  // namespace
}  // namespace kelvoran::test
