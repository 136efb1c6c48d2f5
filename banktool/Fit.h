// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring bank texts against the quiz window, with its stand-in fonts, offscreen.
#pragma once

#include <memory>

#include "banktool/Check.h"
#include "toolkit/Design.h"

namespace kelvoran::banktool {

// Starts Qt offscreen (no display is needed) for as long as the measure lives; one at a time.
std::unique_ptr<Measure> windowMeasure();

// The same measure against another design of the window, which has its question box `lblQue`, the
// first answer's label `lblA1` and the frame `Shape1`, in a program where Qt already runs.
std::unique_ptr<Measure> measureOn(const toolkit::FormDesign& window);

}  // namespace kelvoran::banktool
