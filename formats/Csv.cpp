// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as RFC 4180 gives it, with a header row naming the bank's fields, as spreadsheets save it.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "bank/Fields.h"
#include "formats/Formats.h"
#include "formats/Texts.h"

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

std::string lower(std::string_view s) {
    std::string out(trimBlanks(s));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The column of each field of the bank in the header, -1 when absent.
using Columns = std::array<int, bank::kFields.size()>;

struct Header {
    char separator = ',';
    Columns columns{};
    std::vector<std::string> unknown;
    std::vector<std::string> repeated;
    int known = 0;
};

Header readHeader(std::string_view s, char separator) {
    Header h;
    h.separator = separator;
    h.columns.fill(-1);
    std::size_t at = 0;
    long line = 1;
    auto record = nextRecord(s, at, line, separator);
    if (!record) return h;
    for (std::size_t i = 0; i < record->fields.size(); ++i) {
        const std::string name = lower(record->fields[i]);
        bool found = false;
        for (std::size_t f = 0; f < bank::kFields.size(); ++f) {
            if (lower(bank::kFields[f]) != name) continue;
            found = true;
            if (h.columns[f] >= 0) {
                h.repeated.push_back(record->fields[i]);
            } else {
                h.columns[f] = static_cast<int>(i);
                ++h.known;
            }
        }
        if (!found && !name.empty()) h.unknown.push_back(record->fields[i]);
    }
    return h;
}

// The separator is the one that makes the first line a header of the bank's fields.
std::optional<Header> findHeader(std::string_view s) {
    std::optional<Header> best;
    for (char separator : {',', ';', '\t'}) {
        Header h = readHeader(s, separator);
        if (!best || h.known > best->known) best = h;
    }
    return best;
}

bool hasRequiredFields(const Header& h) {
    for (std::size_t f = 0; f < bank::kFields.size(); ++f)
        if (static_cast<bank::Field>(f) != bank::Field::Qno && h.columns[f] < 0) return false;
    return true;
}

std::optional<std::string> correctIndex(std::string_view value) {
    const std::string_view v = trimBlanks(value);
    if (v.size() != 1) return std::nullopt;
    if (v[0] >= '0' && v[0] <= '3') return std::string(v);
    if (v[0] >= 'A' && v[0] <= 'D') return std::to_string(v[0] - 'A');
    if (v[0] >= 'a' && v[0] <= 'd') return std::to_string(v[0] - 'a');
    return std::nullopt;
}

}  // namespace

bool looksLikeCsvHeader(std::string_view bytes) {
    const auto h = findHeader(withoutBom(bytes));
    return h && hasRequiredFields(*h);
}

Reading readCsv(std::string_view bytes) {
    Reading out;
    if (auto problem = notText(bytes, "CSV")) {
        out.problems.push_back(std::move(*problem));
        return out;
    }
    const std::string_view s = withoutBom(bytes);
    const auto header = findHeader(s);
    if (!header || !hasRequiredFields(*header)) {
        out.error(1,
                  "the first line is not a header row naming the fields Question, Answer0, Answer1, Answer2, "
                  "Answer3 and Correct (and Qno if you like), separated by commas, semicolons or tabs");
        return out;
    }
    for (const std::string& name : header->repeated) out.error(1, "the header names the field \"" + name + "\" twice");
    for (const std::string& name : header->unknown)
        out.warning(1, "the column \"" + name + "\" is no field of a bank and is left out");

    std::size_t at = 0;
    long line = 1;
    auto first = nextRecord(s, at, line, header->separator);
    const std::size_t width = first ? first->fields.size() : 0;
    const auto column = [&](const Record& r, bank::Field f) -> const std::string& {
        return r.fields[static_cast<std::size_t>(header->columns[static_cast<std::size_t>(f)])];
    };
    while (at < s.size()) {
        auto record = nextRecord(s, at, line, header->separator);
        if (!record) {
            out.problems.push_back(std::move(record.error()));
            break;  // nothing after a field that never ends can be read as it was meant
        }
        if (std::ranges::all_of(record->fields, [](const std::string& f) { return trimBlanks(f).empty(); }))
            continue;  // a blank line, or a spreadsheet's empty row
        if (record->fields.size() != width) {
            out.error(record->line, "the row has " + std::to_string(record->fields.size()) +
                                        " fields; the header has " + std::to_string(width));
            continue;
        }
        Question q;
        q.line = record->line;
        q.text = column(*record, bank::Field::Question);
        q.answers = {column(*record, bank::Field::Answer0), column(*record, bank::Field::Answer1),
                     column(*record, bank::Field::Answer2), column(*record, bank::Field::Answer3)};
        const std::string& correct = column(*record, bank::Field::Correct);
        if (auto index = correctIndex(correct)) {
            q.correct = *index;
        } else {
            out.error(record->line,
                      "Correct is \"" + correct + "\"; it must name the right answer as 0 to 3 or A to D");
            continue;
        }
        q.qno = header->columns[0] >= 0 ? column(*record, bank::Field::Qno) : std::to_string(out.questions.size() + 1);
        out.questions.push_back(std::move(q));
    }
    return out;
}

namespace {

void appendField(std::string& out, std::string_view field) {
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

}  // namespace

Written writeCsv(const std::vector<Question>& questions) {
    std::vector<Problem> problems;
    std::string out;
    for (std::size_t f = 0; f < bank::kFields.size(); ++f) {
        if (f > 0) out += ',';
        out += bank::kFields[f];
    }
    out += "\r\n";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Question& q = questions[i];
        const auto right = answerIndex(q.correct);
        if (!right) {
            problems.push_back(cannotHold(q, static_cast<long long>(i),
                                          "Correct \"" + q.correct + "\" names no answer 0..3, and CSV needs one"));
            continue;
        }
        for (const std::string* field : {&q.qno, &q.text, &q.answers[0], &q.answers[1], &q.answers[2], &q.answers[3]}) {
            appendField(out, *field);
            out += ',';
        }
        out += std::to_string(*right);
        out += "\r\n";
    }
    if (!problems.empty()) return std::unexpected(std::move(problems));
    return out;
}

}  // namespace kelvoran::formats
