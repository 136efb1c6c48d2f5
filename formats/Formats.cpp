// SPDX-License-Identifier: GPL-3.0-or-later
// The formats by name, and telling them apart by their content.
#include "formats/Formats.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "bank/Bank.h"
#include "formats/Encoding.h"
#include "formats/Texts.h"
#include "formats/documents/List.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

// The formats by name, and whether their reader takes the file as decoded text.
struct Named {
    Format format;
    std::string_view name;
    bool decodedText = false;
};
constexpr std::array kNames{Named{Format::Text, "text", true},
                            Named{Format::Csv, "csv", true},
                            Named{Format::Aiken, "aiken", true},
                            Named{Format::Gift, "gift", true},
                            Named{Format::MoodleXml, "moodle-xml"},
                            Named{Format::Sqlite, "sqlite"},
                            Named{Format::Mdb, "mdb"},
                            Named{Format::Xlsx, "xlsx"},
                            Named{Format::Ods, "ods"},
                            Named{Format::Xls, "xls"},
                            Named{Format::Docx, "docx"},
                            Named{Format::Odt, "odt"},
                            Named{Format::List, "list", true}};

// Each piece of evidence as the tool says it, and what the file is when its first bytes tell.
struct Said {
    Evidence evidence;
    std::string_view reason;
    std::string_view what = {};
};
constexpr std::array kSaid{
    Said{Evidence::SqliteHeader, "it begins like a SQLite database", "a SQLite database"},
    Said{Evidence::AccessHeader, "it begins like an Access database", "an Access database"},
    Said{Evidence::OfficeOpenXml, "it is an Office Open XML workbook"},
    Said{Evidence::OpenDocument, "it is an OpenDocument spreadsheet"},
    Said{Evidence::CompoundFile, "it is a compound file, as Excel 97-2003 workbooks are"},
    Said{Evidence::WordDocument, "it is a Word document"},
    Said{Evidence::OpenDocumentText, "it is an OpenDocument text"},
    Said{Evidence::XmlQuiz, "it is XML with a <quiz> element"},
    Said{Evidence::CsvHeader, "it has a header row naming a question, four answers and the right one"},
    Said{Evidence::AikenAnswers, "it has \"ANSWER:\" lines"},
    Said{Evidence::GiftBraces, "it has answers in braces"},
    Said{Evidence::TextMarkers, "it has answers marked \"*\" and \"-\""},
    Said{Evidence::ListQuestions, "it has numbered questions followed by lettered options"},
    Said{Evidence::CsvRows, "its lines are rows of as many fields"},
    Said{Evidence::ZipWithoutWorkbook, "it is a zip archive that holds neither a workbook nor a document"},
    Said{Evidence::NotText, "it is neither text nor a database this tool knows"},
    Said{Evidence::Empty, "it is empty"},
    Said{Evidence::NothingKnown, "nothing in it looks like any format this tool knows"},
};

// What a container holds; a container with no format of its own is no question file.
struct Contained {
    Container container;
    std::optional<Format> format;
    Evidence evidence;
};
constexpr std::array kContainers{Contained{Container::Xlsx, Format::Xlsx, Evidence::OfficeOpenXml},
                                 Contained{Container::Ods, Format::Ods, Evidence::OpenDocument},
                                 Contained{Container::CompoundFile, Format::Xls, Evidence::CompoundFile},
                                 Contained{Container::Docx, Format::Docx, Evidence::WordDocument},
                                 Contained{Container::Odt, Format::Odt, Evidence::OpenDocumentText},
                                 Contained{Container::Zip, std::nullopt, Evidence::ZipWithoutWorkbook}};

bool isTextAnswerLine(std::string_view line) {
    line = trimBlanks(line);
    return line.size() >= 2 && (line[0] == '*' || line[0] == '-') && (line[1] == ' ' || line[1] == '\t');
}

// Runs of two or more "*" or "-" lines, as the text format gives a question's answers.
std::size_t textAnswerRuns(std::string_view text) {
    std::size_t runs = 0;
    std::size_t run = 0;
    for (const Line& l : splitLines(text)) {
        if (isTextAnswerLine(l.text)) {
            if (++run == 2) ++runs;
        } else if (!trimBlanks(l.text).empty()) {
            run = 0;
        }
    }
    return runs;
}

