// SPDX-License-Identifier: GPL-3.0-or-later
// A forked child for work that must not be able to crash or freeze the program.
#include "bank/Child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kelvoran::bank {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void childMain(int out, const std::function<std::string()>& work, const ChildLimits& limits) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    // The sanitizers reserve far more address space than any limit that would mean something.
    if (!kSanitized && limits.maxMemory > 0) {
        const rlimit memory{limits.maxMemory, limits.maxMemory};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    int status = 1;
    try {
        const std::string answer = work();
        // The length first, so that a child cut off halfway is told from one that finished.
        const std::uint64_t size = answer.size();
        char header[8];
        for (int i = 0; i < 8; ++i) header[i] = static_cast<char>((size >> (8 * i)) & 0xff);
        if (writeAll(out, header, 8) && writeAll(out, answer.data(), answer.size())) status = 0;
    } catch (...) {
        status = 2;
    }
    ::_exit(status);
}

}  // namespace

std::expected<std::string, ChildFailure> runInChild(const std::function<std::string()>& work,
                                                    const ChildLimits& limits) {
    if (limits.inProcess) {
        try {
            std::string answer = work();
            if (answer.size() > limits.maxAnswer) return std::unexpected(ChildFailure::TooLarge);
            return answer;
        } catch (...) {
            return std::unexpected(ChildFailure::Crashed);
        }
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(ChildFailure::NoProcess);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::unexpected(ChildFailure::NoProcess);
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], work, limits);
    }
    ::close(fds[1]);

    const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
    std::string received;
    std::optional<ChildFailure> failure;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = ChildFailure::TimedOut;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            failure = ChildFailure::Crashed;
            break;
        }
        if (ready == 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        if (received.size() > limits.maxAnswer + 8) {
            failure = ChildFailure::TooLarge;
            break;
        }
    }
    ::close(fds[0]);
    if (failure) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure) return std::unexpected(*failure);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() < 8)
        return std::unexpected(ChildFailure::Crashed);
    std::uint64_t size = 0;
    for (int i = 0; i < 8; ++i) size |= std::uint64_t{static_cast<unsigned char>(received[i])} << (8 * i);
    if (size != received.size() - 8) return std::unexpected(ChildFailure::Crashed);
    return received.substr(8);
}

}  // namespace kelvoran::bank
