// SPDX-License-Identifier: GPL-3.0-or-later
// Aiken: a question, its options "A." or "A)" each on a line, then "ANSWER: X"; read with the
// slips of typing forgiven (letters and "ANSWER:" in either case, "ANSWER: A.").
#include <algorithm>

#include "formats/Formats.h"
#include "formats/Refusals.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "A. text", "A) text" or "a. text": the letter in upper case, and the text after the mark.
// "A)text" and "A.text", with no blank after the mark, are options too when the letter is the
// one that comes next, so that a question such as "X.509 certificates are ..." still reads as a
// question.
std::optional<std::pair<char, std::string_view>> optionLine(std::string_view line, char next = 0) {
    if (line.size() < 2 || !isLetter(line[0]) || (line[1] != '.' && line[1] != ')')) return std::nullopt;
    if (line.size() > 2 && line[2] != ' ' && line[2] != '\t' && upper(line[0]) != next) return std::nullopt;
    return std::pair{upper(line[0]), trimBlanks(line.substr(2))};
}

// The letters after "ANSWER:" in any case ("Answer: b"), when the line is one.
std::optional<std::string_view> answerOf(std::string_view line) {
    line = trimBlanks(line);
    constexpr std::string_view kWord = "ANSWER:";
    if (line.size() < kWord.size()) return std::nullopt;
    for (std::size_t i = 0; i < kWord.size(); ++i)
        if (upper(line[i]) != kWord[i]) return std::nullopt;
    std::string_view letters = trimBlanks(line.substr(kWord.size()));
    // "ANSWER: A." and "ANSWER: A)": the option's mark copied with its letter.
    if (letters.size() == 2 && isLetter(letters[0]) && (letters[1] == '.' || letters[1] == ')'))
        letters.remove_suffix(1);
    return letters;
}

// "NUMBERING: abc", a line some Aiken files give after the options to say how they are numbered
// on screen; the quiz numbers them its own way.
bool isNumberingLine(std::string_view line) { return line.starts_with("NUMBERING:"); }

constexpr std::string_view kNoAnswerLine =
    "the question has no \"ANSWER:\" line after its options; write one, such as \"ANSWER: B\", after the last "
    "option";

struct Draft {
    long line = 0;
    std::string text;
    std::vector<std::pair<char, std::string>> options;
    std::vector<long> lines;
    bool broken = false;
};

}  // namespace

bool isAikenAnswerLine(std::string_view line) { return trimBlanks(line).starts_with("ANSWER:"); }

Reading readAiken(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "Aiken")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const auto lines = splitLines(withoutBom(bytes));
    bool anyAnswer = false;
    for (const Line& l : lines) anyAnswer = anyAnswer || answerOf(l.text);
    if (!anyAnswer) {
        bool anyText = false;
        for (const Line& l : lines) anyText = anyText || !trimBlanks(l.text).empty();
        if (anyText)
            out.error(0,
                      "no line is an \"ANSWER:\" line, so this is not an Aiken file; "
                      "if it is another format, name it with --format");
        return out;
    }
    std::optional<Draft> draft;
    for (const Line& raw : lines) {
        const std::string_view line = trimBlanks(raw.text);
        if (line.empty()) continue;
        if (const auto answer = answerOf(line)) {
            if (!draft) {
                out.error(raw.number, "an \"ANSWER:\" line comes before any question");
                continue;
            }
            Draft d = std::move(*draft);
            draft.reset();
            if (d.broken) continue;
            const std::string_view letters = *answer;
            const char last = static_cast<char>('A' + std::max<std::size_t>(d.options.size(), 1) - 1);
            const char given = letters.size() == 1 ? upper(letters[0]) : 0;
            if (given < 'A' || given > last) {
                out.error(raw.number, "the answer is \"" + std::string(letters) +
                                          "\"; it must be one letter of the options, A to " + last);
                continue;
            }
            if (d.options.size() != 4) {
                const std::string count = std::to_string(d.options.size());
                out.skip(d.line, {}, {SkipKind::AnswerCount, static_cast<int>(d.options.size())},
                         "the question has " + count + (d.options.size() == 1 ? " option" : " options") +
                             "; the quiz shows exactly four, A to D");
                continue;
            }
            Question q;
            q.line = d.line;
            q.text = std::move(d.text);
            for (std::size_t i = 0; i < 4; ++i) {
                q.answers[i] = std::move(d.options[i].second);
                q.answerLines[i] = d.lines[i];
            }
            q.correct = std::to_string(given - 'A');
            q.qno = std::to_string(out.questions.size() + 1);
            out.questions.push_back(std::move(q));
            continue;
        }
        if (draft && !draft->options.empty() && isNumberingLine(line)) continue;
        const char next = draft ? static_cast<char>('A' + draft->options.size()) : 0;
        if (auto option = optionLine(line, next); option && draft) {
            if (draft->broken) continue;
            if (option->first != next) {
                out.error(raw.number, std::string("option ") + option->first + " where " + next +
                                          " is expected; the options run A, B, C, D");
                draft->broken = true;
                continue;
            }
            draft->options.emplace_back(option->first, std::string(option->second));
            draft->lines.push_back(raw.number);
            continue;
        }
        if (draft && !draft->options.empty()) {
            if (!draft->broken) out.error(draft->line, std::string(kNoAnswerLine));
            draft.reset();
        }
        if (draft) {
            draft->text += " ";  // a question over several lines reads as one
            draft->text += line;
        } else {
            draft = Draft{raw.number, std::string(line), {}, {}, false};
        }
    }
    if (draft && !draft->broken)
        out.error(draft->line, draft->options.empty()
                                   ? "the question has no options lettered \"A.\" or \"A)\" and no \"ANSWER:\" line"
                                   : std::string(kNoAnswerLine));
    return out;
}

Written writeAiken(const std::vector<Question>& questions) {
    Refusals refusals("Aiken");
    std::string out;
    const auto oneLine = [](std::string_view s) {
        return s.find_first_of("\r\n") == std::string_view::npos && trimBlanks(s) == s;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        refusals.row(q, i);
        refusals.qnoOutOfPlace();
        const auto right = refusals.rightAnswer();
        if (q.text.empty() || !oneLine(q.text) || optionLine(q.text) || answerOf(q.text))
            refusals.cannotHold(
                "the question is empty, spans lines, has blanks at an end, or looks like an option or an "
                "\"ANSWER:\" line");
        for (const std::string& a : q.answers) {
            if (!oneLine(a)) {
                refusals.cannotHold("an answer spans lines or has blanks at an end");
                break;
            }
        }
        if (!refusals.held()) continue;
        out += q.text + "\n";
        for (std::size_t k = 0; k < 4; ++k) {
            out += static_cast<char>('A' + k);
            out += '.';
            if (!q.answers[k].empty()) out += " " + q.answers[k];
            out += "\n";
        }
        out += "ANSWER: ";
        out += static_cast<char>('A' + *right);
        out += "\n\n";
    }
    // A question that begins with a byte-order mark keeps it behind the file's own.
    if (out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\xEF\xBB\xBF");
    return refusals.result(std::move(out));
}

}  // namespace kelvoran::formats
