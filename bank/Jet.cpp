// SPDX-License-Identifier: GPL-3.0-or-later
// Access banks: not read by this build yet.
#include "bank/Jet.h"

namespace kelvoran::bank {

std::expected<std::unique_ptr<toolkit::RecordSource>, toolkit::DataError> openJet(const std::string& path,
                                                                                  const std::string&,
                                                                                  const std::vector<std::string>&) {
    return std::unexpected(
        toolkit::DataError{path, "the file is an Access database, which this program cannot read yet"});
}

}  // namespace kelvoran::bank
