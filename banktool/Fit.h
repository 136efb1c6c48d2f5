// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring bank texts against the quiz window, with its stand-in fonts, offscreen.
#pragma once

#include <memory>

#include "formats/Check.h"

namespace kelvoran::banktool {

// Starts Qt offscreen (no display is needed) the first time; one per process.
std::unique_ptr<formats::Measure> windowMeasure();

}  // namespace kelvoran::banktool
