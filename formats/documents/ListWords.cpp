// SPDX-License-Identifier: GPL-3.0-or-later
// The marks of a typed list: numbers, letters, bullets, answer words and answer keys.
#include "formats/documents/ListWords.h"

#include <algorithm>
#include <array>

#include "formats/Texts.h"

namespace kelvoran::formats::lists {

namespace {

// Recognises the marks of typed lists at the start of a paragraph's text: question labels, option
// marks, answer lines, headings over options and the entries of an answer key. Most readers first
// fold the text to lower case, then walk it with a byte index that moves on only past what has
// been recognised, and give nothing when a step fails. Folding is meant to keep byte offsets, so a
// place found in the folded copy also serves in the original. answerLine calls keyEntries to tell
// a key from a single answer. No call leaves state behind; the letters already seen are handed to
// letterContinues by its caller.
struct Decoded {
    char32_t cp = 0;
    std::size_t length = 1;
};

// One character of UTF-8 text; a byte that starts none is taken alone.
Decoded decode(std::string_view s, std::size_t i) {
    // `i` must lie inside the text, because the lead byte is read before any check against the
    // size.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text shrinks to its lead byte, so the loop below cannot
    // read past the end and the caller still moves on by one.
    if (i + length > s.size()) length = 1;
    if (length == 1) return {c, 1};
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "é", the bytes C3 A9, the lead gives 3 and the next byte 0x29, and (3 << 6) |
    // 0x29 is 0xE9.
    char32_t cp = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {cp, length};
}

// Each mapping stays within one UTF-8 length: ASCII in one byte, the Latin and Cyrillic ranges in
// two, the Vietnamese one in three. folded() needs that to keep its offsets, so a range added here
// must hold to it too. A character outside the ranges comes back unchanged.
char32_t lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F && cp % 2 == 0) return cp + 1;  // Latin Extended-A pairs
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
    // These capitals lie 0x50 below their small letters, not 0x20 like the main alphabet: Ё,
    // 0x401, becomes ё, 0x451.
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    if (cp >= 0x1EA0 && cp <= 0x1EF9 && cp % 2 == 0) return cp + 1;  // Vietnamese
    return cp;
}

// Serves to see where a word ends, so it takes in accented Latin and the Cyrillic block, a wider
// set than the letters singleLetterAt accepts as a mark. The signs × and ÷, 0xD7 and 0xF7, fall
// inside the Latin range and are kept out.
bool isLetter(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
           (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x400 && cp <= 0x4FF) ||
           (cp >= 0x1E00 && cp <= 0x1EFF);
}

// An index at or past the end gives false, so callers can test the place after a mark without
// checking the size themselves.
bool isBlankAt(std::string_view s, std::size_t i) {
    return i < s.size() && (s[i] == ' ' || s[i] == '\t' || s.substr(i).starts_with("\xC2\xA0"));
}

// Steps two bytes over a no-break space, C2 A0 in UTF-8, and one over a space or tab. Line breaks
// stop it.
std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (isBlankAt(s, i)) i += s[i] == ' ' || s[i] == '\t' ? 1 : 2;
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The words that begin a question's label, folded.
constexpr std::array<std::string_view, 22> kQuestionWords{
    "question", "ques",  "qn",    "qs",       "qz",      "q",    "no",   "nr",         "câu",  "cau",   "bài",
    "вопрос",   "savol", "frage", "pregunta", "questão", "soru", "soal", "pertanyaan", "sual", "сұрақ", "प्रश्न"};

