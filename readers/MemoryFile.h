// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes held as a file in memory: for a library that reads only by a path, and for a reader
// program that is handed its input as an open file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran::readers {

class MemoryFile {
public:
    // A memory file (memfd_create, closed on exec) holding `bytes`, at offset 0, sealed against
    // every change; none when the system cannot make one.
    static std::optional<MemoryFile> holding(std::string_view bytes);
    MemoryFile(MemoryFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    MemoryFile& operator=(MemoryFile&&) = delete;
    ~MemoryFile();

    int fd() const { return m_fd; }
    // The file as a path this process may open: /proc/self/fd/N.
    std::string path() const;

private:
    explicit MemoryFile(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace kelvoran::readers
