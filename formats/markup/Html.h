// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as the quiz shows them: HTML and markdown made plain, and the media a text needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran::formats {

// HTML as the plain text a reader sees: tags out, every character reference decoded, runs of
// white space one blank, a line break where <br>, a paragraph, a <div> or a list item ends;
// inside <pre> the line breaks and the indentation stay.
std::string htmlToPlain(std::string_view html);

// Markdown as the plain text a reader sees: its marks for emphasis, headings, lists, links and
// code out, its code blocks kept line by line; HTML in it is made plain as above.
std::string markdownToPlain(std::string_view markdown);

// Markdown as the HTML it stands for, as far as the quiz needs: paragraphs, line breaks, code
// blocks, list items, and the pictures it shows.
std::string markdownToHtml(std::string_view markdown);

// The learning platform's own text format: HTML in which a line break of the source is a line
// break on the screen.
std::string moodleAutoToPlain(std::string_view text);

// The picture, sound or video that an HTML (or markdown) text shows or plays, named by its
// file; none when the text stands on its own.
std::optional<std::string> mediaIn(std::string_view html);

}  // namespace kelvoran::formats
