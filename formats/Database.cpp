// SPDX-License-Identifier: GPL-3.0-or-later
// Banks as databases: read through the program's own bank reader, written as SQLite.
#include <sqlite3.h>

#include <chrono>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "formats/Formats.h"

namespace kelvoran::formats {

Reading readDatabase(const std::string& path, const DatabaseLimits& limits) {
    Reading out;
    out.fromDatabase = true;
    // The bank is read whole, in one pass: the open reads no rows ahead.
    auto source = bank::open(path, std::string(bank::kRecordSource), bank::fieldList(), 0);
    if (!source) {
        out.error(0, source.error().reason);
        return out;
    }
    // Each row has the quiz reader's deadline; the whole read has its limits too, so that a view
    // giving rows without end (a join of a table with itself) ends in seconds, in bounded memory.
    const auto end = std::chrono::steady_clock::now() + limits.time;
    std::size_t bytes = 0;
    std::string stopped;
    const auto failed = (*source)->forEachRow([&](const std::vector<std::string>& row) {
        for (const std::string& field : row) bytes += field.size();
        if (out.questions.size() >= limits.rows) {
            stopped = "the table or view \"QA\" gives more than " + std::to_string(limits.rows) +
                      " rows, far more than any bank holds";
            return false;
        }
        if (bytes > limits.bytes) {
            stopped = "the texts of \"QA\" come to more than " + std::to_string(limits.bytes >> 20) +
                      " MB; a bank of 100,000 questions is about 12 MB";
            return false;
        }
        if (std::chrono::steady_clock::now() > end) {
            stopped = "the table or view \"QA\" takes more than " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.time).count()) +
                      " seconds to read";
            return false;
        }
        Question q;
        q.qno = row[0];
        q.text = row[1];
        for (std::size_t i = 0; i < 4; ++i) q.answers[i] = row[2 + i];
        q.correct = row[6];
        out.questions.push_back(std::move(q));
        return true;
    });
    if (!failed) {
        out.error(0, failed.error().reason);
    } else if (!stopped.empty()) {
        out.questions.clear();
        out.questions.shrink_to_fit();
        out.error(0, stopped);
    }
    return out;
}

namespace {

// The bank's table with the fields of bank/Fields.h: Qno and Correct whole numbers, the rest texts.
std::string createStatement() {
    std::string sql = "CREATE TABLE " + std::string(bank::kRecordSource) + " (";
    for (std::size_t i = 0; i < bank::kFields.size(); ++i) {
        const auto field = static_cast<bank::Field>(i);
        sql += i == 0 ? "" : ", ";
        sql += bank::kFields[i];
        sql += field == bank::Field::Qno || field == bank::Field::Correct ? " INTEGER" : " TEXT";
    }
    return sql + ")";
}

std::string insertStatement() {
    std::string names;
    std::string places;
    for (std::size_t i = 0; i < bank::kFields.size(); ++i) {
        names += (i == 0 ? "" : ", ") + std::string(bank::kFields[i]);
        places += i == 0 ? "?" : ", ?";
    }
    return "INSERT INTO " + std::string(bank::kRecordSource) + " (" + names + ") VALUES (" + places + ")";
}

class Database {
public:
    ~Database() { sqlite3_close(m_db); }
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::expected<void, std::string> open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return std::unexpected(error());
        return {};
    }
    std::expected<void, std::string> exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(error());
        return {};
    }
    std::expected<void, std::string> insert(const std::vector<Question>& questions) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, insertStatement().c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::unexpected(error());
        std::expected<void, std::string> result;
        const auto bind = [&](int column, const std::string& text) {
            sqlite3_bind_text(stmt, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        };
        const auto column = [](bank::Field f) { return static_cast<int>(f) + 1; };
        for (const Question& q : questions) {
            // Texts throughout: the INTEGER columns keep whole numbers as integers, as the quiz
            // expects, and anything else as the text it was.
            bind(column(bank::Field::Qno), q.qno);
            bind(column(bank::Field::Question), q.text);
            for (int i = 0; i < 4; ++i) bind(column(bank::Field::Answer0) + i, q.answers[static_cast<std::size_t>(i)]);
            bind(column(bank::Field::Correct), q.correct);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                result = std::unexpected(error());
                break;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return result;
    }
    std::expected<void, std::string> close() {
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        if (rc != SQLITE_OK) return std::unexpected(std::string(sqlite3_errstr(rc)));
        return {};
    }

private:
    std::string error() const { return m_db ? sqlite3_errmsg(m_db) : "out of memory"; }
    sqlite3* m_db = nullptr;
};

}  // namespace

std::expected<void, std::string> writeSqliteBank(const std::vector<Question>& questions, const std::string& path) {
    Database db;
    if (auto opened = db.open(path); !opened) return opened;
    // A rollback journal: the quiz opens the bank read-only, and a WAL bank would need its -wal
    // and -shm files beside it.
    if (auto begun = db.exec("PRAGMA journal_mode = DELETE; BEGIN;"); !begun) return begun;
    if (auto created = db.exec(createStatement().c_str()); !created) return created;
    if (auto inserted = db.insert(questions); !inserted) return inserted;
    if (auto committed = db.exec("COMMIT"); !committed) return committed;
    return db.close();
}

}  // namespace kelvoran::formats
