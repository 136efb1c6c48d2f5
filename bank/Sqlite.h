// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of SQLite banks.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/RecordSource.h"

namespace kelvoran::bank {

// Opens `path`, whose first bytes `header` (as bank::open read them) start like a SQLite
// database, shared and read-only; the file is never written and no journal, WAL or shared-memory
// file appears beside it. Checks that `source` exists as a table or view and holds every one of
// `fields`. Reads no rows, so opening costs the same for any size of table. Rows come with NULL as
// "", integers as plain digits, reals as the shortest text that reads back to the same number.
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openSqlite(
    const std::string& path, std::string_view header, const std::string& source,
    const std::vector<std::string>& fields);

}  // namespace kelvoran::bank
