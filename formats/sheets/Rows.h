// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of cells, as a CSV file or a workbook's sheet gives them, read by what their header means.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/Question.h"

namespace kelvoran::formats {

// What a header row says each column holds.
struct Layout {
    int qno = -1;
    int question = -1;
    std::array<int, 4> answers{-1, -1, -1, -1};
    std::vector<int> moreAnswers;  // a fifth answer and on, named as the four are
    int correct = -1;
    int countsFrom = 1;     // what number the first answer column has: 0 for Answer0..3
    bool lettered = false;  // the answer columns are lettered ("Option A"), not numbered
    bool bankOwn = false;   // Answer0..Answer3: the bank's own layout, as the tool exports it
    std::vector<int> pictures;
    std::vector<int> ignored;
    std::vector<std::string> names;  // the header's cells as written
};

// A header row read: its layout when it is one, or what it lacks.
struct HeaderReading {
    std::optional<Layout> layout;
    int found = 0;                      // of the three things a header names: question, four answers, right answer
    std::string missing;                // what it lacks, in words, when it is no header
    std::vector<std::string> repeated;  // errors: two columns for one thing
};
HeaderReading readHeader(const std::vector<std::string>& cells);

// Reads a table one row at a time, in a single pass: rows above the header (a template's title
// and instructions) are passed over, each row after it becomes a question, is skipped with its
// reason, or is an error on its line.
class RowReader {
public:
    // Rows above the header that are passed over, at most; a table without a header in them is refused.
    static constexpr int kTitleRows = 50;
    // The text that the questions of one table may hold together: far more than any bank (a
    // bank of 100,000 questions holds about 20 MB), and a bound on what a workbook that repeats
    // a long text in many cells can make of a small file.
    static constexpr std::size_t kMostText = std::size_t{512} << 20;

    explicit RowReader(Reading& out, std::size_t mostText = kMostText) : m_out(out), m_mostText(mostText) {}

    // One row, at its line in a CSV file or its number in a sheet; trailing cells may be absent.
    // `unworked` names the columns whose cell holds a formula the file gives no value of.
    void add(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked = {});
    // After the last row: an error when no row was a header.
    void finish();

    const Layout* layout() const { return m_layout ? &*m_layout : nullptr; }

private:
    void question(long line, const std::vector<std::string>& cells, const std::vector<std::size_t>& unworked);

    Reading& m_out;
    std::optional<Layout> m_layout;
    int m_rowsSeen = 0;
    std::size_t m_mostText;
    std::size_t m_text = 0;
    bool m_refused = false;
    HeaderReading m_nearest;
    long m_nearestLine = 0;
    // How the rows so far named their right answers where only one reading fitted: the file's
    // convention, for a key that reads both as a number and as an answer's text.
    int m_keysByNumber = 0;
    int m_keysByText = 0;
};

// Whether one of the first rows reads as a header.
bool hasHeaderRow(const std::vector<std::vector<std::string>>& rows);

}  // namespace kelvoran::formats
