// SPDX-License-Identifier: GPL-3.0-or-later
// Running a program of ours whose crash, hang or runaway output cannot reach the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::readers {

// How a sandboxed program can fail short of giving its whole answer.
enum class SandboxFailure {
    Crashed,   // it died of a signal, ran out of memory, or ended without success
    TimedOut,  // it had not finished by the deadline and was killed
    TooLarge,  // its answer grew beyond the limit
    Refused,   // the caller's consumer refused what it wrote: no answer of ours
    NoProcess  // it could not be started
};

// A build with AddressSanitizer runs the reader several times slower; its deadline grows with it,
// so that the same bank is not damaged in one build and whole in the other.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSandboxSlowdown = 4;
#else
inline constexpr int kSandboxSlowdown = 1;
#endif

// Where a sandboxed program finds the file it is given: its only input, opened by the program
// that started it.
inline constexpr int kInputFile = 3;

struct SandboxLimits {
    std::chrono::milliseconds deadline{5000 * kSandboxSlowdown};
    std::size_t maxAnswer = std::size_t{256} << 20;
    std::size_t maxMemory = std::size_t{2} << 30;  // address space, not applied under sanitizers
};

// Whether this build runs under AddressSanitizer, which reserves far more address space than any
// cap that would mean something.
bool sanitized();

// Starts `program` with `arguments` as a fresh process (posix_spawn: nothing of the caller's
// threads or locks comes along) in a process group of its own, with an empty environment, its
// standard input on /dev/null, its standard error on /dev/null (on the caller's own while
// KELVORAN_DEBUG is set: the readers' debug output) and no other file of the caller open but
// `input`, which it finds as its file descriptor 3 (kInputFile), and hands
// what it writes on its standard output to `consume` as it comes; `consume` returns false to
// refuse it. Blocks until the program ends, the deadline passes or the answer grows past its
// limit, whichever comes first: one deadline for the whole run, whether or not the program still
// writes. Its whole process group is then killed, and the program always reaped. It succeeds only
// when the program exits with status 0.
std::expected<void, SandboxFailure> runSandboxed(const std::string& program, const std::vector<std::string>& arguments,
                                                 const SandboxLimits& limits,
                                                 const std::function<bool(std::string_view)>& consume, int input = -1);

// The program of ours named `name` (a reader that runs in the sandbox), found as the cues are,
// relative to the running program: beside it (the quiz in its program folder, and everything in
// the build folder's top), in the program folder seen from the folder of commands (the bank
// tool), or one folder up (the build folder's programs and tests in their subfolders).
std::optional<std::string> programOfOurs(std::string_view name);

// For the sandboxed program: writes all of `bytes` on its standard output, its answer.
bool writeAnswer(std::string_view bytes);

}  // namespace kelvoran::readers
