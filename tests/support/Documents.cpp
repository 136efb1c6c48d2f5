// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' documents, zip archives of a few XML parts.
#include "tests/support/Documents.h"

#include "tests/support/Workbooks.h"

namespace kelvoran::test {

const std::string kDocxNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

const std::string kOdtNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

namespace {

const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

}  // namespace

std::string docxParagraph(const std::string& runs, const std::string& properties) {
    return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + runs + "</w:p>";
}

std::string docxRun(const std::string& text, const std::string& properties) {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           xmlText(text) + "</w:t></w:r>";
}

std::string docxOf(const DocxParts& parts) {
    std::string types =
        kXml +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    std::string rels = kXml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> zip{
        {"[Content_Types].xml", ""},
        {"_rels/.rels",
         kXml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml",
         kXml + "<w:document" + kDocxNamespaces + "><w:body>" + parts.body + "<w:sectPr/></w:body></w:document>"}};
    if (!parts.styles.empty()) {
        zip.emplace_back("word/styles.xml", kXml + "<w:styles" + kDocxNamespaces + ">" + parts.styles + "</w:styles>");
        rels +=
            "<Relationship Id=\"rIdStyles\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
    }
    if (!parts.numbering.empty()) {
        zip.emplace_back("word/numbering.xml",
                         kXml + "<w:numbering" + kDocxNamespaces + ">" + parts.numbering + "</w:numbering>");
        rels +=
            "<Relationship Id=\"rIdNumbering\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
            "Target=\"numbering.xml\"/>";
    }
    zip.emplace_back("word/_rels/document.xml.rels", rels + parts.relations + "</Relationships>");
    for (const auto& other : parts.others) zip.push_back(other);
    zip[0].second = types + "</Types>";
    return zipOf(zip);
}

std::string odtOf(const OdtParts& parts) {
    std::string manifest = kXml +
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                           "<manifest:file-entry manifest:full-path=\"/\" "
                           "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>";
    std::vector<std::pair<std::string, std::string>> zip{
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"content.xml", kXml + "<office:document-content" + kOdtNamespaces + "><office:automatic-styles>" +
                            parts.automatic + "</office:automatic-styles><office:body><office:text>" + parts.body +
                            "</office:text></office:body></office:document-content>"}};
    if (!parts.styles.empty() || !parts.masters.empty())
        zip.emplace_back("styles.xml", kXml + "<office:document-styles" + kOdtNamespaces + "><office:styles>" +
                                           parts.styles + "</office:styles><office:master-styles>" + parts.masters +
                                           "</office:master-styles></office:document-styles>");
    for (const auto& other : parts.others) zip.push_back(other);
    zip.emplace_back("META-INF/manifest.xml", manifest + parts.manifest + "</manifest:manifest>");
    return zipOf(zip);
}

}  // namespace kelvoran::test
