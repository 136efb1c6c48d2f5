// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the program's command line and of where it looks for the bank when given none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/Fixtures.h"

namespace kelvoran::app {
namespace {

namespace fs = std::filesystem;
using Action = Command::Action;

struct LineCase {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::string> bank;  // Play only
    std::string error;                // UsageError: a part of the message
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase kLines[] = {
    {"nothing_plays_the_default", {}, Action::Play, std::nullopt, ""},
    {"one_bank", {"history.sqlite"}, Action::Play, "history.sqlite", ""},
    {"short_help", {"-h"}, Action::Help, std::nullopt, ""},
    {"long_help", {"--help"}, Action::Help, std::nullopt, ""},
    {"help_after_a_bank", {"a.sqlite", "--help"}, Action::Help, std::nullopt, ""},
    {"help_wins_over_a_mistake", {"-reverse", "--help"}, Action::Help, std::nullopt, ""},
    {"version", {"--version"}, Action::Version, std::nullopt, ""},
    {"version_with_a_bank", {"--version", "a.sqlite"}, Action::Version, std::nullopt, ""},
    // Qt's own options are not the program's: refused, never taken as Qt's nor dropped.
    {"qt_reverse_is_unknown", {"-reverse"}, Action::UsageError, std::nullopt, "'-reverse'"},
    {"qt_platform_is_unknown", {"-platform", "offscreen"}, Action::UsageError, std::nullopt, "'-platform'"},
    {"unknown_long_option", {"--fullscreen"}, Action::UsageError, std::nullopt, "'--fullscreen'"},
    {"unknown_option_after_a_bank", {"a.sqlite", "-x"}, Action::UsageError, std::nullopt, "'-x'"},
    {"a_mistake_beats_version", {"-x", "--version"}, Action::UsageError, std::nullopt, "'-x'"},
    {"two_banks", {"a.sqlite", "b.sqlite"}, Action::UsageError, std::nullopt, "more than one"},
    {"no_abbreviations", {"--hel"}, Action::UsageError, std::nullopt, "'--hel'"},
    {"no_value_glued_on", {"--help=yes"}, Action::UsageError, std::nullopt, "'--help=yes'"},
    // "--" ends the options: what follows is a file name, whatever it looks like.
    {"double_dash_then_dash_name", {"--", "-x"}, Action::Play, "-x", ""},
    {"double_dash_then_help_name", {"--", "--help"}, Action::Play, "--help", ""},
    {"double_dash_then_double_dash", {"--", "--"}, Action::Play, "--", ""},
    {"double_dash_alone", {"--"}, Action::Play, std::nullopt, ""},
    {"options_before_double_dash", {"--version", "--", "-x"}, Action::Version, std::nullopt, ""},
    {"bank_then_double_dash", {"a.sqlite", "--"}, Action::Play, "a.sqlite", ""},
    {"two_banks_across_double_dash", {"a.sqlite", "--", "-x"}, Action::UsageError, std::nullopt, "more than one"},
    {"lone_dash_is_a_name", {"-"}, Action::Play, "-", ""},
    // An empty name is a bank that cannot be opened, and says so; it is not the default bank.
    {"empty_argument_is_a_name", {""}, Action::Play, "", ""},
};

class CommandLineTable : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, ReadsAsExpected) {
    const LineCase& c = GetParam();
    const Command command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.bank, c.bank);
    if (c.action == Action::UsageError) {
        EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
    } else {
        EXPECT_EQ(command.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTable, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(CommandLineTexts, HelpStartsWithTheUsageAndNamesEveryOption) {
    const std::string help = helpText();
    EXPECT_EQ(help.rfind(usageText(), 0), 0u);
    for (const char* option : {"-h, --help", "--version", "--  "}) EXPECT_NE(help.find(option), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
    EXPECT_EQ(versionText(), "kelvoran " KELVORAN_VERSION "\n");
}

constexpr std::string_view kInstalled = "../../share/kelvoran/Quiz.sqlite";

class DefaultBank : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program());
        fs::create_directories(installed().parent_path());
        std::ofstream(installed()) << "bank";
    }
    fs::path program(const fs::path& root) const { return root / "lib" / "kelvoran"; }
    fs::path program() const { return program(m_root); }
    fs::path installed(const fs::path& root) const { return root / "share" / "kelvoran" / "Quiz.sqlite"; }
    fs::path installed() const { return installed(m_root); }

    test::TempDir m_dir;
    fs::path m_root = m_dir.path() / "prefix";
};

TEST_F(DefaultBank, AnInstallFindsTheBankRelativeToTheProgram) {
    EXPECT_EQ(defaultBank(program().string(), kInstalled), installed().string());
}

TEST_F(DefaultBank, TheBankBesideTheProgramComesFirstAsInTheBuildFolder) {
    std::ofstream(program() / "Quiz.sqlite") << "build";
    EXPECT_EQ(defaultBank(program().string(), kInstalled), (program() / "Quiz.sqlite").string());
}

TEST_F(DefaultBank, AFolderNamedLikeTheBankBesideTheProgramIsNotTaken) {
    fs::create_directories(program() / "Quiz.sqlite");
    EXPECT_EQ(defaultBank(program().string(), kInstalled), installed().string());
}

TEST_F(DefaultBank, AMissingBankIsNamedWhereTheInstallWouldHaveIt) {
    fs::remove(installed());
    EXPECT_EQ(defaultBank(program().string(), kInstalled), installed().string());
}

TEST_F(DefaultBank, MovingTheWholeTreeMovesTheBankWithIt) {
    const fs::path moved = m_dir.path() / "moved" / "elsewhere";
    fs::create_directories(moved.parent_path());
    fs::rename(m_root, moved);
    EXPECT_EQ(defaultBank(program(moved).string(), kInstalled), installed(moved).string());
}

}  // namespace
}  // namespace kelvoran::app
