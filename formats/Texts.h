// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers the readers and writers share: UTF-8, lines, blanks; HTML made plain (Html.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Question.h"
#include "formats/markup/Html.h"

namespace kelvoran::formats {

// Appends `cp` as UTF-8; what is no character (a surrogate, past U+10FFFF) as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// The first byte that breaks UTF-8 (stray bytes, overlong forms, surrogates, past U+10FFFF).
std::optional<std::size_t> firstBadUtf8(std::string_view s);

// One error when the bytes are no UTF-8 text (a NUL byte, or not UTF-8), naming the line.
std::optional<Problem> notText(std::string_view bytes, std::string_view kind);

std::string_view withoutBom(std::string_view bytes);
std::string_view trimBlanks(std::string_view s);  // blanks, tabs, CR and LF at either end

// Lines without their ends (LF, CR LF, or CR alone), numbered from 1.
struct Line {
    long number;
    std::string_view text;
};
std::vector<Line> splitLines(std::string_view text);

// The text between double quotes, as messages quote a cell or a name; a long one is cut at a
// character's end after its first kQuotedWidth bytes, with an ellipsis.
inline constexpr std::size_t kQuotedWidth = 60;
std::string quoted(std::string_view s);

// The first `width` bytes of `s` or fewer, ending where a UTF-8 character ends.
std::string_view utf8Prefix(std::string_view s, std::size_t width);

// ASCII letters folded to lower case, runs of blanks made one, characters that take no room
// dropped and compatible forms made one (NFKC): what counts as "the same text".
std::string foldForComparison(std::string_view s);

// The text without what shows it otherwise than it reads or takes no room: bidirectional
// controls, control characters but the tab and line ends, zero-width spaces, soft hyphens, the
// byte-order mark. `changedLook` is set when a bidirectional or control character went.
std::string withoutHiddenCharacters(std::string_view s, bool* changedLook = nullptr);
// The same for every text of every question read, with a warning naming each question whose
// look it changed.
void removeHiddenCharacters(Reading& reading);

// The answer the quiz takes for right: Correct read as the quiz reads it, when it is 0, 1, 2 or 3.
std::optional<int> answerIndex(std::string_view correct);

// What each reader takes for a sign of its format, for telling formats apart.
bool looksLikeCsvHeader(std::string_view bytes);
// Rows of as many fields, whatever the header says: four or more on the first two lines, or
// five or more on two lines in a row below title rows.
bool looksLikeCsvTable(std::string_view bytes);
bool isAikenAnswerLine(std::string_view line);
bool looksLikeGift(std::string_view bytes);

}  // namespace kelvoran::formats
