// SPDX-License-Identifier: GPL-3.0-or-later
// The design's colours on a dark desktop: what stands on a background the design fixes keeps the
// light palette's colours; what the design leaves to the system follows the desktop.
#include <QFrame>
#include <optional>
#include <vector>

#include "tests/qt/Backend.h"
#include "toolkit/qt/Palette.h"

namespace {

using namespace kelvoran::test;
using kelvoran::toolkit::qt::isLight;
using kelvoran::toolkit::qt::lightPalette;

// A dark desktop as qt6ct's "darker" scheme gives it.
QPalette darkDesktop() {
    QPalette dark = QApplication::palette();
    const struct {
        QPalette::ColorRole role;
        const char* color;
    } roles[] = {
        {QPalette::WindowText, "#ffffff"}, {QPalette::Window, "#222020"},    {QPalette::ButtonText, "#fffffe"},
        {QPalette::Button, "#424245"},     {QPalette::Highlight, "#12608a"}, {QPalette::Dark, "#302f2e"},
        {QPalette::Mid, "#4a4947"},        {QPalette::Light, "#979797"},     {QPalette::HighlightedText, "#f9f9f9"},
    };
    for (const auto& r : roles) dark.setColor(r.role, QColor(r.color));
    return dark;
}

// A window the design leaves to the system, with a transparent label and a line on it.
constexpr ElementDesign kSystemElements[] = {
    {.kind = Kind::Label,
     .name = "lblOnSystem",
     .caption = "on the desktop's colour",
     .left = 300,
     .top = 300,
     .width = 2400,
     .height = 300,
     .transparent = true},
    {.kind = Kind::Line,
     .name = "linSystem",
     .left = 120,
     .top = 1080,
     .width = 2950,
     .height = 1080,
     .fore = Color::fromSystem(SystemColor::AppWorkspace),
     .lineWidth = 4},
};
constexpr FormDesign kSystem{
    .name = "frmSystem", .caption = "System", .width = 3000, .height = 1500, .elements = kSystemElements};

QString textColour(const QLabel* label) { return label->palette().color(label->foregroundRole()).name(); }

TEST(LightPalette, IsTheDesktopsWhenItIsLightAndQtsStandardOneOtherwise) {
    const QPalette desktop = QApplication::palette();
    ASSERT_TRUE(isLight(desktop));
    EXPECT_EQ(lightPalette(), desktop);
    PaletteScope scope(darkDesktop());
    EXPECT_FALSE(isLight(QApplication::palette()));
    const QPalette light = lightPalette();
    EXPECT_TRUE(isLight(light));
    const struct {
        QPalette::ColorRole role;
        const char* color;
    } standard[] = {{QPalette::WindowText, "#000000"},     {QPalette::ButtonText, "#000000"},
                    {QPalette::Button, "#efefef"},         {QPalette::Highlight, "#308cc6"},
                    {QPalette::Dark, "#9f9f9f"},           {QPalette::Mid, "#b8b8b8"},
                    {QPalette::HighlightedText, "#ffffff"}};
    for (const auto& s : standard) {
        EXPECT_EQ(light.color(QPalette::Active, s.role).name(), s.color) << int(s.role);
        EXPECT_EQ(light.color(QPalette::Inactive, s.role).name(), s.color) << int(s.role);
    }
}

TEST_F(QtBackend, OnADarkDesktopWhatStandsOnTheDesignsColoursKeepsTheLightLook) {
    PaletteScope scope(darkDesktop());
    showActive();
    // Transparent on the white window and on the light blue frame; a white box of its own.
    EXPECT_EQ(textColour(label("lblAuto")), "#000000");
    EXPECT_EQ(textColour(label("lblOnFrame")), "#000000");
    EXPECT_EQ(textColour(label("lblWrap")), "#000000");
    // A border on the white window is the light palette's window text.
    const QImage image = render();
    const QPoint bordered = label("lblAutoRight")->geometry().topLeft();
    EXPECT_EQ(hex(image.pixel(bordered.x() + 2, bordered.y())), "#000000");
    // The line in the application-workspace colour on the white window: the light palette's dark.
    EXPECT_EQ(hex(image.pixel(100, 73)), "#9f9f9f");
    // The frame's etched line in the light palette's shades.
    const auto* frame = qobject_cast<QFrame*>(widget("fraPanel"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->palette().color(QPalette::Dark).name(), "#9f9f9f");
    EXPECT_EQ(frame->palette().color(QPalette::Window).name(), "#c0c0ff");
}

TEST_F(QtBackend, OnADarkDesktopWhatTheDesignLeavesToTheSystemFollowsTheDesktop) {
    PaletteScope scope(darkDesktop());
    showActive();
    // A label with no colours of its own: the desktop's button text on its button face.
    EXPECT_EQ(textColour(label("lblBound")), "#fffffe");
    EXPECT_EQ(label("lblBound")->palette().color(QPalette::Window).name(), "#424245");
    // So does a label of the design's own blue in a box of button face, and its border.
    EXPECT_EQ(textColour(label("lblPlain")), "#0000ff");
    EXPECT_EQ(label("lblPlain")->palette().color(QPalette::Window).name(), "#424245");
    const QPoint plain = label("lblPlain")->geometry().topLeft();
    EXPECT_EQ(hex(render().pixel(plain.x() + 5, plain.y())), "#ffffff");
    // Buttons are the desktop's.
    EXPECT_EQ(button("cmdFirst")->palette().color(QPalette::ButtonText).name(), "#fffffe");

    TestForm system{app, kSystem};
    system.show();
    const auto* onSystem = qobject_cast<QLabel*>(app.widgetOf(*system.find("lblOnSystem")));
    ASSERT_NE(onSystem, nullptr);
    EXPECT_EQ(textColour(onSystem), "#fffffe");
    const QImage image = app.windowOf(system)->grab().toImage();
    EXPECT_EQ(hex(image.pixel(100, 73)), "#302f2e");
    system.unload();
}

TEST(Contrast, IsWcagsRatio) {
    using kelvoran::toolkit::qt::contrast;
    EXPECT_DOUBLE_EQ(contrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrast(Qt::white, Qt::white), 1.0);
    EXPECT_NEAR(contrast(QColor("#808080"), Qt::white), 3.95, 0.01);
    // The credits window's texts in the light desktop's highlight blue, on its lavender frame.
    EXPECT_NEAR(contrast(QColor("#308cc6"), QColor("#c0c0ff")), 2.15, 0.01);
}

// The focused button's ring, on the white window and on the light-blue frame, with a light and a
// dark desktop: from the first moment, 2 pixels wide at least, at least 3:1 against what lies
// around the button; and only on the focused button.
TEST_F(QtBackend, TheFocusedButtonShowsARingThatStandsOutFromWhatLiesAroundIt) {
    using kelvoran::toolkit::qt::contrast;
    struct Case {
        const char* what;
        const FormDesign& design;
        const char* button;
        QPoint beside;  // a pixel next to the button, outside it
        bool dark;
    };
    for (const Case& c : {Case{"white window, light desktop", kMain, "cmdFirst", {330, 107}, false},
                          Case{"white window, dark desktop", kMain, "cmdFirst", {330, 107}, true},
                          Case{"light-blue frame, light desktop", kTool, "cmdOK", {454, 470}, false},
                          Case{"light-blue frame, dark desktop", kTool, "cmdOK", {454, 470}, true}}) {
        SCOPED_TRACE(c.what);
        const std::optional<PaletteScope> scope =
            c.dark ? std::optional<PaletteScope>(std::in_place, darkDesktop()) : std::nullopt;
        TestForm shown{app, c.design};
        shown.show();
        QWidget* window = app.windowOf(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* focused = qobject_cast<QPushButton*>(app.widgetOf(*shown.find(c.button)));
        ASSERT_TRUE(focused->hasFocus());
        const QImage image = window->grab().toImage();
        const QColor around(image.pixel(c.beside));
        const QRect box = focused->geometry();
        // Both outer pixel rows and columns, all the way round but for the corners.
        for (int inset = 0; inset < 2; ++inset) {
            std::vector<QPoint> ring;
            for (int x = box.left() + 2; x < box.right() - 1; ++x)
                ring.insert(ring.end(), {{x, box.top() + inset}, {x, box.bottom() - inset}});
            for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
                ring.insert(ring.end(), {{box.left() + inset, y}, {box.right() - inset, y}});
            for (const QPoint& p : ring)
                ASSERT_GE(contrast(QColor(image.pixel(p)), around), 3.0)
                    << "inset " << inset << " at " << p.x() << "," << p.y() << ": " << hex(image.pixel(p)).toStdString()
                    << " beside " << around.name().toStdString();
        }
        shown.unload();
    }
}

TEST_F(QtBackend, AButtonWithoutTheFocusHasNoRing) {
    showActive();
    const QImage image = render();
    const QRect focused = button("cmdFirst")->geometry();
    const QRect other = button("cmdLast")->geometry();
    const QRgb ring = image.pixel(focused.left(), focused.center().y());
    EXPECT_NE(image.pixel(other.left(), other.center().y()), ring);
    EXPECT_NE(image.pixel(other.left() + 1, other.center().y()), ring);
}

}  // namespace
