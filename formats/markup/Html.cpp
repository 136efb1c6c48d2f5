// SPDX-License-Identifier: GPL-3.0-or-later
// HTML made plain as a browser shows it: tags out, references decoded, blanks as a reader sees them.
#include "formats/markup/Html.h"

#include <algorithm>
#include <array>

#include "formats/Texts.h"
#include "formats/markup/HtmlEntities.h"
#include "formats/markup/HtmlMarkup.h"

namespace kelvoran::formats {

namespace html {

namespace {

// A numbered reference to NUL is no character either.
void appendCharacter(std::string& out, char32_t cp) { appendUtf8(out, cp == 0 ? char32_t{0xFFFD} : cp); }

// Numbered references 128..159 name the characters of Windows-1252 there, as browsers read them.
constexpr std::array<char32_t, 32> kWindows1252{0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                                0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

const html::NamedEntity* namedEntity(std::string_view name) {
    const auto* begin = std::begin(html::kNamedEntities);
    const auto* end = std::end(html::kNamedEntities);
    const auto* found = std::lower_bound(
        begin, end, name, [](const html::NamedEntity& e, std::string_view n) { return std::string_view(e.name) < n; });
    return found != end && std::string_view(found->name) == name ? found : nullptr;
}

constexpr std::size_t kLongestEntityName = 32;
constexpr std::size_t kLongestLegacyName = 6;

}  // namespace

std::size_t decodeReference(std::string_view s, std::size_t at, std::string& out) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        char32_t value = 0;
        bool tooLarge = false;
        while (i < s.size() && (hex ? isHexDigit(s[i]) : isDigit(s[i]))) {
            const char c = lower(s[i]);
            const char32_t digit = isDigit(c) ? static_cast<char32_t>(c - '0') : static_cast<char32_t>(c - 'a' + 10);
            if (!tooLarge) value = value * (hex ? 16 : 10) + digit;
            tooLarge = tooLarge || value > 0x10FFFF;
            ++i;
        }
        if (i == digits) return 0;  // "&#" and "&#x" alone are text
        if (i < s.size() && s[i] == ';') ++i;
        if (tooLarge) {
            value = 0xFFFD;
        } else if (value >= 0x80 && value <= 0x9F) {
            value = kWindows1252[value - 0x80];
        }
        appendCharacter(out, value);
        return i - at;
    }
    std::size_t end = i;
    while (end < s.size() && end - i <= kLongestEntityName && isAlnum(s[end])) ++end;
    if (end == i) return 0;
    if (end < s.size() && s[end] == ';') {
        if (const auto* e = namedEntity(s.substr(i, end - i))) {
            appendCharacter(out, e->first);
            if (e->second) appendCharacter(out, e->second);
            return end + 1 - at;
        }
    }
    // The oldest names are read without their semicolon too, the longest that fits first.
    for (std::size_t length = std::min(end - i, kLongestLegacyName); length >= 2; --length) {
        const auto* e = namedEntity(s.substr(i, length));
        if (e && e->legacy) {
            appendCharacter(out, e->first);
            return 1 + length;
        }
    }
    return 0;
}

std::optional<std::string_view> attribute(std::string_view attributes, std::string_view name) {
    std::size_t i = 0;
    const std::string_view s = attributes;
    while (i < s.size()) {
        while (i < s.size() && (isSpace(s[i]) || s[i] == '/')) ++i;
        const std::size_t start = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=' && s[i] != '/') ++i;
        const std::string_view key = s.substr(start, i - start);
        while (i < s.size() && isSpace(s[i])) ++i;
        std::string_view value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const auto close = s.find(s[i], i + 1);
                const std::size_t end = close == std::string_view::npos ? s.size() : close;
                value = s.substr(i + 1, end - i - 1);
                i = end == s.size() ? end : end + 1;
            } else {
                const std::size_t v = i;
                while (i < s.size() && !isSpace(s[i])) ++i;
                value = s.substr(v, i - v);
            }
        }
        if (!key.empty() && equalsFolded(key, name)) return value;
        if (key.empty() && i == start) ++i;
    }
    return std::nullopt;
}

}  // namespace html

using namespace html;

