// SPDX-License-Identifier: GPL-3.0-or-later
// What the Qt backend tells screen readers beyond what Qt's own widgets tell them.
//
// A form's window is a frame named by its title, whose children are its widgets less the labels
// hidden from readers; such a label answers with no role, name or text. A notification label is
// a notification to readers, named by its announcement; announcing it tells readers that it has
// appeared, which is what Orca speaks (Orca 43 drops the name changes of labels). Every other
// widget is as Qt makes it.
#pragma once

#include <QString>

namespace kelvoran::toolkit::qt {

class LabelWidget;

// Installs the accessibility factory, once for the program.
void installReaderInterfaces();
// Tells readers that `label`, a notification, says `text` now.
void announce(LabelWidget& label, const QString& text);

}  // namespace kelvoran::toolkit::qt
