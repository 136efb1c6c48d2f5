// SPDX-License-Identifier: GPL-3.0-or-later
// Containers of workbooks: zip archives through libzip, their XML parts through QXmlStreamReader.
#include "formats/sheets/Workbook.h"

#include <zip.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "bank/Bank.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";

// A Word document names its main part's type in the package's content types: a document, a
// template, or either with macros.
bool namesWordDocument(const ZipArchive& zip) {
    if (!zip.has("[Content_Types].xml")) return false;
    const auto types = zip.read("[Content_Types].xml");
    if (!types) return false;
    for (std::string_view type :
         {"wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml",
          "ms-word.document.macroEnabled.main+xml", "ms-word.template.macroEnabledTemplate.main+xml"})
        if (types->find(type) != std::string::npos) return true;
    return false;
}

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// A name in a compound file's directory, which holds it in UTF-16.
bool namesStream(std::string_view bytes, std::string_view name) {
    std::string wide;
    for (char c : name) {
        wide += c;
        wide += '\0';
    }
    return bytes.find(wide) != std::string_view::npos;
}

std::string zipMimetype(const ZipArchive& zip) {
    if (!zip.has("mimetype")) return {};
    auto type = zip.read("mimetype");
    return type ? std::string(trimBlanks(*type)) : std::string();
}

}  // namespace

std::string toUtf8(QStringView s) { return s.toString().toStdString(); }

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : m_archive(other.m_archive) { other.m_archive = nullptr; }

ZipArchive::~ZipArchive() {
    if (m_archive) zip_discard(m_archive);
}

std::expected<ZipArchive, std::string> ZipArchive::open(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::unexpected(std::string("the zip archive cannot be opened"));
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        std::string why = zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        for (char& c : why) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::unexpected("the file is a damaged zip archive (" + why + ")");
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

bool ZipArchive::has(const std::string& name) const { return zip_name_locate(m_archive, name.c_str(), 0) >= 0; }

ZipPart::ZipPart(const ZipArchive& archive, const std::string& name) : m_name(name) {
    const zip_int64_t index = zip_name_locate(archive.m_archive, name.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0) {
        fail("the workbook has no part " + name);
    } else if (zip_stat_index(archive.m_archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        fail("the part " + name + " of the workbook is damaged");
    } else if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        fail("the workbook is protected by a password; save it without one and import it again");
    } else {
        if (st.valid & ZIP_STAT_COMP_SIZE) m_packed = static_cast<std::size_t>(st.comp_size);
        m_file = zip_fopen_index(archive.m_archive, static_cast<zip_uint64_t>(index), 0);
        if (!m_file) fail("the part " + name + " of the workbook cannot be unpacked");
    }
}

ZipPart::~ZipPart() {
    if (m_file) zip_fclose(m_file);
}

void ZipPart::fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    if (m_file) zip_fclose(m_file);
    m_file = nullptr;
}

std::size_t ZipPart::read(std::span<char> buffer) {
    if (!m_file) return 0;
    const zip_int64_t got = zip_fread(m_file, buffer.data(), buffer.size());
    if (got < 0) {
        fail("the part " + m_name + " of the workbook is damaged");
        return 0;
    }
    m_unpacked += static_cast<std::size_t>(got);
    if (m_unpacked > kMostUnpacked || (m_unpacked > kRatioFrom && m_unpacked / (m_packed + 1) > kMostRatio)) {
        fail("the part " + m_name + " of the workbook unpacks to more than " + megabytes(m_unpacked) + " (from " +
             std::to_string(m_packed) + " bytes); a workbook of questions is far smaller: is it a zip bomb?");
        return 0;
    }
    return static_cast<std::size_t>(got);
}

std::expected<std::string, std::string> ZipArchive::read(const std::string& name) const {
    ZipPart part(*this, name);
    std::string out;
    std::array<char, 65536> buffer{};
    while (const std::size_t got = part.read(buffer)) out.append(buffer.data(), got);
    if (!part.error().empty()) return std::unexpected(part.error());
    return out;
}

XmlPart::XmlPart(const ZipArchive& archive, const std::string& name) : m_part(archive, name), m_name(name) {
    m_xml.setNamespaceProcessing(true);
    if (!m_part.error().empty()) fail(m_part.error());
}

XmlPart::~XmlPart() = default;

void XmlPart::fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    m_atEnd = true;
}

bool XmlPart::refill() {
    if (m_atEnd) return false;
    std::array<char, 65536> buffer{};
    const std::size_t got = m_part.read(buffer);
    if (got == 0) {
        if (!m_part.error().empty()) fail(m_part.error());
        m_atEnd = true;
        return false;
    }
    m_xml.addData(QByteArray(buffer.data(), static_cast<qsizetype>(got)));
    return true;
}

