// SPDX-License-Identifier: GPL-3.0-or-later
// What the .docx and .odt readers share: numbers as a list counts them, spans joined by their
// look, and the document built within its limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/documents/Document.h"

namespace kelvoran::formats::documents {

// Styles based on styles: past this many, a chain is a damaged file's loop.
inline constexpr int kLongestChain = 32;
// The largest number a list may start at: no list counts that far, and counting past it could overflow.
inline constexpr long kLargestStart = 1'000'000'000;

// The whole of `s` as a number, or `fallback`.
long numberIn(const std::string& s, long fallback);

// A message of the zip and XML layer, which speaks of workbooks, said of a document.
std::string ofDocument(std::string message);

enum class Counting { Decimal, DecimalZero, LowerLetter, UpperLetter, LowerRoman, UpperRoman, Bullet, None };

// `n` as a list counts it: "12", "012", "l" or "ll" (letters past z repeat, "aa", "bb", as Word
// does, or go on "aa", "ab" when `letterPairs`), "xii". Past what a counting can show (Roman past
// 3999, letters past 26 times 26), the number in digits.
std::string counted(long n, Counting how, bool letterPairs = false);

// A bullet as the page shows it: the private characters of symbol fonts become "•".
std::string shownBullet(std::string_view bullet);

// Adds text with its look to a paragraph, joined to the last span when it looks the same.
void append(Paragraph& paragraph, std::string_view text, const Look& look);

// Builds the document block by block, numbering the paragraphs, within the limits.
class Builder {
public:
    // The next paragraph's number, for its line.
    long nextLine() { return ++m_lines; }
    // Adds text to a paragraph as `append` does, counting it against the limit as it comes.
    bool append(Paragraph& paragraph, std::string_view text, const Look& look);
    // False, with the error, once the document is past a limit.
    bool add(Paragraph paragraph);
    bool add(TableRow row);
    const std::string& error() const { return m_error; }
    Document take() { return std::move(m_document); }

private:
    bool counts(const Paragraph& paragraph);

    Document m_document;
    long m_lines = 0;
    std::size_t m_paragraphs = 0;
    std::size_t m_text = 0;
    std::string m_error;
};

// A "RRGGBB" colour in capitals from "#rrggbb", "rrggbb" or a named highlight ("yellow"); empty
// for what shows no colour ("auto", "none", "transparent"), and for black and white when
// `plain` names that one: black text and white shading look like none.
std::string colourOf(std::string_view value, std::string_view plain = {});

}  // namespace kelvoran::formats::documents
