// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's sound output: made ready after the first show, the alert for a file it cannot play.
#include <string>

#include "tests/qt/Backend.h"
#include "tests/support/Fixtures.h"
#include "toolkit/qt/QtSound.h"

namespace kelvoran::test {
namespace {

using kelvoran::toolkit::qt::QtSound;

TEST_F(QtBackend, SoundGetsReadyOnlyAfterTheFirstShow) {
    form.load();
    QTest::qWait(20);
    EXPECT_EQ(app.qtSound().effectCount(), 0);
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.qtSound().effectCount() > 0; }, 2000));
    EXPECT_EQ(&app.sound(), &app.qtSound());
}

TEST(QtSoundTest, AFileThatCannotBePlayedSoundsTheAlertInstead) {
    TempDir dir;
    const std::string good = dir.file("good.wav");
    const std::string text = dir.file("notes.wav");
    // A tenth of a second of 16-bit mono silence.
    writeFile(good, wavBytes({.rate = 22050, .bits = 16}, std::string(2 * 2205, '\0')));
    writeFile(text, "this is not a sound\n");

    QtSound sound;
    EXPECT_EQ(sound.effectCount(), 0);
    const struct {
        std::string path;
        int alerts;
    } cases[] = {{good, 0}, {dir.file("missing.wav"), 1}, {text, 1}};
    for (const auto& c : cases) {
        const int before = sound.alertCount();
        sound.play(c.path);
        QTest::qWait(150);
        EXPECT_EQ(sound.alertCount() - before, c.alerts) << c.path;
    }
    // Each file keeps two effects, played in turn; the alert has its own two.
    sound.play(good);
    sound.play(good);
    EXPECT_EQ(sound.effectCount(), 8);
}

TEST(QtSoundTest, AMissingAlertIsSilentAndSoundsOnce) {
    // A fresh path: Qt's sample cache may keep an earlier failure of the same file to itself.
    TempDir dir;
    QtSound sound;
    sound.alert();
    sound.play(dir.file("missing.wav"));
    QTest::qWait(150);
    EXPECT_EQ(sound.alertCount(), 2);
}

}  // namespace
}  // namespace kelvoran::test
