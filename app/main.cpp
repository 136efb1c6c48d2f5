// SPDX-License-Identifier: GPL-3.0-or-later
// Kelvoran: reads the command line, chooses the bank, starts the Qt backend, shows the quiz window and runs.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "toolkit/Application.h"
#include "toolkit/qt/Program.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace {

// C streams, not iostreams: iostreams would set up the C++ locales, about 0.4 MiB of memory, in
// a program that only ever writes a few lines. True if the text was written whole.
bool say(std::FILE* to, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), to) == text.size() && std::fflush(to) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using kelvoran::app::Command;
    // The command line is read before the toolkit starts: --help and --version need no display,
    // and the toolkit is given none of the arguments, so that it takes none of them as its own.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Command command = kelvoran::app::parseCommandLine(arguments);
    switch (command.action) {
        case Command::Action::Help:
            return say(stdout, kelvoran::app::helpText()) ? 0 : 1;
        case Command::Action::Version:
            return say(stdout, kelvoran::app::versionText()) ? 0 : 1;
        case Command::Action::UsageError:
            say(stderr,
                "kelvoran: " + command.error + '\n' + kelvoran::app::usageText() + "Try 'kelvoran --help' for more.\n");
            return 2;
        case Command::Action::Play:
            break;
    }
    const std::string bank =
        command.bank ? *command.bank
                     : kelvoran::app::defaultBank(kelvoran::toolkit::executableDirectory(), KELVORAN_INSTALLED_BANK);

    kelvoran::toolkit::qt::Program program(kelvoran::app::kProgramName, std::string(kelvoran::windows::kAppTitle),
                                           {
                                               .icons = {":/kelvoran/icon16.xpm", ":/kelvoran/icon32.xpm"},
                                               .handCursor = ":/kelvoran/hand.xpm",
                                               .handHotSpotX = 12,
                                               .handHotSpotY = 1,
                                               .alertSound = ":/kelvoran/alert.wav",
                                               .desktopFileName = KELVORAN_APP_ID,
                                           });
    kelvoran::windows::CreditsWindow credits(program.app());
    kelvoran::windows::QuizWindow quiz(program.app(), bank, credits);
    quiz.show();
    return program.run();
}
