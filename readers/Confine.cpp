// SPDX-License-Identifier: GPL-3.0-or-later
// A reader program confining itself: its parent, rlimits, converters, Landlock, seccomp.
#include "readers/Confine.h"

#include <fcntl.h>
#include <iconv.h>
#include <linux/landlock.h>
#include <poll.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "readers/Sandbox.h"

namespace kelvoran::readers {

namespace {

// The CPU time a reader may use: twice the deadline the program gives it, so that a reader whose
// program died without killing it still ends soon, and a read the deadline allows is never cut.
constexpr rlim_t kCpuSeconds = 10 * kSandboxSlowdown;
// Standard input, output and error, its input, a second descriptor of it that a library reads
// through, and a few to spare.
constexpr rlim_t kOpenFiles = 16;

void note(Confinement& c, std::string line) {
    const std::string said = "confinement: " + line + "\n";
    (void)!::write(STDERR_FILENO, said.data(), said.size());
    c.notes.push_back(std::move(line));
}

// Dies with the program that started it. That program may have died before this line: its
// answer's pipe has no reader then, or another process has adopted this one.
void dieWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    const bool orphaned = ::getppid() != parent || (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0);
    if (orphaned) ::_exit(1);
}

void limit(Confinement& c, int resource, rlim_t soft, rlim_t hard, const char* what) {
    const rlimit l{soft, hard};
    if (::setrlimit(resource, &l) != 0)
        note(c, std::string("the limit on ") + what + " is not set: " + std::strerror(errno));
}

void setLimits(Confinement& c, std::size_t maxMemory) {
    if (maxMemory > 0 && !sanitized()) limit(c, RLIMIT_AS, maxMemory, maxMemory, "memory");
    limit(c, RLIMIT_CORE, 0, 0, "core files");
    limit(c, RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1, "CPU time");
    // No file is written: a write to one fails. Where the answer or the debug output is itself
    // a file (a reader run by hand), the limit would stop them instead.
    const auto isFile = [](int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    };
    if (isFile(STDOUT_FILENO) || isFile(STDERR_FILENO))
        note(c, "the limit on the size of files written is not set: the output is a file");
    else
        limit(c, RLIMIT_FSIZE, 0, 0, "the size of files written");
    limit(c, RLIMIT_NOFILE, kOpenFiles, kOpenFiles, "open files");
    limit(c, RLIMIT_NPROC, 0, 0, "processes");
}

// Most of iconv's converters are modules it loads from files, which the confined reader cannot
// open: one converter from each encoding its libraries will ask for is opened beforehand and
// kept, which keeps its module loaded for the libraries' own.
void loadConverters(Confinement& c, std::span<const char* const> encodings) {
    // Kept for the life of the process, and reachable for LeakSanitizer.
    static std::vector<iconv_t> kept;
    std::string missing;
    for (const char* encoding : encodings) {
        // To the C library's own wide characters: a conversion of one step, which holds no buffer
        // of its own (one to UTF-8 holds 32 KiB).
        const iconv_t converter = ::iconv_open("WCHAR_T", encoding);
        if (converter == reinterpret_cast<iconv_t>(-1))
            missing += std::string(" ") + encoding;
        else
            kept.push_back(converter);
    }
    if (!missing.empty()) note(c, "the converters from" + missing + " are not installed");
}

// Landlock's interface as the kernel gives it, for kernels newer than the system's header.
constexpr std::uint64_t kFsRightsV1 = (1ULL << 13) - 1;       // execute .. make a symbolic link
constexpr std::uint64_t kFsRefer = 1ULL << 13;                // ABI 2
constexpr std::uint64_t kFsTruncate = 1ULL << 14;             // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;             // ABI 5
constexpr std::uint64_t kNetTcp = (1ULL << 0) | (1ULL << 1);  // ABI 4: bind and connect
constexpr std::uint64_t kScopes = (1ULL << 0) | (1ULL << 1);  // ABI 6: abstract sockets, signals
struct LandlockRuleset {
    std::uint64_t fs = 0;
    std::uint64_t net = 0;
    std::uint64_t scoped = 0;
};

bool landlock(Confinement& c) {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        note(c, std::string("Landlock is not available: ") + std::strerror(errno));
        return false;
    }
    LandlockRuleset rules;
    std::size_t size = sizeof rules.fs;
    rules.fs = kFsRightsV1 | (abi >= 2 ? kFsRefer : 0) | (abi >= 3 ? kFsTruncate : 0) | (abi >= 5 ? kFsIoctlDev : 0);
    if (abi >= 4) {
        rules.net = kNetTcp;
        size = offsetof(LandlockRuleset, scoped);
    }
    if (abi >= 6) {
        rules.scoped = kScopes;
        size = sizeof rules;
    }
    // No rule is added: every path is denied.
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &rules, size, 0));
    if (ruleset < 0) {
        note(c, std::string("Landlock refused the ruleset: ") + std::strerror(errno));
        return false;
    }
    const bool done = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    if (!done) note(c, std::string("Landlock is not in force: ") + std::strerror(errno));
    ::close(ruleset);
    return done;
}

