// SPDX-License-Identifier: GPL-3.0-or-later
// What the bank fuzz targets share: a folder holding the one bank file each input is written to,
// and the check that reading left the file and its folder as they were.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "fuzz/Fault.h"

namespace kelvoran::fuzz {

class BankFile {
public:
    // A fresh folder holding `name`; in memory when the system has a place for it, since the bank
    // is written for every input.
    explicit BankFile(const char* name) {
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kelvoran-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fault("cannot make a folder for the bank");
        m_dir = pattern;
        path = (m_dir / name).string();
    }
    ~BankFile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    BankFile(const BankFile&) = delete;
    BankFile& operator=(const BankFile&) = delete;

    std::string path;

    void write(const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) fault("cannot write the bank");
    }

    // Faults unless the file still holds `bytes` and nothing else has appeared beside it (no
    // journal, log or lock file).
    void checkLeftAlone(const std::string& bytes) const {
        std::ifstream in(path, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (now != bytes) fault("reading the bank changed it");
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path() != path) fault("reading the bank left a file beside it");
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace kelvoran::fuzz
