// SPDX-License-Identifier: GPL-3.0-or-later
// HTML and markdown made plain, read the way a browser reads them, and the media they need.
#include "formats/Html.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "formats/HtmlEntities.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// A search that goes on from where it stopped: the places it is asked from only grow, so a
// text is read once however often it is searched.
class Search {
public:
    Search(std::string_view s, std::string needle) : m_s(s), m_needle(std::move(needle)) {}
    std::size_t from(std::size_t at) {
        if (m_known && (m_last == std::string_view::npos || m_last >= at)) return m_last;
        m_last = m_s.find(m_needle, at);
        m_known = true;
        return m_last;
    }

private:
    std::string_view m_s;
    std::string m_needle;
    std::size_t m_last = 0;
    bool m_known = false;
};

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

// Decodes the character reference at s[at] == '&' into `out`; its length, 0 when it is none.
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

// A tag as the markup at a "<" is read: its lower-case name, whether it closes an element, its
// attributes as written, and where it ends.
struct Tag {
    enum class Kind { Element, Comment };
    Kind kind = Kind::Element;
    std::string name;
    bool closing = false;
    std::string_view attributes;
    std::size_t end = 0;  // one past its ">", or the end of the text when none closes it
};

// Finds the tags of a text in one pass: each search for a ">" is remembered, so that a text of
// many "<" with no ">" after them costs no more than reading it once.
class TagReader {
public:
    explicit TagReader(std::string_view s) : m_s(s) {}

    // The markup at s[at] == '<', or none when that "<" is only text.
    std::optional<Tag> at(std::size_t at) {
        const std::string_view s = m_s;
        if (at + 1 >= s.size()) return std::nullopt;
        if (nextGt(at) == std::string_view::npos) return std::nullopt;
        Tag tag;
        const char next = s[at + 1];
        if (next == '!' && s.compare(at, 4, "<!--") == 0) {
            tag.kind = Tag::Kind::Comment;
            const auto close = s.find("-->", at + 4);
            tag.end = close == std::string_view::npos ? s.size() : close + 3;
            if (s.compare(at, 5, "<!-->") == 0) tag.end = at + 5;
            return tag;
        }
        if (next == '!' || next == '?' || (next == '/' && at + 2 < s.size() && !isAlpha(s[at + 2]))) {
            // A declaration, a processing instruction or a broken end tag: nothing a reader sees.
            tag.kind = Tag::Kind::Comment;
            tag.end = nextGt(at) + 1;
            return tag;
        }
        std::size_t i = at + 1;
        if (next == '/') {
            tag.closing = true;
            ++i;
        }
        if (i >= s.size() || !isAlpha(s[i])) return std::nullopt;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '/' && s[i] != '>') tag.name += lower(s[i++]);
        const std::size_t attributes = i;
        // Attribute values in quotes may hold a ">"; one whose quote never closes runs to the end.
        while (i < s.size() && s[i] != '>') {
            if (s[i] == '=') {
                ++i;
                while (i < s.size() && isSpace(s[i])) ++i;
                if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                    const auto close = s.find(s[i], i + 1);
                    i = close == std::string_view::npos ? s.size() : close + 1;
                }
                continue;
            }
            ++i;
        }
        tag.attributes = s.substr(attributes, std::min(i, s.size()) - attributes);
        tag.end = i < s.size() ? i + 1 : s.size();
        return tag;
    }

    // The end of the raw text of a <script> or <style> from `from`: where its end tag starts.
    std::size_t rawTextEnd(std::size_t from, std::string_view name) const {
        for (auto at = m_s.find("</", from); at != std::string_view::npos; at = m_s.find("</", at + 2)) {
            const std::string_view candidate = m_s.substr(at + 2, name.size());
            const std::size_t after = at + 2 + name.size();
            if (equalsFolded(candidate, name) && (after >= m_s.size() || !isAlnum(m_s[after]))) return at;
        }
        return m_s.size();
    }

private:
    std::size_t nextGt(std::size_t from) {
        if (m_gtKnown && (m_gt == std::string_view::npos || m_gt >= from)) return m_gt;
        m_gt = m_s.find('>', from);
        m_gtKnown = true;
        return m_gt;
    }

    std::string_view m_s;
    std::size_t m_gt = 0;
    bool m_gtKnown = false;
};

// The value of an attribute of a tag, as written (quotes off, references left as they are).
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

// ---- media -----------------------------------------------------------------------------------

