// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests of the Qt backend, on a small design of their own, with no display.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/QtBoxes.h"
#include "toolkit/Form.h"
#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/Palette.h"
#include "toolkit/qt/QtApp.h"
#include "toolkit/qt/QtSound.h"
#include "toolkit/qt/Widgets.h"

namespace {

using namespace kelvoran::toolkit;
using kelvoran::toolkit::qt::QtApp;
using kelvoran::toolkit::qt::QtSound;

// One QApplication for the whole run, made only when tests run (not when they are listed).
class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // Must come before the QApplication is made, which picks its platform then. A platform
        // already set in the environment is kept, so the tests can also be run on a real display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    // Destroys the application once the tests are done, while main() still runs, instead of
    // leaving it to the end of the process.
    void TearDown() override { m_app.reset(); }

private:
    // QApplication keeps using argc and argv after its constructor, so both are members. They are
    // declared before m_app and therefore outlive it.
    int m_argc = 1;
    // Fifteen characters and the closing zero fill the array exactly; a longer name needs a larger
    // one. It is an array because argv wants writable characters.
    char m_name[16] = "test_qt_backend";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
// The call is wanted for its effect at start-up, before main() runs the tests; the pointer itself
// goes unused. Google Test owns the environment and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr Font kArial12Bold{"Arial", 12, true};
// Red, green, blue from the high byte down. Its inverse, 3F3F00, is what the outline test looks
// for on the frame.
constexpr Color kLightBlue = Color::fromRgb(0xC0C0FF);

// 7140 x 6090 twips: 476 x 406 pixels. Pixel places are given beside each row.
constexpr ElementDesign kMainElements[] = {
    // (20, 110) 80 x 20: before the frame in design order, drawn above it all the same.
    {.kind = Kind::Label,
     .name = "lblOnFrame",
     .caption = "on the frame",
     .left = 300,
     .top = 1650,
     .width = 1200,
     .height = 300,
     .transparent = true},
    // (0, 100) 200 x 120
    {.kind = Kind::Frame,
     .name = "fraPanel",
     .left = 0,
     .top = 1500,
     .width = 3000,
     .height = 1800,
     .back = kLightBlue},
    // (110, 105) 80 x 100, an 8-pixel outline inverting the frame beneath
    {.kind = Kind::Shape,
     .name = "shpInvert",
     .left = 1650,
     .top = 1575,
     .width = 1200,
     .height = 1500,
     .lineWidth = 8,
     .invert = true},
    // (320, 110) 60 x 25: before lblPlain in design order, which it overlaps, and drawn above it.
    {.kind = Kind::Button,
     .name = "cmdFirst",
     .caption = "First",
     .left = 4800,
     .top = 1650,
     .width = 900,
     .height = 375},
    // (220, 110) 120 x 25
    {.kind = Kind::Label,
     .name = "lblPlain",
     .caption = "<b>x</b> & y",
     .left = 3300,
     .top = 1650,
     .width = 1800,
     .height = 375,
     .font = kArial12Bold,
     .fore = Color::fromRgb(0x0000FF),
     .border = true},
    // from (8, 72) to (463, 72), 4 pixels wide
    {.kind = Kind::Line,
     .name = "linSep",
     .left = 120,
     .top = 1080,
     .width = 6950,
     .height = 1080,
     .fore = Color::fromSystem(SystemColor::AppWorkspace),
     .lineWidth = 4},
    // (220, 160) 100 x 40, a 2-pixel grey outline
    {.kind = Kind::Shape,
     .name = "shpBox",
     .left = 3300,
     .top = 2400,
     .width = 1500,
     .height = 600,
     .fore = Color::fromRgb(0x808080),
     .lineWidth = 2},
    // (220, 220)
    {.kind = Kind::Label,
     .name = "lblAuto",
     .caption = "A",
     .left = 3300,
     .top = 3300,
     .width = 60,
     .height = 285,
     .font = kArial12Bold,
     .autoSize = true,
     .transparent = true},
    // (220, 250)
    {.kind = Kind::Label,
     .name = "lblAutoRight",
     .caption = "B",
     .left = 3300,
     .top = 3750,
     .width = 60,
     .height = 285,
     .font = kArial12Bold,
     .align = Align::Right,
     .autoSize = true,
     .transparent = true,
     .border = true},
    // (112, 280) 160 x 40
    {.kind = Kind::Label,
     .name = "lblWrap",
     .caption = "Short",
     .left = 1680,
     .top = 4200,
     .width = 2400,
     .height = 600,
     .font = kArial12Bold,
     .back = Color::fromRgb(0xFFFFFF),
     .wrap = true},
    // Its caption is set when the form binds, before the widgets exist.
    {.kind = Kind::Label,
     .name = "lblBound",
     .caption = "design",
     .left = 5000,
     .top = 3300,
     .width = 1500,
     .height = 300},
    // (320, 160)
    {.kind = Kind::Button,
     .name = "cmdHidden",
     .caption = "Hidden",
     .visible = false,
     .left = 4800,
     .top = 2400,
     .width = 900,
     .height = 375},
    // (320, 200)
    {.kind = Kind::Button,
     .name = "cmdDisabled",
     .caption = "Disabled",
     .enabled = false,
     .left = 4800,
     .top = 3000,
     .width = 900,
     .height = 375},
    // (320, 240)
    {.kind = Kind::Button,
     .name = "cmdExit",
     .caption = "E&xit",
     .left = 4800,
     .top = 3600,
     .width = 900,
     .height = 375,
     .tooltip = "Leave the test",
     .pointer = Pointer::Hand},
    // (320, 280)
    {.kind = Kind::Button,
     .name = "cmdLast",
     .caption = "Last",
     .left = 4800,
     .top = 4200,
     .width = 900,
     .height = 375,
     .font = {"MS Sans Serif", 8.25, true}},
    {.kind = Kind::Timer, .name = "tmrTick", .interval = 50},
    {.kind = Kind::Timer, .name = "tmrIdle", .enabled = false, .interval = 50},
};

// The form of the fixture, used by nearly the whole of this suite. Places are in twips, 15 to a
// pixel, and many tests name pixels worked out from them, so moving one element can break several
// tests. The white background sets the drawn pixels off.
constexpr FormDesign kMain{.name = "frmTest",
                           .caption = "Backend Test",
                           .width = 7140,
                           .height = 6090,
                           .back = Color::fromRgb(0xFFFFFF),
                           .elements = kMainElements};

// The frame is wider than its window on purpose: 9720 twips are 648 pixels, the window's 7605 are
// 507.
constexpr ElementDesign kToolElements[] = {
    {.kind = Kind::Frame, .name = "fraAll", .left = 0, .top = 0, .width = 9720, .height = 7410, .back = kLightBlue},
    {.kind = Kind::Button, .name = "cmdOK", .caption = "OK", .left = 6840, .top = 6960, .width = 500, .height = 300},
};

// The caption stays although there is no title bar to show it: the window's title and its
// accessible name are still taken from it.
constexpr FormDesign kTool{.name = "frmTool",
                           .caption = "Tool Window",
                           .width = 7605,
                           .height = 7410,
                           .back = Color::fromSystem(SystemColor::TitleText),
                           .titleBar = false,
                           .showInTaskbar = false,
                           .elements = kToolElements};

// Counts clicks and ticks; a test adds what a handler does besides.
class TestForm final : public Form {
public:
    using Form::Form;
    // Clicks by button name. Looking a name up with [] adds it with a count of 0, so a test that
    // checks empty() or size() must do so before it asks for other names.
    std::map<std::string, int, std::less<>> clicks;
    int ticks = 0;
    // Ticks of tmrIdle, which is disabled in the design: above 0 only after a test has enabled it.
    int idleTicks = 0;
    // Called after the click is counted; left unset, a click is just counted.
    std::function<void(std::string_view button)> onButton;
    std::function<void()> onTick;

protected:
    // Hooks the handlers up by looking at the elements present, not by a fixed list, since the
    // same class also serves kTool, which has neither timers nor lblBound. Those lookups are
    // therefore checked for null.
    void bind() override {
        for (const auto& e : elements()) {
            if (auto* button = dynamic_cast<Button*>(e.get())) {
                // The handler holds its own copy of the name, so it depends on no string kept
                // elsewhere.
                button->onClick = [this, name = std::string(button->name())] {
                    ++clicks[name];
                    // Runs last: the hook may unload the form, and the click is already counted by
                    // then.
                    if (onButton) onButton(name);
                };
            }
        }
        if (auto* tick = dynamic_cast<Timer*>(find("tmrTick")))
            tick->onTimer = [this] {
                // Counted before the hook for the same reason: a tick that unloads the form still
                // shows in the count.
                ++ticks;
                if (onTick) onTick();
            };
        if (auto* idle = dynamic_cast<Timer*>(find("tmrIdle"))) idle->onTimer = [this] { ++idleTicks; };
        // Differs from the design's caption, so the label test can tell which of the two reached
        // the widget.
        if (Element* bound = find("lblBound")) bound->setCaption("bound");
    }
};

class QtBackend : public ::testing::Test {
protected:
    // Declared before the form that is built on it, so the form is destroyed first.
    QtApp app{"Kelvoran Test"};
    TestForm form{app, kMain};

