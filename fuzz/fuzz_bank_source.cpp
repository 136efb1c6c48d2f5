// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: opening a question bank made of arbitrary bytes and reading its rows. Whatever
// the bytes, the open and every read give rows of seven fields or a reason, and the file is
// left exactly as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"

namespace {

struct BankFile {
    std::filesystem::path dir;
    std::string path;
    BankFile() {
        // In memory when the system has a place for it: the bank is written for every input.
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kelvoran-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        path = (dir / "bank.sqlite").string();
    }
    ~BankFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const BankFile bank;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(bank.path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) fault("cannot write the bank");
    }
    const auto fields = kelvoran::bank::fieldList();
    {
        auto source = kelvoran::bank::open(bank.path, std::string(kelvoran::bank::kRecordSource), fields);
        if (source) {
            // The reads the quiz makes: the first row, some rows on, the count, and past the end.
            // A failed read ends the tries: one that takes too long would take as long again.
            bool failed = false;
            for (long long position : {0LL, 1LL, 5LL, 99LL, 0LL}) {
                auto row = (*source)->row(position);
                if (row && *row && (**row).size() != fields.size()) fault("a row without its seven fields");
                if (!row && row.error().reason.empty()) fault("a failed read without a reason");
                if ((failed = !row)) break;
            }
            auto count = failed ? std::expected<long long, kelvoran::toolkit::DataError>(0) : (*source)->count();
            if (count && *count < 0) fault("a negative count of rows");
        } else if (source.error().reason.empty()) {
            fault("a failed open without a reason");
        }
    }
    if (contents(bank.path) != bytes) fault("reading the bank changed it");
    for (const char* beside : {"-journal", "-wal", "-shm"})
        if (std::filesystem::exists(bank.path + beside)) fault("reading the bank left a file beside it");
    return 0;
}
