// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the bank formats: reading, checking and writing banks of many sizes, side by side,
// each size in a process of its own so that its peak memory is its own.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "banktool/Check.h"
#include "bench/Apart.h"
#include "formats/Formats.h"
#include "tests/support/Files.h"

namespace {

using namespace kelvoran::formats;
using namespace kelvoran::banktool;
using Clock = std::chrono::steady_clock;

// A text bank of `count` different questions, as a teacher would write it.
std::string textBank(long count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 90);
    for (long i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "Which of these is the answer to question number " + n + "?\n";
        for (int k = 0; k < 4; ++k)
            text += (k == i % 4 ? "* " : "- ") + std::string("Answer ") + char('A' + k) + n + "\n";
        text += "\n";
    }
    return text;
}

struct Figures {
    double read = 0, check = 0, writeBank = 0, readBank = 0, exportCsv = 0, importCsv = 0;
    long peakKb = 0;
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Figures measure(long count) {
    Figures f;
    const std::string text = textBank(count);
    auto t = Clock::now();
    Reading r = readText(text);
    f.read = msSince(t);
    t = Clock::now();
    checkQuiz(r.questions, false, nullptr, r.problems);
    f.check = msSince(t);
    if (r.hasErrors()) std::fprintf(stderr, "the generated bank has errors\n");

    const std::string bank =
        (std::filesystem::temp_directory_path() / ("kelvoran-bench-formats-" + std::to_string(getpid()) + ".sqlite"))
            .string();
    std::filesystem::remove(bank);
    kelvoran::test::writeFile(bank, "");
    t = Clock::now();
    if (!writeSqliteBank(r.questions, bank)) std::fprintf(stderr, "writing the bank failed\n");
    f.writeBank = msSince(t);
    const std::size_t rows = r.questions.size();
    r = Reading{};  // one bank in memory at a time, as in the tool
    t = Clock::now();
    Reading back = readDatabase(bank);
    f.readBank = msSince(t);
    std::filesystem::remove(bank);
    if (back.questions.size() != rows) std::fprintf(stderr, "the bank read back differs\n");

    t = Clock::now();
    const auto csv = writeCsv(back.questions);
    f.exportCsv = msSince(t);
    back = Reading{};
    t = Clock::now();
    const Reading fromCsv = readCsv(csv ? *csv : std::string());
    f.importCsv = msSince(t);
    if (fromCsv.questions.size() != rows) std::fprintf(stderr, "the CSV read back differs\n");

    f.peakKb = kelvoran::bench::peakKb();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // "--text N FILE" only writes the text bank of N questions, for timing the tool itself.
    if (argc == 4 && std::string(argv[1]) == "--text")
        return kelvoran::test::writeFile(argv[3], textBank(std::atol(argv[2]))) ? 0 : 1;
    const std::vector<long> sizes = kelvoran::bench::sizesFrom(argc, argv, {10000, 1000000});
    const auto measured = kelvoran::bench::measureApart(sizes, &measure);
    if (!measured) return 1;
    const std::vector<Figures>& figures = *measured;
    kelvoran::bench::printSizes("bank formats, questions:", sizes);
    const auto row = [&](const char* name, double Figures::*field) {
        std::printf("%-44s", name);
        for (const Figures& f : figures) std::printf("%13.1f ms", f.*field);
        std::printf("\n");
    };
    row("  read the text format", &Figures::read);
    row("  check (repeats found in one pass)", &Figures::check);
    row("  write a SQLite bank", &Figures::writeBank);
    row("  read the SQLite bank back", &Figures::readBank);
    row("  export as CSV", &Figures::exportCsv);
    row("  import the CSV", &Figures::importCsv);
    kelvoran::bench::printPeakMemory(figures);
    return 0;
}
