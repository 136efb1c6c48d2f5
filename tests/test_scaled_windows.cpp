// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows enlarged whole, as a user with low vision enlarges them (QT_SCALE_FACTOR=2, which
// this program's test sets): twice the size, and every text whole, at its own size or a pixel less
// (one remark, unhinted at that size, just fits its box a pixel smaller): each bundled
// question with its answers, the verdicts, the note to wait, the score card with every remark and
// the credits.
// Screenshots go to build/screenshots.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <string>

#include "quiz/Remarks.h"
#include "tests/support/QtBoxes.h"
#include "toolkit/DataControl.h"
#include "toolkit/qt/QtApp.h"
#include "toolkit/qt/Widgets.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace {

using namespace kelvoran;

class Scaled : public ::testing::Test {
protected:
    Scaled() {
        credits = std::make_unique<windows::CreditsWindow>(*app);
        quiz = std::make_unique<windows::QuizWindow>(*app, KELVORAN_BUNDLED_BANK, *credits);
        quiz->show();
    }
    ~Scaled() override {
        quiz.reset();
        credits.reset();
        app.reset();
    }

    static void save(QWidget* window, const char* file) {
        QDir().mkpath(QString::fromLatin1(KELVORAN_SCREENSHOTS));
        window->grab().save(QString::fromLatin1(KELVORAN_SCREENSHOTS) + "/" + file);
    }

    // Every label the window shows holds its whole text, at its own size or a pixel less, inside
    // the window.
    static void expectWhole(QWidget* window, const std::string& screen) {
        SCOPED_TRACE(screen);
        for (auto* label : window->findChildren<toolkit::qt::LabelWidget*>()) {
            if (!label->isVisibleTo(window) || label->wholeText().trimmed().isEmpty()) continue;
            const std::string text = label->wholeText().toStdString();
            EXPECT_FALSE(label->isTextCut()) << text;
            // Unhinted at twice the size, a text that just fits its box may need a pixel less.
            EXPECT_GE(QFontInfo(label->font()).pixelSize(), QFontInfo(label->ownFont()).pixelSize() - 1)
                << "shrunk: " << text;
            EXPECT_TRUE(window->rect().contains(label->geometry())) << "beyond the window: " << text;
        }
    }

    std::vector<std::string> asked, errors;
    std::unique_ptr<toolkit::qt::QtApp> app = std::make_unique<toolkit::qt::QtApp>(
        std::string(windows::kAppTitle), std::make_unique<test::RecordingBoxes>(asked, errors, toolkit::Answer::No));
    std::unique_ptr<windows::CreditsWindow> credits;
    std::unique_ptr<windows::QuizWindow> quiz;
};

TEST_F(Scaled, BothWindowsAreTwiceTheSizeAndShowEveryTextWhole) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 is not in force";
    QWidget* window = app->windowOf(*quiz);
    const QImage first = window->grab().toImage();
    EXPECT_EQ(first.size(), QSize(476 * 2, 406 * 2));
    expectWhole(window, "the first question");
    save(window, "scaled-first-question.png");

    // Every bundled question with its answers.
    auto& data = quiz->element<toolkit::DataControl>("Data1");
    const long long rows = data.recordCount();
    ASSERT_GT(rows, 1);
    for (long long row = 0; row < rows; ++row) {
        ASSERT_TRUE(data.moveTo(row));
        expectWhole(window, "bundled row " + std::to_string(row + 1));
    }
    data.moveTo(0);

    // The verdicts, each answer's tick, then the tenth answer's note to wait and the score card.
    for (int q = 0; q < 10; ++q) {
        quiz->element<toolkit::Button>(q % 2 == 0 ? "cmd1" : "cmd2").click();
        expectWhole(window, "verdict " + std::to_string(q + 1));
        if (q == 0) save(window, "scaled-verdict.png");
        quiz->element<toolkit::Timer>("Next").tick();
    }
    expectWhole(window, "the note to wait");
    quiz->element<toolkit::Timer>("ScoreCard").tick();
    expectWhole(window, "the score card");
    // Every remark a score card can give, whatever this quiz's score was.
    auto& verdict = quiz->element<toolkit::Label>("lblTF");
    for (std::int16_t score = 0; score <= 100; score += 10) {
        const auto remark = quiz::remarkFor(score, 10);
        ASSERT_TRUE(remark.has_value()) << score;
        verdict.setCaption(std::string(*remark));
        expectWhole(window, "the score card's remark for " + std::to_string(score));
    }
    save(window, "scaled-score-card.png");

    quiz->element<toolkit::Button>("cmdCont").click();
    ASSERT_TRUE(credits->isLoaded());
    QWidget* creditsWindow = app->windowOf(*credits);
    EXPECT_EQ(creditsWindow->grab().toImage().size(), QSize(507 * 2, 494 * 2));
    expectWhole(creditsWindow, "the credits window");
    save(creditsWindow, "scaled-credits.png");
}

}  // namespace
