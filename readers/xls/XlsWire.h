// SPDX-License-Identifier: GPL-3.0-or-later
// What the .xls reader hands back to the tool: records of a kind, a number and some texts, and
// each cell as FreeXL gave it, for the tool to show as the sheet does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::readers {

enum class XlsRecordKind : std::uint32_t {
    Sheets = 1,  // the workbook's sheets, by name
    Chosen = 2,  // the sheet read: its place among them
    Row = 3,     // a row of the sheet read, by its number from 1, its cells as XlsCell holds them
    Error = 4,   // why the workbook cannot be read
};

struct XlsRecord {
    XlsRecordKind kind;
    std::uint32_t number = 0;
    std::vector<std::string> texts;
};

void putXlsRecord(std::string& out, XlsRecordKind kind, std::uint32_t number, const std::vector<std::string>& texts);
// The record at `at`, which moves past it; none when the answer ends inside it.
std::optional<XlsRecord> takeXlsRecord(std::string_view answer, std::size_t& at);

// A cell as the reader hands it over: empty for an empty cell, else its kind's letter and its
// value (a whole number's digits, a number's eight bytes, a text's bytes as FreeXL gave them).
struct XlsCell {
    enum class Kind : char {
        Empty = 0,
        Whole = 'i',
        Number = 'n',
        Text = 't',
        Date = 'd',
        DateTime = 'm',
        Time = 'h',
    };
    Kind kind = Kind::Empty;
    std::string text;     // Whole, Text, Date, DateTime, Time
    double number = 0.0;  // Number

    std::string put() const;
    static XlsCell from(std::string_view bytes);
};

}  // namespace kelvoran::readers
