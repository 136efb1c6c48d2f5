// SPDX-License-Identifier: GPL-3.0-or-later
// A document as a reader of typed questions sees it: paragraphs and table rows in the order the
// word processor shows them, each paragraph with the label its automatic numbering gives it and
// its text in spans of one look. A plain text file is a document too, one paragraph a line.
#pragma once

#include <string>
#include <vector>

namespace kelvoran::formats::documents {

// How a span of text is set, resolved through its styles: what could mark a right answer.
struct Look {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string colour;     // "RRGGBB" in capitals; empty for the automatic colour (black)
    std::string highlight;  // a highlight or shading colour, "RRGGBB" or a named one; empty for none

    bool operator==(const Look&) const = default;
};

// Text with one look. Line breaks inside a paragraph are '\n' in the text.
struct Span {
    std::string text;
    Look look;
};

struct Paragraph {
    // The label automatic numbering shows before the text ("1.", "a)", "iv.", "•"), computed from
    // the numbering definitions; empty for a paragraph with none. A label typed by hand is text.
    std::string label;
    int level = 0;  // the list level of `label`, from 0
    std::vector<Span> spans;
    // What the paragraph holds that the quiz cannot show (a picture, an equation), named for the
    // message that skips its question ("a picture (image1.png)"); empty for none.
    std::string needs;
    long line = 0;  // where it is, for messages: the paragraph's number in the body, or the text's line

    std::string text() const {
        std::string all;
        for (const Span& s : spans) all += s.text;
        return all;
    }
};

// A table's row: a paragraph list per cell.
struct TableRow {
    std::vector<std::vector<Paragraph>> cells;
    long line = 0;
    bool firstOfTable = false;  // the row opens a table (its header, when it has one)
};

// One thing in the body: a paragraph or a table row.
struct Block {
    enum class Kind { Paragraph, TableRow } kind = Kind::Paragraph;
    Paragraph paragraph;
    TableRow row;
};

struct Document {
    std::vector<Block> blocks;
};

}  // namespace kelvoran::formats::documents
