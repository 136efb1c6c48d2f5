// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets that draw a form: its window and the painted shapes and lines.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace kelvoran::toolkit::qt {

// A form's top-level window. Closing it asks its owner to unload the form instead of closing it.
class FormWindow final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClose;
    // Called once, after the window has painted for the first time.
    std::function<void()> onFirstPaint;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A label whose single border is drawn in its own colour, not in the colour of its text.
class LabelWidget final : public QLabel {
public:
    explicit LabelWidget(QWidget* parent);
    // A 1-pixel box around the label; an invalid colour: none.
    void setBorder(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
};

// A rectangle outline `lineWidth` pixels wide inside the widget's box, never filled. In invert mode
// every pixel of the outline becomes the inverse of what lies beneath it.
class ShapeWidget final : public QWidget {
public:
    explicit ShapeWidget(QWidget* parent);
    void setLook(QColor color, int lineWidth, bool invert);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_lineWidth = 1;
    bool m_invert = false;
};

// A straight line across the widget from one end to the other (see LineWidget::place).
class LineWidget final : public QWidget {
public:
    explicit LineWidget(QWidget* parent);
    void setLook(QColor color, int lineWidth);
    // Places the line from (x1, y1) to (x2, y2), in the parent's pixels.
    void place(int x1, int y1, int x2, int y2);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_lineWidth = 1;
    QPoint m_from;  // in the widget's own pixels
    QPoint m_to;
};

}  // namespace kelvoran::toolkit::qt
