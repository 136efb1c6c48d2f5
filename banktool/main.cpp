// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank: makes question banks from the formats teachers have, checks them, exports them.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banktool/Load.h"
#include "banktool/Progress.h"
#include "banktool/Report.h"
#include "banktool/SafeFile.h"
#include "formats/Formats.h"

#ifndef KELVORAN_VERSION
#define KELVORAN_VERSION "unknown"
#endif

namespace kelvoran::banktool {

namespace {

using namespace formats;

// Every line of the usage and of the help fits a terminal of 80 columns.
constexpr std::string_view kImportUsage =
    "usage: kelvoran-bank import [--format F] [--encoding E] [--sheet S] [--strict]\n"
    "                            [--force] INPUT -o BANK.sqlite\n";
constexpr std::string_view kCheckUsage =
    "       kelvoran-bank check [--format F] [--encoding E] [--sheet S] [--strict]\n"
    "                           BANK-OR-INPUT\n";
constexpr std::string_view kExportUsage =
    "       kelvoran-bank export --format text|csv|aiken|gift|moodle-xml [--force]\n"
    "                            BANK -o OUTPUT\n";
constexpr std::string_view kOtherUsage =
    "       kelvoran-bank [import|check|export] --help\n"
    "       kelvoran-bank --version\n";

constexpr std::string_view kAbout =
    "\n"
    "Makes question banks for the Kelvoran quiz, tells what the quiz will do with\n"
    "them, and writes them out again in the formats teachers exchange.\n";

constexpr std::string_view kImportHelp =
    "\n"
    "  import   reads INPUT and writes it as the SQLite bank BANK.sqlite; a question\n"
    "           the quiz cannot play (true/false, matching, three answers, ...) is\n"
    "           left out and named: FILE:LINE: skipped: ...\n";
constexpr std::string_view kCheckHelp =
    "\n"
    "  check    reports every problem of a bank or an input, one line each, the\n"
    "           bank's own first: FILE:LINE: error: ..., FILE:LINE: warning: ... or\n"
    "           FILE:LINE: skipped: ...; a database names the row (counted from 1)\n"
    "           and its Qno instead of a line. The last line says what the quiz will\n"
    "           do: \"OK: 120 questions; the quiz asks the first 100\"\n";
constexpr std::string_view kExportHelp =
    "\n"
    "  export   writes BANK as text, csv, aiken, gift or moodle-xml; importing that\n"
    "           gives the same bank\n";

constexpr std::string_view kReadingOptions =
    "\n"
    "  --format F    the input's format: text, csv, aiken, gift, moodle-xml, sqlite,\n"
    "                mdb, xlsx, ods, xls, docx, odt or list (typed, numbered\n"
    "                questions); without it the content decides\n"
    "  --encoding E  a text input's encoding (ISO-8859-2, CP850, ...); without it\n"
    "                UTF-8, UTF-16 with its mark, or else Windows-1252\n"
    "  --sheet S     the sheet of a workbook to read; without it the first\n"
    "  --strict      take a file whole or not at all: every question left out is an\n"
    "                error\n"
    "  -             as INPUT, reads standard input\n";
constexpr std::string_view kImportOptions =
    "  -o FILE       the bank to write; an existing question bank is replaced\n"
    "  --force       replace an existing output that is not a question bank\n";
constexpr std::string_view kWritingOptions =
    "\n"
    "  -o FILE       the file to write; \"-\" writes an export to standard output\n"
    "  --force       replace an existing file (import replaces a question bank\n"
    "                without it)\n";
constexpr std::string_view kExportOptions =
    "\n"
    "  --format F    the format to write: text, csv, aiken, gift or moodle-xml\n"
    "  -o FILE       the file to write; \"-\" writes to standard output\n"
    "  --force       replace an existing file\n";

constexpr std::string_view kClosing =
    "\n"
    "Nothing is written while an error stands, nor when no question can be played.\n"
    "An output is written beside its place and renamed into it only when whole, and\n"
    "never over the input. Exit status: 0 with no errors, 1 with errors or nothing to\n"
    "play, 2 on bad usage.\n";

std::string usageText() {
    return std::string(kImportUsage).append(kCheckUsage).append(kExportUsage).append(kOtherUsage);
}

enum class Command { Import, Check, Export };

struct Options {
    Command command = Command::Check;
    bool help = false;  // the command's help asked for, the rest unread
    std::optional<Format> format;
    ReadOptions reading;
    std::string input;
    std::optional<std::string> output;
    bool force = false;
    bool strict = false;
};

int usage(const std::string& why) {
    std::cerr << "kelvoran-bank: " << why << "\n" << usageText();
    return 2;
}

// The options, or the message for bad usage.
std::expected<Options, std::string> parse(const std::vector<std::string_view>& args) {
    Options o;
    if (args.empty()) return std::unexpected("no command given");
    if (args[0] == "import") {
        o.command = Command::Import;
    } else if (args[0] == "check") {
        o.command = Command::Check;
    } else if (args[0] == "export") {
        o.command = Command::Export;
    } else {
        return std::unexpected("unknown command \"" + std::string(args[0]) + "\"");
    }
    std::vector<std::string_view> paths;
    bool optionsEnd = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view a = args[i];
        const auto value = [&](std::string_view option) -> std::expected<std::string_view, std::string> {
            if (a.size() > option.size() && a.starts_with(option) && a[option.size()] == '=')
                return a.substr(option.size() + 1);
            if (i + 1 >= args.size()) return std::unexpected(std::string(option) + " needs a value");
            return args[++i];
        };
        if (optionsEnd || a == "-" || !a.starts_with('-')) {
            paths.push_back(a);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a == "--format" || a.starts_with("--format=")) {
            auto v = value("--format");
            if (!v) return std::unexpected(v.error());
            o.format = formatNamed(*v);
            if (!o.format) return std::unexpected("unknown format \"" + std::string(*v) + "\"");
        } else if (a == "--encoding" || a.starts_with("--encoding=")) {
            auto v = value("--encoding");
            if (!v) return std::unexpected(v.error());
            if (v->empty()) return std::unexpected("--encoding needs a name");
            o.reading.encoding = std::string(*v);
        } else if (a == "--sheet" || a.starts_with("--sheet=")) {
            auto v = value("--sheet");
            if (!v) return std::unexpected(v.error());
            if (v->empty()) return std::unexpected("--sheet needs a name");
            o.reading.sheet = std::string(*v);
        } else if (a == "-o" || a == "--output" || a.starts_with("--output=")) {
            auto v = value(a == "-o" ? "-o" : "--output");
            if (!v) return std::unexpected(v.error());
            if (o.output) return std::unexpected("more than one output named");
            o.output = std::string(*v);
        } else {
            return std::unexpected("unknown option \"" + std::string(a) + "\"");
        }
    }
    if (paths.size() != 1) return std::unexpected(paths.empty() ? "no input named" : "more than one input named");
    o.input = std::string(paths[0]);
    if (o.command == Command::Check && o.output) return std::unexpected("check writes no file; leave out -o");
    if (o.command != Command::Check && !o.output) return std::unexpected("name the file to write with -o");
    if (o.command == Command::Check && o.force) return std::unexpected("check writes no file; leave out --force");
    if (o.command == Command::Export && o.strict) return std::unexpected("--strict is for import and check");
    if (o.command == Command::Export) {
        if (!o.format) return std::unexpected("export needs --format text, csv, aiken, gift or moodle-xml");
        if (isDatabase(*o.format) || isWorkbook(*o.format) || isDocument(*o.format))
            return std::unexpected("export writes text, csv, aiken, gift or moodle-xml, not " +
                                   std::string(nameOf(*o.format)));
    }
    if (o.output && *o.output == "-" && o.command == Command::Import)
        return std::unexpected("a bank cannot go to standard output; name its file with -o");
    return o;
}

std::expected<Loaded, int> load(const Options& o, bool quizChecks) {
    return banktool::load(Source{o.input, o.format, o.reading, o.strict}, quizChecks);
}

int runImport(const Options& o) {
    Progress progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, &std::cerr);
    progress.stage("reading " + shown(o.input));
    auto loaded = load(o, true);
    progress.clear();
    if (!loaded) return loaded.error();
    const Reading& r = loaded->reading;
    report(r, shown(o.input, r), std::cerr);
    if (r.hasErrors()) {
        const auto errors =
            std::ranges::count_if(r.problems, [](const Problem& p) { return p.severity == Severity::Error; });
        std::cerr << shown(o.input) << ": no bank written; "
                  << plural(static_cast<std::size_t>(errors), "error", "errors") << " to fix\n";
        return 1;
    }
    if (r.questions.empty()) {
        std::cerr << shown(o.input) << ": no bank written: " << nothingToPlay(r) << "\n";
        return 1;
    }
    progress.stage("writing " + shown(*o.output));
    const auto written = writeSafely(*o.output, loaded->identity, o.force ? Replace::Always : Replace::Banks,
                                     [&](const std::string& path) { return writeSqliteBank(r.questions, path); });
    progress.clear();
    if (!written) {
        std::cerr << "kelvoran-bank: " << written.error() << "\n";
        return 1;
    }
    std::cout << "wrote " << plural(r.questions.size(), "question", "questions") << " to " << shown(*o.output);
    if (r.skipped() > 0) std::cout << "; " << skippedByKind(r);
    std::cout << "\n";
    return 0;
}

