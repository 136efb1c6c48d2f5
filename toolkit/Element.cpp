// SPDX-License-Identifier: GPL-3.0-or-later
// Element properties and the events they raise.
#include "toolkit/Element.h"

#include "toolkit/Form.h"

namespace kelvoran::toolkit {

Element::Element(Form& form, const ElementDesign& design)
    : m_form(form),
      m_design(design),
      m_caption(design.caption),
      m_visible(design.visible),
      m_enabled(design.enabled),
      m_left(design.left),
      m_top(design.top),
      m_width(design.width),
      m_height(design.height) {}

void Element::changed(Property what) { m_form.m_app.elementChanged(*this, what); }

void Element::setCaption(std::string text) {
    if (text == m_caption) return;
    m_caption = std::move(text);
    changed(Property::Caption);
}

void Element::setVisible(bool on) {
    if (on == m_visible) return;
    m_visible = on;
    changed(Property::Visible);
}

void Element::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    changed(Property::Enabled);
}

void Element::move(int left, int top, int width, int height) {
    if (left == m_left && top == m_top && width == m_width && height == m_height) return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed(Property::Geometry);
}

bool Button::click() {
    if (!isLive() || !visible() || !enabled()) return false;
    // The handler may unload the form and so destroy this button: call a copy, touch nothing after.
    auto handler = onClick;
    if (handler) handler();
    return true;
}

Timer::Timer(Form& form, const ElementDesign& design) : Element(form, design), m_interval(design.interval) {
    // A timer only runs on a loaded form; the form starts those enabled by design when it loads.
}

Timer::~Timer() {
    if (enabled()) form().m_app.timerStopped(*this);
}

void Timer::setEnabled(bool on) {
    if (on == enabled()) return;
    Element::setEnabled(on);
    if (on)
        form().m_app.timerStarted(*this);
    else
        form().m_app.timerStopped(*this);
}

void Timer::formLoading() {
    if (enabled()) form().m_app.timerStarted(*this);
}

void Timer::formUnloading() { setEnabled(false); }

void Timer::tick() {
    if (!isLive() || !enabled()) return;
    auto handler = onTimer;
    if (handler) handler();
}

}  // namespace kelvoran::toolkit
