// SPDX-License-Identifier: GPL-3.0-or-later
// Excel 97-2003 workbooks (.xls) through FreeXL, which runs in a program of its own,
// kelvoran-xls-reader, in the sandbox: it was not written for hostile files, and whatever a file
// does to it cannot reach the tool.
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "bank/Sandbox.h"
#include "formats/Encoding.h"
#include "formats/Formats.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

// What the child hands back: records of a kind, a number and some texts.
enum Kind : std::uint32_t { kSheets = 1, kChosen = 2, kRow = 3, kError = 4 };

void put(std::string& out, std::uint32_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }

void putRecord(std::string& out, Kind kind, std::uint32_t number, const std::vector<std::string>& texts) {
    put(out, kind);
    put(out, number);
    put(out, static_cast<std::uint32_t>(texts.size()));
    for (const std::string& t : texts) {
        put(out, static_cast<std::uint32_t>(t.size()));
        out += t;
    }
}

struct Record {
    Kind kind;
    std::uint32_t number;
    std::vector<std::string> texts;
};

// Reads the record at `at`; none when the answer ends inside it.
std::optional<Record> takeRecord(std::string_view s, std::size_t& at) {
    const auto take = [&](std::uint32_t& n) {
        if (s.size() - at < sizeof n) return false;
        std::memcpy(&n, s.data() + at, sizeof n);
        at += sizeof n;
        return true;
    };
    std::uint32_t kind = 0, number = 0, count = 0;
    if (!take(kind) || !take(number) || !take(count)) return std::nullopt;
    Record r{static_cast<Kind>(kind), number, {}};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!take(size) || s.size() - at < size) return std::nullopt;
        r.texts.emplace_back(s.substr(at, size));
        at += size;
    }
    return r;
}

std::string cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return shownNumber(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            std::string text = cell.value.text_value ? cell.value.text_value : "";
            // FreeXL gives UTF-8; a damaged file's bytes that are not are read as Windows-1252.
            if (auto decoded = decodeText(text); decoded) text = std::move(decoded->text);
            return text;
        }
        default:
            return {};
    }
}

}  // namespace

// The reader's work: the workbook's sheets, the one chosen, and its rows.
std::string readXlsRecords(std::string_view bytes, const std::string& wanted) {
    std::string out;
    const auto error = [&](std::string message) {
        putRecord(out, kError, 0, {std::move(message)});
        return out;
    };
    const int fd = ::memfd_create("workbook", MFD_CLOEXEC);
    if (fd < 0) return error("the workbook cannot be held for reading");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return error("the workbook cannot be held for reading");
        done += static_cast<std::size_t>(wrote);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const void* handle = nullptr;
    const int opened = freexl_open(path.c_str(), &handle);
    if (opened != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return error(opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? "the compound file holds no Excel workbook"
                                                              : "the workbook is damaged (FreeXL cannot read it)");
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        return error("the workbook is protected by a password; save it without one and import it again");
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    std::vector<std::string> names;
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        names.emplace_back(name ? name : "");
    }
    putRecord(out, kSheets, 0, names);
    const auto chosen = chooseSheet(names, wanted);
    if (!chosen) {
        freexl_close(handle);
        return error(chosen.error());
    }
    putRecord(out, kChosen, static_cast<std::uint32_t>(*chosen), {});
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(*chosen)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        return error("the workbook's sheet \"" + names[*chosen] + "\" is damaged");
    }
    std::vector<std::string> cells;
    for (unsigned int r = 0; r < rows; ++r) {
        cells.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
            std::string text = cellText(cell);
            if (text.empty()) continue;
            cells.resize(c + 1u);
            cells[c] = std::move(text);
        }
        if (!cells.empty()) putRecord(out, kRow, r + 1, cells);
    }
    freexl_close(handle);
    return out;
}

namespace {

// The reader program's answer for `bytes`, or why there is none.
std::expected<std::string, bank::SandboxFailure> readInReader(std::string_view bytes, const std::string& wanted,
                                                              const bank::SandboxLimits& limits) {
    const auto program = bank::programOfOurs("kelvoran-xls-reader");
    if (!program) return std::unexpected(bank::SandboxFailure::NoProcess);
    const int fd = ::memfd_create("workbook", MFD_CLOEXEC);
    if (fd < 0) return std::unexpected(bank::SandboxFailure::NoProcess);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return std::unexpected(bank::SandboxFailure::NoProcess);
        done += static_cast<std::size_t>(wrote);
    }
    std::string answer;
    auto ran = bank::runSandboxed(
        *program, {wanted, std::to_string(limits.maxMemory)}, limits,
        [&](std::string_view piece) {
            answer.append(piece);
            return true;
        },
        fd);
    if (!ran) return std::unexpected(ran.error());
    return answer;
}

Reading readXlsWith(std::string_view bytes, const std::string& wanted, bool inProcess) {
    Reading out;
    const std::string what = whatItIs(bytes);
    if (containerOf(bytes) != Container::CompoundFile || what != "an Excel 97-2003 workbook (.xls)") {
        out.error(0, what == "a workbook protected by a password"
                         ? "the workbook is protected by a password; save it without one and import it again"
                         : "the file is not an .xls workbook: it is " + what);
        return out;
    }
    const bank::SandboxLimits limits;
    const auto answer = inProcess ? std::expected<std::string, bank::SandboxFailure>(readXlsRecords(bytes, wanted))
                                  : readInReader(bytes, wanted, limits);
    if (!answer) {
        out.error(0, answer.error() == bank::SandboxFailure::TimedOut
                         ? "the workbook is damaged: reading it took longer than " +
                               std::to_string(limits.deadline.count() / 1000) + " seconds"
                     : answer.error() == bank::SandboxFailure::NoProcess
                         ? std::string("the .xls reader (kelvoran-xls-reader) could not be started; is it installed "
                                       "beside the quiz?")
                         : "the workbook is damaged (reading it failed)");
        return out;
    }
    RowReader rows(out);
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < answer->size()) {
        auto record = takeRecord(*answer, at);
        if (!record) {
            out.error(0, "the workbook is damaged (reading it failed)");
            return out;
        }
        switch (record->kind) {
            case kSheets:
                names = std::move(record->texts);
                break;
            case kChosen:
                if (record->number < names.size()) out.place = names[record->number];
                break;
            case kRow:
                rows.add(static_cast<long>(record->number), record->texts);
                break;
            case kError:
                out.error(0, record->texts.empty() ? std::string("the workbook is damaged") : record->texts[0]);
                return out;
        }
    }
    rows.finish();
    pointAtOtherSheets(out, names, out.place, wanted);
    return out;
}

}  // namespace

Reading readXls(std::string_view bytes, const std::string& sheet) { return readXlsWith(bytes, sheet, false); }
Reading readXlsInProcess(std::string_view bytes, const std::string& sheet) { return readXlsWith(bytes, sheet, true); }

}  // namespace kelvoran::formats
