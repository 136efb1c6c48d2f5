// SPDX-License-Identifier: GPL-3.0-or-later
// How each kind of element becomes a widget: one adapter per kind, found in one table.
#pragma once

#include "toolkit/Element.h"

class QWidget;

namespace kelvoran::toolkit::qt {

// Where the widgets send what the user does to them.
class WidgetEvents {
public:
    virtual void clicked(toolkit::Button& button) = 0;

protected:
    ~WidgetEvents() = default;
};

// Creates, places and updates the widget of one kind of element. What every widget shares (the
// font, the pointer, enabled and visible) the backend sets itself.
class ElementAdapter {
public:
    virtual ~ElementAdapter() = default;
    // A new widget drawing `element` on `window`, its look taken from the design; what the user
    // does to it goes to `events`.
    virtual QWidget* create(toolkit::Element& element, QWidget* window, WidgetEvents& events) const = 0;
    // Puts the widget where the element stands: its box in the window's pixels.
    virtual void place(const toolkit::Element& element, QWidget* widget) const;
    // Shows the element's caption; kinds without one ignore it.
    virtual void showCaption(const toolkit::Element&, QWidget*) const {}
    // Cuts the widget off from its element, whose form is unloading: it raises nothing more.
    virtual void detach(QWidget*) const {}
};

struct KindAdapter {
    toolkit::Kind kind;
    int layer;        // stacking, bottom first; within a layer, design order
    bool takesFocus;  // in the tab order, in design order; the first enabled one has the focus when shown
    const ElementAdapter& adapter;
};

// The stacking layers are 0 .. kLayers - 1.
constexpr int kLayers = 3;

// The adapter of an element kind, or null for a kind that draws nothing (timers, data controls).
const KindAdapter* adapterFor(toolkit::Kind kind);

}  // namespace kelvoran::toolkit::qt
