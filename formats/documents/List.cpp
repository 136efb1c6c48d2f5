// SPDX-License-Identifier: GPL-3.0-or-later
// Typed questions read off a document's paragraphs and tables, and off a plain text's lines.
#include "formats/documents/List.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "formats/Texts.h"
#include "formats/documents/ListWords.h"
#include "formats/sheets/Rows.h"

namespace kelvoran::formats {

namespace {

using documents::Block;
using documents::Document;
using documents::Look;
using documents::Paragraph;
using documents::Span;
using documents::TableRow;
using namespace lists;

// The spans of bytes [from, to) of a paragraph's text.
std::vector<Span> slice(const std::vector<Span>& spans, std::size_t from, std::size_t to) {
    std::vector<Span> out;
    std::size_t at = 0;
    for (const Span& s : spans) {
        const std::size_t end = at + s.text.size();
        const std::size_t a = std::max(from, at);
        const std::size_t b = std::min(to, end);
        if (a < b) out.push_back({s.text.substr(a - at, b - a), s.look});
        at = end;
    }
    return out;
}

std::string textOf(const std::vector<Span>& spans) {
    std::string all;
    for (const Span& s : spans) all += s.text;
    return all;
}

// What a span's look may mark: each part of it, as a word to compare options by.
std::set<std::string> looksOf(const Look& look) {
    std::set<std::string> features;
    if (look.bold) features.insert("bold");
    if (look.italic) features.insert("italic");
    if (look.underline) features.insert("underline");
    if (!look.colour.empty() && look.colour != "000000") features.insert("colour " + look.colour);
    const std::string h = folded(look.highlight);
    if (!h.empty() && h != "none" && h != "auto" && h != "ffffff" && h != "white" && h != "clear")
        features.insert("highlight " + h);
    return features;
}

// The features every visible character of `spans` has; none for a text of blanks.
std::set<std::string> sharedLooks(const std::vector<Span>& spans) {
    std::optional<std::set<std::string>> shared;
    for (const Span& s : spans) {
        if (trimmed(s.text).empty()) continue;
        std::set<std::string> mine = looksOf(s.look);
        if (!shared) {
            shared = std::move(mine);
        } else {
            std::set<std::string> both;
            std::ranges::set_intersection(*shared, mine, std::inserter(both, both.begin()));
            shared = std::move(both);
        }
    }
    return shared.value_or(std::set<std::string>{});
}

// "c) text *": where the text ends before a "*" after a blank that marks the option right.
std::optional<std::size_t> beforeStar(std::string_view t) {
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

bool isRule(std::string_view t) { return t.size() >= 3 && t.find_first_not_of("-_=*.~") == std::string_view::npos; }

bool endsAsQuestion(const std::vector<std::string>& stem) {
    for (auto it = stem.rbegin(); it != stem.rend(); ++it) {
        const std::string_view t = trimmed(*it);
        if (t.empty()) continue;
        return t.ends_with('?') || t.ends_with("？") || t.ends_with("؟");
    }
    return false;
}

// A table header's cell as a name: folded, its blanks made one, apostrophes made one kind.
std::string headerName(std::string_view cell) {
    std::string name;
    bool blank = false;
    const std::string f = folded(trimmed(cell));
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::string_view rest = std::string_view(f).substr(i);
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
                i += mark.size() - 1;
                apostrophe = true;
                break;
            }
        }
        if (!apostrophe) name += f[i];
    }
    while (!name.empty() && (name.back() == ':' || name.back() == ' ' || (name.back() >= '0' && name.back() <= '9')))
        name.pop_back();
    return name;
}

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

std::string countOf(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// A table that gives each question's right answer in a column of its own and the three others in
// columns of theirs, as test makers lay them out ("Savol | To'g'ri javob | Qo'shimcha javob ...",
// "Question | Correct answer | Wrong answer ..."): the columns of each, by their names.
struct RightAndOthers {
    int question = -1;
    int right = -1;
    std::vector<int> others;
};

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
    if (layout.question < 0 || layout.right < 0 || layout.others.size() != 3) return std::nullopt;
    return layout;
}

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
    std::vector<OptionMark> packedMarks(std::string_view text, std::size_t from, const Draft* d, bool inStem) const;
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

Draft& ListReader::start(long line) {
    m_items.push_back({Draft{}, {}});
    m_current = m_items.size() - 1;
    Draft& d = *m_items.back().draft;
    d.line = line;
    return d;
}

