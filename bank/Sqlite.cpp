// SPDX-License-Identifier: GPL-3.0-or-later
// Reads rows of a SQLite question bank through SQLite's C library, never writing to it.
#include "bank/Sqlite.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kelvoran::bank {
namespace {

using toolkit::DataError;

constexpr const char* kDamaged = "the file is damaged";
constexpr const char* kNotDatabase = "the file is not a SQLite database";

// How long one read of the bank may take. A real bank gives a row in well under a millisecond
// and counts a million rows in about 50 ms; a view that computes without end (a recursive query
// with no rows, or rows and then an endless tail) is stopped after this and reported. One second
// is far above any honest read on a slow disk and short enough that the window does not seem to
// hang. The wait for another program's lock (250 ms, below) fits well within it.
constexpr std::chrono::milliseconds kReadDeadline{1000};
// How many of SQLite's virtual-machine steps pass between two looks at the clock: some
// microseconds of work, so a look costs nothing measurable.
constexpr int kStepsBetweenLooks = 1000;

// A SQL identifier in double quotes, inner quotes doubled, so no name can alter the statement.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + '"';
}

// Every byte but the plainest ones percent-encoded, so a path cannot add URI parameters.
std::string uriPath(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool sameName(const std::string& a, const std::string& b) {
    // SQLite matches identifiers without regard to ASCII case.
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// Plain words for what SQLite reported.
std::string reasonFor(sqlite3* db, int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
            return kDamaged;
        case SQLITE_NOTADB:
            return kNotDatabase;
        case SQLITE_NOMEM:
            return "there is not enough memory to read it";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "there is no permission to read the file";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is holding the file locked";
        default:
            return std::string("the file cannot be read (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) + ")";
    }
}

// What the header says beyond its magic: whether it is whole, and whether the bank keeps a
// write-ahead log.
struct FileCheck {
    std::string reason;  // empty when the file looks like a readable database
    bool walMode = false;
};

FileCheck checkHeader(std::string_view header) {
    using namespace std::string_view_literals;
    if (!header.starts_with("SQLite format 3\0"sv)) return {kNotDatabase};
    if (header.size() < 100) return {kDamaged};
    return {"", header[18] == 2 || header[19] == 2};
}

std::string text(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: {
            std::array<char, 32> buf{};
            auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), sqlite3_column_double(stmt, column));
            return ec == std::errc{} ? std::string(buf.data(), end) : std::string{};
        }
        case SQLITE_BLOB: {
            const void* bytes = sqlite3_column_blob(stmt, column);
            int size = sqlite3_column_bytes(stmt, column);
            return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string{};
        }
        default: {
            const unsigned char* bytes = sqlite3_column_text(stmt, column);
            int size = sqlite3_column_bytes(stmt, column);
            return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string{};
        }
    }
}

class SqliteSource final : public toolkit::RecordSource {
public:
    std::string path;
    std::string source;
    sqlite3* db = nullptr;
    sqlite3_stmt* rowStmt = nullptr;
    sqlite3_stmt* countStmt = nullptr;
    std::string scanSql;
    int columns = 0;

    ~SqliteSource() override {
        sqlite3_finalize(rowStmt);
        sqlite3_finalize(countStmt);
        sqlite3_close_v2(db);
    }

    std::expected<std::optional<std::vector<std::string>>, DataError> row(long long position) override;
    std::expected<long long, DataError> count() override;
    std::expected<void, DataError> forEachRow(
        const std::function<bool(const std::vector<std::string>&)>& visit) override;

    DataError failure(int code) const {
        if ((code & 0xff) == SQLITE_INTERRUPT)
            return {path, "the table or view " + quoted(source) + " takes too long to read"};
        return {path, reasonFor(db, code)};
    }

    // Starts the clock of one read; past the deadline SQLite stops it with SQLITE_INTERRUPT.
    std::chrono::steady_clock::time_point deadline;
    void startRead() { deadline = std::chrono::steady_clock::now() + kReadDeadline; }
    static int pastDeadline(void* self) {
        return std::chrono::steady_clock::now() > static_cast<SqliteSource*>(self)->deadline ? 1 : 0;
    }

    // Prepared statements, and the read transaction they hold, are let go after every use so
    // that other programs may write to the bank between reads.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() { sqlite3_reset(stmt); }
    };
};

}  // namespace

