// SPDX-License-Identifier: GPL-3.0-or-later
// Question tables as other programs lay them out, read by the meaning of their header; the
// encodings text files come in; CSV cells that a spreadsheet would run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Encoding.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/sheets/Rows.h"
#include "tests/support/Said.h"

namespace kelvoran::formats {
namespace {

std::string said(const Reading& r) { return test::said(r, "q.csv"); }

std::vector<std::string> answersOf(const Question& q) { return {q.answers.begin(), q.answers.end()}; }

// ---- the header by meaning ---------------------------------------------------------------

struct LayoutCase {
    const char* name;
    std::string csv;
    std::string question;  // of the one question read
    std::vector<std::string> answers;
    std::string correct;  // its index
};

class ReadsLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReadsLayout, FindsTheQuestionAnswersAndRightAnswer) {
    const LayoutCase& c = GetParam();
    const Reading r = readCsv(c.csv);
    EXPECT_FALSE(r.hasErrors()) << said(r);
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].text, c.question);
    EXPECT_EQ(answersOf(r.questions[0]), c.answers);
    EXPECT_EQ(r.questions[0].correct, c.correct);
    EXPECT_EQ(r.questions[0].qno, "1");
    EXPECT_TRUE(looksLikeCsvHeader(c.csv));
}

const std::vector<std::string> kAnswers{"Oslo", "Bern", "Rome", "Kyiv"};

