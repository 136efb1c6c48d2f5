// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a question bank: the file is checked, its first bytes say which reader takes it.
#pragma once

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

// Opens the record source `source` of the bank at `path`, shared and read-only, with `fields`.
// A file that is missing, a directory, unreadable or of no known kind gives its reason. Every
// failure, of the open or of a later read, comes with its message in the bank's own words
// ("Cannot open the question bank ...", "Cannot read the question bank ...").
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> open(const std::string& path,
                                                                               const std::string& source,
                                                                               const std::vector<std::string>& fields);

// What a form gives its data control to open the bank at `path`.
toolkit::RecordSourceOpener opener(std::string path);

}  // namespace kelvoran::bank