// An unnumbered question: the text above its first option.
Draft& ListReader::fromPending(long line) {
    Draft& d = start(m_pending.empty() ? line : m_pending.front()->line);
    for (const Paragraph* p : m_pending) {
        d.stem.emplace_back(trimmed(p->text()));
        if (!p->needs.empty() && d.needs.empty()) d.needs = p->needs;
    }
    m_pending.clear();
    return d;
}

void ListReader::addOption(Draft& d, const Paragraph& p, std::string_view text, std::size_t offset,
                           const OptionMark* mark) {
    Option o;
    o.line = p.line;
    o.label = p.label;
    o.automatic = mark == nullptr;
    if (mark) {
        const std::vector<Span> letter = slice(p.spans, offset + mark->start, offset + mark->end);
        const std::vector<Span> rest = slice(p.spans, offset + mark->length, offset + text.size());
        o.mark = textOf(letter);
        o.text = textOf(rest);
        o.looks = sharedLooks(rest);
        const std::set<std::string> ofLetter = sharedLooks(letter);
        o.looks.insert(ofLetter.begin(), ofLetter.end());
        o.letter = mark->letter;
        o.starred = mark->starred;
        o.kind = mark->kind;
        if (mark->kind == OptionMark::Kind::Letter) d.lettered = true;
    } else {
        const std::vector<Span> all = slice(p.spans, offset, offset + text.size());
        o.text = textOf(all);
        o.looks = sharedLooks(all);
        // A label of automatic numbering that is a letter: "a)", "A.".
        const auto labelMark = optionMark(p.label);
        if (labelMark && labelMark->kind == OptionMark::Kind::Letter && labelMark->length == p.label.size())
            d.lettered = true;
    }
    o.starred = o.starred || o.starredAfter();
    if (!p.needs.empty() && d.needs.empty()) d.needs = p.needs;
    d.options.push_back(std::move(o));
}

// Where more options begin in `text` past `from`: letters due one after the other ("A. Local
// B. Remote"), or bullets. In a stem it takes three letters, or a bullet, to split it.
std::vector<OptionMark> ListReader::packedMarks(std::string_view text, std::size_t from, const Draft* d,
                                                bool inStem) const {
    std::vector<OptionMark> marks;
    std::vector<std::string> letters;
    std::optional<OptionMark::Kind> kind;
    if (d && !inStem) {
        for (const Option& o : d->options) letters.push_back(o.letter);
        if (!d->options.empty()) kind = d->options.back().kind;
    }
    for (std::size_t i = from; i < text.size(); ++i) {
        if (i > 0 && text[i - 1] != ' ' && text[i - 1] != '\t' && !(i >= 2 && text.substr(i - 2, 2) == "\xC2\xA0"))
            continue;
        const auto m = optionMark(text.substr(i));
        if (!m || m->tight) continue;
        if (kind && m->kind != *kind) continue;
        if (m->kind == OptionMark::Kind::Letter) {
            if (!letterContinues(letters, m->letter)) continue;
            letters.push_back(m->letter);
        }
        kind = m->kind;
        const OptionMark at = shifted(*m, i);
        marks.push_back(at);
        i = at.length > 0 ? at.length - 1 : i;
    }
    if (inStem && !marks.empty() && marks[0].kind == OptionMark::Kind::Letter && marks.size() < 3) return {};
    return marks;
}

void ListReader::addOptions(Draft& d, const Paragraph& p, std::size_t from, const std::vector<OptionMark>& marks) {
    const std::string text = p.text();
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const std::size_t begin = std::max(from, marks[k].origin);
        const std::size_t end = k + 1 < marks.size() ? marks[k + 1].origin : text.size();
        OptionMark m = marks[k];
        // The mark's offsets are made relative to where its option begins.
        m.origin -= begin;
        m.start -= begin;
        m.end -= begin;
        m.length -= begin;
        addOption(d, p, std::string_view(text).substr(begin, end - begin), begin, &m);
    }
}

// Whether the automatic item at `index` heads options of its own: the next paragraph is an
// item of a deeper level, or an option lettered "a" by hand.
bool ListReader::questionBelow(std::size_t index) const {
    const Paragraph& p = *m_entries[index].paragraph;
    for (std::size_t k = index + 1; k < m_entries.size(); ++k) {
        if (!m_entries[k].paragraph) return false;
        const Paragraph& next = *m_entries[k].paragraph;
        const std::string text = next.text();
        if (next.label.empty() && trimmed(text).empty()) continue;
        if (!next.label.empty()) return next.level > p.level;
        const auto m = optionMark(trimmed(text));
        return m && (m->kind != OptionMark::Kind::Letter || letterContinues({}, m->letter));
    }
    return false;
}

