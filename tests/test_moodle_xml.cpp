// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of Moodle XML: the shapes real files have, the questions skipped and why, broken and
// hostile files, the encodings, and the writer's round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "tests/support/Said.h"

namespace kelvoran::formats {
namespace {

// A file of the given questions, each on a line of its own: the first is on line 3.
std::string quiz(const std::vector<std::string>& questions) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (const std::string& q : questions) xml += q + "\n";
    return xml + "</quiz>\n";
}

// A multiple-choice question of four plain answers, the first right, with `text` as its
// <questiontext> content (format given) and `extra` inside the question.
std::string choice(const std::string& name, const std::string& text, const std::string& format = "html",
                   const std::string& extra = "") {
    return "<question type=\"multichoice\"><name><text>" + name + "</text></name><questiontext format=\"" + format +
           "\"><text>" + text + "</text></questiontext>" + extra +
           "<answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer>"
           "<answer fraction=\"0\"><text>c</text></answer><answer fraction=\"0\"><text>d</text></answer></question>";
}

std::string problemsOf(const Reading& r) { return test::said(r, "f"); }

struct Taken {
    std::string text;
    std::array<std::string, 4> answers;
    std::string correct;
};

// ---- the shapes of real files --------------------------------------------------------------

TEST(MoodleXmlShapes, EachGivesItsQuestions) {
    const struct {
        const char* name;
        std::string xml;
        std::vector<Taken> taken;
    } cases[] = {
        {"the platform's export: CDATA HTML, feedback, grades, answers with feedback",
         quiz({"<!-- question: 7222249  --><question type=\"multichoice\"><name><text>Regex</text></name>"
               "<questiontext format=\"html\"><text><![CDATA[<p>In which <i>type</i> fall regular "
               "expressions?</p>]]></text></questiontext><generalfeedback format=\"html\"><text><![CDATA[<table><tr>"
               "<td>Type-3</td></tr></table>]]></text></generalfeedback><defaultgrade>1</defaultgrade>"
               "<penalty>0.3333333</penalty><hidden>0</hidden><idnumber></idnumber><single>true</single>"
               "<shuffleanswers>false</shuffleanswers><answernumbering>none</answernumbering>"
               "<correctfeedback format=\"html\"><text><![CDATA[<p>Richtig.</p>]]></text></correctfeedback>"
               "<shownumcorrect/>"
               "<answer fraction=\"0\" format=\"html\"><text><![CDATA[<p>Type-0</p>]]></text>"
               "<feedback format=\"html\"><text></text></feedback></answer>"
               "<answer fraction=\"0\" format=\"html\"><text><![CDATA[<p>Type-1</p>]]></text></answer>"
               "<answer fraction=\"0.0000000\" format=\"html\"><text><![CDATA[<p>Type-2</p>]]></text></answer>"
               "<answer fraction=\"100.0000000\" format=\"html\"><text><![CDATA[<p>Type-3</p>]]></text></answer>"
               "</question>"}),
         {{"In which type fall regular expressions?", {"Type-0", "Type-1", "Type-2", "Type-3"}, "3"}}},
        {"categories, namespaced text elements, CDATA after blanks, plain text code",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<quiz>\n"
         "<question type=\"category\"><name><text xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:type=\"xs:string\"><![CDATA[Course/Part]]></text></name></question>\n"
         "<question type=\"multichoice\"><name><text xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<![CDATA[Mit jelent a \"V\"?]]></text></name><questiontext format=\"plain_text\"><text>\n        "
         "<![CDATA[Mi hiányzik?\nif (a < b && c) {\n  x();\n}]]>\n    </text></questiontext>"
         "<tags><tag><text>Arch</text></tag></tags>"
         "<answer fraction=\"100\"><text><![CDATA[view]]></text></answer>"
         "<answer fraction=\"0\" format=\"plain_text\"><text><![CDATA[<value>]]></text></answer>"
         "<answer fraction=\"0\"><text>vector</text></answer><answer fraction=\"0\"><text>video</text></answer>"
         "</question>\n</quiz>\n",
         {{"Mi hiányzik?\nif (a < b && c) {\n  x();\n}", {"view", "<value>", "vector", "video"}, "0"}}},
        {"no <single>, no format: HTML by default, indented elements",
         "<?xml version=\"1.0\" ?>\n<quiz>\n  <question type=\"multichoice\">\n    <name>\n      <text>Name</text>\n"
         "    </name>\n    <questiontext format=\"html\">\n      <text><![CDATA[Text of the question]]></text>\n"
         "    </questiontext>\n    <answer fraction=\"100\">\n      <text>The correct answer</text>\n"
         "      <feedback>\n        <text>Correct!</text>\n      </feedback>\n    </answer>\n"
         "    <answer fraction=\"0\"><text>A distractor</text></answer>\n"
         "    <answer fraction=\"0\"><text>Another distractor</text></answer>\n"
         "    <answer fraction=\"0\"><text>Third distractor</text></answer>\n  </question>\n</quiz>\n",
         {{"Text of the question",
           {"The correct answer", "A distractor", "Another distractor", "Third distractor"},
           "0"}}},
        {"HTML written with XML's own entities, and HTML entities in CDATA",
         quiz({choice("Esc", "&lt;p&gt;Qu&amp;eacute; ni&amp;ntilde;o?&lt;/p&gt;&lt;p&gt;Line 2&lt;/p&gt;"),
               choice("Cdata", "<![CDATA[Caf&eacute; &amp; cr&egrave;me&nbsp;&#8211; &hellip;]]>")}),
         {{"Qué niño?\nLine 2", {"a", "b", "c", "d"}, "0"}, {"Café & crème – …", {"a", "b", "c", "d"}, "0"}}},
        {"HTML written as XML elements inside <text>",
         quiz({choice("Raw", "<p>First <b>bold</b></p><p>Second<br/>Third</p>")}),
         {{"First bold\nSecond\nThird", {"a", "b", "c", "d"}, "0"}}},
        {"code in <pre> keeps its lines",
         quiz({choice("Pre", "<![CDATA[<p>What prints?</p><pre>for i in x:\n    print(i)</pre>]]>")}),
         {{"What prints?\nfor i in x:\n    print(i)", {"a", "b", "c", "d"}, "0"}}},
        {"markdown indented with the XML around it",
         quiz({choice("Md",
                      "<![CDATA[\n    # Title\n\n    a *single* word and **bold**\n\n    - one\n    - two\n    ]]>",
                      "markdown")}),
         {{"Title\na single word and bold\none\ntwo", {"a", "b", "c", "d"}, "0"}}},
        {"an answer without a fraction is worth 0",
         quiz({"<question type=\"multichoice\"><questiontext><text>Q</text></questiontext><answer><text>a</text>"
               "</answer><answer fraction=\"100\"><text>b</text></answer><answer><text>c</text></answer>"
               "<answer><text>d</text></answer></question>"}),
         {{"Q", {"a", "b", "c", "d"}, "1"}}},
        {"<single> as the platform may write it",
         quiz(
             {choice("One", "Q1", "html", "<single>TRUE</single>"), choice("Two", "Q2", "html", "<single>1</single>")}),
         {{"Q1", {"a", "b", "c", "d"}, "0"}, {"Q2", {"a", "b", "c", "d"}, "0"}}},
        {"the platform's auto format: its line breaks stay",
         quiz({choice("Auto", "\n  First line\nsecond <b>line</b>\n  ", "moodle_auto_format")}),
         {{"First line\nsecond line", {"a", "b", "c", "d"}, "0"}}},
        {"penalties on wrong answers: taken, with a warning",
         quiz({"<question type=\"multichoice\"><name><text>Pen</text></name><questiontext><text>Q</text>"
               "</questiontext><answer fraction=\"-33.33333\"><text>a</text></answer><answer fraction=\"100\">"
               "<text>b</text></answer><answer fraction=\"-33.33333\"><text>c</text></answer>"
               "<answer fraction=\"0\"><text>d</text></answer></question>"}),
         {{"Q", {"a", "b", "c", "d"}, "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readMoodleXml(c.xml);
        EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
        EXPECT_EQ(r.skipped(), 0u) << problemsOf(r);
        ASSERT_EQ(r.questions.size(), c.taken.size()) << problemsOf(r);
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            EXPECT_EQ(r.questions[i].text, c.taken[i].text);
            EXPECT_EQ(r.questions[i].answers, c.taken[i].answers);
            EXPECT_EQ(r.questions[i].correct, c.taken[i].correct);
            EXPECT_EQ(r.questions[i].qno, std::to_string(i + 1));
        }
    }
    const Reading penalties = readMoodleXml(cases[std::size(cases) - 1].xml);
    ASSERT_EQ(penalties.problems.size(), 1u);
    EXPECT_EQ(describe(penalties.problems[0], "f"),
              "f:3: warning: question \"Pen\": a wrong answer costs -33.3333%; the quiz keeps no penalties, a wrong "
              "answer is worth 0");
}

// ---- every question the quiz cannot play is named, and the rest are taken ---------------------

TEST(MoodleXmlSkips, NameTheQuestionItsLineAndWhy) {
    const auto typed = [](const std::string& type, const std::string& name) {
        return "<question type=\"" + type + "\"><name><text>" + name + "</text></name><questiontext><text>Q" +
               "</text></questiontext><answer fraction=\"100\"><text>x</text></answer></question>";
    };
    const auto answers = [](const std::string& name, const std::vector<std::string>& fractions,
                            const std::string& extra = "", const std::vector<std::string>& texts = {}) {
        std::string q = "<question type=\"multichoice\"><name><text>" + name + "</text></name>" + extra +
                        "<questiontext><text>Q</text></questiontext>";
        for (std::size_t i = 0; i < fractions.size(); ++i)
            q += "<answer fraction=\"" + fractions[i] + "\"><text>" +
                 (i < texts.size() ? texts[i] : std::string(1, static_cast<char>('a' + i))) + "</text></answer>";
        return q + "</question>";
    };
    const struct {
        std::string question;
        std::string kind;
        std::string message;
    } cases[] = {
        {typed("truefalse", "Sky"), "true/false question", "question \"Sky\": this is a true/false question"},
        {typed("matching", "Capitals"), "matching question", "question \"Capitals\": this is a matching question"},
        {typed("shortanswer", "S"), "short-answer question", "this is a short-answer question"},
        {typed("numerical", "N"), "numerical question", "this is a numerical question"},
        {typed("essay", "E"), "essay question", "question \"E\": this is an essay question"},
        {typed("cloze", "C"), "cloze (embedded answers) question", "this is a cloze (embedded answers) question"},
        {typed("description", "D"), "description", "question \"D\": this is a description"},
        {typed("ddwtos", "W"), "drag-and-drop into text question", "this is a drag-and-drop into text question"},
        {typed("someplugin", "P"), "question of a type the tool does not know",
         "this is a question of type \"someplugin\", which the tool does not know"},
        {answers("Several", {"50", "50", "0", "0"}, "<single>false</single>"), "multiple-answer question",
         "the question allows several answers (<single> is false); the quiz takes one"},
        {answers("Three", {"100", "0", "0"}), "question with 3 answers",
         "question \"Three\": the question has 3 answers; the quiz shows exactly four"},
        {answers("Five", {"100", "0", "0", "0", "0"}), "question with 5 answers", "has 5 answers"},
        {answers("Two right", {"100", "100", "0", "0"}), "question with several right answers",
         "the question has 2 answers of fraction 100; the quiz takes one"},
        {answers("Half", {"100", "50", "0", "0"}), "question with partial credit",
         "an answer is worth 50% (partial credit); the quiz knows only right and wrong"},
        {answers("Same", {"100", "0", "0", "0"}, "", {"Paris", "Lyon", " paris ", "Nice"}),
         "question with answers that read the same",
         "answers 1 and 3 read the same (\"Paris\"): only their places would tell them apart"},
        {answers("Same in HTML", {"100", "0", "0", "0"}, "", {"<![CDATA[<b>A</b>]]>", "A", "b", "c"}),
         "question with answers that read the same", "answers 1 and 2 read the same"},
        {choice("Picture", "<![CDATA[Which? <img src=\"@@PLUGINFILE@@/cell%201.png\">]]>"),
         "question with a picture or sound",
         "question \"Picture\": the question needs the file \"cell 1.png\", a picture, sound or video the quiz "
         "cannot show"},
        {answers("Sound in an answer", {"100", "0", "0", "0"}, "",
                 {"<![CDATA[<audio src=\"bell.mp3\"></audio>]]>", "b", "c", "d"}),
         "question with a picture or sound", "needs the file \"bell.mp3\""},
        {choice("Markdown picture", "Look: ![cat](cat.gif)", "markdown"), "question with a picture or sound",
         "needs the file \"cat.gif\""},
    };
    std::vector<std::string> questions;
    for (const auto& c : cases) questions.push_back(c.question);
    questions.push_back(choice("Fine", "Playable?"));
    const Reading r = readMoodleXml(quiz(questions));
    EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
    ASSERT_EQ(r.problems.size(), std::size(cases)) << problemsOf(r);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].question);
        const Problem& p = r.problems[i];
        EXPECT_EQ(p.severity, Severity::Skipped);
        EXPECT_EQ(p.line, static_cast<long>(i) + 3);
        EXPECT_EQ(wording(p.kind), cases[i].kind);
        EXPECT_NE(p.message.find(cases[i].message), std::string::npos) << p.message;
    }
    EXPECT_EQ(r.skipped(), std::size(cases));
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].text, "Playable?");
    EXPECT_EQ(r.questions[0].qno, "1");
    EXPECT_EQ(describe(r.problems[1], "quiz.xml"),
              "quiz.xml:4: skipped: question \"Capitals\": this is a matching question");
}

