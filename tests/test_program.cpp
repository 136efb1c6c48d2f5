// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program around the backend: the window icon and the pointer read from the program's XPM assets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QSize>
#include <cstdlib>

#include "toolkit/qt/Program.h"

TEST(Program, TakesTheWindowIconInBothSizesFromItsXpmAssets) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kelvoran::toolkit::qt::Program program("kelvoran", "Icon test",
                                           {.icons = {":/kelvoran/icon16.xpm", ":/kelvoran/icon32.xpm"},
                                            .handCursor = ":/kelvoran/hand.xpm",
                                            .handHotSpotX = 12,
                                            .handHotSpotY = 1,
                                            .alertSound = {},
                                            .desktopFileName = {}});
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    // Every pixel row of the image was read: a 32 x 32 icon that lost rows would not draw at 32.
    EXPECT_EQ(QApplication::windowIcon().pixmap(QSize(32, 32)).size(), QSize(32, 32));
}
