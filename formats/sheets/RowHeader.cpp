// SPDX-License-Identifier: GPL-3.0-or-later
// The header of a question table read by meaning into a Layout: which column holds what.
#include <QString>
#include <algorithm>
#include <charconv>
#include <map>
#include <span>

#include "formats/Texts.h"
#include "formats/sheets/Rows.h"

namespace kelvoran::formats {

namespace {

// Case and blanks aside, in every script: "Correct Answer" and "correctanswer" are one name, and
// so are "Réponse A" and "réponsea", "Вариант 1" and "вариант1".
std::string normalised(std::string_view name) {
    const std::string lower =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().toStdString();
    std::string out;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const char c = lower[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '_') continue;
        if (lower.compare(i, 3, "\xC2\xA0") == 0 || lower.compare(i, 3, "\xE3\x80\x80") == 0) {
            i += lower[i + 1] == '\xA0' ? 1 : 2;  // a no-break or an ideographic space
            continue;
        }
        out += c;
    }
    return out;
}

// The words that name a table's columns, in the languages teachers write them in (English,
// French, Spanish, Portuguese, Italian, German, Dutch, Russian, Vietnamese, Turkish, Indonesian,
// Chinese), as `normalised` gives them.
//
// What numbers or letters an answer column: "Answer 1", "Option B", "Réponse A", "选项1（A）".
constexpr std::string_view kAnswerWords[] = {
    "answer",   "option",  "choice",  "réponse",     "proposition", "choix",   "respuesta", "opción",  "opcion",
    "resposta", "opção",   "opcao",   "alternativa", "risposta",    "opzione", "antwort",   "auswahl", "antwoord",
    "keuze",    "ответ",   "вариант", "đápán",       "phươngán",    "lựachọn", "cevap",     "seçenek", "secenek",
    "şık",      "jawaban", "pilihan", "opsi",        "选项",        "答案",    "选择",      "選項",
};
// The question: "Question", "Pregunta", "Вопрос", "Câu hỏi", "题干".
constexpr std::string_view kQuestionWords[] = {
    "question", "énoncé", "pregunta",   "enunciado", "pergunta", "domanda", "frage", "vraag", "вопрос",
    "câuhỏi",   "soru",   "pertanyaan", "soal",      "题干",     "题目",    "问题",  "題目",  "問題",
};
// The right answer, by a name that can mean nothing else: "Correct answer", "Bonne réponse",
// "Respuesta correcta", "Richtige Antwort", "Правильный ответ", "Đáp án đúng", "参考答案".
constexpr std::string_view kCorrectWords[] = {
    "correct",
    "rightanswer",
    "bonneréponse",
    "réponsecorrecte",
    "bonne",
    "respuestacorrecta",
    "correcta",
    "respostacorreta",
    "respostacerta",
    "correta",
    "rispostacorretta",
    "corretta",
    "richtigeantwort",
    "richtig",
    "korrekt",
    "lösung",
    "juisteantwoord",
    "juist",
    "правильныйответ",
    "правильный",
    "верныйответ",
    "верный",
    "đápánđúng",
    "doğrucevap",
    "doğru",
    "dogru",
    "jawabanbenar",
    "jawabanyangbenar",
    "kuncijawaban",
    "参考答案",
    "正确答案",
    "正确选项",
    "標準答案",
    "正確答案",
};
// A key: "Key", "Answer key", "Clave", "Kunci".
constexpr std::string_view kKeyWords[] = {"key",       "answerkey", "clave", "chave",
                                          "schlüssel", "ключ",      "kunci", "anahtar"};

// The word of `words` that `n` begins with, if any.
std::optional<std::string_view> beginsWith(const std::string& n, std::span<const std::string_view> words) {
    std::optional<std::string_view> found;
    for (std::string_view w : words)
        if (n.starts_with(w) && (!found || w.size() > found->size())) found = w;
    return found;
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
    std::vector<std::string_view> prefixes(std::begin(kAnswerWords), std::end(kAnswerWords));
    prefixes.emplace_back("");
    for (std::string_view prefix : prefixes) {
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

// The word for "answer" that `n` is, alone or before something that is no letter of it.
std::optional<std::string_view> answerWord(const std::string& n) {
    const auto w = beginsWith(n, kAnswerWords);
    if (!w || !endsWord(std::string_view(n).substr(w->size()))) return std::nullopt;
    return w;
}

// How strongly a name says "the right answer": 3 for Correct..., 2 for Key, 1 for Answer.
int correctTier(const std::string& n) {
    if (beginsWith(n, kCorrectWords)) return 3;
    if (const auto key = beginsWith(n, kKeyWords); key && endsWord(std::string_view(n).substr(key->size()))) return 2;
    if (answerWord(n)) return 1;
    return 0;
}

// How strongly a name says "the question": 2 for Question or Question text, 1 for another name
// beginning with Question that is not about it (its type, number, points, picture ...).
int questionTier(const std::string& n) {
    const auto word = beginsWith(n, kQuestionWords);
    if (!word) return 0;
    const std::string_view rest = std::string_view(n).substr(word->size());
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
        layout.lettered = chosen->second;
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
    // "Answer" names the right answer only where the answers are not "Answer 1" to "Answer 4".
    layout.correct = pick(
        [&](const std::string& n) {
            const int t = correctTier(n);
            return t == 1 && chosen && answerWord(n) == std::string_view(chosen->first) ? 0 : t;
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
