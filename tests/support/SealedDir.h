// SPDX-License-Identifier: GPL-3.0-or-later
// A test fixture around a fresh directory that a test can seal against any change.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/Fixtures.h"

namespace kelvoran::test {

// A fresh directory per test; a test that calls seal() is checked at its end to have left every
// file in it byte for byte as it was, with none added or removed.
class SealedDir : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_sealed) {
            EXPECT_EQ(contents(), *m_sealed) << "the directory beside the bank changed";
        }
        // A test may have taken the permissions the removal needs.
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }

    void seal() { m_sealed = contents(); }
    std::map<std::string, std::string> contents() const { return directoryContents(dir); }

private:
    TempDir m_temp;

protected:
    const std::filesystem::path& dir = m_temp.path();

private:
    std::optional<std::map<std::string, std::string>> m_sealed;
};

}  // namespace kelvoran::test