bool looksLikeMoodleXml(std::string_view bytes) {
    using namespace std::string_view_literals;
    const std::string_view head = bytes.substr(0, 4096);
    if (head.starts_with("\xFF\xFE<\0"sv)) return head.find("<\0q\0u\0i\0z\0"sv) != std::string_view::npos;
    if (head.starts_with("\xFE\xFF\0<"sv)) return head.find("\0<\0q\0u\0i\0z"sv) != std::string_view::npos;
    return withoutBom(head).starts_with("<?xml") && head.find("<quiz") != std::string_view::npos;
}

// The signs of the formats told apart by their lines, in the order a guess names them when
// more than one is seen.
struct TextSign {
    Format format;
    Evidence evidence;
    bool (*seen)(std::string_view text, const std::vector<Line>& lines);
};
constexpr std::array kTextSigns{
    TextSign{Format::Aiken, Evidence::AikenAnswers,
             [](std::string_view, const std::vector<Line>& lines) {
                 return std::ranges::any_of(lines, [](const Line& l) { return isAikenAnswerLine(l.text); });
             }},
    TextSign{Format::Gift, Evidence::GiftBraces,
             [](std::string_view text, const std::vector<Line>&) { return looksLikeGift(text); }},
    TextSign{Format::Text, Evidence::TextMarkers,
             [](std::string_view, const std::vector<Line>& lines) {
                 return std::ranges::any_of(lines, [](const Line& l) { return isTextAnswerLine(l.text); });
             }},
};

// The format of a decoded text, told by its content.
void tellText(std::string_view decoded, Guess& guess) {
    const auto told = [&](std::optional<Format> format, Evidence evidence) {
        guess.format = format;
        guess.evidence = evidence;
    };
    if (notText(decoded, "")) return told(std::nullopt, Evidence::NotText);
    const std::string_view text = trimBlanks(withoutBom(decoded));
    if (text.empty()) return told(std::nullopt, Evidence::Empty);
    if (text.starts_with('<') && text.find("<quiz") != std::string_view::npos)
        return told(Format::MoodleXml, Evidence::XmlQuiz);
    if (looksLikeCsvHeader(text)) return told(Format::Csv, Evidence::CsvHeader);
    const auto lines = splitLines(text);
    const TextSign* seen = nullptr;
    // Numbered questions with lettered options are a list, which reads answer lines and "*" marks
    // too; the text format's "*" and "-" lines come four after a question, in runs.
    const std::size_t listed = listQuestionsIn(text);
    const bool list = listed > 0 && listed >= textAnswerRuns(text);
    static constexpr TextSign kList{Format::List, Evidence::ListQuestions, nullptr};
    if (list) {
        seen = &kList;
        guess.candidates.push_back(Format::List);
    }
    for (const TextSign& sign : kTextSigns) {
        if (list && (sign.format == Format::Aiken || sign.format == Format::Text)) continue;
        if (!sign.seen(text, lines)) continue;
        seen = seen == nullptr ? &sign : seen;
        guess.candidates.push_back(sign.format);
    }
    if (guess.candidates.size() == 1) {
        guess.candidates.clear();
        return told(seen->format, seen->evidence);
    }
    if (!guess.candidates.empty()) return told(std::nullopt, Evidence::Several);
    // A table whose header names nothing the tool knows is still a table: read as CSV, it is
    // told what its header lacks.
    if (looksLikeCsvTable(text)) return told(Format::Csv, Evidence::CsvRows);
    told(std::nullopt, Evidence::NothingKnown);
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
bool isDocument(Format format) { return format == Format::Docx || format == Format::Odt; }

bool readsDecodedText(Format format) {
    for (const Named& n : kNames)
        if (n.format == format) return n.decodedText;
    return false;
}

Guess guessFormat(std::string_view bytes, std::string_view encoding) {
    switch (bank::sniff(bytes.substr(0, bank::kHeaderBytes))) {
        case bank::Format::Sqlite:
            return {Format::Sqlite, Evidence::SqliteHeader, {}, {}};
        case bank::Format::Jet3:
        case bank::Format::Jet4:
        case bank::Format::Ace:
            return {Format::Mdb, Evidence::AccessHeader, {}, {}};
        case bank::Format::Unknown:
            break;
    }
    const Container container = containerOf(bytes);
    for (const Contained& c : kContainers)
        if (c.container == container) return {c.format, c.evidence, {}, {}};
    // XML names its own encoding: a <quiz> in Latin-1 or UTF-16 is Moodle XML all the same.
    if (looksLikeMoodleXml(bytes)) return {Format::MoodleXml, Evidence::XmlQuiz, {}, {}};
    Guess guess{std::nullopt, Evidence::Undecodable, {}, decodeText(bytes, encoding)};
    if (*guess.decoded) tellText((*guess.decoded)->text, guess);
    return guess;
}

std::string reasonOf(const Guess& guess) {
    if (guess.evidence == Evidence::Undecodable && guess.decoded && !*guess.decoded)
        return guess.decoded->error().message;
    if (guess.evidence == Evidence::Several) {
        std::string which = "it could be ";
        for (std::size_t i = 0; i < guess.candidates.size(); ++i) {
            if (i > 0) which += i + 1 == guess.candidates.size() ? " or " : ", ";
            which += nameOf(guess.candidates[i]);
        }
        return which;
    }
    for (const Said& s : kSaid)
        if (s.evidence == guess.evidence) return std::string(s.reason);
    return "nothing in it looks like any format this tool knows";
}

std::string_view whatTheFileIs(Evidence evidence) {
    for (const Said& s : kSaid)
        if (s.evidence == evidence) return s.what;
    return {};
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
        case Format::List:
            return readList(bytes);
        case Format::Xlsx:
            return readXlsx(bytes, options.sheet);
        case Format::Ods:
            return readOds(bytes, options.sheet);
        case Format::Xls:
            return readXls(bytes, options.sheet);
        case Format::Docx:
            return readDocx(bytes);
        case Format::Odt:
            return readOdt(bytes);
        case Format::Sqlite:
        case Format::Mdb:
            break;
    }
    throw std::logic_error("readAs is for formats held in a file's bytes");
}

}  // namespace

