// SPDX-License-Identifier: GPL-3.0-or-later
// The design's system colours mapped onto the desktop palette's roles.
#include "toolkit/qt/Palette.h"

#include <QApplication>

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

QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback) {
    switch (color.source) {
        case toolkit::Color::Source::Rgb:
            return QColor(QRgb(color.rgb));
        case toolkit::Color::Source::System:
            return QApplication::palette().color(roleOf(color.system));
        case toolkit::Color::Source::Unset:
            break;
    }
    return QApplication::palette().color(fallback);
}

void setLiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

}  // namespace kelvoran::toolkit::qt
