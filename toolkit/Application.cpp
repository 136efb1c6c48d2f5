// SPDX-License-Identifier: GPL-3.0-or-later
// The forms an application has loaded, and where the program lives.
#include "toolkit/Application.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "toolkit/ProgramFolder.h"

namespace kelvoran::toolkit {

void Application::noteLoaded(Form& form) {
    if (std::find(m_loaded.begin(), m_loaded.end(), &form) == m_loaded.end()) m_loaded.push_back(&form);
}

void Application::noteUnloaded(Form& form) {
    std::erase(m_loaded, &form);
    if (m_loaded.empty()) lastFormUnloaded();
}

std::string executableDirectory() {
    if (auto folder = programFolder()) return std::move(*folder);
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

}  // namespace kelvoran::toolkit
