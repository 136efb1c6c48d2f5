// SPDX-License-Identifier: GPL-3.0-or-later
// The form toolkit on the headless backend: lifecycle, clicks, timers, binding, directory.
#include <gtest/gtest.h>

#include <array>

#include "bank/Bank.h"
#include "quiz/Reach.h"
#include "tests/support/Fixtures.h"
#include "toolkit/DataControl.h"
#include "toolkit/Form.h"
#include "toolkit/ProgramFolder.h"
#include "toolkit/headless/HeadlessApp.h"

using namespace std::chrono_literals;
using namespace kelvoran::toolkit;
using kelvoran::test::TempDir;
using kelvoran::toolkit::headless::HeadlessApp;

namespace {

constexpr std::array kElements{
    ElementDesign{.kind = Kind::Button, .name = "go", .caption = "Go"},
    ElementDesign{.kind = Kind::Button, .name = "off", .caption = "Off", .enabled = false},
    ElementDesign{.kind = Kind::Button, .name = "hidden", .caption = "Hidden", .visible = false},
    ElementDesign{.kind = Kind::Label, .name = "que", .caption = "design question", .field = "Question"},
    ElementDesign{.kind = Kind::Label, .name = "no", .caption = "", .field = "Qno"},
    ElementDesign{.kind = Kind::Timer, .name = "fast", .enabled = false, .interval = 100},
    ElementDesign{.kind = Kind::Timer, .name = "slow", .enabled = false, .interval = 300},
    ElementDesign{.kind = Kind::Data, .name = "data", .visible = false, .recordSource = "QA"},
};
constexpr FormDesign kDesign{
    .name = "frmTest", .caption = "Test", .width = 1500, .height = 1500, .elements = kElements};

// Records what happens, in order.
class TestForm : public Form {
public:
    TestForm(Application& app, std::string bank) : Form(app, kDesign), m_bank(std::move(bank)) {}
    std::vector<std::string> events;
    std::string captionAtLoad;

protected:
    void bind() override {
        events.push_back("bind");
        element<DataControl>("data").setOpener(kelvoran::bank::opener(m_bank, kelvoran::quiz::kReachableRows));
        element<Button>("go").onClick = [this] { events.push_back("go"); };
        element<Button>("off").onClick = [this] { events.push_back("off"); };
        element<Button>("hidden").onClick = [this] { events.push_back("hidden"); };
        element<Timer>("fast").onTimer = [this] { events.push_back("fast"); };
        element<Timer>("slow").onTimer = [this] { events.push_back("slow"); };
    }
    void onLoad() override {
        events.push_back("load");
        captionAtLoad = element<Label>("que").caption();
    }

private:
    std::string m_bank;
};

class ToolkitTest : public ::testing::Test {
protected:
    TempDir dir;
    HeadlessApp app;
    std::string bank = dir.file("bank.sqlite");
    void SetUp() override { kelvoran::test::writeBank(bank, kelvoran::test::numberedRows(5)); }
};

}  // namespace

TEST_F(ToolkitTest, LoadBindsThenRunsTheLoadHandlerThenOpensTheData) {
    TestForm form(app, bank);
    form.load();
    EXPECT_TRUE(form.isLoaded());
    EXPECT_FALSE(form.isShown());
    EXPECT_EQ(form.events, (std::vector<std::string>{"bind", "load"}));
    EXPECT_EQ(form.captionAtLoad, "design question");  // no row was current during Load
    EXPECT_EQ(form.element<Label>("que").caption(), "Question 0");
    EXPECT_EQ(form.element<DataControl>("data").position(), 0);
}

TEST_F(ToolkitTest, ShowLoadsFirstAndShowingTwiceChangesNothing) {
    TestForm form(app, bank);
    form.show();
    form.show();
    EXPECT_TRUE(form.isShown());
    EXPECT_EQ(form.events, (std::vector<std::string>{"bind", "load"}));
}

TEST_F(ToolkitTest, TheProgramEndsWhenNoFormIsLoaded) {
    TestForm a(app, bank);
    TestForm b(app, bank);
    a.show();
    b.show();
    a.unload();
    EXPECT_FALSE(app.ended());
    b.unload();
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(b.elements().empty());
}

TEST_F(ToolkitTest, AHandlerMayUnloadAndReloadItsOwnForm) {
    TestForm form(app, bank);
    form.show();
    form.element<Button>("go").onClick = [&] {
        form.unload();
        form.load();
        form.show();
    };
    EXPECT_TRUE(form.element<Button>("go").click());
    EXPECT_FALSE(app.ended());
    EXPECT_TRUE(form.isShown());
    EXPECT_EQ(form.element<Button>("go").caption(), "Go");
}

TEST_F(ToolkitTest, ClickOnlyWhileVisibleAndEnabled) {
    TestForm form(app, bank);
    form.show();
    EXPECT_TRUE(form.element<Button>("go").click());
    EXPECT_FALSE(form.element<Button>("off").click());
    EXPECT_FALSE(form.element<Button>("hidden").click());
    form.element<Button>("off").setEnabled(true);
    form.element<Button>("hidden").setVisible(true);
    EXPECT_TRUE(form.element<Button>("off").click());
    EXPECT_TRUE(form.element<Button>("hidden").click());
    form.element<Button>("go").setVisible(false);
    EXPECT_FALSE(form.element<Button>("go").click());
    EXPECT_EQ(form.events, (std::vector<std::string>{"bind", "load", "go", "off", "hidden"}));
}

