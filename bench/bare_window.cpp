// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the quiz window's size and title: the yardstick for the program's start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare 2003");
    window.setFixedSize(476, 406);
    window.show();
    return app.exec();
}
