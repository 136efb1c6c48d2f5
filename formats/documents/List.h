// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of typed questions, for documents and plain text: numbered or labelled questions,
// their options lettered by hand or by automatic lists, and the right answer marked by an answer
// line, a "*", an answer key after the questions, a table's column, or the one option set apart by
// its formatting.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "formats/Question.h"
#include "formats/documents/Document.h"

namespace kelvoran::formats {

// The questions of a document as a word processor shows it. Lines are the paragraphs' own.
Reading readDocumentQuestions(const documents::Document& document);
// The same of a document as a reader gave it, or the reader's refusal as the reading's error.
Reading readDocumentQuestions(std::expected<documents::Document, std::string> document);

// A plain text list: a document of one paragraph a line, with no labels and no looks.
Reading readList(std::string_view utf8Text);

// Whether a text has numbered or labelled questions followed by lettered options, and how many
// of them it has in its first lines: what tells a list apart from the formats with fixed marks.
std::size_t listQuestionsIn(std::string_view utf8Text);

}  // namespace kelvoran::formats
