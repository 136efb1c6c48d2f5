// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: its options, the bank it names, and the bank played when it names none.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvoran::app {

// What the command line asks for.
struct Command {
    enum class Action { Play, Help, Version, UsageError };
    Action action = Action::Play;
    std::optional<std::string> bank;  // Play: the bank given; none for the bundled one
    std::string error;                // UsageError: what is wrong, in one line
};

// Reads the arguments after the program's name. Only the program's own options are taken (toolkit
// options such as -reverse are refused like any other unknown option); "--" ends the options, so
// that `kelvoran -- -x` plays a bank named "-x". A lone "-" is a file name.
Command parseCommandLine(std::span<const std::string_view> arguments);

// The program's name, as its messages and the window system give it.
inline constexpr const char* kProgramName = "kelvoran";

// The one-line usage, the whole help text and the version line, each ending in a newline.
std::string usageText();
std::string helpText();
std::string versionText();

// The bank played when none is given, for a program living in `programDirectory` (its real
// folder, links resolved): Quiz.sqlite beside the program, as in the build folder, and otherwise
// the installed bank at `installedRelative` from there (for an install, ../../share/kelvoran/...),
// so that an install still finds it after being moved elsewhere.
std::string defaultBank(std::string_view programDirectory, std::string_view installedRelative);

}  // namespace kelvoran::app
