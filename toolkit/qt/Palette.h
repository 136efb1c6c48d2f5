// SPDX-License-Identifier: GPL-3.0-or-later
// The design's colours in the desktop's palette: RGB values as they are, system colours by role.
#pragma once

#include <QColor>
#include <QPalette>

#include "toolkit/Design.h"

namespace kelvoran::toolkit::qt {

// The desktop palette's role standing for a system colour.
QPalette::ColorRole roleOf(toolkit::SystemColor color);
// The colour of a design row's colour; the desktop's `fallback` role when the row leaves it unset.
QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback);
// Sets a colour role for the active and inactive states and leaves the desktop's disabled colour.
void setLiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);

}  // namespace kelvoran::toolkit::qt
