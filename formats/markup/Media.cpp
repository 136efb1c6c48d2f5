// SPDX-License-Identifier: GPL-3.0-or-later
// The picture, sound or video that an HTML or markdown text needs, named by its file.
#include <algorithm>
#include <array>

#include "formats/markup/Html.h"
#include "formats/markup/HtmlMarkup.h"

namespace kelvoran::formats {

using namespace html;

namespace {

// The file part of a link: "@@PLUGINFILE@@/" and a query off, %XX decoded.
std::string fileOf(std::string_view written) {
    // An attribute's value may spell its characters as references: Tom&amp;Jerry.png.
    std::string decoded;
    // A reference is replaced by what it stands for. decodeReference() tells how many characters
    // it used, and the loop's own ++i takes the last of them, hence used - 1. An "&" that starts
    // no reference is kept as it is.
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
    // Whatever stands before the marker goes with it, so "x/@@PLUGINFILE@@/a.png" becomes "a.png".
    if (const auto at = link.find(kPluginFile); at != std::string_view::npos)
        link = link.substr(at + kPluginFile.size());
    // The cut has to come before %XX is decoded: "a%23b.png?x=1" loses "?x=1" and then becomes
    // "a#b.png", whereas decoding first would cut the name at its own "#". A mark at position 0 is
    // left in, since cutting there would leave nothing.
    if (const auto query = link.find_first_of("?#"); query != std::string_view::npos && query > 0)
        link = link.substr(0, query);
    std::string file;
    for (std::size_t i = 0; i < link.size(); ++i) {
        // A "%" without two hex digits after it is plain text and stays. "%20" gives 2 * 16 + 0 =
        // 32, a blank.
        if (link[i] == '%' && i + 2 < link.size() && isHexDigit(link[i + 1]) && isHexDigit(link[i + 2])) {
            const auto hex = [](char h) { return isDigit(h) ? h - '0' : lower(h) - 'a' + 10; };
            const char byte = static_cast<char>(hex(link[i + 1]) * 16 + hex(link[i + 2]));
            // "%00" becomes "?", so that no NUL byte gets into a file name.
            file += byte == '\0' ? '?' : byte;
            i += 2;
        } else {
            file += link[i];
        }
    }
    // Nothing is left when the link is the marker alone; the link as written then stands in for
    // the name.
    return file.empty() ? std::string(written) : file;
}

}  // namespace

namespace html {

bool isMediaFile(std::string_view link) {
    static constexpr std::array<std::string_view, 36> kExtensions{
        "png", "jpg",  "jpeg", "gif", "svg",  "webp", "bmp", "tif",  "tiff", "ico", "avif", "heic",
        "mp3", "wav",  "ogg",  "oga", "opus", "m4a",  "aac", "flac", "wma",  "mid", "midi", "mp4",
        "m4v", "webm", "ogv",  "mov", "avi",  "wmv",  "mkv", "mpg",  "mpeg", "swf", "flv",  "3gp"};
    // With a query or fragment at the very start nothing remains, no dot is found, and the answer
    // is false.
    if (const auto query = link.find_first_of("?#"); query != std::string_view::npos) link = link.substr(0, query);
    const auto dot = link.rfind('.');
    // A slash after the last dot means the dot belongs to a folder, as in "v1.2/readme", and the
    // file has no extension.
    if (dot == std::string_view::npos || link.find('/', dot) != std::string_view::npos) return false;
    const std::string_view extension = link.substr(dot + 1);
    return std::ranges::any_of(kExtensions, [&](std::string_view e) { return equalsFolded(e, extension); });
}

}  // namespace html

// Tries three readings in turn, and the first hit wins: the tags, then a bare file marker anywhere
// in the text, then markdown's links.
std::optional<std::string> mediaIn(std::string_view html) {
    TagReader tags(html);
    Search sources(html, "<source");
    for (auto at = html.find('<'); at != std::string_view::npos;) {
        const auto tag = tags.at(at);
        // Moves on before any of the tests below can skip the tag. Going on from the tag's end
        // keeps a "<" inside a quoted value or a comment from being read as a tag of its own; a
        // "<" that is only text is passed by one character.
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
            // A media tag that names no file still means the text does not stand on its own, so
            // the tag itself, such as "<img>", is returned in place of a file name.
            return "<" + name + ">";
        }
        if (name == "a") {
            const auto href = attribute(tag->attributes, "href");
            // A link to an ordinary page is no medium; the search goes on after it.
            if (href && isMediaFile(*href)) return fileOf(*href);
        }
    }
    constexpr std::string_view kPluginFile = "@@PLUGINFILE@@";
    if (const auto at = html.find(kPluginFile); at != std::string_view::npos) {
        // The name runs to the first blank, quote, angle bracket or ")", or to the end of the
        // text.
        const auto end = html.find_first_of(" \t\r\n\"'<>)", at);
        return fileOf(html.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    }
    // Markdown's pictures and its links to a media file: ![alt](file) and [text](file).
    // One pass: each link is read once, and the search goes on after it.
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < html.size(); ++i) {
        // The latest "[" counts, so the innermost bracket is the one paired with the next "](".
        if (html[i] == '[') open = i;
        if (html[i] != ']' || html[i + 1] != '(') continue;
        std::size_t end = i + 2;
        while (end < html.size() && std::string_view(") \t\r\n").find(html[end]) == std::string_view::npos) ++end;
        const std::string_view link = html.substr(i + 2, end - i - 2);
        // Testing open > 0 first keeps the look at the character before the "[" inside the text. A
        // picture counts whatever its extension; a link has to name a media file.
        const bool picture = open != std::string_view::npos && open > 0 && html[open - 1] == '!';
        if (!link.empty() && (picture || isMediaFile(link))) return fileOf(link);
        open = std::string_view::npos;
        // The loop's ++i then lands on the link's end. In "![a](b.png)" the link is read from 5 to
        // 10, i becomes 9, and the search goes on at 10.
        i = end > i + 2 ? end - 1 : i + 1;
    }
    return std::nullopt;
}

}  // namespace kelvoran::formats