std::expected<std::unique_ptr<toolkit::RecordSource>, DataError> openSqlite(const std::string& path,
                                                                            std::string_view header,
                                                                            const std::string& source,
                                                                            const std::vector<std::string>& fields) {
    try {
        FileCheck file = checkHeader(header);
        if (!file.reason.empty()) return std::unexpected(DataError{path, file.reason});
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (ec) return std::unexpected(DataError{path, "the file does not exist"});

        // A bank in WAL mode is read as immutable unless a writer has its log and index open
        // right now: a read-only connection would otherwise leave both files beside it.
        bool liveLog = std::filesystem::exists(absolute.string() + "-wal", ec) &&
                       std::filesystem::exists(absolute.string() + "-shm", ec);
        std::string uri =
            "file://" + uriPath(absolute.string()) + (file.walMode && !liveLog ? "?immutable=1" : "?mode=ro");

        auto impl = std::make_unique<SqliteSource>();
        impl->path = path;
        impl->source = source;
        impl->startRead();
        int rc = sqlite3_open_v2(uri.c_str(), &impl->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return std::unexpected(impl->failure(rc));
        sqlite3_extended_result_codes(impl->db, 1);
        sqlite3_db_config(impl->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A program saving the bank holds its lock for a moment; wait that long rather than fail,
        // but never long enough for the window to seem to hang.
        sqlite3_busy_timeout(impl->db, 250);
        sqlite3_progress_handler(impl->db, kStepsBetweenLooks, &SqliteSource::pastDeadline, impl.get());
        rc = sqlite3_exec(impl->db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return std::unexpected(impl->failure(rc));

        // The source's column names, which reads the schema but none of its rows.
        std::vector<std::string> columns;
        sqlite3_stmt* info = nullptr;
        rc = sqlite3_prepare_v2(impl->db, "SELECT name FROM pragma_table_info(?)", -1, &info, nullptr);
        if (rc == SQLITE_OK && source.find('\0') == std::string::npos) {
            sqlite3_bind_text(info, 1, source.data(), static_cast<int>(source.size()), SQLITE_TRANSIENT);
            while ((rc = sqlite3_step(info)) == SQLITE_ROW) columns.push_back(text(info, 0));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(info);
        if (rc != SQLITE_OK) return std::unexpected(impl->failure(rc));
        if (columns.empty()) return std::unexpected(DataError{path, "there is no table or view " + quoted(source)});
        for (const std::string& field : fields) {
            bool found = false;
            for (const std::string& column : columns) found = found || sameName(field, column);
            if (!found)
                return std::unexpected(
                    DataError{path, "the table or view " + quoted(source) + " has no field " + quoted(field)});
        }

        std::string list;
        for (const std::string& field : fields) list += (list.empty() ? "" : ", ") + quoted(field);
        std::string from = " FROM " + quoted(source);
        std::string rowSql = "SELECT " + (list.empty() ? std::string("NULL") : list) + from + " LIMIT 1 OFFSET ?";
        std::string countSql = "SELECT count(*)" + from;
        impl->scanSql = "SELECT " + (list.empty() ? std::string("NULL") : list) + from;
        rc = sqlite3_prepare_v2(impl->db, rowSql.c_str(), -1, &impl->rowStmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(impl->db, countSql.c_str(), -1, &impl->countStmt, nullptr);
        if (rc != SQLITE_OK) return std::unexpected(impl->failure(rc));
        impl->columns = static_cast<int>(fields.size());
        return std::unique_ptr<toolkit::RecordSource>(std::move(impl));
    } catch (const std::exception&) {
        return std::unexpected(DataError{path, "there is not enough memory to read it"});
    }
}

std::expected<std::optional<std::vector<std::string>>, DataError> SqliteSource::row(long long position) {
    if (position < 0) return std::optional<std::vector<std::string>>{};
    try {
        Reset reset{rowStmt};
        startRead();
        sqlite3_bind_int64(rowStmt, 1, position);
        int rc = sqlite3_step(rowStmt);
        if (rc == SQLITE_DONE) return std::optional<std::vector<std::string>>{};
        if (rc != SQLITE_ROW) return std::unexpected(failure(rc));
        std::vector<std::string> values;
        for (int i = 0; i < columns; ++i) {
            values.push_back(text(rowStmt, i));
            // A value SQLite could not hand over shows as a null pointer with an error set.
            if (values.back().empty() && sqlite3_errcode(db) == SQLITE_NOMEM)
                return std::unexpected(failure(SQLITE_NOMEM));
        }
        return values;
    } catch (const std::exception&) {
        return std::unexpected(DataError{path, "there is not enough memory to read it"});
    }
}

std::expected<long long, DataError> SqliteSource::count() {
    Reset reset{countStmt};
    startRead();
    int rc = sqlite3_step(countStmt);
    if (rc != SQLITE_ROW) return std::unexpected(failure(rc));
    return sqlite3_column_int64(countStmt, 0);
}

// One statement stepped to the end, in the order row() counts positions in: reading a bank whole
// costs one pass, where asking row() for each position would cost a pass per row.
std::expected<void, DataError> SqliteSource::forEachRow(
    const std::function<bool(const std::vector<std::string>&)>& visit) {
    try {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, scanSql.c_str(), -1, &stmt, nullptr);
        struct Finalize {
            sqlite3_stmt* stmt;
            ~Finalize() { sqlite3_finalize(stmt); }
        } finalize{stmt};
        if (rc != SQLITE_OK) return std::unexpected(failure(rc));
        std::vector<std::string> values(static_cast<std::size_t>(columns));
        // Each row has the deadline of one read, so a view that never gives its next row still ends.
        for (startRead(); (rc = sqlite3_step(stmt)) == SQLITE_ROW; startRead()) {
            for (int i = 0; i < columns; ++i) values[static_cast<std::size_t>(i)] = text(stmt, i);
            if (!visit(values)) return {};
        }
        if (rc != SQLITE_DONE) return std::unexpected(failure(rc));
        return {};
    } catch (const std::bad_alloc&) {
        return std::unexpected(DataError{path, "there is not enough memory to read it"});
    }
}

}  // namespace kelvoran::bank
