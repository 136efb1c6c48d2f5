// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-access-reader: reads what the program asks of the Access bank it is given as its file 3
// and writes the rows on its standard output. A program of its own, so that libmdb runs in a
// fresh, confined process of one thread that the quiz survives whatever a file does to it.
// Usage: kelvoran-access-reader ACE SOURCE FIRST LIMIT COUNT MEMORY-CAP FIELD... 3<BANK
#include <unistd.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "readers/Confine.h"
#include "readers/MappedFile.h"
#include "readers/Sandbox.h"
#include "readers/access/JetRead.h"

int main(int argc, char** argv) {
    using namespace kelvoran::readers;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto request = requestFrom(args);
    if (!request) return 2;
    // The bank's bytes, mapped before the reader gives up asking for anything; what cannot be
    // mapped (no regular file) reads as no bank at all.
    const auto bank = MappedFile::of(kInputFile);
    const std::string_view bytes = bank ? bank->bytes() : std::string_view{};
    // The mapping counts in the address space; the cap is on what libmdb allocates.
    confineThisProcess({.maxMemory = request->maxMemory > 0 ? request->maxMemory + bytes.size() : 0,
                        .encodings = jetEncodings(bytes)});
    try {
        constexpr std::size_t kChunk = std::size_t{1} << 16;
        std::string out;
        out.reserve(2 * kChunk);
        bool written = true;
        const JetSummary summary = readJet(*request, bytes, [&](Row&& row) {
            putRow(out, row);
            if (out.size() >= kChunk && written) {
                written = writeAnswer(out);
                out.clear();
            }
        });
        putSummary(out, summary);
        return written && writeAnswer(out) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
