// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML read: the multiple-choice questions the quiz can play, each other one named as skipped.
#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <expected>
#include <optional>

#include "formats/Encoding.h"
#include "formats/Formats.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }
std::string utf8(QStringView s) { return s.toString().toStdString(); }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

long lineAt(std::string_view bytes, std::size_t offset) {
    long line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) line += bytes[i] == '\n' ? 1 : 0;
    return line;
}

// ---- the file's encoding ----------------------------------------------------------------------

// Where the XML declaration's encoding name stands, when the file begins with one that has it.
struct Declared {
    std::size_t at = 0;
    std::size_t length = 0;
};
std::optional<Declared> declaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return std::nullopt;
    const auto end = bytes.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view declaration = bytes.substr(0, end);
    const auto key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t i = key + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t')) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return std::nullopt;
    const auto close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return Declared{i + 1, close - i - 1};
}

// The bytes in `from` as UTF-8; the offset of the first byte that is not, on failure (npos for an
// encoding this system does not know).
std::expected<std::string, std::size_t> convert(std::string_view bytes, const std::string& from) {
    auto converted = convertToUtf8(bytes, from);
    if (converted) return std::move(*converted);
    if (converted.error().why == Unconverted::Why::UnknownEncoding) return std::unexpected(std::string_view::npos);
    return std::unexpected(converted.error().offset);
}

// The file as UTF-8 with a declaration that says so: a UTF-16 file by its byte-order mark, any
// other by the encoding its declaration names. Gives an error when it cannot be read.
std::optional<std::string> asUtf8(std::string_view bytes, Reading& out) {
    std::string from;
    if (bytes.starts_with("\xFF\xFE")) {
        from = "UTF-16LE";
        bytes.remove_prefix(2);
    } else if (bytes.starts_with("\xFE\xFF")) {
        from = "UTF-16BE";
        bytes.remove_prefix(2);
    }
    std::string text;
    if (!from.empty()) {
        auto converted = convert(bytes, from);
        if (!converted) {
            out.error(0, "the file begins like " + from + " text but is not (it breaks off or holds a lone half)");
            return std::nullopt;
        }
        text = std::move(*converted);
    } else {
        bytes = withoutBom(bytes);
        const auto declared = declaredEncoding(bytes);
        const std::string name = declared ? folded(bytes.substr(declared->at, declared->length)) : "utf-8";
        // A declaration read as ASCII cannot be UTF-16: such a file is taken for the UTF-8 it is.
        if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name.starts_with("utf-16")) {
            text = std::string(bytes);
        } else {
            const std::string declaredName(bytes.substr(declared->at, declared->length));
            auto converted = convert(bytes, declaredName);
            if (!converted && converted.error() == std::string_view::npos) {
                out.error(1, "the file declares the encoding \"" + declaredName +
                                 "\", which this system cannot read; save it as UTF-8");
                return std::nullopt;
            }
            if (!converted) {
                out.error(lineAt(bytes, converted.error()),
                          "the file is not " + declaredName +
                              " text as its declaration says (the first byte that is not is on this line)");
                return std::nullopt;
            }
            text = std::move(*converted);
        }
    }
    // Qt reads the declaration too: it has to name what the bytes now are.
    if (const auto declared = declaredEncoding(text)) text.replace(declared->at, declared->length, "UTF-8");
    return text;
}

// ---- reading -------------------------------------------------------------------------------

// The text of the element the reader is on, as its source: the characters, and the elements in it
// written back as the HTML tags they are. A loop of its own, never one call per level, so that
// no depth of nesting can exhaust the stack.
std::string contentOf(QXmlStreamReader& xml) {
    std::string out;
    long depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                ++depth;
                out += '<';
                out += utf8(xml.name());
                for (const auto& a : xml.attributes()) {
                    out += ' ';
                    out += utf8(a.qualifiedName());
                    out += "=\"";
                    for (char c : utf8(a.value())) {
                        if (c == '"') {
                            out += "&quot;";
                        } else if (c == '&') {
                            out += "&amp;";
                        } else {
                            out += c;
                        }
                    }
                    out += '"';
                }
                out += '>';
                break;
            }
            case QXmlStreamReader::EndElement:
                if (--depth > 0) {
                    out += "</";
                    out += utf8(xml.name());
                    out += '>';
                }
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                out += utf8(xml.text());
                break;
            default:
                break;
        }
    }
    return out;
}