namespace {

// What the options say of a format that has no use for them.
std::vector<Problem> optionWarnings(Format format, const ReadOptions& options) {
    Reading out;
    if (!options.sheet.empty() && !isWorkbook(format))
        out.warning(0, "--sheet names a sheet of a workbook; " + std::string(nameOf(format)) + " has none");
    if (!options.encoding.empty() && (format == Format::MoodleXml || isWorkbook(format) || isDocument(format)))
        out.warning(0, "--encoding is not used: " + std::string(nameOf(format)) + " says its own encoding");
    return std::move(out.problems);
}

Reading afterWarnings(std::vector<Problem> warnings, Reading read) {
    read.problems.insert(read.problems.begin(), std::make_move_iterator(warnings.begin()),
                         std::make_move_iterator(warnings.end()));
    return read;
}

// What every reading ends with: its texts cleaned of what shows them otherwise than they read.
Reading cleaned(Reading read) {
    removeHiddenCharacters(read);
    return read;
}

// A format read as text, from its decoding: the note on how it was decoded comes first.
Reading readDecoded(Format format, std::expected<Decoded, Problem> decoded, const ReadOptions& options) {
    if (!decoded) {
        Reading read;
        read.problems.push_back(std::move(decoded.error()));
        return read;
    }
    Reading note;
    if (!decoded->note.empty()) note.warning(0, std::move(decoded->note));
    return afterWarnings(std::move(note.problems), readFormat(format, decoded->text, options));
}

}  // namespace

Reading readAs(Format format, std::string_view bytes) { return readAs(format, bytes, ReadOptions{}); }

Reading readAs(Format format, std::string_view bytes, const ReadOptions& options) {
    return cleaned(afterWarnings(optionWarnings(format, options),
                                 readsDecodedText(format)
                                     ? readDecoded(format, decodeText(bytes, options.encoding), options)
                                     : readFormat(format, bytes, options)));
}

Reading readAs(Format format, std::string_view bytes, const ReadOptions& options, Guess& guess) {
    if (!readsDecodedText(format) || !guess.decoded) return readAs(format, bytes, options);
    auto decoded = std::move(*guess.decoded);
    guess.decoded.reset();
    return cleaned(afterWarnings(optionWarnings(format, options), readDecoded(format, std::move(decoded), options)));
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
        case Format::Docx:
        case Format::Odt:
        case Format::List:
            break;
    }
    throw std::logic_error("writeAs writes text, csv, aiken, gift or moodle-xml");
}

}  // namespace kelvoran::formats
