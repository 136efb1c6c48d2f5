// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: one workbook reader on arbitrary bytes (the format named by KELVORAN_WORKBOOK).
// Whatever the bytes, reading ends with questions or problems, never a crash, a hang or the
// machine's memory; a workbook read without error gives questions with a right answer and UTF-8
// texts, which CSV writes and reads back as the same rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "fuzz/Fault.h"
#ifdef KELVORAN_XLS_IN_PROCESS
#include "readers/xls/XlsRead.h"
#endif

#ifndef KELVORAN_WORKBOOK
#error "KELVORAN_WORKBOOK names the workbook format this target reads"
#endif

namespace {

using namespace kelvoran::formats;

using kelvoran::fuzz::fault;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)guessFormat(bytes);
#ifdef KELVORAN_XLS_IN_PROCESS
    const Reading r = readXlsInProcess(bytes, &kelvoran::readers::readXlsRecords);
#else
    const Reading r = readAs(Format::KELVORAN_WORKBOOK, bytes);
#endif
    for (const Problem& p : r.problems)
        if (p.line < 0 || p.message.empty()) fault("a problem has no place or no message");
    if (r.hasErrors()) return 0;
    if (firstBadUtf8(r.place)) fault("a sheet's name is not UTF-8");
    for (const Question& q : r.questions) {
        if (!answerIndex(q.correct)) fault("a question read without error has no right answer");
        if (q.line < 1) fault("a question has no row");
        if (firstBadUtf8(q.text) ||
            std::ranges::any_of(q.answers, [](const std::string& a) { return firstBadUtf8(a).has_value(); }))
            fault("a question read is not UTF-8");
    }
    const auto csv = writeCsv(r.questions);
    if (!csv) fault("CSV refused a question read from a workbook");
    const Reading back = readCsv(*csv);
    if (back.hasErrors() || back.questions.size() != r.questions.size()) fault("a workbook's CSV does not read back");
    for (std::size_t i = 0; i < r.questions.size(); ++i)
        if (!back.questions[i].sameRow(r.questions[i])) fault("a workbook's CSV changed a question");
    return 0;
}