// The <text> inside the element the reader is on, skipping everything else in it (feedback,
// embedded files).
std::string textChild(QXmlStreamReader& xml) {
    std::string text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("text")) {
            text = contentOf(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

// A text without the indentation that all its lines share: the file's, not the text's, in a
// CDATA section indented with the XML around it.
std::string withoutCommonIndent(std::string_view text) {
    const auto lines = splitLines(text);
    std::size_t common = std::string_view::npos;
    for (const Line& l : lines) {
        const auto first = l.text.find_first_not_of(" \t");
        if (first != std::string_view::npos) common = std::min(common, first);
    }
    if (common == 0 || common == std::string_view::npos) return std::string(text);
    std::string out;
    for (const Line& l : lines) {
        out += l.text.size() > common ? l.text.substr(common) : std::string_view();
        out += '\n';
    }
    return out;
}

// A text of the file in its format: what the quiz shows, and the media file it needs if any.
struct Text {
    std::string plain;
    std::optional<std::string> media;
};
Text textIn(const std::string& source, const std::string& format) {
    if (format == "plain_text") return {std::string(trimBlanks(source)), std::nullopt};
    if (format == "markdown") {
        const std::string html = markdownToHtml(withoutCommonIndent(source));
        return {htmlToPlain(html), mediaIn(html)};
    }
    if (format == "moodle_auto_format") return {moodleAutoToPlain(trimBlanks(source)), mediaIn(source)};
    return {htmlToPlain(source), mediaIn(source)};
}

struct Choice {
    Text text;
    std::string fraction;
};

// The platform's question types in words, for the reason a question is skipped.
std::string typeInWords(const std::string& type) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {"truefalse", "true/false"},
        {"shortanswer", "short-answer"},
        {"numerical", "numerical"},
        {"essay", "essay"},
        {"matching", "matching"},
        {"randomsamatch", "random short-answer matching"},
        {"cloze", "cloze (embedded answers)"},
        {"multianswer", "cloze (embedded answers)"},
        {"description", "description"},
        {"calculated", "calculated"},
        {"calculatedsimple", "calculated"},
        {"calculatedmulti", "calculated multiple-choice"},
        {"ddwtos", "drag-and-drop into text"},
        {"ddimageortext", "drag-and-drop onto an image"},
        {"ddmarker", "drag-and-drop markers"},
        {"gapselect", "select missing words"},
        {"ordering", "ordering"},
    };
    for (const auto& [name, words] : kTypes)
        if (name == type) return std::string(words);
    return type.empty() ? std::string("untyped") : type;
}

std::string percent(double f) {
    std::string s = QString::number(f, 'g', 6).toStdString();
    return s + "%";
}

