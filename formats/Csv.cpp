// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as RFC 4180 gives it, as spreadsheets save it: a header row read by meaning, then a question a row.
#include <algorithm>
#include <array>

#include "bank/Fields.h"
#include "formats/Formats.h"
#include "formats/Refusals.h"
#include "formats/Texts.h"
#include "formats/sheets/Rows.h"

namespace kelvoran::formats {

namespace {

struct Record {
    long line = 0;  // where the record starts
    std::vector<std::string> fields;
};

// Reads one record at `at`, with `separator` between fields; moves `at` and `line` past it.
// An error names the line when a quoted field never ends or something follows its closing quote.
std::expected<Record, Problem> nextRecord(std::string_view s, std::size_t& at, long& line, char separator) {
    Record record{line, {}};
    std::string field;
    while (true) {
        if (at < s.size() && s[at] == '"') {
            const long opened = line;
            ++at;
            while (true) {
                if (at >= s.size())
                    return std::unexpected(Problem{Severity::Error,
                                                   opened,
                                                   {},
                                                   {},
                                                   "a quoted field opens here and never ends; a quote inside a "
                                                   "quoted field is written twice (\"\")",
                                                   {}});
                const char c = s[at++];
                if (c == '"') {
                    if (at < s.size() && s[at] == '"') {
                        field += '"';
                        ++at;
                        continue;
                    }
                    break;
                }
                if (c == '\n') ++line;
                field += c;
            }
            if (at < s.size() && s[at] != separator && s[at] != '\n' && s[at] != '\r')
                return std::unexpected(Problem{Severity::Error,
                                               line,
                                               {},
                                               {},
                                               "text follows the closing quote of a field; a quote inside a "
                                               "quoted field is written twice (\"\")",
                                               {}});
        } else {
            while (at < s.size() && s[at] != separator && s[at] != '\n' && s[at] != '\r') field += s[at++];
        }
        record.fields.push_back(std::move(field));
        field.clear();
        if (at < s.size() && s[at] == separator) {
            ++at;
            continue;
        }
        if (at < s.size() && s[at] == '\r') ++at;
        if (at < s.size() && s[at] == '\n') ++at;
        ++line;
        return record;
    }
}

// A text that a spreadsheet would run as a formula, or whose first character it would take:
// "=", "+", "-", "@", a tab or a CR first, or an apostrophe before such a text.
bool spreadsheetRuns(std::string_view s) {
    while (s.starts_with('\'')) s.remove_prefix(1);
    return !s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r');
}

// The apostrophe that the writer (or a spreadsheet's user) puts before such a text taken off again.
void withoutGuard(std::string& field) {
    if (field.starts_with('\'') && spreadsheetRuns(std::string_view(field).substr(1))) field.erase(0, 1);
}

// The separator that makes one of the first records a header: the one that finds it first.
char findSeparator(std::string_view s) {
    char best = ',';
    long bestLine = 0;
    int bestFound = -1;
    for (char separator : {',', ';', '\t'}) {
        std::size_t at = 0;
        long line = 1;
        int found = 0;
        for (int n = 0; n < RowReader::kTitleRows && at < s.size(); ++n) {
            auto record = nextRecord(s, at, line, separator);
            if (!record) break;
            const HeaderReading h = readHeader(record->fields);
            if (h.layout) {
                if (bestLine == 0 || record->line < bestLine) {
                    best = separator;
                    bestLine = record->line;
                }
                break;
            }
            found = std::max(found, h.found);
        }
        if (bestLine == 0 && found > bestFound) {
            best = separator;
            bestFound = found;
        }
    }
    return best;
}

}  // namespace

bool looksLikeCsvHeader(std::string_view bytes) {
    const std::string_view s = withoutBom(bytes);
    const char separator = findSeparator(s);
    std::size_t at = 0;
    long line = 1;
    for (int n = 0; n < RowReader::kTitleRows && at < s.size(); ++n) {
        auto record = nextRecord(s, at, line, separator);
        if (!record) return false;
        if (readHeader(record->fields).layout) return true;
    }
    return false;
}

bool looksLikeCsvTable(std::string_view bytes) {
    const std::string_view s = withoutBom(bytes);
    const char separator = findSeparator(s);
    std::size_t at = 0;
    long line = 1;
    const auto first = nextRecord(s, at, line, separator);
    if (!first || at >= s.size()) return false;
    auto previous = first->fields.size();
    auto next = nextRecord(s, at, line, separator);
    if (!next) return false;
    if (previous >= 4 && next->fields.size() == previous) return true;
    // Below a template's title rows: two rows in a row of as many fields, five or more (a
    // question, four answers and more), as a table's header and first row are.
    for (int n = 2; n < RowReader::kTitleRows && at < s.size(); ++n) {
        previous = next->fields.size();
        next = nextRecord(s, at, line, separator);
        if (!next) return false;
        if (previous >= 5 && next->fields.size() == previous) return true;
    }
    return false;
}

Reading readCsv(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "CSV")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const std::string_view s = withoutBom(bytes);
    const char separator = findSeparator(s);
    RowReader rows(out);
    std::size_t at = 0;
    long line = 1;
    std::size_t width = 0;
    while (at < s.size()) {
        auto record = nextRecord(s, at, line, separator);
        if (!record) {
            out.problems.push_back(std::move(record.error()));
            return out;  // nothing after a field that never ends can be read as it was meant
        }
        for (std::string& field : record->fields) withoutGuard(field);
        if (rows.layout() && record->fields.size() != width &&
            !std::ranges::all_of(record->fields, [](const std::string& f) { return trimBlanks(f).empty(); })) {
            out.error(record->line, "the row has " + std::to_string(record->fields.size()) +
                                        (record->fields.size() == 1 ? " field" : " fields") + "; the header has " +
                                        std::to_string(width));
            continue;
        }
        rows.add(record->line, record->fields);
        if (rows.layout() && width == 0) width = record->fields.size();
    }
    rows.finish();
    return out;
}

namespace {

void appendQuoted(std::string& out, std::string_view field) {
    const bool quote = field.find_first_of(",;\t\"\r\n") != std::string_view::npos || trimBlanks(field) != field;
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendField(std::string& out, std::string_view field) {
    if (!spreadsheetRuns(field)) return appendQuoted(out, field);
    // Written as text, so that a spreadsheet opening the file runs nothing; read back without it.
    std::string guarded;
    guarded.reserve(field.size() + 1);
    guarded += '\'';
    guarded += field;
    appendQuoted(out, guarded);
}

}  // namespace

Written writeCsv(const std::vector<Question>& questions) {
    Refusals refusals("CSV");
    std::string out;
    for (std::size_t f = 0; f < bank::kFields.size(); ++f) {
        if (f > 0) out += ',';
        out += bank::kFields[f];
    }
    out += "\r\n";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        refusals.row(q, i);
        const auto right = refusals.rightAnswer();
        if (!right) continue;
        for (const std::string* field : {&q.qno, &q.text, &q.answers[0], &q.answers[1], &q.answers[2], &q.answers[3]}) {
            appendField(out, *field);
            out += ',';
        }
        out += std::to_string(*right);
        out += "\r\n";
    }
    return refusals.result(std::move(out));
}

}  // namespace kelvoran::formats
