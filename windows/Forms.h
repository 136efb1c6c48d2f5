// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows with their ways out: Exit, More Quiz, Quit and the credits window's OK.
#pragma once

#include <string>

#include "quiz/frmQuiz.h"
#include "toolkit/Form.h"

namespace kelvoran::windows {

// The credits window; its OK button unloads it, and with no form left the program ends.
class Tarnwick final : public toolkit::Form {
public:
    explicit Tarnwick(toolkit::Application& app);

protected:
    void bind() override;
};

// The quiz window: the quiz form with its Exit / More Quiz and Quit buttons wired.
class QuizWindow final : public quiz::frmQuiz {
public:
    QuizWindow(toolkit::Application& app, std::string bank, Tarnwick& credits);

protected:
    void bind() override;

private:
    void cmdView_Click();
    void cmdCont_Click();
    void showCredits();

    Tarnwick& m_credits;
};

}  // namespace kelvoran::windows
