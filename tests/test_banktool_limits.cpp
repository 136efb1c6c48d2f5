// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-bank against what a hostile or unlucky input holds: long words, endless inputs, signals,
// a full standard output, long and strange file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::banktool {
namespace {

namespace fs = std::filesystem;

class BankToolLimits : public ::testing::Test {
protected:
    test::ProcessStreams run(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
        return test::runProcessApart(KELVORAN_BANK_TOOL, args, input);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path())) names.insert(e.path().filename().string());
        return names;
    }
    test::TempDir m_dir;
};

// A text bank of two questions whose texts are `question` and, as answer A, `answer`.
std::string twoQuestions(const std::string& question, const std::string& answer) {
    return question + "\n* " + answer + "\n- b\n- c\n- d\n\nSecond?\n* a\n- b\n- c\n- d\n";
}

TEST_F(BankToolLimits, LongWordsAreMeasuredAsFarAsTheWindowShowsThem) {
    // One word of 300,000 letters as the question, another as an answer, and one of many words.
    const std::string word(300'000, 'w');
    std::string words;
    for (int i = 0; i < 60'000; ++i) words += "word ";
    for (const auto& [question, answer] : {std::pair(word, word), std::pair(words, words)}) {
        const std::string bank = write("long.txt", twoQuestions(question + "?", answer));
        const auto r = run({"check", bank});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_NE(r.output.find(bank + ":1: warning: the question needs more than "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("so the window cuts it short with an ellipsis"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(bank + ":2: warning: answer A is more than "), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace kelvoran::banktool
