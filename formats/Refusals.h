// SPDX-License-Identifier: GPL-3.0-or-later
// What a writer cannot hold of a bank: each row's refusals, with its place and Qno, in one wording.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Formats.h"
#include "formats/Question.h"

namespace kelvoran::formats {

// The refusals of one writer, row after row. `format` names the writer in its messages as the
// subject of a sentence: "GIFT", "Moodle XML", "the text format".
class Refusals {
public:
    explicit Refusals(std::string_view format) : m_format(format) {}

    // The row the next refusals are about, at its place in the bank (from 0).
    void row(const Question& q, std::size_t position);

    // Why the row cannot be held, in the writer's own words.
    void refuse(std::string why);
    // "<what>; <format> cannot hold it: export to csv".
    void cannotHold(std::string_view what);
    // A Qno other than the row's place, which a format that numbers its questions cannot keep.
    void qnoOutOfPlace();
    // The right answer, or a refusal when Correct names no answer 0..3.
    std::optional<int> rightAnswer();

    // Whether the row was refused nothing.
    bool held() const { return m_held; }

    // The file's text when no row was refused, else every refusal in the order said.
    Written result(std::string text);

private:
    std::string m_format;
    const Question* m_question = nullptr;
    long long m_position = 0;
    bool m_held = true;
    std::vector<Problem> m_problems;
};

}  // namespace kelvoran::formats
