// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's timers: they tick while enabled and loaded, and stop with their form.
#include "tests/qt/Backend.h"

namespace kelvoran::test {
namespace {

TEST_F(QtBackend, TimerTicksUntilItsFormIsUnloaded) {
    form.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.ticks >= 2; }, 2000));
    EXPECT_EQ(form.idleTicks, 0);
    form.unload();
    const int ticks = form.ticks;
    QTest::qWait(150);
    EXPECT_EQ(form.ticks, ticks);
}

TEST_F(QtBackend, TimerStopsWhenDisabledAndRunsWhenEnabled) {
    form.load();
    auto& idle = form.element<Timer>("tmrIdle");
    idle.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.idleTicks >= 1; }, 2000));
    idle.setEnabled(false);
    const int ticks = form.idleTicks;
    QTest::qWait(150);
    EXPECT_EQ(form.idleTicks, ticks);
}

TEST_F(QtBackend, TimerWhoseTickUnloadsItsFormTicksOnce) {
    form.onTick = [&] { form.unload(); };
    form.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isLoaded(); }, 2000));
    QTest::qWait(150);
    EXPECT_EQ(form.ticks, 1);
    EXPECT_EQ(app.windowOf(form), nullptr);
}

}  // namespace
}  // namespace kelvoran::test
