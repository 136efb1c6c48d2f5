// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's test bench: a small design of its own, a form that counts clicks and ticks,
// and the fixture that loads it into a QtApp.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "toolkit/Form.h"
#include "toolkit/qt/QtApp.h"

namespace kelvoran::test {

using namespace kelvoran::toolkit;
using kelvoran::toolkit::qt::QtApp;

inline constexpr Font kArial12Bold{"Arial", 12, true};
inline constexpr Color kLightBlue = Color::fromRgb(0xC0C0FF);

// 7140 x 6090 twips: 476 x 406 pixels. Pixel places are given beside each row.
inline constexpr ElementDesign kMainElements[] = {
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
     .height = 375,
     .key = 'F'},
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
     .wrap = true,
     .holdsFocus = true},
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
     .height = 375,
     .key = 'H'},
    // (320, 200)
    {.kind = Kind::Button,
     .name = "cmdDisabled",
     .caption = "Disabled",
     .enabled = false,
     .left = 4800,
     .top = 3000,
     .width = 900,
     .height = 375,
     .key = 'D'},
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

inline constexpr FormDesign kMain{.name = "frmTest",
                                  .caption = "Backend Test",
                                  .width = 7140,
                                  .height = 6090,
                                  .back = Color::fromRgb(0xFFFFFF),
                                  .elements = kMainElements};

inline constexpr ElementDesign kToolElements[] = {
    {.kind = Kind::Frame, .name = "fraAll", .left = 0, .top = 0, .width = 9720, .height = 7410, .back = kLightBlue},
    {.kind = Kind::Button, .name = "cmdOK", .caption = "OK", .left = 6840, .top = 6960, .width = 500, .height = 300},
};

inline constexpr FormDesign kTool{.name = "frmTool",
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
    std::map<std::string, int, std::less<>> clicks;
    int ticks = 0;
    int idleTicks = 0;
    std::function<void(std::string_view button)> onButton;
    std::function<void()> onTick;

protected:
    void bind() override {
        for (const auto& e : elements()) {
            if (auto* button = dynamic_cast<Button*>(e.get())) {
                button->onClick = [this, name = std::string(button->name())] {
                    ++clicks[name];
                    if (onButton) onButton(name);
                };
            }
        }
        if (auto* tick = dynamic_cast<Timer*>(find("tmrTick")))
            tick->onTimer = [this] {
                ++ticks;
                if (onTick) onTick();
            };
        if (auto* idle = dynamic_cast<Timer*>(find("tmrIdle"))) idle->onTimer = [this] { ++idleTicks; };
        if (Element* bound = find("lblBound")) bound->setCaption("bound");
    }
};

class QtBackend : public ::testing::Test {
protected:
    QtApp app{"Kelvoran Test"};
    TestForm form{app, kMain};

    QWidget* widget(std::string_view name) const {
        const Element* element = form.find(name);
        return element == nullptr ? nullptr : app.widgetOf(*element);
    }
    QLabel* label(std::string_view name) const { return qobject_cast<QLabel*>(widget(name)); }
    QPushButton* button(std::string_view name) const { return qobject_cast<QPushButton*>(widget(name)); }
    QWidget* window() const { return app.windowOf(form); }

    void showActive() {
        form.show();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    QImage render() const { return window()->grab().toImage(); }
};

inline QString hex(QRgb pixel) { return QColor(pixel).name(); }

// Sets the application's palette for one test and puts the old one back afterwards.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette& palette) : m_saved(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

}  // namespace kelvoran::test
