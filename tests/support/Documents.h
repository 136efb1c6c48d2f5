// SPDX-License-Identifier: GPL-3.0-or-later
// Word-processor documents written by the tests themselves: .docx and .odt of given XML parts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvoran::test {

// The namespaces a .docx part's root declares: w, r, m (equations), wp, a, pic (drawings), v, o
// (VML), mc (alternate content).
extern const std::string kDocxNamespaces;

struct DocxParts {
    std::string body;       // what word/document.xml's w:body holds
    std::string styles;     // what word/styles.xml's w:styles holds; no part when empty
    std::string numbering;  // what word/numbering.xml's w:numbering holds; no part when empty
    std::string relations;  // the document's w:Relationship elements
    std::vector<std::pair<std::string, std::string>> others;  // further parts, as they are
};
std::string docxOf(const DocxParts& parts);

// One paragraph of w:p, with its pPr and its runs as given.
std::string docxParagraph(const std::string& runs, const std::string& properties = {});
// One run of text, with its rPr as given.
std::string docxRun(const std::string& text, const std::string& properties = {});

// The namespaces an .odt part's root declares: office, style, text, table, draw, xlink, fo, svg.
extern const std::string kOdtNamespaces;

struct OdtParts {
    std::string body;                                         // what office:text holds
    std::string automatic;                                    // content.xml's office:automatic-styles
    std::string styles;                                       // styles.xml's office:styles; no part when empty
    std::string masters;                                      // styles.xml's office:master-styles (headers and footers)
    std::vector<std::pair<std::string, std::string>> others;  // further parts, as they are
    std::string manifest;                                     // further manifest:file-entry elements
};
std::string odtOf(const OdtParts& parts);

}  // namespace kelvoran::test
