// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the reader that judges whether a sound cue is a whole, playable WAV file, on arbitrary bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/Wav.h"

namespace {

// One file in memory, rewritten for every input; the check reads it by its path.
struct MemoryFile {
    int fd = memfd_create("cue.wav", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile file;
    if (file.fd < 0 || ftruncate(file.fd, 0) != 0) std::abort();
    if (size > 0 && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const auto fromFile = kelvoran::toolkit::loadWav(file.path);
    const auto fromMemory = kelvoran::toolkit::decodeWav(std::string_view(reinterpret_cast<const char*>(data), size));
    // The file and the same bytes in memory are judged alike, and give the same samples.
    if (fromFile.has_value() != fromMemory.has_value() ||
        (fromFile && (fromFile->samples != fromMemory->samples || fromFile->format.rate != fromMemory->format.rate))) {
        std::fprintf(stderr, "%zu bytes read from a file and from memory differ\n", size);
        std::abort();
    }
    if (!fromFile) return 0;
    // Whatever passes has at least the RIFF header, a format chunk and a data chunk's header.
    const bool whole =
        size >= 12 + 8 + 16 + 8 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    if (!whole) {
        std::fprintf(stderr, "%zu bytes without a whole WAV header were taken as playable\n", size);
        std::abort();
    }
    return 0;
}
