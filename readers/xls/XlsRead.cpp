// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader's work with FreeXL: the one file that includes its header.
#include "readers/xls/XlsRead.h"

#include <freexl.h>

#include <vector>

#include "readers/xls/XlsWire.h"

namespace kelvoran::readers {

namespace {

// Turns FreeXL's value into a cell of ours. A type not listed leaves the cell as constructed, and
// the caller skips it if its kind is Empty.
XlsCell cellOf(const FreeXL_CellValue& value) {
    XlsCell cell;
    // A null or empty text leaves the kind unset too, so it does not count as a value.
    const auto text = [&](XlsCell::Kind kind) {
        if (value.value.text_value != nullptr && *value.value.text_value != '\0') {
            cell.kind = kind;
            cell.text = value.value.text_value;
        }
    };
    switch (value.type) {
        case FREEXL_CELL_INT:
            cell.kind = XlsCell::Kind::Whole;
            cell.text = std::to_string(value.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            cell.kind = XlsCell::Kind::Number;
            cell.number = value.value.double_value;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            text(XlsCell::Kind::Text);
            break;
        case FREEXL_CELL_DATE:
            text(XlsCell::Kind::Date);
            break;
        case FREEXL_CELL_DATETIME:
            text(XlsCell::Kind::DateTime);
            break;
        case FREEXL_CELL_TIME:
            text(XlsCell::Kind::Time);
            break;
        default:
            break;
    }
    return cell;
}

}  // namespace

std::string readXlsRecords(const std::string& path, const std::string& wanted) {
    std::string out;
    // The error record is added after whatever is already in `out`: a damaged sheet's error
    // follows the Sheets and Chosen records.
    const auto error = [&](std::string message) {
        putXlsRecord(out, XlsRecordKind::Error, 0, {std::move(message)});
        return out;
    };
    const void* handle = nullptr;
    const int opened = freexl_open(path.c_str(), &handle);
    if (opened != FREEXL_OK) {
        // A failed open may still leave a handle, and the closer below does not exist yet.
        if (handle) freexl_close(handle);
        return error(opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? "the compound file holds no Excel workbook"
                                                              : "the workbook is damaged (FreeXL cannot read it)");
    }
    // Closes the workbook on every later return, and when an exception such as a failed allocation
    // leaves the function.
    struct Closer {
        const void* handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return error("the workbook is protected by a password; save it without one and import it again");
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    std::vector<std::string> names;
    // FreeXL takes the sheet's index as an unsigned short; index 65536 would wrap round to sheet
    // 0.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        // A sheet without a name keeps its place as an empty one, so that a position in `names` is
        // still FreeXL's index.
        names.emplace_back(name ? name : "");
    }
    putXlsRecord(out, XlsRecordKind::Sheets, 0, names);
    // Of sheets with the same name the first is taken. A workbook without sheets ends at the check
    // below even when `wanted` is empty.
    std::size_t chosen = 0;
    if (!wanted.empty())
        while (chosen < names.size() && names[chosen] != wanted) ++chosen;
    if (chosen >= names.size()) return out;
    putXlsRecord(out, XlsRecordKind::Chosen, static_cast<std::uint32_t>(chosen), {});
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(chosen)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return error("the workbook's sheet \"" + names[chosen] + "\" is damaged");
    std::vector<std::string> cells;
    for (unsigned int r = 0; r < rows; ++r) {
        cells.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value{};
            // A cell that cannot be read is passed over like an empty one and does not end the
            // read.
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
            const XlsCell cell = cellOf(value);
            if (cell.kind == XlsCell::Kind::Empty) continue;
            // Growing only at a filled cell gives the gaps before it empty strings and drops the
            // empty cells at the row's end: values in columns 0 and 3 alone make four entries,
            // however wide the sheet is.
            cells.resize(c + 1u);
            cells[c] = cell.put();
        }
        // Rows without values are not written, so each record carries its row's number, counted
        // from 1: values in rows 0 and 4 alone give records 1 and 5.
        if (!cells.empty()) putXlsRecord(out, XlsRecordKind::Row, r + 1, cells);
    }
    return out;
}

}  // namespace kelvoran::readers
