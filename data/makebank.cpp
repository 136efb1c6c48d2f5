// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-makebank: checks a hand-written question text and turns it into the SQLite bank the quiz plays.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <expected>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::data {

namespace {

constexpr std::string_view usageText =
    "usage: kelvoran-makebank [--expect-rows N] INPUT.txt OUTPUT.sqlite\n"
    "Checks the questions in INPUT.txt and writes them as a new question bank OUTPUT.sqlite.\n"
    "  --expect-rows N   fail unless INPUT.txt holds exactly N questions\n";

struct Answer {
    long line = 0;
    std::string text;
    bool right = false;
};

struct Question {
    long line = 0;
    std::string text;
    std::vector<Answer> answers;
};

// One thing wrong with the input, at the line where a teacher has to look.
struct Problem {
    long line = 0;
    std::string reason;
};

// The rows as they go into the table; `correct` is the index of the right answer.
struct Row {
    std::string question;
    std::array<std::string, 4> answers;
    int correct = 0;
};

std::string_view trimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Duplicates are caught even when they differ only in letter case ("Paris" and "paris").
std::string foldCase(std::string_view s) {
    std::string folded(s);
    std::ranges::transform(folded, folded.begin(),
                           [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return folded;
}

// Well-formed UTF-8 only: no stray bytes, overlong forms, surrogates or code points past U+10FFFF.
// A file saved in a legacy encoding would otherwise show as garbage in the quiz.
bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// An answer line starts with "-" (wrong) or "*" (right) followed by a blank or the line's end,
// so a question such as "-5 + 3 = ?" still reads as a question.
std::optional<Answer> answerLine(std::string_view line, long number) {
    if (line.empty() || (line[0] != '-' && line[0] != '*')) {
        return std::nullopt;
    }
    if (line.size() > 1 && line[1] != ' ' && line[1] != '\t') {
        return std::nullopt;
    }
    return Answer{number, std::string(trimBlanks(line.substr(1))), line[0] == '*'};
}

void checkQuestion(const Question& q, std::vector<Problem>& problems) {
    if (q.answers.size() != 4) {
        problems.push_back({q.line, "the question has " + std::to_string(q.answers.size()) +
                                        (q.answers.size() == 1 ? " answer" : " answers") +
                                        "; each question needs exactly four"});
    }
    const Answer* firstRight = nullptr;
    for (std::size_t i = 0; i < q.answers.size(); ++i) {
        const Answer& a = q.answers[i];
        if (a.text.empty()) {
            problems.push_back({a.line, "the answer is empty"});
        } else {
            for (std::size_t j = 0; j < i; ++j) {
                if (foldCase(q.answers[j].text) == foldCase(a.text)) {
                    problems.push_back(
                        {a.line, "the answer repeats the one on line " + std::to_string(q.answers[j].line)});
                    break;
                }
            }
        }
        if (a.right) {
            if (firstRight == nullptr) {
                firstRight = &a;
            } else {
                problems.push_back({a.line, "a second right answer (the first is on line " +
                                                std::to_string(firstRight->line) +
                                                "); mark only one answer with \"*\""});
            }
        }
    }
    if (firstRight == nullptr) {
        problems.push_back(
            {q.line, "the question has no right answer; mark the right one with \"*\" instead of \"-\""});
    }
}

// Reads the whole text; the questions in order, or every problem found, each with its line.
std::expected<std::vector<Question>, std::vector<Problem>> parseBank(std::string_view text,
                                                                     std::optional<long> expectRows) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);  // the byte-order mark some editors put first
    }
    std::vector<Question> questions;
    std::vector<Problem> problems;
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (raw.ends_with('\r')) {
            raw.remove_suffix(1);
        }
        if (!isUtf8(raw)) {
            problems.push_back({number, "the line is not valid UTF-8 text; save the file as UTF-8"});
            continue;
        }
        const std::string_view line = trimBlanks(raw);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (auto answer = answerLine(line, number)) {
            if (questions.empty()) {
                problems.push_back({number, "an answer comes before any question"});
            } else {
                questions.back().answers.push_back(std::move(*answer));
            }
            continue;
        }
        questions.push_back({number, std::string(line), {}});
    }
    const long lastLine = std::max(number, 1L);

    for (std::size_t i = 0; i < questions.size(); ++i) {
        checkQuestion(questions[i], problems);
        for (std::size_t j = 0; j < i; ++j) {
            if (foldCase(questions[j].text) == foldCase(questions[i].text)) {
                problems.push_back(
                    {questions[i].line, "the question repeats the one on line " + std::to_string(questions[j].line)});
                break;
            }
        }
    }
    const auto count = static_cast<long>(questions.size());
    if (expectRows && count > *expectRows) {
        problems.push_back({questions[static_cast<std::size_t>(*expectRows)].line,
                            "this is question " + std::to_string(*expectRows + 1) + "; the bank must hold exactly " +
                                std::to_string(*expectRows)});
    } else if (expectRows && count < *expectRows) {
        problems.push_back({lastLine, "the file ends after " + std::to_string(count) +
                                          (count == 1 ? " question" : " questions") + "; the bank must hold exactly " +
                                          std::to_string(*expectRows)});
    } else if (count == 0) {
        problems.push_back({lastLine, "the file holds no questions"});
    }

    if (!problems.empty()) {
        std::ranges::stable_sort(problems, {}, &Problem::line);
        return std::unexpected(std::move(problems));
    }
    return questions;
}

