// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of a disabled button, parked on its window and handed back.
#include "toolkit/qt/FocusKeeper.h"

namespace kelvoran::toolkit::qt {

void FocusKeeper::setEnabled(QWidget* widget, bool enabled) {
    QWidget* window = widget->window();
    if (!enabled && widget->hasFocus()) {
        window->setFocus(Qt::OtherFocusReason);
        m_parked[window] = widget;
    }
    widget->setEnabled(enabled);
    if (!enabled) return;
    const auto parked = m_parked.find(window);
    if (parked == m_parked.end() || parked->second != widget) return;
    m_parked.erase(parked);
    if (window->hasFocus() && widget->isVisible()) widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace kelvoran::toolkit::qt