int runCheck(const Options& o) {
    auto loaded = load(o, true);
    if (!loaded) return loaded.error();
    const Reading& r = loaded->reading;
    report(r, shown(o.input, r), std::cout);
    std::cout << checkVerdict(r, shown(o.input)) << "\n";
    return r.hasErrors() || r.questions.empty() ? 1 : 0;
}

// Writes all of `bytes` to standard output, or says why it could not.
std::expected<void, std::string> writeStandardOutput(const std::string& bytes) {
    std::cout.flush();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return std::unexpected("cannot write: " + std::string(std::strerror(put < 0 ? errno : EIO)));
        done += static_cast<std::size_t>(put);
    }
    return {};
}

int runExport(const Options& o) {
    Options reading = o;
    reading.format.reset();  // --format names what to write; the content says what is read
    auto loaded = load(reading, false);
    if (!loaded) return loaded.error();
    const Reading& r = loaded->reading;
    if (r.hasErrors()) {
        report(r.problems, shown(o.input, r), std::cerr);
        return 1;
    }
    // An input file's questions that the quiz cannot play are not written either, and named.
    std::vector<Problem> skipped;
    std::ranges::copy_if(r.problems, std::back_inserter(skipped),
                         [](const Problem& p) { return p.severity == Severity::Skipped; });
    std::size_t unnamed = 0;
    for (const auto& [kind, n] : r.moreSkipped) unnamed += n;
    report(skipped, shown(o.input, r), std::cerr, unnamed);
    const auto text = writeAs(*o.format, r.questions);
    if (!text) {
        report(text.error(), shown(o.input), std::cerr);
        std::cerr << shown(o.input) << ": nothing written; " << nameOf(*o.format) << " cannot hold "
                  << plural(text.error().size(), "thing", "things") << " above\n";
        return 1;
    }
    if (*o.output == "-") {
        if (const auto written = writeStandardOutput(*text); !written) {
            std::cerr << "kelvoran-bank: standard output: " << written.error() << "\n";
            return 1;
        }
        return 0;
    }
    const auto written = writeSafely(*o.output, loaded->identity, o.force ? Replace::Always : Replace::Never,
                                     [&](const std::string& path) { return writeBytes(path, *text); });
    if (!written) {
        std::cerr << "kelvoran-bank: " << written.error() << "\n";
        return 1;
    }
    std::cout << "wrote " << plural(r.questions.size(), "question", "questions") << " to " << shown(*o.output);
    if (!skipped.empty()) std::cout << "; " << skippedByKind(skipped, r.moreSkipped);
    std::cout << "\n";
    return 0;
}

