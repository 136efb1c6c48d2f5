// SPDX-License-Identifier: GPL-3.0-or-later
// The formats by name, and telling them apart by their content.
#include "formats/Formats.h"

#include <array>

#include "bank/Bank.h"
#include "formats/Encoding.h"
#include "formats/Texts.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

struct Named {
    Format format;
    std::string_view name;
};
constexpr std::array kNames{Named{Format::Text, "text"},
                            Named{Format::Csv, "csv"},
                            Named{Format::Aiken, "aiken"},
                            Named{Format::Gift, "gift"},
                            Named{Format::MoodleXml, "moodle-xml"},
                            Named{Format::Sqlite, "sqlite"},
                            Named{Format::Mdb, "mdb"},
                            Named{Format::Xlsx, "xlsx"},
                            Named{Format::Ods, "ods"},
                            Named{Format::Xls, "xls"}};

bool isTextAnswerLine(std::string_view line) {
    line = trimBlanks(line);
    return line.size() >= 2 && (line[0] == '*' || line[0] == '-') && (line[1] == ' ' || line[1] == '\t');
}

bool looksLikeMoodleXml(std::string_view bytes) {
    using namespace std::string_view_literals;
    const std::string_view head = bytes.substr(0, 4096);
    if (head.starts_with("\xFF\xFE<\0"sv)) return head.find("<\0q\0u\0i\0z\0"sv) != std::string_view::npos;
    if (head.starts_with("\xFE\xFF\0<"sv)) return head.find("\0<\0q\0u\0i\0z"sv) != std::string_view::npos;
    return withoutBom(head).starts_with("<?xml") && head.find("<quiz") != std::string_view::npos;
}

}  // namespace

std::string_view nameOf(Format format) {
    for (const Named& n : kNames)
        if (n.format == format) return n.name;
    return "?";
}

std::optional<Format> formatNamed(std::string_view name) {
    for (const Named& n : kNames)
        if (n.name == name) return n.format;
    return std::nullopt;
}

bool isDatabase(Format format) { return format == Format::Sqlite || format == Format::Mdb; }
bool isWorkbook(Format format) { return format == Format::Xlsx || format == Format::Ods || format == Format::Xls; }

Guess guessFormat(std::string_view bytes, std::string_view encoding) {
    switch (bank::sniff(bytes.substr(0, bank::kHeaderBytes))) {
        case bank::Format::Sqlite:
            return {Format::Sqlite, "it begins like a SQLite database"};
        case bank::Format::Jet3:
        case bank::Format::Jet4:
        case bank::Format::Ace:
            return {Format::Mdb, "it begins like an Access database"};
        case bank::Format::Unknown:
            break;
    }
    switch (containerOf(bytes)) {
        case Container::Xlsx:
            return {Format::Xlsx, "it is an Office Open XML workbook"};
        case Container::Ods:
            return {Format::Ods, "it is an OpenDocument spreadsheet"};
        case Container::CompoundFile:
            return {Format::Xls, "it is a compound file, as Excel 97-2003 workbooks are"};
        case Container::Zip:
            return {std::nullopt, "it is " + whatItIs(bytes)};
        case Container::None:
            break;
    }
    // XML names its own encoding: a <quiz> in Latin-1 or UTF-16 is Moodle XML all the same.
    if (looksLikeMoodleXml(bytes)) return {Format::MoodleXml, "it is XML with a <quiz> element"};
    const auto decoded = decodeText(bytes, encoding);
    if (!decoded) return {std::nullopt, decoded.error().message};
    if (notText(decoded->text, "")) return {std::nullopt, "it is neither text nor a database this tool knows"};
    const std::string_view text = trimBlanks(withoutBom(decoded->text));
    if (text.empty()) return {std::nullopt, "it is empty"};
    if (text.starts_with('<') && text.find("<quiz") != std::string_view::npos)
        return {Format::MoodleXml, "it is XML with a <quiz> element"};
    if (looksLikeCsvHeader(text))
        return {Format::Csv, "it has a header row naming a question, four answers and the right one"};

    bool aiken = false;
    bool markers = false;
    for (const Line& l : splitLines(text)) {
        aiken = aiken || isAikenAnswerLine(l.text);
        markers = markers || isTextAnswerLine(l.text);
    }
    const bool gift = looksLikeGift(text);
    std::vector<std::pair<Format, std::string_view>> candidates;
    if (aiken) candidates.emplace_back(Format::Aiken, "it has \"ANSWER:\" lines");
    if (gift) candidates.emplace_back(Format::Gift, "it has answers in braces");
    if (markers) candidates.emplace_back(Format::Text, "it has answers marked \"*\" and \"-\"");
    if (candidates.size() == 1) return {candidates[0].first, std::string(candidates[0].second)};
    if (candidates.empty()) {
        // A table whose header names nothing the tool knows is still a table: read as CSV, it is
        // told what its header lacks.
        if (looksLikeCsvTable(text)) return {Format::Csv, "its first lines are rows of as many fields"};
        return {std::nullopt, "nothing in it looks like any format this tool knows"};
    }
    std::string which;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        which += std::string(i == 0                       ? ""
                             : i + 1 == candidates.size() ? " or "
                                                          : ", ") +
                 std::string(nameOf(candidates[i].first));
    return {std::nullopt, "it could be " + which};
}

