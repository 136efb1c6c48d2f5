// SPDX-License-Identifier: GPL-3.0-or-later
// The bank tool's report: problems sorted and bounded, files named, skipped questions counted.
#include "banktool/Report.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include "banktool/Check.h"
#include "banktool/SafeFile.h"

namespace kelvoran::banktool {

using namespace formats;

namespace {

constexpr std::size_t kMostMessages = 100;

}  // namespace

std::string shown(const std::string& path) { return path == "-" ? "standard input" : printable(path); }

std::string shown(const std::string& path, const Reading& r) {
    return r.place.empty() ? shown(path) : shown(path) + ":" + r.place;
}

void report(const Reading& reading, const std::string& file, std::ostream& out) {
    std::size_t unnamed = 0;
    for (const auto& [kind, n] : reading.moreSkipped) unnamed += n;
    report(reading.problems, file, out, unnamed);
}

void report(std::vector<Problem> problems, const std::string& file, std::ostream& out, std::size_t skippedUnnamed) {
    std::ranges::stable_sort(problems, [](const Problem& a, const Problem& b) {
        return std::tuple(!aboutTheBank(a), a.row.value_or(-1), a.line) <
               std::tuple(!aboutTheBank(b), b.row.value_or(-1), b.line);
    });
    std::size_t shown = 0;
    std::size_t more = 0;
    for (const Problem& p : problems) {
        const bool always = aboutTheBank(p) || p.severity == Severity::Skipped;
        if (!always && shown == kMostMessages) {
            ++more;
            continue;
        }
        if (!always) ++shown;
        out << describe(p, file) << "\n";
    }
    if (more > 0) out << file << ": and " << more << " more problems\n";
    if (skippedUnnamed > 0)
        out << file << ": and " << plural(skippedUnnamed, "more question", "more questions")
            << " skipped, counted but not named\n";
}

std::string skippedByKind(const Reading& reading) { return skippedByKind(reading.problems, reading.moreSkipped); }

std::string skippedByKind(const std::vector<Problem>& problems,
                          const std::vector<std::pair<Skip, std::size_t>>& unnamed) {
    std::vector<std::pair<Skip, std::size_t>> kinds;  // in the order first met
    std::size_t total = 0;
    const auto count = [&](Skip kind, std::size_t n) {
        total += n;
        auto found = std::ranges::find(kinds, kind, &std::pair<Skip, std::size_t>::first);
        if (found == kinds.end()) {
            kinds.emplace_back(kind, n);
        } else {
            found->second += n;
        }
    };
    for (const Problem& p : problems)
        if (p.severity == Severity::Skipped) count(p.kind, 1);
    for (const auto& [kind, n] : unnamed) count(kind, n);
    std::ranges::stable_sort(kinds, std::greater{}, &std::pair<Skip, std::size_t>::second);
    std::string out = "skipped " + std::to_string(total) + ":";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& [kind, n] = kinds[i];
        // Appended piece by piece: g++ 12 warns falsely on "literal" + std::string in a Release build.
        out += i == 0 ? " " : ", ";
        out += std::to_string(n);
        out += ' ';
        out += wording(kind, n);
    }
    return out;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string nothingToPlay(const Reading& r) {
    const std::string none = r.skipped() == 1
                                 ? "its one question cannot be played"
                                 : "none of its " + std::to_string(r.skipped()) + " questions can be played";
    return none + "; " + skippedByKind(r);
}

std::string whatTheQuizAsks(std::size_t questions) {
    const auto reach = static_cast<std::size_t>(kReachableRows);
    if (questions > reach) return "the quiz asks the first " + std::to_string(reach);
    if (questions == 1) return "the quiz asks only it";
    if (questions == 2) return "the quiz asks both";
    return "the quiz asks all " + std::to_string(questions);
}

std::string checkVerdict(const Reading& r, const std::string& file) {
    const auto count = [&](Severity s) {
        return static_cast<std::size_t>(
            std::ranges::count_if(r.problems, [&](const Problem& p) { return p.severity == s; }));
    };
    if (const auto errors = count(Severity::Error); errors > 0)
        return file + (r.fromDatabase ? ": the quiz cannot play this bank: " : ": no bank can be made: ") +
               plural(errors, "error", "errors") + " to fix";
    if (r.questions.empty()) {
        if (r.skipped() > 0) return file + ": no bank can be made: " + nothingToPlay(r);
        return file + ": no bank can be made: it holds no questions";
    }
    // Warnings do not stop an import; they stand above, each on its line.
    std::string out = "OK: ";
    out += plural(r.questions.size(), "question", "questions");
    if (!r.fromDatabase) out += " to import";
    if (r.skipped() > 0) {
        out += "; ";
        out += skippedByKind(r);
    }
    out += "; ";
    out += whatTheQuizAsks(r.questions.size());
    return out;
}

}  // namespace kelvoran::banktool
