// SPDX-License-Identifier: GPL-3.0-or-later
// The text helpers of the formats.
#include "formats/Texts.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "quiz/Numbers.h"
#include "toolkit/Printable.h"

namespace kelvoran::formats {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::size_t> firstBadUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + length > s.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += length;
    }
    return std::nullopt;
}

namespace {

// The line `offset` is on, counting line ends as splitLines does: LF, CR LF or CR alone.
long lineOf(std::string_view bytes, std::size_t offset) {
    long line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

std::optional<Problem> notText(std::string_view bytes, std::string_view kind) {
    // A database or a document read as text would give an error on nearly every line: one is enough.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        return Problem{Severity::Error,
                       lineOf(bytes, nul),
                       {},
                       {},
                       "the file is not text (it holds NUL bytes), so it cannot be " + std::string(kind) +
                           "; is it a database or a document? name its format with --format",
                       {}};
    }
    if (const auto bad = firstBadUtf8(bytes)) {
        return Problem{Severity::Error,
                       lineOf(bytes, *bad),
                       {},
                       {},
                       "the file is not UTF-8 text (the first byte that is not is on this line); save it as UTF-8",
                       {}};
    }
    return std::nullopt;
}

std::string_view withoutBom(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

std::string_view trimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back({++number, text.substr(start, end - start)});
        // A line ends with LF, CR LF, or a CR alone, as old Mac editors save.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

namespace {

// The next character of UTF-8 text from `i` on, and where the one after it starts; a byte that
// begins no character stands for itself.
char32_t nextCharacter(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (length == 1 || i + length > s.size()) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += length;
    return cp;
}

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A control character other than the tab and the line ends: C0, DEL and C1.
bool isStrayControl(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

// Characters that take no room: the soft hyphen, zero-width spaces and joiners of words, the
// byte-order mark, invisible operators. The joiners that shape a script or an emoji stay.
bool isInvisible(char32_t c) {
    return c == 0x00AD || c == 0x180E || c == 0x200B || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

bool plainAscii(std::string_view s) {
    return std::ranges::all_of(s, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x7F) || c == '\t' || c == '\n' || c == '\r';
    });
}

}  // namespace

std::string_view utf8Prefix(std::string_view s, std::size_t width) {
    if (s.size() <= width) return s;
    std::size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

std::string quoted(std::string_view s) {
    const std::string_view shown = utf8Prefix(s, kQuotedWidth);
    std::string out;
    out.reserve(shown.size() + 5);
    out += '"';
    if (plainAscii(shown)) {
        out += shown;
    } else {
        // What takes no room or turns a text about is named, so that a message shows it.
        for (std::size_t i = 0; i < shown.size();) {
            const std::size_t start = i;
            const char32_t c = nextCharacter(shown, i);
            if (isBidiControl(c) || (isStrayControl(c) && c >= 0x80) || isInvisible(c) ||
                (c >= 0x80 && QChar::category(c) == QChar::Other_Format)) {
                char name[16];
                std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(c));
                out += name;
            } else {
                out.append(shown.substr(start, i - start));
            }
        }
    }
    if (shown.size() < s.size()) out += "\u2026";
    out += '"';
    return out;
}

std::string withoutHiddenCharacters(std::string_view s, bool* changedLook) {
    std::string out;
    if (plainAscii(s)) return std::string(s);
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t c = nextCharacter(s, i);
        if (isBidiControl(c) || isStrayControl(c)) {
            if (changedLook) *changedLook = true;
            continue;
        }
        if (isInvisible(c)) continue;
        out.append(s.substr(start, i - start));
    }
    return out;
}

void removeHiddenCharacters(Reading& reading) {
    // Each question is named up to a bound, as skips are; past it they are counted.
    constexpr std::size_t kMostNamed = Reading::kMostSkipsNamed;
    std::size_t changedQuestions = 0;
    for (Question& q : reading.questions) {
        bool changed = false;
        for (std::string* field :
             {&q.qno, &q.text, &q.answers[0], &q.answers[1], &q.answers[2], &q.answers[3], &q.correct, &q.title})
            if (!plainAscii(*field)) *field = withoutHiddenCharacters(*field, &changed);
        if (changed && ++changedQuestions <= kMostNamed)
            reading.warning(q.line, "question " + quoted(q.title.empty() ? q.text : q.title) +
                                        " held bidirectional controls or control characters, which show a text "
                                        "otherwise than it reads; they are removed");
    }
    if (changedQuestions > kMostNamed)
        reading.warning(0, "and " + std::to_string(changedQuestions - kMostNamed) +
                               " more questions held bidirectional controls or control characters, removed too");
}

