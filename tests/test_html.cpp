// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of texts as the quiz shows them: HTML and markdown made plain, and the media a text needs.
#include <gtest/gtest.h>

#include <string>

#include "formats/markup/Html.h"

namespace kelvoran::formats {
namespace {

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

void expectAll(std::string (*convert)(std::string_view), std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(c.in), c.out) << "from: " << c.in;
    }
}

TEST(HtmlToPlain, TagsAndLineBreaks) {
    expectAll(
        htmlToPlain,
        {
            {"inline tags out", "<p>Hello <b>world</b></p>", "Hello world"},
            {"br in every spelling", "a<br>b<br/>c<BR />d", "a\nb\nc\nd"},
            {"paragraphs", "<p>one</p><p>two</p>", "one\ntwo"},
            {"div and li", "<div>x</div><ul><li>first</li><li>second</li></ul>", "x\nfirst\nsecond"},
            {"no empty lines, no blanks at line ends", "a <br> <br><p> </p> b", "a\nb"},
            {"white space collapsed", "  lots   of\n\tspace \r\n", "lots of space"},
            {"table cells apart", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
            {"a line break that ends a cell", "<tr><th>x</th><td>1 kg<br></td><td>2<br/></td></tr><tr><td>y<br>z</td>",
             "x 1 kg 2\ny\nz"},
            {"script and style dropped", "<script>if (a</b) x();</script>x<style>p{}</style>", "x"},
            {"a page's head", "<html><head><title>Page</title></head><body>Text</body></html>", "Text"},
            {"comments dropped", "a <!-- a > comment --> b<!---->c", "a bc"},
            {"a > in a quoted attribute", "<a title=\"1 > 0\" href='x>y'>link</a> text", "link text"},
            {"a < that opens no tag", "1 < 2 and 3<4, a <= b", "1 < 2 and 3<4, a <= b"},
            {"a < with no > after it", "x <y and <unclosed", "x <y and <unclosed"},
            {"declarations and end tags with attributes", "<!DOCTYPE html><?xml x?>a</p class=x>b", "a\nb"},
            {"upper-case tags", "<P>one<DIV>two</DIV></P>", "one\ntwo"},
            {"a link and a line break", "Listen to this<a href=\"@@PLUGINFILE@@/p.mp3\">:</a><br>\nWhat is it?",
             "Listen to this:\nWhat is it?"},
            {"a picture before its text", "<img style=\"a: b;\" src=\"x.jpg\" alt=\"a piano\" />a piano", "a piano"},
        });
}

TEST(HtmlToPlain, PreKeepsLinesAndIndentation) {
    expectAll(htmlToPlain,
              {
                  {"lines and indentation", "<p>Code:</p><pre>\nint main() {\n    return 0;\n}\n</pre><p>Done</p>",
                   "Code:\nint main() {\n    return 0;\n}\nDone"},
                  {"tags and entities inside", "<pre><b>if</b> (a &lt; b)\n\tx();</pre>", "if (a < b)\n\tx();"},
                  {"an empty line inside stays", "<pre>a\n\nb</pre>", "a\n\nb"},
                  {"CR LF inside", "<pre>a\r\n  b\r  c</pre>", "a\n  b\n  c"},
                  {"br inside", "<pre>a<br>b</pre>", "a\nb"},
                  {"first line indented", "<pre>  x\n  y</pre>", "  x\n  y"},
                  {"white space after it collapses again", "<pre> a </pre>  b   c", " a\nb c"},
                  {"an unclosed pre runs to the end", "<pre>a  b", "a  b"},
                  {"empty lines at its ends out",
                   "<p>Block:\n<pre><code>\n      a = 2\n\n      b = 3\n      </code>\n  </pre>\n  After</p>",
                   "Block:\n      a = 2\n\n      b = 3\nAfter"},
              });
}

TEST(HtmlToPlain, EveryEntity) {
    expectAll(htmlToPlain,
              {
                  {"the usual five", "&lt;&amp;&gt;&quot;&apos;", "<&>\"'"},
                  {"accented letters", "Qu&eacute; ni&ntilde;o &Uuml;ber &aring;", "Qué niño Über å"},
                  {"long names", "&CounterClockwiseContourIntegral; &DoubleLongLeftRightArrow;", "∳ ⟺"},
                  {"two code points", "&NotEqualTilde; &acE;", "≂̸ ∾̳"},
                  {"Greek and symbols", "&alpha;&Omega;&hearts;&rarr;&forall;&infin;", "αΩ♥→∀∞"},
                  {"numbered, decimal and hex", "&#65;&#x42;&#X43;&#0067;&#x1F600;", "ABCC😀"},
                  {"numbered without semicolon", "&#65 &#x42z", "A Bz"},
                  {"128..159 as Windows-1252", "&#150; &#128; &#x93;q&#x94;", "– € “q”"},
                  {"bad numbers", "&#0; &#xD800; &#x110000; &#99999999999;",
                   "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
                  {"old names without a semicolon", "&copy 2024 &eacutex AT&T", "© 2024 éx AT&T"},
                  {"the longest old name that fits", "&notit; &notin;", "¬it; ∉"},
                  {"unknown names stay", "&unknown; &bogus &; & ; &#; &#x;", "&unknown; &bogus &; & ; &#; &#x;"},
                  {"case matters", "&AMP; &Amp; &eAcute;", "& &Amp; &eAcute;"},
                  {"a no-break space is a blank", "a&nbsp;&nbsp;b &nbsp;", "a b"},
                  {"decoded markup is text", "&lt;b&gt;bold&lt;/b&gt; &amp;amp;", "<b>bold</b> &amp;"},
              });
}

TEST(MarkdownToPlain, MarkupOut) {
    expectAll(
        markdownToPlain,
        {
            {"emphasis", "This is *very* **bold** and _it_ __is__ ***both***", "This is very bold and it is both"},
            {"a lone star stays", "2 * 3 = 6 and a*b", "2 * 3 = 6 and a*b"},
            {"underscores inside words stay", "snake_case_name", "snake_case_name"},
            {"headings", "# Title #\nText\n## Sub", "Title\nText\nSub"},
            {"underlined headings", "Title\n=====\nText\n-----", "Title\nText"},
            {"paragraphs and soft breaks", "one\ntwo\n\nthree", "one two\nthree"},
            {"hard break", "one  \ntwo", "one\ntwo"},
            {"bullets out, numbers kept", "- a\n* b\n+ c\n1. d\n2) e", "a\nb\nc\n1. d\n2) e"},
            {"links show their text", "See [the *docs*](http://x.org/a_b) or [this][ref]", "See the docs or this"},
            {"automatic links", "<https://example.org>", "https://example.org"},
            {"code spans literal", "Use `a*b* <i>` here", "Use a*b* <i> here"},
            {"a link that ends inside a code span", "[a](`b)`c `d`", "a`c d"},
            {"escapes", "\\*not\\* \\_this\\_ \\# \\\\", "*not* _this_ # \\"},
            {"fenced code keeps lines", "Run:\n```\nif x:\n    y()\n```\ndone", "Run:\nif x:\n    y()\ndone"},
            {"indented code keeps lines", "Code:\n\n    a = 1\n      b = 2\n\nafter", "Code:\na = 1\n  b = 2\nafter"},
            {"quotes", "> quoted\n> > twice", "quoted twice"},
            {"HTML and entities inside", "Caf&eacute; <b>bold</b>", "Café bold"},
            {"CR LF and CR lines", "a\r\n\r\nb\rc", "a\nb c"},
        });
}

TEST(MoodleAutoToPlain, LineBreaksOfTheSourceStay) {
    expectAll(moodleAutoToPlain, {
                                     {"lines", "one\ntwo\r\nthree", "one\ntwo\nthree"},
                                     {"HTML inside", "<b>a</b>  b\n&eacute;", "a b\né"},
                                     {"layout between tags is none", "<b>x</b>\n  <i>y</i>\n<p>z</p>", "xy\nz"},
                                 });
}

TEST(MediaIn, NamesTheFileAQuestionNeeds) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> file;
    } cases[] = {
        {"no media", "<p>Plain <b>text</b> &amp; <a href=\"https://example.org\">a link</a></p>", std::nullopt},
        {"a picture", "Which? <img src=\"pics/cell.png\" alt=\"\">", "pics/cell.png"},
        {"a picture of the platform", "<IMG SRC='@@PLUGINFILE@@/my%20cat.jpg'>", "my cat.jpg"},
        {"a picture named with references", "<img src=\"Tom&amp;Jerry&#95;1.png\">", "Tom&Jerry_1.png"},
        {"a picture with no source", "<img alt=x>", "<img>"},
        {"a sound", "<audio controls src=\"bell.mp3\"></audio>", "bell.mp3"},
        {"a sound by its source", "<audio controls><source src=\"bell.ogg\" type=\"audio/ogg\"></audio>", "bell.ogg"},
        {"a video", "<video><source src=\"clip.mp4\"></video>", "clip.mp4"},
        {"an object", "<object data=\"anim.swf\"></object>", "anim.swf"},
        {"an embed", "<embed src=\"movie.swf\">", "movie.swf"},
        {"a link to a sound", "Listen: <a href=\"http://x.org/song.MP3?x=1\">here</a>", "http://x.org/song.MP3"},
        {"a link to a page", "<a href=\"http://x.org/page.html\">here</a>", std::nullopt},
        {"a file of the platform anywhere", "see @@PLUGINFILE@@/notes.pdf now", "notes.pdf"},
        {"a markdown picture", "Look: ![a cat](cat.gif \"title\")", "cat.gif"},
        {"a markdown link to a video", "[watch](talk.webm)", "talk.webm"},
        {"a markdown link to a page", "[read](http://x.org/a)", std::nullopt},
        {"the word img in text", "an &lt;img&gt; tag, img src=x", std::nullopt},
        {"a picture in a comment", "<!-- <img src=\"old.png\"> -->", std::nullopt},
        {"a question that plays a sound by a link",
         "Listen to this<a href=\"@@PLUGINFILE@@/sounds/piano.mp3\">:</a><br>\nWhat is it?", "sounds/piano.mp3"},
        {"an answer that shows a picture before its text",
         "<img style=\"vertical-align: middle; margin: 10px;\" src=\"@@PLUGINFILE@@/images/120px-Perzina_pianos.JPG\" "
         "alt=\"a piano\" />a piano",
         "images/120px-Perzina_pianos.JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mediaIn(c.text), c.file) << c.text;
    }
}

// Nothing a text holds makes the reading slow: each "<" and "&" is looked at a bounded number
// of times, so a text of many of them with nothing closing them reads at once.
TEST(HtmlToPlain, HostileTextsStayLinear) {
    const std::string manyOpen(200000, '<');
    EXPECT_EQ(htmlToPlain(manyOpen), manyOpen);
    std::string tags;
    for (int i = 0; i < 100000; ++i) tags += "<a x=\"";
    EXPECT_EQ(htmlToPlain(tags + ">"), "");
    std::string amps;
    for (int i = 0; i < 50000; ++i) amps += "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    EXPECT_EQ(htmlToPlain(amps), amps);
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<b>";
    EXPECT_EQ(htmlToPlain(nested + "x"), "x");
    std::string ticks;
    for (int length = 1; length <= 400; ++length) ticks += std::string(static_cast<std::size_t>(length), '`') + "a";
    EXPECT_EQ(markdownToPlain(ticks), ticks);
    std::string stars(100000, '*');
    EXPECT_EQ(markdownToPlain("a" + stars + "b"), "a" + stars + "b");
    EXPECT_EQ(mediaIn(std::string(100000, '<') + "img"), std::nullopt);
}

}  // namespace
}  // namespace kelvoran::formats
