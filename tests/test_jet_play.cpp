// SPDX-License-Identifier: GPL-3.0-or-later
// Whole quizzes on Access banks and on their SQLite twins: the same screens from start to score card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Quiz.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = KELVORAN_MDB_FIXTURES;

class JetPlay : public kelvoran::test::QuizTest {
protected:
    // Every element's caption and visibility, one line each.
    std::string screen() const {
        std::string out;
        for (const auto& e : quiz->elements())
            out += std::string(e->name()) + (e->visible() ? " = " : " (hidden) = ") + e->caption() + "\n";
        return out;
    }

    // Plays one quiz on the fixture `name` with a fixed seed: the screens after every step.
    std::vector<std::string> playOn(const std::string& name) {
        const fs::path copy = dir.path() / name;
        fs::copy_file(kFixtures / name, copy, fs::copy_options::overwrite_existing);
        // The same seeds at the same moments of every quiz, though the virtual clock runs on.
        app.setSeedBase(20261222 - static_cast<std::uint64_t>(app.now().count()));
        const std::size_t errorsBefore = app.errors().size();
        open(copy.string());
        std::vector<std::string> screens{screen()};
        for (int q = 0; q < 10; ++q) {
            answer(q % 3 != 1);
            screens.push_back(screen());
            app.advance(std::chrono::milliseconds(1000));
            screens.push_back(screen());
        }
        app.advance(std::chrono::milliseconds(3000));
        screens.push_back(screen());
        for (std::size_t i = errorsBefore; i < app.errors().size(); ++i) screens.push_back("error: " + app.errors()[i]);
        quiz.reset();
        credits.reset();
        return screens;
    }
};

TEST_F(JetPlay, AnAccessBankPlaysAsItsSqliteTwin) {
    struct Case {
        const char* name;
        bool jet3;
    };
    for (const Case& c : {Case{"sample12", true}, Case{"nulls", true}, Case{"memo", true}, Case{"unicode", false},
                          Case{"types", true}, Case{"textcorrect", true}}) {
        SCOPED_TRACE(c.name);
        const auto sqlite = playOn(std::string(c.name) + ".sqlite");
        ASSERT_EQ(sqlite.size(), 22u) << "the SQLite bank gave errors";
        EXPECT_EQ(playOn(std::string(c.name) + "_jet4.mdb"), sqlite);
        if (c.jet3) {
            EXPECT_EQ(playOn(std::string(c.name) + "_jet3.mdb"), sqlite);
        }
    }
}

TEST_F(JetPlay, ABankWithoutQaOrWithNoRowsShowsTheMessageAndStaysBlank) {
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {{"noqa_jet4.mdb", "there is no table or view \"QA\""},
                 {"empty_jet4.mdb", "the table or view \"QA\" holds no questions"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto screens = playOn(c.file);
        ASSERT_FALSE(screens.empty());
        EXPECT_EQ(screens.back(),
                  "error: Cannot open the question bank \"" + (dir.path() / c.file).string() + "\": " + c.reason + ".");
        EXPECT_NE(screens.front().find("lblCorrect (hidden) = Label3\n"), std::string::npos) << screens.front();
    }
}

}  // namespace
