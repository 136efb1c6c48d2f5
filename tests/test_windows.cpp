// SPDX-License-Identifier: GPL-3.0-or-later
// The ways out: Exit with its question, More Quiz, Quit, the credits window and its OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "bank/Fields.h"
#include "tests/support/Quiz.h"
#include "windows/Designs.h"

using namespace std::chrono_literals;
using kelvoran::test::numberedRows;
using kelvoran::test::QuizTest;
using kelvoran::toolkit::Answer;
using kelvoran::toolkit::Button;

namespace {

class WaysOut : public QuizTest {
protected:
    void SetUp() override {
        QuizTest::SetUp();
        start(numberedRows(100));
    }
    bool creditsShown() const { return credits->isShown(); }
    bool logged(const std::string& entry) const {
        return std::find(app.log().begin(), app.log().end(), entry) != app.log().end();
    }
};

}  // namespace

TEST_F(WaysOut, ExitAnsweredYesShowsTheCredits) {
    app.answerNext(Answer::Yes);
    ASSERT_TRUE(click("cmdView"));
    EXPECT_EQ(app.prompts(), (std::vector<std::string>{"Do you really want to Exit"}));
    EXPECT_FALSE(quiz->isLoaded());
    EXPECT_TRUE(creditsShown());
    EXPECT_FALSE(app.ended());
    EXPECT_EQ(credits->element<Button>("Command1").caption(), "OK");
    EXPECT_TRUE(credits->element<Button>("Command1").click());
    EXPECT_TRUE(app.ended());
}

TEST_F(WaysOut, ExitAnsweredNoChangesNothingAndTheTimersGoOn) {
    answer(true);
    app.advance(400ms);
    app.answerNext(Answer::No);
    ASSERT_TRUE(click("cmdView"));
    EXPECT_TRUE(quiz->isShown());
    EXPECT_FALSE(credits->isLoaded());
    EXPECT_EQ(caption("lblTF"), "CORRECT");
    app.advance(600ms);  // the pending Next tick still comes on time
    EXPECT_EQ(caption("lblQueno"), "2");
    EXPECT_EQ(quiz->score(), 10);
}

TEST_F(WaysOut, ExitBeforeTheScoreCardAsksAndNoScoreCardComes) {
    play(10);  // one second after the tenth answer
    EXPECT_EQ(caption("cmdView"), "E&xit");
    app.answerNext(Answer::Yes);
    ASSERT_TRUE(click("cmdView"));
    EXPECT_EQ(app.prompts().size(), 1u);
    EXPECT_TRUE(creditsShown());
    app.advance(10000ms);
    EXPECT_FALSE(logged("lblScores.Visible=1"));
    EXPECT_FALSE(logged("cmdView.Caption=More Quiz"));
}

TEST_F(WaysOut, MoreQuizStartsAgainWithTheSameFirstQuestionWithoutAsking) {
    const std::string first = caption("lblQue");
    play(7);
    app.advance(2000ms);
    ASSERT_EQ(caption("cmdView"), "More Quiz");
    ASSERT_TRUE(click("cmdView"));  // no answer is queued: asking would fail the test
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_TRUE(quiz->isShown());
    EXPECT_FALSE(credits->isLoaded());
    EXPECT_EQ(caption("lblQue"), first);
    EXPECT_EQ(caption("lblQueno"), "1");
    EXPECT_EQ(caption("cmdView"), "E&xit");
    EXPECT_EQ(caption("lblTF"), "");
    EXPECT_EQ(quiz->score(), 0);
    EXPECT_EQ(quiz->queno(), 1);
    EXPECT_EQ(quiz->passed() + quiz->failed(), 0);
    EXPECT_FALSE(visible("cmdCont"));
    EXPECT_FALSE(visible("lblScores"));
    EXPECT_TRUE(visible("cmd1"));
    const auto& view = at("cmdView");
    EXPECT_EQ((std::array{view.left(), view.top(), view.width(), view.height()}), (std::array{6000, 5400, 855, 375}));
    // And the new quiz plays to its own score card.
    play(10);
    app.advance(2000ms);
    EXPECT_EQ(caption("lblTF"), "HEY, Are you ORMANTHUS !!");
}

