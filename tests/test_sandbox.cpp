// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the sandbox the readers run in, and of the confinement they put themselves under,
// tried with a stand-in reader that misbehaves on request (support/sandbox_probe.cpp).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "readers/Sandbox.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;
using kelvoran::readers::SandboxFailure;
using namespace std::chrono_literals;

namespace {

struct Ran {
    std::expected<void, SandboxFailure> status;
    std::string output;
};

Ran runProbe(const std::vector<std::string>& args, const kelvoran::readers::SandboxLimits& limits = {}) {
    Ran ran;
    ran.status = kelvoran::readers::runSandboxed(KELVORAN_SANDBOX_PROBE, args, limits, [&](std::string_view bytes) {
        ran.output.append(bytes);
        return true;
    });
    return ran;
}

// Whether process `pid` is gone (or a zombie nobody has reaped yet: it runs no more).
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool goneWithin(pid_t pid, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The pid a probe wrote as "pid N".
pid_t pidIn(const std::string& output) {
    const auto at = output.find("pid ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(output.c_str() + at + 4));
}

// The lines a confined probe wrote: first the steps in force, then one per attempt.
std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A listening TCP socket on the loopback address, on a port the system chose.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int port = 0;
    Listener() {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port = ntohs(at.sin_port);
    }
    ~Listener() { ::close(fd); }
    bool accepted() const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
};

}  // namespace

TEST(Sandbox, GivesBackWhatTheProgramWroteWithOnlyItsOwnStreamsOpen) {
    // A file of ours left open without close-on-exec must not reach the program.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const Ran ran = runProbe({"echo", "rows", "", "with \"quotes\" and blanks"});
    ::close(leaked);
    ASSERT_TRUE(ran.status);
    using namespace std::string_literals;
    EXPECT_EQ(ran.output, "rows\0\0with \"quotes\" and blanks\0fd:0 fd:1 fd:2 "s);
}

TEST(Sandbox, ACrashAHangOrARunawayAnswerBecomesAFailure) {
    struct Case {
        const char* mode;
        SandboxFailure failure;
        // Short only where the deadline is the point.
        std::chrono::milliseconds deadline = 10s;
    };
    const std::vector<Case> cases = {
        {"abort", SandboxFailure::Crashed},
        {"segfault", SandboxFailure::Crashed},
        {"fail", SandboxFailure::Crashed},  // an answer without success is no answer
        {"hang", SandboxFailure::TimedOut, 300ms},
        // The deadline is of the whole run: a program that has closed its answer is still held to it.
        {"close-and-sleep", SandboxFailure::TimedOut, 300ms},
        {"flood", SandboxFailure::TooLarge},
        {"unknown mode", SandboxFailure::Crashed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto started = std::chrono::steady_clock::now();
        const Ran ran = runProbe({c.mode}, {.deadline = c.deadline, .maxAnswer = 100000});
        ASSERT_FALSE(ran.status);
        EXPECT_EQ(ran.status.error(), c.failure);
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.deadline + 5s) << "the deadline was not kept";
    }
    const auto missing =
        kelvoran::readers::runSandboxed("/nonexistent/reader", {}, {}, [](std::string_view) { return true; });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), SandboxFailure::NoProcess);
    // The consumer may refuse what it is given: the program is stopped.
    const auto refused =
        kelvoran::readers::runSandboxed(KELVORAN_SANDBOX_PROBE, {"flood"}, {}, [](std::string_view) { return false; });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SandboxFailure::Refused);
}

// What a program leaves in its process group ends with it, even after a whole answer.
TEST(Sandbox, AChildLeftBehindIsKilledWithItsGroup) {
    const Ran ran = runProbe({"leave-a-child"});
    ASSERT_TRUE(ran.status);
    const pid_t child = pidIn(ran.output);
    ASSERT_GT(child, 0) << ran.output;
    EXPECT_TRUE(goneWithin(child, 2s)) << "the child " << child << " outlived its reader";
}

TEST(Sandbox, TheProgramCapsItsOwnMemory) {
    if (kelvoran::readers::sanitized()) GTEST_SKIP() << "the sanitizers reserve more address space than any cap";
    const Ran ran = runProbe({"memory"});
    ASSERT_TRUE(ran.status);
    EXPECT_EQ(ran.output, "refused");
}

// ---- The confinement --------------------------------------------------------------------------

