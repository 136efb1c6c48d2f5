// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a whole PulseAudio cookie lies where libpulse looks for one.
#include "toolkit/pulse/Cookie.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kelvoran::toolkit::pulse {

namespace {

// A regular file that opens for reading and holds a cookie's bytes: one libpulse reads as it is.
// A shorter one it would write over.
bool wholeCookie(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(kCookieBytes);
    ::close(fd);
    return whole;
}

bool set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> cookieFileFor(const char* configHome, const char* home) {
    std::vector<std::string> places;
    if (set(configHome))
        places.push_back(std::string(configHome) + "/pulse/cookie");
    else if (set(home))
        places.push_back(std::string(home) + "/.config/pulse/cookie");
    if (set(home)) places.push_back(std::string(home) + "/.pulse-cookie");
    for (const std::string& place : places)
        if (wholeCookie(place)) return std::nullopt;
    return "/dev/zero";
}

std::optional<std::string> cookieFile() {
    const char* home = std::getenv("HOME");
    // Without $HOME, libpulse takes the home of the user's entry, and so does this.
    std::vector<char> buffer;
    passwd entry{};
    passwd* found = nullptr;
    if (!set(home)) {
        buffer.resize(16384);
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
            home = found->pw_dir;
    }
    return cookieFileFor(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace kelvoran::toolkit::pulse