std::string foldForComparison(std::string_view raw) {
    // Texts that read the same are the same once what takes no room is gone and compatible forms
    // (fullwidth letters, ligatures, a no-break space) are made one (NFKC).
    std::string normal;
    if (!plainAscii(raw)) {
        QString kept;
        for (std::size_t i = 0; i < raw.size();) {
            const char32_t c = nextCharacter(raw, i);
            if (isBidiControl(c) || isStrayControl(c) || isInvisible(c) || QChar::category(c) == QChar::Other_Format)
                continue;
            kept.append(QString::fromUcs4(&c, 1));
        }
        normal = kept.normalized(QString::NormalizationForm_KC).toStdString();
        raw = normal;
    }
    const std::string_view s = raw;
    std::string folded;
    folded.reserve(s.size());
    bool blank = false;
    for (char c : trimBlanks(s)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank) folded += ' ';
        blank = false;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

std::optional<int> answerIndex(std::string_view correct) {
    // The quiz compares the strict reading with 0..3 as numbers, so " 2" and "2.0" name C too.
    const auto value = quiz::strictNumber(correct, toolkit::NumberFormat{});
    for (int i = 0; i < 4; ++i)
        if (value && *value == i) return i;
    return std::nullopt;
}

bool Reading::hasErrors() const {
    return std::ranges::any_of(problems, [](const Problem& p) { return p.severity == Severity::Error; });
}

void Reading::skip(long line, std::string_view title, Skip kind, std::string message) {
    if (m_skipsNamed == kMostSkipsNamed) {
        const auto found = std::ranges::find(moreSkipped, kind, &std::pair<Skip, std::size_t>::first);
        if (found == moreSkipped.end()) {
            moreSkipped.emplace_back(kind, 1);
        } else {
            ++found->second;
        }
        return;
    }
    ++m_skipsNamed;
    if (!title.empty()) message = "question " + quoted(title) + ": " + message;
    problems.push_back({Severity::Skipped, line, {}, {}, std::move(message), kind, false});
}

std::string wording(Skip skip, std::size_t count) {
    const bool many = count != 1;
    // A kind of question is "<words> question"; a reason is "question <words>".
    const auto type = [&](std::string_view words) { return std::string(words) + (many ? " questions" : " question"); };
    const auto reason = [&](std::string_view words) {
        return std::string(many ? "questions " : "question ") + std::string(words);
    };
    switch (skip.kind) {
        case SkipKind::Other:
            return type("other");
        case SkipKind::Description:
            return many ? "descriptions" : "description";
        case SkipKind::Essay:
            return type("essay");
        case SkipKind::Numerical:
            return type("numerical");
        case SkipKind::Matching:
            return type("matching");
        case SkipKind::RandomMatching:
            return type("random short-answer matching");
        case SkipKind::TrueFalse:
            return type("true/false");
        case SkipKind::ShortAnswer:
            return type("short-answer");
        case SkipKind::Cloze:
            return type("cloze (embedded answers)");
        case SkipKind::Calculated:
            return type("calculated");
        case SkipKind::CalculatedChoice:
            return type("calculated multiple-choice");
        case SkipKind::DragIntoText:
            return type("drag-and-drop into text");
        case SkipKind::DragOntoImage:
            return type("drag-and-drop onto an image");
        case SkipKind::DragMarkers:
            return type("drag-and-drop markers");
        case SkipKind::SelectMissingWords:
            return type("select missing words");
        case SkipKind::Ordering:
            return type("ordering");
        case SkipKind::UnknownType:
            return reason("of a type the tool does not know");
        case SkipKind::MultipleAnswer:
            return type("multiple-answer");
        case SkipKind::SeveralBlanks:
            return reason("with several blanks");
        case SkipKind::SeveralRight:
            return reason("with several right answers");
        case SkipKind::PartialCredit:
            return reason("with partial credit");
        case SkipKind::NoRight:
            return reason("with no right answer");
        case SkipKind::UnclearRight:
            return reason("whose right answer is unclear");
        case SkipKind::NoText:
            return reason("with no text");
        case SkipKind::NoOptions:
            return reason("with no options");
        case SkipKind::AnswerNamesNone:
            return reason("whose answer names no option");
        case SkipKind::KeyWithoutQuestion:
            return many ? "answer key entries with no question" : "answer key entry with no question";
        case SkipKind::KeyedTwice:
            return reason("the answer key names twice");
        case SkipKind::AnswerCount:
            return reason(skip.answers == 1 ? std::string("with 1 answer")
                                            : "with " + std::to_string(skip.answers) + " answers");
        case SkipKind::Picture:
            return reason("with a picture or sound");
        case SkipKind::SameAnswers:
            return reason("with answers that read the same");
        case SkipKind::RightLikeAnother:
            return reason("whose right answer reads like another");
        case SkipKind::FormulaNotWorkedOut:
            return reason("with a formula not worked out");
    }
    return type("other");
}

std::size_t Reading::skipped() const {
    std::size_t more = 0;
    for (const auto& [kind, n] : moreSkipped) more += n;
    return more + static_cast<std::size_t>(std::ranges::count_if(
                      problems, [](const Problem& p) { return p.severity == Severity::Skipped; }));
}

Problem at(const Question& q, long long position, bool database, Severity severity, std::string message) {
    Problem p{severity, q.line, {}, {}, std::move(message), {}, false};
    if (database) {
        p.row = position;
        p.qno = q.qno;
    }
    return p;
}

std::string describe(const Problem& p, std::string_view file) {
    std::string out(file);
    if (p.row) {
        // Rows are counted from 1 here, as a teacher counts them in a table.
        out += ":row ";
        out += std::to_string(*p.row + 1);
        out += " (Qno ";
        out += p.qno.empty() ? std::string_view("empty") : std::string_view(p.qno);
        out += ')';
    } else if (p.line > 0) {
        out += ':';
        out += std::to_string(p.line);
    }
    out += p.severity == Severity::Error     ? ": error: "
           : p.severity == Severity::Skipped ? ": skipped: "
                                             : ": warning: ";
    // A message quotes texts; however long they are, the line stays a line.
    const std::string_view message = utf8Prefix(p.message, kMostMessageWidth);
    out += message;
    if (message.size() < p.message.size()) out += "\u2026";
    // One line per problem that does nothing to a terminal, whatever the texts quoted in it hold:
    // a cell, a header, a title or a Qno is escaped as file names are (which leaves a name
    // already escaped as it is).
    return toolkit::printable(out);
}

}  // namespace kelvoran::formats
