// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of Moodle XML and of texts made plain: reading HTML-rich files of 1,000 to 40,000
// questions (with a skipped question of another type beside each fifth), writing them back,
// and one HTML text of 10 KB to 10 MB, with the time per question or per kilobyte, which stays
// flat when the work is linear.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/Texts.h"

namespace {

using namespace kelvoran::formats;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A question as the platform exports it: CDATA HTML with entities, a paragraph of code, feedback.
std::string question(long i) {
    const std::string n = std::to_string(i);
    std::string q = "  <question type=\"multichoice\">\n    <name>\n      <text>Question " + n +
                    "</text>\n    </name>\n    <questiontext format=\"html\">\n      <text><![CDATA[<p>Qu&eacute; "
                    "r&eacute;sultat donne <b>l&rsquo;expression</b> num&eacute;ro " +
                    n + "&nbsp;?</p><pre>\n  int x = " + n +
                    ";\n  return x &lt;&lt; 2;\n</pre><p>Choisissez <i>une</i> r&eacute;ponse.</p>]]></text>\n"
                    "    </questiontext>\n    <generalfeedback format=\"html\">\n      <text><![CDATA[<p>Voir le "
                    "<a href=\"https://example.org/cours\">cours</a>.</p>]]></text>\n    </generalfeedback>\n"
                    "    <single>true</single>\n";
    for (int k = 0; k < 4; ++k) {
        q += "    <answer fraction=\"" + std::string(k == i % 4 ? "100" : "0") +
             "\" format=\"html\">\n      <text><![CDATA[<p>R&eacute;ponse <b>" + std::string(1, char('A' + k)) + n +
             "</b> &ndash; &laquo;&nbsp;" + std::to_string(i * 4 + k) +
             "&nbsp;&raquo;</p>]]></text>\n      <feedback format=\"html\"><text></text></feedback>\n    </answer>\n";
    }
    q += "  </question>\n";
    if (i % 5 == 4)
        q += "  <question type=\"truefalse\">\n    <name><text>TF " + n +
             "</text></name>\n    <questiontext format=\"html\"><text>Vrai ?</text></questiontext>\n"
             "    <answer fraction=\"100\"><text>true</text></answer>\n    <answer fraction=\"0\"><text>false</text>"
             "</answer>\n  </question>\n";
    return q;
}

std::string moodleFile(long count) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    xml.reserve(static_cast<std::size_t>(count) * 1300);
    for (long i = 0; i < count; ++i) xml += question(i);
    return xml + "</quiz>\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 40000};
    for (long count : counts) {
        const std::string xml = moodleFile(count);
        auto t = Clock::now();
        const Reading r = readMoodleXml(xml);
        const double read = msSince(t);
        if (r.hasErrors() || static_cast<long>(r.questions.size()) != count ||
            static_cast<long>(r.skipped()) != count / 5)
            std::fprintf(stderr, "the generated file did not read as made\n");
        t = Clock::now();
        const auto written = writeMoodleXml(r.questions);
        const double write = msSince(t);
        if (!written) std::fprintf(stderr, "the questions read could not be written\n");
        std::printf("Moodle XML, %6ld HTML questions (%5.1f MB): read %8.1f ms (%5.2f us a question), write %7.1f ms\n",
                    count, static_cast<double>(xml.size()) / 1e6, read, read * 1000 / static_cast<double>(count),
                    write);
    }
    for (std::size_t kb : {10, 1000, 10000}) {
        std::string html;
        while (html.size() < kb * 1000)
            html += "<p>Un <b>mot</b> &eacute;crit, &#x263A; &amp; <a href=\"x\">lien</a></p><pre>  code\n</pre>";
        auto t = Clock::now();
        const std::string plain = htmlToPlain(html);
        const double ms = msSince(t);
        std::printf("HTML made plain, %6zu KB: %8.2f ms (%5.2f us a KB)\n", kb, ms,
                    ms * 1000 / static_cast<double>(kb));
        if (plain.empty()) std::fprintf(stderr, "nothing came of the text\n");
    }
    return 0;
}
