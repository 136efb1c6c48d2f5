// SPDX-License-Identifier: GPL-3.0-or-later
// A bank of numbered questions for the benchmarks, made in the temporary directory.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace kelvoran::bench {

// Writes a bank of `rows` questions named after `tag`; the caller removes it.
inline std::string makeBank(long long rows, std::string_view tag) {
    const auto path = (std::filesystem::temp_directory_path() /
                       ("kelvoran-bench-" + std::string(tag) + "-" + std::to_string(getpid()) + ".sqlite"))
                          .string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string fill =
        "CREATE TABLE QA (Qno INTEGER, Question TEXT, Answer0 TEXT, Answer1 TEXT, Answer2 TEXT, Answer3 TEXT, "
        "Correct INTEGER);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ") INSERT INTO QA SELECT i, 'Which of these is question number ' || i || '?', 'First answer', "
        "'Second answer', 'Third answer', 'Fourth answer', i % 4 FROM n;";
    sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The bank of `rows` rows that `make` writes, made once per maker and size for the whole run and
// removed when the program ends.
inline const std::string& bankOf(std::string (*make)(long long rows), long long rows) {
    static std::map<std::pair<std::string (*)(long long), long long>, std::string> banks;
    auto& path = banks[{make, rows}];
    if (path.empty()) {
        if (banks.size() == 1)
            std::atexit([] {
                for (const auto& [key, p] : banks) std::filesystem::remove(p);
            });
        path = make(rows);
    }
    return path;
}

}  // namespace kelvoran::bench
