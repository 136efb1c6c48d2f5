// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-access-reader: reads what the program asks of an Access bank and writes the rows on
// its standard output. A program of its own, so that libmdb runs in a fresh process of one thread
// that the quiz survives whatever a file does to it.
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "readers/Sandbox.h"
#include "readers/access/JetRead.h"

int main(int argc, char** argv) {
    using namespace kelvoran::readers;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto request = requestFrom(args);
    if (!request) return 2;
    confineThisProcess(request->maxMemory);
    try {
        constexpr std::size_t kChunk = std::size_t{1} << 16;
        std::string out;
        out.reserve(2 * kChunk);
        bool written = true;
        const JetSummary summary = readJet(*request, [&](Row&& row) {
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
