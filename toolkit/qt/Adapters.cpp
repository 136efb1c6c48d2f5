// SPDX-License-Identifier: GPL-3.0-or-later
// The adapters of labels, buttons, shapes, lines and frames, and the table that finds them.
#include "toolkit/qt/Adapters.h"

#include <QFrame>
#include <QPushButton>
#include <algorithm>
#include <array>

#include "toolkit/qt/LabelSetUp.h"
#include "toolkit/qt/Palette.h"
#include "toolkit/qt/Widgets.h"

namespace kelvoran::toolkit::qt {

using toolkit::Kind;

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

int px(int twips) { return toolkit::twipsToPixels(twips); }

QRect boxOf(const toolkit::Element& element) {
    return {px(element.left()), px(element.top()), px(element.width()), px(element.height())};
}

class LabelAdapter final : public ElementAdapter {
public:
    QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents&) const override {
        const toolkit::ElementDesign& design = element.design();
        auto* label = new LabelWidget(window);
        // Before anything asks what it is to readers: Qt keeps the first answer.
        if (design.hiddenFromReaders)
            label->setForReaders(LabelWidget::ForReaders::Hidden);
        else if (design.announced)
            label->setForReaders(LabelWidget::ForReaders::Notification);
        // The focus waits here while a button is disabled; a click may put it here too, never Tab.
        if (design.holdsFocus) label->setFocusPolicy(Qt::ClickFocus);
        // On a background the design fixes, text and border take the light palette's colours; a
        // single dark border, whatever colour the text has.
        const QPalette colours = paletteFor(element);
        setUpLabel(*label, design, colours.color(QPalette::WindowText));
        label->showText(captionText(element.caption()));
        QPalette palette = label->palette();
        setLiveColor(palette, QPalette::WindowText, colorOf(design.fore, QPalette::ButtonText, colours));
        palette.setColor(QPalette::Window, colorOf(design.back, QPalette::Button));
        label->setPalette(palette);
        label->setAutoFillBackground(!design.transparent);
        return label;
    }

    void place(const toolkit::Element& element, QWidget* widget) const override {
        placeLabel(*static_cast<LabelWidget*>(widget), element.design(), boxOf(element));
    }

    void showCaption(const toolkit::Element& element, QWidget* widget) const override {
        static_cast<LabelWidget*>(widget)->showText(captionText(element.caption()));
        if (element.design().autoSize) place(element, widget);
    }
};

class ButtonAdapter final : public ElementAdapter {
public:
    QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents& events) const override {
        const toolkit::ElementDesign& design = element.design();
        auto* button = new ButtonWidget(captionText(element.caption()), window);
        button->setFocusRingColor(focusRingColor(element));
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        if (!design.tooltip.empty()) button->setToolTip(toQString(design.tooltip));
        auto* target = static_cast<toolkit::Button*>(&element);
        // The handler may unload the form and so delete this button later: nothing follows it.
        QObject::connect(button, &QPushButton::clicked, button, [&events, target] { events.clicked(*target); });
        return button;
    }

    void showCaption(const toolkit::Element& element, QWidget* widget) const override {
        static_cast<QPushButton*>(widget)->setText(captionText(element.caption()));
    }

    // The click handler is connected with the button itself as its context.
    void detach(QWidget* widget) const override { QObject::disconnect(widget, nullptr, widget, nullptr); }
};

class ShapeAdapter final : public ElementAdapter {
public:
    QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents&) const override {
        const toolkit::ElementDesign& design = element.design();
        auto* shape = new ShapeWidget(window);
        shape->setLook(colorOf(design.fore, QPalette::WindowText, paletteFor(element)), design.lineWidth,
                       design.invert);
        return shape;
    }
};

class LineAdapter final : public ElementAdapter {
public:
    QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents&) const override {
        const toolkit::ElementDesign& design = element.design();
        auto* line = new LineWidget(window);
        line->setLook(colorOf(design.fore, QPalette::WindowText, paletteFor(element)), design.lineWidth);
        return line;
    }

    // A line's width and height are the coordinates of its other end.
    void place(const toolkit::Element& element, QWidget* widget) const override {
        static_cast<LineWidget*>(widget)->place(px(element.left()), px(element.top()), px(element.width()),
                                                px(element.height()));
    }
};

class FrameAdapter final : public ElementAdapter {
public:
    QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents&) const override {
        // A panel behind other elements; they stay children of the window, stacked above it.
        // Box and Sunken give the etched single line of the classic frame.
        auto* frame = new QFrame(window);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame->setLineWidth(1);
        frame->setMidLineWidth(0);
        // Its etched line is drawn in the shades of the palette that goes with its background.
        QPalette palette = paletteFor(element);
        palette.setColor(QPalette::Window, colorOf(element.design().back, QPalette::Button));
        frame->setPalette(palette);
        frame->setAutoFillBackground(true);
        return frame;
    }
};

const LabelAdapter kLabel;
const ButtonAdapter kButton;
const ShapeAdapter kShape;
const LineAdapter kLine;
const FrameAdapter kFrame;

// Frames lie at the bottom, buttons on top.
const std::array kAdapters{
    KindAdapter{Kind::Frame, 0, false, kFrame},  KindAdapter{Kind::Shape, 1, false, kShape},
    KindAdapter{Kind::Line, 1, false, kLine},    KindAdapter{Kind::Label, 1, false, kLabel},
    KindAdapter{Kind::Button, 2, true, kButton},
};

}  // namespace

void ElementAdapter::place(const toolkit::Element& element, QWidget* widget) const {
    widget->setGeometry(boxOf(element));
}

const KindAdapter* adapterFor(toolkit::Kind kind) {
    const auto found = std::ranges::find(kAdapters, kind, &KindAdapter::kind);
    return found == kAdapters.end() ? nullptr : &*found;
}

}  // namespace kelvoran::toolkit::qt
