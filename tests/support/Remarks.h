// SPDX-License-Identifier: GPL-3.0-or-later
// What the score card must say after ten questions: the remark for each number of right answers,
// written out apart from the quiz's own table, so that the tests and the soak check it against
// what the player was promised rather than against itself.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kelvoran::test {

inline constexpr std::array<std::string_view, 11> kRemarkAfterTen{
    "You can do Better !",          // 0 right
    "You have no Brains",           // 1
    "Go Back and Study",            // 2
    "Do something to your Brain!",  // 3
    "Do something to your Brain!",  // 4
    "Better than Mr. BONKIN!",      // 5
    "You are GOOD!!",               // 6
    "You are a GENIUS!!",           // 7
    "EXECELLENT !!!",               // 8
    "You are a WIZARD !!",          // 9
    "HEY, Are you ORMANTHUS !!",    // 10
};

// The remark for `rights` right answers out of ten; none for a number a quiz of ten cannot give.
inline std::optional<std::string_view> remarkAfterTen(int rights) {
    if (rights < 0 || rights > 10) return std::nullopt;
    return kRemarkAfterTen[static_cast<std::size_t>(rights)];
}

}  // namespace kelvoran::test