// Reads the <question> the reader is on, and takes it or says why not.
void readQuestion(QXmlStreamReader& xml, Reading& out) {
    const long start = static_cast<long>(xml.lineNumber());
    const std::string type = utf8(xml.attributes().value(QLatin1String("type")));
    std::string name;
    Text text;
    std::string single = "true";
    std::vector<Choice> choices;
    while (xml.readNextStartElement()) {
        const auto element = xml.name();
        if (element == QLatin1String("name")) {
            name = std::string(trimBlanks(htmlToPlain(textChild(xml))));
        } else if (element == QLatin1String("questiontext")) {
            const std::string format = utf8(xml.attributes().value(QLatin1String("format")));
            text = textIn(textChild(xml), format);
        } else if (element == QLatin1String("single")) {
            single = folded(trimBlanks(contentOf(xml)));
        } else if (element == QLatin1String("answer")) {
            Choice c;
            c.fraction = std::string(trimBlanks(utf8(xml.attributes().value(QLatin1String("fraction")))));
            if (c.fraction.empty()) c.fraction = "0";  // as the platform reads an answer without one
            const std::string format = utf8(xml.attributes().value(QLatin1String("format")));
            c.text = textIn(textChild(xml), format);
            choices.push_back(std::move(c));
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError() || type == "category") return;
    if (type != "multichoice") {
        const std::string words = typeInWords(type);
        const bool vowel = std::string_view("aeiou").find(words[0]) != std::string_view::npos;
        out.skip(start, name, words + " question", (vowel ? "this is an " : "this is a ") + words + " question");
        return;
    }
    if (single != "true" && single != "1") {
        out.skip(start, name, "multiple-answer question",
                 "the question allows several answers (<single> is " + single + "); the quiz takes one");
        return;
    }
    std::optional<std::string> media = text.media;
    for (const Choice& c : choices)
        if (!media) media = c.text.media;
    if (media) {
        out.skip(start, name, "question with a picture or sound",
                 "the question needs the file \"" + *media + "\", a picture, sound or video the quiz cannot show");
        return;
    }
    if (choices.size() != 4) {
        out.skip(start, name, "question without four answers",
                 "the question has " + std::to_string(choices.size()) + " answers; the quiz needs exactly four");
        return;
    }
    Question q;
    int rights = 0;
    std::optional<double> partial;
    std::optional<double> penalty;
    for (std::size_t i = 0; i < 4; ++i) {
        bool ok = false;
        const double f = QString::fromStdString(choices[i].fraction).toDouble(&ok);
        if (!ok) {
            out.error(start, (name.empty() ? "" : "question \"" + name + "\": ") + "an answer has the fraction \"" +
                                 choices[i].fraction + "\", which is no number");
            return;
        }
        if (f == 100) {
            ++rights;
            q.correct = std::to_string(i);
        } else if (f > 0) {
            partial = f;
        } else if (f < 0 && !penalty) {
            penalty = f;
        }
        q.answers[i] = choices[i].text.plain;
    }
    if (rights > 1) {
        out.skip(start, name, "question with several right answers",
                 "the question has " + std::to_string(rights) + " answers of fraction 100; the quiz takes one");
        return;
    }
    if (partial) {
        out.skip(start, name, "question with partial credit",
                 "an answer is worth " + percent(*partial) + " (partial credit); the quiz knows only right and wrong");
        return;
    }
    if (rights == 0) {
        out.error(start, (name.empty() ? "" : "question \"" + name + "\": ") +
                             "the question has no answer of fraction 100, so the quiz cannot tell the right one");
        return;
    }
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = i + 1; k < 4; ++k)
            if (foldForComparison(q.answers[i]) == foldForComparison(q.answers[k])) {
                out.skip(start, name, "question with answers that read the same",
                         "answers " + std::to_string(i + 1) + " and " + std::to_string(k + 1) + " read the same (\"" +
                             q.answers[i] + "\"): only their places would tell them apart");
                return;
            }
    if (penalty)
        out.warning(start, (name.empty() ? "" : "question \"" + name + "\": ") + "a wrong answer costs " +
                               percent(*penalty) + "; the quiz keeps no penalties, a wrong answer is worth 0");
    q.line = start;
    q.text = std::move(text.plain);
    q.title = std::move(name);
    q.qno = std::to_string(out.questions.size() + 1);
    out.questions.push_back(std::move(q));
}

}  // namespace

Reading readMoodleXml(std::string_view bytes) {
    Reading out;
    const auto text = asUtf8(bytes, out);
    if (!text) return out;
    if (auto problem = notText(*text, "Moodle XML")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    QXmlStreamReader xml(QByteArray::fromRawData(text->data(), static_cast<qsizetype>(text->size())));
    const auto line = [&] { return static_cast<long>(xml.lineNumber()); };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("quiz")) {
        if (xml.hasError())
            out.error(line(),
                      "the file is not well-formed XML (" + utf8(xml.errorString()) + "), so it is not Moodle XML");
        else
            out.error(line(),
                      "the file's first element is <" + utf8(xml.name()) + ">, not <quiz>, so it is not Moodle XML");
        return out;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("question")) {
            readQuestion(xml, out);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Whatever follows </quiz> is read too: a second root or stray text is a broken file, not a
    // part to drop without a word.
    while (!xml.hasError() && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement || (token == QXmlStreamReader::Characters && !xml.isWhitespace())) {
            out.questions.clear();
            out.error(line(),
                      "the file goes on after </quiz> ends (" +
                          (token == QXmlStreamReader::StartElement ? "another element, <" + utf8(xml.name()) + ">"
                                                                   : std::string("text")) +
                          "); an XML file has one root element");
            return out;
        }
    }
    if (xml.hasError()) {
        out.questions.clear();
        const std::string why = utf8(xml.errorString());
        if (why.find("Extra content") != std::string::npos)
            out.error(line(),
                      "the file goes on after </quiz> ends; an XML file has one root element and nothing after it");
        else
            out.error(line(), "the XML is broken here (" + why + ")");
    }
    return out;
}

}  // namespace kelvoran::formats
