// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program around the backend: the QApplication, the backend with its icon and pointer,
// and the event loop. Its header names no Qt type, so the program's main needs no Qt header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/Application.h"

namespace kelvoran::toolkit::qt {

// Where the program's icon, pointer and alert come from: Qt resource paths or files.
struct ProgramAssets {
    std::vector<std::string> icons;  // the window icon in its sizes, as XPM files
    std::string handCursor;          // the pointing hand, an XPM file; empty or unreadable: Qt's own
    int handHotSpotX = -1;           // -1: the middle of the pointer
    int handHotSpotY = -1;
    std::string alertSound;       // a WAV file, sounded for a cue that cannot be played; empty: silence
    std::string desktopFileName;  // the desktop entry's name without ".desktop": the window's icon and app id
};

class Program {
public:
    // Qt is given the program's name alone (`programName`, as its caller names it: "kelvoran"):
    // the program reads its own command line, and none of its arguments may be taken for a Qt
    // option. Without a display the program says so on standard error, under that name, and exits
    // with status 1, rather than abort as Qt does.
    Program(const char* programName, std::string title, const ProgramAssets& assets);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    toolkit::Application& app();
    // Runs until no form is loaded; the exit code.
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kelvoran::toolkit::qt
