// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz and credits windows on the Qt backend, over a bank made on the spot.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/QtBoxes.h"
#include "toolkit/qt/QtApp.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace kelvoran::test {

// Writes a bank of `rows` and shows the quiz window on it. The boxes answer No and note what
// they were asked and told.
struct QtQuiz {
    explicit QtQuiz(const std::vector<QuestionRow>& rows) {
        writeBank(dir.file("Quiz.sqlite"), rows);
        credits = std::make_unique<windows::CreditsWindow>(*app);
        quiz = std::make_unique<windows::QuizWindow>(*app, dir.file("Quiz.sqlite"), *credits);
        quiz->show();
    }
    ~QtQuiz() {
        quiz.reset();
        credits.reset();
        app.reset();
    }
    QtQuiz(const QtQuiz&) = delete;
    QtQuiz& operator=(const QtQuiz&) = delete;

    // The widget of the element `name` of `form`, or null.
    QWidget* widget(toolkit::Form& form, std::string_view name) const {
        const auto* e = form.find(name);
        return e == nullptr ? nullptr : app->widgetOf(*e);
    }

    TempDir dir;
    std::vector<std::string> asked, errors;
    std::unique_ptr<toolkit::qt::QtApp> app = std::make_unique<toolkit::qt::QtApp>(
        std::string(windows::kAppTitle), std::make_unique<RecordingBoxes>(asked, errors, toolkit::Answer::No));
    std::unique_ptr<windows::CreditsWindow> credits;
    std::unique_ptr<windows::QuizWindow> quiz;
};

}  // namespace kelvoran::test
