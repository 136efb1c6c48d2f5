// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of several sizes, each measured in a process of its own so that its peak memory is its own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <vector>

namespace kelvoran::bench {

// The sizes named on the command line after the program, or `defaults` when there are none.
inline std::vector<long> sizesFrom(int argc, char** argv, std::vector<long> defaults) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    return sizes.empty() ? defaults : sizes;
}

// The peak resident memory of this process so far, in KB.
inline long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `measure(size)` for each size in a child of its own, its figures handed back through a pipe;
// nothing when a child cannot be started or gives no figures.
template <class Figures>
std::optional<std::vector<Figures>> measureApart(const std::vector<long>& sizes, Figures (*measure)(long)) {
    static_assert(std::is_trivially_copyable_v<Figures>, "figures cross the pipe as bytes");
    std::vector<Figures> figures;
    for (const long size : sizes) {
        int ends[2];
        if (pipe(ends) != 0) return std::nullopt;
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            const Figures f = measure(size);
            if (write(ends[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
            _exit(0);
        }
        close(ends[1]);
        Figures f;
        if (read(ends[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) return std::nullopt;
        close(ends[0]);
        waitpid(child, nullptr, 0);
        figures.push_back(f);
    }
    return figures;
}

// The table's first line: its title, then the sizes, one column each.
inline void printSizes(const char* title, const std::vector<long>& sizes) {
    std::printf("%-44s", title);
    for (const long size : sizes) std::printf("%16ld", size);
    std::printf("\n");
}

// The table's line of each size's peak memory (`Figures::peakKb`).
template <class Figures>
void printPeakMemory(const std::vector<Figures>& figures) {
    std::printf("%-44s", "  peak memory");
    for (const Figures& f : figures) std::printf("%13.1f MB", static_cast<double>(f.peakKb) / 1024);
    std::printf("\n");
}

}  // namespace kelvoran::bench
