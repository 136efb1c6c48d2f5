// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of Moodle XML and of texts made plain: reading HTML-rich files of 1,000 to 40,000
// questions (with a skipped question of another type beside each fifth), writing them back,
// and one HTML text of 10 KB to 10 MB, with the time per question or per kilobyte, which stays
// flat when the work is linear; and files of 1 to 64 MB that declare ISO-8859-1, each read in a
// process of its own, with what decoding and reading cost in memory beyond the file itself.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Apart.h"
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

// A file of plain questions in ISO-8859-1, as an older export names it, of about `bytes`.
std::string latin1File(std::size_t bytes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<quiz>\n";
    xml.reserve(bytes + 1024);
    for (long i = 0; xml.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        xml += "<question type=\"multichoice\"><name><text>Q" + n +
               "</text></name><questiontext format=\"html\"><text>Caf\xE9 num\xE9ro " + n +
               " ?</text></questiontext>\n";
        for (int k = 0; k < 4; ++k)
            xml += "<answer fraction=\"" + std::string(k == 0 ? "100" : "0") + "\"><text>R\xE9ponse " +
                   std::string(1, char('A' + k)) + n + "</text></answer>\n";
        xml += "</question>\n";
    }
    return xml + "</quiz>\n";
}

struct Declared {
    double ms = 0;
    long fileKb = 0;
    long beyondKb = 0;  // the peak while reading, past what the process held with the file made
};

Declared readDeclared(long megabytes) {
    const std::string xml = latin1File(static_cast<std::size_t>(megabytes) << 20);
    const long before = kelvoran::bench::peakKb();
    const auto t = Clock::now();
    const Reading r = readMoodleXml(xml);
    const double ms = msSince(t);
    if (r.hasErrors() || r.questions.empty()) std::fprintf(stderr, "the ISO-8859-1 file did not read\n");
    return {ms, static_cast<long>(xml.size() >> 10), kelvoran::bench::peakKb() - before};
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
    const std::vector<long> sizes{1, 16, 64};
    const auto declared = kelvoran::bench::measureApart(sizes, readDeclared);
    if (!declared) {
        std::fprintf(stderr, "the ISO-8859-1 files could not be measured\n");
        return 1;
    }
    kelvoran::bench::printSizes("Moodle XML declaring ISO-8859-1, MB", sizes);
    std::printf("%-44s", "  read");
    for (const Declared& d : *declared) std::printf("%13.1f ms", d.ms);
    std::printf("\n%-44s", "  memory beyond the file, for each MB of it");
    for (const Declared& d : *declared)
        std::printf("%13.2f MB", static_cast<double>(d.beyondKb) / static_cast<double>(d.fileKb));
    std::printf("\n");
    return 0;
}
