// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the quiz window's size and title, with as many labels and buttons: the
// yardstick for the program's start-up. With --quiz-fonts its labels and buttons draw with the
// five fonts the quiz window draws with before its first paint (its four typefaces' stand-ins at
// their sizes), which shows what of the program's start-up those fonts cost.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <cstring>

namespace {

QFont font(const char* family, double points) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quizFonts = argc > 1 && std::strcmp(argv[1], "--quiz-fonts") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare 2003");
    window.setFixedSize(476, 406);
    // The title, the question and answers, the question's caption, the counter and buttons.
    const std::array labelFonts{font("Quicksand", 18), font("Liberation Sans", 12), font("Liberation Sans", 9.75),
                                font("Liberation Sans", 8.25)};
    // The quiz window has 22 labels and 6 buttons.
    for (int i = 0; i < 22; ++i) {
        auto* label = new QLabel(QStringLiteral("Label %1").arg(i + 1), &window);
        label->setGeometry(8 + (i % 2) * 236, 8 + (i / 2) * 26, 228, 22);
        if (quizFonts) label->setFont(labelFonts[std::size_t(i) % labelFonts.size()]);
    }
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
        button->setGeometry(8 + i * 76, 360, 72, 30);
        if (quizFonts) button->setFont(i < 5 ? font("Liberation Sans", 8.25) : font("Quicksand", 9.75));
    }
    window.show();
    return app.exec();
}
