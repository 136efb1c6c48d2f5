// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: one document reader on arbitrary bytes (the format named by KELVORAN_DOCUMENT).
// Whatever the bytes, reading ends with a document or a reason, never a crash, a hang or the
// machine's memory; a document read is well formed: UTF-8 texts, spans of text that each differ
// in look from the one before, colours as "RRGGBB", levels of a list, and places in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/documents/Documents.h"
#include "fuzz/Fault.h"

#ifndef KELVORAN_DOCUMENT
#error "KELVORAN_DOCUMENT names the document format this target reads"
#endif

namespace {

using namespace kelvoran::formats;
using namespace kelvoran::formats::documents;
using kelvoran::fuzz::fault;

#define KELVORAN_PASTE(a, b, c) a##b##c
#define KELVORAN_NAME(a, b, c) KELVORAN_PASTE(a, b, c)

bool isColour(const std::string& c) {
    if (c.empty()) return true;
    if (c.size() != 6) return false;
    for (char x : c)
        if (!((x >= '0' && x <= '9') || (x >= 'A' && x <= 'F'))) return false;
    return true;
}

void check(const Paragraph& p, long& last) {
    // A cell repeated across columns repeats its paragraphs, places and all.
    if (p.line < last) fault("a paragraph's place is before the one before");
    last = p.line;
    if (p.level < 0 || p.level > 9) fault("a paragraph's level is no list's");
    if (firstBadUtf8(p.label) || firstBadUtf8(p.needs)) fault("a label or a need is not UTF-8");
    for (std::size_t i = 0; i < p.spans.size(); ++i) {
        const Span& s = p.spans[i];
        if (s.text.empty()) fault("a span holds no text");
        if (firstBadUtf8(s.text)) fault("a span's text is not UTF-8");
        if (!isColour(s.look.colour) || !isColour(s.look.highlight)) fault("a colour is not RRGGBB");
        if (i > 0 && p.spans[i - 1].look == s.look) fault("two spans of one look are not joined");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)guessFormat(bytes);
    const auto document = KELVORAN_NAME(read, KELVORAN_DOCUMENT, Document)(bytes);
    if (!document) {
        if (document.error().empty()) fault("a document refused without a reason");
    } else {
        long last = 0;
        for (const Block& b : document->blocks) {
            if (b.kind == Block::Kind::Paragraph) {
                check(b.paragraph, last);
                continue;
            }
            const long before = last;
            for (const auto& cell : b.row.cells)
                for (const Paragraph& p : cell) check(p, last);
            if (b.row.line <= before) fault("a table row's place is not after the one before");
            last = std::max(last, b.row.line);
        }
    }
    const Reading r = readAs(Format::KELVORAN_DOCUMENT, bytes);
    for (const Problem& p : r.problems)
        if (p.line < 0 || p.message.empty()) fault("a problem has no place or no message");
    return 0;
}