TEST_F(ToolkitTest, ElementsOfAnEarlierLoadRaiseNothingOnceTheFormHasLoadedAgain) {
    TestForm form(app, bank);
    form.show();
    Button& oldGo = form.element<Button>("go");
    Timer& oldFast = form.element<Timer>("fast");
    form.unload();
    form.show();
    form.events.clear();
    EXPECT_FALSE(oldGo.isLive());
    EXPECT_FALSE(oldGo.click());
    oldFast.tick();
    EXPECT_TRUE(form.events.empty());
    // The new load's own elements raise their events as ever.
    EXPECT_TRUE(form.element<Button>("go").click());
    EXPECT_EQ(form.events, (std::vector<std::string>{"go"}));
}

TEST_F(ToolkitTest, TimersTickEachIntervalInDeadlineOrder) {
    TestForm form(app, bank);
    form.show();
    form.events.clear();
    form.element<Timer>("slow").setEnabled(true);
    form.element<Timer>("fast").setEnabled(true);
    app.advance(299ms);
    EXPECT_EQ(form.events, (std::vector<std::string>{"fast", "fast"}));
    app.advance(1ms);
    // At 300 ms both are due; the one started first ticks first.
    EXPECT_EQ(form.events, (std::vector<std::string>{"fast", "fast", "slow", "fast"}));
}

TEST_F(ToolkitTest, EnablingAgainStartsAFreshInterval) {
    TestForm form(app, bank);
    form.show();
    form.events.clear();
    auto& fast = form.element<Timer>("fast");
    fast.setEnabled(true);
    app.advance(90ms);
    fast.setEnabled(false);
    app.advance(50ms);
    EXPECT_TRUE(form.events.empty());
    fast.setEnabled(true);  // at 140 ms: the next tick is due at 240 ms, not at 200 ms
    app.advance(99ms);
    EXPECT_TRUE(form.events.empty());
    app.advance(1ms);
    EXPECT_EQ(form.events, (std::vector<std::string>{"fast"}));
}

TEST_F(ToolkitTest, AnUnloadedFormsTimersNeverTick) {
    TestForm form(app, bank);
    form.show();
    form.element<Timer>("fast").setEnabled(true);
    form.unload();
    form.events.clear();
    app.advance(1000ms);
    EXPECT_TRUE(form.events.empty());
    // Loaded again, its timers are in their design state: off.
    form.load();
    app.advance(1000ms);
    EXPECT_EQ(form.events, (std::vector<std::string>{"bind", "load"}));
}

TEST_F(ToolkitTest, BoundLabelsFollowTheCurrentRow) {
    TestForm form(app, bank);
    form.show();
    auto& data = form.element<DataControl>("data");
    EXPECT_TRUE(data.move(3));
    EXPECT_EQ(form.element<Label>("que").caption(), "Question 3");
    EXPECT_EQ(form.element<Label>("no").caption(), "4");
    EXPECT_FALSE(data.move(2));  // past the last row: stays
    EXPECT_EQ(data.position(), 3);
    EXPECT_TRUE(data.moveFirst());
    EXPECT_EQ(form.element<Label>("que").caption(), "Question 0");
    EXPECT_EQ(data.recordCount(), 5);
    EXPECT_TRUE(app.errors().empty());
}

TEST_F(ToolkitTest, ABankThatCannotOpenIsReportedAndLabelsKeepTheirDesign) {
    TestForm form(app, dir.file("missing.sqlite"));
    form.show();
    ASSERT_EQ(app.errors().size(), 1u);
    EXPECT_NE(app.errors()[0].find("missing.sqlite"), std::string::npos) << app.errors()[0];
    EXPECT_EQ(form.element<Label>("que").caption(), "design question");
    EXPECT_FALSE(form.element<DataControl>("data").position().has_value());
    EXPECT_FALSE(form.element<DataControl>("data").move(1));
}

TEST_F(ToolkitTest, ElementsAreFoundByNameAndKind) {
    TestForm form(app, bank);
    form.load();
    EXPECT_THROW(form.element<Button>("nothing"), std::logic_error);
    EXPECT_THROW(form.element<Label>("go"), std::logic_error);
    EXPECT_NO_THROW(form.element<Button>("go"));
}

TEST(ProgramDirectory, HasNoTrailingSeparatorExceptAtTheRoot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/kelvoran", "/usr/bin"},
        {"/kelvoran", "/"},
        {"/a/b/c/kelvoran", "/a/b/c"},
        {"kelvoran", "."},
    };
    for (const auto& [path, dir] : cases) EXPECT_EQ(directoryOf(path), dir) << path;
    const std::string self = executableDirectory();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(self == "/" || self.back() != '/') << self;
}
