// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: HTML, markdown and the platform's text format made plain, and the media search.
// An input whose first byte is even is a text as it stands: any bytes give a plain text in
// bounded time and size, UTF-8 when the text was, and the text itself when it has no markup. An
// odd first byte makes the rest a recipe for a document of words, tags, character references,
// comments and <pre> blocks, whose plain text is known: every word in order, no tag left, and no
// "&" at all, since nothing in it stands for one.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Texts.h"
#include "formats/markup/HtmlEntities.h"

namespace {

using namespace kelvoran::formats;

[[noreturn]] void fault(const char* what, std::string_view input, std::string_view output) {
    std::fprintf(stderr, "%s\ninput:  %.*s\noutput: %.*s\n", what, static_cast<int>(input.size()), input.data(),
                 static_cast<int>(output.size()), output.data());
    std::abort();
}

void checkPlain(std::string_view input, const std::string& plain) {
    if (!firstBadUtf8(input) && firstBadUtf8(plain)) fault("a UTF-8 text became a text that is not", input, plain);
    if (plain.size() > 3 * input.size() + 3) fault("the plain text is out of all proportion", input, plain);
    if (!plain.empty() && (plain.front() == '\n' || plain.back() == ' ' || plain.back() == '\n'))
        fault("the plain text begins with a line break or ends with a blank", input, plain);
}

// A text without markup as HTML shows it: white space runs as one blank, none at the ends.
std::string collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

void raw(std::string_view text) {
    const std::string plain = htmlToPlain(text);
    checkPlain(text, plain);
    if (text.find_first_of("<&") == std::string_view::npos && plain != collapsed(text))
        fault("a text without markup did not read as itself", text, plain);
    checkPlain(text, markdownToPlain(text));
    checkPlain(text, moodleAutoToPlain(text));
    if (const auto media = mediaIn(text); media && media->empty()) fault("a media file without a name", text, "");
}

constexpr std::array<std::string_view, 12> kWords{"alpha", "Paris", "42",    "Zo\xC3\xAB", "x",  "code()",
                                                  "a;b",   "=",     "\"q\"", "it's",       "#1", "\xE6\x97\xA5"};
constexpr std::array<std::string_view, 14> kOpen{"<p>",
                                                 "<br>",
                                                 "<br/>",
                                                 "<b>",
                                                 "<i class=\"x\">",
                                                 "<div>",
                                                 "<li>",
                                                 "<span title=\"a > b\">",
                                                 "<a href='x>y'>",
                                                 "<td>",
                                                 "<h1>",
                                                 "<table><tr>",
                                                 "<font face=x>",
                                                 "<p\nstyle=\"c\">"};
constexpr std::array<std::string_view, 8> kClose{"</p>", "</b>", "</i>", "</div>", "</li>", "</span>", "</a>", "</P >"};

// The named references to use: none that stands for "<" or "&".
bool usable(const kelvoran::formats::html::NamedEntity& e) { return e.first != '<' && e.first != '&'; }

void structured(std::string_view recipe) {
    std::string html;
    std::vector<std::string_view> words;
    bool pre = false;
    for (std::size_t i = 0; i + 1 < recipe.size(); i += 2) {
        const auto op = static_cast<unsigned char>(recipe[i]);
        const auto arg = static_cast<unsigned char>(recipe[i + 1]);
        switch (op % 8) {
            case 0:
                words.push_back(kWords[arg % kWords.size()]);
                html += words.back();
                break;
            case 1:
                html += kOpen[arg % kOpen.size()];
                break;
            case 2:
                html += kClose[arg % kClose.size()];
                break;
            case 3: {
                const auto& all = kelvoran::formats::html::kNamedEntities;
                const auto& e = all[(static_cast<std::size_t>(arg) * 9 + op / 8 * 2311) % std::size(all)];
                if (usable(e)) html += "&" + std::string(e.name) + ";";
                break;
            }
            case 4: {
                const char32_t cp = 0xA0 + static_cast<char32_t>(arg) * (op / 8 + 1) * 37;
                html += (op & 8) ? "&#x" : "&#";
                char digits[16];
                std::snprintf(digits, sizeof digits, (op & 8) ? "%X;" : "%u;", static_cast<unsigned>(cp));
                html += digits;
                break;
            }
            case 5:
                html += std::string_view(" \t\n\r\n  ").substr(arg % 5, 1 + arg % 3);
                break;
            case 6:
                html += "<!-- <b> & ";
                html += kWords[arg % kWords.size()];
                html += " -->";
                break;
            case 7:
                html += pre ? "</pre>" : "<pre>";
                pre = !pre;
                break;
        }
        // A word is a word only when text stands on both sides of it, so keep them apart.
        html += ' ';
    }
    const std::string plain = htmlToPlain(html);
    checkPlain(html, plain);
    if (plain.find('&') != std::string::npos) fault("a \"&\" came from nowhere", html, plain);
    for (std::size_t at = plain.find('<'); at != std::string::npos; at = plain.find('<', at + 1)) {
        const char next = at + 1 < plain.size() ? plain[at + 1] : ' ';
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!')
            fault("a tag is left in the plain text", html, plain);
    }
    std::size_t from = 0;
    for (std::string_view word : words) {
        const auto at = plain.find(word, from);
        if (at == std::string::npos) fault("a word was lost", html, plain);
        from = at + word.size();
    }
    if (mediaIn(html)) fault("a text with no media was said to need some", html, plain);
    std::string decoded;
    appendUtf8(decoded, 0x263A);
    if (htmlToPlain("&#x263A;") != decoded) fault("a numbered reference is not its character", html, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    if (static_cast<unsigned char>(bytes[0]) % 2 == 0) {
        raw(bytes.substr(1));
    } else {
        structured(bytes.substr(1));
    }
    return 0;
}