INSTANTIATE_TEST_SUITE_P(
    Csv, ReadsLayout,
    ::testing::Values(
        LayoutCase{"Answer1To4CountedFromOne",
                   "Question,Answer1,Answer2,Answer3,Answer4,Correct\nCapital?,Oslo,Bern,Rome,Kyiv,2\n", "Capital?",
                   kAnswers, "1"},
        LayoutCase{"AnswerSpaceNumberAndCorrectAnswer",
                   "question , Answer 1,Answer 2,Answer 3,Answer 4,Correct answer\nCapital?,Oslo,Bern,Rome,Kyiv,4\n",
                   "Capital?", kAnswers, "3"},
        LayoutCase{"OptionLettersAndKey",
                   "Option A;Option B;Option C;Option D;Question text;KEY\nOslo;Bern;Rome;Kyiv;Capital?;c\n",
                   "Capital?", kAnswers, "2"},
        LayoutCase{"LettersAndAnswerAsText", "Question\tA\tB\tC\tD\tAnswer\nCapital?\tOslo\tBern\tRome\tKyiv\tRome\n",
                   "Capital?", kAnswers, "2"},
        LayoutCase{"AnswerLettersAndTextInAnotherCase",
                   "Question,Answer A,Answer B,Answer C,Answer D,Correct\nCapital?,Oslo,Bern,Rome,Kyiv, kyiv \n",
                   "Capital?", kAnswers, "3"},
        LayoutCase{"ChoicesAndCorrectAnswersWithDescription",
                   "Question,Choice 1,Choice 2,Choice 3,Choice 4,Correct answer(s) - choose at least one\n"
                   "Capital?,Oslo,Bern,Rome,Kyiv,1\n",
                   "Capital?", kAnswers, "0"},
        // A quiz template: title rows, long column names, a time limit and an unnamed column.
        LayoutCase{"TemplateWithTitleRows",
                   "Quiz template,,,,,,,\nAdd questions below,,,,,,,\n,,,,,,,\n"
                   ",Question - max 120 characters,Answer 1 - max 75 characters,Answer 2 - max 75 characters,"
                   "Answer 3 - max 75 characters,Answer 4 - max 75 characters,Time limit (sec),Correct answer(s)\n"
                   "1,Capital?,Oslo,Bern,Rome,Kyiv,20,3\n",
                   "Capital?", kAnswers, "2"},
        // The bank's own: Answer0..3 and Correct counted from 0; an empty answer is kept.
        LayoutCase{"BankOwnCountsFromZero",
                   "Question,Answer0,Answer1,Answer2,Answer3,Correct\nCapital?,Oslo,Bern,,Kyiv,0\n",
                   "Capital?",
                   {"Oslo", "Bern", "", "Kyiv"},
                   "0"},
        // Numbers as answers: the number read as a count agrees with the answer of that text.
        LayoutCase{"NumbersAsAnswers",
                   "Question,Option 1,Option 2,Option 3,Option 4,Correct Answer\n1 + 2?,1,2,3,4,3\n",
                   "1 + 2?",
                   {"1", "2", "3", "4"},
                   "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvLayout, SkipsRowsTheQuizCannotPlayAndNamesWhy) {
    const std::string csv =
        "Question Text,Question Type,Option 1,Option 2,Option 3,Option 4,Option 5,Correct Answer,Time,Image Link\n"
        "Playable?,Multiple Choice,a,b,c,d,,1,30,\n"                  // 2: taken
        "Two right?,Checkbox,a,b,c,d,,\"1,3\",30,\n"                  // 3
        "Letters?,Checkbox,a,b,c,d,,ACD,30,\n"                        // 4
        "Three?,Multiple Choice,a,b,c,,,1,30,\n"                      // 5
        "Five?,Multiple Choice,a,b,c,d,e,1,30,\n"                     // 6
        "Picture?,Multiple Choice,a,b,c,d,,1,30,https://x/cat.png\n"  // 7
        "Poll?,Poll,a,b,c,d,,,30,\n"                                  // 8
        "Same?,Multiple Choice,a,A ,c,d,,a,30,\n"                     // 9
        ",Multiple Choice,a,b,c,d,,1,30,\n"                           // 10
        "Also playable?,Multiple Choice,a,b,c,d,,d,30,\n";            // 11
    const Reading r = readCsv(csv);
    EXPECT_FALSE(r.hasErrors()) << said(r);
    ASSERT_EQ(r.questions.size(), 2u) << said(r);
    EXPECT_EQ(r.questions[0].line, 2);
    EXPECT_EQ(r.questions[1].line, 11);
    EXPECT_EQ(r.questions[1].qno, "2");
    EXPECT_EQ(r.questions[1].correct, "3");
    const struct {
        long line;
        std::string kind;
        std::string says;
    } skips[] = {
        {3, "question with several right answers", "Correct Answer is \"1,3\": the row has several right answers"},
        {4, "question with several right answers", "\"ACD\""},
        {5, "question with 3 answers", "the row has 3 answers; the quiz shows exactly four"},
        {6, "question with 5 answers", "the row has 5 answers"},
        {7, "question with a picture or sound",
         "the row shows a picture (\"https://x/cat.png\" in the \"Image Link\" column)"},
        {8, "question with no right answer", "names no right answer"},
        {9, "question with answers that read the same", "answers A and B read the same"},
        {10, "question with no text", "no question"},
    };
    std::vector<const Problem*> skipped;
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Skipped) skipped.push_back(&p);
    ASSERT_EQ(skipped.size(), std::size(skips)) << said(r);
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        SCOPED_TRACE(skips[i].line);
        EXPECT_EQ(skipped[i]->line, skips[i].line);
        EXPECT_EQ(wording(skipped[i]->kind), skips[i].kind);
        EXPECT_NE(skipped[i]->message.find(skips[i].says), std::string::npos) << skipped[i]->message;
    }
    // Other columns are named once, on the header's line; the picture column says what it does.
    std::vector<std::string> warnings;
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Warning) {
            EXPECT_EQ(p.line, 1);
            warnings.push_back(p.message);
        }
    ASSERT_EQ(warnings.size(), 3u) << said(r);
    EXPECT_EQ(warnings[0], "the \"Question Type\" column is ignored");
    EXPECT_EQ(warnings[1], "the \"Time\" column is ignored");
    EXPECT_NE(warnings[2].find("\"Image Link\" column is ignored, and a row with something in it is skipped"),
              std::string::npos);
}

