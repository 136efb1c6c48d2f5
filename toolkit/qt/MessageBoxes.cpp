// SPDX-License-Identifier: GPL-3.0-or-later
// The Yes/No box and the error report as QMessageBoxes.
#include "toolkit/qt/MessageBoxes.h"

#include <QMessageBox>
#include <QPointer>

namespace kelvoran::toolkit::qt {

toolkit::Answer MessageBoxes::askYesNo(QWidget* parent, const QString& title, const QString& prompt) {
    // On the heap: a timer's handler may unload the parent form while the box is open, and the
    // window then takes the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, title, prompt, QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);  // closing the box answers No
    const int pressed = box->exec();
    delete box.data();
    return pressed == QMessageBox::Yes ? toolkit::Answer::Yes : toolkit::Answer::No;
}

void MessageBoxes::showError(QWidget* parent, const QString& title, const QString& message) {
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box.data();
}

}  // namespace kelvoran::toolkit::qt
