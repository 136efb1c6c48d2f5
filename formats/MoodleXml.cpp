// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML: the multiple-choice questions of a <quiz>, with one answer of fraction 100.
#include <QByteArray>
#include <QXmlStreamReader>
#include <optional>

#include "formats/Formats.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

// A text element's content as plain text: HTML unless its format says otherwise.
std::string plain(const std::string& text, const std::string& format) {
    if (format == "plain_text" || format == "markdown" || format == "moodle_auto_format")
        return std::string(trimBlanks(text));
    return htmlToPlain(text);
}

// Reads the <text> inside the element the reader is on, skipping everything else in it.
std::string textChild(QXmlStreamReader& xml) {
    std::string text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("text")) {
            text = utf8(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

struct Choice {
    std::string text;
    std::string fraction;
};

}  // namespace

Reading readMoodleXml(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "Moodle XML")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const std::string_view body = withoutBom(bytes);
    QXmlStreamReader xml(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    const auto line = [&] { return static_cast<long>(xml.lineNumber()); };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("quiz")) {
        if (xml.hasError())
            out.error(line(),
                      "the file is not well-formed XML (" + utf8(xml.errorString()) + "), so it is not Moodle XML");
        else
            out.error(line(), "the file's first element is <" + utf8(xml.name().toString()) +
                                  ">, not <quiz>, so it is not Moodle XML");
        return out;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("question")) {
            xml.skipCurrentElement();
            continue;
        }
        const long start = line();
        const std::string type = utf8(xml.attributes().value(QLatin1String("type")).toString());
        std::string name;
        std::string text;
        std::string single = "true";
        std::vector<Choice> choices;
        while (xml.readNextStartElement()) {
            const auto element = xml.name();
            if (element == QLatin1String("name")) {
                name = std::string(trimBlanks(textChild(xml)));
            } else if (element == QLatin1String("questiontext")) {
                const std::string format = utf8(xml.attributes().value(QLatin1String("format")).toString());
                text = plain(textChild(xml), format);
            } else if (element == QLatin1String("single")) {
                single = std::string(trimBlanks(utf8(xml.readElementText(QXmlStreamReader::SkipChildElements))));
            } else if (element == QLatin1String("answer")) {
                Choice c;
                c.fraction =
                    std::string(trimBlanks(utf8(xml.attributes().value(QLatin1String("fraction")).toString())));
                const std::string format = utf8(xml.attributes().value(QLatin1String("format")).toString());
                c.text = plain(textChild(xml), format);
                choices.push_back(std::move(c));
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError()) break;
        if (type == "category") continue;
        const std::string who = name.empty() ? "" : "question \"" + name + "\": ";
        if (type != "multichoice") {
            out.error(start, who + "this is a " +
                                 (type.empty() ? std::string("question of no type") : type + " question") +
                                 ", not multiple choice");
            continue;
        }
        if (single != "true" && single != "1") {
            out.error(start, who + "the question allows several answers (<single> is not true); the quiz takes one");
            continue;
        }
        if (choices.size() != 4) {
            out.error(start, who + "the question has " + std::to_string(choices.size()) +
                                 " answers; each question needs exactly four");
            continue;
        }
        int rights = 0;
        std::optional<std::string> partial;
        Question q;
        for (std::size_t i = 0; i < 4; ++i) {
            bool ok = false;
            const double f = QString::fromStdString(choices[i].fraction).toDouble(&ok);
            if (!ok || (f != 0 && f != 100)) {
                partial = choices[i].fraction;
                break;
            }
            if (f == 100) {
                ++rights;
                q.correct = std::to_string(i);
            }
            q.answers[i] = choices[i].text;
        }
        if (partial) {
            out.error(start, who + "an answer has the fraction \"" + *partial +
                                 "\"; the quiz knows only right (100) and wrong (0)");
            continue;
        }
        if (rights != 1) {
            out.error(start, who + (rights == 0 ? std::string("the question has no answer of fraction 100")
                                                : "the question has " + std::to_string(rights) +
                                                      " answers of fraction 100; it needs exactly one"));
            continue;
        }
        q.line = start;
        q.text = std::move(text);
        q.title = std::move(name);
        q.qno = std::to_string(out.questions.size() + 1);
        out.questions.push_back(std::move(q));
    }
    if (xml.hasError()) {
        out.questions.clear();
        out.error(line(), "the XML is broken here (" + utf8(xml.errorString()) + ")");
    }
    return out;
}

}  // namespace kelvoran::formats
