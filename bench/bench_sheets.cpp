// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the workbook readers: .xlsx and .ods of 10,000 to 200,000 questions read, each
// size in a process of its own so that its peak memory is its own, and how the time grows; then
// the cost of a workbook and of a sheet part of each kind of XML piece against their size, from
// 1 MB to 64 MB unpacked.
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

// A workbook of one sheet named "Questions" around its sheet part, and its shared strings if any.
std::string xlsxAround(const std::string& sheet, const std::string& strings = {}) {
    std::string relations =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!strings.empty())
        relations += "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    relations += "</Relationships>";
    std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Questions\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", relations}};
    if (!strings.empty()) parts.emplace_back("xl/sharedStrings.xml", strings);
    parts.emplace_back("xl/worksheets/sheet1.xml", sheet);
    return zipOf(parts);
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
    return xlsxAround(sheet, strings);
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

// Letters that pack as text does.
std::string noise(std::size_t n, unsigned seed) {
    std::string out(n, ' ');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return out;
}

// A sheet part of `megabytes` made of one kind of piece after a header row.
std::string partOf(const std::string& kind, std::size_t megabytes) {
    std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
    for (const char* h : {"Question", "A", "B", "C", "D", "Key"})
        sheet += "<c t=\"inlineStr\"><is><t>" + std::string(h) + "</t></is></c>";
    sheet += "</row>";
    const std::size_t size = megabytes << 20;
    if (kind == "one comment") sheet += "<!--" + noise(size, 1) + "-->";
    for (unsigned i = 0; sheet.size() < size; ++i) {
        if (kind == "comments") sheet += "<!-- " + noise(40, i) + " -->";
        if (kind == "instructions") sheet += "<?pi " + noise(40, i) + "?>";
        if (kind == "CDATA")
            sheet += "<row><c t=\"inlineStr\"><is><t><![CDATA[" + noise(40, i) + "]]></t></is></c></row>";
        if (kind == "attributes") sheet += "<row a=\"" + noise(20, i) + "\" b='" + noise(20, i + 7) + "'/>";
        if (kind == "whitespace") sheet += "<row/>" + std::string(40 + i % 40, ' ') + "\n";
    }
    sheet += "</sheetData></worksheet>";
    return xlsxAround(sheet);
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

// The child's work: reads the workbook in the file, and says on standard output how long it took,
// its size and what the reading gave.
int readOne(const char* path, bool xlsx) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto t = Clock::now();
    const Reading r = xlsx ? readXlsx(bytes) : readOds(bytes);
    const double ms = msSince(t);
    std::string what = std::to_string(r.questions.size()) + " questions";
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Error) {
            what = "refused: " + p.message.substr(0, 70);
            break;
        }
    // The peak of this program's own memory: wait4's figure would count what the forked parent held.
    long peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
    std::printf("%f %zu %ld %s\n", ms, bytes.size(), peak, what.c_str());
    return 0;
}

// Reads the workbook `make` gives in a child, which finds it in a file as the tool would, so that
// its peak memory is the reading's own; prints the time, the peak and what the reading gave.
template <typename Make>
void measureBytes(const std::string& label, Make make, bool xlsx) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kelvoran-bench-book-" + std::to_string(getpid()))).string();
    {
        const std::string made = make();
        std::ofstream(path, std::ios::binary) << made;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        // A fresh program, so that nothing of this one's memory counts in the child's peak.
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        ::execl(self.c_str(), self.c_str(), "--read", path.c_str(), xlsx ? "xlsx" : "ods", nullptr);
        std::_Exit(127);
    }
    ::close(fds[1]);
    char buffer[512] = {};
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::remove(path);
    double ms = 0;
    long size = 0, peak = 0;
    int used = 0;
    if (got <= 0 || std::sscanf(buffer, "%lf %ld %ld %n", &ms, &size, &peak, &used) < 3) {
        std::printf("%-34s failed\n", label.c_str());
        return;
    }
    std::string what(buffer + used);
    if (!what.empty() && what.back() == '\n') what.pop_back();
    std::printf("%-34s %7ld KB packed: %8.1f ms, peak memory %7ld KB; %s\n", label.c_str(), size / 1024, ms, peak,
                what.c_str());
}

// Questions of about 200 bytes a row of the sheet part: as many as make `megabytes` of it.
long questionsIn(std::size_t megabytes) { return static_cast<long>((megabytes << 20) / 200); }

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read") return readOne(argv[2], std::string(argv[3]) == "xlsx");
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
    if (counts.empty()) counts = {10000, 40000};
    std::printf("Workbooks read by kelvoran-bank (the time includes no building of the file)\n");
    for (const char* kind : {"xlsx", "ods"})
        for (long count : counts) measure(kind, count);
    std::printf(
        "\nThe cost against the size unpacked: a workbook of questions, and a sheet part of one kind of piece\n");
    const std::size_t sizes[] = {1, 4, 16, 64};
    for (const char* kind : {"xlsx", "ods"})
        for (std::size_t mb : sizes) {
            const bool xlsx = std::string(kind) == "xlsx";
            measureBytes(
                std::string(kind) + " of questions, " + std::to_string(mb) + " MB",
                [&] { return xlsx ? xlsxOf(questionsIn(mb)) : odsOf(questionsIn(mb)); }, xlsx);
        }
    for (const char* kind : {"one comment", "comments", "instructions", "CDATA", "attributes", "whitespace"})
        for (std::size_t mb : sizes)
            measureBytes(
                std::string(kind) + ", " + std::to_string(mb) + " MB", [&] { return partOf(kind, mb); }, true);
    return 0;
}
