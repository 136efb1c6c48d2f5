// SPDX-License-Identifier: GPL-3.0-or-later
// Plays rounds of More Quiz in the real windows and reports the resident memory after round 10
// and after the last: a program that keeps something of every quiz grows by it each round.
// Usage: bench_more_quiz_memory [ROUNDS] (default 1000). Exit status 1 when the memory after the
// last round exceeds that after round 10 by more than 1 MiB.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Bank.h"
#include "toolkit/qt/Program.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

namespace {

using kelvoran::toolkit::Button;
using kelvoran::toolkit::Timer;

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One step at a time from the event loop, so that the loop deletes, paints and delivers between
// them as it does for a player: ten answers each followed by the Next tick, the ScoreCard tick,
// then More Quiz.
class Player {
public:
    Player(kelvoran::windows::QuizWindow& quiz, int rounds) : m_quiz(quiz), m_rounds(rounds) {}

    void step() {
        if (m_step < 20) {
            const int question = m_step / 2;
            if (m_step % 2 == 0)
                m_quiz.element<Button>("cmd" + std::to_string(question % 4 + 1)).click();
            else
                m_quiz.element<Timer>("Next").tick();
            ++m_step;
        } else if (m_step == 20) {
            m_quiz.element<Timer>("ScoreCard").tick();
            ++m_step;
        } else {
            m_quiz.element<Button>("cmdView").click();  // More Quiz
            m_step = 0;
            ++m_round;
            if (m_round == 10) m_after10 = residentKiB();
            if (m_round % 100 == 0) std::printf("round %5d: %ld KiB resident\n", m_round, residentKiB());
            if (m_round == m_rounds) {
                m_afterAll = residentKiB();
                m_quiz.unload();
                return;
            }
        }
        QTimer::singleShot(0, [this] { step(); });
    }

    long after10() const { return m_after10; }
    long afterAll() const { return m_afterAll; }

private:
    kelvoran::windows::QuizWindow& m_quiz;
    int m_rounds;
    int m_round = 0;
    int m_step = 0;
    long m_after10 = 0;
    long m_afterAll = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (rounds < 10) {
        std::fprintf(stderr, "usage: bench_more_quiz_memory [ROUNDS of at least 10]\n");
        return 2;
    }
    const std::string bank = kelvoran::bench::makeBank(100, "more-quiz");
    kelvoran::toolkit::qt::Program program(argv[0], std::string(kelvoran::windows::kAppTitle),
                                           {.icons = {":/kelvoran/icon16.xpm", ":/kelvoran/icon32.xpm"},
                                            .handCursor = ":/kelvoran/hand.xpm",
                                            .handHotSpotX = 12,
                                            .handHotSpotY = 1,
                                            .alertSound = ":/kelvoran/alert.wav",
                                            .desktopFileName = {}});
    kelvoran::windows::CreditsWindow credits(program.app());
    kelvoran::windows::QuizWindow quiz(program.app(), bank, credits);
    quiz.show();
    Player player(quiz, rounds);
    QTimer::singleShot(0, [&player] { player.step(); });
    program.run();
    std::filesystem::remove(bank);

    const long growth = player.afterAll() - player.after10();
    std::printf("More Quiz: %ld KiB resident after 10 rounds, %ld KiB after %d: %+ld KiB (%+.1f KiB a round)\n",
                player.after10(), player.afterAll(), rounds, growth, double(growth) / (rounds - 10));
    if (growth <= 1024) return 0;
    std::printf("More Quiz: the memory grew by more than 1 MiB from round 10\n");
    return 1;
}
