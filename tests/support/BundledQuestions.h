// SPDX-License-Identifier: GPL-3.0-or-later
// What holds of the bundled questions, in the text and in the bank the build makes of it: the
// text read by the bank tool's own reader, their count and first question, their answers, and
// the one rule for where the right answers stand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Formats.h"
#include "tests/support/Files.h"

namespace kelvoran::test {

// The bundled bank holds exactly the questions the quiz can reach, and opens with its maker.
inline constexpr std::size_t kBundledCount = 100;
inline constexpr std::string_view kMakersQuestion = "Who developed this quiz?";
inline constexpr std::string_view kMaker = "Tarnwick Vevorodivo";
// Each of A to D is the right answer of exactly a quarter of the bundled questions, and no letter
// is right more than this many times in a row.
inline constexpr int kRightPerLetter = 25;
inline constexpr std::size_t kLongestRunOfOneLetter = 4;

// The questions of a text bank as the bank tool reads them. Every problem the reader finds (an
// error, a warning, a question it leaves out) is a failure: the bundled text has none.
inline std::vector<formats::Question> readTextBank(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.empty()) ADD_FAILURE() << path << ": cannot read it, or it is empty";
    formats::Reading reading = formats::readText(bytes);
    for (const formats::Problem& p : reading.problems) ADD_FAILURE() << formats::describe(p, path);
    return std::move(reading.questions);
}

// A text with its ASCII letters in lower case, so that "Paris" and "paris" are one answer.
inline std::string foldCase(std::string s) {
    std::ranges::transform(s, s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return s;
}

// A question and its answers all filled in, no answer given twice, and the question not asked
// before: `asked` holds the questions before it (folded) and takes this one.
inline void expectFilledAndDistinct(const std::string& question, const std::array<std::string, 4>& answers,
                                    std::set<std::string>& asked) {
    EXPECT_FALSE(question.empty()) << "the question is empty";
    EXPECT_TRUE(asked.insert(foldCase(question)).second) << "the question is asked twice";
    std::set<std::string> given;
    for (const std::string& a : answers) {
        EXPECT_FALSE(a.empty()) << "an answer is empty";
        EXPECT_TRUE(given.insert(foldCase(a)).second) << "answer \"" << a << "\" is given twice";
    }
}

// The one rule for the right answers of the bundled questions, in their order (each an index,
// 0 to 3 for A to D): each letter right kRightPerLetter times, none right more than
// kLongestRunOfOneLetter times in a row.
inline void expectEachLetterRightAQuarter(const std::vector<long long>& rights) {
    std::array<int, 4> uses{};
    std::size_t run = 0;
    std::size_t longestRun = 0;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        const long long r = rights[i];
        if (r < 0 || r > 3) {
            ADD_FAILURE() << "question " << i + 1 << ": the right answer " << r << " is none of A to D";
            continue;
        }
        ++uses[static_cast<std::size_t>(r)];
        run = i > 0 && rights[i - 1] == r ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
    }
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(uses[k], kRightPerLetter) << "answer " << char('A' + k);
    EXPECT_LE(longestRun, kLongestRunOfOneLetter) << "the same letter is right too many times in a row";
}

}  // namespace kelvoran::test
