// SPDX-License-Identifier: GPL-3.0-or-later
// Where the running program really is: the one reading of /proc/self/exe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran::toolkit {

// The directory part of a program's path: "/usr/bin/kelvoran" gives "/usr/bin", "/kelvoran" gives "/".
std::string directoryOf(std::string_view programPath);

// The folder that holds the running program's file, its links resolved ("/usr/lib/kelvoran" for
// a /usr/bin/kelvoran that links there); none when the system does not say.
std::optional<std::string> programFolder();

}  // namespace kelvoran::toolkit
