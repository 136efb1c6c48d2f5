// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own text format: a question on a line, then its answers marked "*" (right) or "-".
#include <optional>

#include "formats/Formats.h"
#include "formats/Refusals.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

struct Answer {
    long line = 0;
    std::string text;
    bool right = false;
};

// An answer line starts with "-" or "*" followed by a blank or the line's end, so a question such
// as "-5 + 3 = ?" still reads as a question.
std::optional<Answer> answerLine(std::string_view line, long number) {
    if (line.empty() || (line[0] != '-' && line[0] != '*')) return std::nullopt;
    if (line.size() > 1 && line[1] != ' ' && line[1] != '\t') return std::nullopt;
    return Answer{number, std::string(trimBlanks(line.substr(1))), line[0] == '*'};
}

struct Draft {
    long line = 0;
    std::string text;
    std::vector<Answer> answers;
};

// A question the quiz can play becomes a question; any other is named as skipped.
void finish(Draft& d, Reading& out) {
    const Answer* right = nullptr;
    for (const Answer& a : d.answers) {
        if (!a.right) continue;
        if (right != nullptr) {
            out.skip(d.line, {}, {SkipKind::SeveralRight},
                     "a second right answer on line " + std::to_string(a.line) + " (the first is on line " +
                         std::to_string(right->line) + "); the quiz takes one: mark only one answer with \"*\"");
            return;
        }
        right = &a;
    }
    if (right == nullptr) {
        out.skip(d.line, {}, {SkipKind::NoRight},
                 "the question has no right answer; mark the right one with \"*\" instead of \"-\"");
        return;
    }
    if (d.answers.size() != 4) {
        const std::string count = std::to_string(d.answers.size()) + (d.answers.size() == 1 ? " answer" : " answers");
        out.skip(d.line, {}, {SkipKind::AnswerCount, static_cast<int>(d.answers.size())},
                 "the question has " + count + "; the quiz shows exactly four");
        return;
    }
    Question q;
    q.line = d.line;
    q.text = std::move(d.text);
    for (std::size_t i = 0; i < 4; ++i) {
        q.answers[i] = d.answers[i].text;
        q.answerLines[i] = d.answers[i].line;
        if (d.answers[i].right) q.correct = std::to_string(i);
    }
    out.questions.push_back(std::move(q));
}

}  // namespace

Reading readText(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "a text bank")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const auto lines = splitLines(withoutBom(bytes));
    std::optional<Draft> draft;
    bool anyAnswer = false;
    for (const Line& raw : lines) {
        const std::string_view line = trimBlanks(raw.text);
        if (line.empty() || line.starts_with('#')) continue;
        if (auto answer = answerLine(line, raw.number)) {
            anyAnswer = true;
            if (!draft) {
                out.error(raw.number, "an answer comes before any question");
            } else {
                draft->answers.push_back(std::move(*answer));
            }
            continue;
        }
        if (draft) finish(*draft, out);
        draft = Draft{raw.number, std::string(line), {}};
    }
    if (draft) finish(*draft, out);
    if (!anyAnswer && draft) {
        // Not one answer line: this is no question text of this kind, and one error says so.
        out.problems.clear();
        out.questions.clear();
        out.error(0,
                  "no line is an answer marked \"*\" or \"-\", so this is not a question text; "
                  "if it is another format, name it with --format");
    }
    for (std::size_t i = 0; i < out.questions.size(); ++i) out.questions[i].qno = std::to_string(i + 1);
    return out;
}

Written writeText(const std::vector<Question>& questions) {
    Refusals refusals("the text format");
    std::string out =
        "# Questions of a Kelvoran bank: each question on one line, then its four answers,\n"
        "# the right one marked \"*\" and the others \"-\".\n";
    const auto holdable = [](std::string_view s) {
        return s.find_first_of("\r\n") == std::string_view::npos && trimBlanks(s) == s;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        refusals.row(q, i);
        refusals.qnoOutOfPlace();
        const auto right = refusals.rightAnswer();
        if (q.text.empty() || !holdable(q.text) || q.text.starts_with('#') || answerLine(q.text, 0))
            refusals.cannotHold(
                "the question is empty, spans lines, has blanks at an end, or begins with \"#\", \"* \" or \"- \"");
        for (const std::string& a : q.answers) {
            if (!holdable(a)) {
                refusals.cannotHold("an answer spans lines or has blanks at an end");
                break;
            }
        }
        if (!refusals.held()) continue;
        out += "\n" + q.text + "\n";
        for (std::size_t k = 0; k < 4; ++k) {
            out += (static_cast<int>(k) == *right ? "*" : "-");
            if (!q.answers[k].empty()) out += " " + q.answers[k];
            out += "\n";
        }
    }
    return refusals.result(std::move(out));
}

}  // namespace kelvoran::formats
