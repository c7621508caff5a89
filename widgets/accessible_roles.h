// What kind of thing a screen reader is told a widget of ours is, where the toolkit's guess from
// its base class misleads: a window made from a plain widget would be a "filler" rather than a
// window, and a panel a "frame", the role of windows.
#pragma once

#include <QAccessible>

class QWidget;

namespace AccessibleRoles {

// Only for widgets of this program's own classes: the toolkit's interfaces for its own classes
// may be asked first.
void setRole(QWidget *widget, QAccessible::Role role);

} // namespace AccessibleRoles
