// SPDX-License-Identifier: GPL-3.0-or-later
// What the quiz will do with a bank: the warnings (and errors) about its rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/Question.h"
#include "quiz/Reach.h"

namespace kelvoran::banktool {

using formats::Problem;
using formats::Question;
using formats::Reading;

// How much room the quiz window gives the texts, measured with its own fonts.
class Measure {
public:
    virtual ~Measure() = default;
    struct QuestionFit {
        int lines = 1;      // lines the question needs at the box's own font
        int room = 1;       // lines the box holds at that font
        int percent = 100;  // the size the window draws it at, to keep it inside the box
        bool cut = false;   // too long even at the smallest size: cut short with an ellipsis
        bool more = false;  // only the text's beginning was measured: it needs more than `lines`
    };
    struct AnswerFit {
        int needed = 0;     // pixels the answer is wide
        int room = 0;       // pixels right of its button, up to the window's frame
        bool more = false;  // only the text's beginning was measured: it is wider than `needed`
    };
    virtual QuestionFit question(const std::string& text) = 0;
    virtual AnswerFit answer(const std::string& text) = 0;
};

// The rows the quiz can draw: position 0 opens every quiz, `pick` draws positions 1..99.
using quiz::kReachableRows;

// A problem about the bank as a whole, which the bank tool says before the rows' own: rows the
// quiz never asks, too few rows, a Qno that keeps the quiz on one question.
bool aboutTheBank(const Problem& p);

// Takes out of an input file's reading the questions its format reads but the quiz cannot play:
// a right answer that reads the same as another answer, so that only its place tells it. Each is
// named as skipped.
void skipUnplayable(Reading& reading);

// Adds to `problems` what the quiz will do with these rows: rows it never asks, a bank that
// repeats questions, a Qno that stops the draw, a Correct that matches no answer, texts that do
// not fit (when `measure` is given), empty texts, repeated answers and repeated questions.
void checkQuiz(const std::vector<Question>& questions, bool fromDatabase, Measure* measure,
               std::vector<Problem>& problems);

}  // namespace kelvoran::banktool
