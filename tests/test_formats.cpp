// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the bank formats: what each reader makes of its fixture, the errors of a broken copy,
// round trips through every export format, the quiz's checks and the safe writing of files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "banktool/Check.h"
#include "banktool/SafeFile.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "tests/support/Fixtures.h"

namespace kelvoran::formats {

void PrintTo(const Question& q, std::ostream* out) {
    *out << "{" << q.qno << ", \"" << q.text << "\"";
    for (const auto& a : q.answers) *out << ", \"" << a << "\"";
    *out << ", " << q.correct << "}";
}

namespace {

using namespace banktool;

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
    return test::readFile(std::string(KELVORAN_FORMAT_FIXTURES) + "/" + name);
}

Question row(std::string qno, std::string text, std::array<std::string, 4> answers, std::string correct) {
    Question q;
    q.qno = std::move(qno);
    q.text = std::move(text);
    q.answers = std::move(answers);
    q.correct = std::move(correct);
    return q;
}

void expectRows(const std::vector<Question>& got, const std::vector<Question>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_TRUE(got[i].sameRow(want[i]))
            << ::testing::PrintToString(got[i]) << "\n  wanted " << ::testing::PrintToString(want[i]);
    }
}

std::string errorsOf(const Reading& r) {
    std::string out;
    for (const Problem& p : r.problems) out += describe(p, "f") + "\n";
    return out;
}

// ---- each format's fixture gives its bank --------------------------------------------------

struct GoodCase {
    const char* name;
    Format format;
    const char* file;
    std::vector<Question> bank;
    std::vector<long> lines;  // where each question starts
};
void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

