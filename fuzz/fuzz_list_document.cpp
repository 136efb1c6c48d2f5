// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the reader of typed questions on documents built from arbitrary bytes, with
// automatic labels, levels, looks and tables that a text cannot give. A line is a paragraph, or a
// table row whose cells "|" parts; its first byte says which, its label and level, and "^" in it
// switches the look of what follows. Whatever the document, problems are at its lines, a skipped
// question has its kind and line, and a reading without error gives questions with a right answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/Texts.h"
#include "formats/documents/List.h"
#include "fuzz/Fault.h"

namespace {

using namespace kelvoran::formats;
using namespace kelvoran::formats::documents;

using kelvoran::fuzz::fault;

constexpr std::string_view kLabels[] = {"", "1.", "2.", "a)", "b)", "A.", "•", "i.", "3)", "c)"};
constexpr std::string_view kColours[] = {"", "FF0000", "000000", "0000FF"};

// The spans of `text`: each "^" moves to the next look of a small set.
std::vector<Span> spansOf(std::string_view text, unsigned seed) {
    std::vector<Span> spans{{{}, {}}};
    unsigned look = seed;
    for (char c : text) {
        if (c == '^') {
            ++look;
            Look l;
            l.bold = (look & 1) != 0;
            l.underline = (look & 2) != 0;
            l.colour = std::string(kColours[(look >> 2) % 4]);
            l.highlight = (look & 16) != 0 ? "yellow" : "";
            spans.push_back({{}, l});
            continue;
        }
        spans.back().text += c;
    }
    return spans;
}

Paragraph paragraphOf(std::string_view text, unsigned code, long line) {
    Paragraph p;
    p.label = std::string(kLabels[(code >> 2) % std::size(kLabels)]);
    p.level = static_cast<int>((code >> 6) & 1);
    p.spans = spansOf(text, code);
    p.line = line;
    if ((code & 0x80) != 0 && text.empty()) p.needs = "a picture (image1.png)";
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Document document;
    long line = 0;
    bool utf8 = true;  // the document's texts, without the bytes that say what each line is
    for (const Line& l : splitLines(bytes)) {
        ++line;
        if (l.text.empty()) {
            document.blocks.push_back({Block::Kind::Paragraph, paragraphOf({}, 0, line), {}});
            continue;
        }
        const auto code = static_cast<unsigned char>(l.text[0]);
        const std::string_view text = l.text.substr(1);
        utf8 = utf8 && !firstBadUtf8(text);
        if ((code & 3) < 2) {
            document.blocks.push_back({Block::Kind::Paragraph, paragraphOf(text, code, line), {}});
            continue;
        }
        Block b;
        b.kind = Block::Kind::TableRow;
        b.row.line = line;
        b.row.firstOfTable = (code & 3) == 2;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t bar = std::min(text.find('|', start), text.size());
            b.row.cells.push_back({paragraphOf(text.substr(start, bar - start), code & ~0xFCu, line)});
            start = bar + 1;
        }
        document.blocks.push_back(std::move(b));
    }
    const Reading r = readDocumentQuestions(document);
    for (const Problem& p : r.problems) {
        if (p.line < 0 || p.line > line || p.message.empty()) fault("a problem points outside the document");
        if (p.severity == Severity::Skipped && (p.kind.kind == SkipKind::Other || p.line < 1))
            fault("a skipped question has no kind to count by or no line");
    }
    if (r.hasErrors()) return 0;
    for (const Question& q : r.questions) {
        if (!answerIndex(q.correct)) fault("a question read without error has no right answer");
        if (q.line < 1 || q.line > line) fault("a question starts outside the document");
        if (utf8 && (firstBadUtf8(q.text) ||
                     std::ranges::any_of(q.answers, [](const std::string& a) { return firstBadUtf8(a).has_value(); })))
            fault("a question read from UTF-8 is not UTF-8");
    }
    return 0;
}
