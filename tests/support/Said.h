// SPDX-License-Identifier: GPL-3.0-or-later
// A reading's problems as the bank tool prints them, one a line, for a test's message on failure.
#pragma once

#include <string>
#include <string_view>

#include "formats/Question.h"

namespace kelvoran::test {

inline std::string said(const formats::Reading& r, std::string_view file) {
    std::string out;
    for (const formats::Problem& p : r.problems) out += formats::describe(p, file) + "\n";
    return out;
}

}  // namespace kelvoran::test
