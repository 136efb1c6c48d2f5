// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in reader that misbehaves on request, for the sandbox's tests: sandbox-probe MODE.
//   echo TEXT...   writes its arguments, each ended by a NUL byte, and what files it has open
//   abort | segfault | fail | hang | flood | memory
//   close-and-sleep     closes its standard output and sleeps
//   leave-a-child       starts a child that sleeps, writes its pid and ends
//   relay MODE...       runs the probe in MODE in the sandbox and writes what it answers
//   confined-missing-converter   confines itself asking for a converter the system lacks
//   confined TRY...     confines itself as a reader does, says which steps are in force
//                       ("filtered landlocked", or "-" for a step not taken), then tries each of:
//     open:PATH  create:PATH  connect:PORT  fork  exec  environment  convert:CODEPAGE  pid-then-spin
//   and writes a line for each: "open: refused", "open: read 6 bytes", ...
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "readers/Confine.h"
#include "readers/Sandbox.h"
#include "readers/xls/XlsRead.h"

extern char** environ;

namespace {

void put(const std::string& s) {
    std::size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, s.data() + at, s.size() - at);
        if (n <= 0) std::exit(3);
        at += static_cast<std::size_t>(n);
    }
}

// The open file descriptors, as "fd:0 fd:1 ...", read from /proc.
std::string openFiles() {
    std::string out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return out;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
        out += "fd:";
        out += e->d_name;
        out += ' ';
    }
    ::closedir(dir);
    return out;
}

std::string refused(const char* what) { return std::string(what) + ": refused (" + std::strerror(errno) + ")\n"; }

// One attempt of a confined reader, said in a line.
std::string attempt(const std::string& what) {
    const auto colon = what.find(':');
    const std::string kind = what.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : what.substr(colon + 1);
    if (kind == "open") {
        const int fd = ::open(arg.c_str(), O_RDONLY);
        if (fd < 0) return refused("open");
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        return "open: read " + std::to_string(n) + " bytes\n";
    }
    if (kind == "create") {
        const int fd = ::open(arg.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return refused("create");
        const ssize_t n = ::write(fd, "escaped", 7);
        ::close(fd);
        return "create: wrote " + std::to_string(n) + " bytes\n";
    }
    if (kind == "connect") {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return refused("socket");
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(arg.c_str())));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        const std::string said = connected ? "connect: connected\n" : refused("connect");
        ::close(s);
        return said;
    }
    if (kind == "fork") {
        const pid_t child = ::fork();
        if (child < 0) return refused("fork");
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return "fork: started a child\n";
    }
    if (kind == "exec") {
        char* const args[] = {const_cast<char*>("/bin/true"), nullptr};
        ::execve("/bin/true", args, environ);
        return refused("exec");
    }
    if (kind == "environment") {
        std::string names;
        for (char** e = environ; e != nullptr && *e != nullptr; ++e)
            names += " " + std::string(*e).substr(0, std::strcspn(*e, "="));
        return "environment:" + names + "\n";
    }
    if (kind == "convert") {
        // A capital A of the code page's own alphabet (0xC0 in Windows-1251 is "А").
        const iconv_t to = ::iconv_open("UTF-8", arg.c_str());
        if (to == reinterpret_cast<iconv_t>(-1)) return refused("convert");
        char in[] = "\xC0";
        char out[8] = {};
        char* from = in;
        char* into = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        const bool converted = ::iconv(to, &from, &inLeft, &into, &outLeft) != static_cast<std::size_t>(-1);
        const std::string said = converted ? "convert: " + std::string(out, into) + "\n" : refused("convert");
        ::iconv_close(to);
        return said;
    }
    if (kind == "pid-then-spin") {
        put("pid " + std::to_string(::getpid()) + "\n");
        // Sleeping is not among what a confined reader may do: it spins until it is stopped.
        for (;;) ::sched_yield();
    }
    return "unknown attempt " + what + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "echo") {
        for (int i = 2; i < argc; ++i) put(std::string(argv[i]) + '\0');
        put(openFiles());
        return 0;
    }
    if (mode == "abort") std::abort();
    if (mode == "segfault") std::raise(SIGSEGV);
    if (mode == "fail") {
        put("a half answer");
        return 1;
    }
    if (mode == "hang")
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (mode == "flood")
        for (;;) put(std::string(65536, 'x'));
    if (mode == "memory") {
        // Under a cap of 64 MiB, a gigabyte cannot be had.
        kelvoran::readers::confineThisProcess({.maxMemory = std::size_t{64} << 20, .encodings = {}});
        std::vector<char> big;
        try {
            big.resize(std::size_t{1} << 30, 'x');
        } catch (const std::bad_alloc&) {
            put("refused");
            return 0;
        }
        put("got it");
        return 0;
    }
    if (mode == "close-and-sleep") {
        ::close(STDOUT_FILENO);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (mode == "leave-a-child") {
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            ::close(STDOUT_FILENO);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        put("pid " + std::to_string(child) + "\n");
        return 0;
    }
    if (mode == "relay") {
        const std::vector<std::string> args(argv + 2, argv + argc);
        const auto ran = kelvoran::readers::runSandboxed(argv[0], args, {.deadline = std::chrono::seconds(60)},
                                                         [](std::string_view bytes) {
                                                             put(std::string(bytes));
                                                             return true;
                                                         });
        return ran ? 0 : 1;
    }
    if (mode == "confined" || mode == "confined-missing-converter") {
        // The encodings of both readers (the .xls reader's hold the Access reader's), or one that
        // the C library does not have, which is a step not taken.
        static constexpr std::array<const char*, 1> kMissing = {"CP720"};
        const auto confinement = kelvoran::readers::confineThisProcess(
            {.encodings = mode == "confined" ? std::span<const char* const>(kelvoran::readers::kXlsEncodings)
                                             : std::span<const char* const>(kMissing)});
        put(std::string(confinement.filtered ? "filtered" : "-") + " " + (confinement.landlocked ? "landlocked" : "-") +
            "\n");
        for (int i = 2; i < argc; ++i) put(attempt(argv[i]));
        return 0;
    }
    return 2;
}
