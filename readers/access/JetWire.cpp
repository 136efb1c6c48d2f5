// SPDX-License-Identifier: GPL-3.0-or-later
// The Access reader's request and answer, written and read.
#include "readers/access/JetWire.h"

#include <charconv>

namespace kelvoran::readers {

namespace {

// The first byte of a frame says which of the two kinds it is; next() refuses any other value.
constexpr char kRowFrame = 'R';
constexpr char kSummaryFrame = 'S';
constexpr std::size_t kFrameHead = 1 + 8;

// Eight bytes, least significant first, whatever the machine's own order: 258 goes out as 2, 1 and
// six zeros.
void putNumber(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The length goes first, so a text may hold any byte, zeros included, and needs no escaping.
void putText(std::string& out, std::string_view s) {
    putNumber(out, s.size());
    out += s;
}

// A frame: its kind, the length of what follows, and that.
void putFrame(std::string& out, char kind, std::string_view body) {
    out += kind;
    putText(out, body);
}

// A cursor over bytes it does not own, which must outlive it. m_at never passes the end of m_s, so
// the subtractions below cannot wrap.
class Fields {
public:
    explicit Fields(std::string_view s) : m_s(s) {}
    std::optional<std::uint64_t> number() {
        if (m_s.size() - m_at < 8) return std::nullopt;
        std::uint64_t v = 0;
        // A plain char may be signed; going through unsigned char keeps a byte of 0x80 or more
        // within its own eight bits.
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(m_s[m_at + i])} << (8 * i);
        m_at += 8;
        return v;
    }
    std::optional<std::string> text() {
        auto n = number();
        // The length is compared with what is left, not added to m_at, where a huge value could
        // overflow.
        if (!n || *n > m_s.size() - m_at) return std::nullopt;
        std::string s(m_s.substr(m_at, *n));
        m_at += *n;
        return s;
    }
    bool done() const { return m_at == m_s.size(); }

private:
    std::string_view m_s;
    std::size_t m_at = 0;
};

// The whole argument must be the number: an empty one, "12x" or a value out of range gives none.
std::optional<long long> wholeNumber(std::string_view s) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// ACE SOURCE FIRST LIMIT COUNT MEMORY FIELD...: every value one argument, whatever it holds.
std::vector<std::string> requestArguments(const JetRequest& r) {
    std::vector<std::string> args{r.ace ? "1" : "0",       r.source,
                                  std::to_string(r.first), std::to_string(r.limit),
                                  r.count ? "1" : "0",     std::to_string(r.maxMemory)};
    args.insert(args.end(), r.fields.begin(), r.fields.end());
    return args;
}

std::optional<JetRequest> requestFrom(const std::vector<std::string_view>& args) {
    if (args.size() < 6) return std::nullopt;
    const auto flag = [](std::string_view arg) { return arg == "0" || arg == "1"; };
    const auto first = wholeNumber(args[2]);
    const auto limit = wholeNumber(args[3]);
    const auto memory = wholeNumber(args[5]);
    // A negative limit passes, since it asks for all rows from the first on.
    if (!flag(args[0]) || !first || !limit || !memory || *first < 0 || *memory < 0 || !flag(args[4]))
        return std::nullopt;
    JetRequest r{{},     args[0] == "1", std::string(args[1]), {},
                 *first, *limit,         args[4] == "1",       static_cast<std::uint64_t>(*memory)};
    for (std::size_t i = 6; i < args.size(); ++i) r.fields.emplace_back(args[i]);
    return r;
}

// The values "ab" and "" make a body of 10 + 8 = 18 bytes and a frame of 27.
void putRow(std::string& out, const Row& row) {
    std::string body;
    for (const std::string& value : row) putText(body, value);
    putFrame(out, kRowFrame, body);
}

void putSummary(std::string& out, const JetSummary& summary) {
    std::string body;
    putText(body, summary.error);
    putNumber(body, summary.end ? 1 : 0);
    putNumber(body, static_cast<std::uint64_t>(summary.count));
    putFrame(out, kSummaryFrame, body);
}

// None means wait for more bytes, or that the answer is already bad. A malformed whole frame still
// returns its size, with m_bad set and perhaps a half-filled row, so feed() must test m_bad before
// it hands the row on.
std::optional<std::size_t> JetAnswerReader::next(std::string_view bytes, Row& row) {
    if (m_bad || bytes.size() < kFrameHead) return std::nullopt;
    Fields head(bytes.substr(1, 8));
    const std::uint64_t length = *head.number();
    // The head is known to be there, so the subtraction cannot wrap, and a length that passes fits
    // std::size_t.
    if (length > bytes.size() - kFrameHead) return std::nullopt;
    const std::size_t whole = kFrameHead + static_cast<std::size_t>(length);
    Fields body(bytes.substr(kFrameHead, static_cast<std::size_t>(length)));
    if (m_summary) {
        m_bad = true;  // nothing may follow the summary
    } else if (bytes[0] == kRowFrame) {
        for (std::size_t i = 0; i < m_fields && !m_bad; ++i) {
            auto value = body.text();
            if (value)
                row.push_back(std::move(*value));
            else
                m_bad = true;
        }
        // Bytes left after the last field mean a row wider than was asked for.
        m_bad = m_bad || !body.done();
    } else if (bytes[0] == kSummaryFrame) {
        auto error = body.text();
        auto end = body.number();
        auto count = body.number();
        if (!error || !end || !count || !body.done()) {
            m_bad = true;
        } else {
            // A count of -1 travels as the largest 64-bit value and becomes -1 again here.
            m_summary = JetSummary{std::move(*error), *end != 0, static_cast<long long>(*count)};
        }
    } else {
        m_bad = true;
    }
    return whole;
}

std::optional<JetSummary> JetAnswerReader::summary() const {
    // Pending bytes are a frame cut short, or something after the summary.
    if (m_bad || !m_pending.empty()) return std::nullopt;
    return m_summary;
}

}  // namespace kelvoran::readers
