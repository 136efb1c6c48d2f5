// SPDX-License-Identifier: GPL-3.0-or-later
// The RowReader: a question table read in one pass, each row after its header a question, a skip or an error.
#include "formats/sheets/Rows.h"

#include <algorithm>
#include <charconv>

#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

// Lives as long as the program, so `cell` can hand out a reference to it where there is no cell to
// refer to.
const std::string kNoCell;

// A column of -1, which the header leaves for a name it did not find, and a column past the end of
// a short row both read as an empty cell. Callers can therefore index a row by the header's
// columns without checking its length.
const std::string& cell(const std::vector<std::string>& cells, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                                          : kNoCell;
}

// The index counts answer columns from 0, whatever number the header starts at: 0 gives "A" and 3
// gives "D".
std::string letter(int index) { return std::string(1, static_cast<char>('A' + index)); }

// Columns count from 0 in the code and from 1 in messages, so column 2 without a name is "unnamed
// column 3".
std::string columnName(const Layout& layout, int column) {
    const std::string& name = cell(layout.names, column);
    return name.empty() ? "unnamed column " + std::to_string(column + 1) : quoted(trimBlanks(name));
}

}  // namespace

// Rows must come in file order. Until a header is found each row is tried as one; from then on
// each goes to `question`; once the table is refused the rest are dropped.
void RowReader::add(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked) {
    if (m_refused) return;
    // Blank rows are left out of the header search's count as well. A row with a formula that has
    // no stored value is kept even if its cells look blank, so that `question` can report it.
    if (unworked.empty() && std::ranges::all_of(cells, [](const std::string& c) { return trimBlanks(c).empty(); }))
        return;  // an empty row, or a blank line
    if (m_layout) {
        question(line, cells, unworked);
        return;
    }
    HeaderReading h = readHeader(cells);
    if (h.layout) {
        // A doubled column is reported as an error, yet the header still stands: the layout
        // already holds the first of the two, and the rows below are read by it.
        for (const std::string& r : h.repeated) m_out.error(line, r);
        m_layout = std::move(h.layout);
        const Layout& l = *m_layout;
        // Unnamed columns after the last named one get no warning. With the header "Question", "",
        // "A", "B", "C", "D", "Key", "", "" the last named column is 6, so column 1 is reported
        // and columns 7 and 8 are not.
        int lastNamed = -1;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!trimBlanks(cells[i]).empty()) lastNamed = static_cast<int>(i);
        for (int column : l.ignored) {
            if (column > lastNamed) continue;
            m_out.warning(line, trimBlanks(cell(cells, column)).empty()
                                    ? "column " + std::to_string(column + 1) + ", which has no name, is ignored"
                                    : "the " + columnName(l, column) + " column is ignored");
        }
        for (int column : l.pictures)
            m_out.warning(line, "the " + columnName(l, column) +
                                    " column is ignored, and a row with something in it is skipped: the quiz shows "
                                    "no pictures");
        return;
    }
    if (m_nearestLine == 0 || h.found > m_nearest.found) {
        m_nearest = std::move(h);
        m_nearestLine = line;
    }
    // Counted after the row was tried, so a header on the last row allowed is still accepted.
    if (++m_rowsSeen >= kTitleRows) finish();
}

// Ends the search for a header. It does nothing once a header is found or the table is refused, so
// calling it again after `add` has done so adds no second error.
void RowReader::finish() {
    if (m_layout || m_refused) return;
    m_refused = true;
    if (m_nearestLine == 0) {
        m_out.error(1,
                    "the table is empty: it holds no header row naming a question column, four answer columns and a "
                    "column for the right answer, and no questions");
        return;
    }
    std::string message =
        "no row reads as a header row naming a question column, four answer columns and a column for the right "
        "answer; the nearest, on this line, lacks " +
        m_nearest.missing;
    // Said only when the search stopped at the limit; a shorter table was searched to its end. The
    // number is written out in the text, so it has to be kept in step with kTitleRows.
    if (m_rowsSeen >= kTitleRows) message += " (the header is looked for in the first 50 rows)";
    m_out.error(m_nearestLine, message);
}

