// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of questions typed in a document: numbered questions, lettered options, and the
// marks of the right ones.
#pragma once

#include "formats/Question.h"
#include "formats/documents/Document.h"

namespace kelvoran::formats {

Reading readDocumentQuestions(const documents::Document& document);

}  // namespace kelvoran::formats
