// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program with its standard output and error captured through one pipe, or two.
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kelvoran::test {

namespace {

// Reads both pipes to their ends, in whatever order the program writes them.
void drain(int outFd, std::string& out, int errFd, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = errFd >= 0 ? 2 : 1;
    char buffer[4096];
    while (open > 0) {
        if (::poll(fds, errFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Runs the program; with `separateErrors` its standard error goes to `errors`.
ProcessStreams run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& standardInput, bool separateErrors) {
    ProcessStreams result;
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (::pipe(outPipe) != 0 || (separateErrors && ::pipe(errPipe) != 0)) {
        result.output = "cannot make a pipe";
        return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, standardInput.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (separateErrors) {
        posix_spawn_file_actions_addclose(&actions, errPipe[0]);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, errPipe[1]);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, outPipe[1]);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    if (errPipe[1] >= 0) ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        if (errPipe[0] >= 0) ::close(errPipe[0]);
        result.output = "cannot run " + program;
        return result;
    }
    drain(outPipe[0], result.output, errPipe[0], result.errors);
    ::close(outPipe[0]);
    if (errPipe[0] >= 0) ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments) {
    const ProcessStreams r = run(program, arguments, "/dev/null", false);
    return {r.exitCode, r.output};
}

ProcessStreams runProcessApart(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& standardInput) {
    return run(program, arguments, standardInput, true);
}

}  // namespace kelvoran::test
