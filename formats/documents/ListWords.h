// SPDX-License-Identifier: GPL-3.0-or-later
// The marks of a typed list read off a paragraph's text: question numbers and labels, option
// letters and bullets, answer lines and answer keys, in the languages teachers write them in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::formats::lists {

// Letters folded to lower case, for ASCII, Latin-1, Latin Extended and Cyrillic; every character
// keeps its length in bytes, so offsets into the folded text are offsets into the text.
std::string folded(std::string_view s);

// Blanks (also the no-break space) trimmed at both ends.
std::string_view trimmed(std::string_view s);

// A question's number or label at the start of a paragraph: "1.", "1)", "(1)", "Q1.", "Q.1",
// "Question 1", "NO.1", "Câu 1:", "//QZ1.1)", or a label with no number ("Question:").
struct QuestionLabel {
    std::string number;      // "1", "1.1"; empty for a label with no number
    std::size_t length = 0;  // the label and the blanks after it
};
std::optional<QuestionLabel> questionLabel(std::string_view text);

// An option's mark at the start of a text: a letter ("a)", "A.", "(A)", "(A).", Cyrillic "А)"),
// a bullet ("•") or a box ("[ ]", "[x]"), perhaps after a "*" that marks it right.
struct OptionMark {
    enum class Kind { Letter, Bullet, Box } kind = Kind::Letter;
    std::string letter;      // the letter folded to lower case, for a letter
    std::size_t origin = 0;  // where the option begins, with its "*"
    std::size_t start = 0;   // where the mark itself begins (after a leading "*")
    std::size_t end = 0;     // where the mark ends, before the blanks after it
    std::size_t length = 0;  // the mark and the blanks after it
    bool starred = false;    // a "*" before it, or a ticked box
    bool tight = false;      // "A.text": no blank after a full stop, an option only where A is due
};
std::optional<OptionMark> optionMark(std::string_view text);
// The same mark, found `by` bytes further into a text.
OptionMark shifted(OptionMark mark, std::size_t by);

// Whether `letter` is the one due after `before` in one of the alphabets options are lettered in
// (a b c d ..., Cyrillic а б в г ..., and а в с д as Latin capitals look).
bool letterContinues(const std::vector<std::string>& before, std::string_view letter);
// The letter as its Latin look-alike, so that "B" names an option lettered Cyrillic "В".
std::string lookAlike(std::string_view letter);

// An answer line: "Answer: B", "ANSWER: b", "Ans. c", "ans-a", "Correct Answer : A", "Réponse : B",
// "Ответ: В", "Đáp án: B", "答案：B". `value` is what follows the word; empty for a word alone
// ("Answers", "Answer key:"), which opens an answer key.
struct AnswerLine {
    std::string value;
    bool key = false;  // the word names a key ("Answer key", "Answers")
};
std::optional<AnswerLine> answerLine(std::string_view text);

// A line that only announces the options ("Options", "Choices:").
bool isOptionsHeading(std::string_view text);

// Entries of an answer key: "1. C", "2-A", "3) b", "1-4", several on a line ("1-C 2-A"), and
// "5-1 and 2" for two right answers. Empty when the text is not entries through and through.
struct KeyEntry {
    std::string number;
    std::vector<std::string> values;
};
std::vector<KeyEntry> keyEntries(std::string_view text);

}  // namespace kelvoran::formats::lists
