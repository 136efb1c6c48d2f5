// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the workbook readers: .xlsx and .ods of 10,000 to 1,000,000 questions read, each
// size in a process of its own so that its peak memory is its own, and how the time grows.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace {

using namespace kelvoran::formats;
using Clock = std::chrono::steady_clock;

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kelvoran-bench-sheets-" + std::to_string(getpid()) + ".zip"))
            .string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : parts) {
        const zip_int64_t index =
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    zip_close(archive);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

std::string question(long i) { return "Which of these is the answer to question number " + std::to_string(i) + "?"; }
std::string answer(long i, int k) { return "Answer " + std::string(1, static_cast<char>('A' + k)) + std::to_string(i); }

// As an office suite writes it: every text a shared string, the right answer a number.
std::string xlsxOf(long count) {
    std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c></row>";
    for (const char* h : {"Question", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Correct"})
        strings += "<si><t>" + std::string(h) + "</t></si>";
    long next = 6;
    for (long i = 0; i < count; ++i) {
        const std::string r = std::to_string(i + 2);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(next++) + "</v></c>";
        strings += "<si><t>" + question(i) + "</t></si>";
        for (int k = 0; k < 4; ++k) {
            sheet += "<c r=\"" + std::string(1, static_cast<char>('B' + k)) + r + "\" t=\"s\"><v>" +
                     std::to_string(next++) + "</v></c>";
            strings += "<si><t>" + answer(i, k) + "</t></si>";
        }
        sheet += "<c r=\"F" + r + "\"><v>" + std::to_string(i % 4 + 1) + "</v></c></row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    return zipOf({{"[Content_Types].xml", "<Types/>"},
                  {"xl/workbook.xml",
                   "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                   "<sheet name=\"Questions\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
                  {"xl/sharedStrings.xml", strings},
                  {"xl/worksheets/sheet1.xml", sheet}});
}

std::string odsCell(const std::string& text) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

std::string odsOf(long count) {
    std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Questions\"><table:table-row>";
    for (const char* h : {"Question", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Correct"}) content += odsCell(h);
    content += "</table:table-row>";
    for (long i = 0; i < count; ++i) {
        content += "<table:table-row>" + odsCell(question(i));
        for (int k = 0; k < 4; ++k) content += odsCell(answer(i, k));
        const std::string right = std::to_string(i % 4 + 1);
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" + right + "\"><text:p>" + right +
                   "</text:p></table:table-cell></table:table-row>";
    }
    content +=
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row></table:table></office:spreadsheet></office:body>"
        "</office:document-content>";
    return zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads the workbook in a child; its time to stdout through a pipe, its peak memory from wait4.
void measure(const char* kind, long count) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const bool xlsx = std::string(kind) == "xlsx";
        const std::string bytes = xlsx ? xlsxOf(count) : odsOf(count);
        const auto t = Clock::now();
        const Reading r = xlsx ? readXlsx(bytes) : readOds(bytes);
        const double ms = msSince(t);
        if (r.hasErrors() || static_cast<long>(r.questions.size()) != count) std::fprintf(stderr, "wrong reading\n");
        const std::string line = std::to_string(ms) + " " + std::to_string(bytes.size()) + "\n";
        if (::write(fds[1], line.data(), line.size()) < 0) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(fds[1]);
    char buffer[128] = {};
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    double ms = 0;
    long size = 0;
    if (got <= 0 || std::sscanf(buffer, "%lf %ld", &ms, &size) != 2) {
        std::printf("%s, %ld questions: failed\n", kind, count);
        return;
    }
    std::printf("%-4s %8ld questions (%6ld KB packed): read in %8.1f ms (%.2f us a question), peak memory %ld KB\n",
                kind, count, size / 1024, ms, 1000.0 * ms / static_cast<double>(count), usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
    if (counts.empty()) counts = {10000, 40000};
    std::printf("Workbooks read by kelvoran-bank (the time includes no building of the file)\n");
    for (const char* kind : {"xlsx", "ods"})
        for (long count : counts) measure(kind, count);
    return 0;
}
