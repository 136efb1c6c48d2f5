// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the check that a sound cue is a whole, playable WAV file, on arbitrary bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/Cues.h"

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
    if (!kelvoran::sound::isPlayableWav(file.path)) return 0;
    // Whatever passes has at least the RIFF header, a format chunk and a data chunk's header.
    const bool whole =
        size >= 12 + 8 + 16 + 8 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    if (!whole) {
        std::fprintf(stderr, "%zu bytes without a whole WAV header were taken as playable\n", size);
        std::abort();
    }
    return 0;
}
