// SPDX-License-Identifier: GPL-3.0-or-later
// The design's colours in the desktop's palette: RGB values as they are, system colours by role.
#pragma once

#include <QColor>
#include <QPalette>

#include "toolkit/Design.h"
#include "toolkit/Element.h"

namespace kelvoran::toolkit::qt {

// The desktop palette's role standing for a system colour.
QPalette::ColorRole roleOf(toolkit::SystemColor color);
// The colour of a design row's colour in `palette`; its `fallback` role when the row leaves it unset.
QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback, const QPalette& palette);
// The same in the desktop's palette.
QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback);
// Sets a colour role for the active and inactive states and leaves the desktop's disabled colour.
void setLiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);

// Whether a palette draws dark text on a light window.
bool isLight(const QPalette& palette);
// A light palette: the desktop's when it is light, else Qt's standard light one.
QPalette lightPalette();
// The palette in which an element's system colours are read. Where what lies beneath it (its own
// background, or for a transparent one the frame or the window under it) is a colour the design
// fixes, that background looks the same on every desktop, and so do the text and lines on it:
// they take their colours from the light palette. Elsewhere they follow the desktop.
QPalette paletteFor(const toolkit::Element& element);

// The colour the design gives to what lies under an element: the frame beneath its middle, or
// else its window's background.
toolkit::Color beneath(const toolkit::Element& element);
// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b);
// The least contrast of a focus ring against what lies around it (WCAG's non-text contrast).
constexpr double kFocusRingContrast = 3.0;
// The colour of a button's focus ring: the desktop's highlight, or where that stands out less
// than kFocusRingContrast from what lies under the button, black or white.
QColor focusRingColor(const toolkit::Element& element);

}  // namespace kelvoran::toolkit::qt
