// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: one bank format's reader on arbitrary bytes (the format named by KELVORAN_FORMAT).
// Whatever the bytes, reading gives questions or problems at lines inside the file, a file with
// no error gives only questions with a right answer, a skipped question has its line and kind, and what a writer makes
// of them reads back as the same rows; the check of the quiz and the guess of the format take any input too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "banktool/Check.h"
#include "formats/Formats.h"
#include "formats/Texts.h"
#include "fuzz/Fault.h"

#ifndef KELVORAN_FORMAT
#error "KELVORAN_FORMAT names the format this target reads"
#endif

namespace {

using namespace kelvoran::formats;
using namespace kelvoran::banktool;

using kelvoran::fuzz::fault;

// Every writer whose output reads back as the same rows.
void expectRoundTrips(const std::vector<Question>& questions) {
    for (Format f : {Format::Text, Format::Csv, Format::Aiken, Format::Gift, Format::MoodleXml}) {
        const auto written = writeAs(f, questions);
        if (!written) {
            // A writer refuses only named rows, and CSV refuses none of a file's questions.
            if (f == Format::Csv) fault("CSV refused a question read from a file");
            for (const Problem& p : written.error())
                if (!p.row || *p.row < 0 || static_cast<std::size_t>(*p.row) >= questions.size())
                    fault("a writer refused a row that is not there");
            continue;
        }
        const Reading back = readAs(f, *written);
        if (back.hasErrors()) fault("what a writer wrote does not read back");
        if (back.questions.size() != questions.size()) fault("a round trip lost or made questions");
        for (std::size_t i = 0; i < questions.size(); ++i)
            if (!back.questions[i].sameRow(questions[i])) fault("a round trip changed a question");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)guessFormat(bytes);
    const Reading r = readAs(Format::KELVORAN_FORMAT, bytes);
    // Line ends as XML counts them too: LF, CR LF or a lone CR.
    const long lines =
        static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n') + std::count(bytes.begin(), bytes.end(), '\r')) +
        1;
    for (const Problem& p : r.problems) {
        if (p.line < 0 || p.line > lines || p.message.empty()) fault("a problem points outside the file");
        if (p.severity == Severity::Skipped && (p.kind.kind == SkipKind::Other || p.line < 1))
            fault("a skipped question has no kind to count by or no line");
    }
    if (r.hasErrors()) return 0;
    for (std::size_t i = 0; i < r.questions.size(); ++i) {
        const Question& q = r.questions[i];
        if (!answerIndex(q.correct)) fault("a question read without error has no right answer");
        if (q.line < 1 || q.line > lines) fault("a question starts outside the file");
        if (firstBadUtf8(q.text) ||
            std::ranges::any_of(q.answers, [](const std::string& a) { return firstBadUtf8(a).has_value(); }))
            fault("a question read is not UTF-8");
    }
    std::vector<Problem> checked;
    checkQuiz(r.questions, false, nullptr, checked);
    expectRoundTrips(r.questions);
    return 0;
}