int run(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usageText() << kAbout << kImportHelp << kCheckHelp << kExportHelp << kReadingOptions
                  << kWritingOptions << kClosing;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "kelvoran-bank " << KELVORAN_VERSION << "\n";
        return 0;
    }
    const auto options = parse(args);
    if (!options) return usage(options.error());
    if (options->help) {
        // "usage:" leads the command's own line, which the whole usage indents under it.
        switch (options->command) {
            case Command::Import:
                std::cout << kImportUsage << kImportHelp << kReadingOptions << kImportOptions << kClosing;
                break;
            case Command::Check:
                std::cout << "usage:" << kCheckUsage.substr(6) << kCheckHelp << kReadingOptions << kClosing;
                break;
            case Command::Export:
                std::cout << "usage:" << kExportUsage.substr(6) << kExportHelp << kExportOptions << kClosing;
                break;
        }
        return 0;
    }
    switch (options->command) {
        case Command::Import:
            return runImport(*options);
        case Command::Check:
            return runCheck(*options);
        case Command::Export:
            return runExport(*options);
    }
    return 2;
}

}  // namespace

}  // namespace kelvoran::banktool

int main(int argc, char** argv) {
    int status = 1;
    try {
        status = kelvoran::banktool::run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Every input has limits far below the memory of a machine; this is the last resort
        // should one be missed, and it removes a temporary bank as any end does.
        std::cerr << "kelvoran-bank: out of memory; nothing was written\n";
        return 1;
    }
    // A line that could not be written is a failure too, said with its reason.
    errno = 0;
    if (!(std::cout << std::flush)) {
        std::cerr << "kelvoran-bank: standard output: cannot write: " << std::strerror(errno != 0 ? errno : EIO)
                  << "\n";
        return status == 0 ? 1 : status;
    }
    return status;
}
