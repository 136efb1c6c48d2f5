// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT, Moodle's text format, for its multiple-choice questions: "::title:: text {=right ~wrong}".
#include <algorithm>
#include <charconv>

#include "formats/Formats.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

bool isComment(std::string_view line) { return trimBlanks(line).starts_with("//"); }
bool isCategory(std::string_view line) { return trimBlanks(line).starts_with("$CATEGORY:"); }

// The first of `chars` at or after `from` that no backslash escapes.
std::size_t findUnescaped(std::string_view s, std::string_view chars, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (chars.find(s[i]) != std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

std::size_t findUnescapedPair(std::string_view s, std::string_view pair, std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s.substr(i, 2) == pair) return i;
    }
    return std::string_view::npos;
}

// The text with GIFT's escapes undone: \~ \= \# \{ \} \: \\ give the character, \n a new line.
// Line breaks in the source are blanks, since a question is often wrapped over several lines.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (std::string_view("~=#{}:\\").find(next) != std::string_view::npos) {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
        }
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

enum class Markup { Plain, Html };

// A leading [html], [plain], [markdown] or [moodle] mark: taken off, and what it says.
std::optional<Markup> takeFormatMark(std::string_view& s) {
    const std::string_view t = trimBlanks(s);
    for (std::string_view mark : {"[html]", "[plain]", "[markdown]", "[moodle]"}) {
        if (t.starts_with(mark)) {
            s = t.substr(mark.size());
            return mark == "[html]" ? Markup::Html : Markup::Plain;
        }
    }
    return std::nullopt;
}

std::string plainText(std::string_view raw, Markup markup) {
    std::string text = unescape(raw);
    if (markup == Markup::Html) return htmlToPlain(text);
    // Wrapped lines read as one, with one blank where the lines met; a "\n" stays a line break.
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return std::string(trimBlanks(out));
}

struct Block {
    long line = 0;
    std::string text;  // the lines of one question, joined by line breaks
};

struct Parsed {
    std::optional<Question> question;
    std::string error;
};

std::string kindOfAnswers(std::string_view answers) {
    const std::string_view a = trimBlanks(answers);
    if (a.empty()) return "an essay question (empty braces)";
    for (std::string_view tf : {"T", "TRUE", "F", "FALSE"})
        if (a == tf || (a.starts_with(tf) && a.size() > tf.size() && a[tf.size()] == '#'))
            return "a true/false question";
    if (a.starts_with('#')) return "a numerical question";
    return {};
}

Parsed parseQuestion(const Block& block) {
    std::string_view s = block.text;
    Parsed result;
    const auto fail = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    s = trimBlanks(s);
    if (s.starts_with("::")) {
        const auto end = findUnescapedPair(s, "::", 2);
        if (end == std::string_view::npos) return fail("the title opened with \"::\" never ends with \"::\"");
        s = s.substr(end + 2);
    }
    const auto open = findUnescaped(s, "{");
    if (open == std::string_view::npos)
        return fail("the question has no answers in braces { }: it is a description, not multiple choice");
    const auto close = findUnescaped(s, "}", open + 1);
    if (close == std::string_view::npos) return fail("the brace { that opens the answers is never closed");
    std::string_view before = s.substr(0, open);
    const std::string_view answers = s.substr(open + 1, close - open - 1);
    const std::string_view after = trimBlanks(s.substr(close + 1));
    const Markup markup = takeFormatMark(before).value_or(Markup::Plain);

    if (auto kind = kindOfAnswers(answers); !kind.empty()) return fail("this is " + kind + ", not multiple choice");
    if (findUnescapedPair(answers, "->") != std::string_view::npos)
        return fail("this is a matching question, not multiple choice");

    struct Choice {
        std::string text;
        bool right;
    };
    std::vector<Choice> choices;
    bool anyWrong = false;
    std::size_t at = findUnescaped(answers, "=~");
    if (at == std::string_view::npos || !trimBlanks(answers.substr(0, at)).empty())
        return fail("the answers in braces must each start with \"=\" (right) or \"~\" (wrong)");
    while (at != std::string_view::npos) {
        const char mark = answers[at];
        const auto next = findUnescaped(answers, "=~", at + 1);
        std::string_view body =
            answers.substr(at + 1, (next == std::string_view::npos ? answers.size() : next) - at - 1);
        at = next;
        bool right = mark == '=';
        anyWrong = anyWrong || !right;
        if (body.starts_with('%')) {
            const auto end = body.find('%', 1);
            double weight = 0;
            const auto [p, ec] =
                std::from_chars(body.data() + 1, body.data() + (end == std::string_view::npos ? 1 : end), weight);
            if (end == std::string_view::npos || ec != std::errc{} || p != body.data() + end)
                return fail("an answer's weight between % signs is not a number");
            if (weight != 0 && weight != 100)
                return fail("an answer gives partial credit (" + std::string(body.substr(0, end + 1)) +
                            "); the quiz knows only right and wrong");
            right = weight == 100;
            body.remove_prefix(end + 1);
        }
        if (const auto feedback = findUnescaped(body, "#"); feedback != std::string_view::npos)
            body = body.substr(0, feedback);  // feedback the quiz has no place for
        const Markup own = takeFormatMark(body).value_or(markup);
        choices.push_back({plainText(body, own), right});
    }
    if (!anyWrong) return fail("this is a short-answer question (no wrong answer marked \"~\"), not multiple choice");
    const auto rights = std::ranges::count_if(choices, &Choice::right);
    if (choices.size() != 4)
        return fail("the question has " + std::to_string(choices.size()) +
                    " answers; each question needs exactly four");
    if (rights != 1)
        return fail(rights == 0
                        ? std::string("the question has no right answer; mark the right one with \"=\"")
                        : "the question has " + std::to_string(rights) + " right answers; mark only one with \"=\"");
    Question q;
    q.line = block.line;
    q.text = plainText(before, markup);
    if (!after.empty()) q.text += " _____ " + plainText(after, markup);  // a missing-word question
    for (std::size_t i = 0; i < 4; ++i) {
        q.answers[i] = choices[i].text;
        if (choices[i].right) q.correct = std::to_string(i);
    }
    result.question = std::move(q);
    return result;
}

