// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' workbooks, written with libzip.
#include "tests/support/Workbooks.h"

#include <zip.h>

#include <charconv>
#include <stdexcept>

#include "tests/support/Fixtures.h"

namespace kelvoran::test {

namespace {

bool isNumber(const std::string& s) {
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

std::string columnName(std::size_t column) {
    std::string name;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

const std::string kXlsxTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";

std::string xlsxWorkbook(const std::vector<std::string>& names) {
    std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (std::size_t i = 0; i < names.size(); ++i)
        workbook += "<sheet name=\"" + xmlText(names[i]) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" +
                    std::to_string(i + 1) + "\"/>";
    return workbook + "</sheets></workbook>";
}

std::string xlsxRelations(std::size_t sheets) {
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < sheets; ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i + 1) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                std::to_string(i + 1) + ".xml\"/>";
    rels +=
        "<Relationship Id=\"rIdS\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>";
    return rels + "</Relationships>";
}

std::string xlsxSheet(const std::string& sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

std::string sharedStringsOf(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

const std::string kOdsType = "application/vnd.oasis.opendocument.spreadsheet";

std::string odsContent(const std::string& tables) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<office:body><office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

std::string odsArchive(const std::string& content) {
    return zipOf({{"mimetype", kOdsType},
                  {"content.xml", content},
                  {"META-INF/manifest.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                   "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"}},
                 false);
}

}  // namespace

std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts, bool stored) {
    TempDir dir;
    const std::string path = dir.file("archive.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot make a zip archive");
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("cannot add to a zip archive");
        // The mimetype of an OpenDocument file is stored, as its standard wants.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 stored || name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write a zip archive");
    return readFile(path);
}

std::string xlsxOf(const std::vector<SheetRows>& sheets) {
    std::vector<std::string> strings;
    std::vector<std::pair<std::string, std::string>> parts{{"[Content_Types].xml", kXlsxTypes}};
    std::vector<std::string> names;
    std::vector<std::string> sheetXml;
    for (const SheetRows& sheet : sheets) {
        names.push_back(sheet.name);
        std::string data;
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const std::string number = std::to_string(r + 1);
            data += "<row r=\"" + number + "\">";
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                const std::string& text = sheet.rows[r][c];
                if (text.empty()) continue;
                const std::string ref = columnName(c) + number;
                if (isNumber(text)) {
                    data += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
                } else {
                    data += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(strings.size()) + "</v></c>";
                    strings.push_back(text);
                }
            }
            data += "</row>";
        }
        sheetXml.push_back(xlsxSheet(data));
    }
    std::string items;
    for (const std::string& s : strings) items += "<si><t xml:space=\"preserve\">" + xmlText(s) + "</t></si>";
    parts.emplace_back("xl/workbook.xml", xlsxWorkbook(names));
    parts.emplace_back("xl/_rels/workbook.xml.rels", xlsxRelations(sheets.size()));
    parts.emplace_back("xl/sharedStrings.xml", sharedStringsOf(items));
    for (std::size_t i = 0; i < sheetXml.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheetXml[i]);
    return zipOf(parts);
}

std::string xlsxWithSheetXml(const std::string& sheetData, const std::string& sharedStrings,
                             const std::string& styles) {
    std::vector<std::pair<std::string, std::string>> parts{{"[Content_Types].xml", kXlsxTypes},
                                                           {"xl/workbook.xml", xlsxWorkbook({"Questions"})},
                                                           {"xl/_rels/workbook.xml.rels", xlsxRelations(1)},
                                                           {"xl/sharedStrings.xml", sharedStringsOf(sharedStrings)},
                                                           {"xl/worksheets/sheet1.xml", xlsxSheet(sheetData)}};
    if (!styles.empty()) parts.emplace_back("xl/styles.xml", styles);
    return zipOf(parts);
}

std::string odsOf(const std::vector<SheetRows>& sheets) {
    std::string tables;
    for (const SheetRows& sheet : sheets) {
        tables += "<table:table table:name=\"" + xmlText(sheet.name) + "\">";
        for (const auto& row : sheet.rows) {
            tables += "<table:table-row>";
            for (const std::string& text : row) {
                if (text.empty()) {
                    tables += "<table:table-cell/>";
                } else if (isNumber(text)) {
                    tables += "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\"><text:p>" +
                              text + "</text:p></table:table-cell>";
                } else {
                    // A line of its own is a paragraph of its own, as the office suites write it.
                    std::string paragraphs;
                    std::size_t start = 0;
                    while (true) {
                        const auto end = text.find('\n', start);
                        paragraphs += "<text:p>" + xmlText(text.substr(start, end - start)) + "</text:p>";
                        if (end == std::string::npos) break;
                        start = end + 1;
                    }
                    tables += "<table:table-cell office:value-type=\"string\">" + paragraphs + "</table:table-cell>";
                }
            }
            tables += "</table:table-row>";
        }
        tables += "</table:table>";
    }
    return odsArchive(odsContent(tables));
}

std::string odsWithTableXml(const std::string& rowsXml, const std::string& name) {
    return odsArchive(odsContent("<table:table table:name=\"" + name + "\">" + rowsXml + "</table:table>"));
}

}  // namespace kelvoran::test
