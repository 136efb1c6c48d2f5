// SPDX-License-Identifier: GPL-3.0-or-later
// Building the cue's path, checking the file, and falling back to the alert.
#include "sound/Cues.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kelvoran::sound {

namespace {

std::uint32_t le32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

std::uint16_t le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

}  // namespace

std::string cuePath(std::string_view directory, std::string_view file) {
    std::string path(directory);
    path += '/';
    path += file;
    return path;
}

bool isPlayableWav(const std::string& path) {
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size())) return false;
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return false;

    bool haveFormat = false;
    // Walk the chunks; a real cue has a handful, so a bound on their number keeps a hostile
    // file from keeping us here.
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::array<char, 8> header{};
        if (!in.read(header.data(), header.size())) return false;
        const std::uint32_t size = le32(header.data() + 4);
        // A chunk that runs past the end of the file is a cut-off file. Qt's loader would wait
        // for the missing bytes for ever, and hold the program up when it ends.
        const auto at = static_cast<std::uintmax_t>(in.tellg());
        if (at + size > fileSize) return false;
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            if (size < 16) return false;
            std::array<char, 16> fmt{};
            if (!in.read(fmt.data(), fmt.size())) return false;
            const std::uint16_t tag = le16(fmt.data());
            const std::uint16_t channels = le16(fmt.data() + 2);
            const std::uint32_t rate = le32(fmt.data() + 4);
            const std::uint16_t bits = le16(fmt.data() + 14);
            const bool knownTag = tag == 1 || tag == 3 || tag == 0xFFFE;  // PCM, float, extensible
            if (!knownTag || channels == 0 || rate == 0 || bits == 0 || bits > 32 || bits % 8 != 0) return false;
            haveFormat = true;
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            return haveFormat && size > 0;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) return false;
    }
    return false;
}

void play(toolkit::SoundOutput& output, std::string_view directory, std::string_view file) noexcept {
    try {
        const std::string path = cuePath(directory, file);
        if (isPlayableWav(path))
            output.play(path);
        else
            output.alert();
    } catch (...) {
        // A cue is never worth stopping the quiz for.
    }
}

void correct(toolkit::SoundOutput& output, std::string_view directory) noexcept {
    play(output, directory, "correct.wav");
}
void wrong(toolkit::SoundOutput& output, std::string_view directory) noexcept { play(output, directory, "wrong.wav"); }

}  // namespace kelvoran::sound