TEST(CsvLayout, ARightAnswerThatIsNoneOrTwoOfTheAnswersIsAnError) {
    const struct {
        const char* name;
        std::string csv;
        std::string says;
    } cases[] = {
        {"no such letter", "Question,A,B,C,D,Correct\nQ?,a,b,c,d,E\n",
         "Correct is \"E\", which is none of the row's answers"},
        {"a number past the answers", "Question,Answer1,Answer2,Answer3,Answer4,Correct\nQ?,a,b,c,d,5\n",
         "its number 1 to 4"},
        {"the bank's own counts from 0", "Question,Answer0,Answer1,Answer2,Answer3,Correct\nQ?,a,b,c,d,4\n",
         "Correct is \"4\"; it must name the right answer as 0 to 3 or A to D"},
        {"a text of no answer", "Question,Option A,Option B,Option C,Option D,Answer\nQ?,a,b,c,d,zebra\n",
         "Answer is \"zebra\", which is none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readCsv(c.csv);
        ASSERT_TRUE(r.hasErrors());
        EXPECT_EQ(r.problems.back().line, 2);
        EXPECT_NE(r.problems.back().message.find(c.says), std::string::npos) << r.problems.back().message;
        EXPECT_TRUE(r.questions.empty());
    }
}

// A right answer that reads both as a number and as an answer's text is read by the file's
// convention; a row that cannot tell is skipped, and the file is never refused for it.
TEST(CsvLayout, TheRightAnswerIsReadByTheFilesConvention) {
    const struct {
        const char* name;
        std::string csv;
        std::vector<std::string> correct;  // of the questions taken
        std::string skipped;               // a part of the one skip expected, if any
    } cases[] = {
        // The header numbers the answers and the keys are numbers: "1" is answer 1, not the text "1".
        {"numbered answers, number keys",
         "Question,Answer 1,Answer 2,Answer 3,Answer 4,Correct\n"
         "Half of 2?,0.5,1,2,0.25,2\nTwice 0.5?,0.5,1,2,0.25,2\nOne?,0.5,2,1,0.25,2\n",
         {"1", "1", "1"},
         ""},
        {"numbered answers, a number key that is an answer's text too",
         "Question,Answer 1,Answer 2,Answer 3,Answer 4,Correct\nQ1?,a,b,c,d,1\nQ2?,4,3,2,1,2\n",
         {"0", "1"},
         ""},
        // The keys are the answers' texts: "2" is the text "2".
        {"lettered answers, text keys",
         "Question,Option A,Option B,Option C,Option D,Answer\nQ1?,red,blue,green,grey,blue\nQ2?,4,3,2,1,2\n",
         {"1", "2"},
         ""},
        // A letter is a letter, even where it is an answer's text too.
        {"letter keys", "Question,A,B,C,D,Correct\nQ1?,d,c,b,a,b\nQ2?,x,y,z,w,D\n", {"1", "3"}, ""},
        // Numbers and texts both seen before: the row cannot tell, and is skipped with why.
        {"both conventions seen",
         "Question,Answer 1,Answer 2,Answer 3,Answer 4,Correct\n"
         "Q1?,a,b,c,d,3\nQ2?,red,blue,green,grey,blue\nQ3?,4,3,2,1,2\nQ4?,a,b,c,d,4\n",
         {"2", "1", "3"},
         ":4: skipped: Correct is \"2\", which could name answer B by its number or answer C by its text (\"2\"), "
         "and the other rows name theirs both ways; name the right answer by its letter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readCsv(c.csv);
        EXPECT_FALSE(r.hasErrors()) << said(r);
        std::vector<std::string> correct;
        for (const Question& q : r.questions) correct.push_back(q.correct);
        EXPECT_EQ(correct, c.correct) << said(r);
        if (c.skipped.empty()) {
            EXPECT_EQ(r.skipped(), 0u) << said(r);
        } else {
            ASSERT_EQ(r.skipped(), 1u) << said(r);
            EXPECT_NE(said(r).find(c.skipped), std::string::npos) << said(r);
            EXPECT_EQ(wording(r.problems.back().kind), "question whose right answer is unclear");
        }
    }
}

// Headers are read by what they mean in the languages teachers write them in.
TEST(CsvLayout, HeadersInOtherLanguages) {
    const struct {
        const char* language;
        std::string header;
    } cases[] = {
        {"French", "Question,Réponse A,Réponse B,Réponse C,Réponse D,Bonne réponse"},
        {"French, answer word", "Énoncé,Proposition 1,Proposition 2,Proposition 3,Proposition 4,Réponse"},
        {"Chinese", "题干,选项1（A）,选项2（B）,选项3（C）,选项4（D）,参考答案"},
        {"Spanish", "Pregunta,Opción A,Opción B,Opción C,Opción D,Respuesta correcta"},
        {"Portuguese", "Pergunta,Alternativa A,Alternativa B,Alternativa C,Alternativa D,Resposta correta"},
        {"German", "Frage,Antwort A,Antwort B,Antwort C,Antwort D,Richtige Antwort"},
        {"Russian", "Вопрос,Вариант 1,Вариант 2,Вариант 3,Вариант 4,Правильный ответ"},
        {"Russian, answer word", "ВОПРОС,Вариант 1,Вариант 2,Вариант 3,Вариант 4,Ответ"},
        {"Vietnamese", "Câu hỏi,Đáp án A,Đáp án B,Đáp án C,Đáp án D,Đáp án đúng"},
        {"Turkish", "Soru,Seçenek A,Seçenek B,Seçenek C,Seçenek D,Doğru cevap"},
        {"Indonesian", "Pertanyaan,Pilihan A,Pilihan B,Pilihan C,Pilihan D,Jawaban benar"},
        {"Italian", "Domanda,Risposta 1,Risposta 2,Risposta 3,Risposta 4,Risposta corretta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Reading r = readCsv(c.header + "\nQ?,w,x,y,z,B\n");
        EXPECT_TRUE(r.problems.empty()) << said(r);
        ASSERT_EQ(r.questions.size(), 1u) << said(r);
        EXPECT_EQ(r.questions[0].text, "Q?");
        EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"w", "x", "y", "z"}));
        EXPECT_EQ(r.questions[0].correct, "1");
        EXPECT_EQ(guessFormat(c.header + "\nQ?,w,x,y,z,B\n", {}).format, Format::Csv);
    }
}