// Whether the next paragraph with text is the option `d` has due next, typed by hand.
bool ListReader::optionFollows(std::size_t index, const Draft& d) const {
    if (d.options.back().automatic) return false;
    std::vector<std::string> letters;
    for (const Option& o : d.options) letters.push_back(o.letter);
    for (std::size_t k = index + 1; k < m_entries.size(); ++k) {
        if (!m_entries[k].paragraph) return false;
        const Paragraph& next = *m_entries[k].paragraph;
        const std::string text = next.text();
        if (trimmed(text).empty()) continue;
        if (!next.label.empty()) return false;
        const auto m = optionMark(trimmed(text));
        return m && m->kind == d.options.back().kind &&
               (m->kind != OptionMark::Kind::Letter || letterContinues(letters, m->letter));
    }
    return false;
}

// Whether the paragraphs from `index`, numbered `number`, `number` + 1 ... by hand, are statements
// of a question's stem: options follow them (a table, or an option lettered "a").
bool ListReader::statementsAbove(std::size_t index, int number) {
    // The statements of a run already found to stand above options are not looked through again.
    if (index < m_statementsUntil) return true;
    for (std::size_t k = index; k < m_entries.size(); ++k) {
        m_statementsUntil = k;
        if (!m_entries[k].paragraph) return true;
        const Paragraph& p = *m_entries[k].paragraph;
        const std::string text = p.text();
        const std::string_view t = trimmed(text);
        if (t.empty() && p.label.empty()) continue;
        if (!p.label.empty()) break;
        if (const auto m = optionMark(t); m && (m->kind != OptionMark::Kind::Letter || letterContinues({}, m->letter)))
            return true;
        const auto label = questionLabel(t);
        if (!label || label->number != std::to_string(number)) break;
        ++number;
    }
    m_statementsUntil = 0;
    return false;
}

