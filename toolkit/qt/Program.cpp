// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program: the application object, the icon and pointer, and starting without a display.
#include "toolkit/qt/Program.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "toolkit/qt/QtApp.h"

namespace kelvoran::toolkit::qt {

namespace {

QtMessageHandler g_previousHandler = nullptr;
// The program's name in its own messages, as its caller gives it.
std::string g_programName;

// Qt's own messages while the application object is being made, held back: when no window system
// can be reached they are its explanation of that failure ("could not connect to display"), and
// the program's one message says it instead; otherwise they are said once the object is made.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> g_held;

void say(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Qt ends with abort() when no window system can be reached; while the application object is
// being made, a fatal message is that failure, and the program says so plainly and exits instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        g_held.push_back({type, QByteArray(context.category != nullptr ? context.category : ""), message});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noneSet = (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
    if (noneSet) {
        std::fprintf(stderr,
                     "%s: cannot open a window: no display is set (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                     "Start it from a desktop session, or see '%s --help'.\n",
                     g_programName.c_str(), g_programName.c_str());
    } else {
        std::fprintf(stderr, "%s: cannot open a window on the display (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n",
                     g_programName.c_str(), display != nullptr ? display : "", wayland != nullptr ? wayland : "");
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// An XPM image read by Qt's own XPM reader. Loading it by file name would first make Qt look
// through every image-format plugin on the system (and load some, libjpeg with them) before the
// first paint; the XPM reader is built into Qt and needs none of them. The file is the XPM's C
// source: its string literals, in order, are the image.
QPixmap xpmPixmap(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray source = file.readAll();
    std::vector<QByteArray> lines;
    qsizetype at = 0;
    while ((at = source.indexOf('"', at)) >= 0) {
        const qsizetype end = source.indexOf('"', at + 1);
        if (end < 0) break;
        lines.push_back(source.mid(at + 1, end - at - 1));
        at = end + 1;
    }
    if (lines.empty()) return {};
    std::vector<const char*> rows;
    rows.reserve(lines.size() + 1);
    for (const QByteArray& line : lines) rows.push_back(line.constData());
    rows.push_back(nullptr);
    return QPixmap(rows.data());
}

// Holds the start-up handler for as long as the application object is being made.
struct StartupMessages {
    StartupMessages() { g_previousHandler = qInstallMessageHandler(startupMessageHandler); }
    void end() {
        qInstallMessageHandler(g_previousHandler);
        for (const HeldMessage& held : std::exchange(g_held, {})) {
            const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
            say(held.type, context, held.text);
        }
    }
};

}  // namespace

struct Program::Impl {
    Impl(const char* programName, std::string title)
        : name(g_programName = programName), argv{name.data(), nullptr}, qt(argc, argv.data()), app(std::move(title)) {
        startup.end();
    }
    std::string name;
    int argc = 1;
    std::array<char*, 2> argv;
    StartupMessages startup;
    QApplication qt;  // after its arguments, which it keeps; before the backend, which needs it
    QtApp app;
};

Program::Program(const char* programName, std::string title, const ProgramAssets& assets)
    : m_impl(std::make_unique<Impl>(programName, std::move(title))) {
    if (!assets.desktopFileName.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(assets.desktopFileName));
    QIcon icon;
    for (const std::string& path : assets.icons) {
        const QPixmap pixmap = xpmPixmap(path);
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    if (!icon.isNull()) {
        // The message boxes take the application's icon, the forms the backend's.
        QApplication::setWindowIcon(icon);
        m_impl->app.setWindowIcon(icon);
    }
    const QPixmap hand = xpmPixmap(assets.handCursor);
    if (!hand.isNull()) m_impl->app.setHandCursor(QCursor(hand, assets.handHotSpotX, assets.handHotSpotY));
    if (!assets.alertSound.empty()) {
        QFile alert(QString::fromStdString(assets.alertSound));
        if (alert.open(QIODevice::ReadOnly)) m_impl->app.setAlertSound(alert.readAll().toStdString());
    }
}

Program::~Program() = default;

toolkit::Application& Program::app() { return m_impl->app; }
int Program::run() { return m_impl->app.run(); }

}  // namespace kelvoran::toolkit::qt
