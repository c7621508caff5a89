// The fonts the windows are drawn in, by the names the board's documentation uses, with
// substitutes for desktops that do not have them.
#pragma once

#include <QFont>

namespace FormFonts {

// Registers the substitutes once; call before the first window is created.
void registerSubstitutes();

QFont sansSerif();  // "MS Sans Serif", 11-pixel characters
QFont tahoma();     // "Tahoma", 11-pixel characters
QFont courierNew(); // "Courier New", 11-pixel characters

} // namespace FormFonts
