// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT's format marks, which its reader reads and its writer keeps a text from starting like.
#pragma once

#include <optional>
#include <string_view>

namespace kelvoran::formats::gift {

// How a text is marked up: GIFT's [html], [moodle] (the default), [markdown] and [plain].
enum class Markup { Plain, Html, Moodle, Markdown };

// A leading [html], [plain], [markdown] or [moodle] mark: taken off, and what it says.
std::optional<Markup> takeFormatMark(std::string_view& s);

}  // namespace kelvoran::formats::gift