    // Null in two cases: the form has no element of that name, or the element has no widget, as
    // with a timer or before the form is loaded.
    QWidget* widget(std::string_view name) const {
        const Element* element = form.find(name);
        return element == nullptr ? nullptr : app.widgetOf(*element);
    }
    // The cast also gives null for a widget of another class, so a wrong kind of widget fails the
    // test's null check where there is one.
    QLabel* label(std::string_view name) const { return qobject_cast<QLabel*>(widget(name)); }
    QPushButton* button(std::string_view name) const { return qobject_cast<QPushButton*>(widget(name)); }
    QWidget* window() const { return app.windowOf(form); }

    // Loads and shows the form and waits until its window is active, without which Qt gives no
    // button the focus and typed keys go nowhere. It returns void because the ASSERT macros need
    // that.
    void showActive() {
        form.show();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    // Draws the window with its children into an image, so pixel places are counted from the top
    // left of the client area.
    QImage render() const { return window()->grab().toImage(); }
};

// Colours as "#rrggbb", which drops the alpha and makes a failed comparison readable.
QString hex(QRgb pixel) { return QColor(pixel).name(); }

// Sets the application's palette for one test and puts the old one back afterwards.
class PaletteScope {
public:
    // The old palette is saved in the initializer, before the body replaces it.
    explicit PaletteScope(const QPalette& palette) : m_saved(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    // Runs also when an ASSERT leaves the test early. The application is shared by the whole run,
    // so a palette left behind would change the colours of later tests.
    ~PaletteScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_F(QtBackend, WindowHasTheDesignsFixedClientSizeTitleBorderAndBackground) {
    showActive();
    QWidget* w = window();
    EXPECT_EQ(w->size(), QSize(476, 406));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w->minimumSize(), QSize(476, 406));
    EXPECT_EQ(w->maximumSize(), QSize(476, 406));
    EXPECT_EQ(w->windowTitle(), "Backend Test");
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    // A point near the bottom right corner, where no element lies, shows the form's own
    // background.
    EXPECT_EQ(hex(render().pixel(470, 400)), "#ffffff");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred on the usable part of the screen; one pixel is allowed for halves
    // rounded away.
    EXPECT_LE((w->frameGeometry().center() - available.center()).manhattanLength(), 1);
}

TEST_F(QtBackend, WindowWithoutTitleBarIsAFramelessToolWindowThatTakesTheFocus) {
    // A second form on the same application, beside the fixture's, which is not loaded here.
    TestForm tool{app, kTool};
    tool.show();
    QWidget* w = app.windowOf(tool);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->size(), QSize(507, 494));
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowTitle(), "Tool Window");
    // cmdOK is the form's one button, so it gets the focus as the first that can take it.
    EXPECT_EQ(QApplication::focusWidget(), app.widgetOf(*tool.find("cmdOK")));
    // The frame runs beyond the window's right edge; the window is the title-text colour.
    EXPECT_EQ(app.widgetOf(*tool.find("fraAll"))->geometry(), QRect(0, 0, 648, 494));
    EXPECT_EQ(w->palette().color(QPalette::Window), QApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(QtBackend, ElementsArePlacedAtTheirTwipsInPixels) {
    // Loading is enough: the widgets have their places before the window is shown.
    form.load();
    // Twips divided by 15. For linSep, 120 gives x 8 and 1080 gives y 72; its other end, 6950,
    // gives 463 with the fraction dropped, so the width is 463 - 8 = 455, and the height is the
    // pen's 4.
    const struct {
        std::string_view name;
        QRect pixels;
    } cases[] = {
        {"cmdFirst", {320, 110, 60, 25}},
        {"lblPlain", {220, 110, 120, 25}},
        {"fraPanel", {0, 100, 200, 120}},
        {"shpInvert", {110, 105, 80, 100}},
        {"shpBox", {220, 160, 100, 40}},
        {"lblWrap", {112, 280, 160, 40}},
        // A line's width and height are its other end; the pen runs down from its top and stops short of x2.
        {"linSep", {8, 72, 455, 4}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(widget(c.name), nullptr) << c.name;
        EXPECT_EQ(widget(c.name)->geometry(), c.pixels) << c.name;
        // The widgets are children of the window, also those lying over the frame. So their places
        // are window coordinates, and stacking alone decides which one is on top.
        EXPECT_EQ(widget(c.name)->parentWidget(), window()) << c.name;
    }
    // A timer is an element without a widget.
    for (std::string_view none : {"tmrTick", "tmrIdle"}) EXPECT_EQ(widget(none), nullptr) << none;
}

TEST_F(QtBackend, LabelShowsItsCaptionAsPlainTextInItsColours) {
    showActive();
    QLabel* plain = label("lblPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->text(), "<b>x</b> & y");
    // The ampersand is drawn, not taken for an access key: the text needs its full width.
    EXPECT_EQ(plain->sizeHint().width(),
              plain->fontMetrics().horizontalAdvance("<b>x</b> & y") + 2 * plain->frameWidth());
    EXPECT_EQ(plain->frameShape(), QFrame::Box);
    EXPECT_EQ(plain->frameShadow(), QFrame::Plain);
    EXPECT_EQ(plain->frameWidth(), 1);
    EXPECT_TRUE(plain->autoFillBackground());
    // The design gives this label no background, so it falls back to the button face.
    EXPECT_EQ(plain->palette().color(plain->backgroundRole()), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(plain->palette().color(plain->foregroundRole()), QColor(0, 0, 255));
    EXPECT_EQ(plain->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label("lblAutoRight")->alignment(), Qt::AlignRight | Qt::AlignTop);
    // A transparent label must not fill its box, or it would hide what lies beneath.
    EXPECT_FALSE(label("lblAuto")->autoFillBackground());
    EXPECT_TRUE(label("lblWrap")->wordWrap());
    // A caption set while the form binds shows, not the design's.
    EXPECT_EQ(label("lblBound")->text(), "bound");
    // Blue text inside a dark border.
    const QImage image = render();
    const QString dark = QApplication::palette().color(QPalette::WindowText).name();
    // The left corners of the border and a point on its top and bottom edges: the box covers rows
    // 110 to 134. The points stay left of column 320, where cmdFirst covers the label.
    for (const QPoint& p : {QPoint(220, 110), QPoint(220, 134), QPoint(280, 110), QPoint(280, 134)})
        EXPECT_EQ(hex(image.pixel(p)), dark) << p.x() << "," << p.y();
    int blue = 0;
    // Looks inside the border and left of cmdFirst, so nothing but the caption can be blue there.
    for (int y = 111; y < 134; ++y)
        for (int x = 221; x < 319; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Loose limits, because smoothed letter edges mix the text's blue with the background.
            if (c.blue() > 200 && c.red() < 100 && c.green() < 100) ++blue;
        }
    // A floor and not an exact count, which would hang on how the font is drawn.
    EXPECT_GT(blue, 20);
}

TEST_F(QtBackend, AutoSizeLabelsGrowToTheRightAndWrappingLabelsDownwards) {
    form.load();
    for (std::string_view name : {"lblAuto", "lblAutoRight"}) {
        QLabel* l = label(name);
        const QRect before = l->geometry();
        // Goes through the element and not the widget, so the resizing under test is the backend's
        // own.
        form.element<Label>(name).setCaption("A much longer answer");
        // lblAutoRight is aligned to the right, yet it too keeps its left edge and grows to the
        // right.
        EXPECT_EQ(l->geometry().topLeft(), before.topLeft()) << name;
        EXPECT_EQ(l->height(), before.height()) << name;
        EXPECT_GT(l->width(), before.width()) << name;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance("A much longer answer")) << name;
        // Back to the design's caption: the label must shrink again, so its size has to be worked
        // out from the present text and not just raised.
        form.element<Label>(name).setCaption(std::string(form.find(name)->design().caption));
        EXPECT_EQ(l->geometry(), before) << name;
    }
    // A wrapping label keeps its place and width; it grows downwards only when its text needs
    // more lines than its box holds, and never shrinks below its box.
    QLabel* wrap = label("lblWrap");
    form.element<Label>("lblWrap").setCaption("Short");
    EXPECT_EQ(wrap->geometry(), QRect(112, 280, 160, 40));
    form.element<Label>("lblWrap").setCaption(
        "A question long enough to need a third line and a fourth to be read, whatever the font");
    EXPECT_EQ(wrap->geometry().topLeft(), QPoint(112, 280));
    EXPECT_EQ(wrap->width(), 160);
    EXPECT_GT(wrap->height(), 40);
    // The new height is the one Qt gives for the text at the fixed width, so no line is cut off.
    EXPECT_EQ(wrap->height(), wrap->heightForWidth(160));
    // The shorter text brings the design's box back: 40 pixels, although it needs fewer.
    form.element<Label>("lblWrap").setCaption("Short again");
    EXPECT_EQ(wrap->geometry(), QRect(112, 280, 160, 40));
}

// The form is loaded but not shown, and no events are processed between a change and its check, so
// each setter must reach the widget at once.
TEST_F(QtBackend, PropertyChangesReachTheWidgets) {
    form.load();
    auto& first = form.element<Button>("cmdFirst");
    first.setCaption("&Again");
    EXPECT_EQ(button("cmdFirst")->text(), "&Again");
    first.move(6000, 5400, 855, 375);
    // 6000, 5400, 855 and 375 twips divided by 15.
    EXPECT_EQ(button("cmdFirst")->geometry(), QRect(400, 360, 57, 25));
    first.setEnabled(false);
    EXPECT_FALSE(button("cmdFirst")->isEnabled());
    first.setVisible(false);
    // isHidden() and not isVisible(): in a window not yet shown, isVisible() is false for every
    // child.
    EXPECT_TRUE(button("cmdFirst")->isHidden());
    form.element<Button>("cmdHidden").setVisible(true);
    EXPECT_FALSE(button("cmdHidden")->isHidden());
    form.element<Label>("lblPlain").setVisible(false);
    EXPECT_TRUE(label("lblPlain")->isHidden());
    // A caption set while the label is hidden must not be lost.
    form.element<Label>("lblPlain").setCaption("changed");
    EXPECT_EQ(label("lblPlain")->text(), "changed");
    // A line is moved by its two ends, not by a place and a size: the last two numbers are x2 and
    // y2. Its new row is 2280 / 15 = 152.
    form.element<Line>("linSep").move(120, 2280, 6950, 2280);
    EXPECT_EQ(widget("linSep")->geometry(), QRect(8, 152, 455, 4));
}

TEST_F(QtBackend, OnlyAVisibleEnabledButtonsClickReachesItsHandler) {
    showActive();
    QTest::mouseClick(button("cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
    // QPushButton::click() emits even for a hidden button: the element's own check stops it.
    button("cmdHidden")->click();
    QTest::mouseClick(button("cmdDisabled"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdHidden"], 0);
    EXPECT_EQ(form.clicks["cmdDisabled"], 0);
    // A click where the hidden button lies reaches the window, not the button.
    EXPECT_NE(window()->childAt(345, 170), button("cmdHidden"));
    // Disabling a button that has worked before must stop it too; its count stays at 1.
    form.element<Button>("cmdFirst").setEnabled(false);
    QTest::mouseClick(button("cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
}

TEST_F(QtBackend, FramesLieAtTheBottomAndButtonsOnTop) {
    form.load();
    // lblOnFrame precedes the frame, cmdFirst precedes lblPlain, in design order.
    EXPECT_EQ(window()->childAt(30, 115), widget("lblOnFrame"));
    // Column 330 belongs to cmdFirst, which starts at 320, and to lblPlain, which ends at 339.
    EXPECT_EQ(window()->childAt(330, 120), widget("cmdFirst"));
    EXPECT_EQ(window()->childAt(10, 200), widget("fraPanel"));
    // Shapes and lines take no clicks: the frame beneath the outline gets them.
    EXPECT_EQ(window()->childAt(112, 150), widget("fraPanel"));
}

TEST_F(QtBackend, InvertedOutlineIsTheInverseOfWhatLiesBeneath) {
    showActive();
    const QImage image = render();
    // C0C0FF inverted: 255 - 192 = 63, which is 3F, for red and green, and 0 for blue.
    EXPECT_EQ(hex(image.pixel(112, 150)), "#3f3f00");  // left edge of the outline
    EXPECT_EQ(hex(image.pixel(117, 150)), "#3f3f00");  // its eighth pixel
    EXPECT_EQ(hex(image.pixel(110, 105)), "#3f3f00");  // a corner is inverted once, not twice
    // The last pixel at the bottom right: the box starts at (110, 105) and is 80 x 100, so the
    // outline must end exactly here.
    EXPECT_EQ(hex(image.pixel(189, 204)), "#3f3f00");
    EXPECT_EQ(hex(image.pixel(118, 150)), "#c0c0ff");  // inside: not filled
    EXPECT_EQ(hex(image.pixel(109, 150)), "#c0c0ff");  // outside
    // The plain outline is drawn in its colour, two pixels wide, inside its box.
    EXPECT_EQ(hex(image.pixel(220, 180)), "#808080");
    EXPECT_EQ(hex(image.pixel(221, 180)), "#808080");
    // The third pixel is already inside the box, where the window's white shows through.
    EXPECT_EQ(hex(image.pixel(222, 180)), "#ffffff");
}

TEST_F(QtBackend, SystemColoursComeFromTheDesktopPalette) {
    // A copy of the palette in use, so the roles not named below keep their colours.
    QPalette desktop = QApplication::palette();
    const struct {
        SystemColor system;
        QPalette::ColorRole role;
        const char* color;
    } cases[] = {
        {SystemColor::ButtonText, QPalette::ButtonText, "#010203"},
        {SystemColor::ButtonFace, QPalette::Button, "#040506"},
        {SystemColor::Highlight, QPalette::Highlight, "#070809"},
        {SystemColor::AppWorkspace, QPalette::Dark, "#123456"},
        {SystemColor::ActiveTitle, QPalette::Highlight, "#070809"},
        {SystemColor::ActiveBorder, QPalette::Mid, "#0a0b0c"},
        {SystemColor::TitleText, QPalette::HighlightedText, "#0d0e0f"},
        {SystemColor::WindowText, QPalette::WindowText, "#101112"},
    };
    for (const auto& c : cases) desktop.setColor(c.role, QColor(c.color));
    // Set before showActive() loads the form, so its widgets are made under this palette.
    PaletteScope scope(desktop);
    for (const auto& c : cases)
        EXPECT_EQ(kelvoran::toolkit::qt::colorOf(Color::fromSystem(c.system), QPalette::Base).name(), c.color)
            << int(c.system);
    // A colour left unset takes the fallback role, here the button face.
    EXPECT_EQ(kelvoran::toolkit::qt::colorOf({}, QPalette::Button).name(), "#040506");
    // linSep is drawn in the application-workspace colour: rows 72 to 75, columns 8 to 462.
    showActive();
    const QImage image = render();
    // Each edge of the line is checked by a pair of pixels, one just outside and one just inside.
    const struct {
        int x, y;
        const char* color;
    } pixels[] = {{100, 71, "#ffffff"}, {100, 72, "#123456"}, {100, 75, "#123456"}, {100, 76, "#ffffff"},
                  {7, 73, "#ffffff"},   {8, 73, "#123456"},   {462, 73, "#123456"}, {463, 73, "#ffffff"}};
    for (const auto& p : pixels) EXPECT_EQ(hex(image.pixel(p.x, p.y)), p.color) << p.x << "," << p.y;
    // A label with no colours: button-text on button-face.
    EXPECT_EQ(label("lblBound")->palette().color(label("lblBound")->foregroundRole()).name(), "#010203");
    EXPECT_EQ(label("lblBound")->palette().color(QPalette::Window).name(), "#040506");
}

TEST_F(QtBackend, ButtonsTakeTheFocusInDesignOrderAndNoneIsADefault) {
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), button("cmdFirst"));
    std::vector<QWidget*> order;
    // The focus chain runs in a circle through the window's other widgets too, so those that are
    // not buttons are passed over and the walk ends after the design's five.
    for (QWidget* w = button("cmdFirst"); order.size() < 5; w = w->nextInFocusChain())
        if (qobject_cast<QPushButton*>(w) != nullptr) order.push_back(w);
    const std::vector<QWidget*> design{button("cmdFirst"), button("cmdHidden"), button("cmdDisabled"),
                                       button("cmdExit"), button("cmdLast")};
    EXPECT_EQ(order, design);
    for (std::string_view name : {"cmdFirst", "cmdHidden", "cmdDisabled", "cmdExit", "cmdLast"}) {
        // With either flag set, Enter would press the button, which the test of the keys rules
        // out.
        EXPECT_FALSE(button(name)->isDefault()) << name;
        EXPECT_FALSE(button(name)->autoDefault()) << name;
        EXPECT_EQ(button(name)->focusPolicy(), Qt::StrongFocus) << name;
    }
    for (std::string_view name : {"lblPlain", "shpBox", "linSep", "fraPanel"})
        EXPECT_EQ(widget(name)->focusPolicy(), Qt::NoFocus) << name;
    // Tab skips the hidden and the disabled button.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    // cmdHidden and cmdDisabled come between cmdFirst and cmdExit in the chain.
    EXPECT_EQ(QApplication::focusWidget(), button("cmdExit"));
}

TEST_F(QtBackend, TheFirstVisibleEnabledButtonHasTheFocusWhenShown) {
    form.load();
    // Changed between loading and showing: the button to focus must be chosen by the state at the
    // show, not by the design.
    form.element<Button>("cmdFirst").setVisible(false);
    showActive();
    // cmdFirst and cmdHidden are invisible and cmdDisabled is disabled, which leaves the fourth
    // button.
    EXPECT_EQ(QApplication::focusWidget(), button("cmdExit"));
}

TEST_F(QtBackend, KeysClickOnlyThroughSpaceAndAccessKeys) {
    showActive();
    QWidget* focused = nullptr;  // keys go to the focus widget, as typed keys do
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter);
    QTest::keyClick(focused, Qt::Key_Escape);
    // Must come before the lookups by name below, which add entries to the map.
    EXPECT_TRUE(form.clicks.empty());
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
    // An access key presses the button for a moment before it clicks.
    QTest::keyClick(focused, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.clicks["cmdExit"] == 1; }, 1000));
}

TEST_F(QtBackend, AButtonDisabledWithTheFocusGetsItBackWhenEnabled) {
    showActive();
    auto& first = form.element<Button>("cmdFirst");
    ASSERT_TRUE(button("cmdFirst")->hasFocus());
    // The first of the two clicks expected at the end.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    first.setEnabled(false);
    // Meanwhile no other button has it, so a second space presses nothing.
    EXPECT_EQ(QApplication::focusWidget(), window());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    first.setEnabled(true);
    EXPECT_TRUE(button("cmdFirst")->hasFocus());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_EQ(form.clicks["cmdFirst"], 2);
    // One entry in the map: no other button was clicked at any point so far.
    EXPECT_EQ(form.clicks.size(), 1u);
    // Focus the user moved elsewhere meanwhile stays where the user put it.
    first.setEnabled(false);
    // Stands for the user choosing another button while the first is disabled; giving the focus
    // back then would take it from them.
    button("cmdExit")->setFocus();
    first.setEnabled(true);
    EXPECT_TRUE(button("cmdExit")->hasFocus());
}

TEST_F(QtBackend, ButtonsCarryTheirTooltipAndPointer) {
    form.load();
    EXPECT_EQ(button("cmdExit")->toolTip(), "Leave the test");
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button("cmdFirst")->cursor().shape(), Qt::ArrowCursor);
    // A drawn pointer has the shape BitmapCursor, which tells it apart from the system's hand
    // checked above.
    QPixmap hand(16, 16);
    hand.fill(Qt::black);
    // The form is already loaded, so the new pointer must be handed to existing widgets as well.
    app.setHandCursor(QCursor(hand, 4, 0));
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(button("cmdFirst")->cursor().shape(), Qt::ArrowCursor);
    // Forms loaded later get it too.
    form.unload();
    form.load();
    // Asks for the button anew: loading makes new widgets, and the earlier one went with the old
    // window.
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(QtBackend, WindowIconIsGivenToEveryWindow) {
    form.load();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    // Set between the two loads, so one window gets the icon after it was made and the other as it
    // is made.
    app.setWindowIcon(QIcon(pixmap));
    EXPECT_FALSE(window()->windowIcon().isNull());
    TestForm tool{app, kTool};
    tool.load();
    EXPECT_FALSE(app.windowOf(tool)->windowIcon().isNull());
}

TEST_F(QtBackend, ScreenReadersGetTheShownTexts) {
    TestForm tool{app, kTool};
    tool.show();
    form.load();
    // A label's "&" is text and stays, while the one in "E&xit" marks an access key and is not
    // read out. The windows are named by their captions, even the one without a title bar.
    const struct {
        QObject* object;
        const char* name;
    } cases[] = {{label("lblPlain"), "<b>x</b> & y"},
                 {label("lblBound"), "bound"},
                 {button("cmdExit"), "Exit"},
                 {app.windowOf(tool), "Tool Window"},
                 {window(), "Backend Test"}};
    for (const auto& c : cases) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.object);
        ASSERT_NE(face, nullptr) << c.name;
        // What a screen reader speaks is compared whole, so markup characters in a caption must
        // come through as written.
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
    }
}

TEST_F(QtBackend, FontsAreThePinnedStandIns) {
    const struct {
        std::string_view design;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},           {"Comic Sans MS", "Comic Neue"}, {"OCRB", "OCR B"},
        {"Arial Rounded MT Bold", "Quicksand"}, {"Trebuchet MS", "Cabin"},       {"MS Sans Serif", "Liberation Sans"}};
    for (const auto& c : cases) EXPECT_EQ(qt::resolvedFamily(c.design), c.family) << c.design;
    // The rounded face is a heavy one, asked bold or not.
    EXPECT_TRUE(QFontInfo(qt::fontFor({"Arial Rounded MT Bold", 12, false})).bold());
    form.load();
    // QFontInfo describes the font found, where QFont would just repeat what was asked for.
    const QFontInfo plain(label("lblPlain")->font());
    EXPECT_EQ(plain.family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(plain.pointSizeF(), 12);
    EXPECT_TRUE(plain.bold());
    const QFontInfo last(button("cmdLast")->font());
    EXPECT_EQ(last.family(), "Liberation Sans");
    // The fraction must survive: a size rounded to whole points would give 8.
    EXPECT_DOUBLE_EQ(last.pointSizeF(), 8.25);
    EXPECT_TRUE(last.bold());
    // A row with no font keeps the application's.
    EXPECT_EQ(button("cmdFirst")->font(), QApplication::font());
}

TEST_F(QtBackend, TimerTicksUntilItsFormIsUnloaded) {
    form.load();
    // Two ticks show that the timer repeats. The wait ends as soon as they are there; the 2000 ms
    // are for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.ticks >= 2; }, 2000));
    EXPECT_EQ(form.idleTicks, 0);
    form.unload();
    // Counted after the unload, so ticks up to then do not matter. The 150 ms that follow are
    // three of the timer's intervals.
    const int ticks = form.ticks;
    QTest::qWait(150);
    EXPECT_EQ(form.ticks, ticks);
}

TEST_F(QtBackend, TimerStopsWhenDisabledAndRunsWhenEnabled) {
    form.load();
    auto& idle = form.element<Timer>("tmrIdle");
    // Disabled in the design and enabled on a loaded form, so the change itself must start the
    // timer.
    idle.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.idleTicks >= 1; }, 2000));
    idle.setEnabled(false);
    const int ticks = form.idleTicks;
    QTest::qWait(150);
    EXPECT_EQ(form.idleTicks, ticks);
}

TEST_F(QtBackend, TimerWhoseTickUnloadsItsFormTicksOnce) {
    // The form goes away inside its own timer's call. The TestForm is the fixture's and lives on,
    // so its counter can still be read.
    form.onTick = [&] { form.unload(); };
    form.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isLoaded(); }, 2000));
    QTest::qWait(150);
    // Exactly one: no tick already on its way may follow the unload.
    EXPECT_EQ(form.ticks, 1);
    EXPECT_EQ(app.windowOf(form), nullptr);
}

