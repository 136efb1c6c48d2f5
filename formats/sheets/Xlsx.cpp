// SPDX-License-Identifier: GPL-3.0-or-later
// Office Open XML workbooks (.xlsx): a sheet's cells as the sheet shows them, read one row at a time.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "formats/Formats.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

// Cells beyond it are no part of a question table, and would only cost memory.
constexpr std::size_t kMostColumns = 1024;
// The rows a sheet can have in the office suites.
constexpr long kMostRows = 1L << 20;

bool is(XmlPart& part, const char* name) { return part.xml().name() == QLatin1StringView(name); }

struct Sheet {
    std::string name;
    std::string relation;
};

std::expected<std::vector<Sheet>, std::string> sheetsOf(const ZipArchive& zip) {
    XmlPart part(zip, "xl/workbook.xml");
    std::vector<Sheet> sheets;
    while (part.next() != QXmlStreamReader::Invalid)
        if (part.xml().isStartElement() && is(part, "sheet"))
            sheets.push_back({part.attribute("name"), part.attribute("id")});
    if (!part.error().empty()) return std::unexpected(part.error());
    return sheets;
}

// Where each relation of the workbook points, as a path inside the archive.
std::expected<std::map<std::string, std::string>, std::string> relationsOf(const ZipArchive& zip,
                                                                           std::string* sharedStrings) {
    std::map<std::string, std::string> targets;
    if (!zip.has("xl/_rels/workbook.xml.rels")) return targets;
    XmlPart part(zip, "xl/_rels/workbook.xml.rels");
    while (part.next() != QXmlStreamReader::Invalid) {
        if (!part.xml().isStartElement() || !is(part, "Relationship")) continue;
        std::string target = part.attribute("Target");
        if (target.starts_with('/')) {
            target.erase(0, 1);
        } else {
            while (target.starts_with("./")) target.erase(0, 2);
            target = "xl/" + target;
        }
        if (part.attribute("Type").ends_with("/sharedStrings")) *sharedStrings = target;
        targets[part.attribute("Id")] = target;
    }
    if (!part.error().empty()) return std::unexpected(part.error());
    return targets;
}

// The table of shared strings: each one's text, rich-text runs joined, phonetic guides left out.
std::expected<std::vector<std::string>, std::string> sharedStringsOf(const ZipArchive& zip, const std::string& path) {
    std::vector<std::string> strings;
    if (!zip.has(path)) return strings;
    XmlPart part(zip, path);
    std::string current;
    int inText = 0;
    bool inPhonetic = false;
    CellBudget budget;
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "si")) current.clear();
            if (is(part, "t")) ++inText;
            if (is(part, "rPh")) inPhonetic = true;
        } else if (token == QXmlStreamReader::EndElement) {
            if (is(part, "si")) {
                if (!budget.take(current.size()))
                    return std::unexpected("the workbook's shared strings hold more than " +
                                           std::to_string(kMostSheetText >> 20) +
                                           " MB, far more than any bank (100,000 questions are about 20 MB)");
                strings.push_back(current);
            }
            if (is(part, "t") && inText > 0) --inText;
            if (is(part, "rPh")) inPhonetic = false;
        } else if (token == QXmlStreamReader::Characters && inText > 0 && !inPhonetic) {
            const std::string more = toUtf8(part.xml().text());
            if (!CellBudget::fitsCell(current.size(), more.size()))
                return std::unexpected("a shared string of the workbook: " + CellBudget::cellTooLong());
            current += more;
        }
    }
    if (!part.error().empty()) return std::unexpected(part.error());
    return strings;
}

// How a number format shows a number: as the general format does, or with a fixed count of
// decimals, grouped in thousands, as a percentage. Dates and other formats are shown as general.
struct NumberFormat {
    bool general = true;
    int decimals = 0;
    bool thousands = false;
    bool percent = false;
};

