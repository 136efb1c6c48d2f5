// SPDX-License-Identifier: GPL-3.0-or-later
// A label set up and placed as the window shows it, for the window and for the bank tool's measure.
#include "toolkit/qt/LabelSetUp.h"

#include <algorithm>

#include "toolkit/qt/Fonts.h"

namespace kelvoran::toolkit::qt {

QString captionText(std::string_view caption) {
    QString text = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

namespace {

Qt::Alignment alignmentOf(toolkit::Align align) {
    switch (align) {
        case toolkit::Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case toolkit::Align::Center:
            return Qt::AlignHCenter | Qt::AlignTop;
        case toolkit::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

void setUpLabel(LabelWidget& label, const toolkit::ElementDesign& design, QColor border) {
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(alignmentOf(design.align));
    label.setWordWrap(design.wrap);
    label.setIndent(0);
    if (!design.font.family.empty() || design.font.points > 0) label.setFont(fontFor(design.font));
    label.setBorder(design.border ? border : QColor());
}

void placeLabel(LabelWidget& label, const toolkit::ElementDesign& design, QRect box) {
    if (design.autoSize) {
        if (design.wrap) {
            label.setGeometry(box.x(), box.y(), box.width(), label.heightForWidth(box.width()));
            return;
        }
        // A text too long for the room left of the window is kept to that room, shrunk and then
        // cut as a wrapping label keeps to its box.
        label.setKeepsToBox(false);
        const QWidget* window = label.parentWidget();
        const QSize wanted = window != nullptr ? label.sizeWithin(window->width() - box.x()) : label.sizeHint();
        const int room = window != nullptr ? window->width() - box.x() : wanted.width();
        if (wanted.width() <= room) {
            label.setGeometry(QRect(box.topLeft(), wanted));
        } else {
            label.setGeometry(box.x(), box.y(), std::max(1, room), wanted.height());
            label.setKeepsToBox(true);
        }
        return;
    }
    // Fitted once it has its box: fitting it to any other would measure it for nothing.
    label.setGeometry(box);
    label.setKeepsToBox(design.wrap);
}

}  // namespace kelvoran::toolkit::qt
