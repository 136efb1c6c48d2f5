// SPDX-License-Identifier: GPL-3.0-or-later
// A quiz window on the headless backend, with helpers to play it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Play.h"
#include "toolkit/headless/HeadlessApp.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace kelvoran::test {

class QuizTest : public ::testing::Test {
protected:
    TempDir dir;
    toolkit::headless::HeadlessApp app{dir.path().string(), std::string(windows::kAppTitle)};
    std::string bank = dir.file("Quiz.sqlite");
    std::unique_ptr<windows::CreditsWindow> credits;
    std::unique_ptr<windows::QuizWindow> quiz;

    void SetUp() override {
        writeWav(dir.file("correct.wav"));
        writeWav(dir.file("wrong.wav"));
    }
    void TearDown() override {
        quiz.reset();
        credits.reset();
    }

    // Writes the bank and shows the quiz on it.
    void start(const std::vector<QuestionRow>& rows) {
        writeBank(bank, rows);
        m_rows = rows;
        open(bank);
    }
    void open(const std::string& path) {
        credits = std::make_unique<windows::CreditsWindow>(app);
        quiz = std::make_unique<windows::QuizWindow>(app, path, *credits);
        quiz->show();
    }

    toolkit::Element& at(std::string_view name) const {
        auto* e = quiz->find(name);
        if (e == nullptr) throw std::logic_error("no element " + std::string(name));
        return *e;
    }
    std::string caption(std::string_view name) const { return at(name).caption(); }
    bool visible(std::string_view name) const { return at(name).visible(); }
    bool enabled(std::string_view name) const { return at(name).enabled(); }
    bool click(std::string_view name) { return quiz->element<toolkit::Button>(name).click(); }
    bool running(std::string_view name) const { return app.isRunning(quiz->element<toolkit::Timer>(name)); }

    // The index of the right answer of the row on screen, as the bank was written: the row whose
    // question is shown, with a right answer of one plain digit 0 to 3; -1 when there is none.
    int rightIndex() const {
        const std::string shown = caption("lblQue");
        for (const auto& row : m_rows) {
            if (row.question.value_or("") != shown) continue;
            const std::string& c = row.correct.value_or("");
            return c.size() == 1 && c[0] >= '0' && c[0] <= '3' ? c[0] - '0' : -1;
        }
        return -1;
    }
    // The index of the right answer on screen, or of a wrong one (the first when the row has no
    // right answer).
    int choice(bool right) const {
        const int r = std::max(rightIndex(), 0);
        return right ? r : (r + 1) % 4;
    }
    // Clicks the right answer or a wrong one.
    void answer(bool right) { ASSERT_TRUE(click("cmd" + std::to_string(choice(right) + 1))); }
    // Plays ten questions, the first `rights` of them right, each followed by one second.
    void play(int rights) {
        EXPECT_TRUE(playTen(app, *quiz, [&](int q) { return choice(q < rights); })) << "an answer's click was refused";
    }

private:
    std::vector<QuestionRow> m_rows;  // as start() wrote them
};

}  // namespace kelvoran::test
