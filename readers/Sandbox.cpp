// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh process for work that must not be able to crash or freeze the program.
#include "readers/Sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "toolkit/ProgramFolder.h"

#ifndef KELVORAN_PROGRAMS_FROM_BINDIR
#define KELVORAN_PROGRAMS_FROM_BINDIR "../lib/kelvoran"
#endif

extern char** environ;

namespace kelvoran::readers {

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

bool writeAnswer(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

// The program's standard error: the caller's own while KELVORAN_DEBUG is set, else nothing.
bool debugging() {
    const char* debug = std::getenv("KELVORAN_DEBUG");
    return debug != nullptr && *debug != '\0';
}

// The environment a program is given: none, but the sanitizers' options in a build with them.
std::vector<char*> environmentFor() {
    std::vector<char*> env;
    if (sanitized()) {
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
                const std::string_view entry = *e;
                if (entry.size() > std::strlen(name) && entry.starts_with(name) && entry[std::strlen(name)] == '=')
                    env.push_back(*e);
            }
        }
    }
    env.push_back(nullptr);
    return env;
}

// The spawn's settings, released however the start ends.
struct SpawnSettings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool ready = false;
    SpawnSettings(int out, int input) {
        if (posix_spawn_file_actions_init(&actions) != 0) return;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        ready = true;
        // Standard input and error on /dev/null, the answer on standard output, nothing else open.
        ready =
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
            (debugging() ? posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDERR_FILENO) == 0
                         : posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0) &&
            (input < 0 || posix_spawn_file_actions_adddup2(&actions, input, kInputFile) == 0) &&
            posix_spawn_file_actions_addclosefrom_np(&actions, input < 0 ? kInputFile : kInputFile + 1) == 0;
        // The caller's blocked signals and handlers stay with the caller; a group of its own, which
        // is killed whole.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        ready = ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
                posix_spawnattr_setflags(&attributes,
                                         POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0;
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

using Clock = std::chrono::steady_clock;

// The milliseconds left until `deadline`, for poll; 0 once it has passed.
int millisecondsTo(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Whether the program has ended, without reaping it: its pid, and so its process group's id,
// stay its own until it is reaped.
bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits, up to `deadline`, for the program to end after it closed its answer.
bool waitForEnd(pid_t pid, int pidfd, Clock::time_point deadline) {
    for (;;) {
        if (ended(pid)) return true;
        const int left = millisecondsTo(deadline);
        if (left == 0) return false;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            if (::poll(&p, 1, left) < 0 && errno != EINTR) return ended(pid);
        } else {
            // No process descriptor on this kernel: look again shortly.
            ::usleep(static_cast<useconds_t>(std::min(left, 5) * 1000));
        }
    }
}

}  // namespace

std::expected<void, SandboxFailure> runSandboxed(const std::string& program, const std::vector<std::string>& arguments,
                                                 const SandboxLimits& limits,
                                                 const std::function<bool(std::string_view)>& consume, int input) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(SandboxFailure::NoProcess);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = environmentFor();
    pid_t pid = -1;
    {
        SpawnSettings settings(fds[1], input);
        if (!settings.ready ||
            posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), env.data()) != 0)
            pid = -1;
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::unexpected(SandboxFailure::NoProcess);
    }
    // Its pid is not reused before it is reaped, so the descriptor is of this very process.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

    const auto deadline = Clock::now() + limits.deadline;
    std::size_t received = 0;
    std::optional<SandboxFailure> failure;
    char buffer[65536];
    for (;;) {
        const int left = millisecondsTo(deadline);
        if (left == 0) {
            failure = SandboxFailure::TimedOut;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            failure = SandboxFailure::Crashed;
            break;
        }
        if (ready == 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
        if (received > limits.maxAnswer) {
            failure = SandboxFailure::TooLarge;
            break;
        }
        if (!consume(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            failure = SandboxFailure::Refused;
            break;
        }
    }
    ::close(fds[0]);
    // The answer has ended; the program has what is left of the same deadline to end too.
    if (!failure && !waitForEnd(pid, pidfd, deadline)) failure = SandboxFailure::TimedOut;
    if (pidfd >= 0) ::close(pidfd);
    // Whatever it left in its group goes with it, while the group's id is still its own.
    ::kill(-pid, SIGKILL);
    if (failure) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure) return std::unexpected(*failure);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(SandboxFailure::Crashed);
    return {};
}

std::optional<std::string> programOfOurs(std::string_view name) {
    const auto folder = toolkit::programFolder();
    if (!folder) return std::nullopt;
    const std::filesystem::path here(*folder);
    for (const auto& candidate :
         {here / name, here / KELVORAN_PROGRAMS_FROM_BINDIR / name, here.parent_path() / name}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace kelvoran::readers
