// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows with their ways out: Exit, More Quiz, Quit and the credits window's OK.
#pragma once

#include <string>

#include "quiz/frmQuiz.h"
#include "toolkit/Form.h"

namespace kelvoran::windows {

// The credits window (the design's form "Tarnwick"); its OK button unloads it, and with no form
// left the program ends.
class CreditsWindow final : public toolkit::Form {
public:
    explicit CreditsWindow(toolkit::Application& app);

protected:
    void bind() override;
};

// The quiz window: the quiz form with its Exit / More Quiz and Quit buttons wired.
class QuizWindow final : public quiz::frmQuiz {
public:
    QuizWindow(toolkit::Application& app, std::string bank, CreditsWindow& credits);

protected:
    void bind() override;

private:
    void cmdView_Click();
    void cmdCont_Click();
    void showCredits();

    CreditsWindow& m_credits;
};

}  // namespace kelvoran::windows