TEST_F(WaysOut, QuitShowsTheCreditsWithoutAsking) {
    play(3);
    app.advance(2000ms);
    ASSERT_TRUE(click("cmdCont"));
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_FALSE(quiz->isLoaded());
    EXPECT_TRUE(creditsShown());
    EXPECT_TRUE(credits->element<Button>("Command1").click());
    EXPECT_TRUE(app.ended());
}

TEST_F(WaysOut, ClosingTheQuizWindowEndsTheProgramWithoutCredits) {
    answer(false);
    quiz->unload();  // what the window's close button does
    EXPECT_TRUE(app.ended());
    EXPECT_FALSE(credits->isLoaded());
    app.clearLog();
    app.advance(5000ms);
    EXPECT_TRUE(app.log().empty());
}

TEST_F(WaysOut, TheScoreCardDisablesExitUntilItIsUp) {
    play(10);
    // During the card's own handler cmdView is disabled, then enabled as "More Quiz".
    app.clearLog();
    app.advance(2000ms);
    const auto& log = app.log();
    const auto off = std::find(log.begin(), log.end(), "cmdView.Enabled=0");
    const auto renamed = std::find(log.begin(), log.end(), "cmdView.Caption=More Quiz");
    const auto on = std::find(log.begin(), log.end(), "cmdView.Enabled=1");
    ASSERT_NE(off, log.end());
    ASSERT_NE(on, log.end());
    EXPECT_LT(off, renamed);
    EXPECT_LT(renamed, on);
}

TEST(Designs, EveryElementOfTheQuizWindowIsThere) {
    const auto& design = kelvoran::windows::quizDesign();
    EXPECT_EQ(design.caption, "Kelvoran 2003");
    EXPECT_EQ(design.width, 7140);
    EXPECT_EQ(design.height, 6090);
    std::vector<std::string_view> names;
    for (const auto& e : design.elements) names.push_back(e.name);
    for (const char* name :
         {"cmd1",    "cmd2",   "cmd3",       "cmd4",      "lblQue",    "lblA1",    "lblA2",     "lblA3",      "lblA4",
          "Label1",  "Shape2", "lblQueno",   "Label3",    "lblTF",     "lblinfo",  "lblScores", "Label4",     "Label6",
          "Label7",  "Label8", "lblAttempt", "lblPassed", "lblFailed", "lblScore", "lblQno",    "lblCorrect", "cmdView",
          "cmdCont", "Next",   "ScoreCard",  "Data1",     "Label2",    "Shape1",   "Line1",     "Line2",      "Line3"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    EXPECT_EQ(names.size(), 36u);
    // Buttons in focus order.
    std::vector<std::string_view> buttons;
    for (const auto& e : design.elements)
        if (e.kind == kelvoran::toolkit::Kind::Button) buttons.push_back(e.name);
    EXPECT_EQ(buttons, (std::vector<std::string_view>{"cmd1", "cmd2", "cmd3", "cmd4", "cmdView", "cmdCont"}));
}

// The quiz opens a bank with the fields its design binds, while the tool writes, and every reader
// checks, the bank's one list of fields: each field of that list is bound once, and nothing else
// is, or the quiz could not read the banks the tool makes.
TEST(Designs, BindTheBanksOneListOfFields) {
    using kelvoran::toolkit::ElementDesign;
    using kelvoran::toolkit::Kind;
    std::vector<std::string_view> bound;
    for (const auto* design : {&kelvoran::windows::quizDesign(), &kelvoran::windows::creditsDesign()}) {
        for (const ElementDesign& e : design->elements) {
            SCOPED_TRACE(std::string(design->name) + "." + std::string(e.name));
            if (!e.field.empty()) bound.push_back(e.field);
            if (e.kind == Kind::Data) {
                EXPECT_EQ(e.recordSource, kelvoran::bank::kRecordSource);
            }
        }
    }
    std::vector<std::string_view> fields(kelvoran::bank::kFields.begin(), kelvoran::bank::kFields.end());
    std::ranges::sort(bound);
    std::ranges::sort(fields);
    EXPECT_EQ(bound, fields);
}
