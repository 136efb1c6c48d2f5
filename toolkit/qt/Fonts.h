// SPDX-License-Identifier: GPL-3.0-or-later
// The design's font families mapped onto installed free stand-ins.
#pragma once

#include <QFont>
#include <QString>
#include <string_view>

#include "toolkit/Design.h"

namespace kelvoran::toolkit::qt {

// Finds the installed faces of every stand-in, loading those fontconfig does not list if a
// stand-in is missing; fontFor asks for them from then on, so that no other installed face wins.
// Runs once; later calls do nothing.
void installFontStandIns();

// The font a design row asks for; a row with no size or family takes the application's font.
QFont fontFor(const toolkit::Font& design);

// The family Qt actually draws a design family with, once the stand-ins are installed.
QString resolvedFamily(std::string_view designFamily);

}  // namespace kelvoran::toolkit::qt
