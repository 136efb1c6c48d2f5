// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz form: its counters, its Load handler and the rules of a quiz.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/DataControl.h"
#include "toolkit/Form.h"

namespace kelvoran::quiz {

// A place of a button, in twips.
struct Place {
    int left;
    int top;
    int width;
    int height;
};

// Where `cmdView` stands from the tenth answer on; while questions are asked it stands where the
// design puts it.
constexpr Place kViewAfterLast{4080, 5280, 1215, 495};

class frmQuiz : public toolkit::Form {
public:
    // `bank` is the question bank's path, which `Data1` opens.
    frmQuiz(toolkit::Application& app, const toolkit::FormDesign& design, std::string bank);

    std::int16_t score() const { return m_score; }
    std::int16_t queno() const { return m_queno; }
    std::int16_t passed() const { return m_passed; }
    std::int16_t failed() const { return m_failed; }

    // Judges answer `index` (0 = A .. 3 = D) against the current row.
    void choice(const std::int16_t& index);
    // Moves to a random row 1..99, unless the current row's number is out of 1..114.
    void pick();
    // The sound cues of a verdict.
    void correct();
    void wrong();

protected:
    void bind() override;
    void onLoad() override;

    toolkit::Button* cmd1 = nullptr;
    toolkit::Button* cmd2 = nullptr;
    toolkit::Button* cmd3 = nullptr;
    toolkit::Button* cmd4 = nullptr;
    toolkit::Button* cmdView = nullptr;
    toolkit::Button* cmdCont = nullptr;
    toolkit::Label* lblQue = nullptr;
    toolkit::Label* lblA1 = nullptr;
    toolkit::Label* lblA2 = nullptr;
    toolkit::Label* lblA3 = nullptr;
    toolkit::Label* lblA4 = nullptr;
    toolkit::Label* Label1 = nullptr;
    toolkit::Shape* Shape2 = nullptr;
    toolkit::Label* lblQueno = nullptr;
    toolkit::Label* Label3 = nullptr;
    toolkit::Label* lblTF = nullptr;
    toolkit::Label* lblinfo = nullptr;
    toolkit::Label* lblScores = nullptr;
    toolkit::Label* Label4 = nullptr;
    toolkit::Label* Label6 = nullptr;
    toolkit::Label* Label7 = nullptr;
    toolkit::Label* Label8 = nullptr;
    toolkit::Label* lblAttempt = nullptr;
    toolkit::Label* lblPassed = nullptr;
    toolkit::Label* lblFailed = nullptr;
    toolkit::Label* lblScore = nullptr;
    toolkit::Label* lblQno = nullptr;
    toolkit::Label* lblCorrect = nullptr;
    toolkit::Timer* Next = nullptr;
    toolkit::Timer* ScoreCard = nullptr;
    toolkit::DataControl* Data1 = nullptr;

private:
    void cmd1_Click();
    void cmd2_Click();
    void cmd3_Click();
    void cmd4_Click();
    void answer(std::int16_t index);
    void Next_Timer();
    void ScoreCard_Timer();
    void freeze();
    void ready();
    void finish();
    void remark();
    void hideQuestionPanel();

    std::string m_bank;
    std::int16_t m_score = 0;
    std::int16_t m_queno = 0;
    std::int16_t m_passed = 0;
    std::int16_t m_failed = 0;
};

}  // namespace kelvoran::quiz
