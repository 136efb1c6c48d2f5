// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the strict reader of right answers, in several regional formats, against the
// correctly rounded value. The first byte chooses the format, the rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/Oracle.h"
#include "quiz/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::array<kelvoran::toolkit::NumberFormat, 6> formats{{
        {".", ","},
        {",", "."},
        {",", "\u00a0"},  // a no-break space, as French and others group
        {".", ""},
        {".", "'"},
        {"", ""},  // no decimal point given: "." stands in
    }};
    const auto& format = formats[data[0] % formats.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    using namespace kelvoran::fuzz;
    const auto plain = strictCopy(text, format.decimalPoint, format.groupSeparator);
    const std::optional<double> want = plain ? std::optional(correctlyRounded(*plain)) : std::nullopt;
    expectSame(kelvoran::quiz::strictNumber(text, format), want, text);
    return 0;
}
