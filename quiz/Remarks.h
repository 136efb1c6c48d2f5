// SPDX-License-Identifier: GPL-3.0-or-later
// The remark the score card gives for a score.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvoran::quiz {

// The first row of the remark table that matches `score` after `queno` questions; none when no
// row matches. Each row's target is its base value when its condition on `queno` holds and 0 when
// it does not (the base ANDed with the condition's all-ones or all-zero truth value); a row
// matches a score equal to its target, or, for the "less than" row, a score below it.
std::optional<std::string_view> remarkFor(std::int16_t score, std::int16_t queno);

}  // namespace kelvoran::quiz
