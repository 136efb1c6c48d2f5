// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a question bank: the file is checked, its first bytes say which reader takes it.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/RecordSource.h"

namespace kelvoran::bank {

// What the first bytes of a file say it is; never the file's name.
enum class Format { Sqlite, Jet3, Jet4, Ace, Unknown };
Format sniff(std::string_view firstBytes);

// How many of a file's first bytes say its kind: what bank::open reads of it before it chooses a
// reader, and hands on to that reader.
inline constexpr std::size_t kHeaderBytes = 128;

// Whether a file's first kHeaderBytes say it is a database that bank::open reads.
bool looksLikeBank(std::string_view firstBytes);

// Opens the record source `source` of the bank at `path`, shared and read-only, with `fields`.
// A file that is missing, a directory, unreadable or of no known kind gives its reason. Every
// failure, of the open or of a later read, comes with its message in the bank's own words
// ("Cannot open the question bank ...", "Cannot read the question bank ...").
//
// `firstRows` is what the caller will reach by position: a reader that reads rows ahead (the
// Access reader) reads that many at open, and as many at a time (at least one) for a row past
// them. A caller that reads the source whole (forEachRow) gives 0, and the open only checks the
// source and its fields. SQLite reads no rows at open, whatever is given.
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> open(const std::string& path,
                                                                               const std::string& source,
                                                                               const std::vector<std::string>& fields,
                                                                               long long firstRows);

// What a form gives its data control to open the bank at `path`, reaching `firstRows` of it. It
// reads the first row as it opens: a bank with no rows, which a form has nothing to show of, fails
// to open ("... \"QA\" holds no questions"), as does one whose first row cannot be read.
toolkit::RecordSourceOpener opener(std::string path, long long firstRows);

// Whether `path` is a SQLite bank whose `source` opens: a file the bank tool may replace with a
// bank it writes.
bool isSqliteBank(const std::string& path, const std::string& source);

}  // namespace kelvoran::bank
