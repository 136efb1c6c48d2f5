// SPDX-License-Identifier: GPL-3.0-or-later
// How a fuzz target reports a wrong result: it says what on standard error and aborts, which the
// fuzzer and the replay both take for a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kelvoran::fuzz {

[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace kelvoran::fuzz