QXmlStreamReader::TokenType XmlPart::next() {
    if (!m_error.empty()) return QXmlStreamReader::Invalid;
    while (true) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && refill()) continue;
            if (m_error.empty())
                m_error = "the part " + m_name + " of the workbook is broken XML (" + toUtf8(m_xml.errorString()) +
                          ", line " + std::to_string(m_xml.lineNumber()) + ")";
            return token;
        }
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            fail("the part " + m_name +
                 " of the workbook declares a document type or entities, which no workbook does");
            return QXmlStreamReader::Invalid;
        }
        if (token == QXmlStreamReader::EndDocument) return QXmlStreamReader::Invalid;
        return token;
    }
}

std::string XmlPart::attribute(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const QXmlStreamAttribute& a : m_xml.attributes())
        if (a.name() == wanted) return toUtf8(a.value());
    return {};
}

Container containerOf(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFile)) return Container::CompoundFile;
    if (!bytes.starts_with("PK\x03\x04") && !bytes.starts_with("PK\x05\x06")) return Container::None;
    auto zip = ZipArchive::open(bytes);
    if (!zip) return Container::Zip;
    if (zip->has("xl/workbook.xml")) return Container::Xlsx;
    const std::string type = zipMimetype(*zip);
    if (type == kOdsType || type == std::string(kOdsType) + "-template") return Container::Ods;
    if (type == kOdtType || type == std::string(kOdtType) + "-template") return Container::Odt;
    if (namesWordDocument(*zip)) return Container::Docx;
    return Container::Zip;
}

std::string whatItIs(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFile)) {
        if (namesStream(bytes, "EncryptedPackage")) return "an office file protected by a password";
        if (namesStream(bytes, "WordDocument")) return "a Word 97-2003 document";
        if (namesStream(bytes, "PowerPoint Document")) return "a PowerPoint 97-2003 presentation";
        if (namesStream(bytes, "Workbook") || namesStream(bytes, "Book")) return "an Excel 97-2003 workbook (.xls)";
        return "a compound file that holds no workbook";
    }
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
        auto zip = ZipArchive::open(bytes);
        if (!zip) return "a damaged zip archive";
        if (zip->has("xl/workbook.xml")) return "an Office Open XML workbook (.xlsx)";
        if (zip->has("word/document.xml")) return "a Word document (.docx)";
        if (zip->has("ppt/presentation.xml")) return "a PowerPoint presentation (.pptx)";
        const std::string type = zipMimetype(*zip);
        if (type.starts_with(kOdsType)) return "an OpenDocument spreadsheet (.ods)";
        if (type == kOdtType || type == std::string(kOdtType) + "-template") return "an OpenDocument text (.odt)";
        if (type.starts_with("application/vnd.oasis.opendocument."))
            return "an OpenDocument file of another kind (" + type + ")";
        return "a zip archive that holds no workbook";
    }
    switch (bank::sniff(bytes.substr(0, bank::kHeaderBytes))) {
        case bank::Format::Sqlite:
            return "a SQLite database";
        case bank::Format::Jet3:
        case bank::Format::Jet4:
        case bank::Format::Ace:
            return "an Access database";
        case bank::Format::Unknown:
            break;
    }
    const std::string_view text = trimBlanks(withoutBom(bytes));
    if (text.empty()) return "empty";
    if (text.starts_with('<')) return "XML or HTML text (save the sheet as .xlsx or .ods)";
    if (bytes.find('\0') == std::string_view::npos) return "text (a CSV file is imported with --format csv)";
    return "no workbook this tool knows";
}

std::expected<std::size_t, std::string> chooseSheet(const std::vector<std::string>& sheets, const std::string& wanted) {
    if (sheets.empty()) return std::unexpected(std::string("the workbook has no sheet"));
    if (wanted.empty()) return 0;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i] == wanted) return i;
    std::string names;
    for (std::size_t i = 0; i < sheets.size(); ++i) names += (i == 0 ? "\"" : ", \"") + sheets[i] + "\"";
    return std::unexpected("the workbook has no sheet \"" + wanted + "\"; its sheets are " + names);
}

void pointAtOtherSheets(Reading& out, const std::vector<std::string>& sheets, const std::string& read,
                        const std::string& wanted) {
    if (!wanted.empty() || !out.questions.empty() || !out.hasErrors() || sheets.size() < 2) return;
    std::string others;
    for (const std::string& s : sheets)
        if (s != read) others += (others.empty() ? "\"" : ", \"") + s + "\"";
    out.warning(0, "the sheet \"" + read + "\" was read, the first of the workbook; its others are " + others +
                       ": --sheet names the one to read");
}

std::string shownNumber(double value) {
    if (!std::isfinite(value)) return {};
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.15g", value);
    return text.data();
}

}  // namespace kelvoran::formats
