// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only view of rows of fields, as the data control reads them; the banks implement it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Printable.h"

namespace kelvoran::toolkit {

// Why a record source could not be opened or read, in words for the user.
struct DataError {
    std::string file;    // the database's path as given
    std::string reason;  // e.g. "the file does not exist", "there is no table or view \"QA\""
    // The whole message, in the words of what the data is, when its opener has written one.
    std::string text{};
    // One message naming the file and the reason.
    std::string message() const {
        return text.empty() ? "Cannot read \"" + printable(file) + "\": " + reason + "." : text;
    }
};

class RecordSource {
public:
    virtual ~RecordSource() = default;

    // The row at `position` (0 for the first, in the order the source returns rows), its fields as
    // texts in the order asked for when it was opened. No value when past the last row.
    virtual std::expected<std::optional<std::vector<std::string>>, DataError> row(long long position) = 0;

    // The number of rows; this one reads the whole source.
    virtual std::expected<long long, DataError> count() = 0;

    // Hands every row to `visit`, first to last: one pass over the source, for reading it whole.
    // The pass stops early, with no error, once `visit` returns false.
    virtual std::expected<void, DataError> forEachRow(
        const std::function<bool(const std::vector<std::string>&)>& visit) {
        for (long long position = 0;; ++position) {
            auto next = row(position);
            if (!next) return std::unexpected(next.error());
            if (!next->has_value()) return {};
            if (!visit(**next)) return {};
        }
    }
};

// Opens the record source `source` (a table or view) with the fields asked for; what the data
// control is given by its form, so that the toolkit needs to know no kind of database.
using RecordSourceOpener = std::function<std::expected<std::unique_ptr<RecordSource>, DataError>(
    const std::string& source, const std::vector<std::string>& fields)>;

}  // namespace kelvoran::toolkit
