// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the reader of typed lists: plain text lists of 5,000 to 100,000 questions in the
// layouts teachers mix (an answer line, a "*" on the option, options packed on one line, an
// answer key at the end), read whole, each size in a process of its own.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Apart.h"
#include "formats/documents/List.h"

namespace {

using namespace kelvoran::formats;
using Clock = std::chrono::steady_clock;

std::string listOf(long count) {
    std::string text;
    std::string key = "\nAnswer key\n";
    for (long i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        const char right = static_cast<char>('a' + i % 4);
        text += n + ". Which of these is the answer to question number " + n + "?\n";
        switch (i % 4) {
            case 0:  // an answer line
                for (int k = 0; k < 4; ++k) text += std::string(1, static_cast<char>('A' + k)) + ". Answer " + n + "\n";
                text += "Answer: " + std::string(1, static_cast<char>(right - 'a' + 'A')) + "\n\n";
                break;
            case 1:  // a star
                for (int k = 0; k < 4; ++k)
                    text += std::string(k == i % 4 ? "*" : "") + static_cast<char>('a' + k) + ") option " + n + "\n";
                text += "\n";
                break;
            case 2:  // packed on one line, the answer by its text
                text += "A. first " + n + " B. second " + n + " C. third " + n + " D. fourth " + n + "\n";
                text += "Correct answer: third " + n + "\n\n";
                break;
            default:  // in the key
                for (int k = 0; k < 4; ++k) text += std::string(1, static_cast<char>('a' + k)) + ") choice " + n + "\n";
                key += n + ". " + right + "\n";
                text += "\n";
        }
    }
    return text + key;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double read = 0;
    long taken = 0, kb = 0, peakKb = 0;
};

Figures measure(long count) {
    Figures f;
    const std::string text = listOf(count);
    f.kb = static_cast<long>(text.size() / 1024);
    const auto t = Clock::now();
    const Reading r = readList(text);
    f.read = msSince(t);
    f.taken = static_cast<long>(r.questions.size());
    if (r.hasErrors()) std::fprintf(stderr, "the generated list has errors\n");
    f.peakKb = kelvoran::bench::peakKb();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<long> sizes = kelvoran::bench::sizesFrom(argc, argv, {5000, 20000, 100000});
    const auto measured = kelvoran::bench::measureApart(sizes, &measure);
    if (!measured) return 1;
    const std::vector<Figures>& figures = *measured;
    kelvoran::bench::printSizes("Typed lists (text), questions:", sizes);
    std::printf("%-44s", "  size, KB");
    for (const Figures& f : figures) std::printf("%16ld", f.kb);
    std::printf("\n%-44s", "  questions read");
    for (const Figures& f : figures) std::printf("%16ld", f.taken);
    std::printf("\n%-44s", "  read");
    for (const Figures& f : figures) std::printf("%13.1f ms", f.read);
    std::printf("\n%-44s", "    per question");
    for (std::size_t i = 0; i < figures.size(); ++i)
        std::printf("%13.2f us", 1000.0 * figures[i].read / static_cast<double>(sizes[i]));
    std::printf("\n");
    kelvoran::bench::printPeakMemory(figures);
    return 0;
}