namespace {

// The plain text being built: blanks and line breaks held back until text follows them, so
// that none stands at an end, no blanks come in a row and no line is empty; inside <pre>
// everything is kept as it stands.
class PlainText {
public:
    void text(char c) {
        if (m_pre > 0) {
            flush();
            if (c == '\r' || c == '\n') {
                preLine();
            } else {
                m_out += c;
                m_preFresh = m_preFresh && isSpace(c);
            }
        } else if (isSpace(c)) {
            m_blank = true;
        } else {
            flush();
            m_out += c;
        }
    }
    void text(std::string_view s) {
        for (char c : s) text(c);
    }
    // A line break; `fromBr` for a <br>, which a table cell's edge right after it makes a blank.
    void lineBreak(bool fromBr = false) {
        if (m_pre > 0) {
            flush();
            preLine();
        } else {
            m_brBreak = fromBr && (!m_break || m_brBreak);
            m_break = true;
        }
    }
    // The edge of a table cell: a blank, and a <br> at the end of the cell is none.
    void cellEdge() {
        if (m_break && m_brBreak) m_break = false;
        m_blank = true;
    }
    void enterPre() {
        m_break = true;
        flush();
        if (m_pre++ == 0) m_preFresh = true;
    }
    // Empty lines at either end of a <pre> are no lines of its text.
    void leavePre() {
        if (m_pre > 0 && --m_pre == 0) {
            trimLineEnd();
            while (!m_out.empty() && m_out.back() == '\n') {
                m_out.pop_back();
                trimLineEnd();
            }
        }
        m_break = true;
    }
    bool inPre() const { return m_pre > 0; }

    std::string take() {
        trimLineEnd();
        while (!m_out.empty() && m_out.back() == '\n') {
            m_out.pop_back();
            trimLineEnd();
        }
        return std::move(m_out);
    }

private:
    void flush() {
        if (m_out.empty() || m_out.back() == '\n') {
            m_blank = m_break = m_brBreak = false;
            return;
        }
        if (m_break) {
            newLine();
        } else if (m_blank) {
            m_out += ' ';
        }
        m_blank = m_break = m_brBreak = false;
    }
    void preLine() {
        if (m_preFresh) {
            trimLineEnd();
        } else {
            newLine();
        }
    }
    void newLine() {
        trimLineEnd();
        if (!m_out.empty()) m_out += '\n';
    }
    void trimLineEnd() {
        while (!m_out.empty() && (m_out.back() == ' ' || m_out.back() == '\t')) m_out.pop_back();
    }

    std::string m_out;
    bool m_blank = false;
    bool m_break = false;
    bool m_brBreak = false;  // the break held back is a <br>'s
    int m_pre = 0;
    bool m_preFresh = false;  // nothing but blanks yet in the <pre>
};

// Elements whose start and end are line breaks on the screen.
bool breaksLine(std::string_view name) {
    static constexpr std::array<std::string_view, 32> kBlocks{
        "address", "article", "aside",    "blockquote", "br",     "caption", "center", "dd", "details", "dialog", "div",
        "dl",      "dt",      "fieldset", "figcaption", "figure", "footer",  "form",   "h1", "h2",      "h3",     "h4",
        "h5",      "h6",      "header",   "hr",         "li",     "main",    "nav",    "ol", "p",       "section"};
    static constexpr std::array<std::string_view, 6> kMore{"summary", "table", "tr", "ul", "thead", "legend"};
    return std::ranges::find(kBlocks, name) != kBlocks.end() || std::ranges::find(kMore, name) != kMore.end();
}

bool isPre(std::string_view name) { return name == "pre" || name == "listing" || name == "xmp"; }

}  // namespace

std::string htmlToPlain(std::string_view html) {
    PlainText plain;
    TagReader tags(html);
    std::string decoded;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (const auto tag = tags.at(i)) {
                i = tag->end;
                if (tag->kind == Tag::Kind::Comment) continue;
                const std::string& name = tag->name;
                if (!tag->closing && (name == "script" || name == "style" || name == "title")) {
                    // Their content is no text a reader sees.
                    i = tags.rawTextEnd(i, name);
                    continue;
                }
                if (isPre(name)) {
                    if (tag->closing) {
                        plain.leavePre();
                    } else {
                        plain.enterPre();
                        // The line break right after <pre> is no line of its text.
                        if (html.compare(i, 2, "\r\n") == 0) {
                            i += 2;
                        } else if (i < html.size() && (html[i] == '\n' || html[i] == '\r')) {
                            ++i;
                        }
                    }
                } else if (name == "br" && tag->closing == false) {
                    plain.lineBreak(true);
                } else if (breaksLine(name)) {
                    if (!plain.inPre() || name != "br") plain.lineBreak();
                } else if (name == "td" || name == "th") {
                    plain.cellEdge();
                }
                continue;
            }
        } else if (c == '&') {
            decoded.clear();
            if (const auto used = decodeReference(html, i, decoded)) {
                i += used;
                // A decoded no-break space is a blank like any other to the quiz's labels.
                if (decoded == "\xC2\xA0") decoded = " ";
                plain.text(decoded);
                continue;
            }
        }
        if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
        plain.text(html[i]);
        ++i;
    }
    return plain.take();
}

std::string moodleAutoToPlain(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSpace(text[i]) && i > 0 && text[i - 1] == '>') {
            // White space between two tags is the source's layout, as the platform reads it.
            std::size_t end = i;
            while (end < text.size() && isSpace(text[end])) ++end;
            if (end < text.size() && text[end] == '<') {
                i = end - 1;
                continue;
            }
        }
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            html += "<br>";
        } else {
            html += text[i];
        }
    }
    return htmlToPlain(html);
}

}  // namespace kelvoran::formats
