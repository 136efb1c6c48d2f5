// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes held as a file in memory.
#include "readers/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace kelvoran::readers {

std::optional<MemoryFile> MemoryFile::holding(std::string_view bytes) {
    const int fd = ::memfd_create("kelvoran-input", MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    MemoryFile file(fd);
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return std::nullopt;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    return file;
}

MemoryFile::~MemoryFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string MemoryFile::path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

}  // namespace kelvoran::readers
