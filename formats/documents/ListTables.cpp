// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of a document of typed questions: tables of questions, read by the sheets' row
// reader, tables of a question's options, and tables of data in a question's text.
#include <algorithm>
#include <array>
#include <utility>

#include "formats/Texts.h"
#include "formats/documents/ListReader.h"
#include "formats/sheets/Rows.h"

namespace kelvoran::formats::lists {

namespace {

// Paragraphs are trimmed and blank ones dropped, so a cell of blanks gives an empty string, which
// the methods below take as an unfilled cell.
std::string cellText(const std::vector<Paragraph>& cell) {
    std::string text;
    for (const Paragraph& p : cell) {
        const std::string t(trimmed(p.text()));
        if (t.empty()) continue;
        if (!text.empty()) text += '\n';
        text += t;
    }
    return text;
}

// A table header's cell as a name: folded, its blanks made one, apostrophes made one kind.
std::string headerName(std::string_view cell) {
    std::string name;
    bool blank = false;
    const std::string f = folded(trimmed(cell));
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::string_view rest = std::string_view(f).substr(i);
        // A blank is only noted here and written before the next character, so a run becomes one
        // space and none is left at either end.
        if (f[i] == ' ' || f[i] == '\t' || f[i] == '\n' || f[i] == '\r') {
            blank = !name.empty();
            continue;
        }
        if (blank) name += ' ';
        blank = false;
        bool apostrophe = false;
        for (std::string_view mark : {"\xE2\x80\x99", "\xE2\x80\x98", "\xCA\xBB", "\xCA\xBC", "`"}) {
            if (rest.starts_with(mark)) {
                name += '\'';
                // The loop's own step covers the last byte of the mark; without this the other
                // bytes would end up in the name.
                i += mark.size() - 1;
                apostrophe = true;
                break;
            }
        }
        if (!apostrophe) name += f[i];
    }
    // Drops a column's number and colon: "Wrong answer 2:" becomes "wrong answer", so one entry in
    // the lists serves all numbered columns.
    while (!name.empty() && (name.back() == ':' || name.back() == ' ' || (name.back() >= '0' && name.back() <= '9')))
        name.pop_back();
    return name;
}

// Names must be written as headerName() returns them: folded, with a plain apostrophe and no
// number at the end. The array size must equal the count of names, since a spare place would be an
// empty name and match a blank header cell.
constexpr std::array<std::string_view, 10> kQuestionNames{"question", "savol", "вопрос",     "câu hỏi", "soru",
                                                          "pregunta", "frage", "pertanyaan", "soal",    "сұрақ"};
constexpr std::array<std::string_view, 13> kRightNames{
    "correct answer", "right answer",     "to'g'ri javob",      "правильный ответ", "верный ответ",
    "đáp án đúng",    "doğru cevap",      "respuesta correcta", "bonne réponse",    "richtige antwort",
    "jawaban benar",  "resposta correta", "дұрыс жауап"};
constexpr std::array<std::string_view, 16> kOtherNames{
    "wrong answer",     "incorrect answer", "distractor",           "other answer",
    "qo'shimcha javob", "noto'g'ri javob",  "неправильный ответ",   "другой ответ",
    "đáp án sai",       "yanlış cevap",     "respuesta incorrecta", "mauvaise réponse",
    "falsche antwort",  "jawaban salah",    "resposta errada",      "қате жауап"};

}  // namespace

// Columns with unknown names are passed over. "No | Question | Correct answer | Wrong answer 1 |
// Wrong answer 2 | Wrong answer 3" gives question 1, right 2 and others 3, 4, 5. A second question
// or right column makes the layout unclear and gives nullopt.
std::optional<RightAndOthers> rightAndOthers(const std::vector<std::string>& head) {
    RightAndOthers layout;
    for (std::size_t i = 0; i < head.size(); ++i) {
        std::string name = headerName(head[i]);
        const int column = static_cast<int>(i);
        if (std::ranges::find(kQuestionNames, name) != kQuestionNames.end()) {
            if (layout.question >= 0) return std::nullopt;
            layout.question = column;
        } else if (std::ranges::find(kRightNames, name) != kRightNames.end()) {
            if (layout.right >= 0) return std::nullopt;
            layout.right = column;
        } else if (std::ranges::find(kOtherNames, name) != kOtherNames.end()) {
            layout.others.push_back(column);
        }
    }
    // questionTable() takes exactly three others to fill four places, so fewer or more are
    // refused.
    if (layout.question < 0 || layout.right < 0 || layout.others.size() != 3) return std::nullopt;
    return layout;
}

