// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-xls-reader: reads the Excel 97-2003 workbook it is given as its file 3 with FreeXL and
// writes its rows on standard output. A program of its own, so that whatever a hostile file does
// to FreeXL cannot reach the bank tool. Usage: kelvoran-xls-reader SHEET MEMORY-CAP 3<WORKBOOK
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <exception>
#include <string>
#include <string_view>

#include "bank/Sandbox.h"
#include "formats/sheets/Workbook.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::size_t memory = 0;
    const std::string_view cap = argv[2];
    if (std::from_chars(cap.data(), cap.data() + cap.size(), memory).ec != std::errc{}) return 2;
    kelvoran::bank::confineThisProcess(memory);
    try {
        std::string bytes;
        char buffer[65536];
        // From its start, whatever the offset the file was handed over at.
        for (;;) {
            const ssize_t n = ::pread(3, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return 1;
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return kelvoran::bank::writeAnswer(kelvoran::formats::readXlsRecords(bytes, argv[1])) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
