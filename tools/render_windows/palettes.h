// The colour schemes the renderer draws the windows in.
#pragma once

#include <QPalette>
#include <QString>

namespace Palettes {

// "light" is the style's own palette; "dark" is a dark scheme as applications and theme tools
// commonly set one: faces, texts, bases and highlights, with the shade roles (Light, Midlight,
// Mid, Dark, Shadow) left to the toolkit's defaults, which belong to a light scheme.
bool isKnown(const QString &name);
QPalette named(const QString &name, const QPalette &styleDefault);

} // namespace Palettes
