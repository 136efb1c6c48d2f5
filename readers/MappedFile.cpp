// SPDX-License-Identifier: GPL-3.0-or-later
// An open file's bytes, mapped read-only.
#include "readers/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace kelvoran::readers {

std::optional<MappedFile> MappedFile::of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) return MappedFile(nullptr, 0);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) return std::nullopt;
    return MappedFile(data, size);
}

MappedFile::~MappedFile() {
    if (m_data != nullptr) ::munmap(m_data, m_size);
}

}  // namespace kelvoran::readers