namespace {

// The file part of a link: "@@PLUGINFILE@@/" and a query off, %XX decoded.
std::string fileOf(std::string_view written) {
    // An attribute's value may spell its characters as references: Tom&amp;Jerry.png.
    std::string decoded;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto used = written[i] == '&' ? decodeReference(written, i, decoded) : 0;
        if (used) {
            i += used - 1;
        } else {
            decoded += written[i];
        }
    }
    std::string_view link = decoded;
    constexpr std::string_view kPluginFile = "@@PLUGINFILE@@/";
    if (const auto at = link.find(kPluginFile); at != std::string_view::npos)
        link = link.substr(at + kPluginFile.size());
    if (const auto query = link.find_first_of("?#"); query != std::string_view::npos && query > 0)
        link = link.substr(0, query);
    std::string file;
    for (std::size_t i = 0; i < link.size(); ++i) {
        if (link[i] == '%' && i + 2 < link.size() && isHexDigit(link[i + 1]) && isHexDigit(link[i + 2])) {
            const auto hex = [](char h) { return isDigit(h) ? h - '0' : lower(h) - 'a' + 10; };
            const char byte = static_cast<char>(hex(link[i + 1]) * 16 + hex(link[i + 2]));
            file += byte == '\0' ? '?' : byte;
            i += 2;
        } else {
            file += link[i];
        }
    }
    return file.empty() ? std::string(written) : file;
}

bool isMediaFile(std::string_view link) {
    static constexpr std::array<std::string_view, 36> kExtensions{
        "png", "jpg",  "jpeg", "gif", "svg",  "webp", "bmp", "tif",  "tiff", "ico", "avif", "heic",
        "mp3", "wav",  "ogg",  "oga", "opus", "m4a",  "aac", "flac", "wma",  "mid", "midi", "mp4",
        "m4v", "webm", "ogv",  "mov", "avi",  "wmv",  "mkv", "mpg",  "mpeg", "swf", "flv",  "3gp"};
    if (const auto query = link.find_first_of("?#"); query != std::string_view::npos) link = link.substr(0, query);
    const auto dot = link.rfind('.');
    if (dot == std::string_view::npos || link.find('/', dot) != std::string_view::npos) return false;
    const std::string_view extension = link.substr(dot + 1);
    return std::ranges::any_of(kExtensions, [&](std::string_view e) { return equalsFolded(e, extension); });
}

}  // namespace

std::optional<std::string> mediaIn(std::string_view html) {
    TagReader tags(html);
    Search sources(html, "<source");
    for (auto at = html.find('<'); at != std::string_view::npos;) {
        const auto tag = tags.at(at);
        at = html.find('<', tag ? tag->end : at + 1);
        if (!tag || tag->kind != Tag::Kind::Element || tag->closing) continue;
        const std::string& name = tag->name;
        if (name == "img" || name == "audio" || name == "video" || name == "embed" || name == "object" ||
            name == "source") {
            auto link = attribute(tag->attributes, name == "object" ? "data" : "src");
            if (!link || link->empty()) {
                // A sound or video named by the <source> inside it.
                if (name == "audio" || name == "video") {
                    const auto source = sources.from(tag->end);
                    if (source != std::string_view::npos)
                        if (const auto inner = tags.at(source)) link = attribute(inner->attributes, "src");
                }
            }
            if (link && !link->empty()) return fileOf(*link);
            return "<" + name + ">";
        }
        if (name == "a") {
            const auto href = attribute(tag->attributes, "href");
            if (href && isMediaFile(*href)) return fileOf(*href);
        }
    }
    constexpr std::string_view kPluginFile = "@@PLUGINFILE@@";
    if (const auto at = html.find(kPluginFile); at != std::string_view::npos) {
        const auto end = html.find_first_of(" \t\r\n\"'<>)", at);
        return fileOf(html.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    }
    // Markdown's pictures and its links to a media file: ![alt](file) and [text](file).
    // One pass: each link is read once, and the search goes on after it.
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < html.size(); ++i) {
        if (html[i] == '[') open = i;
        if (html[i] != ']' || html[i + 1] != '(') continue;
        std::size_t end = i + 2;
        while (end < html.size() && std::string_view(") \t\r\n").find(html[end]) == std::string_view::npos) ++end;
        const std::string_view link = html.substr(i + 2, end - i - 2);
        const bool picture = open != std::string_view::npos && open > 0 && html[open - 1] == '!';
        if (!link.empty() && (picture || isMediaFile(link))) return fileOf(link);
        open = std::string_view::npos;
        i = end > i + 2 ? end - 1 : i + 1;
    }
    return std::nullopt;
}

// ---- markdown --------------------------------------------------------------------------------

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
