// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the lenient reader of question numbers against the correctly rounded value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/Oracle.h"
#include "quiz/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace kelvoran::fuzz;
    expectSame(kelvoran::quiz::TextValue(text), correctlyRounded(lenientCopy(text)), text);
    return 0;
}
