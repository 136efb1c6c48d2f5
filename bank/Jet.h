// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of Access (Jet) banks.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/Bank.h"
#include "readers/Sandbox.h"
#include "readers/access/JetWire.h"
#include "toolkit/RecordSource.h"

namespace kelvoran::bank {

// Opens `path`, whose first bytes say it is an Access database of kind `format`, read-only: the
// file is never written and no lock file appears beside it. `source` may be a table or a saved
// select query over one table. Only the rows asked for are read (at open, the first `firstRows`:
// all its caller reaches; then as many at a time, at least one), so opening costs the same for
// any size of table. Values come as SQLite's reader gives them: NULL as "",
// whole numbers as plain digits, Single, Double and Currency as the shortest text that reads back
// to the same number, Yes/No as "True"/"False", Date/Time as "YYYY-MM-DD hh:mm:ss".
//
// libmdb was not made for hostile files, so every read runs in the Access reader, a program of
// ours started fresh for each read under `limits`: a file that would crash or hang it gives a
// message instead. A reader of the whole source (forEachRow) gets every row from one run of the
// reader, as it comes.
//
// A fuzzer or a test that must see libmdb's own faults gives `inProcess` (readers/access/JetRead.h's
// readJet): the reads then run in this very process, unguarded, on the file's bytes mapped.
using InProcessReader = readers::JetSummary (*)(const readers::JetRequest&, std::string_view bank,
                                                const std::function<void(readers::Row&&)>&);
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openJet(
    const std::string& path, Format format, const std::string& source, const std::vector<std::string>& fields,
    long long firstRows, const readers::SandboxLimits& limits = {}, InProcessReader inProcess = nullptr);

}  // namespace kelvoran::bank
