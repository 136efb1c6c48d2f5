// SPDX-License-Identifier: GPL-3.0-or-later
// The RowReader: a question table read in one pass, each row after its header a question, a skip or an error.
#include "formats/sheets/Rows.h"

#include <algorithm>
#include <charconv>

#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

const std::string kNoCell;

const std::string& cell(const std::vector<std::string>& cells, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                                          : kNoCell;
}

std::string letter(int index) { return std::string(1, static_cast<char>('A' + index)); }

std::string columnName(const Layout& layout, int column) {
    const std::string& name = cell(layout.names, column);
    return name.empty() ? "unnamed column " + std::to_string(column + 1) : quoted(trimBlanks(name));
}

}  // namespace

void RowReader::add(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked) {
    if (m_refused) return;
    if (unworked.empty() && std::ranges::all_of(cells, [](const std::string& c) { return trimBlanks(c).empty(); }))
        return;  // an empty row, or a blank line
    if (m_layout) {
        question(line, cells, unworked);
        return;
    }
    HeaderReading h = readHeader(cells);
    if (h.layout) {
        for (const std::string& r : h.repeated) m_out.error(line, r);
        m_layout = std::move(h.layout);
        const Layout& l = *m_layout;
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
    if (++m_rowsSeen >= kTitleRows) finish();
}

void RowReader::finish() {
    if (m_layout || m_refused) return;
    m_refused = true;
    std::string message =
        "no row reads as a header row naming a question column, four answer columns and a column for the right "
        "answer";
    if (m_nearestLine > 0) {
        message += "; the nearest, on this line, lacks " + m_nearest.missing;
    } else {
        message += ": the table is empty";
    }
    if (m_rowsSeen >= kTitleRows) message += " (the header is looked for in the first 50 rows)";
    m_out.error(m_nearestLine > 0 ? m_nearestLine : 1, message);
}

namespace {

// The right answer's column read: a letter, a number counted as the answer columns are, or the
// answer's own text.
struct Right {
    std::vector<int> readings;  // each reading's answer, 0..3
    bool several = false;
    bool twice = false;  // the text is that of two answers
};

std::optional<int> numberIn(std::string_view v) {
    int value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    return value;
}

std::optional<int> letterOrNumber(std::string_view v, const Layout& layout) {
    if (v.size() == 1 && ((v[0] >= 'A' && v[0] <= 'D') || (v[0] >= 'a' && v[0] <= 'd'))) return (v[0] | 0x20) - 'a';
    if (const auto n = numberIn(v); n && *n - layout.countsFrom >= 0 && *n - layout.countsFrom < 4)
        return *n - layout.countsFrom;
    return std::nullopt;
}

Right readRight(std::string_view value, const std::array<std::string, 4>& answers, const Layout& layout) {
    Right r;
    const std::string_view v = trimBlanks(value);
    const auto add = [&](int index) {
        if (std::ranges::find(r.readings, index) == r.readings.end()) r.readings.push_back(index);
    };
    if (const auto index = letterOrNumber(v, layout)) add(*index);
    if (layout.bankOwn) return r;  // the bank's own Correct is an index, never a text
    std::vector<int> same;
    for (int k = 0; k < 4; ++k)
        if (trimBlanks(answers[static_cast<std::size_t>(k)]) == v) same.push_back(k);
    if (same.empty()) {
        const std::string folded = foldForComparison(v);
        for (int k = 0; k < 4; ++k)
            if (foldForComparison(answers[static_cast<std::size_t>(k)]) == folded) same.push_back(k);
    }
    if (same.size() == 1) add(same[0]);
    r.twice = same.size() > 1;
    if (!r.readings.empty() || r.twice) return r;
    // "1,3", "A; C", "B D" or "ACD": several right answers.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= v.size(); ++i) {
        if (i == v.size() || v[i] == ',' || v[i] == ';' || v[i] == '/' || v[i] == '|' || v[i] == ' ' || v[i] == '&') {
            if (i > start) parts.push_back(v.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() == 1 && parts[0].size() >= 2 && parts[0].size() <= 4 &&
        std::ranges::all_of(parts[0], [](char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); })) {
        r.several = true;
    } else if (parts.size() >= 2) {
        r.several =
            std::ranges::all_of(parts, [&](std::string_view p) { return letterOrNumber(p, layout).has_value(); });
    }
    return r;
}

}  // namespace

void RowReader::question(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked) {
    const Layout& l = *m_layout;
    for (const std::size_t column : unworked) {
        const int c = static_cast<int>(column);
        if (c != l.question && c != l.correct && c != l.qno && std::ranges::find(l.answers, c) == l.answers.end() &&
            std::ranges::find(l.moreAnswers, c) == l.moreAnswers.end())
            continue;
        m_out.skip(line, {}, "question with a formula not worked out",
                   "the cell in the " + columnName(l, c) +
                       " column holds a formula whose value the file does not store; open the file in the "
                       "spreadsheet and save it again, which stores the values");
        return;
    }
    for (int column : l.pictures) {
        const std::string_view picture = trimBlanks(cell(cells, column));
        if (!picture.empty()) {
            m_out.skip(line, {}, "question with a picture",
                       "the row shows a picture (" + quoted(picture) + " in the " + columnName(l, column) +
                           " column); the quiz shows none");
            return;
        }
    }
    const auto more = std::ranges::count_if(l.moreAnswers, [&](int c) { return !trimBlanks(cell(cells, c)).empty(); });
    if (more > 0) {
        m_out.skip(line, {}, "question with more than four answers",
                   "the row has " + std::to_string(4 + more) + " answers; the quiz plays questions of four");
        return;
    }
    Question q;
    q.line = line;
    q.text = cell(cells, l.question);
    for (std::size_t k = 0; k < 4; ++k) q.answers[k] = cell(cells, l.answers[k]);
    const std::string& correct = cell(cells, l.correct);
    const std::string correctName = columnName(l, l.correct);
    if (!l.bankOwn) {
        if (trimBlanks(q.text).empty()) {
            m_out.skip(line, {}, "question with no text", "the row has answers but no question");
            return;
        }
        const auto given =
            std::ranges::count_if(q.answers, [](const std::string& a) { return !trimBlanks(a).empty(); });
        if (given < 4) {
            m_out.skip(line, {}, "question with fewer than four answers",
                       "the row has " + std::to_string(given) + (given == 1 ? " answer" : " answers") +
                           "; the quiz plays questions of four");
            return;
        }
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t b = a + 1; b < 4; ++b)
                if (foldForComparison(q.answers[a]) == foldForComparison(q.answers[b])) {
                    m_out.skip(line, {}, "question whose answers read the same",
                               "answers " + letter(static_cast<int>(a)) + " and " + letter(static_cast<int>(b)) +
                                   " read the same (" + quoted(trimBlanks(q.answers[b])) +
                                   "): only their place tells them apart");
                    return;
                }
        if (trimBlanks(correct).empty()) {
            m_out.skip(line, {}, "question with no right answer",
                       "the row names no right answer in the " + correctName + " column");
            return;
        }
    }
    const Right right = readRight(correct, q.answers, l);
    if (right.readings.size() == 1) {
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
        q.correct = std::to_string(right.readings[0]);
        q.qno = l.qno >= 0 ? cell(cells, l.qno) : std::to_string(m_out.questions.size() + 1);
        m_out.questions.push_back(std::move(q));
        return;
    }
    const std::string& named = cell(l.names, l.correct);
    const std::string said = (named.empty() ? correctName : std::string(trimBlanks(named))) + " is " + quoted(correct);
    if (right.twice) {
        m_out.skip(line, {}, "question whose answers read the same",
                   said +
                       ", the text of two answers: the answers read the same, and only their place tells them "
                       "apart");
    } else if (right.several) {
        m_out.skip(line, {}, "question with several right answers",
                   said + ": the row has several right answers; the quiz takes one");
    } else if (right.readings.size() > 1) {
        std::string which;
        for (std::size_t i = 0; i < right.readings.size(); ++i)
            which += (i == 0 ? "" : " or ") + letter(right.readings[i]) + " (" +
                     quoted(q.answers[static_cast<std::size_t>(right.readings[i])]) + ")";
        m_out.error(line, said + ", which could name answer " + which +
                              "; name the right answer by its letter A to D or by its text alone");
    } else if (l.bankOwn) {
        m_out.error(line, said + "; it must name the right answer as 0 to 3 or A to D");
    } else {
        m_out.error(line, said + ", which is none of the row's answers; name the right answer by its letter A to D, " +
                              "its number " + std::to_string(l.countsFrom) + " to " + std::to_string(l.countsFrom + 3) +
                              " or its text");
    }
}

}  // namespace kelvoran::formats
