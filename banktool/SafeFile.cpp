// SPDX-License-Identifier: GPL-3.0-or-later
// The safe reading and writing of the tool's files.
#include "banktool/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "formats/Formats.h"

namespace kelvoran::banktool {

using namespace formats;

namespace {

std::string reason(int error) { return std::strerror(error); }

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// The whole file, or only its first bytes when they say it is a database: that is read through
// the bank reader by its path, and need not sit in memory as well.
std::expected<std::string, std::string> readAll(int fd, const std::string& name, std::string_view what) {
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, kLargestInput + 1 - bytes.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(name + ": cannot read the file: " + reason(errno));
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kLargestInput) return std::unexpected(name + ": " + tooLarge(what));
        if (bytes.size() >= bank::kHeaderBytes &&
            bank::looksLikeBank(std::string_view(bytes).substr(0, bank::kHeaderBytes)))
            return bytes;
    }
}

// The temporary file being written, for a signal to remove: its path and its SQLite journal's,
// set while every signal that ends the program is held back.
char g_temporary[PATH_MAX + 16];
char g_journal[PATH_MAX + 32];
volatile sig_atomic_t g_removable = 0;

// The signals that end a program and can be caught: those sent to it, and those of its own
// faults (an abort, a bad address), which end it as surely. The real-time signals follow.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,  SIGUSR1, SIGUSR2,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,   SIGSYS,  SIGTRAP,
                                  SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGSEGV, SIGSTKFLT};
constexpr std::size_t kRealTime = 32;  // SIGRTMIN and on; at most this many on any Linux

// Every ending signal, in order: the fixed ones, then the real-time ones.
std::size_t endingCount() {
    return std::size(kEndingSignals) +
           std::min<std::size_t>(kRealTime, static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
}
int endingSignal(std::size_t i) {
    return i < std::size(kEndingSignals) ? kEndingSignals[i]
                                         : SIGRTMIN + static_cast<int>(i - std::size(kEndingSignals));
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < endingCount(); ++i) sigaddset(&set, endingSignal(i));
    return set;
}

// Removes the temporary file, then lets the signal end the program as it would have: the shell
// sees the signal, and the status 128 + its number.
void removeAndEnd(int signal) {
    if (g_removable) {
        ::unlink(g_temporary);
        ::unlink(g_journal);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Holds back the ending signals for as long as it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = endingSignals();
        ::sigprocmask(SIG_BLOCK, &set, &m_before);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before;
};

// Removes the temporary file unless it has been renamed into place, and so does a signal that
// ends the program while the file is there. A signal the program ignores stays ignored.
class Temporary {
public:
    // Creates the file from `pattern` (ending in XXXXXX); an empty path() when that failed, with errno.
    explicit Temporary(std::string pattern) {
        const SignalsHeld held;
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            m_error = errno;
            return;
        }
        m_fd = fd;
        m_path = std::move(pattern);
        const std::string journal = m_path + "-journal";
        if (journal.size() < sizeof g_journal) {
            std::memcpy(g_temporary, m_path.c_str(), m_path.size() + 1);
            std::memcpy(g_journal, journal.c_str(), journal.size() + 1);
            g_removable = 1;
        }
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_mask = endingSignals();
        // Only a signal left to its default is taken: one the program ignores stays ignored, and
        // one another part handles (a sanitizer's report of a fault) keeps its handler.
        for (std::size_t i = 0; i < endingCount(); ++i) {
            struct sigaction before {};
            ::sigaction(endingSignal(i), nullptr, &before);
            m_before[i] = before;
            if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_DFL)
                ::sigaction(endingSignal(i), &action, nullptr);
        }
        m_handled = true;
    }
    ~Temporary() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
            ::unlink((m_path + "-journal").c_str());
        }
        forget();
    }
    // The file's descriptor, closed once taken.
    int takeFd() { return std::exchange(m_fd, -1); }
    // Renames the file to `target`, with no signal between the rename and forgetting the file.
    bool renameTo(const std::string& target) {
        const SignalsHeld held;
        if (::rename(m_path.c_str(), target.c_str()) != 0) return false;
        m_path.clear();
        forget();
        return true;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    const std::string& path() const { return m_path; }
    int error() const { return m_error; }  // why it could not be created

private:
    void forget() {
        if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
        if (!m_handled) return;
        const SignalsHeld held;
        g_removable = 0;
        for (std::size_t i = 0; i < endingCount(); ++i) ::sigaction(endingSignal(i), &m_before[i], nullptr);
        m_handled = false;
    }

    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_handled = false;
    struct sigaction m_before[std::size(kEndingSignals) + kRealTime]{};
};

