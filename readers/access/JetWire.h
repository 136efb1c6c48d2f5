// SPDX-License-Identifier: GPL-3.0-or-later
// What passes between the program and its Access reader: the request on the reader's command
// line, the answer on its standard output, one row at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::readers {

using Row = std::vector<std::string>;

// The reason for every read that ends without an answer: the reader crashed, hung or gave no
// answer of ours, as a damaged file makes it.
inline constexpr const char* kJetDamaged = "the file is damaged";

// One read of a bank's record source: rows [first, first + limit) of `source` (all from `first`
// when `limit` is negative), and the number of all its rows when `count` is set.
struct JetRequest {
    std::string path;  // the bank's name in messages: the reader is given the file open, not its path
    bool ace = false;  // the file's first page says Access 2007 or later, which libmdb reads only in part
    std::string source;
    std::vector<std::string> fields;
    long long first = 0;
    long long limit = 0;
    bool count = false;
    std::uint64_t maxMemory = 0;  // the reader's address space, in bytes; 0 for no cap
    bool operator==(const JetRequest&) const = default;
};

// How a read ended, after its rows.
struct JetSummary {
    std::string error;  // the reason, when the source cannot be read
    bool end = false;   // the rows reach the source's last row
    long long count = -1;
};

// The request as the reader's arguments (after the program's name), and back: all of it but the
// path.
std::vector<std::string> requestArguments(const JetRequest& request);
std::optional<JetRequest> requestFrom(const std::vector<std::string_view>& arguments);

// The answer: a frame per row, then one frame for the summary.
void putRow(std::string& out, const Row& row);
void putSummary(std::string& out, const JetSummary& summary);

// Reads an answer as its bytes arrive, in pieces of any size: every whole row is handed on at
// once, so a reader of the whole source keeps one row at a time.
class JetAnswerReader {
public:
    explicit JetAnswerReader(std::size_t fields) : m_fields(fields) {}
    // False once the bytes are no answer (a row of another width, a frame after the summary).
    template <typename Visit>
    bool feed(std::string_view bytes, Visit&& visit) {
        m_pending.append(bytes);
        std::size_t at = 0;
        for (;;) {
            Row row;
            const auto used = next(std::string_view(m_pending).substr(at), row);
            if (!used) break;
            at += *used;
            if (m_bad) return false;
            if (!m_summary) visit(std::move(row));
        }
        m_pending.erase(0, at);
        return !m_bad;
    }
    // The summary, once the answer is whole and nothing follows it.
    std::optional<JetSummary> summary() const;

private:
    // The bytes of one whole frame at the start of `bytes`, read into `row` or the summary; none
    // while the frame is incomplete.
    std::optional<std::size_t> next(std::string_view bytes, Row& row);

    std::size_t m_fields;
    std::string m_pending;
    std::optional<JetSummary> m_summary;
    bool m_bad = false;
};

}  // namespace kelvoran::readers
