// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of GIFT files of mixed question types, as a learning platform exports them: reading
// (each question taken or skipped with its reason), the check, and writing the questions taken
// as GIFT again, at several sizes, with the time per question to show that it stays linear.

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// `count` questions of eight kinds in turn: four of them multiple choice (plain, HTML, with
// penalties and feedback, missing word), and true/false, matching, short answer and numerical.
std::string mixedGift(long count) {
    std::string text = "// A course's questions\n$CATEGORY: $course$/Mixed\n\n";
    text.reserve(static_cast<std::size_t>(count) * 160);
    for (long i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "::Q" + n + "::";
        switch (i % 8) {
            case 0:
                text += "Which is the answer to question " + n + "? {=right " + n + " ~a ~b ~c}\n\n";
                break;
            case 1:
                text += "[html]<p>Which is <b>bold</b> &amp; big in " + n +
                        "?</p>{\n\t=<p>this</p>#<p>Yes</p>\n\t~<p>that</p>\n\t~b\n\t~c\n\t####<p>General</p>\n}\n\n";
                break;
            case 2:
                text +=
                    "Penalties in " + n + "? {\n\t=%100%r\n\t~%-33.33333%a#no\n\t~%-33.33333%b\n\t~%-33.33333%c\n}\n\n";
                break;
            case 3:
                text += "Grant " + n + " is {~buried =entombed ~living ~lost} in Grant's tomb.\n\n";
                break;
            case 4:
                text += "The sky is blue in " + n + ". {T\n\t#No.\n\t#Yes.\n}\n\n";
                break;
            case 5:
                text += "Match them " + n + ". {=Canada -> Ottawa =Italy -> Rome =Japan -> Tokyo}\n\n";
                break;
            case 6:
                text += "Who wrote Faust " + n + "? {=Goethe =J. W. Goethe}\n\n";
                break;
            default:
                text += "When was " + n + " born? {#1822:5}\n\n";
                break;
        }
    }
    return text;
}

struct Figures {
    double read = 0, check = 0, write = 0;
    long taken = 0, skipped = 0, peakKb = 0;
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Figures measure(long count) {
    Figures f;
    const std::string text = mixedGift(count);
    auto t = Clock::now();
    Reading r = readGift(text);
    skipUnplayable(r);
    f.read = msSince(t);
    f.taken = static_cast<long>(r.questions.size());
    f.skipped = static_cast<long>(r.skipped());
    t = Clock::now();
    checkQuiz(r.questions, false, nullptr, r.problems);
    f.check = msSince(t);
    if (r.hasErrors()) std::fprintf(stderr, "the generated file has errors\n");
    t = Clock::now();
    const auto written = writeGift(r.questions);
    f.write = msSince(t);
    if (!written) std::fprintf(stderr, "the questions taken cannot be written as GIFT\n");
    f.peakKb = kelvoran::bench::peakKb();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // "--gift N FILE" only writes the file of N questions, for timing the tool itself.
    if (argc == 4 && std::string(argv[1]) == "--gift")
        return kelvoran::test::writeFile(argv[3], mixedGift(std::atol(argv[2]))) ? 0 : 1;
    const std::vector<long> sizes = kelvoran::bench::sizesFrom(argc, argv, {10000, 40000});
    const auto measured = kelvoran::bench::measureApart(sizes, &measure);
    if (!measured) return 1;
    const std::vector<Figures>& figures = *measured;
    kelvoran::bench::printSizes("GIFT of mixed types, questions:", sizes);
    std::printf("%-44s", "  taken / skipped");
    for (const Figures& f : figures) std::printf("%9ld /%5ld", f.taken, f.skipped);
    std::printf("\n");
    const auto row = [&](const char* name, double Figures::*field) {
        std::printf("%-44s", name);
        for (const Figures& f : figures) std::printf("%13.1f ms", f.*field);
        std::printf("\n");
        std::printf("%-44s", "    per question");
        for (std::size_t i = 0; i < figures.size(); ++i)
            std::printf("%13.2f us", figures[i].*field * 1000 / static_cast<double>(sizes[i]));
        std::printf("\n");
    };
    row("  read, taking or skipping each question", &Figures::read);
    row("  check the questions taken", &Figures::check);
    row("  write them as GIFT", &Figures::write);
    kelvoran::bench::printPeakMemory(figures);
    return 0;
}
