// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh process for work that must not be able to crash or freeze the program.
#include "bank/Sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "toolkit/ProgramFolder.h"

#ifndef KELVORAN_PROGRAMS_FROM_BINDIR
#define KELVORAN_PROGRAMS_FROM_BINDIR "../lib/kelvoran"
#endif

extern char** environ;

namespace kelvoran::bank {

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

void confineThisProcess(std::size_t maxMemory) {
    if (!sanitized() && maxMemory > 0) {
        const rlimit memory{maxMemory, maxMemory};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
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

// Where a sandboxed program finds the file it is given.
constexpr int kInputFile = 3;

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
        ready = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
                posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                (input < 0 || posix_spawn_file_actions_adddup2(&actions, input, kInputFile) == 0) &&
                posix_spawn_file_actions_addclosefrom_np(&actions, input < 0 ? kInputFile : kInputFile + 1) == 0;
        // The caller's blocked signals and handlers stay with the caller.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        ready = ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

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
    pid_t pid = -1;
    {
        SpawnSettings settings(fds[1], input);
        if (!settings.ready ||
            posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ) != 0)
            pid = -1;
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::unexpected(SandboxFailure::NoProcess);
    }

    const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
    std::size_t received = 0;
    std::optional<SandboxFailure> failure;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = SandboxFailure::TimedOut;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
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

}  // namespace kelvoran::bank
