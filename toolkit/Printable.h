// SPDX-License-Identifier: GPL-3.0-or-later
// File names as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace kelvoran::toolkit {

// A file name as a message shows it, on one line that does nothing to a terminal: control
// characters (a newline, an escape), C1 controls and bytes that are not UTF-8 are written as
// \n, \t, \r or \xNN; everything else is kept as it is.
std::string printable(std::string_view name);

}  // namespace kelvoran::toolkit
