// SPDX-License-Identifier: GPL-3.0-or-later
// The writers' refusals: a row's place and Qno on each, and the words the writers share.
#include "formats/Refusals.h"

#include <utility>

#include "formats/Texts.h"

namespace kelvoran::formats {

void Refusals::row(const Question& q, std::size_t position) {
    m_question = &q;
    m_position = static_cast<long long>(position);
    m_held = true;
}

void Refusals::refuse(std::string why) {
    m_problems.push_back({Severity::Error, m_question->line, m_position, m_question->qno, std::move(why), {}});
    m_held = false;
}

void Refusals::cannotHold(std::string_view what) {
    std::string why(what);
    why += "; ";
    why += m_format;
    why += " cannot hold it: export to csv";
    refuse(std::move(why));
}

void Refusals::qnoOutOfPlace() {
    if (m_question->qno != std::to_string(m_position + 1))
        refuse(m_format + " numbers questions by their place, so it cannot keep this Qno; export to csv to keep it");
}

std::optional<int> Refusals::rightAnswer() {
    const auto right = answerIndex(m_question->correct);
    if (!right) refuse("Correct \"" + m_question->correct + "\" names no answer 0..3, and " + m_format + " needs one");
    return right;
}

Written Refusals::result(std::string text) {
    if (!m_problems.empty()) return std::unexpected(std::move(m_problems));
    return text;
}

}  // namespace kelvoran::formats
