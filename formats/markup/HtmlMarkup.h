// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of markup that HTML, media and markdown share: tags, attributes, references.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvoran::formats::html {

inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
inline bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsFolded(std::string_view a, std::string_view b) {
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

// Decodes the character reference at s[at] == '&' into `out`; its length, 0 when it is none.
std::size_t decodeReference(std::string_view s, std::size_t at, std::string& out);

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
std::optional<std::string_view> attribute(std::string_view attributes, std::string_view name);

// Whether a link names a picture, sound or video by its extension.
bool isMediaFile(std::string_view link);

}  // namespace kelvoran::formats::html
