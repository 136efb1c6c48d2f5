// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader's work: what FreeXL reads of an Excel 97-2003 workbook.
#pragma once

#include <array>
#include <string>

namespace kelvoran::readers {

// The encodings FreeXL converts a workbook's texts from: UTF-16, and the code page its CODEPAGE
// record names, DOS or Windows (but Arabic DOS, 720, which the C library does not have).
inline constexpr std::array<const char*, 32> kXlsEncodings = {
    "UTF-16LE", "CP437",  "CP737",  "CP775",  "CP850",  "CP852",  "CP855",  "CP857",  "CP858",  "CP860", "CP861",
    "CP862",    "CP863",  "CP864",  "CP865",  "CP866",  "CP869",  "CP874",  "CP932",  "CP936",  "CP949", "CP950",
    "CP1250",   "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "CP1361"};

// Reads the workbook at `path` with FreeXL (which reads only by a path) and gives, as XlsWire's
// records: its sheets, then the sheet named `wanted` exactly (the first when `wanted` is empty)
// and its rows, or why it cannot be read. When no sheet has that name, the records end after the
// sheets: the tool says which there are. FreeXL was not made for hostile files: this runs in the
// reader program, or in a fuzzer that must see its faults.
std::string readXlsRecords(const std::string& path, const std::string& wanted);

}  // namespace kelvoran::readers