// The words of an answer line, folded, longest first where one begins another.
constexpr std::array<std::string_view, 46> kAnswerWords{"correct answer",
                                                        "correct option",
                                                        "right answer",
                                                        "answer key",
                                                        "answers",
                                                        "answer",
                                                        "ans",
                                                        "correct",
                                                        "solution",
                                                        "key",
                                                        "bonne réponse",
                                                        "réponse correcte",
                                                        "réponses",
                                                        "réponse",
                                                        "reponse",
                                                        "respuesta correcta",
                                                        "respuestas",
                                                        "respuesta",
                                                        "resposta correta",
                                                        "respostas",
                                                        "resposta",
                                                        "richtige antwort",
                                                        "antworten",
                                                        "antwort",
                                                        "lösung",
                                                        "правильный ответ",
                                                        "ответы",
                                                        "ответ",
                                                        "đáp án",
                                                        "dap an",
                                                        "doğru cevap",
                                                        "cevaplar",
                                                        "cevap",
                                                        "jawaban benar",
                                                        "kunci jawaban",
                                                        "jawaban",
                                                        "正确答案",
                                                        "答案",
                                                        "to'g'ri javob",
                                                        "javoblar",
                                                        "javob",
                                                        "дұрыс жауап",
                                                        "жауап",
                                                        "सही उत्तर",
                                                        "उत्तर",
                                                        "risposta"};

// Plurals are told by a final "s", a test that "ans" passes as well. For "Ans. c" the flag does
// not last: answerLine clears it when the value does not parse as key entries.
bool namesKey(std::string_view word) {
    return word == "answer key" || word == "kunci jawaban" || word.ends_with("s") || word == "ответы" ||
           word == "cevaplar" || word == "javoblar" || word == "antworten";
}

// Held in lower case and without final punctuation, because isOptionsHeading folds the line and
// strips ":" and "." before it looks here.
constexpr std::array<std::string_view, 7> kOptionHeadings{"options",  "option",           "choices", "variants",
                                                          "варианты", "варианты ответов", "opciones"};

// Alphabets options are lettered in, folded; a Cyrillic letter is two bytes.
const std::array<std::vector<std::string_view>, 3>& alphabets() {
    // Both Cyrillic lists begin with the same letter and part at the second, "б" against "в", so
    // one letter does not settle which is in use and letterContinues has to try each list.
    static const std::array<std::vector<std::string_view>, 3> all{
        std::vector<std::string_view>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
        std::vector<std::string_view>{"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к"},
        std::vector<std::string_view>{"а", "в", "с", "д", "е", "ж", "з"}};
    return all;
}

// One letter at `i` (ASCII or Cyrillic), with no letter right after it.
std::optional<std::size_t> singleLetterAt(std::string_view s, std::size_t i) {
    if (i >= s.size()) return std::nullopt;
    const Decoded d = decode(s, i);
    const bool ascii = (d.cp >= 'a' && d.cp <= 'z') || (d.cp >= 'A' && d.cp <= 'Z');
    // The range runs from А to я; accented Latin letters and other scripts make no mark.
    const bool cyrillic = d.cp >= 0x410 && d.cp <= 0x44F;
    if (!ascii && !cyrillic) return std::nullopt;
    // A second letter makes it a word, so "Ab)" is refused. A digit does not, so "A1" passes here
    // and the caller decides what may follow the letter.
    if (i + d.length < s.size() && isLetter(decode(s, i + d.length).cp)) return std::nullopt;
    return d.length;
}

}  // namespace

std::string folded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decode(s, i);
        const char32_t l = lower(d.cp);
        // A stray byte taken alone can look like a Latin-1 capital: 0xC3 would lower to 0xE3 and
        // be written out as two bytes. Copying it as it stands keeps the offsets after it in
        // place.
        if (l == d.cp || (d.length == 1 && l > 0x7F)) {
            out.append(s.substr(i, d.length));
        } else {
            appendUtf8(out, l);
        }
        i += d.length;
    }
    return out;
}

// The result is a view into `s`, not a copy, and answerLine relies on that when it measures how
// far a value lies from the start of its text. A text of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    std::size_t from = skipBlanks(s, 0);
    while (from < s.size() && (s[from] == '\r' || s[from] == '\n')) from = skipBlanks(s, from + 1);
    std::size_t to = s.size();
    // Going backwards, one byte cannot show a no-break space, so the last two are compared, and
    // only when both lie at or after `from`.
    while (to > from) {
        if (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r' || s[to - 1] == '\n') {
            --to;
        } else if (to - from >= 2 && s.substr(to - 2, 2) == "\xC2\xA0") {
            to -= 2;
        } else {
            break;
        }
    }
    return s.substr(from, to - from);
}

