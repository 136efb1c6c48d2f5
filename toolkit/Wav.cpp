// SPDX-License-Identifier: GPL-3.0-or-later
// Walking a WAV file's chunks to its format and samples, with a reason for every refusal.
#include "toolkit/Wav.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace kelvoran::toolkit {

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

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

std::expected<WavFormat, std::string> formatOf(const char* fmt, std::uint32_t size) {
    std::uint16_t tag = le16(fmt);
    const std::uint16_t channels = le16(fmt + 2);
    const std::uint32_t rate = le32(fmt + 4);
    const std::uint16_t bits = le16(fmt + 14);
    if (tag == kExtensible) {
        // The real tag is the first two bytes of the sub-format's GUID.
        if (size < 40) return std::unexpected("its extended format chunk is too short");
        tag = le16(fmt + 24);
    }
    if (channels == 0 || channels > 8) return std::unexpected("it has " + std::to_string(channels) + " channels");
    if (rate == 0 || rate > 384000) return std::unexpected("its sample rate is " + std::to_string(rate) + " Hz");
    WavFormat format{.channels = channels, .rate = rate};
    if (tag == kPcm && bits == 8)
        format.encoding = SampleEncoding::U8;
    else if (tag == kPcm && bits == 16)
        format.encoding = SampleEncoding::S16;
    else if (tag == kPcm && bits == 24)
        format.encoding = SampleEncoding::S24;
    else if (tag == kPcm && bits == 32)
        format.encoding = SampleEncoding::S32;
    else if (tag == kFloat && bits == 32)
        format.encoding = SampleEncoding::F32;
    else
        return std::unexpected("its samples are of a kind not played (format " + std::to_string(tag) + ", " +
                               std::to_string(bits) + " bits)");
    return format;
}

}  // namespace

std::uint32_t WavFormat::frameBytes() const {
    switch (encoding) {
        case SampleEncoding::U8:
            return channels;
        case SampleEncoding::S16:
            return 2u * channels;
        case SampleEncoding::S24:
            return 3u * channels;
        case SampleEncoding::S32:
        case SampleEncoding::F32:
            return 4u * channels;
    }
    return channels;
}

namespace {

// Reads `count` bytes at `at` into `to`; false when the source has fewer there.
using ReadAt = std::function<bool(std::uint64_t at, char* to, std::size_t count)>;

std::expected<WavLayout, std::string> walk(const ReadAt& readAt, std::uint64_t size) {
    std::array<char, 12> riff{};
    if (!readAt(0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return std::unexpected("it is not a WAV file");

    std::optional<WavFormat> format;
    std::uint64_t at = riff.size();
    // A real sound has a handful of chunks; the bound keeps a hostile file from keeping us here.
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::array<char, 8> header{};
        if (!readAt(at, header.data(), header.size())) return std::unexpected("it ends before its samples");
        at += header.size();
        const std::uint32_t chunkSize = le32(header.data() + 4);
        if (at + chunkSize > size) return std::unexpected("it is cut off");
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<char, 40> fmt{};
            if (chunkSize < 16) return std::unexpected("its format chunk is too short");
            const std::uint32_t wanted = std::min<std::uint32_t>(chunkSize, fmt.size());
            if (!readAt(at, fmt.data(), wanted)) return std::unexpected("it is cut off");
            auto read = formatOf(fmt.data(), wanted);
            if (!read) return std::unexpected(read.error());
            format = *read;
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            if (!format) return std::unexpected("its samples come before their format");
            const std::uint32_t whole = chunkSize - chunkSize % format->frameBytes();
            if (whole == 0) return std::unexpected("it holds no sound");
            return WavLayout{.format = *format, .dataOffset = at, .dataBytes = whole};
        }
        at += chunkSize + (chunkSize & 1);
    }
    return std::unexpected("it has too many chunks");
}

ReadAt fromMemory(std::string_view bytes) {
    return [bytes](std::uint64_t at, char* to, std::size_t count) {
        if (at > bytes.size() || count > bytes.size() - at) return false;
        std::memcpy(to, bytes.data() + at, count);
        return true;
    };
}

// C streams, not iostreams: iostreams would set up the C++ locales, about 0.4 MiB of the
// program's memory, for the few bytes read here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

ReadAt fromFile(std::FILE* file) {
    return [file](std::uint64_t at, char* to, std::size_t count) {
        return ::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(to, 1, count, file) == count;
    };
}

// A WAV file opened once, with its layout read; errors name the path.
struct OpenWav {
    File file;
    WavLayout layout;
};

std::expected<OpenWav, std::string> openWav(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::unexpected(path + ": it is a folder");
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::unexpected(path + ": " + error.message());
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::unexpected(path + ": it cannot be opened");
    auto layout = walk(fromFile(file.get()), size);
    if (!layout) return std::unexpected(path + ": " + layout.error());
    return OpenWav{std::move(file), *layout};
}

}  // namespace

std::expected<WavSound, std::string> decodeWav(std::string_view bytes) {
    auto layout = walk(fromMemory(bytes), bytes.size());
    if (!layout) return std::unexpected(layout.error());
    return WavSound{layout->format, std::string(bytes.substr(layout->dataOffset, layout->dataBytes))};
}

std::expected<WavSound, std::string> loadWav(const std::string& path) {
    auto open = openWav(path);
    if (!open) return std::unexpected(open.error());
    WavSound sound{open->layout.format, std::string(open->layout.dataBytes, '\0')};
    if (!fromFile(open->file.get())(open->layout.dataOffset, sound.samples.data(), sound.samples.size()))
        return std::unexpected(path + ": it cannot be read");
    return sound;
}

}  // namespace kelvoran::toolkit
