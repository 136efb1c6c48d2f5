// SPDX-License-Identifier: GPL-3.0-or-later
// A text file's bytes made UTF-8, whatever the editor or spreadsheet that saved it wrote.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "formats/Question.h"

namespace kelvoran::formats {

// The text as UTF-8, and a note when it was read as something the file does not say it is.
struct Decoded {
    std::string text;
    std::string note;  // "the file is not UTF-8; it is read as Windows-1252 ...", or empty
};

// Why iconv stopped short of the end, and where: the offset of the first byte it could not
// convert, and that byte's line in the text converted before it.
struct Unconverted {
    enum class Why { UnknownEncoding, CutShort, NotThisEncoding };
    Why why;
    std::size_t offset = 0;
    long line = 1;
};

// The one use of iconv: `bytes` from `encoding` (iconv's name for it) to UTF-8, converted in
// pieces, so that the text grows as it is made and nothing of the size of the input is set aside
// ahead of it. A byte-order mark the encoding keeps stays in the text.
std::expected<std::string, Unconverted> convertToUtf8(std::string_view bytes, const std::string& encoding);

// Without `encoding`: UTF-8 with or without its byte-order mark, UTF-16 of either byte order
// with its mark, and any other file as Windows-1252 (what most desktops save without asking),
// with a note. Bytes with a NUL and no UTF-16 mark are handed on as they are: they are no text,
// and the reader says so. With `encoding`, iconv's name for it (ISO-8859-2, CP850, SHIFT_JIS
// ...): the bytes are converted from it. The error names the line and the reason.
std::expected<Decoded, Problem> decodeText(std::string_view bytes, std::string_view encoding = {});

}  // namespace kelvoran::formats
