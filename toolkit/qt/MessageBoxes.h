// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's modal boxes: the Yes/No box and the error report.
#pragma once

#include <QString>

#include "toolkit/Services.h"

class QWidget;

namespace kelvoran::toolkit::qt {

// Shows each box with QMessageBox over `parent` (none: over no window) and waits for the answer.
// The backend is given another kind of boxes where a test must not wait for a person.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Yes is the default button; closing the box answers No.
    virtual toolkit::Answer askYesNo(QWidget* parent, const QString& title, const QString& prompt);
    virtual void showError(QWidget* parent, const QString& title, const QString& message);
};

}  // namespace kelvoran::toolkit::qt
