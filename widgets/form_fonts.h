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
#include <QStringList>

namespace FormFonts {

// Registers the substitutes once; call before the first window is created. Fonts made before
// are made again from the new substitutes.
void registerSubstitutes();

// The family names the windows were drawn with.
inline const QString SansSerifFamily = QStringLiteral("MS Sans Serif");
inline const QString TahomaFamily = QStringLiteral("Tahoma");
inline const QString CourierNewFamily = QStringLiteral("Courier New");
inline constexpr int PixelSize = 11;

QFont sansSerif();  // "MS Sans Serif", 11-pixel characters (a scalable stand-in for the
                    // bitmap face at a display scale other than 100 %)
QFont tahoma();     // "Tahoma", 11-pixel characters
QFont courierNew(); // "Courier New", 11-pixel characters

// The family a name is drawn with here: the name itself when the desktop has it, else the first
// of its substitutes that it has, else the name (and Qt's own fallback).
QString resolvedFamily(const QString &family);

// The scalable faces that stand in for a bitmap face at a display scale its strikes were not made
// for, best first: Windows' own TrueType "Microsoft Sans Serif" has the bitmap "MS Sans Serif"'s
// metrics; Tahoma is the dialog face every Windows desktop has.
QStringList scalableStandIns(const QString &family);

// The family text asked for in `family` is drawn in at a display scale (the screen's device pixel
// ratio): the family itself when it is scalable or the scale is 1, else the first of its scalable
// stand-ins that `installed` holds (else the family itself). Pure: the caller says what the face
// is and what the desktop has.
QString familyAtScale(const QString &family, bool bitmapFace, qreal devicePixelRatio,
                      const QStringList &installed);

// The metrics of a font of the windows, made once per font and reused.
const QFontMetrics &metrics(const QFont &font);

} // namespace FormFonts
