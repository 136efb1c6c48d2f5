// SPDX-License-Identifier: GPL-3.0-or-later
// Typed questions read off a document's paragraphs and tables, and off a plain text's lines: the
// walk through the paragraphs, one at a time, into drafts.
#include "formats/documents/List.h"

#include <algorithm>
#include <utility>

#include "formats/Texts.h"
#include "formats/documents/ListReader.h"

namespace kelvoran::formats::lists {

namespace {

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

bool isRule(std::string_view t) { return t.size() >= 3 && t.find_first_not_of("-_=*.~") == std::string_view::npos; }

}  // namespace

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

std::vector<OptionMark> packedMarks(std::string_view text, std::size_t from, std::vector<std::string> letters,
                                    std::optional<OptionMark::Kind> kind, bool inStem) {
    std::vector<OptionMark> marks;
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
        // A question with no options keeps its answer line too, and is skipped as a fill-in.
        if (Draft* d = current(); d && !d->answered()) {
            d->answer = {a->value, p.line};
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
            const auto marks = packedMarks(rest, 0, {}, std::nullopt, true);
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
        const auto marks = packedMarks(t, 0, {}, std::nullopt, true);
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
                letters.push_back(m->letter);
                for (const OptionMark& more : packedMarks(t, m->length, std::move(letters), m->kind, false))
                    marks.push_back(shifted(more, offset));
                addOptions(*d, p, offset, marks);
                return;
            }
        }
        if (first && !m->tight && (!d || d->answered() || !d->options.empty()) && !m_pending.empty()) {
            Draft& n = fromPending(p.line);
            std::vector<OptionMark> marks{shifted(*m, offset)};
            for (const OptionMark& more : packedMarks(t, m->length, {m->letter}, m->kind, false))
                marks.push_back(shifted(more, offset));
            addOptions(n, p, offset, marks);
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
        const auto marks = packedMarks(rest, 0, {}, std::nullopt, true);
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
    const auto marks = packedMarks(t, 0, {}, std::nullopt, true);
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

}  // namespace kelvoran::formats::lists

namespace kelvoran::formats {

using namespace lists;

Reading readDocumentQuestions(std::expected<documents::Document, std::string> document) {
    if (document) return readDocumentQuestions(*document);
    Reading out;
    out.error(0, std::move(document.error()));
    return out;
}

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
