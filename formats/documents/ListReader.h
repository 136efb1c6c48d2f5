// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the reader of typed questions: the drafts of questions and options it reads a document
// into, and the reader itself, whose work three files share: the walk through paragraphs
// (List.cpp), tables (ListTables.cpp), and making each draft a question or a skip (ListJudge.cpp).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Question.h"
#include "formats/documents/Document.h"
#include "formats/documents/ListWords.h"

namespace kelvoran::formats::lists {

using documents::Block;
using documents::Document;
using documents::Look;
using documents::Paragraph;
using documents::Span;
using documents::TableRow;

// The spans of bytes [from, to) of a paragraph's text, and their text.
std::vector<Span> slice(const std::vector<Span>& spans, std::size_t from, std::size_t to);
std::string textOf(const std::vector<Span>& spans);
// The looks every visible character of `spans` has, as words to compare options by ("bold",
// "colour FF0000"); none for a text of blanks.
std::set<std::string> sharedLooks(const std::vector<Span>& spans);

// "c) text *": where the text ends before a "*" after a blank that marks the option right.
inline std::optional<std::size_t> beforeStar(std::string_view t) {
    if (t.size() < 2 || t.back() != '*') return std::nullopt;
    const std::string_view rest = t.substr(0, t.size() - 1);
    if (rest.ends_with(' ') || rest.ends_with('\t') || rest.ends_with("\xC2\xA0")) return rest.size();
    return std::nullopt;
}

struct Option {
    std::string mark;  // a letter typed by hand
    std::string text;
    // What its look may mark it by: the looks its whole letter has, and those of its whole text.
    std::set<std::string> looks;
    std::string label;   // the label automatic numbering gives it
    std::string letter;  // a letter typed by hand, folded
    long line = 0;
    bool starred = false;
    OptionMark::Kind kind = OptionMark::Kind::Letter;
    bool automatic = false;

    std::string plain() const {
        const std::string_view t = trimmed(text);
        if (const auto before = beforeStar(t)) return std::string(trimmed(t.substr(0, *before)));
        return t == "*" ? std::string() : std::string(t);
    }
    bool starredAfter() const { return beforeStar(trimmed(text)).has_value(); }
};

struct Draft {
    long line = 0;
    std::string number;  // as the question is numbered, for an answer key
    bool numbered = false;
    int labelLevel = -1;  // the list level of its automatic label; -1 for none
    bool labelOnly = false;
    std::vector<std::string> stem;
    std::vector<Option> options;
    std::optional<std::pair<std::string, long>> answer;            // an answer line's value and line
    std::vector<std::pair<std::vector<std::string>, long>> keyed;  // answer key entries naming it
    std::string needs;
    bool lettered = false;    // its options have letters, typed or numbered
    int statements = 0;       // numbered statements in its stem ("1. ...", "2. ..."), above its options
    bool listedStem = false;  // a label alone ("QUESTION 1") took an automatic item as its text

    bool answered() const { return answer.has_value(); }
};

// One thing of the document in order: a question being read, or the questions of a table.
struct Item {
    std::optional<Draft> draft;
    Reading table;
};

struct KeyLine {
    KeyEntry entry;
    long line = 0;
};

// A table as the reader meets it.
struct Table {
    std::vector<const TableRow*> rows;
};

// A table that gives each question's right answer in a column of its own and the three others in
// columns of theirs, as test makers lay them out ("Savol | To'g'ri javob | Qo'shimcha javob ...",
// "Question | Correct answer | Wrong answer ..."): the columns of each, by their names.
struct RightAndOthers {
    int question = -1;
    int right = -1;
    std::vector<int> others;
};

// Where more options begin in `text` past `from`: letters due after `letters` one after the other
// ("A. Local B. Remote"), or bullets, of the `kind` the options before them have. In a stem it
// takes three letters, or a bullet, to split it.
std::vector<OptionMark> packedMarks(std::string_view text, std::size_t from, std::vector<std::string> letters,
                                    std::optional<OptionMark::Kind> kind, bool inStem);

// The columns of a table of the right answer and three others, when its header names them.
std::optional<RightAndOthers> rightAndOthers(const std::vector<std::string>& head);

class ListReader {
public:
    explicit ListReader(Reading& out) : m_out(out) {}

    // A document read whole, or in parts one after the other, then finished.
    void read(const Document& document);
    void finish();

private:
    struct Entry {
        const Paragraph* paragraph = nullptr;
        Table table;
    };

    void paragraph(std::size_t index);
    void table(const Table& t);
    bool optionsTable(const Table& t);
    void questionTable(const Table& t, int questionColumn, const std::optional<RightAndOthers>& rightFirst);
    bool headerLike(const Table& t) const;

    Draft* current() { return m_current ? &*m_items[*m_current].draft : nullptr; }
    Draft& start(long line);
    Draft& fromPending(long line);
    void close() { m_current.reset(); }
    void addOption(Draft& d, const Paragraph& p, std::string_view text, std::size_t offset, const OptionMark* mark);
    void addOptions(Draft& d, const Paragraph& p, std::size_t from, const std::vector<OptionMark>& marks);
    bool questionBelow(std::size_t index) const;
    bool optionFollows(std::size_t index, const Draft& d) const;
    bool statementsAbove(std::size_t index, int number);
    void resolve(Draft& d, bool anyMark);
    std::optional<int> named(const Draft& d, std::string_view value) const;
    std::vector<int> lookMarked(const Draft& d) const;
    bool marked(const Draft& d) const;

    Reading& m_out;
    std::vector<Entry> m_entries;
    std::deque<Item> m_items;  // a deque: a long document's drafts are never moved
    std::optional<std::size_t> m_current;
    std::vector<const Paragraph*> m_pending;  // text that may be the stem of an unnumbered question
    bool m_keyMode = false;
    std::vector<KeyLine> m_key;
    std::size_t m_statementsUntil = 0;  // where the last run of statements found above options ends
};

}  // namespace kelvoran::formats::lists
