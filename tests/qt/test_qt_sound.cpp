// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's sound output: nothing of it starts before the first window has been painted.
#include "tests/qt/Backend.h"

namespace kelvoran::test {
namespace {

TEST_F(QtBackend, SoundStartsOnlyAfterTheFirstPaint) {
    form.load();
    QTest::qWait(20);
    EXPECT_FALSE(app.pulseSound().started());
    form.show();
    EXPECT_FALSE(app.pulseSound().started());  // the window is not painted yet
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.pulseSound().started(); }, 2000));
    EXPECT_EQ(&app.sound(), &app.pulseSound());
}

}  // namespace
}  // namespace kelvoran::test
