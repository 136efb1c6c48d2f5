// SPDX-License-Identifier: GPL-3.0-or-later
// Where the running program really is, read from /proc/self/exe.
#include "toolkit/ProgramFolder.h"

#include <filesystem>

namespace kelvoran::toolkit {

std::string directoryOf(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(programPath.substr(0, slash));
}

std::optional<std::string> programFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return directoryOf(self.string());
}

}  // namespace kelvoran::toolkit