namespace {

// The right answer's column read, each way it can be: a letter, a number counted as the answer
// columns are, or an answer's own text. Indices count the answer columns (0 for the first).
struct Right {
    // The readings are independent and more than one can be set: "1" may be both a number and an
    // answer's text. `question` chooses between them.
    std::optional<int> byLetter;
    std::optional<int> byNumber;
    std::optional<int> byText;
    // Looked for only when the value has no other reading.
    bool several = false;
    bool twice = false;  // the text is that of two answers
};

// The whole text must be the number: "2a", an empty text and a value too large for an int all give
// nothing. Blanks are not trimmed here, and a minus sign is accepted, so callers check the range.
std::optional<int> numberIn(std::string_view v) {
    int value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    return value;
}

std::optional<int> letterIn(std::string_view v, std::size_t columns) {
    if (v.size() != 1) return std::nullopt;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'C' becomes 'c', index 2. It
    // also changes characters that are no letters, which is why the next test looks at the
    // original one.
    const int index = (v[0] | 0x20) - 'a';
    if (((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z')) && index < static_cast<int>(columns))
        return index;
    return std::nullopt;
}

// Turns the file's number into an index from 0. With four columns counted from 1, "4" gives 3, and
// "0" and "5" give nothing.
std::optional<int> numberedIn(std::string_view v, const Layout& layout, std::size_t columns) {
    if (const auto n = numberIn(v);
        n && *n - layout.countsFrom >= 0 && *n - layout.countsFrom < static_cast<int>(columns))
        return *n - layout.countsFrom;
    return std::nullopt;
}

// `answers` must hold every answer column, blank ones included, since letters and numbers count
// columns and not filled cells.
Right readRight(std::string_view value, const std::vector<std::string>& answers, const Layout& layout) {
    Right r;
    const std::string_view v = trimBlanks(value);
    r.byLetter = letterIn(v, answers.size());
    r.byNumber = numberedIn(v, layout, answers.size());
    // Leaving here also keeps `several` and `twice` false, so a key that cannot be read in the
    // bank's own layout ends as an error in `question`, not as a skip.
    if (layout.bankOwn) return r;  // the bank's own Correct is an index, never a text
    std::vector<int> same;
    for (std::size_t k = 0; k < answers.size(); ++k)
        if (!trimBlanks(answers[k]).empty() && trimBlanks(answers[k]) == v) same.push_back(static_cast<int>(k));
    // The looser comparison is tried only when no answer matches exactly, so an exact match is
    // never made doubtful by a near one.
    if (same.empty()) {
        const std::string folded = foldForComparison(v);
        for (std::size_t k = 0; k < answers.size(); ++k)
            if (!trimBlanks(answers[k]).empty() && foldForComparison(answers[k]) == folded)
                same.push_back(static_cast<int>(k));
    }
    if (same.size() == 1) r.byText = same[0];
    r.twice = same.size() > 1;
    // This comes before the splitting, so an answer whose own text is "1,3" is named by its text
    // and not taken for two answers.
    if (r.byLetter || r.byNumber || r.byText || r.twice) return r;
    // "1,3", "A; C", "B D" or "ACD": several right answers.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end to close the last part; the test for the end must come first,
    // before v[i] is read. Empty parts are dropped, so "A; C" gives "A" and "C".
    for (std::size_t i = 0; i <= v.size(); ++i) {
        if (i == v.size() || v[i] == ',' || v[i] == ';' || v[i] == '/' || v[i] == '|' || v[i] == ' ' || v[i] == '&') {
            if (i > start) parts.push_back(v.substr(start, i - start));
            start = i + 1;
        }
    }
    // Letters run together count only if each names a column: with four answers "ACD" is several,
    // while "ACE" is not, as there is no E.
    if (parts.size() == 1 && parts[0].size() >= 2 && parts[0].size() <= answers.size() &&
        std::ranges::all_of(
            parts[0], [&](const char& c) { return letterIn(std::string_view(&c, 1), answers.size()).has_value(); })) {
        r.several = true;
    } else if (parts.size() >= 2) {
        r.several = std::ranges::all_of(parts, [&](std::string_view p) {
            return letterIn(p, answers.size()) || numberedIn(p, layout, answers.size());
        });
    }
    return r;
}

// Digits only, of any length: nothing is converted, so a long number cannot overflow, and "1.5" or
// "-1" is no number here.
bool isNumber(std::string_view v) {
    v = trimBlanks(v);
    return !v.empty() && std::ranges::all_of(v, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The checks run in order and the first that applies ends the row, so a row gives one question,
// one message or, if it only holds numbering, nothing.
void RowReader::question(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked) {
    const Layout& l = *m_layout;
    // The answer columns in order: the four the header names, then any further ones.
    std::vector<int> columns(l.answers.begin(), l.answers.end());
    columns.insert(columns.end(), l.moreAnswers.begin(), l.moreAnswers.end());
    std::vector<std::string> all;
    for (int c : columns) all.push_back(cell(cells, c));
    const auto empty = [&](int column) { return trimBlanks(cell(cells, column)).empty(); };
    // A template numbers its rows ahead of the questions: a row that holds nothing but numbers
    // in columns the quiz does not read is no question.
    if (!l.bankOwn && empty(l.question) && empty(l.correct) && std::ranges::all_of(columns, empty) &&
        std::ranges::all_of(l.pictures, empty) &&
        std::ranges::all_of(cells, [](const std::string& c) { return trimBlanks(c).empty() || isNumber(c); }))
        return;
    // Comes before the checks for missing text, which would otherwise blame a cell that merely has
    // no stored value. Formulas in columns the quiz does not read are passed over.
    for (const std::size_t column : unworked) {
        const int c = static_cast<int>(column);
        if (c != l.question && c != l.correct && c != l.qno && std::ranges::find(l.answers, c) == l.answers.end() &&
            std::ranges::find(l.moreAnswers, c) == l.moreAnswers.end())
            continue;
        m_out.skip(line, {}, Skip{SkipKind::FormulaNotWorkedOut},
                   "the cell in the " + columnName(l, c) +
                       " column holds a formula whose value the file does not store; open the file in the "
                       "spreadsheet and save it again, which stores the values");
        return;
    }
    for (int column : l.pictures) {
        const std::string_view picture = trimBlanks(cell(cells, column));
        if (!picture.empty()) {
            m_out.skip(line, {}, {SkipKind::Picture},
                       "the row shows a picture (" + quoted(picture) + " in the " + columnName(l, column) +
                           " column); the quiz shows none");
            return;
        }
    }
    Question q;
    q.line = line;
    q.text = cell(cells, l.question);
    const std::string& correct = cell(cells, l.correct);
    const std::string correctName = columnName(l, l.correct);
    // The answers the row fills: the first four columns in the bank's own layout, else the
    // filled ones, when there are exactly four.
    std::vector<std::size_t> filled;
    // Holds positions in `all`. With columns A to E and C left blank it is 0, 1, 3, 4. In the
    // bank's own layout the first four are in even when blank, so there only a count above four
    // needs checking.
    for (std::size_t k = 0; k < all.size(); ++k)
        if (!trimBlanks(all[k]).empty() || (l.bankOwn && k < 4)) filled.push_back(k);
    if (l.bankOwn && filled.size() > 4) {
        m_out.skip(line, {}, {SkipKind::AnswerCount, static_cast<int>(filled.size())},
                   "the row has " + std::to_string(filled.size()) + " answers; the quiz shows exactly four");
        return;
    }
    if (!l.bankOwn) {
        if (trimBlanks(q.text).empty()) {
            m_out.skip(line, {}, {SkipKind::NoText},
                       filled.empty() ? std::string("the row has no question and no answers")
                                      : std::string("the row has answers but no question"));
            return;
        }
        if (filled.size() != 4) {
            m_out.skip(line, {}, {SkipKind::AnswerCount, static_cast<int>(filled.size())},
                       "the row has " + std::to_string(filled.size()) + (filled.size() == 1 ? " answer" : " answers") +
                           "; the quiz shows exactly four");
            return;
        }
    }
    // The returns above leave at least four entries in `filled` in either layout, which this
    // indexing needs.
    for (std::size_t k = 0; k < 4; ++k) q.answers[k] = all[filled[k]];
    // Goes back from a place among the four answers to the file's own column, so messages use the
    // letter the reader of the table sees.
    const auto letterOf = [&](std::size_t k) { return letter(static_cast<int>(filled[k])); };
    if (!l.bankOwn) {
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t b = a + 1; b < 4; ++b)
                if (foldForComparison(q.answers[a]) == foldForComparison(q.answers[b])) {
                    m_out.skip(line, {}, {SkipKind::SameAnswers},
                               "answers " + letterOf(a) + " and " + letterOf(b) + " read the same (" +
                                   quoted(trimBlanks(q.answers[b])) + "): only their places would tell them apart");
                    return;
                }
        // A blank key is a skip; a key that is there but cannot be read is an error further down.
        // The bank's own layout has no such skip, and its blank key ends in that error.
        if (trimBlanks(correct).empty()) {
            m_out.skip(line, {}, {SkipKind::NoRight},
                       "the row names no right answer in the " + correctName + " column");
            return;
        }
    }
    const Right right = readRight(correct, all, l);
    const std::string& named = cell(l.names, l.correct);
    const std::string said = (named.empty() ? correctName : std::string(trimBlanks(named))) + " is " + quoted(correct);
    // A letter is a letter. A number that is also an answer's text is read by the file's
    // convention: as a number where the header numbers the answers and the keys so far were
    // numbers, as the text where they were texts; a row that cannot tell is skipped.
    std::optional<int> chosen = right.byLetter;
    const bool numbered = !l.bankOwn && !l.lettered;
    // Example: the answers are "3", "1", "7", "9" and the key is "1". By number it is the first
    // answer, by text the second. Under "Answer 1" to "Answer 4" the number wins unless an earlier
    // key was a text; under "A" to "D" the text wins unless an earlier key was a number.
    if (!chosen && right.byNumber && right.byText && *right.byNumber != *right.byText) {
        if (numbered && m_keysByText == 0) {
            chosen = right.byNumber;
        } else if (!numbered && m_keysByNumber == 0) {
            chosen = right.byText;
        } else {
            m_out.skip(line, {}, {SkipKind::UnclearRight},
                       said + ", which could name answer " + letter(*right.byNumber) + " by its number or answer " +
                           letter(*right.byText) + " by its text (" +
                           quoted(all[static_cast<std::size_t>(*right.byText)]) +
                           "), and the other rows name theirs both ways; name the right answer by its letter");
            return;
        }
    } else if (!chosen) {
        chosen = right.byNumber ? right.byNumber : right.byText;
        // Only keys with a single reading are counted, so a doubtful row never sets the convention
        // for later ones. The counts cover the rows read so far, which makes row order matter.
        if (!right.byLetter && right.byNumber && !right.byText) ++m_keysByNumber;
        if (!right.byLetter && right.byText && !right.byNumber && !right.twice) ++m_keysByText;
    }
    if (chosen && !right.twice) {
        // Turns the column into a place among the four answers. With C blank in A to E, key "E" is
        // column 4, found at place 3. A key naming the blank C is not found, and the row is
        // skipped.
        const auto at = std::ranges::find(filled, static_cast<std::size_t>(*chosen));
        if (at == filled.end()) {
            m_out.skip(line, {}, {SkipKind::NoRight},
                       said + ", which names answer " + letter(*chosen) + ", and the row leaves it empty");
            return;
        }
        // Adds up the bytes of question and answer text over the whole table. Past the limit this
        // question is not stored and later rows are dropped, but those already stored stay.
        m_text += q.text.size() + q.answers[0].size() + q.answers[1].size() + q.answers[2].size() + q.answers[3].size();
        if (m_text > m_mostText) {
            m_out.error(line, "the questions up to this row hold more than " +
                                  (m_mostText >= (std::size_t{1} << 20) ? std::to_string(m_mostText >> 20) + " MB"
                                                                        : std::to_string(m_mostText) + " bytes") +
                                  " of text, far more than any bank (100,000 questions are about 20 MB); the rest "
                                  "is not read");
            m_refused = true;
            return;
        }
        // Stored as text, "0" to "3": the place among the four answers kept, not the file's column
        // or number.
        q.correct = std::to_string(at - filled.begin());
        // Without a number column, questions are numbered from 1 by how many are already stored,
        // so skipped rows leave no gaps. This must be read before the question is added.
        q.qno = l.qno >= 0 ? cell(cells, l.qno) : std::to_string(m_out.questions.size() + 1);
        m_out.questions.push_back(std::move(q));
        return;
    }
    // The message offers what this table accepts: with five answer columns counted from 1, "A to
    // E" and "1 to 5".
    const std::string last = letter(static_cast<int>(all.size()) - 1);
    if (right.twice) {
        m_out.skip(line, {}, {SkipKind::SameAnswers},
                   said +
                       ", the text of two answers: the answers read the same, and only their places would tell them "
                       "apart");
    } else if (right.several) {
        m_out.skip(line, {}, {SkipKind::SeveralRight},
                   said + ": the row has several right answers; the quiz takes one");
    } else if (l.bankOwn) {
        m_out.error(line, said + "; it must name the right answer as 0 to 3 or A to D");
    } else {
        m_out.error(line, said + ", which is none of the row's answers; name the right answer by its letter A to " +
                              last + ", its number " + std::to_string(l.countsFrom) + " to " +
                              std::to_string(l.countsFrom + static_cast<int>(all.size()) - 1) + " or its text");
    }
}

}  // namespace kelvoran::formats
