// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's loading step: an input read in the format its content or --format says, once.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "banktool/SafeFile.h"
#include "formats/Formats.h"

namespace kelvoran::banktool {

// What to read and how: the input's path ("-" for standard input), the format --format names
// (else the content says), how its content is read, and whether a skip counts as an error.
struct Source {
    std::string input;
    std::optional<formats::Format> format;
    formats::ReadOptions reading;
    bool strict = false;
};

// The input read in its format, with what the quiz will do with it when asked.
struct Loaded {
    formats::Reading reading;
    std::optional<FileIdentity> identity;
};

// Says on standard error which format it reads an input as, and why, or why it cannot tell;
// gives the exit status when nothing could be read (1 for a file that cannot be read, 2 when
// the format must be named).
std::expected<Loaded, int> load(const Source& source, bool quizChecks);

}  // namespace kelvoran::banktool
