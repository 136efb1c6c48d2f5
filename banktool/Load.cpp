// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's loading step: the input read once, its format guessed, its text decoded once.
#include "banktool/Load.h"

#include <iostream>
#include <string_view>

#include "banktool/Check.h"
#include "banktool/Fit.h"
#include "banktool/Report.h"

namespace kelvoran::banktool {

using namespace formats;

std::expected<Loaded, int> load(const Source& source, bool quizChecks) {
    auto input = readInput(source.input);
    if (!input) {
        std::cerr << "kelvoran-bank: " << input.error() << "\n";
        return std::unexpected(1);
    }
    Format format = Format::Text;
    Guess guess = guessFormat(input->bytes, source.reading.encoding);
    Loaded loaded;
    loaded.identity = input->identity;
    if (source.format) {
        format = *source.format;
        if (!isDatabase(format) && guess.format && isDatabase(*guess.format)) {
            std::cerr << shown(source.input) << ": error: the file is " << whatTheFileIs(guess.evidence) << ", not "
                      << nameOf(format) << "; name it with --format " << nameOf(*guess.format) << "\n";
            return std::unexpected(1);
        }
    } else if (guess.format) {
        format = *guess.format;
        std::cerr << "kelvoran-bank: reading " << shown(source.input) << " as " << nameOf(format) << " ("
                  << reasonOf(guess) << ")\n";
    } else if (guess.decoded && !*guess.decoded) {
        // Text that cannot be decoded is an error of the file, whatever its format: said on its
        // line, as it is when the format is named.
        loaded.reading.problems.push_back(std::move(guess.decoded->error()));
        return loaded;
    } else {
        std::cerr << "kelvoran-bank: cannot tell the format of " << shown(source.input) << ": " << reasonOf(guess)
                  << "; name it with --format text, csv, aiken, gift, moodle-xml, sqlite, mdb, xlsx, ods or xls\n";
        return std::unexpected(2);
    }
    if (isDatabase(format)) {
        if (source.input == "-") {
            std::cerr << "kelvoran-bank: a database cannot be read from standard input; name its file\n";
            return std::unexpected(2);
        }
        input->bytes.clear();
        loaded.reading = readDatabase(source.input);
    } else {
        loaded.reading = readAs(format, input->bytes, source.reading, guess);
        skipUnplayable(loaded.reading);
    }
    if (source.strict) {
        for (Problem& p : loaded.reading.problems)
            if (p.severity == Severity::Skipped) p.severity = Severity::Error;
    }
    const bool nothingPlayable = loaded.reading.questions.empty() && loaded.reading.skipped() > 0;
    if (quizChecks && !loaded.reading.hasErrors() && !nothingPlayable) {
        const bool needsMeasure = !loaded.reading.questions.empty();
        auto measure = needsMeasure ? windowMeasure() : nullptr;
        checkQuiz(loaded.reading.questions, loaded.reading.fromDatabase, measure.get(), loaded.reading.problems);
    }
    return loaded;
}

}  // namespace kelvoran::banktool