// ---- broken and hostile files ------------------------------------------------------------------

TEST(MoodleXmlBroken, IsRefusedWithItsLine) {
    const std::string one = choice("One", "Q?");
    const struct {
        const char* name;
        std::string xml;
        long line;
        std::string says;
    } cases[] = {
        {"a second root element", quiz({one}) + "\n<quiz>" + one + "</quiz>\n", 6,
         "the file goes on after </quiz> ends"},
        {"text after the root", quiz({one}) + "junk\n", 5, "the file goes on after </quiz> ends"},
        {"a tag left open", "<quiz>\n" + one + "\n<question type=\"multichoice\"><name><text>x</name>\n</quiz>", 3,
         "the XML is broken here"},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>\n<quiz></quiz>", 1,
         "declares the encoding \"X-NO-SUCH\", which this system cannot read"},
        {"bytes its encoding does not have", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<quiz>\n\xFF\xFF</quiz>", 3,
         "not EUC-JP text as its declaration says"},
        {"Latin-1 that does not say so", "<quiz>\n" + one + "\nCaf\xE9</quiz>", 3, "not UTF-8"},
        {"100,000 levels never closed",
         "<quiz><question type=\"multichoice\"><questiontext><text>" +
             [] {
                 std::string deep;
                 for (int i = 0; i < 100000; ++i) deep += "<b>";
                 return deep;
             }() +
             "x</text></questiontext></question></quiz>",
         1, "the XML is broken here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readMoodleXml(c.xml);
        ASSERT_TRUE(r.hasErrors()) << problemsOf(r);
        EXPECT_TRUE(r.questions.empty());
        const Problem& last = r.problems.back();
        EXPECT_EQ(last.line, c.line) << last.message;
        EXPECT_NE(last.message.find(c.says), std::string::npos) << last.message;
    }
}

