// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of what the quiz will do with each row of a bank.
#include "banktool/Check.h"

#include <unordered_map>

#include "formats/Texts.h"
#include "quiz/Numbers.h"

namespace kelvoran::banktool {

using namespace formats;

namespace {

std::string letter(std::size_t i) { return std::string(1, static_cast<char>('A' + i)); }

std::string where(const Question& q, std::size_t position, bool fromDatabase) {
    return fromDatabase ? "row " + std::to_string(position + 1) : "line " + std::to_string(q.line);
}

}  // namespace

bool aboutTheBank(const Problem& p) { return p.severity != Severity::Skipped && p.wholeBank; }

void skipUnplayable(Reading& reading) {
    std::erase_if(reading.questions, [&](const Question& q) {
        const auto right = answerIndex(q.correct);
        if (!right) return false;
        const std::string key = foldForComparison(q.answers[static_cast<std::size_t>(*right)]);
        for (std::size_t k = 0; k < 4; ++k) {
            if (static_cast<int>(k) == *right || foldForComparison(q.answers[k]) != key) continue;
            reading.skip(q.line, q.title, {SkipKind::RightLikeAnother},
                         "the right answer " + letter(static_cast<std::size_t>(*right)) + " reads the same as answer " +
                             letter(k) + " (" + quoted(q.answers[k]) + "), so only its place would tell it");
            return true;
        }
        return false;
    });
}

void checkQuiz(const std::vector<Question>& questions, bool fromDatabase, Measure* measure,
               std::vector<Problem>& problems) {
    const auto count = static_cast<long long>(questions.size());
    const auto warn = [&](const Question& q, std::size_t position, std::string message) {
        problems.push_back(
            at(q, static_cast<long long>(position), fromDatabase, Severity::Warning, std::move(message)));
    };
    // A problem of one answer points at the answer's own line where the file gives one.
    const auto warnAnswer = [&](const Question& q, std::size_t position, std::size_t k, std::string message) {
        warn(q, position, std::move(message));
        if (q.answerLines[k] > 0) problems.back().line = q.answerLines[k];
    };
    if (count == 0) {
        problems.push_back(
            {Severity::Error, 0, {}, {}, "the bank holds no questions, so the quiz has none to show", {}, true});
        return;
    }
    if (count == 1) {
        problems.push_back(
            {Severity::Warning, 0, {}, {}, "the bank holds 1 question, so every quiz asks it ten times", {}, true});
    } else if (count < kReachableRows) {
        problems.push_back({Severity::Warning,
                            0,
                            {},
                            {},
                            "the bank holds " + std::to_string(count) +
                                " questions; the quiz draws its questions from " + std::to_string(quiz::kDrawnRows) +
                                " rows after the first, so with fewer than " + std::to_string(kReachableRows) +
                                " rows the same questions come more often",
                            {},
                            true});
    } else if (count > kReachableRows) {
        warn(questions[kReachableRows], kReachableRows,
             "this question and the " + std::to_string(count - kReachableRows - 1) +
                 " after it are never asked: the quiz draws only from the first " + std::to_string(kReachableRows) +
                 " rows");
        problems.back().wholeBank = true;
    }

    std::unordered_map<std::string, std::size_t> seen;
    seen.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        const bool reachable = static_cast<long long>(i) < kReachableRows;
        if (reachable) {
            const double qno = quiz::TextValue(q.qno);
            if (!(qno > 0 && qno <= quiz::kHighestMovingQno)) {
                warn(q, i,
                     "Qno " + quoted(q.qno) + " is not a number from 1 to " +
                         std::to_string(static_cast<int>(quiz::kHighestMovingQno)) +
                         ", so once this question is shown the quiz stays on it to the end" +
                         (i == 0 ? std::string(": every quiz asks only it") : ""));
                problems.back().wholeBank = true;
            }
            if (!answerIndex(q.correct))
                warn(q, i,
                     "Correct " + quoted(q.correct) +
                         " is not 0, 1, 2 or 3, so every answer to this question "
                         "counts as wrong");
            if (measure != nullptr) {
                if (const auto fit = measure->question(q.text); fit.cut || fit.percent < 100) {
                    const std::string need = "the question needs " + std::string(fit.more ? "more than " : "") +
                                             std::to_string(fit.lines) + " lines where the question box holds " +
                                             std::to_string(fit.room);
                    warn(q, i,
                         need + (fit.cut ? ", and more than it holds even drawn smaller, so the window cuts "
                                           "it short with an ellipsis"
                                         : ", so the window draws it at " + std::to_string(fit.percent) +
                                               " % of its size"));
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    if (const auto fit = measure->answer(q.answers[k]); fit.needed > fit.room)
                        warnAnswer(q, i, k,
                                   "answer " + letter(k) + " is " + (fit.more ? "more than " : "") +
                                       std::to_string(fit.needed) + " pixels wide; the room right of its button is " +
                                       std::to_string(fit.room));
                }
            }
        }
        if (trimBlanks(q.text).empty()) warn(q, i, "the question is empty");
        // White space the window shows as empty room, hiding what follows it with no ellipsis.
        const std::string_view text = trimBlanks(q.text);
        if (text.find('\t') != std::string_view::npos || text.find("\n\n\n") != std::string_view::npos)
            warn(q, i,
                 "the question holds a tab or a run of blank lines, which the window shows as empty room that can "
                 "push the rest of it out of its box");
        for (std::size_t k = 0; k < 4; ++k)
            if (trimBlanks(q.answers[k]).find_first_of("\t\n") != std::string_view::npos)
                warnAnswer(q, i, k,
                           "answer " + letter(k) +
                               " holds a tab or a line break, which the window shows as empty room on the answer's "
                               "one line, hiding part of it");
        std::array<std::string, 4> folded;
        for (std::size_t k = 0; k < 4; ++k) {
            folded[k] = foldForComparison(q.answers[k]);
            if (folded[k].empty()) {
                warnAnswer(q, i, k, "answer " + letter(k) + " is empty");
                continue;
            }
            for (std::size_t j = 0; j < k; ++j) {
                if (folded[j] == folded[k]) {
                    warnAnswer(
                        q, i, k,
                        "answers " + letter(j) + " and " + letter(k) + " are the same (" + quoted(q.answers[k]) + ")");
                    break;
                }
            }
        }
        if (std::string key = foldForComparison(q.text); !key.empty()) {
            const auto [first, inserted] = seen.emplace(std::move(key), i);
            if (!inserted)
                warn(q, i, "the same question as on " + where(questions[first->second], first->second, fromDatabase));
        }
    }
}

}  // namespace kelvoran::banktool