NumberFormat formatFromCode(std::string_view code) {
    NumberFormat f;
    std::string plain;  // the first section, without quoted texts, escapes and [colours]
    for (std::size_t i = 0; i < code.size() && code[i] != ';'; ++i) {
        const char c = code[i];
        if (c == '"') {
            const auto end = code.find('"', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '[') {
            const auto end = code.find(']', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else {
            plain += c;
        }
    }
    if (plain.find_first_of("0#") == std::string::npos || plain.find_first_of("dDmMyYhHsSeE/") != std::string::npos)
        return f;
    f.general = false;
    f.percent = plain.find('%') != std::string::npos;
    f.thousands = plain.find(',') != std::string::npos;
    if (const auto point = plain.find('.'); point != std::string::npos)
        for (std::size_t i = point + 1; i < plain.size() && (plain[i] == '0' || plain[i] == '#'); ++i) ++f.decimals;
    return f;
}

NumberFormat builtinFormat(int id) {
    switch (id) {
        case 1:
            return formatFromCode("0");
        case 2:
            return formatFromCode("0.00");
        case 3:
            return formatFromCode("#,##0");
        case 4:
            return formatFromCode("#,##0.00");
        case 9:
            return formatFromCode("0%");
        case 10:
            return formatFromCode("0.00%");
        default:
            return {};
    }
}

std::string formatted(double value, const NumberFormat& f) {
    if (f.general) return shownNumber(value);
    if (f.percent) value *= 100;
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return shownNumber(value);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", f.decimals, value);
    std::string out = text.data();
    if (out == "-0" || out.find_first_not_of("-0.") == std::string::npos) out.erase(0, out.starts_with('-') ? 1 : 0);
    if (f.thousands) {
        const std::size_t start = out.starts_with('-') ? 1 : 0;
        std::size_t end = out.find('.');
        if (end == std::string::npos) end = out.size();
        for (std::size_t at = end; at > start + 3; at -= 3) out.insert(at - 3, 1, ',');
    }
    if (f.percent) out += '%';
    return out;
}

// The number format of each cell style (a cell's s attribute), from the workbook's styles.
std::vector<NumberFormat> stylesOf(const ZipArchive& zip) {
    std::vector<NumberFormat> styles;
    if (!zip.has("xl/styles.xml")) return styles;
    XmlPart part(zip, "xl/styles.xml");
    std::map<int, NumberFormat> custom;
    bool inCellXfs = false;
    const auto number = [](const std::string& s) {
        int n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        return ec == std::errc{} && end == s.data() + s.size() ? n : -1;
    };
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "numFmt"))
                custom[number(part.attribute("numFmtId"))] = formatFromCode(part.attribute("formatCode"));
            if (is(part, "cellXfs")) inCellXfs = true;
            if (inCellXfs && is(part, "xf")) {
                const int id = number(part.attribute("numFmtId"));
                const auto found = custom.find(id);
                styles.push_back(found != custom.end() ? found->second : builtinFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && is(part, "cellXfs")) {
            inCellXfs = false;
        }
    }
    // Styles that cannot be read leave every number in the general format, as it is stored.
    return part.error().empty() ? styles : std::vector<NumberFormat>{};
}

// "BC12" names column 54 (counted from 0); none when it names no column.
std::optional<std::size_t> columnOf(std::string_view reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (char c : reference) {
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
            if (++letters > 3) return std::nullopt;
        } else {
            break;
        }
    }
    if (letters == 0) return std::nullopt;
    return column - 1;
}

// The shared string a cell's value names, if the table holds it.
const std::string* sharedString(const std::string& value, const std::vector<std::string>& strings) {
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (ec != std::errc{} || end != value.data() + value.size() || index >= strings.size()) return nullptr;
    return &strings[index];
}

// What a cell shows, from its type and its stored value.
std::string shown(const std::string& type, const std::string& value, const std::string& inlineText,
                  const std::vector<std::string>& strings, const NumberFormat& format, bool& bad) {
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
        if (ec != std::errc{} || end != value.data() + value.size() || index >= strings.size()) {
            bad = true;
            return {};
        }
        return strings[index];
    }
    if (type == "inlineStr") return inlineText;
    if (type == "b") return value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
    if (type == "str" || type == "e" || type == "d") return value;
    if (value.empty()) return {};
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc{} || end != value.data() + value.size()) return value;
    return formatted(number, format);
}

}  // namespace

