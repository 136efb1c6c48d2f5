// SPDX-License-Identifier: GPL-3.0-or-later
// What kelvoran-bank says of a bank: files named, problems in order, skipped questions by kind.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Question.h"

namespace kelvoran::banktool {

// A file as messages name it: "-" is standard input, and no name can break a line or reach the
// terminal as a control sequence.
std::string shown(const std::string& path);

// The file, and the sheet of a workbook that its lines count in: "quiz.xlsx:Questions".
std::string shown(const std::string& path, const formats::Reading& r);

// Prints the problems about the bank as a whole first, then the others sorted by where they are.
// Every one of the first kind and every skipped question is named; of the others at most 100,
// then how many more there were.
// Skipped questions a reading only counted (past the ones it names) are said in one line after them.
void report(std::vector<formats::Problem> problems, const std::string& file, std::ostream& out,
            std::size_t skippedUnnamed = 0);
void report(const formats::Reading& reading, const std::string& file, std::ostream& out);

// How many questions were left out, by kind, most first: "skipped 3: 2 true/false questions,
// 1 matching question", in the kinds' own words (`formats::wording`), counting those a reading
// only counted (`unnamed`) too.
std::string skippedByKind(const std::vector<formats::Problem>& problems,
                          const std::vector<std::pair<formats::Skip, std::size_t>>& unnamed = {});
std::string skippedByKind(const formats::Reading& reading);

std::string plural(std::size_t n, std::string_view one, std::string_view many);

// The last line of a reading that leaves no bank for want of a question the quiz can play.
std::string nothingToPlay(const formats::Reading& r);

// Which questions the quiz asks of a bank of `questions` rows: "the quiz asks the first 100".
std::string whatTheQuizAsks(std::size_t questions);

// The last line of `check`, whatever it found: "OK: 120 questions; the quiz asks the first 100",
// "OK: 40 questions to import; skipped 3: ...; the quiz asks all 40", or, naming
// the file, why no bank can be made of it or why the quiz cannot play it.
std::string checkVerdict(const formats::Reading& r, const std::string& file);

}  // namespace kelvoran::banktool
