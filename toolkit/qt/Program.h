// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program around the backend: the QApplication, the backend with its icon and pointer,
// the command line left after Qt's own options, and the event loop. Its header names no Qt type,
// so the program's main needs no Qt header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/Application.h"

namespace kelvoran::toolkit::qt {

// Where the program's icon, pointer and alert come from: Qt resource paths or files.
struct ProgramAssets {
    std::vector<std::string> icons;  // the window icon in its sizes
    std::string handCursor;          // the pointing hand; empty or unreadable: Qt's own
    int handHotSpotX = -1;           // -1: the middle of the pointer
    int handHotSpotY = -1;
    std::string alertSound;  // a WAV file, sounded for a cue that cannot be played; empty: silence
};

class Program {
public:
    // `argc` and `argv` must outlive the program, as main's own do.
    Program(int& argc, char** argv, std::string title, const ProgramAssets& assets);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The arguments after the program's name, once Qt has taken the options it knows.
    const std::vector<std::string>& arguments() const;
    toolkit::Application& app();
    // Runs until no form is loaded; the exit code.
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kelvoran::toolkit::qt