// A template numbers its rows ahead of the questions: such a row is passed over without a word,
// and a row with something else in it is still named.
TEST(CsvLayout, ANumberedEmptyRowIsPassedOver) {
    std::string csv =
        "#,Question,Answer 1,Answer 2,Answer 3,Answer 4,Time limit,Correct answer\n"
        "1,Q?,a,b,c,d,20,2\n";
    for (int i = 2; i <= 100; ++i) csv += std::to_string(i) + ",,,,,,,\n";
    csv +=
        "101,,,,,,20,\n"
        "102,,,b,,,,\n";
    const Reading r = readCsv(csv);
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    std::vector<std::string> lines;
    for (const Problem& p : r.problems) lines.push_back(describe(p, "k.csv"));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "k.csv:1: warning: the \"#\" column is ignored",
                         "k.csv:1: warning: the \"Time limit\" column is ignored",
                         "k.csv:103: skipped: the row has answers but no question",
                     }));
}

// An exam template with ten option columns and a type column: the rows that fill exactly four
// options are taken, whichever four, and the others are skipped by their reason.
TEST(CsvLayout, MoreAnswerColumnsThanFour) {
    std::string header = "Question Type,Question";
    for (int i = 1; i <= 10; ++i)
        header += ",Option " + std::to_string(i) + " (" + static_cast<char>('A' + i - 1) + ")";
    header += ",Correct Answer\n";
    const std::string csv = header +
                            "Multiple Choice,Four?,a,b,c,d,,,,,,,C\n"         // 2
                            "Multiple Choice,Gaps?,a,,b,,c,d,,,,,E\n"         // 3: C and E among four
                            "True/False,Sky blue?,True,False,,,,,,,,,A\n"     // 4
                            "Multiple Choice,Five?,a,b,c,d,e,,,,,,A\n"        // 5
                            "Multiple Choice,Ten?,a,b,c,d,e,f,g,h,i,j,J\n"    // 6
                            "Multiple Choice,Empty right?,a,b,c,d,,,,,,,F\n"  // 7
                            "Multiple Choice,By text?,a,b,c,d,,,,,,,d\n";     // 8
    const Reading r = readCsv(csv);
    EXPECT_FALSE(r.hasErrors()) << said(r);
    ASSERT_EQ(r.questions.size(), 3u) << said(r);
    EXPECT_EQ(r.questions[0].answers, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(r.questions[0].correct, "2");
    EXPECT_EQ(r.questions[1].text, "Gaps?");
    EXPECT_EQ(r.questions[1].answers, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(r.questions[1].correct, "2");  // E, the fifth column, is the third answer filled
    EXPECT_EQ(r.questions[2].text, "By text?");
    EXPECT_EQ(r.questions[2].correct, "3");
    std::vector<std::string> skips;
    for (const Problem& p : r.problems)
        if (p.severity == Severity::Skipped) skips.push_back(describe(p, "e.csv"));
    EXPECT_EQ(skips, (std::vector<std::string>{
                         "e.csv:4: skipped: the row has 2 answers; the quiz shows exactly four",
                         "e.csv:5: skipped: the row has 5 answers; the quiz shows exactly four",
                         "e.csv:6: skipped: the row has 10 answers; the quiz shows exactly four",
                         "e.csv:7: skipped: Correct Answer is \"F\", which names answer F, and the row leaves it "
                         "empty",
                     }));
}

TEST(CsvLayout, AHeaderItCannotReadNamesWhatIsMissing) {
    const struct {
        const char* name;
        std::string csv;
        long line;
        std::vector<std::string> lacks;
        std::vector<std::string> hasNot;
    } cases[] = {
        {"answers in one column",
         "questiontext,choices,answer\nQ?,a;b;c;d,A\n",
         1,
         {"four answer columns"},
         {"question column", "right answer (\""}},
        {"no right answer column",
         "Question,Answer 1,Answer 2,Answer 3,Answer 4,Points\nQ?,a,b,c,d,1\n",
         1,
         {"a column for the right answer"},
         {"question column", "four answer"}},
        {"three answers", "Question,A,B,C,Correct\nQ?,a,b,c,A\n", 1, {"four answer columns"}, {"question column"}},
        // The nearest row is named, whichever it is.
        {"no header at all",
         "Q1,what is it,a,yes,b,no\nQuestion?,Answer1,Answer2\n",
         2,
         {"four answer columns", "a column for the right answer"},
         {"question column"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readCsv(c.csv);
        ASSERT_EQ(r.problems.size(), 1u) << said(r);
        EXPECT_EQ(r.problems[0].line, c.line);
        const std::string& message = r.problems[0].message;
        const std::string lacks = message.substr(message.find(" lacks "));
        for (const std::string& s : c.lacks) EXPECT_NE(lacks.find(s), std::string::npos) << message;
        for (const std::string& s : c.hasNot) EXPECT_EQ(lacks.find(s), std::string::npos) << message;
        EXPECT_FALSE(looksLikeCsvHeader(c.csv));
    }
}

TEST(CsvLayout, AColumnWithoutANameIsNamedByItsPlaceUnlessItTrailsEmpty) {
    const Reading r = readCsv(",Question,A,B,C,D,Correct,,\n1,Q?,a,b,c,d,A,,\n");
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    ASSERT_EQ(r.problems.size(), 1u) << said(r);
    EXPECT_EQ(r.problems[0].message, "column 1, which has no name, is ignored");
}

TEST(CsvLayout, TwoColumnsForOneThingIsAnError) {
    const Reading r = readCsv("Question,A,B,C,D,Correct,Correct answer\nQ?,a,b,c,d,A,B\n");
    ASSERT_TRUE(r.hasErrors());
    EXPECT_NE(said(r).find("two columns for the right answer: \"Correct\" and \"Correct answer\""), std::string::npos)
        << said(r);
}

TEST(CsvLayout, TheHeaderIsLookedForInTheFirstRowsOnly) {
    std::string csv;
    for (int i = 0; i < RowReader::kTitleRows; ++i) csv += "Instructions line " + std::to_string(i) + "\n";
    csv += "Question,A,B,C,D,Correct\nQ?,a,b,c,d,A\n";
    const Reading r = readCsv(csv);
    ASSERT_EQ(r.problems.size(), 1u) << said(r);
    EXPECT_NE(r.problems[0].message.find("first 50 rows"), std::string::npos);
    // One row fewer above it, and it is found.
    EXPECT_EQ(readCsv(csv.substr(csv.find('\n') + 1)).questions.size(), 1u);
}

// ---- encodings ---------------------------------------------------------------------------

std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

TEST(Encodings, EveryTextInputIsReadAsItWasSaved) {
    const std::string table = "Question\tA\tB\tC\tD\tCorrect\r\nCaf\xC3\xA9?\tTea\tMilk\tWater\tCoffee\tD\r\n";
    std::string utf16le = "\xFF\xFE";  // "Unicode text" as spreadsheets save it: UTF-16, tabs
    for (unsigned char c : std::string("Question\tA\tB\tC\tD\tCorrect\r\nCaf")) {
        utf16le += static_cast<char>(c);
        utf16le += '\0';
    }
    utf16le += std::string("\xE9\0", 2) + std::string("?\0", 2);
    for (unsigned char c : std::string("\tTea\tMilk\tWater\tCoffee\tD\r\n")) {
        utf16le += static_cast<char>(c);
        utf16le += '\0';
    }
    std::string utf16be = "\xFE\xFF";
    for (std::size_t i = 2; i + 1 < utf16le.size(); i += 2) {
        utf16be += utf16le[i + 1];
        utf16be += utf16le[i];
    }
    const struct {
        const char* name;
        std::string bytes;
        std::string encoding;
        std::string note;
    } cases[] = {
        {"UTF-8", table, "", ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + table, "", ""},
        {"UTF-16 little-endian", utf16le, "", ""},
        {"UTF-16 big-endian", utf16be, "", ""},
        {"Windows-1252", "Question\tA\tB\tC\tD\tCorrect\r\nCaf\xE9?\tTea\tMilk\tWater\tCoffee\tD\r\n", "",
         "read as Windows-1252"},
        {"named: ISO-8859-15", "Question\tA\tB\tC\tD\tCorrect\r\nCaf\xE9?\tTea\tMilk\tWater\tCoffee\tD\r\n",
         "ISO-8859-15", ""},
        {"named: UTF-16", utf16le, "UTF-16", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessFormat(c.bytes, c.encoding).format, Format::Csv) << reasonOf(guessFormat(c.bytes, c.encoding));
        const Reading r = readAs(Format::Csv, c.bytes, ReadOptions{c.encoding, {}});
        EXPECT_FALSE(r.hasErrors()) << said(r);
        ASSERT_EQ(r.questions.size(), 1u) << said(r);
        EXPECT_EQ(r.questions[0].text, "Caf\xC3\xA9?");
        EXPECT_EQ(r.questions[0].correct, "3");
        EXPECT_EQ(r.questions[0].line, 2);
        if (c.note.empty()) {
            EXPECT_TRUE(r.problems.empty()) << said(r);
        } else {
            ASSERT_EQ(r.problems.size(), 1u) << said(r);
            EXPECT_EQ(r.problems[0].severity, Severity::Warning);
            EXPECT_EQ(r.problems[0].line, 0);
            EXPECT_NE(r.problems[0].message.find(c.note), std::string::npos) << r.problems[0].message;
        }
    }
}

TEST(Encodings, Windows1252GivesItsOwnLettersAndOtherFormatsToo) {
    const auto decoded = decodeText("\x80 \x93quoted\x94 \x9Fn \xFC \x81");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\xB8n \xC3\xBC \xC2\x81");
    EXPECT_FALSE(decoded->note.empty());
    const Reading text = readAs(Format::Text, "Caf\xE9?\n* Coffee\n- Tea\n- Milk\n- Water\n");
    ASSERT_EQ(text.questions.size(), 1u) << said(text);
    EXPECT_EQ(text.questions[0].text, "Caf\xC3\xA9?");
}

TEST(Encodings, WhatCannotBeDecodedNamesItsLine) {
    const struct {
        const char* name;
        std::string bytes;
        std::string encoding;
        long line;
        std::string says;
    } cases[] = {
        {"a lone surrogate", utf16("a\nb\n", false) + std::string("\x00\xD8", 2), "", 3, "lone surrogate"},
        {"UTF-16 cut in a character", utf16("a\nb", false) + "x", "", 2, "cut short"},
        {"the mark of UTF-8, then not", "\xEF\xBB\xBFok\nnot \xE9\n", "", 2, "not UTF-8 from this line on"},
        {"an encoding that does not exist", "x", "NO-SUCH-ENCODING-9", 0, "\"NO-SUCH-ENCODING-9\" is not one"},
        {"bytes not of the named encoding", "ok\nok\n\xFF\xFF\n", "UTF-8", 3, "not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decodeText(c.bytes, c.encoding);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().line, c.line);
        EXPECT_NE(decoded.error().message.find(c.says), std::string::npos) << decoded.error().message;
        // The reader gives that one error and no question.
        const Reading r = readAs(Format::Csv, c.bytes, ReadOptions{c.encoding, {}});
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_TRUE(r.hasErrors());
    }
}

// Far more text than one piece of the conversion: characters that straddle the pieces come out
// whole, and a failure's line counts every line converted before it.
TEST(Encodings, ConvertsInPiecesAndCountsLinesAcrossThem) {
    std::string latin2;
    std::string utf8;
    for (int i = 0; i < 30'000; ++i) {
        latin2 += "Za\xBF\xF3\xB3\x63 " + std::to_string(i) + "\n";
        utf8 += "Za\xC5\xBC\xC3\xB3\xC5\x82\x63 " + std::to_string(i) + "\n";
    }
    const auto converted = convertToUtf8(latin2, "ISO-8859-2");
    ASSERT_TRUE(converted);
    EXPECT_TRUE(*converted == utf8);
    const struct {
        const char* name;
        std::string tail;
        Unconverted::Why why;
    } cases[] = {
        {"a byte that is not UTF-8", "ok \xFF\n", Unconverted::Why::NotThisEncoding},
        {"cut in a character", "ok \xC5", Unconverted::Why::CutShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failed = convertToUtf8(utf8 + c.tail, "UTF-8");
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().why, c.why);
        EXPECT_EQ(failed.error().line, 30'001);
        EXPECT_EQ(failed.error().offset, utf8.size() + 3);
    }
    EXPECT_EQ(convertToUtf8("x", "NO-SUCH-ENCODING-9").error().why, Unconverted::Why::UnknownEncoding);
}

TEST(Encodings, BytesWithNulAndNoMarkStayNoText) {
    const std::string binary("Question,A\0\0\xFF\xFE", 14);
    const Reading r = readAs(Format::Csv, binary);
    ASSERT_EQ(r.problems.size(), 1u) << said(r);
    EXPECT_NE(r.problems[0].message.find("not text"), std::string::npos);
}

TEST(Encodings, MoodleXmlIsGivenItsOwnBytes) {
    // XML says its own encoding; --encoding is named as not used, and the bytes reach the reader as they are.
    const Reading r = readAs(Format::MoodleXml, "<?xml version=\"1.0\"?><quiz></quiz>", ReadOptions{"CP850", {}});
    ASSERT_FALSE(r.problems.empty());
    EXPECT_EQ(r.problems[0].severity, Severity::Warning);
    EXPECT_NE(r.problems[0].message.find("--encoding is not used"), std::string::npos);
}

// ---- cells a spreadsheet would run --------------------------------------------------------

TEST(CsvFormulas, ExportWritesNoCellASpreadsheetRunsAndReadsItBack) {
    const std::vector<std::string> texts{"=HYPERLINK(\"http://x\")",
                                         "+1",
                                         "-2.0",
                                         "@SUM(A1)",
                                         "\tTab first",
                                         "\rCR first",
                                         "'=already guarded",
                                         "''+twice",
                                         "'plain apostrophe",
                                         "a=b"};
    std::vector<Question> bank;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Question q;
        q.qno = std::to_string(i + 1);
        q.text = texts[i];
        q.answers = {texts[i], "b", "c", "d"};
        q.correct = "0";
        bank.push_back(q);
    }
    const auto csv = writeCsv(bank);
    ASSERT_TRUE(csv);
    // No field of the file begins with what a spreadsheet runs, quoted or not.
    for (const char* start : {",", "\n", ",\"", "\n\""})
        for (char c : {'=', '+', '-', '@', '\t', '\r'})
            EXPECT_EQ(csv->find(std::string(start) + c), std::string::npos) << start << c << "\n" << *csv;
    EXPECT_NE(csv->find(",\"'=HYPERLINK("), std::string::npos) << *csv;
    EXPECT_NE(csv->find(",''=already guarded,"), std::string::npos) << *csv;
    EXPECT_NE(csv->find(",'plain apostrophe,"), std::string::npos) << *csv;
    const Reading back = readCsv(*csv);
    EXPECT_FALSE(back.hasErrors()) << said(back);
    ASSERT_EQ(back.questions.size(), bank.size());
    for (std::size_t i = 0; i < bank.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_TRUE(back.questions[i].sameRow(bank[i])) << back.questions[i].text;
    }
}

TEST(CsvFormulas, TheReaderTakesOffTheApostropheOnlyBeforeWhatWouldRun) {
    const Reading r = readCsv("Question,A,B,C,D,Correct\n'-5 + 3?,'-2,'2,'@x,'tea,A\n");
    ASSERT_EQ(r.questions.size(), 1u) << said(r);
    EXPECT_EQ(r.questions[0].text, "-5 + 3?");
    EXPECT_EQ(answersOf(r.questions[0]), (std::vector<std::string>{"-2", "'2", "@x", "'tea"}));
}

}  // namespace
}  // namespace kelvoran::formats
