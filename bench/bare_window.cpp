// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the quiz window's size and title, with as many labels and buttons: the
// yardstick for the program's start-up.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare 2003");
    window.setFixedSize(476, 406);
    // The quiz window has 22 labels and 6 buttons.
    for (int i = 0; i < 22; ++i) {
        auto* label = new QLabel(QStringLiteral("Label %1").arg(i + 1), &window);
        label->setGeometry(8 + (i % 2) * 236, 8 + (i / 2) * 26, 228, 22);
    }
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
        button->setGeometry(8 + i * 76, 360, 72, 30);
    }
    window.show();
    return app.exec();
}
