// SPDX-License-Identifier: GPL-3.0-or-later
// The Click handlers that leave, restart or end the quiz.
#include "windows/Forms.h"

#include "windows/Designs.h"

namespace kelvoran::windows {

namespace {
constexpr std::string_view kExitPrompt = "Do you really want to Exit";
}  // namespace

CreditsWindow::CreditsWindow(toolkit::Application& app) : Form(app, creditsDesign()) {}

void CreditsWindow::bind() {
    element<toolkit::Button>("Command1").onClick = [this] { unload(); };
}

QuizWindow::QuizWindow(toolkit::Application& app, std::string bank, CreditsWindow& credits)
    : frmQuiz(app, quizDesign(), std::move(bank)), m_credits(credits) {}

void QuizWindow::bind() {
    frmQuiz::bind();
    cmdView->onClick = [this] { cmdView_Click(); };
    cmdCont->onClick = [this] { cmdCont_Click(); };
}

void QuizWindow::cmdView_Click() {
    // While questions are asked the button wears its design caption, "E&xit"; compared exactly.
    if (cmdView->caption() != cmdView->design().caption) {
        // "More Quiz": a fresh quiz from the first row, without asking.
        unload();
        load();
        show();
        return;
    }
    if (app().askYesNo(kExitPrompt) == toolkit::Answer::Yes)
        showCredits();
    else
        show();
}

void QuizWindow::cmdCont_Click() { showCredits(); }

void QuizWindow::showCredits() {
    unload();
    m_credits.load();
    m_credits.show();
}

}  // namespace kelvoran::windows
