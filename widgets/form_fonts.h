// The fonts the windows are drawn in, by the names the board's documentation uses, with
// substitutes for desktops that do not have them.
//
// Each family is resolved once, to the first of its name and its substitutes that this desktop
// has, and every window reuses that font: asking Qt for a family the desktop lacks makes it ask
// fontconfig for fallback lists first (a sort of every font installed, per family and per
// variant) before it reaches the substitutes, a few milliseconds of every start.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace FormFonts {

// Registers the substitutes once; call before the first window is created. Fonts made before
// are made again from the new substitutes.
void registerSubstitutes();

// The family names the windows were drawn with.
inline const QString SansSerifFamily = QStringLiteral("MS Sans Serif");
inline const QString TahomaFamily = QStringLiteral("Tahoma");
inline const QString CourierNewFamily = QStringLiteral("Courier New");
inline constexpr int PixelSize = 11;

QFont sansSerif();  // "MS Sans Serif", 11-pixel characters
QFont tahoma();     // "Tahoma", 11-pixel characters
QFont courierNew(); // "Courier New", 11-pixel characters

// The family a name is drawn with here: the name itself when the desktop has it, else the first
// of its substitutes that it has, else the name (and Qt's own fallback).
QString resolvedFamily(const QString &family);

// The metrics of a font of the windows, made once per font and reused.
const QFontMetrics &metrics(const QFont &font);

} // namespace FormFonts
