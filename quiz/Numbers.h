// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways the quiz reads a number from a label's text.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/Services.h"

namespace kelvoran::quiz {

// The number a text begins with. Blanks, tabs and line feeds anywhere are ignored; then a sign,
// digits, a decimal point with digits and an exponent are read as far as they go. A text that
// does not begin with a number gives 0. The decimal point is always ".", whatever the locale.
double TextValue(std::string_view text);

// The whole text, blanks at either end aside, read as one number in the given regional format
// (its decimal point, and group separators between the digits before it). No value when the
// text is not a number as a whole.
std::optional<double> strictNumber(std::string_view text, const toolkit::NumberFormat& format);

}  // namespace kelvoran::quiz
