// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program: the application object, the icon and pointer, the command line.
#include "toolkit/qt/Program.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include "toolkit/qt/QtApp.h"

namespace kelvoran::toolkit::qt {

struct Program::Impl {
    Impl(int& argc, char** argv, std::string title) : qt(argc, argv), app(std::move(title)) {}
    QApplication qt;  // first in, last out: every widget needs it
    QtApp app;
    std::vector<std::string> arguments;
};

Program::Program(int& argc, char** argv, std::string title, const ProgramAssets& assets)
    : m_impl(std::make_unique<Impl>(argc, argv, std::move(title))) {
    QIcon icon;
    for (const std::string& path : assets.icons) icon.addFile(QString::fromStdString(path));
    if (!icon.isNull()) {
        // The message boxes take the application's icon, the forms the backend's.
        QApplication::setWindowIcon(icon);
        m_impl->app.setWindowIcon(icon);
    }
    const QPixmap hand(QString::fromStdString(assets.handCursor));
    if (!hand.isNull()) m_impl->app.setHandCursor(QCursor(hand, assets.handHotSpotX, assets.handHotSpotY));
    if (!assets.alertSound.empty()) {
        QFile alert(QString::fromStdString(assets.alertSound));
        if (alert.open(QIODevice::ReadOnly)) m_impl->app.setAlertSound(alert.readAll().toStdString());
    }
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) m_impl->arguments.push_back(arguments[i].toStdString());
}

Program::~Program() = default;

const std::vector<std::string>& Program::arguments() const { return m_impl->arguments; }
toolkit::Application& Program::app() { return m_impl->app; }
int Program::run() { return m_impl->app.run(); }

}  // namespace kelvoran::toolkit::qt
