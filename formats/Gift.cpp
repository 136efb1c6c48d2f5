// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT, Moodle's text format, read for its multiple-choice questions: "::title:: text {=right ~wrong}".
#include "formats/Gift.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "formats/Formats.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

using namespace gift;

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

// The first `needle` at or after `from` whose first character no backslash escapes.
std::size_t findUnescapedText(std::string_view s, std::string_view needle, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s.substr(i, needle.size()) == needle) return i;
    }
    return std::string_view::npos;
}

std::size_t findLastUnescapedText(std::string_view s, std::string_view needle) {
    std::size_t last = std::string_view::npos;
    for (auto at = findUnescapedText(s, needle); at != std::string_view::npos;
         at = findUnescapedText(s, needle, at + 1))
        last = at;
    return last;
}

// The text with GIFT's escapes undone: \~ \= \# \{ \} \: \\ give the character, \n a new line.
// Line breaks in the source are blanks in plain text, since a question is often wrapped over
// several lines; HTML and markdown keep them, since HTML reads one as a blank outside <pre> and
// keeps it inside, and in markdown one can begin a list or a paragraph.
std::string unescape(std::string_view s, Markup markup) {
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
                // The default format shows a new line where the text has one, as HTML's <br>.
                out += markup == Markup::Moodle ? "<br>" : "\n";
                ++i;
                continue;
            }
        }
        if (c == '\n' || c == '\r') {
            out += markup == Markup::Plain ? ' ' : '\n';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

namespace gift {

std::optional<Markup> takeFormatMark(std::string_view& s) {
    const std::string_view t = trimBlanks(s);
    static constexpr std::pair<std::string_view, Markup> kMarks[] = {{"[html]", Markup::Html},
                                                                     {"[plain]", Markup::Plain},
                                                                     {"[markdown]", Markup::Markdown},
                                                                     {"[moodle]", Markup::Moodle}};
    for (const auto& [mark, markup] : kMarks) {
        if (t.starts_with(mark)) {
            s = t.substr(mark.size());
            return markup;
        }
    }
    return std::nullopt;
}

}  // namespace gift

namespace {

std::string collapseBlanks(std::string_view text) {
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

std::string plainText(std::string_view raw, Markup markup) {
    const std::string text = unescape(raw, markup);
    switch (markup) {
        case Markup::Html:
        case Markup::Moodle:
            return htmlToPlain(text);
        case Markup::Markdown:
            return markdownToPlain(text);
        case Markup::Plain:
            break;
    }
    return collapseBlanks(text);
}

// The picture or sound a text needs, in the markups that can show one.
std::optional<std::string> mediaOf(std::string_view raw, Markup markup) {
    if (markup == Markup::Plain) return std::nullopt;
    return mediaIn(unescape(raw, markup));
}

struct Block {
    long line = 0;
    std::string text;  // the lines of one question, joined by line breaks
};

// What one question gives: a question, or the reason it is skipped or cannot be read.
struct Parsed {
    std::optional<Question> question;
    std::optional<Skip> skip;  // with `why`: a question the quiz cannot play
    std::string why;           // alone: an error
    std::string warning;       // about a question taken
};

// The kind of the answers in braces, as GIFT's own reader tells it, for what is no multiple
// choice: essay, numerical, matching, true/false, short answer. Nothing for multiple choice.
std::optional<std::pair<SkipKind, std::string>> kindOfAnswers(std::string_view answers) {
    const std::string_view a = trimBlanks(answers);
    if (a.empty())
        return std::pair{SkipKind::Essay, "this is an essay question (nothing to choose from between the braces)"};
    if (a.starts_with('#'))
        return std::pair{SkipKind::Numerical, "this is a numerical question (its answers begin with \"#\")"};
    if (findUnescaped(a, "~") != std::string_view::npos) return std::nullopt;
    if (findUnescaped(a, "=") != std::string_view::npos && findUnescapedText(a, "->") != std::string_view::npos)
        return std::pair{SkipKind::Matching, "this is a matching question (its answers are pairs \"=a -> b\")"};
    const std::string_view beforeFeedback = trimBlanks(a.substr(0, std::min(a.size(), findUnescaped(a, "#"))));
    for (std::string_view tf : {"T", "TRUE", "F", "FALSE"})
        if (beforeFeedback == tf) return std::pair{SkipKind::TrueFalse, "this is a true/false question"};
    return std::pair{SkipKind::ShortAnswer,
                     "this is a short-answer question (no wrong answer marked \"~\" to choose against)"};
}

std::string weightsSaid(const std::vector<std::string_view>& weights) {
    std::string out;
    for (std::size_t i = 0; i < weights.size() && i < 3; ++i) out += (i == 0 ? "" : ", ") + std::string(weights[i]);
    if (weights.size() > 3) out += ", ...";
    return out;
}

Parsed parseQuestion(const Block& block) {
    std::string_view s = block.text;
    Parsed result;
    const auto fail = [&](std::string why) {
        result.why = std::move(why);
        return result;
    };
    const auto skip = [&](Skip kind, std::string why) {
        result.skip = kind;
        result.why = std::move(why);
        return result;
    };
    s = trimBlanks(s);
    if (s.starts_with("::")) {
        const auto end = findUnescapedText(s, "::", 2);
        if (end == std::string_view::npos) return fail("the title opened with \"::\" never ends with \"::\"");
        s = s.substr(end + 2);
    }
    const auto open = findUnescaped(s, "{");
    if (open == std::string_view::npos)
        return skip({SkipKind::Description}, "this is a description with no answers in braces { }, not a question");
    const auto close = findUnescaped(s, "}", open + 1);
    if (close == std::string_view::npos)
        return fail(
            "the brace { that opens the answers is never closed; close it with }, and write \\{ and \\} for "
            "braces inside a text");
    std::string_view before = s.substr(0, open);
    std::string_view answers = s.substr(open + 1, close - open - 1);
    const std::string_view after = trimBlanks(s.substr(close + 1));
    const Markup markup = takeFormatMark(before).value_or(Markup::Moodle);

    // General feedback, after "####", is shown once the question is answered: no answer of it.
    if (const auto general = findLastUnescapedText(answers, "####"); general != std::string_view::npos)
        answers = answers.substr(0, general);
    if (auto kind = kindOfAnswers(answers)) return skip({kind->first}, std::move(kind->second));
    if (findUnescaped(after, "{") != std::string_view::npos)
        return skip({SkipKind::SeveralBlanks},
                    "the question has a second pair of braces, a blank of its own; the quiz shows one set of answers "
                    "(if it is a second question, put a blank line between questions)");

    struct Choice {
        std::string_view raw;
        Markup markup;
        double weight;  // 100 for right
    };
    std::vector<Choice> choices;
    std::size_t at = findUnescaped(answers, "=~");
    if (at == std::string_view::npos || !trimBlanks(answers.substr(0, at)).empty())
        return fail("the answers in braces must each start with \"=\" (right) or \"~\" (wrong)");
    std::vector<std::string_view> penalties;
    std::vector<std::string_view> partials;
    while (at != std::string_view::npos) {
        const char mark = answers[at];
        const auto next = findUnescaped(answers, "=~", at + 1);
        std::string_view body =
            answers.substr(at + 1, (next == std::string_view::npos ? answers.size() : next) - at - 1);
        at = next;
        double weight = mark == '=' ? 100 : 0;
        body = trimBlanks(body);
        if (body.starts_with('%')) {
            const auto end = body.find('%', 1);
            const auto [p, ec] =
                std::from_chars(body.data() + 1, body.data() + (end == std::string_view::npos ? 1 : end), weight);
            if (end == std::string_view::npos || ec != std::errc{} || p != body.data() + end)
                return fail("an answer's weight between % signs is not a number");
            if (weight < 0) penalties.push_back(body.substr(0, end + 1));
            if (weight > 0 && weight != 100) partials.push_back(body.substr(0, end + 1));
            body.remove_prefix(end + 1);
        }
        if (const auto feedback = findUnescaped(body, "#"); feedback != std::string_view::npos)
            body = body.substr(0, feedback);  // feedback the quiz has no place for
        const Markup own = takeFormatMark(body).value_or(markup);
        // "~=right", a right answer typed after a tilde, leaves an empty wrong answer, which the
        // platform drops.
        if (mark == '~' && weight == 0 && trimBlanks(body).empty()) continue;
        choices.push_back({body, own, weight});
    }
    // A mark that follows a letter or a digit with no blank ("x=1", "about~5") is more likely a
    // sign inside an answer than the start of another.
    std::string markInText;
    for (std::size_t k = findUnescaped(answers, "=~"); k != std::string_view::npos;
         k = findUnescaped(answers, "=~", k + 1)) {
        const char before = k == 0 ? ' ' : answers[k - 1];
        if (std::isalnum(static_cast<unsigned char>(before)) != 0) {
            markInText = answers[k] == '=' ? "; write \\= for an equals sign inside an answer"
                                           : "; write \\~ for a tilde inside an answer";
            break;
        }
    }
    const auto rights = std::ranges::count_if(choices, [](const Choice& c) { return c.weight == 100; });
    if (rights > 1 || (rights == 0 && partials.size() > 1))
        return skip({SkipKind::SeveralRight}, rights > 1 ? "the question has " + std::to_string(rights) +
                                                               " right answers; the quiz takes one" + markInText
                                                         : "the answers share the credit (" + weightsSaid(partials) +
                                                               "), so several are right; the quiz takes one");
    if (!partials.empty())
        return skip({SkipKind::PartialCredit}, "an answer gives partial credit (" + weightsSaid(partials) +
                                                   "); the quiz knows only right and wrong");
    if (rights == 0)
        return skip({SkipKind::NoRight}, "the question has no right answer; mark the right one with \"=\"");
    if (choices.size() != 4)
        return skip({SkipKind::AnswerCount, static_cast<int>(choices.size())},
                    "the question has " + std::to_string(choices.size()) + " answers; the quiz shows exactly four" +
                        markInText);
    auto media = mediaOf(before, markup);
    for (const Choice& c : choices)
        if (!media) media = mediaOf(c.raw, c.markup);
    if (media)
        return skip({SkipKind::Picture}, "the question needs \"" + *media + "\", which the quiz cannot show or play");
    Question q;
    q.line = block.line;
    q.text = plainText(before, markup);
    if (!after.empty()) {
        // A missing-word question shows its blank where the answers stand.
        q.text += q.text.empty() ? "_____ " : " _____ ";
        q.text += plainText(after, markup);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        q.answers[i] = plainText(choices[i].raw, choices[i].markup);
        if (choices[i].weight == 100) q.correct = std::to_string(i);
    }
    if (!penalties.empty())
        result.warning = "the penalties of wrong answers (" + weightsSaid(penalties) +
                         ") are not kept: the quiz takes the question as multiple choice, one answer right";
    result.question = std::move(q);
    return result;
}

std::string titleOf(std::string_view block) {
    block = trimBlanks(block);
    if (!block.starts_with("::")) return {};
    const auto end = findUnescapedText(block, "::", 2);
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

// A question typed right after the answers of another, with no blank line between them: the
// lines after the one that closes the answers, when they hold answers in braces of their own,
// are a question of their own, with a warning naming both lines.
std::vector<Block> splitRunOn(Block block, Reading& out) {
    std::vector<Block> blocks;
    for (;;) {
        std::string_view s = block.text;
        std::size_t from = 0;
        if (trimBlanks(s).starts_with("::")) {
            const auto start = s.find("::");
            const auto end = findUnescapedText(s, "::", start + 2);
            if (end == std::string_view::npos) break;
            from = end + 2;
        }
        const auto open = findUnescaped(s, "{", from);
        const auto close = open == std::string_view::npos ? open : findUnescaped(s, "}", open + 1);
        const auto lineEnd = close == std::string_view::npos ? close : s.find('\n', close);
        if (lineEnd == std::string_view::npos) break;
        const std::string_view rest = s.substr(lineEnd + 1);
        if (findUnescaped(rest, "{") == std::string_view::npos) break;
        // The next question starts at the first line of the rest that holds something.
        std::size_t skipped = 0;
        long line = block.line + static_cast<long>(std::count(s.begin(), s.begin() + lineEnd + 1, '\n'));
        while (skipped < rest.size() && (rest[skipped] == ' ' || rest[skipped] == '\t' || rest[skipped] == '\n')) {
            if (rest[skipped] == '\n') ++line;
            ++skipped;
        }
        const long closeLine = block.line + static_cast<long>(std::count(s.begin(), s.begin() + close, '\n'));
        out.warning(line, "a question starts on this line right after the answers that close on line " +
                              std::to_string(closeLine) +
                              ", with no blank line between them; it is read as a question of its own: put a blank "
                              "line between questions");
        Block next{line, std::string(rest.substr(skipped))};
        block.text.resize(lineEnd);
        blocks.push_back(std::move(block));
        block = std::move(next);
    }
    blocks.push_back(std::move(block));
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
    // Answers in braces, with a right or a wrong one among them, on one line or over several; or
    // a true/false answer, which is all some files hold.
    for (auto open = findUnescaped(text, "{"); open != std::string::npos; open = findUnescaped(text, "{", open + 1)) {
        const auto close = findUnescaped(text, "}", open + 1);
        if (close == std::string::npos) return false;
        const auto mark = findUnescaped(text, "=~", open + 1);
        if (mark != std::string::npos && mark < close) return true;
        const auto kind = kindOfAnswers(std::string_view(text).substr(open + 1, close - open - 1));
        if (kind && kind->first == SkipKind::TrueFalse) return true;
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
    std::vector<Block> questions;
    for (const Block& block : blocks)
        for (Block& b : splitRunOn(block, out)) questions.push_back(std::move(b));
    for (const Block& block : questions) {
        Parsed parsed = parseQuestion(block);
        const std::string title = titleOf(block.text);
        const std::string named = title.empty() ? "" : "question \"" + title + "\": ";
        if (parsed.skip) {
            out.skip(block.line, title, *parsed.skip, std::move(parsed.why));
            continue;
        }
        if (!parsed.question) {
            out.error(block.line, named + parsed.why);
            continue;
        }
        if (!parsed.warning.empty()) out.warning(block.line, named + parsed.warning);
        parsed.question->title = title;
        parsed.question->qno = std::to_string(out.questions.size() + 1);
        out.questions.push_back(std::move(*parsed.question));
    }
    return out;
}

}  // namespace kelvoran::formats