// A confined reader reads no file by its path, writes none, reaches no server on the loopback
// address, starts no process and runs no program, and sees no environment.
TEST(Confinement, AReaderCanOnlyReadWhatItWasGivenAndAnswer) {
    const Ran steps = runProbe({"confined"});
    ASSERT_TRUE(steps.status);
    if (!steps.output.starts_with("filtered")) {
        if (kelvoran::readers::sanitized())
            GTEST_SKIP() << "a sanitizer build with LeakSanitizer on runs its readers without the filter";
        FAIL() << "the seccomp filter is not in force";
    }
    const kelvoran::test::TempDir dir;
    const fs::path secret = dir.path() / "secret.txt";
    const fs::path escaped = dir.path() / "escaped.txt";
    kelvoran::test::writeFile(secret, "secret");
    Listener server;
    ASSERT_GT(server.port, 0);
    ::setenv("KELVORAN_TEST_SECRET", "the parent's own", 1);
    const Ran ran = runProbe({"confined", "open:" + secret.string(), "create:" + escaped.string(),
                              "connect:" + std::to_string(server.port), "fork", "exec", "environment"});
    ::unsetenv("KELVORAN_TEST_SECRET");
    ASSERT_TRUE(ran.status) << ran.output;
    const auto lines = linesOf(ran.output);
    ASSERT_EQ(lines.size(), 7u) << ran.output;
    EXPECT_EQ(lines[1], "open: refused (Operation not permitted)");
    EXPECT_EQ(lines[2], "create: refused (Operation not permitted)");
    EXPECT_EQ(lines[3], "socket: refused (Operation not permitted)");
    EXPECT_EQ(lines[4], "fork: refused (Operation not permitted)");
    EXPECT_EQ(lines[5], "exec: refused (Operation not permitted)");
    EXPECT_FALSE(fs::exists(escaped));
    EXPECT_FALSE(server.accepted());
    // None but the sanitizers' own options, in a build with them.
    std::istringstream names(lines[6].substr(std::string("environment:").size()));
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(kelvoran::readers::sanitized() && name.ends_with("SAN_OPTIONS"));
    }
}

// The converters that a reader's libraries ask for once confined still convert: a Windows-1251
// text (a Jet 3 bank's code page), a UTF-16 one (.xls, Jet 4).
TEST(Confinement, TheLibrariesConvertersAreLoadedBeforehand) {
    const Ran ran = runProbe({"confined", "convert:CP1251", "convert:UTF-16LE"});
    ASSERT_TRUE(ran.status);
    const auto lines = linesOf(ran.output);
    ASSERT_EQ(lines.size(), 3u) << ran.output;
    EXPECT_EQ(lines[1], "convert: \xD0\x90");  // Cyrillic capital A
    // A lone byte is half a UTF-16 character: the converter is there, and says so.
    EXPECT_EQ(lines[2], "convert: refused (Invalid argument)");
}

// A reader whose program dies, killed at once, dies with it.
TEST(Confinement, AReaderDoesNotOutliveTheProgramThatStartedIt) {
    // The program: a probe that starts a confined probe in the sandbox and relays its answer.
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {KELVORAN_SANDBOX_PROBE, "relay", "confined", "pid-then-spin"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t program = -1;
    ASSERT_EQ(posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buffer[256];
    while (said.find('\n', said.find("pid ")) == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    const pid_t reader = pidIn(said);
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::close(out[0]);
    ASSERT_GT(reader, 0) << said;
    EXPECT_TRUE(goneWithin(reader, 5s)) << "the reader " << reader << " outlived its program";
    if (!gone(reader)) ::kill(reader, SIGKILL);
}

// A step a reader could not take is said on its standard error, which reaches the program's own
// only while KELVORAN_DEBUG is set: the readers' debug output.
TEST(Confinement, AStepNotTakenIsSaidInTheDebugOutput) {
    const std::string said = "confinement: the converters from CP720 are not installed\n";
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        if (debug) ::setenv("KELVORAN_DEBUG", "1", 1);
        const auto ran =
            kelvoran::test::runProcessApart(KELVORAN_SANDBOX_PROBE, {"relay", "confined-missing-converter"});
        ::unsetenv("KELVORAN_DEBUG");
        EXPECT_EQ(ran.exitCode, 0) << ran.errors;
        EXPECT_TRUE(ran.output.ends_with("\n")) << "the reader went on after the step it could not take";
        EXPECT_EQ(ran.errors.find(said) != std::string::npos, debug) << ran.errors;
    }
}
