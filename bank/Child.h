// SPDX-License-Identifier: GPL-3.0-or-later
// Running a piece of work in a child process whose crash, hang or runaway memory cannot reach us.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace kelvoran::bank {

// How a child's work can fail short of giving its answer.
enum class ChildFailure {
    Crashed,   // it died of a signal, ran out of memory or left its answer unfinished
    TimedOut,  // it had not finished by the deadline and was killed
    TooLarge,  // its answer grew beyond the limit
    NoProcess  // no child could be started
};

// A build with AddressSanitizer runs the reader several times slower; its deadline grows with it,
// so that the same bank is not damaged in one build and whole in the other.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kChildSlowdown = 4;
#else
inline constexpr int kChildSlowdown = 1;
#endif

struct ChildLimits {
    std::chrono::milliseconds deadline{5000 * kChildSlowdown};
    std::size_t maxAnswer = std::size_t{256} << 20;
    std::size_t maxMemory = std::size_t{2} << 30;  // address space, not applied under sanitizers
    // Runs the work in this very process, unguarded: for a fuzzer that must see the work's own
    // faults. An exception still becomes Crashed and an oversized answer TooLarge.
    bool inProcess = false;
};

// Runs `work` in a forked child and returns the bytes it returned. The child sees no terminal
// (its standard streams are /dev/null), so a library that complains on stderr stays quiet; it
// ends with _exit and runs no handler of ours. Blocks the caller until the answer, the child's
// end or the deadline, whichever comes first; the child is always reaped.
std::expected<std::string, ChildFailure> runInChild(const std::function<std::string()>& work,
                                                    const ChildLimits& limits = {});

}  // namespace kelvoran::bank
