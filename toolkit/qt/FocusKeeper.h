// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the keyboard focus off the other buttons while a button is disabled, as a classic desktop does.
#pragma once

#include <QPointer>
#include <QWidget>
#include <unordered_map>

namespace kelvoran::toolkit::qt {

// Qt moves the focus of a disabled button on to the next one, so that after "A" by the space bar a
// second space would press Exit. The keeper parks the focus meanwhile on a holder, a widget of the
// window where no key presses anything (the window itself when it has none), and hands it back
// when the button is enabled again; when that button can no longer take it (it is hidden), the
// next visible button enabled takes it.
class FocusKeeper {
public:
    // Enables or disables `widget`, keeping the focus it has; `holder` is where the focus waits
    // (null: the window).
    void setEnabled(QWidget* widget, bool enabled, QWidget* holder = nullptr);
    // Forgets what was parked on `window`, which is going away.
    void forget(const QWidget* window) { m_parked.erase(window); }

private:
    std::unordered_map<const QWidget*, QPointer<QWidget>> m_parked;  // by window: its disabled button
};

}  // namespace kelvoran::toolkit::qt