// The fixture's form is made but not loaded. With no window to close, an event loop entered here
// would have nothing to end it.
TEST_F(QtBackend, RunReturnsAtOnceWhenNoFormIsLoaded) { EXPECT_EQ(app.run(), 0); }

TEST_F(QtBackend, DirectoryIsWhereTheProgramLies) {
    EXPECT_EQ(QString::fromStdString(app.directory()), QCoreApplication::applicationDirPath());
}

TEST_F(QtBackend, ClosingTheWindowUnloadsTheFormAndEndsRun) {
    form.show();
    // A QPointer turns null when its widget is deleted, which is how the end of the window is seen
    // below.
    QPointer<QWidget> shown = window();
    // Queued now and run once run() processes events, so the close happens inside the loop it has
    // to end.
    QTimer::singleShot(0, shown, [shown] { shown->close(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(app.windowOf(form), nullptr);
    // The window is deleted by a posted event, and no loop is running any more to deliver it, so
    // it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(QtBackend, AButtonThatUnloadsItsOwnFormEndsRun) {
    // Unloads the form in the middle of the button's own click, when Qt's code for that button is
    // still to be returned to.
    form.onButton = [&](std::string_view name) {
        if (name == "cmdExit") form.unload();
    };
    showActive();
    QPointer<QPushButton> exit = button("cmdExit");
    // A press and a release as the user makes them, sent from within run().
    QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(form.clicks["cmdExit"], 1);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(QtBackend, AFormUnloadedAndLoadedAgainKeepsRunGoing) {
    bool reloadedWhileRunning = false;
    form.onButton = [&](std::string_view name) {
        if (name != "cmdFirst") return;
        // For a moment no form is loaded. run() must not take that for the end of the program,
        // since the form is back before the handler returns.
        form.unload();
        form.show();
        // window() is the new window here, and the timer belongs to it. By the time it fires, a
        // loop wrongly told to end at the unload would be gone.
        QTimer::singleShot(50, window(), [&] {
            reloadedWhileRunning = form.isLoaded() && window()->isVisible();
            // Ends the run in the usual way, so the test does not hang.
            window()->close();
        });
    };
    form.show();
    QPointer<QPushButton> first = button("cmdFirst");
    QTimer::singleShot(0, first, [first] { first->click(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(reloadedWhileRunning);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(QtBackend, UnloadingRemovesTheWindowAndItsWidgets) {
    form.show();
    QPointer<QWidget> shown = window();
    QPointer<QWidget> first = button("cmdFirst");
    // Taken before the unload to ask for its widget afterwards: the backend must have forgotten
    // the pairing and answer null.
    const Element& element = *form.find("cmdFirst");
    form.unload();
    EXPECT_EQ(app.windowOf(form), nullptr);
    EXPECT_EQ(app.widgetOf(element), nullptr);
    // Right after the unload the window is hidden but still exists; its deletion waits for the
    // event loop, so a handler of one of its widgets can finish first.
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(shown->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    // The button is a child of the window and is deleted with it.
    EXPECT_TRUE(first.isNull());
}

// Waits for the box the backend opens, records it and answers it with `press` (NoButton: closes it).
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton pressed, std::function<bool()> until = {})
        : press(pressed), ready(std::move(until)) {}
    // The button to click. One the box does not offer would have no button to find.
    QMessageBox::StandardButton press;
    std::function<bool()> ready;  // answers once this holds; unset: at once
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;

    // Call it before what opens the box: that call blocks until the box is answered, and the timer
    // started here fires in the box's own event loop. This object must outlive the box. The timer
    // belongs to `context`, which deletes it if no box comes.
    void arm(QObject* context) {
        auto* poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Not there yet, or too early to answer: the next timeout looks again.
            if (box == nullptr || (ready && !ready())) return;
            // The timer is running this very function, so it is deleted later. It is stopped as
            // well, so that it does not fire again before that.
            poll->deleteLater();
            poll->stop();
            // Recorded before the answer, since that closes the box.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            format = box->textFormat();
            parent = box->parentWidget();
            // Closing stands for a user who dismisses the box without choosing.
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
    // The last row closes the box unanswered, which must count as No.
    const struct {
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::NoButton, Answer::No}};
    for (const auto& c : cases) {
        BoxAnswer box{c.press};
        box.arm(window());
        // The text holds "<" and "&" to show that it is taken as it is, not as markup.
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
    // The box is answered after two more ticks; if it held up the form's timers, that would not
    // come about and the box would stay open.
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

TEST_F(QtBackend, SoundGetsReadyOnlyAfterTheFirstShow) {
    form.load();
    // Time for anything queued by the load to run, so the 0 below means that loading alone
    // prepares no sound.
    QTest::qWait(20);
    EXPECT_EQ(app.qtSound().effectCount(), 0);
    form.show();
    // Waited for, because the sound may be made ready after show() has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.qtSound().effectCount() > 0; }, 2000));
    EXPECT_EQ(&app.sound(), &app.qtSound());
}

// A 16-bit mono WAV of `samples` silent samples.
QByteArray silentWav(std::uint32_t samples) {
    QByteArray wav;
    // WAV numbers are stored low byte first, whatever the machine's own order.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    // Two bytes a sample: the 2205 samples used below give 4410 bytes, a tenth of a second.
    const std::uint32_t bytes = samples * 2;
    wav.append("RIFF");
    // The size of what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    put32(36 + bytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(22050);
    // Bytes a second: the rate times the two bytes of a mono sample. It must agree with the rate
    // above and the two fields below.
    put32(22050 * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(bytes);
    wav.append(QByteArray(int(bytes), '\0'));
    return wav;
}

TEST(QtSoundTest, AFileThatCannotBePlayedSoundsTheAlertInstead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.wav");
    const QString text = dir.filePath("notes.wav");
    QFile goodFile(good), textFile(text);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    goodFile.write(silentWav(2205));
    goodFile.close();
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    // A file that exists and has the right ending, but no sound in it: the failure must come from
    // the content.
    textFile.write("this is not a sound\n");
    textFile.close();

    QtSound sound;
    EXPECT_EQ(sound.effectCount(), 0);
    const struct {
        QString path;
        int alerts;
    } cases[] = {{good, 0}, {dir.filePath("missing.wav"), 1}, {text, 1}};
    for (const auto& c : cases) {
        // The counter runs on through the loop, so each case looks at what it added.
        const int before = sound.alertCount();
        sound.play(c.path.toStdString());
        // Lets events run before the count is read, since a failed load may be noticed after
        // play() has returned.
        QTest::qWait(150);
        EXPECT_EQ(sound.alertCount() - before, c.alerts) << c.path.toStdString();
    }
    // Each file keeps two effects, played in turn; the alert has its own two.
    sound.play(good.toStdString());
    sound.play(good.toStdString());
    // Three paths with two effects each and two for the alert make 8. Playing the good file again
    // has added none.
    EXPECT_EQ(sound.effectCount(), 8);
}

TEST(QtSoundTest, AMissingAlertIsSilentAndSoundsOnce) {
    // A fresh path: Qt's sample cache may keep an earlier failure of the same file to itself.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtSound sound;
    // Counts as one alert, although no alert sound has been set.
    sound.alert();
    sound.play(dir.filePath("missing.wav").toStdString());
    QTest::qWait(150);
    // One for alert() and one for the missing file. An alert that fails must not sound another
    // alert, or the count would go on rising.
    EXPECT_EQ(sound.alertCount(), 2);
}

}  // namespace
