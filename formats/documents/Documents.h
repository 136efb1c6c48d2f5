// SPDX-License-Identifier: GPL-3.0-or-later
// Word-processor documents (.docx, .odt) read into a Document: the body's paragraphs and table
// rows, each paragraph's automatic numbering and each span's look resolved through its styles.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "formats/documents/Document.h"

namespace kelvoran::formats::documents {

// Limits that no document of questions comes near: its paragraphs (a table cell's count too) and
// the bytes of its text. The zip archive's own limits are the workbooks'.
inline constexpr std::size_t kMostParagraphs = 500'000;
inline constexpr std::size_t kMostText = std::size_t{64} << 20;

// The error says why the bytes give no document: not a document of this kind, damaged, or past a limit.
std::expected<Document, std::string> readDocxDocument(std::string_view bytes);
std::expected<Document, std::string> readOdtDocument(std::string_view bytes);

}  // namespace kelvoran::formats::documents
