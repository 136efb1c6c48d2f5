// SPDX-License-Identifier: GPL-3.0-or-later
// What the quiz reaches of a bank: the one home of the numbers that the form plays by and that
// the bank tool checks a bank against.
#pragma once

namespace kelvoran::quiz {

// The rows a quiz can show: the first opens every quiz, and `pick` lands on one of the next
// kDrawnRows (1 + the whole part of 99 times a random number below 1).
inline constexpr long long kReachableRows = 100;
inline constexpr int kDrawnRows = 99;

// `pick` moves on only from a row whose Qno reads as more than 0 and at most this; from any other
// row the quiz stays on that question.
inline constexpr double kHighestMovingQno = 114;

}  // namespace kelvoran::quiz