// Guesses that a table was meant to hold questions although its header was not understood: at
// least two rows, and four or more filled, short cells in the first. The limit of 60 is in bytes,
// so Cyrillic text reaches it at about 30 letters.
bool ListReader::headerLike(const Table& t) const {
    if (t.rows.size() < 2) return false;
    const TableRow& head = *t.rows.front();
    if (head.cells.size() < 4) return false;
    return std::ranges::all_of(head.cells, [](const std::vector<Paragraph>& c) {
        const std::string text = cellText(c);
        return !text.empty() && text.size() <= 60;
    });
}

// A table of options: one filled cell a row, under a question, the right one perhaps set apart.
bool ListReader::optionsTable(const Table& t) {
    // The shape of the table and the question it belongs to are settled before anything is
    // changed, so a false return leaves the reader as it was for the next attempt in table().
    std::vector<std::pair<const TableRow*, std::size_t>> filled;
    for (const TableRow* row : t.rows) {
        std::vector<std::size_t> cells;
        for (std::size_t c = 0; c < row->cells.size(); ++c)
            if (!cellText(row->cells[c]).empty()) cells.push_back(c);
        if (cells.size() > 1) return false;
        if (cells.size() == 1) filled.emplace_back(row, cells[0]);
    }
    if (filled.size() < 2) return false;
    Draft* d = current();
    // A question that has its answer line is complete, so the options need a new one, made of the
    // text waiting above the table. With no such text this is not a table of options.
    if (!d || d->answered()) {
        if (m_pending.empty()) return false;
        d = &fromPending(t.rows.front()->line);
    }
    // A list above the table was the question's own: its statements, numbered.
    for (const Option& o : d->options) {
        // A statement labelled "1." with the text "Iron rusts" becomes the stem line "1. Iron
        // rusts".
        std::string line = o.label.empty() ? "" : o.label + " ";
        line += o.mark;
        line += o.text;
        d->stem.emplace_back(trimmed(line));
    }
    // Emptied before the rows are read, because the letters of the options already there decide
    // which letter may come next.
    d->options.clear();
    d->labelOnly = false;
    for (const auto& [row, c] : filled) {
        // The cell's paragraphs become one, joined by line breaks without a look. The spans are
        // kept rather than plain text, so that an option's formatting can still set it apart.
        Paragraph joined;
        joined.line = row->line;
        for (const Paragraph& p : row->cells[c]) {
            if (trimmed(p.text()).empty()) continue;
            if (!joined.spans.empty()) joined.spans.push_back({"\n", {}});
            for (const Span& s : p.spans) joined.spans.push_back(s);
            if (!p.needs.empty()) joined.needs = p.needs;
        }
        const std::string text = joined.text();
        const std::string_view t2 = trimmed(text);
        // The trimmed view points into the same string, so the difference is the number of leading
        // bytes cut: 2 for "  b) Iron".
        const std::size_t offset = static_cast<std::size_t>(t2.data() - text.data());
        const auto m = optionMark(t2);
        std::vector<std::string> letters;
        for (const Option& o : d->options) letters.push_back(o.letter);
        // A letter that does not follow on from the options before it is left as part of the text,
        // so an answer that happens to start like a mark is not cut.
        if (m && m->kind == OptionMark::Kind::Letter && letterContinues(letters, m->letter)) {
            // The mark was found in the trimmed text but is handed over with the whole text, so
            // its positions are moved by the bytes cut. The other branch passes the trimmed text
            // and the offset instead.
            const OptionMark at = shifted(*m, offset);
            addOption(*d, joined, text, 0, &at);
        } else {
            addOption(*d, joined, t2, offset, nullptr);
            d->options.back().automatic = false;
        }
    }
    return true;
}

