// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary directories and fixture banks for the tests.
#include "tests/support/Fixtures.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace kelvoran::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvoran-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

QuestionRow numberedRow(int i, int correct) {
    const std::string n = std::to_string(i);
    return {std::to_string(i + 1),
            "Question " + n,
            {"A" + n + "0", "A" + n + "1", "A" + n + "2", "A" + n + "3"},
            std::to_string(correct)};
}

std::vector<QuestionRow> numberedRows(int count, int (*correct)(int)) {
    std::vector<QuestionRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(numberedRow(i, correct ? correct(i) : i % 4));
    return rows;
}

namespace {

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void bindValue(sqlite3_stmt* st, int index, const std::optional<std::string>& value) {
    if (!value) {
        sqlite3_bind_null(st, index);
        return;
    }
    char* end = nullptr;
    const long long n = std::strtoll(value->c_str(), &end, 10);
    if (!value->empty() && end != nullptr && *end == '\0' && std::to_string(n) == *value)
        sqlite3_bind_int64(st, index, n);
    else
        sqlite3_bind_text(st, index, value->c_str(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
}

}  // namespace

void writeBank(const std::string& path, const std::vector<QuestionRow>& rows) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create bank " + path);
    check(sqlite3_exec(db,
                       "CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr), db, "prepare");
    for (const auto& row : rows) {
        bindValue(st, 1, row.qno);
        bindValue(st, 2, row.question);
        for (int a = 0; a < 4; ++a) bindValue(st, 3 + a, row.answers[a]);
        bindValue(st, 7, row.correct);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

void execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    if (!opened || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("cannot run SQL on " + path + ": " + why);
    }
    sqlite3_close(db);
}

std::map<std::string, std::string> directoryContents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        files[name] = entry.is_symlink() ? "(a link to " + std::filesystem::read_symlink(entry.path()).string() + ")"
                      : entry.is_regular_file() ? readFile(entry.path())
                                                : std::string("(not a file)");
    }
    return files;
}

namespace {

std::string le16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(std::uint16_t(v & 0xFFFF)) + le16(std::uint16_t(v >> 16)); }

}  // namespace

std::string wavBytes(const WavFormat& format, std::string_view data, bool withFormat, bool withSkippedChunk) {
    const std::uint16_t block = static_cast<std::uint16_t>(format.channels * format.bits / 8);
    std::string body = "WAVE";
    const std::string common =
        le16(format.channels) + le32(format.rate) + le32(format.rate * block) + le16(block) + le16(format.bits);
    if (withFormat && format.extensible)
        body += "fmt " + le32(40) + le16(0xFFFE) + common + le16(22) + le16(format.bits) + le32(0) + le16(format.tag) +
                std::string(14, '\x01');
    else if (withFormat)
        body += "fmt " + le32(16) + le16(format.tag) + common;
    if (withSkippedChunk) body += "LIST" + le32(4) + "INFO";
    body += "data" + le32(static_cast<std::uint32_t>(data.size()));
    body += data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

void writeWav(const std::string& path) {
    // Eight samples of one small wave, mono, 8000 Hz, 8 bits.
    const unsigned char samples[] = {128, 160, 192, 160, 128, 96, 64, 96};
    writeFile(path, wavBytes({}, std::string_view(reinterpret_cast<const char*>(samples), sizeof samples)));
}

}  // namespace kelvoran::test