// Works from left to right: slashes or hashes, a known word if there is one, the number, then the
// punctuation that closes it. A word loosens the closing rules, since "Question 1" is clear
// without punctuation and a bare "1" is not. The length returned counts bytes from the start of
// the caller's text.
std::optional<QuestionLabel> questionLabel(std::string_view text) {
    const std::string f = folded(text);
    std::size_t i = 0;
    while (i < f.size() && (f[i] == '/' || f[i] == '#')) ++i;
    const std::size_t wordStart = i;
    while (i < f.size() && isLetter(decode(f, i).cp)) i += decode(f, i).length;
    const std::string_view word = std::string_view(f).substr(wordStart, i - wordStart);
    const bool worded = !word.empty() && std::ranges::find(kQuestionWords, word) != kQuestionWords.end();
    // Any other word at the start means ordinary prose, so the search for a number ends here.
    if (!word.empty() && !worded) return std::nullopt;
    if (worded) {
        if (i < f.size() && f[i] == '.') ++i;
        i = skipBlanks(f, i);
        if (f.substr(i).starts_with("№")) i = skipBlanks(f, i + std::string_view("№").size());
        if (i < f.size() && f[i] == '#') ++i;
        if (i < f.size() && (f[i] == ':' || f.substr(i).starts_with("："))) {
            // A label with no number: "Question: ..." (but "No:" is no question).
            if (word == "no" || word == "nr") return std::nullopt;
            i += f[i] == ':' ? 1 : std::string_view("：").size();
            return QuestionLabel{{}, skipBlanks(f, i)};
        }
    }
    // A bracket opens the number only when no word came before, and it must then close right after
    // the digits.
    const bool bracketed = !worded && i < f.size() && f[i] == '(';
    if (bracketed) ++i;
    const std::size_t numberStart = i;
    while (i < f.size() && isDigit(f[i])) ++i;
    // No digits, as in "Question of taste", or more than six of them make no label.
    if (i == numberStart || i - numberStart > 6) return std::nullopt;
    // "1.1)" numbers a question within a chapter; "1.5 is" is a number.
    if (i + 1 < f.size() && f[i] == '.' && isDigit(f[i + 1])) {
        // Looks ahead without moving `i`. In "1.1)" the digits end at a bracket and the number
        // becomes "1.1". In "1.5 is" they end at a blank, so `i` stays on the full stop and the
        // test after that stop turns the text down.
        std::size_t k = i + 1;
        while (k < f.size() && isDigit(f[k])) ++k;
        if (k < f.size() && (f[k] == ')' || f[k] == '.' || f[k] == ':')) i = k;
    }
    QuestionLabel label{std::string(f.substr(numberStart, i - numberStart)), 0};
    if (bracketed) {
        if (i >= f.size() || f[i] != ')') return std::nullopt;
        ++i;
    } else if (i < f.size() && (f[i] == ')' || f[i] == ':' || (worded && f[i] == '-'))) {
        ++i;
    } else if (i < f.size() && f[i] == '.') {
        ++i;
        // Without a word, "1." may be followed by a blank, a letter, a quote, an opening bracket
        // or the end of the text. "3.14" fails here, as a digit follows the stop.
        if (!worded && i < f.size() && !isBlankAt(f, i) && !isLetter(decode(f, i).cp) && f[i] != '"' && f[i] != '\'' &&
            f[i] != '(')
            return std::nullopt;
    } else if (!worded || (i < f.size() && !isBlankAt(f, i))) {
        // With no closing punctuation only a worded label holds, and only before a blank or the
        // end: "Question 1" passes, "12 apples" and "Question 1a" do not.
        return std::nullopt;
    }
    // A digit pressed against the closing bracket, as in "(2)3", makes no label.
    if (!worded && i < f.size() && !isBlankAt(f, i) && f[i - 1] == ')' && isDigit(f[i])) return std::nullopt;
    label.length = skipBlanks(f, i);
    return label;
}

