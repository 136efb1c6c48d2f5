// SPDX-License-Identifier: GPL-3.0-or-later
// Markdown as the HTML it stands for, and through it as plain text.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "formats/markup/Html.h"
#include "formats/markup/HtmlMarkup.h"

namespace kelvoran::formats {

using namespace html;

namespace {

void escapeInto(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
}

bool blankOnly(std::string_view s) {
    return std::ranges::all_of(s, [](char c) { return c == ' ' || c == '\t'; });
}

bool isPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// One line of markdown's inline marks as HTML: code spans, escapes, pictures, links, emphasis.
void inlineToHtml(std::string_view s, std::string& out) {
    // Emphasis first found as runs of * and _, each paired with a later run that can close it.
    struct Run {
        std::size_t at, length;
        char mark;
        bool opens, closes;
        bool used = false;
    };
    std::vector<Run> runs;
    std::vector<char> code(s.size(), 0);  // 2 where a code span starts, 1 in the rest of it
    // Where each run of backticks starts, by its length: a code span closes at the next run of
    // the same length, found by halving, however many runs of other lengths a line holds.
    std::unordered_map<std::size_t, std::vector<std::size_t>> tickRuns;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '`') {
            ++i;
            continue;
        }
        std::size_t ticks = 0;
        while (i + ticks < s.size() && s[i + ticks] == '`') ++ticks;
        tickRuns[ticks].push_back(i);
        i += ticks;
    }
    std::unordered_map<std::size_t, std::size_t> spanEnd;  // a code span's start, and where its closing run is
    // One search per use, each asked from places that only grow.
    Search linkEnd(s, "]("), imageEnd(s, ")"), bracket(s, "]"), linkClose(s, ")"), nameClose(s, "]"), angle(s, ">");
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\\' && i + 1 < s.size() && isPunctuation(s[i + 1])) {
            i += 2;
        } else if (s[i] == '`') {
            std::size_t ticks = 0;
            while (i + ticks < s.size() && s[i + ticks] == '`') ++ticks;
            const auto& same = tickRuns[ticks];
            const auto next = std::lower_bound(same.begin(), same.end(), i + ticks);
            const std::size_t close = next == same.end() ? std::string_view::npos : *next;
            if (close == std::string_view::npos) {
                i += ticks;
                continue;
            }
            std::fill(code.begin() + static_cast<long>(i), code.begin() + static_cast<long>(close + ticks), 1);
            code[i] = 2;  // where the span starts
            spanEnd[i] = close;
            i = close + ticks;
        } else if (s[i] == '*' || s[i] == '_') {
            std::size_t length = 0;
            while (i + length < s.size() && s[i + length] == s[i]) ++length;
            const char before = i > 0 ? s[i - 1] : ' ';
            const char after = i + length < s.size() ? s[i + length] : ' ';
            bool opens = !isSpace(after);
            bool closes = !isSpace(before);
            // An underscore inside a word (snake_case) is part of the word.
            if (s[i] == '_' && isAlnum(before) && isAlnum(after)) opens = closes = false;
            runs.push_back({i, length, s[i], opens, closes});
            i += length;
        } else {
            ++i;
        }
    }
    // The runs still open, one stack per mark, so that a closing run finds its match at once.
    std::vector<std::size_t> openStars, openUnderscores;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        auto& open = runs[r].mark == '*' ? openStars : openUnderscores;
        if (runs[r].closes && !open.empty()) {
            runs[open.back()].used = runs[r].used = true;
            open.pop_back();
            continue;
        }
        if (runs[r].opens) open.push_back(r);
    }
    std::vector<char> drop(s.size(), 0);
    for (const Run& run : runs)
        if (run.used)
            std::fill(drop.begin() + static_cast<long>(run.at), drop.begin() + static_cast<long>(run.at + run.length),
                      1);

    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (code[i] == 1) {
            // Inside a code span that a link before it took the start of: text as it stands.
            escapeInto(out, s.substr(i, 1));
            ++i;
            continue;
        }
        if (code[i] == 2) {
            std::size_t ticks = 0;
            while (s[i + ticks] == '`') ++ticks;
            const std::size_t end = spanEnd[i];
            escapeInto(out, s.substr(i + ticks, end - i - ticks));
            i = end + ticks;
            continue;
        }
        if (drop[i]) {
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < s.size() && isPunctuation(s[i + 1])) {
            escapeInto(out, s.substr(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == '!' && i + 1 < s.size() && s[i + 1] == '[') {
            const auto mid = linkEnd.from(i + 2);
            const auto close = mid == std::string_view::npos ? mid : imageEnd.from(mid + 2);
            if (close != std::string_view::npos) {
                std::string_view link = s.substr(mid + 2, close - mid - 2);
                if (const auto blank = link.find_first_of(" \t"); blank != std::string_view::npos)
                    link = link.substr(0, blank);
                out += "<img src=\"";
                escapeInto(out, link);
                out += "\">";
                i = close + 1;
                continue;
            }
        }
        if (c == '[') {
            // [text](link) and [text][name] show their text.
            const auto mid = bracket.from(i + 1);
            if (mid != std::string_view::npos && mid + 1 < s.size() && (s[mid + 1] == '(' || s[mid + 1] == '[')) {
                const auto close = s[mid + 1] == '(' ? linkClose.from(mid + 2) : nameClose.from(mid + 2);
                if (close != std::string_view::npos) {
                    const std::string_view link = s.substr(mid + 2, close - mid - 2);
                    if (s[mid + 1] == '(' && isMediaFile(link)) {
                        out += "<a href=\"";
                        escapeInto(out, link);
                        out += "\">";
                    }
                    inlineToHtml(s.substr(i + 1, mid - i - 1), out);
                    i = close + 1;
                    continue;
                }
            }
        }
        if (c == '<' && i + 1 < s.size() &&
            (s.compare(i + 1, 7, "http://") == 0 || s.compare(i + 1, 8, "https://") == 0)) {
            // An automatic link shows its address.
            const auto close = angle.from(i);
            if (close != std::string_view::npos) {
                escapeInto(out, s.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
}

std::string_view withoutIndent(std::string_view line, std::size_t* columns = nullptr) {
    std::size_t i = 0, width = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        width += line[i] == '\t' ? 4 - width % 4 : 1;
        ++i;
    }
    if (columns) *columns = width;
    return line.substr(i);
}

// A line of three or more -, * or _ (blanks between allowed): a rule, or a heading's underline.
bool isRule(std::string_view line, char& mark) {
    std::size_t count = 0;
    mark = 0;
    for (char c : line) {
        if (c == ' ' || c == '\t') continue;
        if ((c != '-' && c != '*' && c != '_' && c != '=') || (mark && c != mark)) return false;
        mark = c;
        ++count;
    }
    return count >= 3 || (mark == '=' && count >= 1);
}

// The line under a table's head: |, -, : and blanks, with at least one | and one -.
bool isTableRule(std::string_view line) {
    return line.find('|') != std::string_view::npos && line.find('-') != std::string_view::npos &&
           line.find_first_not_of("|-: \t") == std::string_view::npos;
}

// The length of a list item's marker ("- ", "* ", "+ ", "12. ", "3) "), 0 when the line is none;
// `ordered` tells a numbered item, whose number is text worth keeping.
std::size_t listMarker(std::string_view line, bool& ordered) {
    ordered = false;
    if (line.size() >= 2 && (line[0] == '-' || line[0] == '*' || line[0] == '+') && (line[1] == ' ' || line[1] == '\t'))
        return 2;
    std::size_t i = 0;
    while (i < line.size() && i < 9 && isDigit(line[i])) ++i;
    if (i > 0 && i + 1 < line.size() && (line[i] == '.' || line[i] == ')') &&
        (line[i + 1] == ' ' || line[i + 1] == '\t')) {
        ordered = true;
        return i + 2;
    }
    return 0;
}

}  // namespace

std::string markdownToHtml(std::string_view markdown) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= markdown.size();) {
        auto end = markdown.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = markdown.size();
        lines.push_back(markdown.substr(start, end - start));
        if (end == markdown.size()) break;
        start = end + (markdown.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::string out;
    out.reserve(markdown.size() + markdown.size() / 8);
    bool paragraph = false;  // the last line was text of a paragraph
    std::string fence;       // the fence of the code block we are in
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::size_t indent = 0;
        std::string_view line = withoutIndent(lines[n], &indent);
        if (!fence.empty()) {
            if (line.starts_with(fence) && blankOnly(line.substr(fence.size()))) {
                out += "</pre>";
                fence.clear();
            } else {
                escapeInto(out, lines[n]);
                out += '\n';
            }
            continue;
        }
        if (line.starts_with("```") || line.starts_with("~~~")) {
            fence = std::string(line.substr(0, 3));
            out += "<pre>";
            paragraph = false;
            continue;
        }
        if (line.empty()) {
            if (paragraph) out += "<p>";
            paragraph = false;
            continue;
        }
        if (indent >= 4 && !paragraph) {
            // An indented code block: its lines as they stand, less four columns.
            out += "<pre>";
            std::size_t last = n;  // the block's last line that is not blank
            for (std::size_t k = n; k < lines.size(); ++k) {
                std::size_t columns = 0;
                const std::string_view code = withoutIndent(lines[k], &columns);
                if (!code.empty() && columns < 4) break;
                if (!code.empty()) last = k;
            }
            for (; n <= last; ++n) {
                std::string_view kept = lines[n];
                for (std::size_t removed = 0; removed < 4 && !kept.empty() && (kept[0] == ' ' || kept[0] == '\t');) {
                    removed += kept[0] == '\t' ? 4 : 1;
                    kept.remove_prefix(1);
                }
                escapeInto(out, kept);
                out += '\n';
            }
            --n;
            out += "</pre>";
            continue;
        }
        if (line.find('|') != std::string_view::npos && n + 1 < lines.size() && isTableRule(lines[n + 1])) {
            // A table: a line per row, its cells apart, the rule under its head out.
            for (; n < lines.size() && withoutIndent(lines[n]).find('|') != std::string_view::npos; ++n) {
                if (isTableRule(lines[n])) continue;
                std::string_view row = withoutIndent(lines[n]);
                if (row.starts_with('|')) row.remove_prefix(1);
                if (row.ends_with('|')) row.remove_suffix(1);
                out += "<br>";
                inlineToHtml(row, out);
                out += "<br>";
            }
            --n;
            paragraph = false;
            continue;
        }
        char mark = 0;
        if (isRule(line, mark)) {
            // A rule, or the underline of the heading above: a line break either way.
            out += "<br>";
            paragraph = false;
            continue;
        }
        while (line.starts_with('>')) line = withoutIndent(line.substr(1));
        if (line.starts_with('#')) {
            std::size_t level = 0;
            while (level < line.size() && line[level] == '#') ++level;
            if (level <= 6 && (level == line.size() || line[level] == ' ' || line[level] == '\t')) {
                std::string_view heading = withoutIndent(line.substr(level));
                while (heading.ends_with('#') || heading.ends_with(' ')) heading.remove_suffix(1);
                out += "<p>";
                inlineToHtml(heading, out);
                out += "<p>";
                paragraph = false;
                continue;
            }
        }
        bool ordered = false;
        if (const auto marker = listMarker(line, ordered)) {
            out += "<li>";
            if (ordered) out += line.substr(0, marker);
            line = line.substr(marker);
        } else if (paragraph) {
            out += ' ';
        }
        // Two blanks at a line's end break it.
        const bool hardBreak = lines[n].ends_with("  ");
        inlineToHtml(line, out);
        if (hardBreak) out += "<br>";
        paragraph = true;
    }
    if (!fence.empty()) out += "</pre>";
    return out;
}

std::string markdownToPlain(std::string_view markdown) { return htmlToPlain(markdownToHtml(markdown)); }

}  // namespace kelvoran::formats
