// SPDX-License-Identifier: GPL-3.0-or-later
// The record source of an Access (Jet 3 or Jet 4) bank: rows read by the Access reader program.
#include "bank/Jet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "readers/MappedFile.h"

namespace kelvoran::bank {
namespace {

using readers::JetAnswerReader;
using readers::JetRequest;
using readers::JetSummary;
using readers::kJetDamaged;
using readers::Row;
using readers::SandboxFailure;
using readers::SandboxLimits;
using toolkit::DataError;

constexpr const char* kReaderName = "kelvoran-access-reader";

// "5" or "0.3": whole seconds, or seconds to a tenth.
std::string seconds(std::chrono::milliseconds time) {
    const long long tenths = time.count() / 100;
    const std::string whole = std::to_string(tenths / 10);
    return (tenths % 10 == 0 ? whole : whole + "." + std::to_string(tenths % 10)) +
           (tenths == 10 ? " second" : " seconds");
}

std::string reasonFor(SandboxFailure failure, const SandboxLimits& limits) {
    switch (failure) {
        case SandboxFailure::Crashed:
        case SandboxFailure::Refused:
            return kJetDamaged;
        case SandboxFailure::TimedOut:
            return std::string(kJetDamaged) + ": reading it did not finish within " + seconds(limits.deadline);
        case SandboxFailure::TooLarge:
            return "the file holds more text than this program can show";
        case SandboxFailure::NoProcess:
            return "the system could not start reading it (too many processes or too little memory)";
    }
    return kJetDamaged;
}

// The bank's file, open for reading, closed however the read ends.
struct OpenBank {
    int fd;
    explicit OpenBank(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    ~OpenBank() {
        if (fd >= 0) ::close(fd);
    }
    OpenBank(const OpenBank&) = delete;
    OpenBank& operator=(const OpenBank&) = delete;
};

// Runs one request, handing each row to `visit` as it comes; how the read ended, or why it failed.
// `visit` returning false stops the read: what follows is then no answer. The file is opened
// here and handed to the reader open: the reader itself can open no file.
std::expected<JetSummary, DataError> request(const JetRequest& want, const SandboxLimits& limits,
                                             InProcessReader inProcess, const std::function<bool(Row&&)>& visit) {
    const OpenBank bank(want.path);
    if (bank.fd < 0)
        return std::unexpected(
            DataError{want.path, std::string("the file cannot be read (") + std::strerror(errno) + ")"});
    if (inProcess != nullptr) {
        try {
            const auto mapped = readers::MappedFile::of(bank.fd);
            std::size_t bytes = 0;
            bool tooLarge = false;
            bool stopped = false;
            const JetSummary summary = inProcess(want, mapped ? mapped->bytes() : std::string_view{}, [&](Row&& row) {
                for (const std::string& v : row) bytes += v.size() + 8;
                tooLarge = tooLarge || bytes > limits.maxAnswer;
                if (!tooLarge && !stopped) stopped = !visit(std::move(row));
            });
            if (tooLarge) return std::unexpected(DataError{want.path, reasonFor(SandboxFailure::TooLarge, limits)});
            return summary;
        } catch (...) {
            return std::unexpected(DataError{want.path, kJetDamaged});
        }
    }
    const auto program = readers::programOfOurs(kReaderName);
    if (!program)
        return std::unexpected(DataError{
            want.path, std::string("this program's Access reader (") + kReaderName + ") is not installed beside it"});
    JetAnswerReader answer(want.fields.size());
    bool stopped = false;
    auto ran = readers::runSandboxed(
        *program, readers::requestArguments(want), limits,
        [&](std::string_view bytes) {
            return answer.feed(bytes, [&](Row&& row) { stopped = stopped || !visit(std::move(row)); }) && !stopped;
        },
        bank.fd);
    if (stopped) return JetSummary{};
    if (!ran) return std::unexpected(DataError{want.path, reasonFor(ran.error(), limits)});
    auto summary = answer.summary();
    if (!summary) return std::unexpected(DataError{want.path, kJetDamaged});
    return std::move(*summary);
}

// ---- Rows kept from the last read -------------------------------------------------------------

class JetSource final : public toolkit::RecordSource {
public:
    // `window` rows are read at a time for a row past those kept: what the caller reaches.
    JetSource(std::string path, bool ace, std::string source, std::vector<std::string> fields, long long window,
              SandboxLimits limits, InProcessReader inProcess)
        : m_path(std::move(path)),
          m_ace(ace),
          m_source(std::move(source)),
          m_fields(std::move(fields)),
          m_window(std::max(window, 1LL)),
          m_limits(limits),
          m_inProcess(inProcess) {}

