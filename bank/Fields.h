// SPDX-License-Identifier: GPL-3.0-or-later
// The question bank's record source and its fields: the one place that names them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::bank {

inline constexpr std::string_view kRecordSource = "QA";

inline constexpr std::array<std::string_view, 7> kFields{"Qno",     "Question", "Answer0", "Answer1",
                                                         "Answer2", "Answer3",  "Correct"};

// A field's place in kFields.
enum class Field : std::size_t { Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct };

// The seven fields as strings, in the order of kFields.
inline std::vector<std::string> fieldList() { return {kFields.begin(), kFields.end()}; }

}  // namespace kelvoran::bank
