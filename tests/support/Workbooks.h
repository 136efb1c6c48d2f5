// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks written by the tests themselves: zip archives of given parts, .xlsx and .ods of given rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvoran::test {

// A zip archive of these parts (name, bytes), in this order, deflated unless `stored`.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts, bool stored = false);

struct SheetRows {
    std::string name;
    std::vector<std::vector<std::string>> rows;  // an empty cell is left out of the file
};

// .xlsx: every text a shared string; a cell that reads as a number stored as a number, as an
// office suite stores it.
std::string xlsxOf(const std::vector<SheetRows>& sheets);
// The same workbook with a sheet's XML as given (for cells of every kind), and its styles'
// xl/styles.xml when given.
std::string xlsxWithSheetXml(const std::string& sheetData, const std::string& sharedStrings = {},
                             const std::string& styles = {});

// .ods: each cell one paragraph; a cell that reads as a number a float cell.
std::string odsOf(const std::vector<SheetRows>& sheets);
// The same with the table's rows as given (repeats, spans, annotations...).
std::string odsWithTableXml(const std::string& rowsXml, const std::string& name = "Sheet1");

// Escapes a text for XML.
std::string xmlText(const std::string& s);

}  // namespace kelvoran::test