// The temporary file's pattern beside `target`: hidden, and short, so that it is a legal name in
// the same folder whatever the target's name is.
std::string temporaryBeside(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + ".kelvoran-bank-XXXXXX";
}

}  // namespace

std::string tooLarge(std::string_view what) {
    return std::string(what) + " is larger than " + std::to_string(kLargestInput / kMegabyte) +
           " MB; a bank of 100,000 questions is about 12 MB";
}

std::expected<Input, std::string> readInput(const std::string& path) {
    Input input;
    const bool standardInput = path == "-";
    const std::string name = standardInput ? std::string("standard input") : printable(path);
    const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(name + ": cannot open the file: " + reason(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (!standardInput) ::close(fd);
            return std::unexpected(name + ": is a folder, not a file");
        }
        if (S_ISREG(st.st_mode)) input.identity = FileIdentity{st.st_dev, st.st_ino};
    }
    auto bytes = readAll(fd, name, standardInput ? "the input" : "the file");
    if (!standardInput) ::close(fd);
    if (!bytes) return std::unexpected(bytes.error());
    input.bytes = std::move(*bytes);
    return input;
}

bool isBank(const std::string& path) { return bank::isSqliteBank(path, std::string(bank::kRecordSource)); }

std::expected<void, std::string> writeBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0) return std::unexpected("cannot write the file: " + reason(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::unexpected("cannot write the file: " + reason(error));
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return std::unexpected("cannot write the file: " + reason(errno));
    return {};
}

std::expected<void, std::string> writeSafely(
    const std::string& given, const std::optional<FileIdentity>& input, Replace replace,
    const std::function<std::expected<void, std::string>(const std::string&)>& fill) {
    namespace fs = std::filesystem;
    const auto failed = [&](const std::string& why) { return std::unexpected(printable(given) + ": " + why); };
    if (given.empty()) return failed("no output file named");
    std::string target = given;
    struct stat st {};
    const bool exists = ::stat(given.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return failed("is a folder; name the file to write");
        if (input && *input == FileIdentity{st.st_dev, st.st_ino})
            return failed("is the input file itself (by another name or a link); write to another file");
        if (!S_ISREG(st.st_mode)) return failed("is not a regular file; write to another file");
        if (replace == Replace::Never || (replace == Replace::Banks && !isBank(given)))
            return failed(replace == Replace::Banks ? "exists and is not a question bank; add --force to replace it"
                                                    : "exists; add --force to replace it");
        std::error_code ec;
        const fs::path resolved = fs::canonical(given, ec);  // the file behind any link
        if (!ec) target = resolved.string();
    } else if (errno != ENOENT) {
        return failed("cannot be written: " + reason(errno));
    } else {
        struct stat link {};
        if (::lstat(given.c_str(), &link) == 0) return failed("is a link to nothing; write to another file");
    }

    Temporary temporary(temporaryBeside(target));
    if (temporary.path().empty()) return failed("cannot create a file beside it: " + reason(temporary.error()));
    const int fd = temporary.takeFd();
    // A new file gets the permissions any new file gets; a replaced one keeps its own.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    if (auto filled = fill(temporary.path()); !filled) return failed(filled.error());
    if (!temporary.renameTo(target)) return failed("cannot put the new file in place: " + reason(errno));
    return {};
}

}  // namespace kelvoran::banktool
