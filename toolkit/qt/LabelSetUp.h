// SPDX-License-Identifier: GPL-3.0-or-later
// A label's set-up, the one the window's labels have and the bank tool measures texts with, so that
// what the tool measures is what the window draws.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <string_view>

#include "toolkit/Design.h"
#include "toolkit/qt/Widgets.h"

namespace kelvoran::toolkit::qt {

// The text a label or a button shows of a caption: the designs break lines the classic way, with CR LF.
QString captionText(std::string_view caption);
// Sets `label` up to lay out its text as the window lays out a label of `design`: plain text, the
// design's alignment and word wrap, no indent, the design's font when it names one (else the
// window's), and a border drawn in `border` when the design has one.
void setUpLabel(LabelWidget& label, const toolkit::ElementDesign& design, QColor border);
// Puts `label` in `box` (in its window's pixels) as the window places a label of `design`, and keeps
// its text to the room it has there. An auto-size label fits its text and keeps its left edge; a
// wrapping one keeps its width too and only grows or shrinks downwards, and one that does not wrap
// runs no further than the window's right edge, where a longer text is kept to that room. A
// wrapping label of fixed size keeps its text to its box. Call it again for an auto-size label whose
// text has changed.
void placeLabel(LabelWidget& label, const toolkit::ElementDesign& design, QRect box);

}  // namespace kelvoran::toolkit::qt
