// SPDX-License-Identifier: GPL-3.0-or-later
// Kelvoran: chooses the bank, starts the Qt backend, shows the quiz window and runs.
#include <iostream>
#include <string>

#include "toolkit/qt/Program.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

int main(int argc, char** argv) {
    kelvoran::toolkit::qt::Program program(argc, argv, std::string(kelvoran::windows::kAppTitle),
                                           {
                                               .icons = {":/kelvoran/icon16.xpm", ":/kelvoran/icon32.xpm"},
                                               .handCursor = ":/kelvoran/hand.xpm",
                                               .handHotSpotX = 12,
                                               .handHotSpotY = 1,
                                               .alertSound = ":/kelvoran/alert.wav",
                                           });
    // One optional argument: the bank to play. Qt has already taken its own options.
    const auto& arguments = program.arguments();
    if (arguments.size() > 1) {
        std::cerr << "usage: kelvoran [QUESTION-BANK.sqlite]\n";
        return 2;
    }
    const std::string bank = arguments.empty() ? std::string(KELVORAN_DEFAULT_BANK) : arguments.front();

    kelvoran::windows::Tarnwick credits(program.app());
    kelvoran::windows::QuizWindow quiz(program.app(), bank, credits);
    quiz.show();
    return program.run();
}
