// A read-only view of a table or view of a SQLite question bank, row by row.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvoran::toolkit {

// Why a bank could not be read, in words for the user.
struct DataError {
    std::string file;    // the bank's path as given
    std::string reason;  // e.g. "the file does not exist", "there is no table or view \"QA\""
    // One message naming the file and the reason.
    std::string message() const;
};

class RecordSource {
public:
    ~RecordSource();
    RecordSource(RecordSource&&) noexcept;
    RecordSource& operator=(RecordSource&&) noexcept;

    // Opens `path` shared and read-only; the file is never written and no journal, WAL or
    // shared-memory file appears beside it. Checks that `source` exists as a table or view and
    // holds every one of `fields`. Reads no rows, so opening costs the same for any size of table.
    static std::expected<RecordSource, DataError> open(const std::string& path, const std::string& source,
                                                       const std::vector<std::string>& fields);

    // The row at `position` (0 for the first, in the order the source returns rows), its
    // fields as texts in the order asked for: NULL as "", integers as plain digits, reals as the
    // shortest text that reads back to the same number. No value when past the last row.
    std::expected<std::optional<std::vector<std::string>>, DataError> row(long long position);

    // The number of rows; this one reads the whole source.
    std::expected<long long, DataError> count();

private:
    struct Impl;
    explicit RecordSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kelvoran::toolkit
