// SPDX-License-Identifier: GPL-3.0-or-later
// Reading WAV files: the one judge of whether a sound file can be played, and its samples.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kelvoran::toolkit {

// How the samples are stored, little-endian and interleaved.
enum class SampleEncoding { U8, S16, S24, S32, F32 };

struct WavFormat {
    SampleEncoding encoding = SampleEncoding::S16;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint32_t frameBytes() const;
};

// Where the samples of a WAV file lie: whole frames only, never past the end of the file.
struct WavLayout {
    WavFormat format;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataBytes = 0;
};

// A sound read whole.
struct WavSound {
    WavFormat format;
    std::string samples;
};

// Reads a whole sound, from a file or from bytes in memory. Accepts PCM of 8, 16, 24 or 32 bits
// and 32-bit floating point, 1 to 8 channels at 1 Hz to 384 kHz, with at least one frame of
// samples; everything else, and a chunk cut off by the end of the file, is an error that says
// why (after the path, for a file).
std::expected<WavSound, std::string> decodeWav(std::string_view bytes);
std::expected<WavSound, std::string> loadWav(const std::string& path);

}  // namespace kelvoran::toolkit