void ListReader::paragraph(std::size_t index) {
    const Paragraph& p = *m_entries[index].paragraph;
    const std::string full = p.text();
    const std::string_view t = trimmed(full);
    const std::size_t offset = static_cast<std::size_t>(t.data() - full.data());
    const bool automatic = !p.label.empty();

    if (m_keyMode) {
        std::string entryText = automatic ? p.label + " " + std::string(t) : std::string(t);
        if (const auto entries = keyEntries(entryText); !entries.empty()) {
            for (const KeyEntry& e : entries) m_key.push_back({e, p.line});
            return;
        }
        if (!t.empty()) m_keyMode = false;
    }
    if (!automatic && (t.empty() || isRule(t))) {
        // A picture alone in its paragraph belongs to the question around it.
        if (!p.needs.empty()) {
            if (Draft* d = current(); d && !d->answered()) {
                if (d->needs.empty()) d->needs = p.needs;
            } else {
                m_pending.push_back(&p);
            }
            return;
        }
        m_pending.clear();
        return;
    }
    // An answer line is typed; an item of an automatic list is a question or an option.
    if (const auto a = automatic ? std::nullopt : answerLine(t)) {
        if (a->value.empty() || a->key) {
            m_keyMode = true;
            for (const KeyEntry& e : keyEntries(a->value)) m_key.push_back({e, p.line});
            close();
            return;
        }
        Draft* d = current();
        if (d && !d->options.empty() && !d->answered()) {
            d->answer = {a->value, p.line};
        } else if (d && d->options.empty() && !d->answered()) {
            d->answer = {a->value, p.line};  // a question with no options: skipped as such
        } else {
            m_out.warning(p.line, "the answer line " + quoted(t) + " follows no question's options, and is not used");
        }
        m_pending.clear();
        return;
    }
    if (!automatic && isOptionsHeading(t)) return;

    Draft* d = current();
    // A label alone ("Question 1", "//QZ1.1)") takes the next paragraph as its question.
    if (d && d->labelOnly && d->options.empty()) {
        std::size_t from = 0;
        if (!automatic) {
            if (const auto m = optionMark(t); m && letterContinues({}, m->letter)) {
                from = std::string_view::npos;  // an option straight after the label
            } else if (const auto label = questionLabel(t); label && !label->number.empty()) {
                from = label->length;
            }
        } else {
            if (t.empty()) return;  // an empty item is no text
            d->labelLevel = p.level;
            d->listedStem = true;
        }
        if (from != std::string_view::npos) {
            d->labelOnly = false;
            const std::string_view rest = t.substr(from);
            const auto marks = packedMarks(rest, 0, nullptr, true);
            d->stem.emplace_back(trimmed(rest.substr(0, marks.empty() ? rest.size() : marks[0].origin)));
            if (!p.needs.empty()) d->needs = p.needs;
            if (!marks.empty()) {
                std::vector<OptionMark> moved;
                for (const OptionMark& m : marks) moved.push_back(shifted(m, offset + from));
                addOptions(*d, p, offset + from, moved);
            }
            return;
        }
    }

    if (automatic) {
        if (t.empty() && p.needs.empty()) return;  // an empty item is no question and no option
        // Under "QUESTION 1", the items of one list are the question's text until its options.
        if (d && d->listedStem && d->options.empty() && !d->answered() && p.level == d->labelLevel &&
            !questionBelow(index)) {
            d->stem.emplace_back(t);
            return;
        }
        if (d && !d->answered() && d->labelLevel >= 0 && p.level > d->labelLevel) {
            addOption(*d, p, t, offset, nullptr);
            return;
        }
        const bool heads = questionBelow(index);
        if (!heads && d && !d->answered() && d->labelLevel < 0 && (d->options.empty() || d->options.back().automatic)) {
            addOption(*d, p, t, offset, nullptr);
            return;
        }
        if (!heads && (!d || d->answered() || !d->options.empty()) && !m_pending.empty() &&
            (!d || d->labelLevel < 0 || p.level > d->labelLevel || !d->options.empty())) {
            Draft& n = fromPending(p.line);
            addOption(n, p, t, offset, nullptr);
            return;
        }
        // An item of its own: a question numbered by the list.
        Draft& n = start(p.line);
        n.numbered = true;
        n.labelLevel = p.level;
        for (char c : p.label)
            if (c >= '0' && c <= '9') n.number += c;
        if (n.number.empty()) n.number = folded(trimmed(p.label));
        const auto marks = packedMarks(t, 0, nullptr, true);
        n.stem.emplace_back(trimmed(t.substr(0, marks.empty() ? t.size() : marks[0].origin)));
        n.labelOnly = n.stem.back().empty();
        if (!p.needs.empty()) n.needs = p.needs;
        if (!marks.empty()) {
            std::vector<OptionMark> moved;
            for (const OptionMark& m : marks) moved.push_back(shifted(m, offset));
            addOptions(n, p, offset, moved);
        }
        m_pending.clear();
        return;
    }

    // An option typed by hand: its letter is the one due, or it is a bullet or a box like the others.
    if (const auto m = optionMark(t)) {
        const bool first = m->kind != OptionMark::Kind::Letter || letterContinues({}, m->letter);
        if (d && !d->answered()) {
            std::vector<std::string> letters;
            for (const Option& o : d->options) letters.push_back(o.letter);
            const bool due = d->options.empty()
                                 ? first
                                 : !d->options.back().automatic && m->kind == d->options.back().kind &&
                                       (m->kind != OptionMark::Kind::Letter || letterContinues(letters, m->letter));
            if (due) {
                std::vector<OptionMark> marks{shifted(*m, offset)};
                Draft probe = *d;
                probe.options.push_back({});
                probe.options.back().letter = m->letter;
                probe.options.back().kind = m->kind;
                for (const OptionMark& more : packedMarks(t, m->length, &probe, false))
                    marks.push_back(shifted(more, offset));
                addOptions(*d, p, offset, marks);
                return;
            }
        }
        if (first && !m->tight && (!d || d->answered() || !d->options.empty()) && !m_pending.empty()) {
            Draft& n = fromPending(p.line);
            std::vector<OptionMark> marks{shifted(*m, offset)};
            for (const OptionMark& more : packedMarks(t, m->length, nullptr, false)) {
                if (more.kind != m->kind) break;
                marks.push_back(shifted(more, offset));
            }
            // The letters after the first must follow it.
            std::vector<OptionMark> kept{marks[0]};
            std::vector<std::string> letters{marks[0].letter};
            for (std::size_t k = 1; k < marks.size(); ++k) {
                if (marks[k].kind == OptionMark::Kind::Letter && !letterContinues(letters, marks[k].letter)) break;
                letters.push_back(marks[k].letter);
                kept.push_back(marks[k]);
            }
            addOptions(n, p, offset, kept);
            return;
        }
    }

    // An answer key's entries with no heading: "1. C 2. A", after questions.
    if (!m_items.empty()) {
        const auto entries = keyEntries(t);
        if (!entries.empty() && std::ranges::all_of(entries, [](const KeyEntry& e) {
                return std::ranges::all_of(e.values,
                                           [](const std::string& v) { return !(v[0] >= '0' && v[0] <= '9'); });
            })) {
            for (const KeyEntry& e : entries) m_key.push_back({e, p.line});
            m_keyMode = true;
            close();
            return;
        }
    }

    if (const auto label = questionLabel(t)) {
        // "1. ...", "2. ..." under a question's text, above its options: statements it asks about.
        if (d && !d->labelOnly && d->options.empty() && !d->answered() &&
            label->number == std::to_string(d->statements + 1) && statementsAbove(index, d->statements + 1)) {
            d->stem.emplace_back(t);
            ++d->statements;
            return;
        }
        Draft& n = start(p.line);
        n.numbered = true;
        n.number = label->number;
        const std::string_view rest = t.substr(label->length);
        const auto marks = packedMarks(rest, 0, nullptr, true);
        n.stem.emplace_back(trimmed(rest.substr(0, marks.empty() ? rest.size() : marks[0].origin)));
        n.labelOnly = n.stem.back().empty() && marks.empty();
        if (!p.needs.empty()) n.needs = p.needs;
        if (!marks.empty()) {
            std::vector<OptionMark> moved;
            for (const OptionMark& m : marks) moved.push_back(shifted(m, offset + label->length));
            addOptions(n, p, offset + label->length, moved);
        }
        m_pending.clear();
        return;
    }

    // Text between two options ("... feedback", an option's second line) leaves the options open.
    if (d && !d->options.empty() && !d->answered() && optionFollows(index, *d)) return;

    // Text: more of a question's stem, or what may be the stem of the next.
    const auto marks = packedMarks(t, 0, nullptr, true);
    if (d && d->options.empty() && !d->answered()) {
        d->stem.emplace_back(trimmed(t.substr(0, marks.empty() ? t.size() : marks[0].origin)));
        d->labelOnly = false;
        if (!p.needs.empty() && d->needs.empty()) d->needs = p.needs;
    } else {
        close();
        if (marks.empty()) {
            m_pending.push_back(&p);
            return;
        }
        Draft& n = fromPending(p.line);
        n.stem.emplace_back(trimmed(t.substr(0, marks[0].origin)));
        d = &n;
    }
    if (!marks.empty()) {
        std::vector<OptionMark> moved;
        for (const OptionMark& m : marks) moved.push_back(shifted(m, offset));
        addOptions(*d, p, offset, moved);
    }
}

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
    if (!d || d->answered()) {
        if (m_pending.empty()) return false;
        d = &fromPending(t.rows.front()->line);
    }
    // A list above the table was the question's own: its statements, numbered.
    for (const Option& o : d->options) {
        std::string line = o.label.empty() ? "" : o.label + " ";
        line += o.mark;
        line += o.text;
        d->stem.emplace_back(trimmed(line));
    }
    d->options.clear();
    d->labelOnly = false;
    for (const auto& [row, c] : filled) {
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
        const std::size_t offset = static_cast<std::size_t>(t2.data() - text.data());
        const auto m = optionMark(t2);
        std::vector<std::string> letters;
        for (const Option& o : d->options) letters.push_back(o.letter);
        if (m && m->kind == OptionMark::Kind::Letter && letterContinues(letters, m->letter)) {
            const OptionMark at = shifted(*m, offset);
            addOption(*d, joined, text, 0, &at);
        } else {
            addOption(*d, joined, t2, offset, nullptr);
            d->options.back().automatic = false;
        }
    }
    return true;
}

