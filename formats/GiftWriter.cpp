// SPDX-License-Identifier: GPL-3.0-or-later
// The GIFT writer: a bank as plain-text multiple-choice questions that the platform imports.
#include <algorithm>

#include "formats/Formats.h"
#include "formats/Gift.h"
#include "formats/Refusals.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

using namespace gift;

namespace {

// The text as GIFT holds it: its control characters behind a backslash, a line break as "\n".
// "->" needs no escape, since a question with "~" answers is never a matching one.
std::string escape(std::string_view s, bool marked) {
    std::string out;
    for (char c : s) {
        if (std::string_view("~=#{}:\\").find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    // An answer that starts like a format mark, a weight or a comment is kept as written behind a
    // [plain] mark of its own.
    std::string_view probe = out;
    if (marked) return out;
    if (takeFormatMark(probe) || out.starts_with("//") || out.starts_with('[') || out.starts_with('%'))
        out = "[plain]" + out;
    return out;
}

}  // namespace

Written writeGift(const std::vector<Question>& questions) {
    Refusals refusals("GIFT");
    std::string out = "// Questions of a Kelvoran bank, in GIFT.\n";
    const auto holdable = [](std::string_view s) {
        return s.find_first_of("\r\t") == std::string_view::npos && trimBlanks(s) == s &&
               s.find("  ") == std::string_view::npos;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        refusals.row(q, i);
        refusals.qnoOutOfPlace();
        const auto right = refusals.rightAnswer();
        if (!holdable(q.text) || std::ranges::any_of(q.answers, [&](const std::string& a) { return !holdable(a); }))
            refusals.cannotHold("a text has blanks at an end, blanks in a row, a tab or a carriage return");
        for (std::size_t k = 0; k < 4; ++k)
            if (q.answers[k].empty() && right && static_cast<int>(k) != *right) {
                refusals.cannotHold("a wrong answer is empty, and GIFT drops an empty answer");
                break;
            }
        if (!refusals.held()) continue;
        // Appended piece by piece: g++ 12 warns falsely on "literal" + std::string in a Release build.
        // Every text is plain: without a mark GIFT's texts are HTML, where "<" and "&" mean
        // something else. The answers take the question's mark.
        out += "\n[plain]";
        out += escape(q.text, true);
        out += " {\n";
        for (std::size_t k = 0; k < 4; ++k) {
            out += static_cast<int>(k) == *right ? "\t=" : "\t~";
            out += escape(q.answers[k], false);
            out += '\n';
        }
        out += "}\n";
    }
    return refusals.result(std::move(out));
}

}  // namespace kelvoran::formats