std::vector<Row> toRows(const std::vector<Question>& questions) {
    std::vector<Row> rows;
    rows.reserve(questions.size());
    for (const Question& q : questions) {
        Row row{q.text, {}, 0};
        for (std::size_t i = 0; i < 4; ++i) {
            row.answers[i] = q.answers[i].text;
            if (q.answers[i].right) {
                row.correct = static_cast<int>(i);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The temporary file next to the output; removed again unless it was renamed into place.
class TemporaryFile {
public:
    ~TemporaryFile() {
        if (!m_path.empty()) {
            std::remove(m_path.c_str());
            std::remove((m_path + "-journal").c_str());
        }
    }
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::expected<void, std::string> create(const std::string& beside) {
        std::string pattern = beside + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            return std::unexpected("cannot create the file " + pattern + ": " + std::strerror(errno));
        }
        m_path = pattern;
        // mkstemp makes the file private; give the bank the permissions of any newly made file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        return {};
    }
    const std::string& path() const { return m_path; }
    std::expected<void, std::string> moveTo(const std::string& target) {
        if (std::rename(m_path.c_str(), target.c_str()) != 0) {
            return std::unexpected(std::string("cannot put the bank in place: ") + std::strerror(errno));
        }
        m_path.clear();
        return {};
    }

private:
    std::string m_path;
};

class Database {
public:
    ~Database() { sqlite3_close(m_db); }
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::expected<void, std::string> open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            return std::unexpected(error());
        }
        return {};
    }
    std::expected<void, std::string> exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return std::unexpected(error());
        }
        return {};
    }
    std::expected<void, std::string> insert(const std::vector<Row>& rows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "INSERT INTO QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)",
                               -1, &stmt, nullptr) != SQLITE_OK) {
            return std::unexpected(error());
        }
        std::expected<void, std::string> result;
        long long qno = 1;
        for (const Row& row : rows) {
            sqlite3_bind_int64(stmt, 1, qno++);
            sqlite3_bind_text(stmt, 2, row.question.data(), static_cast<int>(row.question.size()), SQLITE_STATIC);
            for (int i = 0; i < 4; ++i) {
                const std::string& a = row.answers[static_cast<std::size_t>(i)];
                sqlite3_bind_text(stmt, 3 + i, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
            }
            sqlite3_bind_int(stmt, 7, row.correct);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                result = std::unexpected(error());
                break;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return result;
    }
    std::expected<void, std::string> close() {
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        if (rc != SQLITE_OK) {
            return std::unexpected(std::string(sqlite3_errstr(rc)));
        }
        return {};
    }

private:
    std::string error() const { return m_db ? sqlite3_errmsg(m_db) : "out of memory"; }
    sqlite3* m_db = nullptr;
};

// Writes a fresh bank beside `path` and renames it into place, so that a failed run never
// leaves a half-written bank behind and an older bank at `path` stays until the new one is whole.
std::expected<void, std::string> writeBank(const std::vector<Row>& rows, const std::string& path) {
    TemporaryFile file;
    Database db;
    const auto failed = [&](const std::string& reason) { return std::unexpected(path + ": " + reason); };
    if (auto made = file.create(path); !made) {
        return failed(made.error());
    }
    if (auto opened = db.open(file.path()); !opened) {
        return failed(opened.error());
    }
    // A rollback journal: the quiz opens the bank read-only, and a WAL bank would need its
    // -wal and -shm files beside it.
    if (auto begun = db.exec("PRAGMA journal_mode = DELETE; BEGIN;"); !begun) {
        return failed(begun.error());
    }
    if (auto created = db.exec("CREATE TABLE QA (Qno INTEGER, Question TEXT, Answer0 TEXT, Answer1 TEXT, "
                               "Answer2 TEXT, Answer3 TEXT, Correct INTEGER)");
        !created) {
        return failed(created.error());
    }
    if (auto inserted = db.insert(rows); !inserted) {
        return failed(inserted.error());
    }
    if (auto committed = db.exec("COMMIT"); !committed) {
        return failed(committed.error());
    }
    if (auto closed = db.close(); !closed) {
        return failed(closed.error());
    }
    if (auto moved = file.moveTo(path); !moved) {
        return failed(moved.error());
    }
    return {};
}

std::expected<std::string, std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::unexpected(path + ": cannot open the file: " + std::strerror(errno));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::unexpected(path + ": cannot read the file");
    }
    return text.str();
}

struct Options {
    std::string input;
    std::string output;
    std::optional<long> expectRows;
};

std::expected<Options, std::string> parseArguments(int argc, char** argv) {
    Options options;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--expect-rows") {
            if (i + 1 >= argc) {
                return std::unexpected("--expect-rows needs a number");
            }
            const std::string_view value = argv[++i];
            long n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1) {
                return std::unexpected("--expect-rows needs a whole number of at least 1, not \"" + std::string(value) +
                                       "\"");
            }
            options.expectRows = n;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return std::unexpected("unknown option \"" + std::string(arg) + "\"");
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.size() != 2) {
        return std::unexpected("expected an input and an output file");
    }
    options.input = paths[0];
    options.output = paths[1];
    return options;
}

int run(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << usageText;
        return 0;
    }
    const auto options = parseArguments(argc, argv);
    if (!options) {
        std::cerr << "kelvoran-makebank: " << options.error() << "\n" << usageText;
        return 2;
    }
    const auto text = readFile(options->input);
    if (!text) {
        std::cerr << text.error() << "\n";
        return 1;
    }
    const auto questions = parseBank(*text, options->expectRows);
    if (!questions) {
        for (const Problem& p : questions.error()) {
            std::cerr << options->input << ":" << p.line << ": " << p.reason << "\n";
        }
        std::cerr << options->input << ": no bank written; " << questions.error().size()
                  << (questions.error().size() == 1 ? " problem" : " problems") << " to fix\n";
        return 1;
    }
    if (const auto written = writeBank(toRows(*questions), options->output); !written) {
        std::cerr << written.error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace kelvoran::data

int main(int argc, char** argv) { return kelvoran::data::run(argc, argv); }