// The system calls a confined reader makes: reading and seeking the files it holds, a second
// descriptor of its input for a library's FILE, memory (never executable), writing its answer,
// signals to itself, time, and its end. Every other call fails with EPERM.
bool filter(Confinement& c) {
    scmp_filter_ctx ctx = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (ctx == nullptr) {
        note(c, "the seccomp filter cannot be made");
        return false;
    }
    int failed = 0;
    const auto allow = [&](int call) { failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0); };
    for (const int call : {SCMP_SYS(read),          SCMP_SYS(pread64),      SCMP_SYS(readv),
                           SCMP_SYS(preadv),        SCMP_SYS(write),        SCMP_SYS(writev),
                           SCMP_SYS(lseek),         SCMP_SYS(close),        SCMP_SYS(dup),
                           SCMP_SYS(munmap),        SCMP_SYS(mremap),       SCMP_SYS(brk),
                           SCMP_SYS(madvise),       SCMP_SYS(futex),        SCMP_SYS(sched_yield),
                           SCMP_SYS(getpid),        SCMP_SYS(gettid),       SCMP_SYS(rt_sigprocmask),
                           SCMP_SYS(rt_sigaction),  SCMP_SYS(rt_sigreturn), SCMP_SYS(restart_syscall),
                           SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday), SCMP_SYS(exit),
                           SCMP_SYS(exit_group)})
        allow(call);
    // Memory that is never executable: no code can be brought in.
    for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
        failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // A FILE over a descriptor asks for its flags.
    for (const int command : {F_GETFL, F_GETFD, F_SETFD})
        failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1,
                                     SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(command)));
    // Signals to itself only (abort, raise).
    const auto self = static_cast<scmp_datum_t>(::getpid());
    failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self));
    failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, self));
    // Its limits may be read, never raised.
    failed |= ::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_EQ, 0));
    const bool done = failed == 0 && ::seccomp_load(ctx) == 0;
    if (!done) note(c, "the seccomp filter is not in force");
    ::seccomp_release(ctx);
    return done;
}

// Whether LeakSanitizer checks the process as it ends: it then stops the process's threads with
// clone and ptrace and reads /proc, which neither Landlock nor the filter would let it. The
// sanitizers run with the filter otherwise (AddressSanitizer asks for nothing beyond it once
// started), as the tests do.
bool leakCheckAtExit() {
    if (!sanitized()) return false;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        if (options != nullptr && std::strstr(options, "detect_leaks=0") != nullptr) return false;
    }
    return true;
}

}  // namespace

Confinement confineThisProcess(const ConfineOptions& options) {
    Confinement c;
    dieWithParent(::getppid());
    const bool leakCheck = leakCheckAtExit();
    ::clearenv();
    setLimits(c, options.maxMemory);
    loadConverters(c, options.encodings);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        note(c, std::string("no new privileges cannot be set: ") + std::strerror(errno));
        return c;
    }
    if (leakCheck) {
        note(c, "Landlock and the seccomp filter are not applied: LeakSanitizer checks the process as it ends");
        return c;
    }
    c.landlocked = landlock(c);
    c.filtered = filter(c);
    return c;
}

}  // namespace kelvoran::readers
