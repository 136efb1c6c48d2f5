// SPDX-License-Identifier: GPL-3.0-or-later
// Excel 97-2003 workbooks (.xls), read by FreeXL in a program of its own, kelvoran-xls-reader,
// in the sandbox: it was not written for hostile files, and whatever a file does to it cannot
// reach the tool.
#include "formats/Encoding.h"
#include "formats/Formats.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"
#include "readers/MemoryFile.h"
#include "readers/Sandbox.h"
#include "readers/xls/XlsWire.h"

namespace kelvoran::formats {

namespace {

using readers::XlsCell;
using readers::XlsRecordKind;

std::string cellText(const XlsCell& cell) {
    switch (cell.kind) {
        case XlsCell::Kind::Whole:
            return cell.text;
        case XlsCell::Kind::Number:
            return shownNumber(cell.number);
        case XlsCell::Kind::Text:
        case XlsCell::Kind::Date:
        case XlsCell::Kind::DateTime:
        case XlsCell::Kind::Time: {
            std::string text = cell.text;
            // FreeXL gives UTF-8; a damaged file's bytes that are not are read as Windows-1252.
            if (auto decoded = decodeText(text); decoded) text = std::move(decoded->text);
            return text;
        }
        case XlsCell::Kind::Empty:
            break;
    }
    return {};
}

// FreeXL counts dates from 1900-01-01 and gives that day for any earlier one, and its days before
// March 1900 are one off the sheet's (the leap day 1900 never had): such a date cannot be shown as
// the sheet shows it.
bool dateFreeXlCannotShow(const XlsCell& cell) {
    return (cell.kind == XlsCell::Kind::Date || cell.kind == XlsCell::Kind::DateTime) &&
           std::string_view(cell.text).substr(0, 10) < "1900-03-01";
}

// A row's cells as the sheet shows them, without the empty ones at its end; `earlyDate` is set
// when one of them is a date that FreeXL cannot give as the sheet shows it.
std::vector<std::string> rowTexts(const std::vector<std::string>& cells, bool& earlyDate) {
    std::vector<std::string> texts;
    texts.reserve(cells.size());
    for (const std::string& c : cells) {
        const XlsCell cell = XlsCell::from(c);
        earlyDate = earlyDate || dateFreeXlCannotShow(cell);
        texts.push_back(cellText(cell));
    }
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    return texts;
}

// The reader program's answer for `bytes`, or why there is none.
std::expected<std::string, readers::SandboxFailure> readInReader(std::string_view bytes, const std::string& wanted,
                                                                 const readers::SandboxLimits& limits) {
    const auto program = readers::programOfOurs("kelvoran-xls-reader");
    if (!program) return std::unexpected(readers::SandboxFailure::NoProcess);
    const auto file = readers::MemoryFile::holding(bytes);
    if (!file) return std::unexpected(readers::SandboxFailure::NoProcess);
    std::string answer;
    auto ran = readers::runSandboxed(
        *program, {wanted, std::to_string(limits.maxMemory)}, limits,
        [&](std::string_view piece) {
            answer.append(piece);
            return true;
        },
        file->fd());
    if (!ran) return std::unexpected(ran.error());
    return answer;
}

// FreeXL's work in this very process, on the bytes held as a file it can open.
std::expected<std::string, readers::SandboxFailure> readHere(std::string_view bytes, const std::string& wanted,
                                                             XlsWork work) {
    const auto file = readers::MemoryFile::holding(bytes);
    if (!file) return std::unexpected(readers::SandboxFailure::NoProcess);
    return work(file->path(), wanted);
}

Reading readXlsWith(std::string_view bytes, const std::string& wanted, XlsWork inProcess) {
    Reading out;
    const std::string what = whatItIs(bytes);
    if (containerOf(bytes) != Container::CompoundFile || what != "an Excel 97-2003 workbook (.xls)") {
        out.error(0, what == "a workbook protected by a password"
                         ? "the workbook is protected by a password; save it without one and import it again"
                         : "the file is not an .xls workbook: it is " + what);
        return out;
    }
    const readers::SandboxLimits limits;
    const auto answer = inProcess ? readHere(bytes, wanted, inProcess) : readInReader(bytes, wanted, limits);
    if (!answer) {
        out.error(0, answer.error() == readers::SandboxFailure::TimedOut
                         ? "the workbook is damaged: reading it took longer than " +
                               std::to_string(limits.deadline.count() / 1000) + " seconds"
                     : answer.error() == readers::SandboxFailure::NoProcess
                         ? std::string("the .xls reader (kelvoran-xls-reader) could not be started; is it installed "
                                       "beside the quiz?")
                         : "the workbook is damaged (reading it failed)");
        return out;
    }
    RowReader rows(out);
    bool warnedOfEarlyDates = false;
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < answer->size()) {
        auto record = readers::takeXlsRecord(*answer, at);
        if (!record) {
            out.error(0, "the workbook is damaged (reading it failed)");
            return out;
        }
        switch (record->kind) {
            case XlsRecordKind::Sheets:
                names = std::move(record->texts);
                if (const auto chosen = chooseSheet(names, wanted); !chosen) {
                    out.error(0, chosen.error());
                    return out;
                }
                break;
            case XlsRecordKind::Chosen:
                if (record->number < names.size()) out.place = names[record->number];
                break;
            case XlsRecordKind::Row: {
                bool earlyDate = false;
                auto texts = rowTexts(record->texts, earlyDate);
                if (earlyDate && !warnedOfEarlyDates) {
                    warnedOfEarlyDates = true;
                    out.warning(static_cast<long>(record->number),
                                "a date before March 1900 cannot be read from an .xls workbook as the sheet shows it "
                                "(it comes out as 1900-01-01, or a day off); save the workbook as .xlsx or .ods "
                                "and import that");
                }
                if (!texts.empty()) rows.add(static_cast<long>(record->number), texts);
                break;
            }
            case XlsRecordKind::Error:
                out.error(0, record->texts.empty() ? std::string("the workbook is damaged") : record->texts[0]);
                return out;
        }
    }
    rows.finish();
    pointAtOtherSheets(out, names, out.place, wanted);
    return out;
}

}  // namespace

Reading readXls(std::string_view bytes, const std::string& sheet) { return readXlsWith(bytes, sheet, nullptr); }
Reading readXlsInProcess(std::string_view bytes, XlsWork work, const std::string& sheet) {
    return readXlsWith(bytes, sheet, work);
}

}  // namespace kelvoran::formats
