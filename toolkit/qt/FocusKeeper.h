// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the keyboard focus on a button while it is disabled, as a classic desktop does.
#pragma once

#include <QPointer>
#include <QWidget>
#include <unordered_map>

namespace kelvoran::toolkit::qt {

// Qt moves the focus of a disabled button on to the next one, so that after "A" by the space bar a
// second space would press Exit. The keeper parks the focus on the button's window meanwhile and
// hands it back when the button is enabled again.
class FocusKeeper {
public:
    // Enables or disables `widget`, keeping the focus it has.
    void setEnabled(QWidget* widget, bool enabled);
    // Forgets what was parked on `window`, which is going away.
    void forget(const QWidget* window) { m_parked.erase(window); }

private:
    std::unordered_map<const QWidget*, QPointer<QWidget>> m_parked;  // by window: its disabled button
};

}  // namespace kelvoran::toolkit::qt
