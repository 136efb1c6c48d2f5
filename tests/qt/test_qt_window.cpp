// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's windows: their size, flags, title and icon, and their lifecycle with run().
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "tests/qt/Backend.h"

namespace kelvoran::test {
namespace {

TEST_F(QtBackend, WindowHasTheDesignsFixedClientSizeTitleBorderAndBackground) {
    showActive();
    QWidget* w = window();
    EXPECT_EQ(w->size(), QSize(476, 406));
    EXPECT_EQ(w->minimumSize(), QSize(476, 406));
    EXPECT_EQ(w->maximumSize(), QSize(476, 406));
    EXPECT_EQ(w->windowTitle(), "Backend Test");
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(hex(render().pixel(470, 400)), "#ffffff");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((w->frameGeometry().center() - available.center()).manhattanLength(), 1);
}

TEST_F(QtBackend, WindowWithoutTitleBarIsAFramelessToolWindowThatTakesTheFocus) {
    TestForm tool{app, kTool};
    tool.show();
    QWidget* w = app.windowOf(tool);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->size(), QSize(507, 494));
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowTitle(), "Tool Window");
    EXPECT_EQ(QApplication::focusWidget(), app.widgetOf(*tool.find("cmdOK")));
    // The frame runs beyond the window's right edge; the window is the title-text colour.
    EXPECT_EQ(app.widgetOf(*tool.find("fraAll"))->geometry(), QRect(0, 0, 648, 494));
    EXPECT_EQ(w->palette().color(QPalette::Window), QApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(QtBackend, WindowIconIsGivenToEveryWindow) {
    form.load();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    app.setWindowIcon(QIcon(pixmap));
    EXPECT_FALSE(window()->windowIcon().isNull());
    TestForm tool{app, kTool};
    tool.load();
    EXPECT_FALSE(app.windowOf(tool)->windowIcon().isNull());
}

TEST_F(QtBackend, RunReturnsAtOnceWhenNoFormIsLoaded) { EXPECT_EQ(app.run(), 0); }

TEST_F(QtBackend, DirectoryIsWhereTheProgramLies) {
    EXPECT_EQ(QString::fromStdString(app.directory()), QCoreApplication::applicationDirPath());
}

TEST_F(QtBackend, ClosingTheWindowUnloadsTheFormAndEndsRun) {
    form.show();
    QPointer<QWidget> shown = window();
    QTimer::singleShot(0, shown, [shown] { shown->close(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(app.windowOf(form), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(QtBackend, AButtonThatUnloadsItsOwnFormEndsRun) {
    form.onButton = [&](std::string_view name) {
        if (name == "cmdExit") form.unload();
    };
    showActive();
    QPointer<QPushButton> exit = button("cmdExit");
    QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(form.clicks["cmdExit"], 1);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(QtBackend, AFormUnloadedAndLoadedAgainKeepsRunGoing) {
    bool reloadedWhileRunning = false;
    form.onButton = [&](std::string_view name) {
        if (name != "cmdFirst") return;
        form.unload();
        form.show();
        QTimer::singleShot(50, window(), [&] {
            reloadedWhileRunning = form.isLoaded() && window()->isVisible();
            window()->close();
        });
    };
    form.show();
    QPointer<QPushButton> first = button("cmdFirst");
    QTimer::singleShot(0, first, [first] { first->click(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(reloadedWhileRunning);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(QtBackend, UnloadingRemovesTheWindowAndItsWidgets) {
    form.show();
    QPointer<QWidget> shown = window();
    QPointer<QWidget> first = button("cmdFirst");
    const Element& element = *form.find("cmdFirst");
    form.unload();
    EXPECT_EQ(app.windowOf(form), nullptr);
    EXPECT_EQ(app.widgetOf(element), nullptr);
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(shown->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(first.isNull());
}

}  // namespace
}  // namespace kelvoran::test
