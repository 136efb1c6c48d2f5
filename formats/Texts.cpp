// SPDX-License-Identifier: GPL-3.0-or-later
// The text helpers of the formats.
#include "formats/Texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "quiz/Numbers.h"

namespace kelvoran::formats {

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

std::string foldForComparison(std::string_view s) {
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

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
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

struct Entity {
    std::string_view name;
    char32_t cp;
};

// The named entities questions use; any other stays as written.
constexpr std::array kEntities{
    Entity{"amp", '&'},       Entity{"lt", '<'},       Entity{"gt", '>'},       Entity{"quot", '"'},
    Entity{"apos", '\''},     Entity{"nbsp", ' '},     Entity{"ndash", 0x2013}, Entity{"mdash", 0x2014},
    Entity{"hellip", 0x2026}, Entity{"lsquo", 0x2018}, Entity{"rsquo", 0x2019}, Entity{"ldquo", 0x201C},
    Entity{"rdquo", 0x201D},  Entity{"laquo", 0xAB},   Entity{"raquo", 0xBB},   Entity{"copy", 0xA9},
    Entity{"reg", 0xAE},      Entity{"deg", 0xB0},     Entity{"times", 0xD7},   Entity{"divide", 0xF7},
    Entity{"euro", 0x20AC},   Entity{"pound", 0xA3},   Entity{"middot", 0xB7},  Entity{"plusmn", 0xB1},
    Entity{"sup2", 0xB2},     Entity{"sup3", 0xB3},    Entity{"frac12", 0xBD},  Entity{"micro", 0xB5},
    Entity{"pi", 0x3C0},      Entity{"alpha", 0x3B1},  Entity{"beta", 0x3B2},   Entity{"le", 0x2264},
    Entity{"ge", 0x2265},     Entity{"ne", 0x2260},    Entity{"rarr", 0x2192},  Entity{"larr", 0x2190},
};

// Decodes the entity at s[at] == '&'; its length, 0 when it is none.
std::size_t decodeEntity(std::string_view s, std::size_t at, std::string& out) {
    const auto semi = s.find(';', at);
    if (semi == std::string_view::npos || semi - at > 12) return 0;
    const std::string_view body = s.substr(at + 1, semi - at - 1);
    if (body.starts_with('#') && body.size() > 1) {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        unsigned long value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return 0;
        appendUtf8(out, value > 0x10FFFF ? 0xFFFD : static_cast<char32_t>(value));
        return semi - at + 1;
    }
    for (const Entity& e : kEntities) {
        if (e.name == body) {
            appendUtf8(out, e.cp);
            return semi - at + 1;
        }
    }
    return 0;
}

std::string lowerName(std::string_view tag) {
    std::string name;
    for (char c : tag) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

bool endsALine(std::string_view name) {
    static constexpr std::array kBlocks{"br", "p",  "div", "li", "tr", "h1",    "h2",  "h3",
                                        "h4", "h5", "h6",  "ul", "ol", "table", "pre", "blockquote"};
    return std::ranges::find(kBlocks, name) != kBlocks.end();
}

}  // namespace

std::string htmlToPlain(std::string_view html) {
    constexpr char kBreak = '\n';
    std::string flat;  // white space as single blanks, line breaks as kBreak
    flat.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (html.compare(i, 4, "<!--") == 0) {
            const auto end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        // A "<" opens a tag only before a letter, "/" or "!" and when a ">" closes it; else it is text.
        const bool opensTag =
            c == '<' && i + 1 < html.size() &&
            (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' || html[i + 1] == '!');
        const auto close = opensTag ? html.find('>', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            std::string_view tag = html.substr(i + 1, close - i - 1);
            const bool closing = tag.starts_with('/');
            if (closing) tag.remove_prefix(1);
            const std::string name = lowerName(tag);
            i = close + 1;
            if (!closing && (name == "script" || name == "style")) {
                // Their content is no text a reader sees.
                const auto end = html.find("</", i);
                i = end == std::string_view::npos ? html.size() : end;
                continue;
            }
            if (endsALine(name)) {
                flat += kBreak;
            } else if (name == "td" || name == "th") {
                flat += ' ';
            }
            continue;
        }
        if (c == '&') {
            if (const auto used = decodeEntity(html, i, flat)) {
                i += used;
                continue;
            }
        }
        flat += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
        ++i;
    }
    // Blanks made one, none at the ends of lines, no empty lines.
    std::string plain;
    plain.reserve(flat.size());
    bool blank = false;
    bool lineBreak = false;
    for (char c : flat) {
        if (c == ' ') {
            blank = true;
        } else if (c == kBreak) {
            lineBreak = true;
        } else {
            if (lineBreak && !plain.empty()) {
                plain += '\n';
            } else if (blank && !plain.empty()) {
                plain += ' ';
            }
            blank = lineBreak = false;
            plain += c;
        }
    }
    return plain;
}

std::string markdownToPlain(std::string_view markdown) { return std::string(trimBlanks(markdown)); }

std::optional<std::string> mediaIn(std::string_view) { return std::nullopt; }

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

void Reading::skip(long line, std::string_view title, std::string kind, std::string message) {
    if (!title.empty()) message = "question \"" + std::string(title) + "\": " + message;
    problems.push_back({Severity::Skipped, line, {}, {}, std::move(message), std::move(kind)});
}

std::size_t Reading::skipped() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(problems, [](const Problem& p) { return p.severity == Severity::Skipped; }));
}

Problem at(const Question& q, long long position, bool database, Severity severity, std::string message) {
    Problem p{severity, q.line, {}, {}, std::move(message), {}};
    if (database) {
        p.row = position;
        p.qno = q.qno;
    }
    return p;
}

Problem cannotHold(const Question& q, long long position, std::string message) {
    Problem p{Severity::Error, q.line, position, q.qno, std::move(message), {}};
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
    out += p.message;
    // One line per problem, whatever the texts quoted in it hold.
    std::string line;
    line.reserve(out.size());
    for (char c : out) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            line += '?';
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace kelvoran::formats