class ReadsFixture : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ReadsFixture, GivesItsBank) {
    const GoodCase& c = GetParam();
    const std::string bytes = fixture(c.file);
    const Reading r = readAs(c.format, bytes);
    EXPECT_FALSE(r.hasErrors()) << errorsOf(r);
    expectRows(r.questions, c.bank);
    for (std::size_t i = 0; i < c.lines.size() && i < r.questions.size(); ++i)
        EXPECT_EQ(r.questions[i].line, c.lines[i]) << "question " << i;
    // The content alone tells the format.
    EXPECT_EQ(guessFormat(bytes).format, c.format) << reasonOf(guessFormat(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadsFixture,
    ::testing::Values(
        // A byte-order mark, CR LF, comments, blanks around lines, a tab after the mark, a
        // question starting with "-".
        GoodCase{"Text",
                 Format::Text,
                 "good.txt",
                 {row("1", "Who wrote \"Faust\"?", {"Schiller", "Goethe", "Heine", "Zoë Ångström"}, "1"),
                  row("2", "-5 + 3 equals what?", {"-2", "2", "-8", "8"}, "0")},
                 {2, 8}},
        // A byte-order mark, semicolons, CR LF, the header in any case and order, Correct as a
        // letter, quotes, separators and line breaks inside quoted fields, an empty row.
        GoodCase{
            "CsvWithSemicolons",
            Format::Csv,
            "good.csv",
            {row("7", "Semi; colon and \"quotes\"", {"a", "b", "c", "d"}, "1"),
             row("8", "Two\nlines", {"x, y", " padded ", "", "w"}, "0"), row("9", "Plain", {"1", "2", "3", "4"}, "3")},
            {2, 3, 6}},
        // "A." and "B)" marks, CR LF, a question over two lines.
        GoodCase{"Aiken",
                 Format::Aiken,
                 "good.aiken",
                 {row("1", "What is the capital of France?", {"Lyon", "Paris", "Nice", "Brest"}, "1"),
                  row("2", "Which is prime?", {"4", "6", "9", "7"}, "3")},
                 {1, 9}},
        // Comments, a category, titles, a question over several lines, feedback, every escape,
        // [html] made plain with a [plain] answer inside, %0% and %100% weights, "\n".
        GoodCase{"Gift",
                 Format::Gift,
                 "good.gift",
                 {row("1", "What is the capital of France?", {"Paris", "Lyon", "Nice", "Brest"}, "0"),
                  row("2", "Which is written {a} = b: c # d ~ e?", {"{a}", "b=c", "d#e", "f~g"}, "0"),
                  row("3", "Which is bold & big?\nPick one.", {"Bold <b>", "Thin", "Light face", "<i>kept</i>"}, "0"),
                  row("4", "Who is %100% sure\nof it?", {"Ann", "Bob", "Cy", "Dan"}, "1")},
                 {4, 12, 14, 23}},
        // A category skipped, HTML in CDATA and entities made plain, plain text kept, feedback
        // and other elements skipped, fractions written as decimals.
        GoodCase{"MoodleXml",
                 Format::MoodleXml,
                 "good.xml",
                 {row("1", "Which river flows through Paris?", {"Loire & Co", "Seine", "Rhône", "Garonne"}, "1"),
                  row("2", "Is a <tag> kept in plain text?", {"Yes, <b> stays", "No", "Maybe", "Never"}, "0")},
                 {6, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a broken copy gives every error with its line -----------------------------------------

struct Expected {
    long line;
    std::string text;
};
struct BrokenCase {
    const char* name;
    Format format;
    const char* file;
    std::vector<Expected> errors;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class ReportsBrokenFixture : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ReportsBrokenFixture, NamesEachErrorByItsLine) {
    const BrokenCase& c = GetParam();
    const Reading r = readAs(c.format, fixture(c.file));
    ASSERT_EQ(r.problems.size(), c.errors.size()) << errorsOf(r);
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
        SCOPED_TRACE(errorsOf(r));
        EXPECT_EQ(r.problems[i].severity, Severity::Error);
        EXPECT_EQ(r.problems[i].line, c.errors[i].line) << r.problems[i].message;
        EXPECT_NE(r.problems[i].message.find(c.errors[i].text), std::string::npos) << r.problems[i].message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReportsBrokenFixture,
    ::testing::Values(
        BrokenCase{"Text",
                   Format::Text,
                   "broken.txt",
                   {{2, "an answer comes before any question"}, {3, "an answer comes before any question"}}},
        BrokenCase{"Csv",
                   Format::Csv,
                   "broken.csv",
                   {{3, "the row has 5 fields; the header has 6"},
                    {4, "Correct is \"E\""},
                    {5, "Correct is \"4\""},
                    {7, "a quoted field opens here and never ends"}}},
        BrokenCase{"Aiken",
                   Format::Aiken,
                   "broken.aiken",
                   {{3, "option C where B is expected"}, {13, "the answer is \"E\""}, {15, "no \"ANSWER:\" line"}}},
        BrokenCase{"Gift",
                   Format::Gift,
                   "broken.gift",
                   {{2, "the title opened with \"::\" never ends"},
                    {4, "an answer's weight between % signs is not a number"},
                    {6, "must each start with \"=\" (right) or \"~\" (wrong)"},
                    {8, "never closed"}}},
        BrokenCase{"MoodleXml",
                   Format::MoodleXml,
                   "broken.xml",
                   {{3, "question \"Odd fraction\": an answer has the fraction \"ten\", which is no number"},
                    {9, "question \"None right\": the question has no answer of fraction 100"},
                    {16, "the XML is broken here"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a file of the wrong kind gives one error, not one per line ----------------------------

TEST(WrongKindOfFile, GivesOneError) {
    std::string binary(20000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
    std::string manyLines;
    for (int i = 0; i < 3000; ++i) manyLines += "Line " + std::to_string(i) + " of a letter, not a bank.\n";
    const struct {
        const char* name;
        Format format;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"binary as text", Format::Text, binary, "not text"},
        {"binary as csv", Format::Csv, binary, "not text"},
        {"binary as gift", Format::Gift, binary, "not text"},
        {"a letter as text", Format::Text, manyLines, "not a question text"},
        {"a letter as aiken", Format::Aiken, manyLines, "not an Aiken file"},
        {"a letter as gift", Format::Gift, manyLines, "not a GIFT file"},
        {"a letter as csv", Format::Csv, manyLines, "no row reads as a header row"},
        {"a letter as moodle-xml", Format::MoodleXml, manyLines, "not Moodle XML"},
        {"a GIFT file as aiken", Format::Aiken, fixture("good.gift"), "not an Aiken file"},
        {"a text bank as gift", Format::Gift, fixture("good.txt"), "not a GIFT file"},
        {"XML of another kind", Format::MoodleXml, "<html><body>Hi</body></html>", "not <quiz>"},
        {"broken XML", Format::MoodleXml, "<quiz><question type=\"multichoice\"></quiz>", "broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readAs(c.format, c.bytes);
        ASSERT_EQ(r.problems.size(), 1u) << errorsOf(r);
        EXPECT_NE(r.problems[0].message.find(c.says), std::string::npos) << r.problems[0].message;
        EXPECT_TRUE(r.questions.empty());
    }
}

TEST(GuessFormat, SaysWhatTheFileIsAndWhy) {
    const struct {
        std::string bytes;
        std::optional<Format> format;
        Evidence evidence;
        std::string reason;
    } cases[] = {
        {std::string("SQLite format 3\0", 16) + std::string(100, '\0'), Format::Sqlite, Evidence::SqliteHeader,
         "it begins like a SQLite database"},
        {std::string("\0\1\0\0Standard Jet DB\0\1", 21) + std::string(100, '\0'), Format::Mdb, Evidence::AccessHeader,
         "it begins like an Access database"},
        {"", std::nullopt, Evidence::Empty, "it is empty"},
        {std::string("\x7f"
                     "ELF\2\1\1\0",
                     8),
         std::nullopt, Evidence::NotText, "it is neither text nor a database this tool knows"},
        {"Just some words.\nAnd more.\n", std::nullopt, Evidence::NothingKnown,
         "nothing in it looks like any format this tool knows"},
        {"Q?\n* a\n- b\n- c\n- d\nANSWER: A\n", std::nullopt, Evidence::Several, "it could be aiken or text"},
        {"Q?\n* a\n- b\n- c\n- d\nANSWER: A\n::T:: Q {=a ~b ~c ~d}\n", std::nullopt, Evidence::Several,
         "it could be aiken, gift or text"},
        {"Question,Answer0,Answer1,Answer2,Answer3,Correct\nx,a,b,c,d,0\n", Format::Csv, Evidence::CsvHeader,
         "it has a header row naming a question, four answers and the right one"},
        {"question\tanswer0\tanswer1\tanswer2\tanswer3\tcorrect\n", Format::Csv, Evidence::CsvHeader, "header"},
        {"  <?xml version=\"1.0\"?>\n<quiz></quiz>", Format::MoodleXml, Evidence::XmlQuiz,
         "it is XML with a <quiz> element"},
        {"Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n", Format::Aiken, Evidence::AikenAnswers, "it has \"ANSWER:\" lines"},
        {"Q {=a ~b ~c ~d}\n", Format::Gift, Evidence::GiftBraces, "it has answers in braces"},
        {"Q?\n* a\n- b\n- c\n- d\n", Format::Text, Evidence::TextMarkers, "it has answers marked \"*\" and \"-\""},
        // A table whose header names nothing the tool knows is read as CSV, which says what it lacks;
        // a line of commas alone, or lines of other widths, is no table.
        {"Q1,what is your name,a,yes,b,no\nQ2,what is your age,a,1,b,2\n", Format::Csv, Evidence::CsvRows,
         "its lines are rows of as many fields"},
        {"Well, well, well, well.\n", std::nullopt, Evidence::NothingKnown, "nothing in it looks like"},
        {"One, two, three, four.\nFive, six.\n", std::nullopt, Evidence::NothingKnown, "nothing in it looks like"},
        {std::string("\xFF\xFE"
                     "a\0\n\0\0\xD8",
                     8),
         std::nullopt, Evidence::Undecodable, "lone surrogate"},
        // A table below its title rows, whose header names nothing the tool knows, is still a
        // table: read as CSV, it is told what its header lacks.
        {"Quiz of the week\n\n問題,甲,乙,丙,丁,正解\nQ?,a,b,c,d,a\n", Format::Csv, Evidence::CsvRows,
         "rows of as many fields"},
        {"Notes, first\n\nOne, two, three, four.\nFive, six, seven, eight.\n", std::nullopt, Evidence::NothingKnown,
         "nothing in it looks like"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Guess g = guessFormat(c.bytes);
        EXPECT_EQ(g.format, c.format);
        EXPECT_EQ(g.evidence, c.evidence);
        EXPECT_NE(reasonOf(g).find(c.reason), std::string::npos) << reasonOf(g);
    }
    EXPECT_EQ(whatTheFileIs(Evidence::SqliteHeader), "a SQLite database");
    EXPECT_EQ(whatTheFileIs(Evidence::AccessHeader), "an Access database");
}

// The guess decodes a text file once, and the reader takes that text: what it reads is what it
// would have read from the bytes, notes included, and the guess's text is handed over.
TEST(GuessFormat, HandsItsDecodedTextToTheReader) {
    const struct {
        const char* name;
        std::string bytes;
        std::string encoding;
        Format format;
    } cases[] = {
        {"UTF-8", "Caf\xC3\xA9?\n* a\n- b\n- c\n- d\n", "", Format::Text},
        {"Windows-1252, with its note", "Caf\xE9?\n* a\n- b\n- c\n- d\n", "", Format::Text},
        {"named: ISO-8859-2", "Caf\xE9?\nA. a\nB. b\nC. c\nD. d\nANSWER: B\n", "ISO-8859-2", Format::Aiken},
        {"read as another format than guessed", "Caf\xE9?\n* a\n- b\n- c\n- d\n", "", Format::Csv},
        {"not of the named encoding", "ok\n\xFF\n", "UTF-8", Format::Gift},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadOptions options{c.encoding, {}};
        Guess guess = guessFormat(c.bytes, c.encoding);
        ASSERT_TRUE(guess.decoded.has_value());
        const Reading fromGuess = readAs(c.format, c.bytes, options, guess);
        EXPECT_FALSE(guess.decoded.has_value());
        const Reading fromBytes = readAs(c.format, c.bytes, options);
        EXPECT_EQ(errorsOf(fromGuess), errorsOf(fromBytes));
        ASSERT_EQ(fromGuess.questions.size(), fromBytes.questions.size());
        for (std::size_t i = 0; i < fromGuess.questions.size(); ++i)
            EXPECT_EQ(fromGuess.questions[i].text, fromBytes.questions[i].text);
    }
    // A format that reads its own bytes is given them, whatever the guess decoded.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><quiz></quiz>";
    Guess guess = guessFormat(xml);
    EXPECT_EQ(guess.format, Format::MoodleXml);
    EXPECT_EQ(errorsOf(readAs(Format::MoodleXml, xml, {}, guess)), errorsOf(readAs(Format::MoodleXml, xml)));
}

// ---- round trips: what an export reads back as is the same bank ---------------------------

// Texts each export format has to carry: quotes, commas, semicolons, markup-like text, GIFT's
// special characters, letters beyond ASCII, and answers that look like marks.
std::vector<Question> awkwardBank() {
    return {
        // A byte-order mark that belongs to the text, not to the file.
        row("1", "\xEF\xBB\xBFWho developed this quiz?",
            {"Ann \"Quotes\" O'Neil", "Bo, the comma", "Tarnwick; Vevorodivo", "Zoë"}, "2"),
        row("2", "Is <b>bold</b> &amp; kept?", {"Yes, <b>exactly</b>", "No {really}", "~ maybe =", "It's #1: \\ok"},
            "0"),
        row("3", "-5 + 3 equals what?", {"-2", "* 2", "A. -8", "ANSWER: 8"}, "3"),
        row("4", "[html] is not a mark here // nor a comment", {"::title::", "$CATEGORY: x", "%50%", "d"}, "1"),
    };
}

class RoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(RoundTrip, GivesTheSameBank) {
    const auto bank = awkwardBank();
    const auto written = writeAs(GetParam(), bank);
    ASSERT_TRUE(written.has_value()) << (written ? "" : written.error()[0].message);
    const Reading back = readAs(GetParam(), *written);
    EXPECT_FALSE(back.hasErrors()) << errorsOf(back) << *written;
    // The byte-order mark is written as the bank holds it, and an import leaves it out, as it
    // leaves out every character that takes no room.
    auto imported = bank;
    imported[0].text = withoutHiddenCharacters(imported[0].text);
    EXPECT_EQ(imported[0].text, "Who developed this quiz?");
    expectRows(back.questions, imported);
    EXPECT_EQ(guessFormat(*written).format, GetParam()) << *written;
}

TEST_P(RoundTrip, GivesTheSameBankForEveryFixture) {
    for (const auto& [format, file] :
         {std::pair{Format::Text, "good.txt"}, std::pair{Format::Aiken, "good.aiken"},
          std::pair{Format::Gift, "good.gift"}, std::pair{Format::MoodleXml, "good.xml"}}) {
        SCOPED_TRACE(file);
        const Reading source = readAs(format, fixture(file));
        const auto written = writeAs(GetParam(), source.questions);
        if (!written) {
            // Only a line break inside a text may keep a format from holding a fixture.
            EXPECT_TRUE(GetParam() == Format::Text || GetParam() == Format::Aiken) << written.error()[0].message;
            continue;
        }
        expectRows(readAs(GetParam(), *written).questions, source.questions);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(Format::Text, Format::Csv, Format::Aiken, Format::Gift, Format::MoodleXml),
                         [](const auto& info) {
                             return std::string(info.param == Format::Text    ? "Text"
                                                : info.param == Format::Csv   ? "Csv"
                                                : info.param == Format::Aiken ? "Aiken"
                                                : info.param == Format::Gift  ? "Gift"
                                                                              : "MoodleXml");
                         });

TEST(RoundTrip, CsvKeepsWhatNoOtherFormatCan) {
    const std::vector<Question> bank = {
        row("17", "  Blanks at the ends  ", {"Two\nlines", "tab\there", "", " x"}, "3"),
        row("", "An empty Qno", {"a", "b", "c", "d"}, "0"),
        row("abc", "A Qno of letters", {"a", "b", "c", "d"}, "2"),
    };
    const auto csv = writeCsv(bank);
    ASSERT_TRUE(csv.has_value());
    expectRows(readCsv(*csv).questions, bank);
}

TEST(RoundTrip, OtherFormatsNameTheRowsTheyCannotHold) {
    const std::vector<Question> bank = {
        row("1", "Fine", {"a", "b", "c", "d"}, "0"),
        row("7", "A Qno out of place", {"a", "b", "c", "d"}, "0"),
        row("3", "A Correct that names no answer", {"a", "b", "c", "d"}, "x"),
        row("4", "Two\nlines", {"a", "b", "c", "d"}, "0"),
        row("5", "Blank at the end ", {"a", "b", "c", "d"}, "0"),
        row("6", "An arrow", {"a -> b", "b", "c", "d"}, "0"),
    };
    const struct {
        Format format;
        std::vector<long long> rows;  // positions refused
    } cases[] = {
        {Format::Text, {1, 2, 3, 4}},
        {Format::Aiken, {1, 2, 3, 4}},
        {Format::Gift, {1, 2, 4}},  // GIFT writes a line break as "\n", and "->" among "~" answers
        {Format::Csv, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.format)));
        const auto written = writeAs(c.format, bank);
        ASSERT_FALSE(written.has_value());
        std::set<long long> refused;
        for (const Problem& p : written.error()) refused.insert(p.row.value_or(-1));
        EXPECT_EQ(refused, std::set<long long>(c.rows.begin(), c.rows.end()));
    }
}

TEST(RoundTrip, WritesCorrectAsTheAnswerTheQuizTakes) {
    // The quiz reads " 2" and "2.0" as 2: every export names answer C.
    const std::vector<Question> bank = {row("1", "Q", {"a", "b", "c", "d"}, " 2"),
                                        row("2", "R", {"a", "b", "c", "d"}, "2.0")};
    for (Format f : {Format::Text, Format::Csv, Format::Aiken, Format::Gift}) {
        const auto written = writeAs(f, bank);
        ASSERT_TRUE(written.has_value()) << nameOf(f);
        const Reading back = readAs(f, *written);
        ASSERT_EQ(back.questions.size(), 2u) << nameOf(f);
        EXPECT_EQ(back.questions[0].correct, "2") << nameOf(f);
        EXPECT_EQ(back.questions[1].correct, "2") << nameOf(f);
    }
}

TEST(RoundTrip, ThroughASqliteBank) {
    test::TempDir dir;
    const auto bank = awkwardBank();
    const std::string path = dir.file("bank.sqlite");
    test::writeFile(path, "");
    ASSERT_TRUE(writeSqliteBank(bank, path).has_value());
    const Reading back = readDatabase(path);
    EXPECT_FALSE(back.hasErrors()) << errorsOf(back);
    EXPECT_TRUE(back.fromDatabase);
    expectRows(back.questions, bank);
}

TEST(RoundTrip, AccessBanksReadAsTheirSqliteTwins) {
    for (const char* name : {"sample12", "textcorrect", "unicode", "nulls", "memo"}) {
        const Reading sqlite = readDatabase(std::string(KELVORAN_MDB_FIXTURES) + "/" + name + ".sqlite");
        ASSERT_FALSE(sqlite.hasErrors()) << name << "\n" << errorsOf(sqlite);
        for (const char* engine : {"_jet3.mdb", "_jet4.mdb"}) {
            const std::string path = std::string(KELVORAN_MDB_FIXTURES) + "/" + name + engine;
            if (!fs::exists(path)) continue;
            SCOPED_TRACE(path);
            const Reading access = readDatabase(path);
            EXPECT_FALSE(access.hasErrors()) << errorsOf(access);
            EXPECT_TRUE(access.fromDatabase);
            expectRows(access.questions, sqlite.questions);
        }
    }
}

// ---- what check knows about the quiz -------------------------------------------------------

// Measures by counting: a question of more than 30 characters needs two lines where the box holds
// one and is drawn at 80 %, one of more than 40 is cut; an answer is a pixel per character in a
// room of 20.
class CountingMeasure : public Measure {
public:
    QuestionFit question(const std::string& text) override {
        if (text.size() <= 30) return {1, 1, 100, false};
        return {2, 1, 80, text.size() > 40};
    }
    AnswerFit answer(const std::string& text) override { return {static_cast<int>(text.size()), 20}; }
};

std::vector<Problem> checked(const std::vector<Question>& bank, bool database = true) {
    std::vector<Problem> problems;
    CountingMeasure measure;
    checkQuiz(bank, database, &measure, problems);
    return problems;
}

std::vector<Question> numbered(int count) {
    std::vector<Question> bank;
    for (int i = 0; i < count; ++i)
        bank.push_back(row(std::to_string(i + 1), "Question " + std::to_string(i),
                           {"a" + std::to_string(i), "b", "c", "d"}, std::to_string(i % 4)));
    return bank;
}

TEST(CheckQuiz, AFullBankOfGoodRowsHasNoWarning) { EXPECT_TRUE(checked(numbered(100)).empty()); }

TEST(CheckQuiz, WarnsOfEachThingTheQuizWillDo) {
    const struct {
        const char* name;
        std::size_t position;
        Question changed;
        std::string says;
    } cases[] = {
        {"Qno 0", 5, row("0", "Q", {"a", "b", "c", "d"}, "0"), "stays on it to the end"},
        {"Qno 115", 5, row("115", "Q", {"a", "b", "c", "d"}, "0"), "Qno \"115\" is not a number from 1 to 114"},
        {"Qno of letters", 5, row("abc", "Q", {"a", "b", "c", "d"}, "0"), "stays on it"},
        {"empty Qno", 5, row("", "Q", {"a", "b", "c", "d"}, "0"), "stays on it"},
        {"first row's Qno", 0, row("0", "Q", {"a", "b", "c", "d"}, "0"), "every quiz asks only it"},
        {"Correct 4", 5, row("6", "Q", {"a", "b", "c", "d"}, "4"), "every answer to this question counts as wrong"},
        {"Correct B", 5, row("6", "Q", {"a", "b", "c", "d"}, "B"), "counts as wrong"},
        {"Correct 1.5", 5, row("6", "Q", {"a", "b", "c", "d"}, "1.5"), "counts as wrong"},
        {"empty question", 5, row("6", "  ", {"a", "b", "c", "d"}, "0"), "the question is empty"},
        {"empty answer", 5, row("6", "Q", {"a", "b", "", "d"}, "0"), "answer C is empty"},
        {"same answers", 5, row("6", "Q", {"Paris", "b", "c", "paris"}, "0"), "answers A and D are the same"},
        {"same question", 5, row("6", "question  1", {"a", "b", "c", "d"}, "0"), "the same question as on row 2"},
        {"long question", 5, row("6", std::string(31, 'q'), {"a", "b", "c", "d"}, "0"),
         "needs 2 lines where the question box holds 1, so the window draws it at 80 % of its size"},
        {"too long a question", 5, row("6", std::string(41, 'q'), {"a", "b", "c", "d"}, "0"),
         "cuts it short with an ellipsis"},
        {"wide answer", 5, row("6", "Q", {"a", "b", std::string(21, 'w'), "d"}, "0"),
         "answer C is 21 pixels wide; the room right of its button is 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bank = numbered(100);
        bank[c.position] = c.changed;
        const auto problems = checked(bank);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].severity, Severity::Warning);
        EXPECT_EQ(problems[0].row, static_cast<long long>(c.position));
        EXPECT_EQ(problems[0].qno, c.changed.qno);
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
    }
}

TEST(CheckQuiz, CountsTheRowsTheQuizCanReach) {
    const auto few = checked(numbered(12));
    ASSERT_EQ(few.size(), 1u);
    EXPECT_FALSE(few[0].row.has_value());
    EXPECT_NE(few[0].message.find("holds 12 questions"), std::string::npos) << few[0].message;

    // Rows past the 100th: one warning at the first of them, and none of the checks that only
    // matter for rows the quiz shows.
    auto many = numbered(150);
    many[120].correct = "9";
    const auto past = checked(many);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].row, 100);
    EXPECT_NE(past[0].message.find("the 49 after it are never asked"), std::string::npos) << past[0].message;

    std::vector<Problem> none;
    checkQuiz({}, true, nullptr, none);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].severity, Severity::Error);
}

TEST(CheckQuiz, NamesLinesForInputFilesAndRowsForDatabases) {
    const Reading r = readText(fixture("good.txt"));
    auto bank = r.questions;
    bank[1].answers[3] = "-2";
    const auto problems = checked(bank, false);
    ASSERT_EQ(problems.size(), 2u);  // the small bank, and the repeated answer
    EXPECT_EQ(describe(problems[1], "good.txt"), "good.txt:12: warning: answers A and D are the same (\"-2\")");
    const auto asDatabase = checked(bank, true);
    EXPECT_EQ(describe(asDatabase[1], "bank.sqlite"),
              "bank.sqlite:row 2 (Qno 2): warning: answers A and D are the same (\"-2\")");
}

TEST(CheckQuiz, EachProblemIsOneLine) {
    auto bank = numbered(100);
    bank[3] = row("4\n5", "Q", {"two\nlines", "b", "c", "TWO\nLINES"}, "x\r\n\x01");
    std::vector<Problem> problems;
    checkQuiz(bank, true, nullptr, problems);
    // The wrong Correct, the two answers with a line break each, and the two answers alike.
    ASSERT_EQ(problems.size(), 4u);
    for (const Problem& p : problems) EXPECT_EQ(describe(p, "b.sqlite").find_first_of("\r\n\x01"), std::string::npos);
    EXPECT_EQ(describe(problems[0], "b.sqlite"),
              "b.sqlite:row 4 (Qno 4\\n5): warning: Correct \"x\\r\\n\\x01\" is not 0, 1, 2 or 3, so every answer to "
              "this question counts as wrong");
}

// A table with no row at all says so in a whole sentence, not "the table lacks ".
TEST(Describe, AnEmptyTableIsSaidToBeEmpty) {
    for (const std::string csv : {",,,,\n,,,,\n", "\"\",,\n\n"}) {
        const Reading r = readCsv(csv);
        ASSERT_EQ(r.problems.size(), 1u) << csv;
        EXPECT_EQ(describe(r.problems[0], "q.csv"),
                  "q.csv:1: error: the table is empty: it holds no header row naming a question column, four answer "
                  "columns and a column for the right answer, and no questions");
    }
}

// A CSV row short of its header's fields is counted in whole words.
TEST(Describe, AShortRowIsCountedInWholeWords) {
    const Reading r = readCsv("Question,A,B,C,D,Correct\nQ?\nR?,a\n");
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(describe(r.problems[0], "q.csv"), "q.csv:2: error: the row has 1 field; the header has 6");
    EXPECT_EQ(describe(r.problems[1], "q.csv"), "q.csv:3: error: the row has 2 fields; the header has 6");
}

// Every text a message quotes (a header, a cell, a title) reaches the terminal escaped: C0
// controls, DEL and bytes that are no UTF-8 as file names are, what takes no room or turns a text
// about (C1 controls among them) by its code point, every other character as it is.
TEST(Describe, QuotedTextsReachTheTerminalEscaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Tab\there", "Tab\\there"},
        {"esc \x1b[31mred", "esc \\x1b[31mred"},
        {"CSI \xC2\x9B"
         "31m and NEL \xC2\x85",
         "CSI <U+009B>31m and NEL <U+0085>"},
        {"DEL \x7f", "DEL \\x7f"},
        {"Thème 主题", "Thème 主题"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // A header cell the reader does not know is named as an ignored column.
        const Reading r = readCsv("Question,A,B,C,D,Answer," + c.text + "\nQ?,a,b,c,d,A,x\n");
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(describe(r.problems[0], "q.csv"), "q.csv:1: warning: the \"" + c.shown + "\" column is ignored");
    }
}

TEST(CheckQuiz, FindsRepeatedQuestionsInOnePass) {
    // Every question of a large bank twice: each repeat names the first.
    auto bank = numbered(20000);
    for (int i = 0; i < 20000; i += 2)
        bank[static_cast<std::size_t>(i + 1)].text = bank[static_cast<std::size_t>(i)].text;
    std::vector<Problem> problems;
    checkQuiz(bank, false, nullptr, problems);
    EXPECT_EQ(std::ranges::count_if(
                  problems, [](const Problem& p) { return p.message.find("the same question") != std::string::npos; }),
              10000);
}

// ---- HTML made plain -----------------------------------------------------------------------

TEST(HtmlToPlain, KeepsWhatAReaderSees) {
    const std::pair<std::string, std::string> cases[] = {
        {"<p>Hello <b>world</b></p>", "Hello world"},
        {"a<br>b<br/>c", "a\nb\nc"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"  lots   of\n\tspace ", "lots of space"},
        {"&lt;&amp;&gt;&quot;&#39;&#x41;&#66;", "<&>\"'AB"},
        {"caf&eacute; &unknown; &#0; &#xFFFFFFFF;", "caf\xC3\xA9 &unknown; \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"<script>alert(1)</script>x<style>p{}</style>", "x"},
        {"a <!-- a > comment --> b", "a b"},
        {"1 < 2 and <unclosed", "1 < 2 and <unclosed"},
    };
    for (const auto& [html, plain] : cases) EXPECT_EQ(htmlToPlain(html), plain) << html;
}

// ---- writing never destroys a file ---------------------------------------------------------

class SafeWrite : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path())) names.insert(e.path().filename().string());
        return names;
    }
    static std::expected<void, std::string> put(const std::string& path) { return writeBytes(path, "new"); }
    test::TempDir m_dir;
};

TEST_F(SafeWrite, NeverWritesOverTheInputByAnyName) {
    const std::string input = write("q.txt", "the teacher's questions");
    fs::create_symlink(input, m_dir.file("link.txt"));
    fs::create_hard_link(input, m_dir.file("hard.txt"));
    const auto identity = readInput(input)->identity;
    ASSERT_TRUE(identity.has_value());
    for (const std::string& output :
         {input, m_dir.file("link.txt"), m_dir.file("hard.txt"), m_dir.path().string() + "/./q.txt"}) {
        SCOPED_TRACE(output);
        const auto written = writeSafely(output, identity, Replace::Always, put);
        ASSERT_FALSE(written.has_value());
        EXPECT_NE(written.error().find("is the input file itself"), std::string::npos) << written.error();
    }
    EXPECT_EQ(test::readFile(input), "the teacher's questions");
    EXPECT_EQ(entries(), (std::set<std::string>{"q.txt", "link.txt", "hard.txt"}));
}

TEST_F(SafeWrite, ReplacesOnlyWhatItMay) {
    const std::string other = write("notes.txt", "not a bank");
    test::writeBank(m_dir.file("old.sqlite"), test::numberedRows(3));
    const std::string bank = m_dir.file("old.sqlite");
    const std::string bankBytes = test::readFile(bank);

    EXPECT_FALSE(writeSafely(other, std::nullopt, Replace::Banks, put).has_value());
    EXPECT_FALSE(writeSafely(bank, std::nullopt, Replace::Never, put).has_value());
    EXPECT_EQ(test::readFile(other), "not a bank");
    EXPECT_EQ(test::readFile(bank), bankBytes);

    EXPECT_TRUE(writeSafely(bank, std::nullopt, Replace::Banks, put).has_value());
    EXPECT_EQ(test::readFile(bank), "new");
    EXPECT_TRUE(writeSafely(other, std::nullopt, Replace::Always, put).has_value());
    EXPECT_EQ(test::readFile(other), "new");
    EXPECT_EQ(entries(), (std::set<std::string>{"notes.txt", "old.sqlite"}));
}

TEST_F(SafeWrite, AFailureLeavesTheOldFileAndNoTemporaryOne) {
    test::writeBank(m_dir.file("old.sqlite"), test::numberedRows(3));
    const std::string bank = m_dir.file("old.sqlite");
    const std::string before = test::readFile(bank);
    const auto written = writeSafely(bank, std::nullopt, Replace::Banks, [](const std::string& path) {
        (void)writeBytes(path, "half a ban");
        return std::expected<void, std::string>(std::unexpected("the disk is full"));
    });
    ASSERT_FALSE(written.has_value());
    EXPECT_NE(written.error().find("the disk is full"), std::string::npos);
    EXPECT_EQ(test::readFile(bank), before);
    EXPECT_EQ(entries(), std::set<std::string>{"old.sqlite"});
}

TEST_F(SafeWrite, ReplacesTheFileBehindALinkAndKeepsTheLink) {
    test::writeBank(m_dir.file("real.sqlite"), test::numberedRows(3));
    fs::create_symlink(m_dir.file("real.sqlite"), m_dir.file("link.sqlite"));
    ASSERT_TRUE(writeSafely(m_dir.file("link.sqlite"), std::nullopt, Replace::Banks, put).has_value());
    EXPECT_TRUE(fs::is_symlink(m_dir.file("link.sqlite")));
    EXPECT_EQ(test::readFile(m_dir.file("real.sqlite")), "new");
}

TEST_F(SafeWrite, KeepsTheModeOfAReplacedFile) {
    const std::string path = write("out.txt", "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeSafely(path, std::nullopt, Replace::Always, put).has_value());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SafeWrite, RefusesAFolderAndAMissingFolder) {
    EXPECT_FALSE(writeSafely(m_dir.path().string(), std::nullopt, Replace::Always, put).has_value());
    const auto missing = writeSafely(m_dir.file("no/such.sqlite"), std::nullopt, Replace::Always, put);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("no/such.sqlite"), std::string::npos);
}

}  // namespace
}  // namespace kelvoran::formats
