// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a bank: what the file itself says before any reader sees it.
#include "bank/Bank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "bank/Jet.h"
#include "bank/NotABank.h"
#include "bank/Sqlite.h"
#include "toolkit/Printable.h"

namespace kelvoran::bank {

namespace {

constexpr const char* kNoPermission = "there is no permission to read the file";

// Whether the file can be read at all; its first bytes when it can.
std::expected<std::string, std::string> firstBytes(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::unexpected("the file does not exist");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == EACCES) return std::unexpected(kNoPermission);
        if (errno == ELOOP) return std::unexpected("the path is a loop of symbolic links");
        if (errno == ENAMETOOLONG) return std::unexpected("the path is too long");
        if (errno == ENOTDIR) return std::unexpected("a part of the path is not a directory");
        return std::unexpected("the file does not exist");
    }
    if (S_ISDIR(st.st_mode)) return std::unexpected("the path is a directory, not a file");
    if (!S_ISREG(st.st_mode)) return std::unexpected("the path is not a regular file");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) return std::unexpected(kNoPermission);
        return std::unexpected(std::string("the file cannot be read (") + std::strerror(errno) + ")");
    }
    std::array<char, kHeaderBytes> header{};
    const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (got < 0) return std::unexpected(std::string("the file cannot be read (") + std::strerror(errno) + ")");
    return std::string(header.data(), static_cast<std::size_t>(got));
}

// The bank's own words for a failure of opening it or of reading it once open.
toolkit::DataError worded(toolkit::DataError error, const char* what) {
    error.text =
        std::string(what) + " the question bank \"" + toolkit::printable(error.file) + "\": " + error.reason + ".";
    return error;
}

// A bank's record source whose failures say that the open bank could not be read.
class ReadWording final : public toolkit::RecordSource {
public:
    explicit ReadWording(std::unique_ptr<toolkit::RecordSource> inner) : m_inner(std::move(inner)) {}
    std::expected<std::optional<std::vector<std::string>>, toolkit::DataError> row(long long position) override {
        auto row = m_inner->row(position);
        if (!row) return std::unexpected(worded(std::move(row.error()), "Cannot read"));
        return row;
    }
    std::expected<long long, toolkit::DataError> count() override {
        auto n = m_inner->count();
        if (!n) return std::unexpected(worded(std::move(n.error()), "Cannot read"));
        return n;
    }
    // Handed on, so that the inner source's one pass is kept.
    std::expected<void, toolkit::DataError> forEachRow(
        const std::function<bool(const std::vector<std::string>&)>& visit) override {
        auto read = m_inner->forEachRow(visit);
        if (!read) return std::unexpected(worded(std::move(read.error()), "Cannot read"));
        return read;
    }

private:
    std::unique_ptr<toolkit::RecordSource> m_inner;
};

// Whether the first bytes are an Access file's with some of them damaged: its page-type word or its
// engine's name is there, but not the rest of what sniff() needs.
bool damagedAccess(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.size() <= 0x14) return false;
    const std::string_view engine = bytes.substr(4, 15);
    return bytes.substr(0, 4) == "\0\1\0\0"sv || engine == "Standard Jet DB"sv || engine == "Standard ACE DB"sv;
}

std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openReader(
    const std::string& path, const std::string& source, const std::vector<std::string>& fields, long long firstRows) {
    auto bytes = firstBytes(path);
    if (!bytes) return std::unexpected(toolkit::DataError{path, bytes.error()});
    const Format format = sniff(*bytes);
    switch (format) {
        case Format::Sqlite:
            return openSqlite(path, *bytes, source, fields);
        case Format::Jet3:
        case Format::Jet4:
        case Format::Ace:
            return openJet(path, format, source, fields, firstRows);
        case Format::Unknown:
            break;
    }
    if (damagedAccess(*bytes)) return std::unexpected(toolkit::DataError{path, "the file is damaged"});
    return std::unexpected(toolkit::DataError{path, notABank(path, *bytes)});
}

}  // namespace

Format sniff(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("SQLite format 3\0"sv)) return Format::Sqlite;
    // An Access file's first page: a page-type word, then the engine's name, then its version.
    if (bytes.size() > 0x14 && bytes.substr(0, 4) == "\0\1\0\0"sv) {
        const std::string_view engine = bytes.substr(4, 16);
        const auto version = static_cast<unsigned char>(bytes[0x14]);
        if (engine == "Standard ACE DB\0"sv) return Format::Ace;
        // Jet names the later versions too (2 to 6, Access 2007 to 2019); any other is damage.
        if (engine == "Standard Jet DB\0"sv)
            return version == 0   ? Format::Jet3
                   : version == 1 ? Format::Jet4
                   : version <= 6 ? Format::Ace
                                  : Format::Unknown;
    }
    return Format::Unknown;
}

bool looksLikeBank(std::string_view firstBytes) { return sniff(firstBytes) != Format::Unknown; }

std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> open(const std::string& path,
                                                                               const std::string& source,
                                                                               const std::vector<std::string>& fields,
                                                                               long long firstRows) {
    auto opened = openReader(path, source, fields, firstRows);
    if (!opened) return std::unexpected(worded(std::move(opened.error()), "Cannot open"));
    return std::make_unique<ReadWording>(std::move(*opened));
}

toolkit::RecordSourceOpener opener(std::string path, long long firstRows) {
    return [path = std::move(path), firstRows](const std::string& source, const std::vector<std::string>& fields)
               -> std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> {
        auto opened = open(path, source, fields, firstRows);
        if (!opened) return opened;
        // A form shows rows: a bank with none would show its labels' design captions as questions,
        // so it fails to open as an unreadable one does. Its first row is what the form reads next,
        // and costs the same as any one row.
        auto first = (*opened)->row(0);
        if (!first) return std::unexpected(std::move(first.error()));
        if (first->has_value()) return opened;
        std::string reason = "the table or view \"";
        reason.append(source).append("\" holds no questions");
        return std::unexpected(worded(toolkit::DataError{path, std::move(reason)}, "Cannot open"));
    };
}

bool isSqliteBank(const std::string& path, const std::string& source) {
    auto bytes = firstBytes(path);
    return bytes && sniff(*bytes) == Format::Sqlite && openSqlite(path, *bytes, source, {}).has_value();
}

}  // namespace kelvoran::bank