void ListReader::questionTable(const Table& t, int questionColumn, const std::optional<RightAndOthers>& rightFirst) {
    close();
    m_pending.clear();
    m_items.push_back({std::nullopt, {}});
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
                return column >= 0 && static_cast<std::size_t>(column) < cells.size()
                           ? cells[static_cast<std::size_t>(column)]
                           : std::string();
            };
            std::vector<std::string> laid{"Question", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Correct"};
            if (row != t.rows.front()) {
                const std::size_t place = placed++ % 4;
                laid = {cell(rightFirst->question)};
                std::size_t other = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    laid.push_back(k == place ? cell(rightFirst->right) : cell(rightFirst->others[other++]));
                laid.push_back(cell(rightFirst->right).empty() ? std::string()
                                                               : std::string(1, static_cast<char>('A' + place)));
            }
            cells = std::move(laid);
        }
        rows.add(row->line, cells);
    }
    rows.finish();
}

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
    std::vector<Entry> outer = std::move(m_entries);
    const std::size_t statementsUntil = std::exchange(m_statementsUntil, 0);
    m_entries = std::move(inner);
    for (std::size_t i = 0; i < m_entries.size(); ++i) paragraph(i);
    m_entries = std::move(outer);
    m_statementsUntil = statementsUntil;
}