// Closes the question being read and gives the table an item without a draft, whose reading
// finish() later merges in its place in the document.
void ListReader::questionTable(const Table& t, int questionColumn, const std::optional<RightAndOthers>& rightFirst) {
    close();
    m_pending.clear();
    m_items.push_back({std::nullopt, {}});
    // The reference stays valid while rows are added, as nothing is added to m_items before the
    // method ends.
    Reading& chunk = m_items.back().table;
    RowReader rows(chunk);
    std::size_t placed = 0;
    for (const TableRow* row : t.rows) {
        std::vector<std::string> cells;
        for (const auto& c : row->cells) {
            cells.push_back(cellText(c));
            // An answer's cell broken over paragraphs by hand is one line; a question keeps its lines.
            if (static_cast<int>(cells.size()) - 1 != questionColumn) std::ranges::replace(cells.back(), '\n', ' ');
        }
        if (rightFirst) {
            // The quiz shows the answers in their places: the right one, which the table keeps
            // apart, takes A, B, C and D in turn, the others the rest in their order.
            const auto cell = [&](int column) {
                // A row shorter than the header gives empty text for its missing cells.
                return column >= 0 && static_cast<std::size_t>(column) < cells.size()
                           ? cells[static_cast<std::size_t>(column)]
                           : std::string();
            };
            // The table's own header is replaced by these names, since its columns are laid out
            // anew for the row reader.
            std::vector<std::string> laid{"Question", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Correct"};
            if (row != t.rows.front()) {
                // Rows below the header count from 0, so the first has its right answer at A, the
                // second at B and the fifth at A again. The second row is laid as question, other
                // 1, right, other 2, other 3, "B".
                const std::size_t place = placed++ % 4;
                laid = {cell(rightFirst->question)};
                std::size_t other = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    laid.push_back(k == place ? cell(rightFirst->right) : cell(rightFirst->others[other++]));
                // With no right answer in the row the last cell stays empty, rather than naming a
                // place that holds no text.
                laid.push_back(cell(rightFirst->right).empty() ? std::string()
                                                               : std::string(1, static_cast<char>('A' + place)));
            }
            cells = std::move(laid);
        }
        rows.add(row->line, cells);
    }
    rows.finish();
}

// Needs at least one row. The readings are tried from the most definite to the loosest: a known
// header, a right answer with three others, a table of options, an unknown header, data in a stem,
// and last plain paragraphs.
void ListReader::table(const Table& t) {
    m_keyMode = false;
    std::vector<std::string> head;
    for (const auto& c : t.rows.front()->cells) head.push_back(cellText(c));
    const HeaderReading header = readHeader(head);
    if (header.layout) {
        questionTable(t, header.layout->question, std::nullopt);
        return;
    }
    if (const auto layout = rightAndOthers(head)) {
        questionTable(t, layout->question, layout);
        return;
    }
    if (optionsTable(t)) return;
    if (headerLike(t)) {
        // Without this, text after the unread table would go on being read into the question above
        // it.
        close();
        m_pending.clear();
        m_out.warning(t.rows.front()->line,
                      "the table here is not read: its first row reads as no header of a question table, as it "
                      "lacks " +
                          header.missing);
        return;
    }
    // A table in a question's text (its data) is kept as lines, a row a line.
    if (Draft* d = current(); d && d->options.empty() && !d->answered()) {
        for (const TableRow* row : t.rows) {
            std::string line;
            for (const auto& cell : row->cells) {
                const std::string text = cellText(cell);
                if (text.empty()) continue;
                if (!line.empty()) line += " | ";
                line += text;
            }
            if (!line.empty()) d->stem.push_back(std::move(line));
            // The first need found is kept, and it makes resolve() skip the question whatever its
            // options are.
            for (const auto& cell : row->cells)
                for (const Paragraph& p : cell)
                    if (!p.needs.empty() && d->needs.empty()) d->needs = p.needs;
        }
        d->labelOnly = false;
        return;
    }
    // Any other table holds paragraphs in its cells, read in order.
    std::vector<Entry> inner;
    for (const TableRow* row : t.rows)
        for (const auto& cell : row->cells)
            for (const Paragraph& p : cell) inner.push_back({&p, {}});
    // paragraph() works by index in m_entries, so the cells' paragraphs take its place for the
    // walk and the outer entries come back after it. The end of the last run of statements belongs
    // to the outer entries, so it is set to 0 for the inner walk and then restored.
    std::vector<Entry> outer = std::move(m_entries);
    const std::size_t statementsUntil = std::exchange(m_statementsUntil, 0);
    m_entries = std::move(inner);
    for (std::size_t i = 0; i < m_entries.size(); ++i) paragraph(i);
    m_entries = std::move(outer);
    m_statementsUntil = statementsUntil;
}

}  // namespace kelvoran::formats::lists
