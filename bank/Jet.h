// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of Access (Jet) banks.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/RecordSource.h"

namespace kelvoran::bank {

// Opens `path`, known to start like an Access database, read-only.
std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openJet(
    const std::string& path, const std::string& source, const std::vector<std::string>& fields);

}  // namespace kelvoran::bank
