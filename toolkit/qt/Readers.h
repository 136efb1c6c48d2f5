// SPDX-License-Identifier: GPL-3.0-or-later
// What the Qt backend tells screen readers beyond what Qt's own widgets tell them.
//
// A form's window is a frame named by its title, whose children are its widgets less the labels
// hidden from readers; such a label answers with no role, name or text. A notification label is
// a notification to readers; announcing it tells readers that it has
// appeared, which is what Orca speaks (Orca 43 drops the name changes of labels): its text, as its
// name, then the rest of its announcement, as its description. Every other widget is as Qt makes it.
#pragma once

#include <QString>

namespace kelvoran::toolkit::qt {

class LabelWidget;

// Installs the accessibility factory, once for the program.
void installReaderInterfaces();
// Tells readers that `label`, a notification, shows its text now, followed by `rest`.
void announce(LabelWidget& label, const QString& rest);

}  // namespace kelvoran::toolkit::qt
