// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a quiz: start-up, the random jump, judging, pacing and the score card.
#include "quiz/frmQuiz.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "bank/Bank.h"
#include "quiz/Numbers.h"
#include "quiz/Reach.h"
#include "quiz/Remarks.h"
#include "sound/Cues.h"

namespace kelvoran::quiz {

namespace {

constexpr std::string_view kCorrect = "CORRECT";
constexpr std::string_view kWrong = "WRONG";
constexpr std::string_view kBlankVerdict = "             ";  // 13 spaces
constexpr std::string_view kMoreQuiz = "More Quiz";
constexpr std::int16_t kLastQuestion = 10;

// The counters are 16-bit; going beyond that range is a fault, never reached in play.
void add(std::int16_t& counter, int amount) {
    const int sum = counter + amount;
    if (sum < INT16_MIN || sum > INT16_MAX) throw std::overflow_error("quiz counter overflow");
    counter = static_cast<std::int16_t>(sum);
}

std::string digits(std::int16_t value) { return std::to_string(value); }

}  // namespace

frmQuiz::frmQuiz(toolkit::Application& app, const toolkit::FormDesign& design, std::string bank)
    : Form(app, design), m_bank(std::move(bank)) {}

void frmQuiz::bind() {
    cmd1 = &element<toolkit::Button>("cmd1");
    cmd2 = &element<toolkit::Button>("cmd2");
    cmd3 = &element<toolkit::Button>("cmd3");
    cmd4 = &element<toolkit::Button>("cmd4");
    cmdView = &element<toolkit::Button>("cmdView");
    cmdCont = &element<toolkit::Button>("cmdCont");
    lblQue = &element<toolkit::Label>("lblQue");
    lblA1 = &element<toolkit::Label>("lblA1");
    lblA2 = &element<toolkit::Label>("lblA2");
    lblA3 = &element<toolkit::Label>("lblA3");
    lblA4 = &element<toolkit::Label>("lblA4");
    Label1 = &element<toolkit::Label>("Label1");
    Shape2 = &element<toolkit::Shape>("Shape2");
    lblQueno = &element<toolkit::Label>("lblQueno");
    Label3 = &element<toolkit::Label>("Label3");
    lblTF = &element<toolkit::Label>("lblTF");
    lblinfo = &element<toolkit::Label>("lblinfo");
    lblScores = &element<toolkit::Label>("lblScores");
    Label4 = &element<toolkit::Label>("Label4");
    Label6 = &element<toolkit::Label>("Label6");
    Label7 = &element<toolkit::Label>("Label7");
    Label8 = &element<toolkit::Label>("Label8");
    lblAttempt = &element<toolkit::Label>("lblAttempt");
    lblPassed = &element<toolkit::Label>("lblPassed");
    lblFailed = &element<toolkit::Label>("lblFailed");
    lblScore = &element<toolkit::Label>("lblScore");
    lblQno = &element<toolkit::Label>("lblQno");
    lblCorrect = &element<toolkit::Label>("lblCorrect");
    Next = &element<toolkit::Timer>("Next");
    ScoreCard = &element<toolkit::Timer>("ScoreCard");
    Data1 = &element<toolkit::DataControl>("Data1");

    Data1->setOpener(bank::opener(m_bank, kReachableRows));
    cmd1->onClick = [this] { cmd1_Click(); };
    cmd2->onClick = [this] { cmd2_Click(); };
    cmd3->onClick = [this] { cmd3_Click(); };
    cmd4->onClick = [this] { cmd4_Click(); };
    Next->onTimer = [this] { Next_Timer(); };
    ScoreCard->onTimer = [this] { ScoreCard_Timer(); };
}

void frmQuiz::onLoad() {
    pick();  // no row is current yet, so this moves nothing
    m_score = 0;
    m_queno = 1;
    m_failed = 0;
    m_passed = 0;
    const toolkit::ElementDesign& view = cmdView->design();
    cmdView->move(view.left, view.top, view.width, view.height);
}

void frmQuiz::pick() {
    // Reseeded from the backend's clock on every call. The draw takes 24 random bits, so r is one of the
    // 2^24 single-precision values in [0, 1) and never 1.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(app().randomSeed()));
    const float r = static_cast<float>(generator() >> 8) * 0x1.0p-24f;
    const auto n = static_cast<std::int16_t>(std::floor(static_cast<double>(r) * kDrawnRows + 1));

    const double first = TextValue(lblQno->caption());
    const double second = TextValue(lblQno->caption());
    if (!(first > 0 && second <= kHighestMovingQno)) return;

    // One move: when a read of it fails, the question on screen stays.
    const toolkit::DataControl::Move move(*Data1);
    Data1->moveFirst();
    if (Data1->move(n)) return;
    // A bank shorter than n + 1 rows: wrap around over rows 1..last, so the first row stays out
    // of reach as it is in a full bank; a bank of one row stays on it.
    const long long rows = Data1->recordCount();
    if (rows > 1) Data1->moveTo(1 + (n - 1) % (rows - 1));
}

void frmQuiz::cmd1_Click() { answer(0); }
void frmQuiz::cmd2_Click() { answer(1); }
void frmQuiz::cmd3_Click() { answer(2); }
void frmQuiz::cmd4_Click() { answer(3); }

// Every answer button: the next question's second starts now, then the answer is judged.
void frmQuiz::answer(std::int16_t index) {
    Next->setEnabled(true);
    choice(index);
}

void frmQuiz::choice(const std::int16_t& index) {
    if (index < 0 || index > 3) return;
    freeze();
    if (m_queno == kLastQuestion) finish();
    // A right-answer text that is not a number as a whole (an empty field, or no row at all)
    // judges the answer wrong, so every quiz ends with ten verdicts.
    const auto right = strictNumber(lblCorrect->caption(), app().numberFormat());
    if (right && *right == static_cast<double>(index)) {
        lblTF->setCaption(std::string(kCorrect));
        correct();
        add(m_score, 10);
        add(m_passed, 1);
    } else {
        lblTF->setCaption(std::string(kWrong));
        wrong();
        add(m_failed, 1);
    }
}

void frmQuiz::correct() { sound::correct(app().sound(), app().directory()); }
void frmQuiz::wrong() { sound::wrong(app().sound(), app().directory()); }

void frmQuiz::freeze() {
    for (auto* b : {cmd1, cmd2, cmd3, cmd4}) b->setEnabled(false);
}

void frmQuiz::hideQuestionPanel() {
    for (toolkit::Element* e : std::initializer_list<toolkit::Element*>{cmd1, cmd2, cmd3, cmd4, lblQue, Label1, lblA1,
                                                                        lblA2, lblA3, lblA4, Shape2, Label3, lblQueno})
        e->setVisible(false);
}

void frmQuiz::finish() {
    hideQuestionPanel();
    lblinfo->setVisible(true);
    ScoreCard->setEnabled(true);
    cmdView->move(kViewAfterLast.left, kViewAfterLast.top, kViewAfterLast.width, kViewAfterLast.height);
}

void frmQuiz::Next_Timer() {
    add(m_queno, 1);
    if (m_queno > kLastQuestion)
        add(m_queno, -1);
    else
        lblQueno->setCaption(digits(m_queno));
    pick();
    ready();
}

void frmQuiz::ready() {
    lblTF->setCaption(std::string(kBlankVerdict));
    for (auto* b : {cmd1, cmd2, cmd3, cmd4}) b->setEnabled(true);
    Next->setEnabled(false);
}

void frmQuiz::ScoreCard_Timer() {
    hideQuestionPanel();
    cmdView->setEnabled(false);
    remark();
    for (auto* l : {Label4, Label8, Label6, Label7}) l->setVisible(true);
    lblinfo->setVisible(false);
    lblAttempt->setCaption(digits(m_queno));
    lblFailed->setCaption(digits(m_failed));
    lblPassed->setCaption(digits(m_passed));
    if (m_queno == kLastQuestion) cmdCont->setVisible(true);
    for (auto* l : {lblAttempt, lblFailed, lblPassed}) l->setVisible(true);
    lblScore->setCaption(digits(m_score));
    lblScore->setVisible(true);
    lblScores->setVisible(true);
    ScoreCard->setEnabled(false);
    cmdView->setCaption(std::string(kMoreQuiz));
    cmdView->setEnabled(true);
}

void frmQuiz::remark() {
    if (const auto text = remarkFor(m_score, m_queno)) lblTF->setCaption(std::string(*text));
}

}  // namespace kelvoran::quiz
