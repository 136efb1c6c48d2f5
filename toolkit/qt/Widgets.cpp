// SPDX-License-Identifier: GPL-3.0-or-later
// The form window, the label that keeps its text to its box, and the painted shapes and lines.
#include "toolkit/qt/Widgets.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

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

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onFirstActivation)
        std::exchange(onFirstActivation, {})();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (!onLetter || !plain || key < Qt::Key_A || key > Qt::Key_Z) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) return;
    // The button it presses may unload the form, and so clear onLetter meanwhile.
    auto handler = onLetter;
    handler(char('A' + (key - Qt::Key_A)));
}

void ButtonWidget::setFocusRingColor(QColor color) {
    m_ring = color;
    update();
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A key held down presses once, as a mouse button held down clicks once.
    event->accept();
    if (!event->isAutoRepeat()) click();
}

void ButtonWidget::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    // Styles draw the focus only after the keyboard has moved it, and then as a thin line.
    QPainter painter(this);
    const int w = kFocusRingWidth;
    painter.setPen(QPen(m_ring, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
}

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {}

void LabelWidget::setBorder(QColor color) {
    m_border = color;
    // The frame keeps the text clear of the border; its pixels are painted over below.
    setFrameStyle(color.isValid() ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
    update();
}

void LabelWidget::setKeepsToBox(bool keeps) {
    if (keeps == m_keepsToBox) return;
    m_keepsToBox = keeps;
    fit();
}

void LabelWidget::showText(const QString& text) {
    m_text = text;
    fit();
}

void LabelWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void LabelWidget::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    fit();
}

void LabelWidget::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() != QEvent::FontChange || m_fitting) return;
    m_ownFont = font();
    fit();
}

namespace {

// The tooltip and accessible name of a text shrunk or cut: the whole of it, up to a length that a
// tooltip can still lay out at once.
constexpr qsizetype kLongestWhole = 4096;

QString wholeShown(const QString& text) {
    if (text.size() <= kLongestWhole) return text;
    qsizetype end = kLongestWhole;
    if (text[end].isLowSurrogate()) --end;
    return text.left(end) + QChar(0x2026);
}

}  // namespace

qsizetype LabelWidget::shownAtMost(const QFont& smallest) const {
    // No glyph a box shows is narrower than half a pixel, so a line holds at most two characters
    // a pixel, and the box as many lines as its height gives at the smallest size, and one more.
    const QRect box = contentsRect();
    const int line = std::max(1, QFontMetrics(smallest, this).lineSpacing());
    const qsizetype lines = std::max(0, box.height()) / line + 1;
    return std::max<qsizetype>(64, lines * (std::max(0, box.width()) + 1) * 2);
}

bool LabelWidget::fits(const QFont& font, const QString& text) const {
    // Measured as QLabel lays out plain text, inside the border.
    ++m_layouts.count;
    m_layouts.longest = std::max(m_layouts.longest, text.size());
    const QRect box = contentsRect();
    const QFontMetrics metrics(font, this);
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), int(alignment()) | Qt::TextWordWrap, text);
    return needed.height() <= box.height() && needed.width() <= box.width();
}