namespace {

Reading readFormat(Format format, std::string_view bytes, const ReadOptions& options) {
    switch (format) {
        case Format::Text:
            return readText(bytes);
        case Format::Csv:
            return readCsv(bytes);
        case Format::Aiken:
            return readAiken(bytes);
        case Format::Gift:
            return readGift(bytes);
        case Format::MoodleXml:
            return readMoodleXml(bytes);
        case Format::Xlsx:
            return readXlsx(bytes, options.sheet);
        case Format::Ods:
            return readOds(bytes, options.sheet);
        case Format::Xls:
            return readXls(bytes, options.sheet);
        case Format::Sqlite:
        case Format::Mdb:
            break;
    }
    throw std::logic_error("readAs is for formats held in a file's bytes");
}

}  // namespace

Reading readAs(Format format, std::string_view bytes) { return readAs(format, bytes, ReadOptions{}); }

Reading readAs(Format format, std::string_view bytes, const ReadOptions& options) {
    Reading out;
    if (!options.sheet.empty() && !isWorkbook(format))
        out.warning(0, "--sheet names a sheet of a workbook; " + std::string(nameOf(format)) + " has none");
    if (!options.encoding.empty() && (format == Format::MoodleXml || isWorkbook(format)))
        out.warning(0, "--encoding is not used: " + std::string(nameOf(format)) + " says its own encoding");
    Reading read;
    if (format == Format::MoodleXml || isWorkbook(format) || isDatabase(format)) {
        read = readFormat(format, bytes, options);
    } else if (auto decoded = decodeText(bytes, options.encoding); !decoded) {
        read.problems.push_back(std::move(decoded.error()));
    } else {
        if (!decoded->note.empty()) out.warning(0, decoded->note);
        read = readFormat(format, decoded->text, options);
    }
    read.problems.insert(read.problems.begin(), out.problems.begin(), out.problems.end());
    removeHiddenCharacters(read);
    return read;
}

Written writeAs(Format format, const std::vector<Question>& questions) {
    switch (format) {
        case Format::Text:
            return writeText(questions);
        case Format::Csv:
            return writeCsv(questions);
        case Format::Aiken:
            return writeAiken(questions);
        case Format::Gift:
            return writeGift(questions);
        case Format::MoodleXml:
            return writeMoodleXml(questions);
        case Format::Sqlite:
        case Format::Mdb:
        case Format::Xlsx:
        case Format::Ods:
        case Format::Xls:
            break;
    }
    throw std::logic_error("writeAs writes text, csv, aiken, gift or moodle-xml");
}

}  // namespace kelvoran::formats
