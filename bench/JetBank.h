// SPDX-License-Identifier: GPL-3.0-or-later
// Large Access banks for the benchmarks, made from a fixture by repeating its table's data pages.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace kelvoran::bench {

// Writes a copy of the Jet 4 bank `fixture` whose table QA holds `rows` rows: its own rows over
// and over, and gives its path; the caller removes it. The table's data pages are repeated at the
// end of the file and the rows past `rows` on the last page marked deleted. The table (page 5)
// keeps its page usage as an inline bitmap too small for that; the copy points it at a bitmap
// page of its own, which can name every page of a file of up to 128 MB.
inline std::string makeJetBank(const std::string& fixture, long long rows, const std::string& tag) {
    constexpr std::size_t kPage = 4096;
    constexpr std::uint32_t kTable = 5;
    std::ifstream in(fixture, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() % kPage != 0 || bytes.size() < 8 * kPage || bytes[0x14] != 1)
        throw std::runtime_error("not the Jet 4 fixture: " + fixture);
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };

    const std::size_t pages = bytes.size() / kPage;
    std::vector<std::uint32_t> data;
    for (std::uint32_t p = 0; p < pages; ++p)
        if (bytes[p * kPage] == 1 && u32(p * kPage + 4) == kTable) data.push_back(p);

    // The fixture's pages first, then repeats of them at the end, until there are rows enough.
    std::vector<std::uint32_t> used;
    long long have = 0;
    for (std::size_t i = 0; have < rows; ++i) {
        if (data.empty()) throw std::runtime_error("no rows in " + fixture);
        std::uint32_t p = data[i % data.size()];
        if (i >= data.size()) {
            bytes.append(bytes, p * kPage, kPage);
            p = static_cast<std::uint32_t>(bytes.size() / kPage - 1);
        }
        used.push_back(p);
        const std::uint32_t count = u16(p * kPage + 12);
        for (std::uint32_t r = 0; r < count; ++r, ++have) {
            if (have < rows) continue;
            const std::size_t at = p * kPage + 14 + 2 * r;
            const std::uint32_t marked = u16(at) | 0x4000;  // deleted
            bytes[at] = static_cast<char>(marked & 0xff);
            bytes[at + 1] = static_cast<char>(marked >> 8);
        }
    }
    // The bitmap page: a type-5 page whose bit n says page n is the table's.
    const auto mapPage = static_cast<std::uint32_t>(bytes.size() / kPage);
    std::string map(kPage, '\0');
    map[0] = 5;
    map[1] = 1;
    for (std::uint32_t p : used) {
        if (p / 8 + 4 >= kPage) throw std::runtime_error("too many pages for one bitmap page");
        map[4 + p / 8] = static_cast<char>(map[4 + p / 8] | (1 << (p % 8)));
    }
    bytes += map;

    // The table's usage-map row, found through the table definition, becomes a list of bitmap pages.
    const std::uint32_t usage = u32(kTable * kPage + 55);
    const std::uint32_t row = usage & 0xff;
    const std::size_t page = (usage >> 8) * kPage;
    const std::uint32_t start = u16(page + 14 + 2 * row) & 0x1fff;
    const std::uint32_t end = row == 0 ? kPage : u16(page + 14 + 2 * (row - 1)) & 0x1fff;
    if (end - start < 5) throw std::runtime_error("no room for the usage map");
    bytes.replace(page + start, end - start, std::string(end - start, '\0'));
    bytes[page + start] = 1;
    put32(bytes, page + start + 1, mapPage);
    put32(bytes, kTable * kPage + 16, static_cast<std::uint32_t>(rows));

    const auto path =
        (std::filesystem::temp_directory_path() / ("kelvoran-bench-" + tag + "-" + std::to_string(getpid()) + ".mdb"))
            .string();
    if (!test::writeFile(path, bytes)) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace kelvoran::bench
