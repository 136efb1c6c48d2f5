// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-xls-reader: reads the Excel 97-2003 workbook it is given as its file 3 with FreeXL and
// writes its sheets and rows on standard output. A program of its own, so that whatever a hostile
// file does to FreeXL cannot reach the bank tool. Usage: kelvoran-xls-reader SHEET MEMORY-CAP 3<WORKBOOK
#include <charconv>
#include <exception>
#include <string>
#include <string_view>

#include "readers/Sandbox.h"
#include "readers/xls/XlsRead.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::size_t memory = 0;
    const std::string_view cap = argv[2];
    if (std::from_chars(cap.data(), cap.data() + cap.size(), memory).ec != std::errc{}) return 2;
    kelvoran::readers::confineThisProcess(memory);
    try {
        // FreeXL opens its file by a path, and reads it from its start whatever the offset the file
        // was handed over at.
        return kelvoran::readers::writeAnswer(kelvoran::readers::readXlsRecords("/proc/self/fd/3", argv[1])) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
