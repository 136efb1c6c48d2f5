// SPDX-License-Identifier: GPL-3.0-or-later
// The Moodle XML writer: a bank given back to the platform, every text in its plain_text format.
#include <algorithm>

#include "formats/Formats.h"
#include "formats/Refusals.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

// Runs of blanks made one, none at the ends.
std::string foldedBlanks(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : trimBlanks(s)) {
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// A text as XML character data that the platform shows as it stands: the markup characters as
// references, and a carriage return as one, since XML would read a bare one as a line feed.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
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
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
}

// What XML 1.0 cannot hold in any form: control characters but tab and line ends, and U+FFFE
// and U+FFFF; nor anything that is not UTF-8.
bool xmlCanHold(std::string_view text) {
    if (firstBadUtf8(text)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (c == 0xEF && text.compare(i, 3, "\xEF\xBF\xBE") == 0) return false;
        if (c == 0xEF && text.compare(i, 3, "\xEF\xBF\xBF") == 0) return false;
    }
    return true;
}

// The question's name on the platform: its title, or the start of its text on one line.
std::string nameFor(const Question& q) {
    std::string name;
    for (char c : std::string_view(q.title.empty() ? q.text : q.title))
        name += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    name = foldedBlanks(name);
    constexpr std::size_t kLongest = 60;
    if (name.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut) + "...";
    }
    return name.empty() ? "Question " + q.qno : name;
}

}  // namespace

Written writeMoodleXml(const std::vector<Question>& questions) {
    Refusals refusals("Moodle XML");
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Questions of a Kelvoran bank. -->\n<quiz>\n";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        refusals.row(q, i);
        refusals.qnoOutOfPlace();
        const auto right = refusals.rightAnswer();
        const auto texts = {std::string_view(q.text), std::string_view(q.answers[0]), std::string_view(q.answers[1]),
                            std::string_view(q.answers[2]), std::string_view(q.answers[3])};
        if (std::ranges::any_of(texts, [](std::string_view t) { return !xmlCanHold(t); }))
            refusals.refuse("a text holds a control character or bytes that are not UTF-8, which XML cannot hold");
        if (std::ranges::any_of(texts, [](std::string_view t) { return trimBlanks(t) != t; }))
            refusals.refuse("a text has blanks or line breaks at an end, which the platform takes off: export to csv");
        for (std::size_t a = 0; a < 4 && refusals.held(); ++a) {
            if (q.answers[a].empty())
                refusals.refuse("answer " + std::to_string(a + 1) + " is empty, and the platform drops it");
            for (std::size_t b = a + 1; b < 4 && refusals.held(); ++b)
                if (foldForComparison(q.answers[a]) == foldForComparison(q.answers[b]))
                    refusals.refuse("answers " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                                    " read the same, so only their places tell them apart");
        }
        if (!refusals.held()) continue;
        out += "  <question type=\"multichoice\">\n    <name>\n      <text>";
        appendEscaped(out, nameFor(q));
        out += "</text>\n    </name>\n    <questiontext format=\"plain_text\">\n      <text>";
        appendEscaped(out, q.text);
        out +=
            "</text>\n    </questiontext>\n    <defaultgrade>1</defaultgrade>\n    <penalty>0</penalty>\n"
            "    <single>true</single>\n    <shuffleanswers>0</shuffleanswers>\n"
            "    <answernumbering>ABCD</answernumbering>\n";
        for (std::size_t a = 0; a < 4; ++a) {
            out += static_cast<int>(a) == *right ? "    <answer fraction=\"100\" format=\"plain_text\">\n      <text>"
                                                 : "    <answer fraction=\"0\" format=\"plain_text\">\n      <text>";
            appendEscaped(out, q.answers[a]);
            out += "</text>\n    </answer>\n";
        }
        out += "  </question>\n";
    }
    out += "</quiz>\n";
    return refusals.result(std::move(out));
}

}  // namespace kelvoran::formats
