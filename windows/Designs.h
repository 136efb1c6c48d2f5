// SPDX-License-Identifier: GPL-3.0-or-later
// The designs of the quiz window and the credits window.
#pragma once

#include <string_view>

#include "toolkit/Design.h"

namespace kelvoran::windows {

// The application's title, shown on the Yes/No box.
constexpr std::string_view kAppTitle = "Kelvoran";

const toolkit::FormDesign& quizDesign();
const toolkit::FormDesign& creditsDesign();

}  // namespace kelvoran::windows
