// SPDX-License-Identifier: GPL-3.0-or-later
// The Access reader's work: what one request reads of a bank, with libmdb.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "readers/access/JetWire.h"

namespace kelvoran::readers {

// The encodings libmdb converts a bank's texts from, by the version on its first page: UTF-16 for
// Jet 4 and later, a Jet 3 bank's code page (Windows' ANSI code page of its sort order) else.
std::span<const char* const> jetEncodings(std::string_view bank);

inline constexpr const char* kAceUnreadable =
    "the file is an Access 2007 or later database (ACE), which this program cannot read";

// Reads the rows `request` asks for of the bank whose bytes are `bank` (its file mapped: libmdb
// is given no path), handing each to `emit` as soon as it is known, and says how the read ended. libmdb was not made
// for hostile files: this runs in the reader program, whose crash or hang the program survives (readers/Sandbox.h), or
// in a fuzzer that must see its faults.
JetSummary readJet(const JetRequest& request, std::string_view bank, const std::function<void(Row&&)>& emit);

}  // namespace kelvoran::readers
