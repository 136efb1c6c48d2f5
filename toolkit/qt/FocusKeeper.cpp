// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of a disabled button, parked on a holder and handed back.
#include "toolkit/qt/FocusKeeper.h"

namespace kelvoran::toolkit::qt {

void FocusKeeper::setEnabled(QWidget* widget, bool enabled, QWidget* holder) {
    QWidget* window = widget->window();
    if (holder == nullptr || !holder->isVisible()) holder = window;
    if (!enabled && widget->hasFocus()) {
        holder->setFocus(Qt::OtherFocusReason);
        m_parked[window] = widget;
    }
    widget->setEnabled(enabled);
    if (!enabled) return;
    const auto parked = m_parked.find(window);
    if (parked == m_parked.end()) return;
    QWidget* owner = parked->second;
    const bool ownerGone = owner == nullptr || !owner->isVisible();
    if (owner != widget && !ownerGone) return;
    if (!widget->isVisible()) return;
    m_parked.erase(parked);
    // Focus the user moved elsewhere meanwhile stays where the user put it.
    QWidget* focus = window->focusWidget();
    if (focus == nullptr || focus == window || focus == holder || !focus->isVisible())
        widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace kelvoran::toolkit::qt
