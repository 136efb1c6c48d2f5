// The Qt program: the application object, the icon and pointer, the command line.
#include "toolkit/qt/Program.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

namespace kelvoran::toolkit::qt {

Program::Program(int& argc, char** argv, std::string title, const ProgramAssets& assets)
    : m_qt(argc, argv), m_app(std::move(title)) {
    QIcon icon;
    for (const std::string& path : assets.icons) icon.addFile(QString::fromStdString(path));
    if (!icon.isNull()) {
        // The message boxes take the application's icon, the forms the backend's.
        QApplication::setWindowIcon(icon);
        m_app.setWindowIcon(icon);
    }
    const QPixmap hand(QString::fromStdString(assets.handCursor));
    if (!hand.isNull()) m_app.setHandCursor(QCursor(hand, assets.handHotSpotX, assets.handHotSpotY));
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) m_arguments.push_back(arguments[i].toStdString());
}

}  // namespace kelvoran::toolkit::qt
