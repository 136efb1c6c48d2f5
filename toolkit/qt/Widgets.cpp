// SPDX-License-Identifier: GPL-3.0-or-later
// The form window and the painted shapes and lines.
#include "toolkit/qt/Widgets.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kelvoran::toolkit::qt {

void FormWindow::closeEvent(QCloseEvent* event) {
    if (!onClose) {
        QWidget::closeEvent(event);
        return;
    }
    // The owner unloads the form, which hides this window and deletes it later, after this event.
    event->ignore();
    auto handler = onClose;
    handler();
}

void FormWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (onFirstPaint) std::exchange(onFirstPaint, {})();
}

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {}

void LabelWidget::setBorder(QColor color) {
    m_border = color;
    // The frame keeps the text clear of the border; its pixels are painted over below.
    setFrameStyle(color.isValid() ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
    update();
}

void LabelWidget::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!m_border.isValid()) return;
    QPainter painter(this);
    painter.setPen(m_border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ShapeWidget::setLook(QColor color, int lineWidth, bool invert) {
    m_color = color;
    m_lineWidth = std::max(1, lineWidth);
    m_invert = invert;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    const QRect outer = rect();
    const QRect inner = outer.adjusted(m_lineWidth, m_lineWidth, -m_lineWidth, -m_lineWidth);
    // One path for the whole outline, so that no pixel (a corner) is painted, or inverted, twice.
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    outline.addRect(outer);
    if (inner.isValid()) outline.addRect(inner);
    QPainter painter(this);
    if (m_invert) {
        // Every widget of a window paints into the window's one backing image, the ones beneath
        // first; so this raster operation turns whatever they left there into its inverse (on the
        // light blue #C0C0FF that is #3F3F00), and the pen's colour plays no part.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillPath(outline, Qt::black);
    } else {
        painter.fillPath(outline, m_color);
    }
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LineWidget::setLook(QColor color, int lineWidth) {
    m_color = color;
    m_lineWidth = std::max(1, lineWidth);
    update();
}

void LineWidget::place(int x1, int y1, int x2, int y2) {
    const int w = m_lineWidth;
    if (y1 == y2) {
        // Horizontal: the pen starts at the coordinate and runs down, from x1 up to but not
        // including x2, as the classic line drawing does; so it covers exact pixel rows.
        setGeometry(std::min(x1, x2), y1, std::abs(x2 - x1), w);
        m_from = {0, 0};
        m_to = {width(), 0};
    } else if (x1 == x2) {
        setGeometry(x1, std::min(y1, y2), w, std::abs(y2 - y1));
        m_from = {0, 0};
        m_to = {0, height()};
    } else {
        const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                              .adjusted(-w, -w, w, w);
        setGeometry(box);
        m_from = QPoint(x1, y1) - box.topLeft();
        m_to = QPoint(x2, y2) - box.topLeft();
    }
    update();
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_from.y() == m_to.y() || m_from.x() == m_to.x()) {
        painter.fillRect(rect(), m_color);
        return;
    }
    painter.setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(m_from, m_to);
}

}  // namespace kelvoran::toolkit::qt
