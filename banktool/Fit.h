// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring bank texts against the quiz window, with its stand-in fonts, offscreen.
#pragma once

#include <memory>

#include "formats/Check.h"

namespace kelvoran::banktool {

// Starts Qt offscreen (no display is needed) for as long as the measure lives; one at a time.
std::unique_ptr<formats::Measure> windowMeasure();

}  // namespace kelvoran::banktool
