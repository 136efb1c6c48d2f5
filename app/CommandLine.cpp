// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line and finding the default bank.
#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace kelvoran::app {

namespace {

Command usageError(std::string message) {
    return {.action = Command::Action::UsageError, .bank = {}, .error = std::move(message)};
}

}  // namespace

Command parseCommandLine(std::span<const std::string_view> arguments) {
    Command command;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (isOption) {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-h" || argument == "--help") {
                // Asking for help wins over anything else on the line, mistakes included.
                return {.action = Command::Action::Help, .bank = {}, .error = {}};
            } else if (argument == "--version") {
                if (command.action != Command::Action::UsageError) command.action = Command::Action::Version;
            } else if (command.action != Command::Action::UsageError) {
                command = usageError("unknown option '" + std::string(argument) + "'");
            }
            continue;
        }
        if (command.bank) {
            if (command.action != Command::Action::UsageError) command = usageError("more than one question bank");
            continue;
        }
        command.bank = std::string(argument);
    }
    if (command.action != Command::Action::Play) command.bank.reset();
    return command;
}

std::string usageText() { return "usage: kelvoran [OPTION]... [--] [QUESTION-BANK]\n"; }

std::string helpText() {
    return usageText() +
           "Plays a ten-question multiple-choice quiz from a question bank (a SQLite or Access file).\n"
           "With no bank given, plays the bank that comes with the program.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             end of the options: a bank whose name starts with '-' follows\n"
           "\n"
           "See kelvoran(1) for more.\n";
}

std::string versionText() { return "kelvoran " KELVORAN_VERSION "\n"; }

std::string defaultBank(std::string_view programDirectory, std::string_view installedRelative) {
    namespace fs = std::filesystem;
    const fs::path directory(programDirectory);
    const fs::path beside = directory / "Quiz.sqlite";
    std::error_code error;
    if (fs::is_regular_file(beside, error)) return beside.string();
    return (directory / fs::path(installedRelative)).lexically_normal().string();
}

}  // namespace kelvoran::app
