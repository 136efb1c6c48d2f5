// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program of the build and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace kelvoran::test {

struct ProcessResult {
    int exitCode = -1;   // -1: it did not end by exit (a signal), or could not be started
    std::string output;  // standard output and standard error together, as they came
};

// Runs `program` with `arguments` as they are given, no shell between, and waits for it to end.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments);

struct ProcessStreams {
    int exitCode = -1;   // as above
    std::string output;  // standard output
    std::string errors;  // standard error
};

// The same, with standard input read from the file `standardInput` and the two output streams
// kept apart.
ProcessStreams runProcessApart(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& standardInput = "/dev/null");

}  // namespace kelvoran::test
