// SPDX-License-Identifier: GPL-3.0-or-later
// What the number readers must give, worked out another way: the text rewritten into the plain
// C form and converted by the C library, which rounds correctly at every size.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran::fuzz {

// The number a text begins with, blanks, tabs and line feeds dropped first, as "[-]D.De[-]D".
std::string lenientCopy(std::string_view text);

// The whole text, blanks and tabs at either end aside, as "[-]D.De[-]D"; none when the text is
// not a number in the format with this decimal point and group separator.
std::optional<std::string> strictCopy(std::string_view text, std::string_view point, std::string_view group);

// The double nearest to a plain C number text (overflow to infinity, underflow to zero).
double correctlyRounded(const std::string& plain);

// Aborts, printing the input, unless `got` and `want` are the same double (signs of zero too).
void expectSame(double got, double want, std::string_view input);
void expectSame(const std::optional<double>& got, const std::optional<double>& want, std::string_view input);

}  // namespace kelvoran::fuzz