std::optional<int> ListReader::named(const Draft& d, std::string_view value) const {
    std::string v(trimmed(value));
    std::string f = folded(v);
    for (std::string_view word : {"option ", "choice ", "opción ", "вариант ", "variant "}) {
        if (f.starts_with(word)) {
            v = std::string(trimmed(std::string_view(v).substr(word.size())));
            f = folded(v);
            break;
        }
    }
    const int count = static_cast<int>(d.options.size());
    // A letter, alone or with its mark: "B", "b)", "(B)", "B. 6$".
    std::string bareLetter = f;
    while (!bareLetter.empty() && (bareLetter.back() == '.' || bareLetter.back() == ')')) bareLetter.pop_back();
    if (bareLetter.starts_with('(')) bareLetter.erase(0, 1);
    std::optional<std::string> letter;
    if (const auto alone = optionMark(bareLetter + ")");
        alone && alone->kind == OptionMark::Kind::Letter && alone->end == bareLetter.size() + 1)
        letter = alone->letter;
    else if (const auto m = optionMark(f); m && m->kind == OptionMark::Kind::Letter && !m->tight)
        letter = m->letter;
    if (letter) {
        for (int i = 0; i < count; ++i)
            if (d.options[static_cast<std::size_t>(i)].letter == *letter) return i;
        for (int i = 0; i < count; ++i)
            if (!d.options[static_cast<std::size_t>(i)].letter.empty() &&
                lookAlike(d.options[static_cast<std::size_t>(i)].letter) == lookAlike(*letter))
                return i;
        // Where the options carry no letters of their own, A is the first.
        const bool ownLetters = std::ranges::any_of(d.options, [](const Option& o) { return !o.letter.empty(); });
        if (!ownLetters) {
            static constexpr std::array<std::string_view, 5> kCyrillic{"а", "б", "в", "г", "д"};
            for (std::size_t i = 0; i < kCyrillic.size(); ++i)
                if (*letter == kCyrillic[i] && static_cast<int>(i) < count) return static_cast<int>(i);
            const std::string latin = lookAlike(*letter);
            if (latin.size() == 1 && latin[0] >= 'a' && latin[0] - 'a' < count) return latin[0] - 'a';
        }
    }
    // An option's text.
    const std::string wanted = foldForComparison(v);
    for (int i = 0; i < count; ++i)
        if (foldForComparison(d.options[static_cast<std::size_t>(i)].plain()) == wanted) return i;
    std::string bare = v;
    while (!bare.empty() && (bare.back() == '.' || bare.back() == ')')) bare.pop_back();
    // A number counts the options from 1.
    if (!bare.empty() && bare.size() <= 2 && std::ranges::all_of(bare, [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = std::stoi(bare);
        if (n >= 1 && n <= count) return n - 1;
    }
    return std::nullopt;
}

// The options set apart by their formatting: a look on the whole of its letter or the whole of
// its text that no other option of the question has.
std::vector<int> ListReader::lookMarked(const Draft& d) const {
    std::vector<std::set<std::string>> features;
    for (const Option& o : d.options) features.push_back(o.looks);
    std::vector<int> marked;
    for (std::size_t i = 0; i < features.size(); ++i) {
        const bool unique = std::ranges::any_of(features[i], [&](const std::string& feature) {
            for (std::size_t k = 0; k < features.size(); ++k)
                if (k != i && features[k].contains(feature)) return false;
            return true;
        });
        if (unique) marked.push_back(static_cast<int>(i));
    }
    if (features.size() < 2) marked.clear();
    return marked;
}

bool ListReader::marked(const Draft& d) const {
    if (d.options.empty()) return false;
    if (d.answer || !d.keyed.empty()) return true;
    if (std::ranges::any_of(d.options, [](const Option& o) { return o.starred; })) return true;
    return !lookMarked(d).empty();
}

void ListReader::resolve(Draft& d, bool anyMark) {
    if (!d.needs.empty()) {
        m_out.skip(d.line, {}, "question with a picture",
                   "the question needs " + d.needs + ", which the quiz cannot show");
        return;
    }
    const std::size_t count = d.options.size();
    if (count == 0) {
        m_out.skip(d.line, {}, "question with no options",
                   "the question has no options lettered \"a)\" to \"d)\" (a fill-in or essay question?); the quiz "
                   "plays questions of four options");
        return;
    }
    std::vector<int> rights;
    std::string how;
    if (d.answer) {
        const auto i = named(d, d.answer->first);
        if (!i) {
            m_out.skip(d.line, {}, "question whose answer names no option",
                       "the answer line on line " + std::to_string(d.answer->second) + " gives " +
                           quoted(d.answer->first) + ", which names none of its " + countOf(count, "option") +
                           "; give the letter of one");
            return;
        }
        rights.push_back(*i);
    } else if (std::ranges::any_of(d.options, [](const Option& o) { return o.starred; })) {
        for (std::size_t i = 0; i < count; ++i)
            if (d.options[i].starred) rights.push_back(static_cast<int>(i));
        how = "marked \"*\"";
    } else if (!d.keyed.empty()) {
        for (const std::string& v : d.keyed.front().first) {
            const auto i = named(d, v);
            if (!i) {
                m_out.skip(d.line, {}, "question whose answer names no option",
                           "the answer key on line " + std::to_string(d.keyed.front().second) + " gives " + quoted(v) +
                               ", which names none of its " + countOf(count, "option"));
                return;
            }
            if (std::ranges::find(rights, *i) == rights.end()) rights.push_back(*i);
        }
        how = "in the answer key";
    } else {
        rights = lookMarked(d);
        how = "set apart by their formatting";
    }
    if (count == 2) {
        const std::string a = foldForComparison(d.options[0].plain());
        const std::string b = foldForComparison(d.options[1].plain());
        for (const auto& [yes, no] : std::vector<std::pair<std::string_view, std::string_view>>{
                 {"true", "false"}, {"yes", "no"}, {"vrai", "faux"}, {"verdadero", "falso"}, {"richtig", "falsch"}}) {
            if ((a == yes && b == no) || (a == no && b == yes)) {
                m_out.skip(d.line, {}, "true/false question",
                           "a true/false question; the quiz plays questions of four options");
                return;
            }
        }
    }
    if (count != 4) {
        m_out.skip(d.line, {}, "question with " + countOf(count, "option"),
                   "the question has " + countOf(count, "option") + "; the quiz plays questions of four");
        return;
    }
    if (rights.size() > 1) {
        m_out.skip(d.line, {}, "question with several right answers",
                   std::to_string(rights.size()) + " options are " + how + "; the quiz takes one right answer");
        return;
    }
    if (rights.empty()) {
        if (!anyMark) return;  // said once for the whole file
        m_out.skip(d.line, {}, "question with no right answer",
                   "the question marks no right answer; write \"Answer: B\" after its options, or put \"*\" before "
                   "the right one");
        return;
    }
    Question q;
    q.line = d.line;
    std::string stem;
    for (const std::string& s : d.stem) {
        if (s.empty()) continue;
        if (!stem.empty()) stem += '\n';
        stem += s;
    }
    q.text = std::move(stem);
    for (std::size_t i = 0; i < 4; ++i) {
        q.answers[i] = d.options[i].plain();
        q.answerLines[i] = d.options[i].line;
    }
    q.correct = std::to_string(rights[0]);
    m_out.questions.push_back(std::move(q));
}

void ListReader::finish() {
    // The answer key: each entry names a question by its number, the last of that number above it.
    std::map<std::string, std::vector<Draft*>> byNumber;
    for (Item& item : m_items)
        if (item.draft && item.draft->numbered) byNumber[item.draft->number].push_back(&*item.draft);
    for (const KeyLine& k : m_key) {
        Draft* target = nullptr;
        if (const auto found = byNumber.find(k.entry.number); found != byNumber.end())
            for (Draft* d : found->second)
                if (d->line < k.line) target = d;
        if (!target) {
            m_out.skip(k.line, {}, "answer key entry with no question",
                       "the answer key names question " + k.entry.number + ", which the file does not number");
            continue;
        }
        target->keyed.emplace_back(k.entry.values, k.line);
    }
    bool anyMark = false;
    bool anyQuestion = false;
    bool anyTableQuestion = false;
    for (const Item& item : m_items) {
        if (!item.draft) {
            anyTableQuestion = anyTableQuestion || !item.table.questions.empty() || item.table.skipped() > 0;
            continue;
        }
        const Draft& d = *item.draft;
        anyMark = anyMark || marked(d);
        if (d.options.size() >= 2 && (d.lettered || endsAsQuestion(d.stem))) anyQuestion = true;
    }
    if (!anyMark && !anyTableQuestion) {
        if (anyQuestion) {
            m_out.error(0,
                        "no question marks its right answer, so no bank is written; mark each one with an answer line "
                        "after its options (\"Answer: B\"), a \"*\" before the right option (\"*b)\"), or an answer "
                        "key after the questions (\"1. B\")");
        } else {
            m_out.error(0,
                        "no numbered or labelled question in it is followed by options lettered \"a)\" to \"d)\", so "
                        "this is not a question file");
        }
        return;
    }
    for (Item& item : m_items) {
        if (!item.draft) {
            for (Question& q : item.table.questions) m_out.questions.push_back(std::move(q));
            m_out.problems.insert(m_out.problems.end(), item.table.problems.begin(), item.table.problems.end());
            item.table = Reading{};
            continue;
        }
        Draft& d = *item.draft;
        if (d.keyed.size() > 1) {
            std::string lines;
            for (const auto& [values, line] : d.keyed) lines += (lines.empty() ? "" : " and ") + std::to_string(line);
            m_out.skip(d.line, {}, "question the answer key names twice",
                       "the answer key names question " + d.number + " more than once (lines " + lines +
                           "); give it one answer");
            continue;
        }
        // Text above options that nothing numbered is no question: a heading, an instruction.
        if (!d.numbered && !marked(d) && !d.lettered && !endsAsQuestion(d.stem)) continue;
        resolve(d, anyMark);
        item.draft.reset();  // what it held is the question now
    }
    for (std::size_t i = 0; i < m_out.questions.size(); ++i) m_out.questions[i].qno = std::to_string(i + 1);
}

void ListReader::read(const Document& document) {
    m_entries.clear();
    m_statementsUntil = 0;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        const Block& b = document.blocks[i];
        if (b.kind == Block::Kind::Paragraph) {
            m_entries.push_back({&b.paragraph, {}});
            continue;
        }
        if (m_entries.empty() || m_entries.back().paragraph || b.row.firstOfTable) m_entries.push_back({});
        m_entries.back().table.rows.push_back(&b.row);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].paragraph) {
            paragraph(i);
        } else {
            table(m_entries[i].table);
        }
    }
    m_entries.clear();
    m_pending.clear();
}

}  // namespace