TEST(MoodleXmlBroken, DeepNestingIsReadWithoutRecursion) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<b>";
    deep += "deep";
    for (int i = 0; i < 200000; ++i) deep += "</b>";
    const Reading r = readMoodleXml(quiz({choice("Deep", deep)}));
    EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
    ASSERT_EQ(r.questions.size(), 1u);
    EXPECT_EQ(r.questions[0].text, "deep");

    // Elements the reader passes over, nested as deep, around and inside a question.
    std::string around, aroundEnd;
    for (int i = 0; i < 200000; ++i) {
        around += "<x>";
        aroundEnd += "</x>";
    }
    const Reading passed = readMoodleXml(
        quiz({around + aroundEnd, choice("Inside", "Q?", "html", "<tags>" + around + aroundEnd + "</tags>")}));
    EXPECT_FALSE(passed.hasErrors()) << problemsOf(passed);
    ASSERT_EQ(passed.questions.size(), 1u);
    EXPECT_EQ(passed.questions[0].text, "Q?");
}

TEST(MoodleXmlEncodings, AreReadAsTheFileSays) {
    const std::string utf8 = quiz({choice("Enc", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC?")});
    const auto utf16 = [](const std::string& s, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        // The texts here are all below U+0800 but the euro sign: written as one unit each.
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            char32_t cp = c;
            std::size_t n = 1;
            if (c >= 0xE0) {
                cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
                n = 3;
            } else if (c >= 0xC0) {
                cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
                n = 2;
            }
            const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
            out += little ? std::string{lo, hi} : std::string{hi, lo};
            i += n;
        }
        return out;
    };
    std::string latin1 =
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<quiz>\n" + choice("Enc", "Caf\xE9 cr\xE8me?") + "\n</quiz>\n";
    std::string windows = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<quiz>\n" +
                          choice("Enc", "Caf\xE9 cr\xE8me \x80?") + "\n</quiz>\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8", utf8, "Café crème €?"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, "Café crème €?"},
        {"UTF-16 little-endian", utf16(utf8, true), "Café crème €?"},
        {"UTF-16 big-endian", utf16(utf8, false), "Café crème €?"},
        {"ISO-8859-1 as declared", latin1, "Café crème?"},
        {"Windows-1252 as declared", windows, "Café crème €?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessFormat(c.bytes).format, Format::MoodleXml);
        const Reading r = readMoodleXml(c.bytes);
        EXPECT_FALSE(r.hasErrors()) << problemsOf(r);
        ASSERT_EQ(r.questions.size(), 1u);
        EXPECT_EQ(r.questions[0].text, c.text);
        EXPECT_EQ(r.questions[0].line, 3);
    }
}

// ---- the writer ------------------------------------------------------------------------------

Question row(std::string qno, std::string text, std::array<std::string, 4> answers, std::string correct) {
    Question q;
    q.qno = std::move(qno);
    q.text = std::move(text);
    q.answers = std::move(answers);
    q.correct = std::move(correct);
    return q;
}

TEST(MoodleXmlWriter, WritesWhatReadsBackAsTheSameBank) {
    const std::vector<Question> bank = {
        row("1", "Is <b>bold</b> &amp; kept, ]]> and <![CDATA[ too?", {"<p>", "&lt;", "a > b", "\"q\" 'a'"}, "0"),
        row("2", "Two\nlines,\ta tab and a\rcarriage return", {"Zoë", "日本語", "-->", "<!-- c -->"}, "3"),
        row("3", "@@PLUGINFILE@@/x.png and <img src=\"y.png\"> are only text", {"*a*", "# b", "[c](d.mp3)", "`e`"},
            "2"),
    };
    const auto written = writeMoodleXml(bank);
    ASSERT_TRUE(written.has_value()) << written.error()[0].message;
    EXPECT_NE(written->find("<questiontext format=\"plain_text\">"), std::string::npos);
    EXPECT_NE(written->find("<answer fraction=\"100\" format=\"plain_text\">\n      <text>&lt;p&gt;</text>"),
              std::string::npos)
        << *written;
    EXPECT_EQ(guessFormat(*written).format, Format::MoodleXml);
    const Reading back = readMoodleXml(*written);
    EXPECT_TRUE(back.problems.empty()) << problemsOf(back);
    ASSERT_EQ(back.questions.size(), bank.size());
    for (std::size_t i = 0; i < bank.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(back.questions[i].sameRow(bank[i])) << back.questions[i].text;
    }
}

TEST(MoodleXmlWriter, RefusesWhatThePlatformCannotHold) {
    const struct {
        const char* name;
        Question q;
        std::string says;
    } cases[] = {
        {"a Qno out of place", row("7", "Q", {"a", "b", "c", "d"}, "0"), "cannot keep this Qno"},
        {"no right answer", row("1", "Q", {"a", "b", "c", "d"}, "4"), "Correct \"4\" names no answer"},
        {"a control character", row("1", "Q\x01", {"a", "b", "c", "d"}, "0"), "control character"},
        {"bytes that are not UTF-8", row("1", "Q", {"a\xFF", "b", "c", "d"}, "0"), "not UTF-8"},
        {"a blank at an end", row("1", "Q ", {"a", "b", "c", "d"}, "0"), "blanks or line breaks at an end"},
        {"an empty answer", row("1", "Q", {"a", "", "c", "d"}, "0"), "answer 2 is empty"},
        {"answers that read the same", row("1", "Q", {"a", "b", "A", "d"}, "0"), "answers 1 and 3 read the same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = writeMoodleXml({c.q});
        ASSERT_FALSE(written.has_value());
        ASSERT_EQ(written.error().size(), 1u);
        EXPECT_EQ(written.error()[0].row, 0);
        EXPECT_NE(written.error()[0].message.find(c.says), std::string::npos) << written.error()[0].message;
    }
}

}  // namespace
}  // namespace kelvoran::formats