QString LabelWidget::cut(const QFont& font) const {
    // Only what the box could show is laid out: the lines it holds are the same in any longer text.
    const QString text = m_text.left(shownAtMost(font));
    // The lines the text breaks into at this size, as many as the box holds.
    QString layoutText = text;
    layoutText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    ++m_layouts.count;
    m_layouts.longest = std::max(m_layouts.longest, layoutText.size());
    QTextLayout layout(layoutText, font, const_cast<LabelWidget*>(this));
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QRect box = contentsRect();
    std::vector<std::pair<int, int>> lines;  // start and length of each
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (y + line.height() > box.height()) break;
        y += line.height();
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // The last line that fits keeps as many whole words as leave room for the ellipsis; a first
    // word too long for that keeps as many of its characters. The longest that fits is searched
    // for, each try a layout: the tries, from the longest, are the whole line, the line up to each
    // of its blanks, then the first word less one character at a time, down to nothing.
    const QChar ellipsis(0x2026);
    while (!lines.empty()) {
        const auto [start, length] = lines.back();
        const QString kept = text.left(start);
        const QString last = text.mid(start, length).trimmed();
        std::vector<qsizetype> tries{last.size()};
        for (qsizetype i = last.size() - 1; i > 0; --i)
            if (last[i] == QLatin1Char(' ')) tries.push_back(i);
        const qsizetype firstWord = last.indexOf(QLatin1Char(' '));
        for (qsizetype i = (firstWord < 0 ? last.size() : firstWord) - 1; i >= 0; --i)
            if (!last[i].isLowSurrogate()) tries.push_back(i);  // never half of a pair
        const auto shown = [&](std::size_t k) { return kept + last.left(tries[k]).trimmed() + ellipsis; };
        std::size_t low = 0, high = tries.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (fits(font, shown(middle)))
                high = middle;
            else
                low = middle + 1;
        }
        if (low < tries.size()) return shown(low);
        lines.pop_back();
    }
    return QString(ellipsis);
}

void LabelWidget::showFitted(const QFont& font, const QString& text, bool fitted) {
    m_fitting = true;
    if (this->font() != font) setFont(font);
    m_fitting = false;
    if (QLabel::text() != text) QLabel::setText(text);
    const QString whole = fitted ? wholeShown(m_text) : QString();
    if (toolTip() != whole) setToolTip(whole);
    if (accessibleName() != whole) setAccessibleName(whole);
}

QSize LabelWidget::sizeWithin(int room) const {
    // A text longer than a line of that room can hold is wider than the room, whatever it is; only
    // what a line could show is measured, for the height.
    const qsizetype most = 2 * (qsizetype(std::max(0, room)) + 1);
    if (m_text.size() <= most) return sizeHint();
    const QFontMetrics metrics(font(), this);
    ++m_layouts.count;
    m_layouts.longest = std::max(m_layouts.longest, most);
    const QRect needed = metrics.boundingRect(QRect(), int(alignment()), m_text.left(most));
    const int frame = 2 * frameWidth();
    return {std::max(needed.width(), room) + 1 + frame, needed.height() + frame};
}

QFont LabelWidget::smallestFont() const {
    QFont smallest = m_ownFont;
    smallest.setPixelSize(std::max(1, qRound(QFontInfo(m_ownFont).pixelSize() * kSmallestScale)));
    return smallest;
}

void LabelWidget::fit() {
    // A hidden label is fitted when it is shown: measuring loads the font at every size tried.
    const bool hidden = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    FittedFor now{m_text, m_ownFont, contentsRect().size(), int(alignment()), m_keepsToBox};
    if (now == m_fittedFor) return;
    m_fittedFor = hidden ? FittedFor{} : std::move(now);
    m_cut = false;
    if (!m_keepsToBox || m_text.isEmpty() || hidden) {
        showFitted(m_ownFont, m_text, false);
        return;
    }
    // A text longer than the box could show at its smallest size is cut without being measured.
    const QFont smallestSize = smallestFont();
    const bool tooLong = m_text.size() > shownAtMost(smallestSize);
    if (!tooLong && fits(m_ownFont, m_text)) {
        showFitted(m_ownFont, m_text, false);
        return;
    }
    // Fonts are drawn in whole pixels: each smaller size is one pixel less.
    const int own = QFontInfo(m_ownFont).pixelSize();
    const int smallest = smallestSize.pixelSize();
    QFont smaller = m_ownFont;
    for (int pixels = own - 1; pixels >= smallest && !tooLong; --pixels) {
        smaller.setPixelSize(pixels);
        if (fits(smaller, m_text)) {
            showFitted(smaller, m_text, true);
            return;
        }
    }
    if (tooLong) smaller = smallestSize;
    m_cut = true;
    showFitted(smaller, cut(smaller), true);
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