Reading readXlsx(std::string_view bytes, const std::string& wanted) {
    Reading out;
    const auto fileError = [&](std::string message) {
        out.error(0, std::move(message));
        return out;
    };
    if (containerOf(bytes) != Container::Xlsx)
        return fileError("the file is not an .xlsx workbook: it is " + whatItIs(bytes));
    auto zip = ZipArchive::open(bytes);
    if (!zip) return fileError(zip.error());
    auto sheets = sheetsOf(*zip);
    if (!sheets) return fileError(sheets.error());
    std::string sharedPath = "xl/sharedStrings.xml";
    auto relations = relationsOf(*zip, &sharedPath);
    if (!relations) return fileError(relations.error());
    std::vector<std::string> names;
    for (const Sheet& s : *sheets) names.push_back(s.name);
    const auto chosen = chooseSheet(names, wanted);
    if (!chosen) return fileError(chosen.error());
    const Sheet& sheet = (*sheets)[*chosen];
    const auto target = relations->find(sheet.relation);
    if (target == relations->end() || !zip->has(target->second))
        return fileError("the workbook names the sheet \"" + sheet.name + "\" but does not hold it; is it damaged?");
    auto strings = sharedStringsOf(*zip, sharedPath);
    if (!strings) return fileError(strings.error());
    const std::vector<NumberFormat> styles = stylesOf(*zip);
    const NumberFormat general;
    out.place = sheet.name;

    RowReader rows(out);
    XmlPart part(*zip, target->second);
    std::vector<std::string> cells;
    long line = 0;
    std::size_t column = 0;
    std::string type, value, inlineText;
    std::size_t style = 0;
    bool inValue = false, inInline = false, inPhonetic = false, formula = false;
    int inText = 0;
    CellBudget budget;
    std::vector<std::size_t> unworked;  // the row's formulas without a stored value
    const auto stop = [&](std::string why) {
        out.error(line, std::move(why));
        return out;
    };
    const auto grow = [](std::string& text, const QStringView more) {
        const std::string piece = toUtf8(more);
        if (!CellBudget::fitsCell(text.size(), piece.size())) return false;
        text += piece;
        return true;
    };
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "row")) {
                const std::string r = part.attribute("r");
                long number = 0;
                const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), number);
                line = ec == std::errc{} && end == r.data() + r.size() && number > line ? number : line + 1;
                if (line > kMostRows) {
                    out.error(kMostRows,
                              "the sheet has a row past the 1,048,576 rows a sheet can have; is it damaged?");
                    return out;
                }
                cells.clear();
                unworked.clear();
                column = 0;
            } else if (is(part, "c")) {
                formula = false;
                if (const auto c = columnOf(part.attribute("r"))) column = *c;
                type = part.attribute("t");
                const std::string s = part.attribute("s");
                style = 0;
                std::from_chars(s.data(), s.data() + s.size(), style);
                value.clear();
                inlineText.clear();
            } else if (is(part, "v")) {
                inValue = true;
            } else if (is(part, "f")) {
                formula = true;
            } else if (is(part, "is")) {
                inInline = true;
            } else if (is(part, "t")) {
                ++inText;
            } else if (is(part, "rPh")) {
                inPhonetic = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (is(part, "row")) {
                rows.add(line, cells, unworked);
            } else if (is(part, "c")) {
                bool bad = false;
                // A shared string's size is counted before it is copied into the cell.
                const std::string* shared = type == "s" ? sharedString(value, *strings) : nullptr;
                if (shared != nullptr && column < kMostColumns && !budget.take(shared->size()))
                    return stop(budget.sheetTooLarge());
                std::string text =
                    shown(type, value, inlineText, *strings, style < styles.size() ? styles[style] : general, bad);
                if (bad) {
                    out.error(line, "a cell names the shared string \"" + value +
                                        "\", which the workbook does not hold; is it damaged?");
                } else if (column < kMostColumns && !text.empty()) {
                    if (shared == nullptr && !budget.take(text.size())) return stop(budget.sheetTooLarge());
                    if (cells.size() <= column) cells.resize(column + 1);
                    cells[column] = std::move(text);
                } else if (column < kMostColumns && formula && value.empty() && type != "inlineStr") {
                    unworked.push_back(column);
                }
                ++column;
            } else if (is(part, "v")) {
                inValue = false;
            } else if (is(part, "is")) {
                inInline = false;
            } else if (is(part, "t") && inText > 0) {
                --inText;
            } else if (is(part, "rPh")) {
                inPhonetic = false;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (inValue) {
                if (!grow(value, part.xml().text())) return stop(CellBudget::cellTooLong());
            } else if (inInline && inText > 0 && !inPhonetic) {
                if (!grow(inlineText, part.xml().text())) return stop(CellBudget::cellTooLong());
            }
        }
    }
    if (!part.error().empty()) {
        out.error(part.line() > 0 ? line : 0, part.error());
        return out;
    }
    rows.finish();
    pointAtOtherSheets(out, names, sheet.name, wanted);
    return out;
}

}  // namespace kelvoran::formats
