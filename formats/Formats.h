// SPDX-License-Identifier: GPL-3.0-or-later
// The bank formats: one reader and one writer each, and telling them apart by their content.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Encoding.h"
#include "formats/Question.h"

namespace kelvoran::formats {

enum class Format { Text, Csv, Aiken, Gift, MoodleXml, Sqlite, Mdb, Xlsx, Ods, Xls };

// "text", "csv", "aiken", "gift", "moodle-xml", "sqlite", "mdb", "xlsx", "ods", "xls".
std::string_view nameOf(Format format);
std::optional<Format> formatNamed(std::string_view name);
bool isDatabase(Format format);
bool isWorkbook(Format format);

// Why the content was taken for a format, or why no format could be told.
enum class Evidence {
    SqliteHeader,        // it begins like a SQLite database
    AccessHeader,        // it begins like an Access database
    OfficeOpenXml,       // a zip holding an Office Open XML workbook
    OpenDocument,        // a zip holding an OpenDocument spreadsheet
    CompoundFile,        // a compound file, as Excel 97-2003 workbooks are
    XmlQuiz,             // XML with a <quiz> element
    CsvHeader,           // a header row naming a question, four answers and the right one
    AikenAnswers,        // "ANSWER:" lines
    GiftBraces,          // answers in braces
    TextMarkers,         // answers marked "*" and "-"
    CsvRows,             // its first lines are rows of as many fields
    ZipWithoutWorkbook,  // no format: a zip archive that holds no workbook
    Undecodable,         // no format: its bytes are not text of the encoding they were read as
    NotText,             // no format: neither text nor a database
    Empty,               // no format: nothing but blanks
    NothingKnown,        // no format: nothing in it looks like any format
    Several,             // no format: it could be any of `candidates`
};

// What the content says the format is, and why. The guess decodes a text file to tell its format
// apart (see decodeText); it hands on what it made of it, so that the reader does not decode the
// file again.
struct Guess {
    std::optional<Format> format;
    Evidence evidence;
    std::vector<Format> candidates;                          // Several: what it could be
    std::optional<std::expected<Decoded, Problem>> decoded;  // the text, or why there is none
};
// Text in another encoding than UTF-8 is told apart by what `encoding` makes of it.
Guess guessFormat(std::string_view bytes, std::string_view encoding = {});
// The guess as a reason: "it begins like a SQLite database", "it could be aiken or text".
std::string reasonOf(const Guess& guess);
// What the file is, when its first bytes tell: "a SQLite database", "an Access database"; else empty.
std::string_view whatTheFileIs(Evidence evidence);

// Readers of the formats held as text. Each first makes sure the bytes are UTF-8 text of its
// kind at all, and gives one error when they are not. Questions from files are numbered 1, 2, 3
// ... in the file's order unless the file gives a Qno.
Reading readText(std::string_view bytes);
Reading readCsv(std::string_view bytes);
Reading readAiken(std::string_view bytes);
Reading readGift(std::string_view bytes);
Reading readMoodleXml(std::string_view bytes);
Reading readAs(Format format, std::string_view bytes);  // one of the five above, or a workbook

// How an input is read where its content leaves a choice.
struct ReadOptions {
    std::string encoding;  // of a text file, for iconv; empty: UTF-8, UTF-16 by its mark, else Windows-1252
    std::string sheet;     // of a workbook; empty: its first sheet
};
// Any format but a database: a text file first made UTF-8 (Moodle XML, which names its own
// encoding, is given its bytes as they are), a workbook's sheet by its name.
Reading readAs(Format format, std::string_view bytes, const ReadOptions& options);
// The same, taking the text the guess decoded with the same options when it did and the format
// is read as text; `guess.decoded` is moved from.
Reading readAs(Format format, std::string_view bytes, const ReadOptions& options, Guess& guess);
// Whether a format's reader is given the file as UTF-8 text (decodeText's) rather than its bytes.
bool readsDecodedText(Format format);

// Workbooks: the rows of one sheet (the first, or the one named), read as CSV's rows are. The
// reading's place is the sheet's name, its lines the sheet's row numbers.
Reading readXlsx(std::string_view bytes, const std::string& sheet = {});
Reading readOds(std::string_view bytes, const std::string& sheet = {});
Reading readXls(std::string_view bytes, const std::string& sheet = {});
// The same with FreeXL's work in this very process, unguarded: for a fuzzer that must see its faults.
Reading readXlsInProcess(std::string_view bytes, const std::string& sheet = {});

// The most an input may hold: no bank comes near it (a bank of 100,000 questions is about 12 MB
// as text, 124 bytes a question).
inline constexpr std::size_t kLargestInput = std::size_t(256) << 20;

// What reading a database may take at most, far beyond any bank: its rows, the bytes of their
// texts (as much as any input file may hold) and the time of the whole read.
struct DatabaseLimits {
    std::size_t rows = 1'000'000;
    std::size_t bytes = kLargestInput;
    std::chrono::seconds time{30};
};

// The rows of the QA record source of a database, through the program's own bank reader; a
// database past its limits is an error that says which.
Reading readDatabase(const std::string& path, const DatabaseLimits& limits = {});

// Writers: the file a bank becomes, or the rows the format cannot hold (naming each and why).
// What they write reads back as the same rows.
using Written = std::expected<std::string, std::vector<Problem>>;
Written writeText(const std::vector<Question>& questions);
Written writeCsv(const std::vector<Question>& questions);
Written writeAiken(const std::vector<Question>& questions);
Written writeGift(const std::vector<Question>& questions);
// Multiple choice of one right answer (fraction 100, the others 0), every text as plain text.
Written writeMoodleXml(const std::vector<Question>& questions);
Written writeAs(Format format, const std::vector<Question>& questions);  // one of the five above

// Writes a SQLite bank with table QA at `path`, a new file it creates itself.
std::expected<void, std::string> writeSqliteBank(const std::vector<Question>& questions, const std::string& path);

}  // namespace kelvoran::formats
