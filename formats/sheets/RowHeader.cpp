// SPDX-License-Identifier: GPL-3.0-or-later
// The header of a question table read by meaning into a Layout: which column holds what.
#include <algorithm>
#include <charconv>
#include <map>

#include "formats/Texts.h"
#include "formats/sheets/Rows.h"

namespace kelvoran::formats {

namespace {

// Case and blanks aside: "Correct Answer" and "correctanswer" are one name.
std::string normalised(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '_') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool endsWord(std::string_view rest) { return rest.empty() || !isAlnum(rest[0]); }

// An answer column: a naming ("answer", "option", "choice" or none), numbered or lettered, and
// its number or letter (A is 0). "Answer 1 - max 75 characters" is answer 1 of "answer".
struct AnswerName {
    std::string prefix;
    bool lettered = false;
    int index = 0;
};

std::optional<AnswerName> answerName(const std::string& n) {
    for (std::string_view prefix : {"answer", "option", "choice", ""}) {
        if (!n.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(n).substr(prefix.size());
        if (rest.empty()) continue;
        if (rest[0] >= '0' && rest[0] <= '9' && !prefix.empty()) {
            int value = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
            if (ec != std::errc{} || value > 99) continue;
            if (!endsWord(rest.substr(static_cast<std::size_t>(end - rest.data())))) continue;
            return AnswerName{std::string(prefix), false, value};
        }
        if (rest[0] >= 'a' && rest[0] <= 'z' && endsWord(rest.substr(1)))
            return AnswerName{std::string(prefix), true, rest[0] - 'a'};
    }
    return std::nullopt;
}

bool isAnswerWord(const std::string& n) { return n.starts_with("answer") && endsWord(std::string_view(n).substr(6)); }

// How strongly a name says "the right answer": 3 for Correct..., 2 for Key, 1 for Answer.
int correctTier(const std::string& n) {
    if (n.starts_with("correct") || n.starts_with("rightanswer")) return 3;
    if (n == "key" || n.starts_with("answerkey") || (n.starts_with("key") && endsWord(std::string_view(n).substr(3))))
        return 2;
    if (isAnswerWord(n)) return 1;
    return 0;
}

// How strongly a name says "the question": 2 for Question or Question text, 1 for another name
// beginning with Question that is not about it (its type, number, points, picture ...).
int questionTier(const std::string& n) {
    if (!n.starts_with("question")) return 0;
    const std::string_view rest = std::string_view(n).substr(8);
    if (rest.empty() || rest == "text" || rest == "s" || !isAlnum(rest[0])) return 2;
    for (std::string_view other : {"type", "no", "nr", "number", "id", "#", "mark", "point", "score", "time", "image",
                                   "question with a picture", "category", "feedback", "tag", "level", "name", "title"})
        if (rest.starts_with(other)) return 0;
    return 1;
}

bool isPicture(const std::string& n) {
    for (std::string_view word : {"image", "question with a picture", "photo", "media", "video", "audio", "sound"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

HeaderReading readHeader(const std::vector<std::string>& cells) {
    HeaderReading h;
    Layout layout;
    layout.names = cells;
    std::vector<std::string> names;
    for (const std::string& c : cells) names.push_back(normalised(c));

    // The answers: the first naming whose four columns are all there.
    struct Naming {
        int first = -1;  // the column where the naming first appears
        std::map<int, int> columns;
    };
    std::map<std::pair<std::string, bool>, Naming> namings;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto a = answerName(names[i]);
        if (!a) continue;
        Naming& naming = namings[{a->prefix, a->lettered}];
        if (naming.first < 0) naming.first = static_cast<int>(i);
        naming.columns.emplace(a->index, static_cast<int>(i));
    }
    std::optional<std::pair<std::string, bool>> chosen;
    int chosenFrom = 1;
    for (const auto& [key, naming] : namings) {
        for (int from : {0, 1}) {
            if (key.second && from == 1) continue;  // letters count from A
            bool all = true;
            for (int k = 0; k < 4; ++k) all = all && naming.columns.contains(from + k);
            if (!all) continue;
            if (!chosen || naming.first < namings[*chosen].first) {
                chosen = key;
                chosenFrom = from;
            }
            break;
        }
    }
    std::vector<bool> used(names.size(), false);
    if (chosen) {
        const Naming& naming = namings[*chosen];
        for (int k = 0; k < 4; ++k) {
            layout.answers[static_cast<std::size_t>(k)] = naming.columns.at(chosenFrom + k);
            used[static_cast<std::size_t>(layout.answers[static_cast<std::size_t>(k)])] = true;
        }
        for (int k = chosenFrom + 4; naming.columns.contains(k); ++k) {
            layout.moreAnswers.push_back(naming.columns.at(k));
            used[static_cast<std::size_t>(naming.columns.at(k))] = true;
        }
        layout.countsFrom = chosen->second ? 1 : chosenFrom;
        layout.bankOwn = chosen->first == "answer" && !chosen->second && chosenFrom == 0;
    }

    // The question and the right answer: the strongest name, and only one of it.
    const auto pick = [&](auto tier, std::string_view what) {
        int best = 0;
        std::vector<int> columns;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (used[i]) continue;
            const int t = tier(names[i]);
            if (t == 0 || t < best) continue;
            if (t > best) columns.clear();
            best = t;
            columns.push_back(static_cast<int>(i));
        }
        if (columns.size() > 1)
            h.repeated.push_back("the header has two columns for " + std::string(what) + ": " +
                                 quoted(trimBlanks(cells[static_cast<std::size_t>(columns[0])])) + " and " +
                                 quoted(trimBlanks(cells[static_cast<std::size_t>(columns[1])])));
        if (columns.empty()) return -1;
        used[static_cast<std::size_t>(columns[0])] = true;
        return columns[0];
    };
    layout.question = pick(questionTier, "the question");
    const bool answersNamedAnswer = chosen && chosen->first == "answer";
    layout.correct = pick(
        [&](const std::string& n) {
            const int t = correctTier(n);
            return t == 1 && answersNamedAnswer ? 0 : t;
        },
        "the right answer");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (used[i]) continue;
        if (names[i] == "qno" && layout.qno < 0) {
            layout.qno = static_cast<int>(i);
        } else if (isPicture(names[i])) {
            layout.pictures.push_back(static_cast<int>(i));
        } else {
            layout.ignored.push_back(static_cast<int>(i));
        }
    }

    h.found = (layout.question >= 0) + (chosen ? 1 : 0) + (layout.correct >= 0);
    std::vector<std::string> lacks;
    if (layout.question < 0) lacks.emplace_back("a question column (\"Question\")");
    if (!chosen)
        lacks.emplace_back(
            "four answer columns (\"Answer 1\" to \"Answer 4\", \"Option A\" to \"Option D\", \"A\" to \"D\" and the "
            "like)");
    if (layout.correct < 0)
        lacks.emplace_back("a column for the right answer (\"Correct\", \"Correct answer\", \"Key\" or \"Answer\")");
    for (std::size_t i = 0; i < lacks.size(); ++i)
        h.missing += (i == 0 ? "" : i + 1 == lacks.size() ? " and " : ", ") + lacks[i];
    if (lacks.empty()) h.layout = std::move(layout);
    return h;
}

bool hasHeaderRow(const std::vector<std::vector<std::string>>& rows) {
    return std::ranges::any_of(rows, [](const auto& r) { return readHeader(r).layout.has_value(); });
}

}  // namespace kelvoran::formats
