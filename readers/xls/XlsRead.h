// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader's work: what FreeXL reads of an Excel 97-2003 workbook.
#pragma once

#include <string>

namespace kelvoran::readers {

// Reads the workbook at `path` with FreeXL (which reads only by a path) and gives, as XlsWire's
// records: its sheets, then the sheet named `wanted` exactly (the first when `wanted` is empty)
// and its rows, or why it cannot be read. When no sheet has that name, the records end after the
// sheets: the tool says which there are. FreeXL was not made for hostile files: this runs in the
// reader program, or in a fuzzer that must see its faults.
std::string readXlsRecords(const std::string& path, const std::string& wanted);

}  // namespace kelvoran::readers