// Tries a bullet, then a box, then a letter; an empty text or a lone "*" fits none and gives
// nothing. Offsets count from the start of `text`, so `length` is also where the option's own
// words begin. For "*a) x" the mark has origin 0, start 1, end 3 and length 4.
std::optional<OptionMark> optionMark(std::string_view text) {
    OptionMark m;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '*') {
        m.starred = true;
        i = skipBlanks(text, i + 1);
    }
    m.start = i;
    const std::string_view rest = text.substr(i);
    for (std::string_view bullet : {"•", "◦", "▪", "●", "○", "■", "□", "►", "➢", "\xEF\x82\xB7", "\xEF\x82\xA7", "·"}) {
        if (rest.starts_with(bullet)) {
            m.kind = OptionMark::Kind::Bullet;
            m.end = i + bullet.size();
            m.length = skipBlanks(text, m.end);
            return m;
        }
    }
    if (rest.size() >= 3 && rest[0] == '[' && rest[2] == ']' &&
        (rest[1] == ' ' || rest[1] == 'x' || rest[1] == 'X' || rest[1] == '*')) {
        m.kind = OptionMark::Kind::Box;
        // A tick adds to a star already seen, and an empty box does not take the star away: "*[ ]"
        // still counts as starred.
        m.starred = m.starred || rest[1] != ' ';
        m.end = i + 3;
        m.length = skipBlanks(text, m.end);
        return m;
    }
    const bool bracketed = rest.starts_with('(');
    std::size_t k = i + (bracketed ? 1 : 0);
    const auto letter = singleLetterAt(text, k);
    if (!letter) return std::nullopt;
    // Folded because letterContinues and lookAlike compare against lower-case letters.
    m.letter = folded(text.substr(k, *letter));
    k += *letter;
    if (bracketed) {
        if (k >= text.size() || text[k] != ')') return std::nullopt;
        ++k;
        if (k < text.size() && (text[k] == '.' || text[k] == ')')) ++k;
    } else if (k < text.size() && text[k] == ')') {
        ++k;
    } else if (k < text.size() && text[k] == '.') {
        ++k;
        // A letter and stop that end the text are not tight, since no text is pressed against
        // them.
        m.tight = k < text.size() && !isBlankAt(text, k);
        // "e.g." and "A.B." are words, not options.
        if (m.tight && k + 1 < text.size() && text[k + 1] == '.') return std::nullopt;
    } else {
        return std::nullopt;
    }
    m.end = k;
    m.length = skipBlanks(text, k);
    return m;
}

// `length` moves with the rest because it is a position counted from the start of the text, not
// the size of the mark. A mark with end 2 and length 3, found 10 bytes in, gets end 12 and length
// 13.
OptionMark shifted(OptionMark mark, std::size_t by) {
    mark.origin += by;
    mark.start += by;
    mark.end += by;
    mark.length += by;
    return mark;
}

// The number of earlier letters says which place in the alphabet is due, and those letters must
// match that alphabet from its start. After Cyrillic "а", both "б" and "в" continue, each in its
// own list; after "а", "б" only "в" does. With nothing before, only a first letter fits, and a
// list already used up continues with nothing.
bool letterContinues(const std::vector<std::string>& before, std::string_view letter) {
    for (const auto& alphabet : alphabets()) {
        if (before.size() >= alphabet.size() || alphabet[before.size()] != letter) continue;
        bool all = true;
        for (std::size_t i = 0; i < before.size() && all; ++i) all = alphabet[i] == before[i];
        if (all) return true;
    }
    return false;
}

