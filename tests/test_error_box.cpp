// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window on the Qt backend when the bank breaks at the last question: the error box of
// the Next tick waits for it, so the score card's remark stays.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "quiz/Numbers.h"
#include "quiz/Remarks.h"
#include "tests/support/Fixtures.h"
#include "toolkit/qt/QtApp.h"
#include "windows/Forms.h"

namespace {

using namespace kelvoran;

void exec(const std::string& bank, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(bank.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// An error box that stays open, in an event loop of its own as a real one does, until the score
// card has been shown (or for 5 seconds).
class LingeringBoxes final : public toolkit::qt::MessageBoxes {
public:
    LingeringBoxes(std::vector<std::string>& shown, const std::function<bool()>& closeWhen)
        : m_shown(shown), m_closeWhen(closeWhen) {}
    void showError(QWidget*, const QString&, const QString& message) override {
        m_shown.push_back(message.toStdString());
        if (!QTest::qWaitFor(m_closeWhen, 5000)) m_shown.emplace_back("(closed before the score card)");
    }

private:
    std::vector<std::string>& m_shown;
    const std::function<bool()>& m_closeWhen;
};

TEST(QuizErrorBox, TheScoreCardTickNeverRunsInsideTheNextTicksErrorBox) {
    test::TempDir dir;
    const std::string bank = dir.file("Quiz.sqlite");
    test::writeBank(bank, test::numberedRows(100));
    // Every row but the first fails to read once the table `trip` has a row.
    exec(bank,
         "ALTER TABLE QA RENAME TO Rows; CREATE TABLE trip(x);"
         "CREATE VIEW QA AS SELECT Qno, CASE WHEN Qno > 1 AND EXISTS (SELECT 1 FROM trip)"
         " THEN abs(-9223372036854775808) ELSE Question END AS Question,"
         " Answer0, Answer1, Answer2, Answer3, Correct FROM Rows;");

    std::vector<std::string> shown;
    std::unique_ptr<windows::QuizWindow> quiz;
    const std::function<bool()> scoreCardShown = [&] { return quiz->element<toolkit::Label>("Label4").visible(); };
    toolkit::qt::QtApp app{"Kelvoran", std::make_unique<LingeringBoxes>(shown, scoreCardShown)};
    windows::CreditsWindow credits(app);
    quiz = std::make_unique<windows::QuizWindow>(app, bank, credits);
    quiz->show();

    // Ten right answers, pressed on the real buttons and followed by the real timers.
    auto* first = static_cast<QPushButton*>(app.widgetOf(*quiz->find("cmd1")));
    for (int q = 0; q < 10; ++q) {
        SCOPED_TRACE(q);
        // The next question is on screen once its buttons are enabled again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->isEnabled(); }, 3000));
        if (q == 9) exec(bank, "INSERT INTO trip VALUES (1);");
        const auto right = quiz::strictNumber(quiz->element<toolkit::Label>("lblCorrect").caption(), {});
        ASSERT_TRUE(right.has_value());
        const std::string name = "cmd" + std::to_string(static_cast<int>(*right) + 1);
        static_cast<QPushButton*>(app.widgetOf(*quiz->find(name)))->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && scoreCardShown(); }, 8000));
    QTest::qWait(200);  // whatever the Next tick had left to do

    // The tenth tick's reads fail; the first box stays until the score card is up.
    ASSERT_GE(shown.size(), 1u);
    for (const std::string& message : shown) EXPECT_NE(message.find("Quiz.sqlite"), std::string::npos) << message;
    EXPECT_EQ(quiz->score(), 100);
    EXPECT_EQ(quiz->element<toolkit::Label>("lblTF").caption(), quiz::remarkFor(100, 10).value());
    quiz.reset();
}

}  // namespace
