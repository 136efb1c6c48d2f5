// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an input whole, and writing an output so that no file is ever lost on the way.
#pragma once

#include <sys/types.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/Printable.h"

namespace kelvoran::banktool {

// Which file a path is, whatever the name: through links and other paths alike.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file name as a message shows it (see toolkit/Printable.h).
using toolkit::printable;

// Why an input is refused for its size (kLargestInput): "the file is larger than 256 MB; ...".
std::string tooLarge(std::string_view what);

// The file's bytes; "-" reads standard input, up to kLargestInput: a larger input, or one that
// never ends (/dev/zero), is refused once read that far. The error names the file and the reason.
struct Input {
    std::string bytes;                     // of a database, only the first of them
    std::optional<FileIdentity> identity;  // none for a pipe or a terminal
};
std::expected<Input, std::string> readInput(const std::string& path);

// Whether `path` is a bank: a SQLite file with a table or view QA.
bool isBank(const std::string& path);

enum class Replace {
    Banks,   // an existing output is replaced only when it is a bank
    Never,   // an existing output is never replaced
    Always,  // --force: any existing file (never the input)
};

// Writes the output at `target` by handing `fill` the path of a new, empty file beside it and
// renaming that file into place once `fill` has succeeded: a failure at any point leaves the old
// file as it was and no temporary file behind. Refuses the input itself as the output, whatever
// path names it. A link is followed, so the file behind it is replaced and the link stays.
std::expected<void, std::string> writeSafely(
    const std::string& target, const std::optional<FileIdentity>& input, Replace replace,
    const std::function<std::expected<void, std::string>(const std::string&)>& fill);

// A `fill` that writes `bytes` to the file.
std::expected<void, std::string> writeBytes(const std::string& path, const std::string& bytes);

}  // namespace kelvoran::banktool