    // Reads rows [first, first + limit) in one request; the answer replaces the rows kept.
    std::expected<void, DataError> read(long long first, long long limit, bool count) {
        std::vector<Row> rows;
        auto summary = request(want(first, limit, count), m_limits, m_inProcess, [&](Row&& row) {
            rows.push_back(std::move(row));
            return true;
        });
        if (!summary) return std::unexpected(summary.error());
        if (!summary->error.empty()) return std::unexpected(DataError{m_path, summary->error});
        m_first = first;
        m_rows = std::move(rows);
        m_end = summary->end;
        if (summary->count >= 0) m_count = summary->count;
        return {};
    }

    std::expected<std::optional<Row>, DataError> row(long long position) override {
        if (position < 0) return std::optional<Row>{};
        const long long kept = m_first + static_cast<long long>(m_rows.size());
        if (position >= m_first && position < kept) return m_rows[static_cast<std::size_t>(position - m_first)];
        if (m_count && position >= *m_count) return std::optional<Row>{};
        if (m_end && position >= kept) return std::optional<Row>{};
        if (auto r = read(position, m_window, false); !r) return std::unexpected(r.error());
        if (m_rows.empty()) return std::optional<Row>{};
        return m_rows.front();
    }

    std::expected<long long, DataError> count() override {
        if (!m_count) {
            auto summary = request(want(0, 0, true), m_limits, m_inProcess, [](Row&&) { return true; });
            if (!summary) return std::unexpected(summary.error());
            if (!summary->error.empty()) return std::unexpected(DataError{m_path, summary->error});
            m_count = summary->count;
        }
        return *m_count;
    }

    // Every row streamed from one reader, each handed on as it arrives, until `visit` says stop.
    std::expected<void, DataError> forEachRow(const std::function<bool(const Row&)>& visit) override {
        long long rows = 0;
        bool stopped = false;
        auto summary = request(want(0, -1, false), m_limits, m_inProcess, [&](Row&& row) {
            if (stopped) return false;
            ++rows;
            stopped = !visit(row);
            return !stopped;
        });
        if (stopped) return {};
        if (!summary) return std::unexpected(summary.error());
        if (!summary->error.empty()) return std::unexpected(DataError{m_path, summary->error});
        m_count = rows;
        return {};
    }

private:
    JetRequest want(long long first, long long limit, bool count) const {
        return {m_path, m_ace, m_source, m_fields, first, limit, count, m_limits.maxMemory};
    }

    std::string m_path;
    bool m_ace;
    std::string m_source;
    std::vector<std::string> m_fields;
    long long m_window;
    SandboxLimits m_limits;
    InProcessReader m_inProcess;
    long long m_first = 0;
    std::vector<Row> m_rows;
    bool m_end = false;
    std::optional<long long> m_count;
};

}  // namespace

std::expected<std::unique_ptr<toolkit::RecordSource>, DataError> openJet(
    const std::string& path, Format format, const std::string& source, const std::vector<std::string>& fields,
    long long firstRows, const SandboxLimits& limits, InProcessReader inProcess) {
    try {
        auto impl =
            std::make_unique<JetSource>(path, format == Format::Ace, source, fields, firstRows, limits, inProcess);
        if (auto r = impl->read(0, std::max(firstRows, 0LL), false); !r) return std::unexpected(r.error());
        return std::unique_ptr<toolkit::RecordSource>(std::move(impl));
    } catch (const std::exception&) {
        return std::unexpected(DataError{path, "there is not enough memory to read it"});
    }
}

}  // namespace kelvoran::bank
