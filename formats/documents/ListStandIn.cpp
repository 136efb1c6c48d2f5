// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the reader of typed questions in a build without it (formats/CMakeLists.txt
// builds this file only when documents/List.cpp is missing): a document is read, its questions
// are not.
#include "formats/documents/List.h"

namespace kelvoran::formats {

Reading readDocumentQuestions(const documents::Document& document) {
    Reading out;
    out.error(0, "the document is read (" + std::to_string(document.blocks.size()) +
                     " paragraphs and table rows), but this build reads no questions typed in a document");
    return out;
}

}  // namespace kelvoran::formats
