// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-xls-reader: reads the Excel 97-2003 workbook it is given as its file 3 with FreeXL and
// writes its sheets and rows on standard output. A program of its own, confined before it reads,
// so that whatever a hostile file does to FreeXL cannot reach the bank tool.
// Usage: kelvoran-xls-reader SHEET MEMORY-CAP 3<WORKBOOK
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "readers/Confine.h"
#include "readers/Sandbox.h"
#include "readers/xls/XlsRead.h"

namespace {

// The name FreeXL is given for the workbook.
constexpr const char* kWorkbookPath = "/proc/self/fd/3";

}  // namespace

// FreeXL opens its workbook by a path with fopen, and the confined reader can open no path. This
// program's own fopen, which the dynamic linker gives FreeXL in place of the C library's, serves
// the one name it is given from the file it already holds, and refuses every other.
extern "C" FILE* servedFopen(const char* path, const char* mode) __asm__("fopen");
extern "C" FILE* servedFopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr || std::strcmp(path, kWorkbookPath) != 0 || mode[0] != 'r' ||
        std::strchr(mode, '+') != nullptr) {
        errno = EACCES;
        return nullptr;
    }
    const int fd = ::dup(kelvoran::readers::kInputFile);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    // From its start, whatever the offset the file was handed over at.
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::size_t memory = 0;
    const std::string_view cap = argv[2];
    if (std::from_chars(cap.data(), cap.data() + cap.size(), memory).ec != std::errc{}) return 2;
    kelvoran::readers::confineThisProcess({.maxMemory = memory, .encodings = kelvoran::readers::kXlsEncodings});
    try {
        return kelvoran::readers::writeAnswer(kelvoran::readers::readXlsRecords(kWorkbookPath, argv[1])) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
