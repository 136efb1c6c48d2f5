// SPDX-License-Identifier: GPL-3.0-or-later
// The forms an application has loaded, and where the program lives.
#include "toolkit/Application.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kelvoran::toolkit {

void Application::noteLoaded(Form& form) {
    if (std::find(m_loaded.begin(), m_loaded.end(), &form) == m_loaded.end()) m_loaded.push_back(&form);
}

void Application::noteUnloaded(Form& form) {
    std::erase(m_loaded, &form);
    if (m_loaded.empty()) lastFormUnloaded();
}

std::string directoryOf(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(programPath.substr(0, slash));
}

std::string executableDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error).string();
    return directoryOf(self.string());
}

}  // namespace kelvoran::toolkit
