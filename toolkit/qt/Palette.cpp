// SPDX-License-Identifier: GPL-3.0-or-later
// The design's system colours mapped onto the desktop palette's roles, and the light palette for
// what stands on a background the design fixes.
#include "toolkit/qt/Palette.h"

#include <QApplication>
#include <QPoint>
#include <algorithm>
#include <cmath>

#include "toolkit/Form.h"

namespace kelvoran::toolkit::qt {

QPalette::ColorRole roleOf(toolkit::SystemColor color) {
    using toolkit::SystemColor;
    switch (color) {
        case SystemColor::ButtonText:
            return QPalette::ButtonText;
        case SystemColor::ButtonFace:
            return QPalette::Button;
        case SystemColor::Highlight:
            return QPalette::Highlight;
        // The application workspace is the dark grey behind documents: the palette's dark shade.
        case SystemColor::AppWorkspace:
            return QPalette::Dark;
        case SystemColor::ActiveTitle:
            return QPalette::Highlight;
        // The border of the active window: a mid grey, which stays visible on light backgrounds.
        case SystemColor::ActiveBorder:
            return QPalette::Mid;
        case SystemColor::TitleText:
            return QPalette::HighlightedText;
        case SystemColor::WindowText:
            return QPalette::WindowText;
    }
    return QPalette::WindowText;
}

QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback, const QPalette& palette) {
    switch (color.source) {
        case toolkit::Color::Source::Rgb:
            return QColor(QRgb(color.rgb));
        case toolkit::Color::Source::System:
            return palette.color(roleOf(color.system));
        case toolkit::Color::Source::Unset:
            break;
    }
    return palette.color(fallback);
}

QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback) {
    return colorOf(color, fallback, QApplication::palette());
}

void setLiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

bool isLight(const QPalette& palette) {
    return palette.color(QPalette::WindowText).lightness() < palette.color(QPalette::Window).lightness();
}

QPalette lightPalette() {
    const QPalette desktop = QApplication::palette();
    if (isLight(desktop)) return desktop;
    // Qt's own light palette, as its Fusion style gives it to a desktop that sets none. Every role
    // is set, so nothing of the dark desktop palette shows through.
    struct Role {
        QPalette::ColorRole role;
        QRgb active;
        QRgb disabled;
    };
    static constexpr Role kRoles[] = {
        {QPalette::WindowText, 0x000000, 0xbebebe},    {QPalette::Button, 0xefefef, 0xefefef},
        {QPalette::Light, 0xffffff, 0xffffff},         {QPalette::Midlight, 0xcacaca, 0xcacaca},
        {QPalette::Dark, 0x9f9f9f, 0xbebebe},          {QPalette::Mid, 0xb8b8b8, 0xb8b8b8},
        {QPalette::Text, 0x000000, 0xbebebe},          {QPalette::BrightText, 0xffffff, 0xffffff},
        {QPalette::ButtonText, 0x000000, 0xbebebe},    {QPalette::Base, 0xffffff, 0xefefef},
        {QPalette::Window, 0xefefef, 0xefefef},        {QPalette::Shadow, 0x767676, 0xb1b1b1},
        {QPalette::Highlight, 0x308cc6, 0x919191},     {QPalette::HighlightedText, 0xffffff, 0xffffff},
        {QPalette::Link, 0x0000ff, 0x0000ff},          {QPalette::LinkVisited, 0xff00ff, 0xff00ff},
        {QPalette::AlternateBase, 0xf7f7f7, 0xf7f7f7}, {QPalette::ToolTipBase, 0xffffdc, 0xffffdc},
        {QPalette::ToolTipText, 0x000000, 0x000000},   {QPalette::PlaceholderText, 0x000000, 0x000000},
    };
    QPalette light;
    for (const Role& r : kRoles) {
        setLiveColor(light, r.role, QColor(r.active));
        light.setColor(QPalette::Disabled, r.role, QColor(r.disabled));
    }
    return light;
}

namespace {

// The middle of an element, in twips; a line's width and height are its other end.
QPoint middleOf(const toolkit::Element& element) {
    if (element.kind() == toolkit::Kind::Line)
        return {(element.left() + element.width()) / 2, (element.top() + element.height()) / 2};
    return {element.left() + element.width() / 2, element.top() + element.height() / 2};
}

bool inside(QPoint point, const toolkit::ElementDesign& box) {
    return point.x() >= box.left && point.x() < box.left + box.width && point.y() >= box.top &&
           point.y() < box.top + box.height;
}

// The colour the design gives to what lies beneath an element's text or lines.
toolkit::Color backdropOf(const toolkit::Element& element) {
    const toolkit::ElementDesign& design = element.design();
    switch (element.kind()) {
        case toolkit::Kind::Frame:
            return design.back;
        case toolkit::Kind::Label:
            if (!design.transparent) return design.back;
            break;
        case toolkit::Kind::Shape:
        case toolkit::Kind::Line:
            break;
        default:
            return {};
    }
    return beneath(element);
}

// WCAG's relative luminance of a colour.
double luminance(const QColor& color) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

}  // namespace

toolkit::Color beneath(const toolkit::Element& element) {
    // Frames lie beneath every other element; the last one in design order is on top.
    const QPoint middle = middleOf(element);
    toolkit::Color colour = element.form().design().back;
    for (const auto& other : element.form().elements())
        if (other->kind() == toolkit::Kind::Frame && other.get() != &element && inside(middle, other->design()))
            colour = other->design().back;
    return colour;
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusRingColor(const toolkit::Element& element) {
    const QColor behind = colorOf(beneath(element), QPalette::Window);
    // The desktop's highlight where it stands out enough, else black or white.
    for (const QColor& ring : {QApplication::palette().color(QPalette::Highlight), QColor(Qt::black)})
        if (contrast(ring, behind) >= kFocusRingContrast) return ring;
    return Qt::white;
}

QPalette paletteFor(const toolkit::Element& element) {
    if (backdropOf(element).source == toolkit::Color::Source::Rgb) return lightPalette();
    return QApplication::palette();
}

}  // namespace kelvoran::toolkit::qt
