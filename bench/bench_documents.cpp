// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the document readers: .docx and .odt of 5,000 to 20,000 questions (a numbered
// question, its four options lettered by the word processor, the right one highlighted) turned
// into a Document, then imported whole, each size in a process of its own.
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Apart.h"
#include "formats/Formats.h"
#include "formats/documents/Documents.h"

namespace {

using namespace kelvoran::formats;
using Clock = std::chrono::steady_clock;

// A zip archive of these parts, written in memory.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts) {
        const zip_int64_t index = zip_file_add(
            archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    zip_close(archive);
    std::string out;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(static_cast<std::size_t>(st.size));
        zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

std::string question(long i) { return "Which of these is the answer to question number " + std::to_string(i) + "?"; }
std::string option(long i, int k) { return "Answer " + std::string(1, static_cast<char>('A' + k)) + std::to_string(i); }

std::string docxParagraph(const std::string& text, int level, bool marked) {
    return "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
           "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r>" +
           (marked ? "<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>" : "") + "<w:t>" + text + "</w:t></w:r></w:p>";
}

std::string docxOf(long count) {
    const std::string ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    std::string body = "<w:document " + ns + "><w:body>";
    for (long i = 0; i < count; ++i) {
        body += docxParagraph(question(i), 0, false);
        for (int k = 0; k < 4; ++k) body += docxParagraph(option(i, k), 1, k == i % 4);
        body += "<w:p/>";
    }
    body += "</w:body></w:document>";
    return zipOf(
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
          "PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
         {"word/document.xml", body},
         {"word/styles.xml", "<w:styles " + ns +
                                 "><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
                                 "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
                                 "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:basedOn "
                                 "w:val=\"Normal\"/></w:style></w:styles>"},
         {"word/numbering.xml",
          "<w:numbering " + ns +
              "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
              "w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/>"
              "<w:numFmt w:val=\"upperLetter\"/><w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum><w:num "
              "w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"}});
}

std::string odtOf(long count) {
    std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"><office:automatic-styles>"
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:background-color=\"#ffff00\"/>"
        "</style:style><text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" "
        "style:num-format=\"1\" style:num-suffix=\".\"/><text:list-level-style-number text:level=\"2\" "
        "style:num-format=\"A\" style:num-suffix=\")\"/></text:list-style></office:automatic-styles><office:body>"
        "<office:text><text:list text:style-name=\"L1\">";
    for (long i = 0; i < count; ++i) {
        content += "<text:list-item><text:p>" + question(i) + "</text:p><text:list>";
        for (int k = 0; k < 4; ++k)
            content +=
                "<text:list-item><text:p>" +
                (k == i % 4 ? "<text:span text:style-name=\"T1\">" + option(i, k) + "</text:span>" : option(i, k)) +
                "</text:p></text:list-item>";
        content += "</text:list></text:list-item>";
    }
    content += "</text:list></office:text></office:body></office:document-content>";
    return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double document = 0, import = 0;
    long paragraphs = 0, taken = 0, kb = 0, peakKb = 0;
};

template <bool Docx>
Figures measure(long count) {
    Figures f;
    const std::string bytes = Docx ? docxOf(count) : odtOf(count);
    f.kb = static_cast<long>(bytes.size() / 1024);
    auto t = Clock::now();
    const auto document = Docx ? documents::readDocxDocument(bytes) : documents::readOdtDocument(bytes);
    f.document = msSince(t);
    if (!document) {
        std::fprintf(stderr, "the generated document is refused: %s\n", document.error().c_str());
        return f;
    }
    f.paragraphs = static_cast<long>(document->blocks.size());
    t = Clock::now();
    const Reading r = readAs(Docx ? Format::Docx : Format::Odt, bytes);
    f.import = msSince(t);
    f.taken = static_cast<long>(r.questions.size());
    f.peakKb = kelvoran::bench::peakKb();
    return f;
}

void report(const char* title, const std::vector<long>& sizes, const std::vector<Figures>& figures) {
    kelvoran::bench::printSizes(title, sizes);
    const auto counts = [&](const char* name, long Figures::*field) {
        std::printf("%-44s", name);
        for (const Figures& f : figures) std::printf("%16ld", f.*field);
        std::printf("\n");
    };
    counts("  packed size, KB", &Figures::kb);
    counts("  paragraphs", &Figures::paragraphs);
    counts("  questions imported", &Figures::taken);
    const auto row = [&](const char* name, double Figures::*field) {
        std::printf("%-44s", name);
        for (const Figures& f : figures) std::printf("%13.1f ms", f.*field);
        std::printf("\n");
        std::printf("%-44s", "    per question");
        for (std::size_t i = 0; i < figures.size(); ++i)
            std::printf("%13.2f us", figures[i].*field * 1000 / static_cast<double>(sizes[i]));
        std::printf("\n");
    };
    row("  turned into a Document", &Figures::document);
    row("  imported (the Document, then its questions)", &Figures::import);
    kelvoran::bench::printPeakMemory(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<long> sizes = kelvoran::bench::sizesFrom(argc, argv, {5000, 20000});
    const auto docx = kelvoran::bench::measureApart(sizes, &measure<true>);
    const auto odt = kelvoran::bench::measureApart(sizes, &measure<false>);
    if (!docx || !odt) return 1;
    report("Documents of numbered questions, .docx:", sizes, *docx);
    report("Documents of numbered questions, .odt:", sizes, *odt);
    return 0;
}
