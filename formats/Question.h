// SPDX-License-Identifier: GPL-3.0-or-later
// The question every format reads and writes, and the problems found on the way.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvoran::formats {

// One row of a bank, every field as text, the way the quiz reads it.
struct Question {
    std::string qno;                     // the bank's Qno; formats without one number by position
    std::string text;                    // Question
    std::array<std::string, 4> answers;  // Answer0..Answer3
    std::string correct;                 // Correct: the right answer's index, "0".."3" from any input file
    long line = 0;                       // where the question starts in an input file; 0 in a database
    std::array<long, 4> answerLines{};   // where each answer is, in formats that give answers lines
    std::string title;                   // a GIFT title or Moodle name, to point at the question

    bool sameRow(const Question& other) const {
        return qno == other.qno && text == other.text && answers == other.answers && correct == other.correct;
    }
};

// A skipped question is well formed in its file but not one the quiz can play (a matching or
// true/false question, three answers, a picture it needs): the bank is written without it. An
// error is a file the tool cannot read for sure, and nothing is written while one stands.
enum class Severity { Warning, Error, Skipped };

// What a skipped question is, to count by: the kinds of question the quiz cannot play, and the
// reasons a multiple-choice one cannot be played. Its words are `wording`'s alone.
enum class SkipKind : unsigned char {
    Other,
    Description,
    Essay,
    Numerical,
    Matching,
    RandomMatching,
    TrueFalse,
    ShortAnswer,
    Cloze,
    Calculated,
    CalculatedChoice,
    DragIntoText,
    DragOntoImage,
    DragMarkers,
    SelectMissingWords,
    Ordering,
    UnknownType,
    MultipleAnswer,
    SeveralBlanks,
    SeveralRight,
    PartialCredit,
    NoRight,
    UnclearRight,
    NoText,
    NoOptions,
    AnswerNamesNone,
    KeyWithoutQuestion,
    KeyedTwice,
    AnswerCount,  // with the number of answers
    Picture,
    SameAnswers,
    RightLikeAnother,
    FormulaNotWorkedOut,
};

// A skipped question's kind, and for `AnswerCount` how many answers it has.
struct Skip {
    SkipKind kind = SkipKind::Other;
    int answers = 0;
    auto operator<=>(const Skip&) const = default;
};

// The kind in words, for one question or for `count` of them: "matching question",
// "true/false questions", "question with 3 answers", "questions with 5 answers".
std::string wording(Skip skip, std::size_t count = 1);

// One problem, at the place a teacher has to look: a line of an input file, or a row of a
// database (its position from 0 and its Qno); neither for the file as a whole.
struct Problem {
    Severity severity = Severity::Error;
    long line = 0;
    std::optional<long long> row;
    std::string qno;
    std::string message;
    Skip kind;               // for a skipped question, what it is, to count by
    bool wholeBank = false;  // a problem of the bank as a whole rather than of a row
};

// What reading an input gave: the questions, and every problem found. Nothing may be written
// while `problems` holds an error.
struct Reading {
    std::vector<Question> questions;
    std::vector<Problem> problems;
    bool fromDatabase = false;
    // The part of the file that the lines count in, such as a workbook's sheet: messages name it
    // after the file ("quiz.xlsx:Questions:14: ..."). Empty for a file of one part.
    std::string place;

    bool hasErrors() const;
    void error(long line, std::string message) {
        problems.push_back({Severity::Error, line, {}, {}, std::move(message), {}, false});
    }
    void warning(long line, std::string message) {
        problems.push_back({Severity::Warning, line, {}, {}, std::move(message), {}, false});
    }
    // A question left out: `kind` for the count by kind, `message` the whole reason. The
    // question's title, where it has one, leads the message: question "Capitals": ...
    // Past the first kMostSkipsNamed, skipped questions are only counted by kind, in `moreSkipped`.
    void skip(long line, std::string_view title, Skip kind, std::string message);
    std::size_t skipped() const;
    static constexpr std::size_t kMostSkipsNamed = 1000;
    std::vector<std::pair<Skip, std::size_t>> moreSkipped;  // kind, count

private:
    std::size_t m_skipsNamed = 0;
};

// Where a question is, for a problem about it.
Problem at(const Question& q, long long position, bool database, Severity severity, std::string message);

// "FILE:LINE: error: ...", "FILE:row 4 (Qno 5): warning: ...", "FILE:14: skipped: ...", "FILE: error: ...".
// A message longer than kMostMessageWidth bytes is cut there, with an ellipsis.
inline constexpr std::size_t kMostMessageWidth = 1000;
std::string describe(const Problem& p, std::string_view file);

}  // namespace kelvoran::formats