Reading readDocumentQuestions(const documents::Document& document) {
    Reading out;
    ListReader reader(out);
    reader.read(document);
    reader.finish();
    return out;
}

Reading readList(std::string_view utf8Text) {
    Reading out;
    if (auto problem = notText(utf8Text, "a list of questions")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    // The text is read in parts of a few thousand lines, each ending before a question that
    // follows a blank line, so that a long list never sits in memory as paragraphs all at once.
    constexpr std::size_t kPartLines = 4096;
    ListReader reader(out);
    documents::Document part;
    bool afterBlank = false;
    for (const Line& l : splitLines(withoutBom(utf8Text))) {
        const std::string_view t = trimmed(l.text);
        if (part.blocks.size() >= kPartLines && afterBlank && !t.empty() && questionLabel(t)) {
            reader.read(part);
            part.blocks.clear();
        }
        afterBlank = t.empty();
        documents::Block b;
        b.paragraph.line = l.number;
        b.paragraph.spans.push_back({std::string(l.text), {}});
        part.blocks.push_back(std::move(b));
    }
    reader.read(part);
    reader.finish();
    return out;
}

std::size_t listQuestionsIn(std::string_view utf8Text) {
    std::size_t found = 0;
    bool question = false;  // a numbered question is still looking for its options
    std::size_t since = 0;  // where it is
    std::vector<std::string> letters;
    const auto lines = splitLines(utf8Text.substr(0, 1 << 16));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = trimmed(lines[i].text);
        if (t.empty()) continue;
        if (const auto m = optionMark(t); m && m->kind == OptionMark::Kind::Letter && question) {
            if (letterContinues(letters, m->letter)) {
                letters.push_back(m->letter);
                if (letters.size() == 2) ++found;
                continue;
            }
        }
        if (const auto label = questionLabel(t)) {
            question = true;
            since = i;
            letters.clear();
            // Options on the question's own line: "1. Which? A. x B. y C. z".
            std::vector<std::string> packed;
            for (std::size_t k = label->length; k < t.size(); ++k) {
                if (t[k - 1] != ' ') continue;
                const auto m = optionMark(t.substr(k));
                if (m && m->kind == OptionMark::Kind::Letter && !m->tight && letterContinues(packed, m->letter))
                    packed.push_back(m->letter);
            }
            if (packed.size() >= 3) ++found;
            continue;
        }
        if (question && letters.empty() && i - since > 8) question = false;
    }
    return found;
}

}  // namespace kelvoran::formats
