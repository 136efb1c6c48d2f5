// SPDX-License-Identifier: GPL-3.0-or-later
// Each draft of a typed question made a question or a skip, once the whole document is read: its
// right answer by its answer line, a "*", the answer key or its look, and the file as a whole.
#include <algorithm>
#include <array>
#include <map>

#include "formats/Texts.h"
#include "formats/documents/ListReader.h"

namespace kelvoran::formats::lists {

namespace {

// The last line that is not blank decides, so a stem ending in a data row such as "12 | 14" does
// not count even if an earlier line ends in "?". A stem with no text gives false.
bool endsAsQuestion(const std::vector<std::string>& stem) {
    for (auto it = stem.rbegin(); it != stem.rend(); ++it) {
        const std::string_view t = trimmed(*it);
        if (t.empty()) continue;
        return t.ends_with('?') || t.ends_with("？") || t.ends_with("؟");
    }
    return false;
}

std::string countOf(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

}  // namespace

// Turns what an answer line or key entry gives into the 0-based index of an option. It tries a
// letter, then an option's whole text, then a number, and the first that fits wins. Nothing
// fitting gives nullopt, which resolve() reports as a skip.
std::optional<int> ListReader::named(const Draft& d, std::string_view value) const {
    std::string v(trimmed(value));
    std::string f = folded(v);
    // One leading word at most is cut. The blank that ends each word keeps "optional" from losing
    // its start.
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
    // The closing marks are gone by now, so "(b)" has become "(b" and ends here as "b".
    if (bareLetter.starts_with('(')) bareLetter.erase(0, 1);
    std::optional<std::string> letter;
    // The added ")" lets a lone letter be read as an option's mark, and the mark must reach the
    // end of the string. So "b" passes as "b)", while "b. 6$" does not and is read by the second
    // branch, from its own mark.
    if (const auto alone = optionMark(bareLetter + ")");
        alone && alone->kind == OptionMark::Kind::Letter && alone->end == bareLetter.size() + 1)
        letter = alone->letter;
    else if (const auto m = optionMark(f); m && m->kind == OptionMark::Kind::Letter && !m->tight)
        letter = m->letter;
    if (letter) {
        // Exact letters are tried over all the options before look-alikes, so a look-alike earlier
        // in the list cannot take the place of the letter really given.
        for (int i = 0; i < count; ++i)
            if (d.options[static_cast<std::size_t>(i)].letter == *letter) return i;
        for (int i = 0; i < count; ++i)
            if (!d.options[static_cast<std::size_t>(i)].letter.empty() &&
                lookAlike(d.options[static_cast<std::size_t>(i)].letter) == lookAlike(*letter))
                return i;
        // Where the options carry no letters of their own, A is the first.
        const bool ownLetters = std::ranges::any_of(d.options, [](const Option& o) { return !o.letter.empty(); });
        if (!ownLetters) {
            // The place in this row is the index, so "в" gives 2 if there are at least three
            // options. It is tested before the look-alike step, which goes by the Latin order
            // instead.
            static constexpr std::array<std::string_view, 5> kCyrillic{"а", "б", "в", "г", "д"};
            for (std::size_t i = 0; i < kCyrillic.size(); ++i)
                if (*letter == kCyrillic[i] && static_cast<int>(i) < count) return static_cast<int>(i);
            const std::string latin = lookAlike(*letter);
            // "c" gives 2, which needs at least three options. A letter past the last option falls
            // through to the comparison by text.
            if (latin.size() == 1 && latin[0] >= 'a' && latin[0] - 'a' < count) return latin[0] - 'a';
        }
    }
    // An option's text.
    const std::string wanted = foldForComparison(v);
    // Text goes before counting, so that numeric answers work: with the options 5, 3, 2, 1 the
    // value "3" gives index 1 by its text, where counting would give 2.
    for (int i = 0; i < count; ++i)
        if (foldForComparison(d.options[static_cast<std::size_t>(i)].plain()) == wanted) return i;
    std::string bare = v;
    while (!bare.empty() && (bare.back() == '.' || bare.back() == ')')) bare.pop_back();
    // A number counts the options from 1.
    if (!bare.empty() && bare.size() <= 2 && std::ranges::all_of(bare, [](char c) { return c >= '0' && c <= '9'; })) {
        // Two digits at most reach stoi, so it can neither throw nor overflow. "2)" gives index 1;
        // "0", or "7" among four options, gives nothing.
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
        // One look that no other option has is enough. If only b is bold, b is marked; if a, b and
        // c are bold and d is plain, none is, since being plain is not a look. Two options with a
        // different look each are both marked, and resolve() then skips the question.
        const bool unique = std::ranges::any_of(features[i], [&](const std::string& feature) {
            for (std::size_t k = 0; k < features.size(); ++k)
                if (k != i && features[k].contains(feature)) return false;
            return true;
        });
        if (unique) marked.push_back(static_cast<int>(i));
    }
    // A lone option has no other to share its looks with, so any look would mark it.
    if (features.size() < 2) marked.clear();
    return marked;
}

// Tells whether any sign of a right answer exists, not whether it is usable: an answer line naming
// no option counts too. The key entries must be attached first, as finish() does.
bool ListReader::marked(const Draft& d) const {
    if (d.options.empty()) return false;
    if (d.answer || !d.keyed.empty()) return true;
    if (std::ranges::any_of(d.options, [](const Option& o) { return o.starred; })) return true;
    return !lookMarked(d).empty();
}

// Adds one question or one skip for the draft, apart from the silent return for a missing mark.
// The order of the tests decides which reason is reported. It reads just the first key entry, so
// finish() keeps drafts with several away from it.
void ListReader::resolve(Draft& d, bool anyMark) {
    if (!d.needs.empty()) {
        m_out.skip(d.line, {}, {SkipKind::Picture}, "the question needs " + d.needs + ", which the quiz cannot show");
        return;
    }
    const std::size_t count = d.options.size();
    if (count == 0) {
        m_out.skip(d.line, {}, {SkipKind::NoOptions},
                   "the question has no options lettered \"a)\" to \"d)\" (a fill-in or essay question?); the quiz "
                   "shows exactly four options");
        return;
    }
    std::vector<int> rights;
    std::string how;
    // The first kind of mark found is the one used: answer line, "*", key, then formatting. A bold
    // option beside a starred one is therefore ignored, not a conflict.
    if (d.answer) {
        const auto i = named(d, d.answer->first);
        if (!i) {
            m_out.skip(d.line, {}, {SkipKind::AnswerNamesNone},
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
                m_out.skip(d.line, {}, {SkipKind::AnswerNamesNone},
                           "the answer key on line " + std::to_string(d.keyed.front().second) + " gives " + quoted(v) +
                               ", which names none of its " + countOf(count, "option"));
                return;
            }
            // A key that gives one option twice, say by letter and by text, still has one right
            // answer.
            if (std::ranges::find(rights, *i) == rights.end()) rights.push_back(*i);
        }
        how = "in the answer key";
    } else {
        rights = lookMarked(d);
        how = "set apart by their formatting";
    }
    // Tested before the general count, so that such a question gets its own reason rather than
    // "has 2 options". The pair may stand in either order.
    if (count == 2) {
        const std::string a = foldForComparison(d.options[0].plain());
        const std::string b = foldForComparison(d.options[1].plain());
        for (const auto& [yes, no] : std::vector<std::pair<std::string_view, std::string_view>>{
                 {"true", "false"}, {"yes", "no"}, {"vrai", "faux"}, {"verdadero", "falso"}, {"richtig", "falsch"}}) {
            if ((a == yes && b == no) || (a == no && b == yes)) {
                m_out.skip(d.line, {}, {SkipKind::TrueFalse},
                           "this is a true/false question; the quiz shows exactly four options");
                return;
            }
        }
    }
    // Past this point there are exactly four options, which the loop filling the answers counts
    // on.
    if (count != 4) {
        m_out.skip(d.line, {}, {SkipKind::AnswerCount, static_cast<int>(count)},
                   "the question has " + countOf(count, "option") + "; the quiz shows exactly four");
        return;
    }
    if (rights.size() > 1) {
        m_out.skip(d.line, {}, {SkipKind::SeveralRight},
                   std::to_string(rights.size()) + " options are " + how + "; the quiz takes one right answer");
        return;
    }
    if (rights.empty()) {
        if (!anyMark) return;  // said once for the whole file
        m_out.skip(d.line, {}, {SkipKind::NoRight},
                   "the question marks no right answer; write \"Answer: B\" after its options, or put \"*\" before "
                   "the right one");
        return;
    }
    Question q;
    q.line = d.line;
    std::string stem;
    // Empty lines are dropped and the rest joined by single line breaks, with none at either end.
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
    // The 0-based index as text: option b is "1".
    q.correct = std::to_string(rights[0]);
    m_out.questions.push_back(std::move(q));
}

// To be called once, after the last read(). Key entries are attached first, then the whole file is
// surveyed, and only then is each draft judged, because one draft's outcome can depend on whether
// any other is marked.
void ListReader::finish() {
    // The answer key: each entry names a question by its number, the last of that number above it.
    std::map<std::string, std::vector<Draft*>> byNumber;
    // The pointers lead into m_items, so nothing may be removed from it while the key is matched.
    for (Item& item : m_items)
        if (item.draft && item.draft->numbered) byNumber[item.draft->number].push_back(&*item.draft);
    for (const KeyLine& k : m_key) {
        Draft* target = nullptr;
        if (const auto found = byNumber.find(k.entry.number); found != byNumber.end())
            for (Draft* d : found->second)
                if (d->line < k.line) target = d;
        if (!target) {
            m_out.skip(k.line, {}, {SkipKind::KeyWithoutQuestion},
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
            // A table whose questions were all skipped still counts, so its own problems are
            // reported instead of the error for the whole file.
            anyTableQuestion = anyTableQuestion || !item.table.questions.empty() || item.table.skipped() > 0;
            continue;
        }
        const Draft& d = *item.draft;
        anyMark = anyMark || marked(d);
        // This only chooses between the two error messages below; it does not decide whether a
        // draft is kept.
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
    // Table questions and typed ones are taken in one walk, which keeps them in the document's
    // order.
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
            m_out.skip(d.line, {}, {SkipKind::KeyedTwice},
                       "the answer key names question " + d.number + " more than once (lines " + lines +
                           "); give it one answer");
            continue;
        }
        // Text above options that nothing numbered is no question: a heading, an instruction.
        if (!d.numbered && !marked(d) && !d.lettered && !endsAsQuestion(d.stem)) continue;
        resolve(d, anyMark);
        item.draft.reset();  // what it held is the question now
    }
    // Numbered last, over the final list, so skipped questions leave no gaps. The messages above
    // use the document's own numbers.
    for (std::size_t i = 0; i < m_out.questions.size(); ++i) m_out.questions[i].qno = std::to_string(i + 1);
}

}  // namespace kelvoran::formats::lists
