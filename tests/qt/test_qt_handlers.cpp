// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's edge: handlers run one at a time, and a fault thrown in one ends the program.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/qt/QtApp.h"

namespace {

using namespace kelvoran::toolkit;
using kelvoran::toolkit::qt::QtApp;

constexpr std::array kElements{
    ElementDesign{.kind = Kind::Button, .name = "cmdGo", .caption = "Go", .width = 600, .height = 300},
    ElementDesign{.kind = Kind::Timer, .name = "tmrFirst", .enabled = false, .interval = 20},
    ElementDesign{.kind = Kind::Timer, .name = "tmrSecond", .enabled = false, .interval = 60},
};
constexpr FormDesign kDesign{
    .name = "frmEdge", .caption = "Edge", .width = 1500, .height = 1500, .elements = kElements};

// The error box waits, as a real one does, in an event loop of its own until the second timer has
// ticked; it notes whether the first timer's handler was still running.
class WaitingBoxes final : public qt::MessageBoxes {
public:
    WaitingBoxes(const bool& secondTicked, const bool& inFirst, std::vector<std::string>& shown)
        : m_secondTicked(secondTicked), m_inFirst(inFirst), m_shown(shown) {}
    void showError(QWidget*, const QString&, const QString& message) override {
        m_shown.push_back(message.toStdString() + (m_inFirst ? " (inside the first handler)" : ""));
        if (!QTest::qWaitFor([this] { return m_secondTicked; }, 2000))
            m_shown.emplace_back("(the second timer never ticked)");
    }

private:
    const bool& m_secondTicked;
    const bool& m_inFirst;
    std::vector<std::string>& m_shown;
};

class EdgeForm final : public Form {
public:
    using Form::Form;
    std::function<void()> onGo, onFirst, onSecond;

protected:
    void bind() override {
        element<Button>("cmdGo").onClick = [this] { onGo(); };
        element<Timer>("tmrFirst").onTimer = [this] { onFirst(); };
        element<Timer>("tmrSecond").onTimer = [this] { onSecond(); };
    }
};

TEST(QtBackendHandlers, AnErrorReportedInAHandlerIsShownAfterItSoNoOtherHandlerRunsInside) {
    bool inFirst = false;
    bool secondTicked = false;
    bool secondInsideFirst = false;
    std::vector<std::string> shown;
    QtApp app{"Edge", std::make_unique<WaitingBoxes>(secondTicked, inFirst, shown)};
    EdgeForm form{app, kDesign};
    form.onFirst = [&] {
        inFirst = true;
        form.element<Timer>("tmrFirst").setEnabled(false);
        app.reportError("the bank cannot be read");
        inFirst = false;
    };
    form.onSecond = [&] {
        secondTicked = true;
        secondInsideFirst = inFirst;
        form.element<Timer>("tmrSecond").setEnabled(false);
    };
    form.show();
    form.element<Timer>("tmrFirst").setEnabled(true);
    form.element<Timer>("tmrSecond").setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondTicked; }, 2000));
    EXPECT_FALSE(secondInsideFirst);
    EXPECT_EQ(shown, std::vector<std::string>{"the bank cannot be read"});
}

TEST(QtBackendHandlers, AnErrorReportedOutsideAnyHandlerIsShownAtOnce) {
    bool never = true;
    const bool outside = false;
    std::vector<std::string> shown;
    QtApp app{"Edge", std::make_unique<WaitingBoxes>(never, outside, shown)};
    app.reportError("no bank");
    EXPECT_EQ(shown, std::vector<std::string>{"no bank"});
}

// A report held back for its handler belongs to its form: when the handler unloads the form (Exit
// answered Yes), the report goes with it, and the window shown next comes alone.
TEST(QtBackendHandlers, AReportOfAFormUnloadedByItsHandlerIsDropped) {
    for (const bool unloads : {false, true}) {
        SCOPED_TRACE(unloads ? "the form unloads" : "the form stays");
        bool never = true;
        const bool outside = false;
        std::vector<std::string> shown;
        QtApp app{"Edge", std::make_unique<WaitingBoxes>(never, outside, shown)};
        EdgeForm form{app, kDesign};
        EdgeForm next{app, kDesign};
        bool ran = false;
        form.onFirst = [&] {
            form.element<Timer>("tmrFirst").setEnabled(false);
            app.reportError(form, "the bank cannot be read");
            app.reportError("not of any form");
            if (unloads) {
                form.unload();
                next.show();
            }
            ran = true;
        };
        form.show();
        form.element<Timer>("tmrFirst").setEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
        QTest::qWait(50);
        const std::vector<std::string> expected =
            unloads ? std::vector<std::string>{"not of any form"}
                    : std::vector<std::string>{"the bank cannot be read", "not of any form"};
        EXPECT_EQ(shown, expected);
    }
}

// Shows the form, makes a handler throw, and lets the event loop run.
void throwInA(const std::string& event) {
    QtApp app{"Edge"};
    EdgeForm form{app, kDesign};
    form.onGo = form.onFirst = [] { throw std::overflow_error("quiz counter overflow"); };
    form.show();
    if (event == "Click")
        static_cast<QPushButton*>(app.widgetOf(*form.find("cmdGo")))->click();
    else
        form.element<Timer>("tmrFirst").setEnabled(true);
    QTest::qWait(1000);
}

// A fault thrown by a handler is reported with its form, element and event, and ends the program.
TEST(QtBackendHandlersDeathTest, AFaultInAHandlerEndsTheProgramNamingWhereItHappened) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* event;
        const char* expected;
    } cases[] = {
        {"Click", "a fault in the Click handler of cmdGo on form frmEdge: quiz counter overflow"},
        {"Timer", "a fault in the Timer handler of tmrFirst on form frmEdge: quiz counter overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EXIT(throwInA(c.event); std::exit(0), ::testing::ExitedWithCode(QtApp::kFaultStatus), c.expected);
    }
}

}  // namespace
