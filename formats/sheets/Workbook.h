// SPDX-License-Identifier: GPL-3.0-or-later
// What the workbook readers share: telling containers apart, a zip archive read within limits,
// an XML part of it read piece by piece, and the choice of a sheet.
#pragma once

#include <QXmlStreamReader>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Question.h"

struct zip;
struct zip_file;

namespace kelvoran::formats {

enum class Container {
    None,          // no container: text, or a database
    Zip,           // a zip archive that holds neither a workbook nor a document
    Xlsx,          // a zip holding xl/workbook.xml
    Ods,           // a zip whose mimetype says OpenDocument spreadsheet
    Docx,          // a zip whose content types name a Word document's main part
    Odt,           // a zip whose mimetype says OpenDocument text
    CompoundFile,  // Microsoft's compound file: an Excel 97-2003 workbook, or a password-protected .xlsx
};
Container containerOf(std::string_view bytes);

// What a file is, in a few words, for the message that it is not the workbook it was taken for.
std::string whatItIs(std::string_view bytes);

// Why a zip archive cannot be opened (a damaged one, or one past the limits below); none when the
// bytes are no zip archive or it opens.
std::optional<std::string> zipRefusal(std::string_view bytes);

// Limits that no workbook a teacher has comes near, and that keep a zip bomb from filling the
// memory or the disk: what one part of the archive may unpack to (as much as any input may hold),
// and how much larger than its packed bytes a part of more than a few megabytes may grow.
inline constexpr std::size_t kMostUnpacked = std::size_t{256} << 20;  // 256 MiB
inline constexpr std::size_t kMostRatio = 250;
inline constexpr std::size_t kRatioFrom = std::size_t{4} << 20;
// What a zip's central directory may hold, checked before any of it is read: a workbook has a few
// dozen parts, a few hundred with its pictures.
inline constexpr std::size_t kMostEntries = 10'000;
inline constexpr std::size_t kMostDirectory = std::size_t{4} << 20;
// What one piece of a part's XML may be (a tag with its attributes, a text, a CDATA section), how
// many attributes one element may have and how deep elements may nest: far past any workbook,
// and what keeps the parser's work in proportion to the part's size.
inline constexpr std::size_t kMostToken = std::size_t{16} << 20;
inline constexpr std::size_t kMostAttributes = 512;
inline constexpr int kMostDepth = 256;

// What the cells of a sheet may hold, counted before anything is copied: one cell's text (a
// spreadsheet's cell holds at most 32,767 characters), and all that the sheet's cells make,
// repeated rows and cells and shared strings included, each cell costing a little beyond its text.
inline constexpr std::size_t kMostCellText = std::size_t{128} << 10;
inline constexpr std::size_t kMostSheetText = std::size_t{128} << 20;
inline constexpr std::size_t kCellCost = 32;

// The count against those limits, kept while a sheet is read.
class CellBudget {
public:
    // Whether a text of `bytes` may grow by `more`; false past a cell's limit.
    static bool fitsCell(std::size_t bytes, std::size_t more) { return bytes + more <= kMostCellText; }
    static std::string cellTooLong();
    // Counts `copies` cells of `bytes` each; false once the sheet is past its limit.
    bool take(std::size_t bytes, std::size_t copies = 1);
    std::string sheetTooLarge() const;

private:
    std::size_t m_used = 0;
};

// A zip archive held in memory (the bytes must outlive it).
class ZipArchive {
public:
    static std::expected<ZipArchive, std::string> open(std::string_view bytes);
    ZipArchive(ZipArchive&&) noexcept;
    ~ZipArchive();

    bool has(const std::string& name) const;
    // A whole part, within the limits; the error says why not.
    std::expected<std::string, std::string> read(const std::string& name) const;

private:
    friend class ZipPart;
    explicit ZipArchive(struct zip* archive) : m_archive(archive) {}
    struct zip* m_archive;
};

// One part of an archive, unpacked piece by piece within the limits: the one way a part is opened.
class ZipPart {
public:
    ZipPart(const ZipArchive& archive, const std::string& name);
    ~ZipPart();
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;

    // The next piece of the part into `buffer`, as many bytes as it gave: 0 at its end, or when
    // it cannot go on (then `error` says why).
    std::size_t read(std::span<char> buffer);
    const std::string& error() const { return m_error; }

private:
    void fail(std::string why);

    struct zip_file* m_file = nullptr;
    std::string m_name;
    std::size_t m_packed = 0;
    std::size_t m_unpacked = 0;
    std::string m_error;
};

// An XML part of an archive read as it is unpacked, so that a sheet of a million rows never
// sits in memory whole. A document type is refused: no workbook has one, and refusing it means
// no entity is ever expanded. Comments and processing instructions are dropped before the parser
// sees them, and the parser is handed only whole pieces (a tag, a text, a CDATA section): handed
// the beginning of one, it would read it again from its start with every further piece.
class XmlPart {
public:
    XmlPart(const ZipArchive& archive, const std::string& name);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // The next token, or Invalid at the end, when the part is broken or a limit is passed.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader& xml() { return m_xml; }
    // Why reading stopped short, with the part's line: empty when the part ended well.
    const std::string& error() const { return m_error; }
    long line() const { return static_cast<long>(m_xml.lineNumber()); }

    // The attribute of the current element by its local name, whatever its prefix.
    std::string attribute(std::string_view name) const;

    // The bytes handed to the parser so far, and how many of the part's bytes were unpacked: the
    // parser's work is in proportion to the first, which is never more than the second.
    std::size_t handed() const { return m_handed; }
    std::size_t unpacked() const { return m_unpacked; }

private:
    struct Filter;
    bool refill();
    void fail(std::string why);

    QXmlStreamReader m_xml;
    ZipPart m_part;
    std::unique_ptr<Filter> m_filter;
    std::size_t m_handed = 0;
    std::size_t m_unpacked = 0;
    std::string m_name;
    bool m_atEnd = false;
    std::string m_error;
};

std::string toUtf8(QStringView s);

// The sheet that `wanted` names, or the first; the error lists the sheets there are.
std::expected<std::size_t, std::string> chooseSheet(const std::vector<std::string>& sheets, const std::string& wanted);

// When the sheet read has no header and the workbook has other sheets, a line that names them.
void pointAtOtherSheets(Reading& out, const std::vector<std::string>& sheets, const std::string& read,
                        const std::string& wanted);

// A number as a sheet shows it in its general format: "3", not "3.0"; "0.5"; "2.6", not 2.6000000000000001.
std::string shownNumber(double value);

}  // namespace kelvoran::formats
