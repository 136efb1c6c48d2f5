// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes held as a file in memory.
#include "readers/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace kelvoran::readers {

std::optional<MemoryFile> MemoryFile::holding(std::string_view bytes) {
    const int fd = ::memfd_create("kelvoran-input", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return std::nullopt;
    MemoryFile file(fd);
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return std::nullopt;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // Sealed: whoever it is handed to can read it and change nothing.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return std::nullopt;
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    return file;
}

MemoryFile::~MemoryFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string MemoryFile::path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

}  // namespace kelvoran::readers
