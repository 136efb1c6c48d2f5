// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument spreadsheets (.ods): a table's cells as their paragraphs show them, one row at a time.
#include <charconv>

#include "formats/Formats.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

// Cells past this column are dropped, which bounds what a cell repeated across the sheet's width
// can fill.
constexpr std::size_t kMostColumns = 1024;
// The rows a sheet can have in the office suites; a row repeated past them is a damaged file's.
constexpr long kMostRows = 1L << 20;

// Compares the local name only, whatever the namespace; inside a cell, the namespace has to be
// tested before a name is.
bool is(XmlPart& part, const char* name) { return part.xml().name() == QLatin1StringView(name); }

constexpr QLatin1StringView kTextNamespace("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A repeat count from an attribute. An empty, malformed, zero or negative value counts as 1, and
// so does a number too large for a long. The cap is one past kMostRows, so that an excessive row
// count still shows as excessive.
long repeats(const std::string& value) {
    long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // No count past a sheet's rows means anything, and a larger one would only overflow.
    return ec == std::errc{} && end == value.data() + value.size() && n > 0 ? std::min(n, kMostRows + 1) : 1;
}

}  // namespace

// Reads the content in one pass: start tags set up the state of a table, row or cell, text gathers
// in between, and end tags hand the result on, a cell to its row and a row to `rows`. A limit that
// is passed breaks out of the loop, and the error is reported after it.
Reading readOds(std::string_view bytes, const std::string& wanted) {
    Reading out;
    const auto fileError = [&](std::string message) {
        out.error(0, std::move(message));
        return out;
    };
    if (auto refused = zipRefusal(bytes)) return fileError(std::move(*refused));
    if (containerOf(bytes) != Container::Ods)
        return fileError("the file is not an .ods spreadsheet: it is " + whatItIs(bytes));
    auto zip = ZipArchive::open(bytes);
    if (!zip) return fileError(zip.error());
    // Has to come before the content is parsed, since encrypted content is not readable XML. A
    // manifest that is absent or cannot be read does not stop the import.
    if (zip->has("META-INF/manifest.xml")) {
        const auto manifest = zip->read("META-INF/manifest.xml");
        if (manifest && manifest->find("encryption-data") != std::string::npos)
            return fileError("the spreadsheet is protected by a password; save it without one and import it again");
    }

    RowReader rows(out);
    XmlPart part(*zip, "content.xml");
    std::vector<std::string> names;
    bool found = false;
    int skipping = 0;  // depth inside a table that is not the one read, or a cell's annotation
    bool inTable = false;
    long line = 0;
    long rowRepeats = 1;
    std::vector<std::string> cells;
    std::size_t column = 0;
    long cellRepeats = 1;
    bool inCell = false;
    int paragraphs = 0;
    int inParagraph = 0;
    std::string text;
    bool tooLong = false;
    CellBudget budget;
    std::string limit;                  // the limit passed, when one was
    bool formula = false;               // the cell holds a formula
    bool stored = false;                // and the value it worked out
    std::vector<std::size_t> unworked;  // the row's formulas without a stored value
    // Tests the length before the text grows. On false, `limit` is set and the caller has to leave
    // the loop.
    const auto add = [&](std::string_view more) {
        if (!CellBudget::fitsCell(text.size(), more.size())) {
            limit = CellBudget::cellTooLong();
            return false;
        }
        text += more;
        return true;
    };
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
            // Counts open elements: an annotation with one paragraph in it goes 1, 2, 1, 0, and
            // reading resumes after its own end tag.
            if (skipping > 0) {
                ++skipping;
                continue;
            }
            if (!inTable && is(part, "table")) {
                // The names of skipped tables are kept too, as the messages about other sheets
                // need them. With no sheet wanted, the first table is read.
                names.push_back(part.attribute("name"));
                if (found || (!wanted.empty() && names.back() != wanted)) {
                    skipping = 1;
                    continue;
                }
                found = inTable = true;
                out.place = names.back();
            } else if (inTable && is(part, "table-row")) {
                // Kept until the row's end tag, where the finished row is delivered that many
                // times.
                rowRepeats = repeats(part.attribute("number-rows-repeated"));
                cells.clear();
                unworked.clear();
                column = 0;
            } else if (inTable && (is(part, "table-cell") || is(part, "covered-table-cell"))) {
                cellRepeats = repeats(part.attribute("number-columns-repeated"));
                inCell = true;
                paragraphs = 0;
                text.clear();
                formula = !part.attribute("formula").empty();
                stored = !part.attribute("value-type").empty();
            } else if (inCell && part.xml().namespaceUri() != kTextNamespace) {
                // What a spreadsheet does not show in the cell: an annotation, a drawing, another
                // program's own elements.
                skipping = 1;
            } else if (inCell && is(part, "p")) {
                // The line break goes between paragraphs, not before the first: "a" and "b" give
                // "a", a line break, "b".
                if (paragraphs++ > 0 && !add("\n")) break;
                ++inParagraph;
            } else if (inParagraph > 0 && is(part, "s")) {
                // A run of blanks is written as one element with a count; without a count it is
                // one blank. The cap applies before the string is built.
                if (!add(std::string(static_cast<std::size_t>(std::min(repeats(part.attribute("c")), 1000L)), ' ')))
                    break;
            } else if (inParagraph > 0 && is(part, "tab")) {
                if (!add("\t")) break;
            } else if (inParagraph > 0 && is(part, "line-break")) {
                if (!add("\n")) break;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipping > 0) {
                --skipping;
                continue;
            }
            if (inTable && is(part, "table")) {
                inTable = false;
                // The sheet is read; the rest of the workbook is needed only for the names of
                // its other sheets, when this one had no header.
                if (rows.layout()) break;
            } else if (inTable && is(part, "table-row")) {
                const bool empty = std::ranges::all_of(cells, [](const std::string& c) { return c.empty(); });
                // A blank row only moves the line count, however often it is repeated, and blank
                // rows past the sheet's end are no error. A row with an unworked formula is not
                // blank, even when its cells are.
                if (empty && unworked.empty()) {
                    line = std::min(line + rowRepeats, kMostRows);
                    continue;
                }
                // Tested before a row is copied: with 1,048,570 lines read, a row repeated 10
                // times is refused whole.
                if (line + rowRepeats > kMostRows) {
                    tooLong = true;
                    break;
                }
                // The row's first copy was paid for cell by cell, so only the other rowRepeats - 1
                // are charged here. One kCellCost comes off because take() adds it back. A row of
                // unworked formulas alone has no cells, and subtracting there would wrap below
                // zero.
                if (rowRepeats > 1) {
                    std::size_t bytes = 0;  // the row's cells, each of which take() counts its cost too
                    for (const std::string& c : cells) bytes += c.size() + kCellCost;
                    if (!cells.empty()) bytes -= kCellCost;
                    if (!budget.take(bytes, static_cast<std::size_t>(rowRepeats - 1))) {
                        limit = budget.sheetTooLarge();
                        break;
                    }
                }
                for (long k = 0; k < rowRepeats; ++k) {
                    if (++line > kMostRows) {
                        tooLong = true;
                        break;
                    }
                    rows.add(line, cells, unworked);
                }
                if (tooLong) break;
            } else if (inCell && (is(part, "table-cell") || is(part, "covered-table-cell"))) {
                inCell = false;
                if (formula && !stored && text.empty())
                    for (long k = 0; k < cellRepeats && column + static_cast<std::size_t>(k) < kMostColumns; ++k)
                        unworked.push_back(column + static_cast<std::size_t>(k));
                // An empty cell moves the column without adding to `cells`, so trailing blanks do
                // not lengthen a row.
                if (text.empty()) {
                    column += static_cast<std::size_t>(std::min(cellRepeats, static_cast<long>(kMostColumns)));
                    continue;
                }
                // Clips the repeats to the columns left: at column 1020 a cell repeated 16,000
                // times gives 4 copies. The column may already be past the cap, where the
                // subtraction would wrap, hence the 0.
                const std::size_t copies =
                    column < kMostColumns ? std::min(static_cast<std::size_t>(cellRepeats), kMostColumns - column) : 0;
                if (!budget.take(text.size(), copies)) {
                    limit = budget.sheetTooLarge();
                    break;
                }
                for (long k = 0; k < cellRepeats && column < kMostColumns; ++k, ++column) {
                    // Fills the gap left by empty cells: text at column 0 and then at column 4
                    // makes five cells, the middle three empty.
                    if (cells.size() <= column) cells.resize(column + 1);
                    cells[column] = text;
                }
            } else if (inParagraph > 0 && is(part, "p")) {
                --inParagraph;
            }
        } else if (token == QXmlStreamReader::Characters && inParagraph > 0 && skipping == 0) {
            if (!add(toUtf8(part.xml().text()))) break;
        }
    }
    if (!limit.empty()) {
        // `line` counts the rows finished, so the row being read when the limit was passed is the
        // next one.
        out.error(line + 1, limit);
        return out;
    }
    if (!part.error().empty()) {
        out.error(line, part.error());
        return out;
    }
    if (tooLong) {
        out.error(kMostRows, "the sheet repeats a row past the 1,048,576 rows a sheet can have; is it damaged?");
        return out;
    }
    // No table matched, so chooseSheet() words the error from the names gathered on the way.
    if (!found) {
        if (const auto chosen = chooseSheet(names, wanted); !chosen) return fileError(chosen.error());
    }
    // Reached only when no limit was passed and the XML had no error; the returns above leave
    // without finish().
    rows.finish();
    pointAtOtherSheets(out, names, out.place, wanted);
    return out;
}

}  // namespace kelvoran::formats
