// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the reader of question tables and the decoding of text files. The bytes are made
// UTF-8 as a text file would be, then cut into rows at line ends and into cells at tabs, and read
// as a sheet's rows are. Every question taken holds the cells of its row (the four answer cells
// it fills), its right answer is one of its four answers, and CSV writes it and reads it back as
// the same row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Encoding.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/sheets/Rows.h"
#include "fuzz/Fault.h"

namespace {

using namespace kelvoran::formats;

using kelvoran::fuzz::fault;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = decodeText(bytes);
    if (!decoded) {
        if (decoded.error().message.empty() || decoded.error().line < 0) fault("a decoding error says nothing");
        return 0;
    }
    // Text with a NUL in it is no text, and every text reader refuses it whole.
    if (decoded->text.find('\0') != std::string::npos) return 0;
    if (firstBadUtf8(decoded->text)) fault("decoded text is not UTF-8");
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> cells(1);
    for (char c : decoded->text) {
        if (c == '\n') {
            rows.push_back(std::move(cells));
            cells.assign(1, {});
        } else if (c == '\t') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    rows.push_back(std::move(cells));
    Reading r;
    RowReader reader(r);
    for (std::size_t i = 0; i < rows.size(); ++i) reader.add(static_cast<long>(i + 1), rows[i]);
    reader.finish();
    for (const Problem& p : r.problems)
        if (p.line < 0 || p.line > static_cast<long>(rows.size()) || p.message.empty())
            fault("a problem points outside the table");
    const Layout* layout = reader.layout();
    if (!r.questions.empty() && !layout) fault("questions without a header");
    for (const Question& q : r.questions) {
        const auto& row = rows[static_cast<std::size_t>(q.line - 1)];
        const auto cell = [&](int c) {
            return c >= 0 && static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)]
                                                                      : std::string();
        };
        if (q.text != cell(layout->question)) fault("a question is not its row's question cell");
        // The four answer columns the row fills, in order, among all the header names (the first
        // four in the bank's own layout).
        std::vector<std::string> filled;
        for (std::size_t k = 0; k < 4; ++k)
            if (layout->bankOwn || !trimBlanks(cell(layout->answers[k])).empty())
                filled.push_back(cell(layout->answers[k]));
        for (int c : layout->moreAnswers)
            if (!trimBlanks(cell(c)).empty()) filled.push_back(cell(c));
        if (filled.size() != 4) fault("a question taken has other than four answers in its row");
        for (std::size_t k = 0; k < 4 && k < filled.size(); ++k)
            if (q.answers[k] != filled[k]) fault("an answer is not its row's cell");
        if (!answerIndex(q.correct)) fault("a question taken has no right answer");
    }
    if (r.hasErrors()) return 0;
    const auto csv = writeCsv(r.questions);
    if (!csv) fault("CSV refused a question of a table");
    const Reading back = readCsv(*csv);
    if (back.hasErrors() || back.questions.size() != r.questions.size()) fault("a table's CSV does not read back");
    for (std::size_t i = 0; i < r.questions.size(); ++i)
        if (!back.questions[i].sameRow(r.questions[i])) fault("a table's CSV changed a question");
    return 0;
}
