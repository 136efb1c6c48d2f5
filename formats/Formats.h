// SPDX-License-Identifier: GPL-3.0-or-later
// The bank formats: one reader and one writer each, and telling them apart by their content.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Question.h"

namespace kelvoran::formats {

enum class Format { Text, Csv, Aiken, Gift, MoodleXml, Sqlite, Mdb };

// "text", "csv", "aiken", "gift", "moodle-xml", "sqlite", "mdb".
std::string_view nameOf(Format format);
std::optional<Format> formatNamed(std::string_view name);
bool isDatabase(Format format);

// What the content says the format is, and why; no format when it cannot tell (with the reason).
struct Guess {
    std::optional<Format> format;
    std::string reason;
};
Guess guessFormat(std::string_view bytes);

// Readers of the formats held as text. Each first makes sure the bytes are UTF-8 text of its
// kind at all, and gives one error when they are not. Questions from files are numbered 1, 2, 3
// ... in the file's order unless the file gives a Qno.
Reading readText(std::string_view bytes);
Reading readCsv(std::string_view bytes);
Reading readAiken(std::string_view bytes);
Reading readGift(std::string_view bytes);
Reading readMoodleXml(std::string_view bytes);
Reading readAs(Format format, std::string_view bytes);  // one of the five above

// The rows of the QA record source of a database, through the program's own bank reader.
Reading readDatabase(const std::string& path);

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