std::string titleOf(std::string_view block) {
    block = trimBlanks(block);
    if (!block.starts_with("::")) return {};
    const auto end = findUnescapedPair(block, "::", 2);
    return end == std::string_view::npos ? std::string{} : plainText(block.substr(2, end - 2), Markup::Plain);
}

std::vector<Block> blocksOf(std::string_view text) {
    std::vector<Block> blocks;
    std::optional<Block> current;
    for (const Line& l : splitLines(text)) {
        if (isComment(l.text) || isCategory(l.text)) continue;
        if (trimBlanks(l.text).empty()) {
            if (current) blocks.push_back(std::move(*current));
            current.reset();
            continue;
        }
        if (!current) {
            current = Block{l.number, std::string(l.text)};
        } else {
            current->text += '\n';
            current->text += l.text;
        }
    }
    if (current) blocks.push_back(std::move(*current));
    return blocks;
}

}  // namespace

bool looksLikeGift(std::string_view bytes) {
    std::string text;  // the lines that are no comments
    for (const Line& l : splitLines(bytes)) {
        if (isComment(l.text)) continue;
        if (isCategory(l.text) || trimBlanks(l.text).starts_with("::")) return true;
        text += l.text;
        text += '\n';
    }
    // Answers in braces, with a right or a wrong one among them, on one line or over several.
    for (auto open = findUnescaped(text, "{"); open != std::string::npos; open = findUnescaped(text, "{", open + 1)) {
        const auto close = findUnescaped(text, "}", open + 1);
        if (close == std::string::npos) return false;
        const auto mark = findUnescaped(text, "=~", open + 1);
        if (mark != std::string::npos && mark < close) return true;
    }
    return false;
}

Reading readGift(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "GIFT")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const auto blocks = blocksOf(withoutBom(bytes));
    if (!blocks.empty() && std::ranges::none_of(blocks, [](const Block& b) {
            return findUnescaped(b.text, "{") != std::string_view::npos;
        })) {
        out.error(0,
                  "no question has answers in braces { }, so this is not a GIFT file; "
                  "if it is another format, name it with --format");
        return out;
    }
    for (const Block& block : blocks) {
        Parsed parsed = parseQuestion(block);
        if (!parsed.error.empty()) {
            const std::string title = titleOf(block.text);
            out.error(block.line, (title.empty() ? "" : "question \"" + title + "\": ") + parsed.error);
            continue;
        }
        parsed.question->title = titleOf(block.text);
        parsed.question->qno = std::to_string(out.questions.size() + 1);
        out.questions.push_back(std::move(*parsed.question));
    }
    return out;
}

namespace {

std::string escape(std::string_view s) {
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
    // A text that starts like a format mark, a weight or a comment is kept as written behind a [plain] mark.
    std::string_view probe = out;
    if (takeFormatMark(probe) || out.starts_with("//") || out.starts_with('[') || out.starts_with('%'))
        out = "[plain]" + out;
    return out;
}

}  // namespace

Written writeGift(const std::vector<Question>& questions) {
    std::vector<Problem> problems;
    std::string out = "// Questions of a Kelvoran bank, in GIFT.\n";
    const auto holdable = [](std::string_view s) {
        return s.find_first_of("\r\t") == std::string_view::npos && trimBlanks(s) == s &&
               s.find("  ") == std::string_view::npos;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        const auto pos = static_cast<long long>(i);
        const auto right = answerIndex(q.correct);
        bool ok = true;
        const auto refuse = [&](std::string why) {
            problems.push_back(cannotHold(q, pos, std::move(why)));
            ok = false;
        };
        if (q.qno != std::to_string(i + 1))
            refuse("GIFT numbers questions by their place, so it cannot keep this Qno; export to csv to keep it");
        if (!right) refuse("Correct \"" + q.correct + "\" names no answer 0..3, and GIFT needs one");
        if (std::ranges::any_of(q.answers, [](const std::string& a) { return a.find("->") != std::string::npos; }))
            refuse("an answer holds \"->\", which GIFT reads as a matching question: export to csv");
        if (!holdable(q.text) || std::ranges::any_of(q.answers, [&](const std::string& a) { return !holdable(a); }))
            refuse(
                "a text has blanks at an end, blanks in a row, a tab or a carriage return; GIFT cannot hold it: "
                "export to csv");
        if (!ok) continue;
        // Appended piece by piece: g++ 12 warns falsely on "literal" + std::string in a Release build.
        out += '\n';
        out += escape(q.text);
        out += " {\n";
        for (std::size_t k = 0; k < 4; ++k) {
            out += static_cast<int>(k) == *right ? "\t=" : "\t~";
            out += escape(q.answers[k]);
            out += '\n';
        }
        out += "}\n";
    }
    if (!problems.empty()) return std::unexpected(std::move(problems));
    return out;
}

}  // namespace kelvoran::formats
