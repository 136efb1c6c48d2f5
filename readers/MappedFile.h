// SPDX-License-Identifier: GPL-3.0-or-later
// An open file's bytes, mapped read-only: how a reader given its input as an open file hands it
// to a library that reads from memory.
#pragma once

#include <optional>
#include <string_view>

namespace kelvoran::readers {

class MappedFile {
public:
    // The whole of the regular file open as `fd`, mapped privately and read-only (the file is
    // never written); none when it cannot be mapped. An empty file maps to no bytes.
    static std::optional<MappedFile> of(int fd);
    MappedFile(MappedFile&& other) noexcept : m_data(other.m_data), m_size(other.m_size) { other.m_data = nullptr; }
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    MappedFile(void* data, std::size_t size) : m_data(data), m_size(size) {}
    void* m_data;
    std::size_t m_size;
};

}  // namespace kelvoran::readers