// Takes a folded letter. One without a Latin twin, such as "д", and one already Latin come back as
// they are.
std::string lookAlike(std::string_view letter) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kSame{{{"а", "a"},
                                                                                          {"в", "b"},
                                                                                          {"с", "c"},
                                                                                          {"е", "e"},
                                                                                          {"н", "h"},
                                                                                          {"к", "k"},
                                                                                          {"м", "m"},
                                                                                          {"о", "o"},
                                                                                          {"р", "p"},
                                                                                          {"т", "t"},
                                                                                          {"х", "x"},
                                                                                          {"у", "y"}}};
    for (const auto& [cyrillic, latin] : kSame)
        if (letter == cyrillic) return std::string(latin);
    return std::string(letter);
}

// Finds the first answer word that opens the line, steps over one separator or "is", and takes the
// rest as the value. Matching runs on a folded copy, while the value is cut from the original.
// Once a word has matched as a whole, the result is settled there and later words are not tried.
std::optional<AnswerLine> answerLine(std::string_view text) {
    const std::string f = folded(trimmed(text));
    std::string_view rest = f;
    // "[Answer: B]" and "(Ans: c)" are read without their brackets.
    if ((rest.starts_with('[') && rest.ends_with(']')) || (rest.starts_with('(') && rest.ends_with(')')))
        rest = trimmed(rest.substr(1, rest.size() - 2));
    for (std::string_view word : kAnswerWords) {
        if (!rest.starts_with(word)) continue;
        std::size_t i = word.size();
        // "keyboard" begins with "key" but goes on with a letter, so the word does not count and
        // the search continues.
        if (i < rest.size() && isLetter(decode(rest, i).cp)) continue;
        // "Correct answer is B", "Answer - Option D" read as the word and the value.
        i = skipBlanks(rest, i);
        bool separated = false;
        for (std::string_view sep : {":", "：", "=", "-", "–", "."}) {
            if (rest.substr(i).starts_with(sep)) {
                i = skipBlanks(rest, i + sep.size());
                separated = true;
                break;
            }
        }
        if (!separated && rest.substr(i).starts_with("is ")) {
            i = skipBlanks(rest, i + 3);
            separated = true;
        }
        const std::string_view value = trimmed(rest.substr(i));
        if (value.empty()) {
            // A word alone opens an answer key; "Key" alone, or "Answers" as a heading, too.
            return AnswerLine{{}, true};
        }
        // Without a separator the value is a letter: "Answer B", but not "Answer the questions
        // below" or an option that reads "Answer A1".
        if (!separated) {
            // Closing stops and brackets come off, then an opening bracket, so "Answer (B)." is
            // tested as the bare letter "b".
            std::string_view letter = value;
            while (!letter.empty() && (letter.back() == '.' || letter.back() == ')')) letter.remove_suffix(1);
            if (letter.starts_with('(')) letter.remove_prefix(1);
            const auto length = singleLetterAt(letter, 0);
            // Words shorter than four bytes need a separator: "key b" is refused where "answer b"
            // passes. The letter must also fill the whole value, which "a1" does not.
            if (word.size() < 4 || !length || *length != letter.size()) return std::nullopt;
        }
        // The value keeps its own letter case for matching an option's text.
        const std::string_view original = trimmed(text);
        // `value` is a view into `f`, so its distance from the start of `f` is also its offset in
        // the original. "Answer: Paris" folds to "answer: paris", the value lies at offset 8 with
        // 5 bytes, and "Paris" is returned.
        AnswerLine a{std::string(original.substr(static_cast<std::size_t>(value.data() - f.data()), value.size())),
                     namesKey(word)};
        // "Answers: B" names a key but holds no numbered entries, so it is read as one answer;
        // "Answers: 1-C 2-A" stays a key.
        if (a.key && keyEntries(a.value).empty()) a.key = false;
        return a;
    }
    return std::nullopt;
}

// The whole line must be the heading: "Options:" matches, "Options for lunch" does not.
bool isOptionsHeading(std::string_view text) {
    std::string f = folded(trimmed(text));
    while (!f.empty() && (f.back() == ':' || f.back() == '.')) f.pop_back();
    return std::ranges::find(kOptionHeadings, std::string_view(f)) != kOptionHeadings.end();
}

