// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as lists count them, spans by their look, and the limits of a document.
#include "formats/documents/Build.h"

#include <array>
#include <cctype>
#include <charconv>

#include "formats/Texts.h"
#include "formats/documents/Documents.h"

namespace kelvoran::formats::documents {

namespace {

// Helpers for the document readers: they turn a list's count into the label shown, bring bullets
// and colour values to one form, and gather paragraphs and table rows into a Document. `counted`
// picks the notation and hands Roman and letter counts to the two helpers here, which rely on it
// for their ranges. `Builder` counts bytes and paragraphs as they come. Its first error sticks:
// from then on `append` and `add` refuse, so a reader may look at `error()` later than at the
// failing call.
std::string roman(long n, bool upper) {
    static constexpr std::array<std::pair<int, const char*>, 13> kDigits{{{1000, "m"},
                                                                          {900, "cm"},
                                                                          {500, "d"},
                                                                          {400, "cd"},
                                                                          {100, "c"},
                                                                          {90, "xc"},
                                                                          {50, "l"},
                                                                          {40, "xl"},
                                                                          {10, "x"},
                                                                          {9, "ix"},
                                                                          {5, "v"},
                                                                          {4, "iv"},
                                                                          {1, "i"}}};
    std::string out;
    // The values descend with the subtractive pairs among them, so taking the largest that still
    // fits is enough: 1994 goes 1000, 900, 90, 4 and gives "mcmxciv".
    for (const auto& [value, digits] : kDigits)
        for (; n >= value; n -= value) out += digits;
    if (upper)
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Needs `n` of 1 or more. Without pairs the letter is (n - 1) % 26, repeated (n - 1) / 26 + 1
// times: 28 gives "bb". With pairs the digits run from 1 to 26 with no zero, hence the - 1 at each
// step: 28 gives 'b', then 27 / 26 = 1 puts 'a' in front, "ab".
std::string letters(long n, bool upper, bool pairs) {
    const char a = upper ? 'A' : 'a';
    if (!pairs) return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char>(a + (n - 1) % 26));
    std::string out;
    for (long k = n; k > 0; k = (k - 1) / 26) out.insert(out.begin(), static_cast<char>(a + (k - 1) % 26));
    return out;
}

}  // namespace

// from_chars skips no blank and takes no plus sign, and the end of `s` must be reached, so "", "
// 5" and "12pt" give the fallback, as does a number too large for a long. A minus sign is read:
// callers that need a range clamp the result.
long numberIn(const std::string& s, long fallback) {
    long n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc{} && end == s.data() + s.size() ? n : fallback;
}

std::string ofDocument(std::string message) {
    // Both words have eight letters, and the search goes on from the place just replaced; it ends
    // because "document" holds no "workbook". A plural comes out right too, as "documents".
    for (std::size_t at = message.find("workbook"); at != std::string::npos; at = message.find("workbook", at))
        message.replace(at, 8, "document");
    return message;
}

// A number outside a notation's range leaves the switch and comes out in digits: Roman 0 gives
// "0", letter 677 gives "677". These checks are also what the two helpers need, as neither tests
// its own argument.
std::string counted(long n, Counting how, bool letterPairs) {
    switch (how) {
        case Counting::None:
        case Counting::Bullet:
            return {};
        case Counting::LowerRoman:
        case Counting::UpperRoman:
            if (n >= 1 && n <= 3999) return roman(n, how == Counting::UpperRoman);
            break;
        case Counting::LowerLetter:
        case Counting::UpperLetter:
            if (n >= 1 && n <= 26 * 26) return letters(n, how == Counting::UpperLetter, letterPairs);
            break;
        case Counting::DecimalZero:
            // Only a single digit gets the zero: 7 gives "07", 12 stays "12".
            if (n >= 0 && n < 10) return "0" + std::to_string(n);
            break;
        case Counting::Decimal:
            break;
    }
    return std::to_string(n);
}

// Three bytes go in and one bullet comes out: U+F0B7 is EF 82 B7. The test for two more bytes
// leaves a sequence cut short at the end to be copied byte by byte, so the index never passes the
// end.
std::string shownBullet(std::string_view bullet) {
    std::string out;
    std::size_t i = 0;
    while (i < bullet.size()) {
        const auto c = static_cast<unsigned char>(bullet[i]);
        // U+E000..U+F8FF, the private use area, is EE..EF and 80..A3 in UTF-8's first two bytes.
        if ((c == 0xEE || (c == 0xEF && i + 1 < bullet.size() && static_cast<unsigned char>(bullet[i + 1]) <= 0xA3)) &&
            i + 2 < bullet.size()) {
            out += "\u2022";
            i += 3;
            continue;
        }
        out += bullet[i++];
    }
    return out;
}

// Empty text makes no span. Two pieces join only when the whole Look is equal, colour and
// highlight included, so a word split over several runs of one look ends as one span.
void append(Paragraph& paragraph, std::string_view text, const Look& look) {
    if (text.empty()) return;
    if (!paragraph.spans.empty() && paragraph.spans.back().look == look) {
        paragraph.spans.back().text += text;
        return;
    }
    paragraph.spans.push_back({std::string(text), look});
}

bool Builder::append(Paragraph& paragraph, std::string_view text, const Look& look) {
    if (!m_error.empty()) return false;
    // Counted before it is added, so the piece that passes the limit stays out of the paragraph. A
    // total of exactly kMostText is still accepted.
    m_text += text.size();
    if (m_text > kMostText) {
        m_error = "the document holds more than " + std::to_string(kMostText >> 20) +
                  " MB of text; a document of questions is far smaller";
        return false;
    }
    // Qualified because the member of the same name hides the free function.
    documents::append(paragraph, text, look);
    return true;
}

bool Builder::counts(const Paragraph&) {
    if (!m_error.empty()) return false;
    // Raised first and then compared: paragraph 500,000 passes and the one after it sets the
    // error.
    if (++m_paragraphs > kMostParagraphs) {
        m_error = "the document has more than " + std::to_string(kMostParagraphs) +
                  " paragraphs; a document of questions is far smaller";
        return false;
    }
    return true;
}

bool Builder::add(Paragraph paragraph) {
    if (!counts(paragraph)) return false;
    Block block;
    block.paragraph = std::move(paragraph);
    m_document.blocks.push_back(std::move(block));
    return true;
}

bool Builder::add(TableRow row) {
    for (const auto& cell : row.cells)
        for (const Paragraph& p : cell)
            if (!counts(p)) return false;
    // A row whose cells hold no paragraph never went through `counts`, so an earlier error has to
    // be looked for here.
    if (!m_error.empty()) return false;
    Block block;
    block.kind = Block::Kind::TableRow;
    block.row = std::move(row);
    m_document.blocks.push_back(std::move(block));
    return true;
}

// Names are tried first, in exact case; what is left must be six hex digits, so "auto" fails on
// its length. The comparison with `plain` comes last, on the finished form, so "black" and
// "000000" both turn empty when `plain` is "000000". `plain` has to be in capitals itself to
// match.
std::string colourOf(std::string_view value, std::string_view plain) {
    struct Named {
        std::string_view name, rgb;
    };
    // Word's highlight colours.
    static constexpr std::array<Named, 16> kNamed{{{"black", "000000"},
                                                   {"blue", "0000FF"},
                                                   {"cyan", "00FFFF"},
                                                   {"green", "00FF00"},
                                                   {"magenta", "FF00FF"},
                                                   {"red", "FF0000"},
                                                   {"yellow", "FFFF00"},
                                                   {"white", "FFFFFF"},
                                                   {"darkBlue", "000080"},
                                                   {"darkCyan", "008080"},
                                                   {"darkGreen", "008000"},
                                                   {"darkMagenta", "800080"},
                                                   {"darkRed", "800000"},
                                                   {"darkYellow", "808000"},
                                                   {"darkGray", "808080"},
                                                   {"lightGray", "C0C0C0"}}};
    value = trimBlanks(value);
    if (value.starts_with('#')) value.remove_prefix(1);
    std::string out;
    for (const Named& n : kNamed)
        if (n.name == value) out = n.rgb;
    if (out.empty()) {
        if (value.size() != 6) return {};
        for (char c : value) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out == plain ? std::string() : out;
}

}  // namespace kelvoran::formats::documents
