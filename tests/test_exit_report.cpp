// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window on the Qt backend when a read fails while the Exit box is open: answered Yes,
// the quiz is gone, and its report with it; the credits window comes alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "toolkit/qt/QtApp.h"
#include "windows/Forms.h"

namespace {

using namespace kelvoran;

void exec(const std::string& bank, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(bank.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The Exit box stays open, in an event loop of its own as a real one does, long enough for the
// Next timer to tick inside it, and is then answered Yes.
class SlowYes final : public toolkit::qt::MessageBoxes {
public:
    explicit SlowYes(std::vector<std::string>& errors) : m_errors(errors) {}
    toolkit::Answer askYesNo(QWidget*, const QString&, const QString&) override {
        QTest::qWait(1600);
        return toolkit::Answer::Yes;
    }
    void showError(QWidget*, const QString&, const QString& message) override {
        m_errors.push_back(message.toStdString());
    }

private:
    std::vector<std::string>& m_errors;
};

TEST(ExitReport, AReadFailingWhileTheExitBoxIsOpenIsNotShownOverTheCredits) {
    test::TempDir dir;
    const std::string bank = dir.file("Quiz.sqlite");
    test::writeBank(bank, test::numberedRows(100));
    // Every row but the first fails to read once the table `trip` has a row.
    exec(bank,
         "ALTER TABLE QA RENAME TO Rows; CREATE TABLE trip(x);"
         "CREATE VIEW QA AS SELECT Qno, CASE WHEN Qno > 1 AND EXISTS (SELECT 1 FROM trip)"
         " THEN abs(-9223372036854775808) ELSE Question END AS Question,"
         " Answer0, Answer1, Answer2, Answer3, Correct FROM Rows;");
    std::vector<std::string> errors;
    toolkit::qt::QtApp app{"Kelvoran", std::make_unique<SlowYes>(errors)};
    windows::CreditsWindow credits(app);
    windows::QuizWindow quiz(app, bank, credits);
    quiz.show();

    // An answer starts the Next timer; the bank breaks; Exit is pressed before the timer ticks.
    static_cast<QPushButton*>(app.widgetOf(*quiz.find("cmd1")))->click();
    exec(bank, "INSERT INTO trip VALUES (1);");
    static_cast<QPushButton*>(app.widgetOf(*quiz.find("cmdView")))->click();
    QTest::qWait(300);

    EXPECT_FALSE(quiz.isLoaded());
    ASSERT_TRUE(credits.isLoaded());
    EXPECT_TRUE(app.windowOf(credits)->isVisible());
    EXPECT_EQ(errors, std::vector<std::string>{}) << "no box over the credits window";
}

}  // namespace