// Reads number, separator and values in turn until the text is used up. A line break is not among
// the gaps, so the entries must share one line. An empty text and a malformed one both give an
// empty list.
std::vector<KeyEntry> keyEntries(std::string_view text) {
    const std::string f = folded(trimmed(text));
    std::vector<KeyEntry> entries;
    std::size_t i = 0;
    const auto skipGaps = [&](std::size_t at) {
        while (at < f.size() && (isBlankAt(f, at) || f[at] == ',' || f[at] == ';' || f[at] == '|'))
            at = isBlankAt(f, at) ? skipBlanks(f, at) : at + 1;
        return at;
    };
    // A value: a letter or a number, perhaps in brackets or followed by "." or ")".
    const auto value = [&](std::size_t at, std::string& out) -> std::optional<std::size_t> {
        const bool bracketed = at < f.size() && f[at] == '(';
        if (bracketed) ++at;
        if (const auto letter = singleLetterAt(f, at)) {
            out = f.substr(at, *letter);
            at += *letter;
        } else {
            const std::size_t start = at;
            while (at < f.size() && isDigit(f[at])) ++at;
            if (at == start || at - start > 2) return std::nullopt;
            out = f.substr(start, at - start);
        }
        if (bracketed) {
            if (at >= f.size() || f[at] != ')') return std::nullopt;
            ++at;
        }
        if (at < f.size() && (f[at] == '.' || f[at] == ')')) ++at;
        // A value has to end at a gap or at the end of the text, so "1-4th" is not an entry.
        if (at < f.size() && !isBlankAt(f, at) && f[at] != ',' && f[at] != ';' && f[at] != '|') return std::nullopt;
        return at;
    };
    // An entry's number and its separator.
    const auto number = [&](std::size_t at, std::string& out) -> std::optional<std::size_t> {
        const std::size_t start = at;
        while (at < f.size() && isDigit(f[at])) ++at;
        if (at == start || at - start > 6) return std::nullopt;
        out = f.substr(start, at - start);
        at = skipBlanks(f, at);
        for (std::string_view sep : {".", ")", "-", "–", ":", "="}) {
            if (f.substr(at).starts_with(sep)) return skipBlanks(f, at + sep.size());
        }
        // Blanks alone also separate, so "1 C" is an entry, while "1C" has nothing between its
        // parts and is not.
        return at > start + out.size() ? std::optional(at) : std::nullopt;
    };
    i = skipGaps(0);
    while (i < f.size()) {
        KeyEntry e;
        const auto afterNumber = number(i, e.number);
        // One piece that is no entry throws away those already read, which keeps a sentence that
        // opens with "1-C" from passing as a key.
        if (!afterNumber) return {};
        std::string v;
        const auto afterValue = value(*afterNumber, v);
        if (!afterValue) return {};
        e.values.push_back(v);
        i = *afterValue;
        // "1 and 2", "1, 2": more values, as long as they are not the next entry's number.
        while (true) {
            std::size_t at = skipGaps(i);
            for (std::string_view joint : {"and ", "or ", "& ", "и ", "et ", "y ", "va "}) {
                if (f.substr(at).starts_with(joint)) {
                    at = skipBlanks(f, at + joint.size());
                    break;
                }
            }
            std::string more;
            std::string ignored;
            const auto afterMore = value(at, more);
            // In "1. C 2. A" the "2." could be a second value, but it also reads as a number with
            // a value after it, so it starts the next entry. In "5-1 and 2" nothing follows the 2,
            // so it joins the values of 5.
            if (!afterMore || (number(at, ignored) && value(*number(at, ignored), ignored))) break;
            e.values.push_back(more);
            i = *afterMore;
        }
        entries.push_back(std::move(e));
        i = skipGaps(i);
    }
    return entries;
}

}  // namespace kelvoran::formats::lists
