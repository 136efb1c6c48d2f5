// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets that draw a form: its window, its labels and the painted shapes and lines.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace kelvoran::toolkit::qt {

// A form's top-level window. Closing it asks its owner to unload the form instead of closing it.
class FormWindow final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClose;
    // Called once, after the window has painted for the first time.
    std::function<void()> onFirstPaint;
    // A letter key, A to Z in upper case, that no widget in the window took; held down, it
    // counts once.
    std::function<void(char)> onLetter;
    // Called once, when the window first becomes the active window.
    std::function<void()> onFirstActivation;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button that Enter presses as Space does (without being the window's default button),
// and whose focus shows as a ring at least kFocusRingWidth pixels wide just inside its edge, from
// the moment it has the focus, however it got it.
class ButtonWidget final : public QPushButton {
public:
    static constexpr int kFocusRingWidth = 2;

    using QPushButton::QPushButton;
    void setFocusRingColor(QColor color);
    QColor focusRingColor() const { return m_ring; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_ring{Qt::black};
};

// A label whose single border is drawn in its own colour, not in the colour of its text.
//
// A label that keeps to its box (a wrapping one of fixed size) never draws its text beyond it:
// a text that does not fit at the label's own font is drawn at the largest smaller size that
// fits, down to kSmallestScale of it, a pixel at a time; beyond that, at that smallest
// size, cut after its last whole line that fits, which ends in an ellipsis. Whenever the text is
// shrunk or cut, the whole of it is the label's tooltip and accessible name (a text of more than
// 4,096 characters, its beginning). A hidden label is fitted when it is shown.
//
// Fitting costs a few dozen layouts of no more than the box can show, whatever the text's length:
// the cut is searched for, and a text longer than the box could show is cut without trying sizes.
class LabelWidget final : public QLabel {
public:
    static constexpr double kSmallestScale = 0.7;

    explicit LabelWidget(QWidget* parent);

    // What screen readers take the label for: a label showing its text, a notification that
    // says its text and then `announcement()` when announced (see Readers.h), or nothing at all.
    enum class ForReaders : std::uint8_t { Label, Notification, Hidden };
    void setForReaders(ForReaders what) { m_forReaders = what; }
    ForReaders forReaders() const { return m_forReaders; }
    void setAnnouncement(const QString& text) { m_announcement = text; }
    const QString& announcement() const { return m_announcement; }
    // A 1-pixel box around the label; an invalid colour: none.
    void setBorder(QColor color);
    // Whether the text is fitted to the box as above; otherwise it is shown as it is.
    void setKeepsToBox(bool keeps);
    // The text to show (use this, not setText, so that it can be fitted).
    void showText(const QString& text);
    // The whole text, as given to showText.
    const QString& wholeText() const { return m_text; }
    // The label's font as set from outside, before any fitting.
    const QFont& ownFont() const { return m_ownFont; }
    bool isTextCut() const { return m_cut; }
    // The size the label wants to show its text on unwrapped lines, as sizeHint, but measured no
    // further than `room` pixels could show: a longer text is said to be wider than the room.
    QSize sizeWithin(int room) const;

    // The layouts of text made to fit it so far, and the most characters any of them held.
    struct Layouts {
        int count = 0;
        qsizetype longest = 0;
    };
    Layouts layouts() const { return m_layouts; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    bool fits(const QFont& font, const QString& text) const;
    QString cut(const QFont& font) const;
    QFont smallestFont() const;
    // The most characters the box could show at that font, with room to spare.
    qsizetype shownAtMost(const QFont& smallest) const;
    void showFitted(const QFont& font, const QString& text, bool fitted);

    // What the text was last fitted for. Fitting measures the text at every size it tries, and a
    // label is asked again at every change of font, box or text, and when it is first shown; asked
    // with nothing changed, it keeps what it has.
    struct FittedFor {
        QString text;
        QFont font;
        QSize box;
        int alignment = 0;
        bool keepsToBox = false;
        bool operator==(const FittedFor&) const = default;
    };
    FittedFor m_fittedFor;

    QColor m_border;
    QString m_text;
    QString m_announcement;
    ForReaders m_forReaders = ForReaders::Label;
    QFont m_ownFont;
    bool m_keepsToBox = false;
    bool m_fitting = false;  // the font being set is the fitted one, not a new font of the label
    bool m_cut = false;
    mutable Layouts m_layouts;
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
