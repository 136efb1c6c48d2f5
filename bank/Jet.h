// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of Access (Jet) banks.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "bank/Child.h"
#include "toolkit/RecordSource.h"

namespace kelvoran::bank {

// Opens `path`, known to start like an Access database, read-only: the file is never written and
// no lock file appears beside it. `source` may be a table or a saved select query over one table.
// Only the rows asked for are read (at open, the first hundred: all a quiz can reach), so opening
// costs the same for any size of table. Values come as SQLite's reader gives them: NULL as "",
// whole numbers as plain digits, Single, Double and Currency as the shortest text that reads back
// to the same number, Yes/No as "True"/"False", Date/Time as "YYYY-MM-DD hh:mm:ss".
//
// libmdb was not made for hostile files, so every read runs in a child process under `limits`: a
// file that would crash or hang it gives a message instead.
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openJet(
    const std::string& path, const std::string& source, const std::vector<std::string>& fields,
    const ChildLimits& limits = {});

}  // namespace kelvoran::bank
