// SPDX-License-Identifier: GPL-3.0-or-later
// The remark table.
#include "quiz/Remarks.h"

#include <array>

namespace kelvoran::quiz {

namespace {

enum class Test { Equal, LessThan };

struct Remark {
    std::int16_t base;
    bool (*condition)(std::int16_t queno);
    Test test;
    std::string_view caption;
};

constexpr std::array kRemarks{
    Remark{10, [](std::int16_t q) { return q <= 5; }, Test::Equal, "You can do Better !"},
    Remark{10, [](std::int16_t q) { return q > 5; }, Test::Equal, "You have no Brains"},
    Remark{20, [](std::int16_t q) { return q < 5; }, Test::Equal, "On a right Track!"},
    Remark{20, [](std::int16_t q) { return q > 5; }, Test::Equal, "Go Back and Study"},
    Remark{30, [](std::int16_t q) { return q <= 5; }, Test::Equal, "Take your Time!"},
    Remark{30, [](std::int16_t q) { return q > 5 && q < 7; }, Test::Equal, "Approaching Danger !!"},
    Remark{50, [](std::int16_t q) { return q > 8; }, Test::LessThan, "Do something to your Brain!"},
    Remark{40, [](std::int16_t q) { return q <= 5; }, Test::Equal, "You are doing GOOD !"},
    Remark{40, [](std::int16_t q) { return q > 5; }, Test::Equal, "Go Back to your Books"},
    Remark{50, [](std::int16_t q) { return q <= 5; }, Test::Equal, "50 : 50 "},
    Remark{50, [](std::int16_t q) { return q > 5; }, Test::Equal, "Better than Mr. BONKIN!"},
    Remark{60, [](std::int16_t q) { return q > 5; }, Test::Equal, "You are GOOD!!"},
    Remark{70, [](std::int16_t q) { return q > 5; }, Test::Equal, "You are a GENIUS!!"},
    Remark{80, [](std::int16_t q) { return q > 5; }, Test::Equal, "EXECELLENT !!!"},
    Remark{90, [](std::int16_t q) { return q > 5; }, Test::Equal, "You are a WIZARD !!"},
    Remark{100, [](std::int16_t q) { return q > 5; }, Test::Equal, "HEY, Are you ORMANTHUS !!"},
};

}  // namespace

std::optional<std::string_view> remarkFor(std::int16_t score, std::int16_t queno) {
    for (const Remark& row : kRemarks) {
        const std::int16_t truth = row.condition(queno) ? std::int16_t{-1} : std::int16_t{0};
        const std::int16_t target = static_cast<std::int16_t>(row.base & truth);
        const bool matches = row.test == Test::Equal ? score == target : score < target;
        if (matches) return row.caption;
    }
    return std::nullopt;
}

}  // namespace kelvoran::quiz
