// SPDX-License-Identifier: GPL-3.0-or-later
// A program that misbehaves on request, for the sandbox's tests: sandbox-probe MODE.
//   echo TEXT...   writes its arguments, each ended by a NUL byte, and what files it has open
//   abort | segfault | fail | hang | flood | memory
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "readers/Sandbox.h"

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
        kelvoran::readers::confineThisProcess(std::size_t{64} << 20);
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
    return 2;
}
