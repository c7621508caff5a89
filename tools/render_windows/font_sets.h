// The font sets the renderer draws the windows with, each a fontconfig configuration that lets
// the system's configuration stand but hides every font file outside the set, so nothing has to
// be uninstalled to see how the windows look on a desktop that lacks a font.
#pragma once

#include <QString>

namespace FontSets {

// "liberation": Liberation with DejaVu's core faces beside it, as on a desktop with the metric-
// compatible fonts installed; "dejavu": DejaVu's core faces alone (fonts-dejavu-core, which every
// fontconfig installation brings), as on a desktop without them.
bool isKnown(const QString &name);

// Writes the configuration for the set into the file; false when it cannot.
bool writeConfig(const QString &name, const QString &path);

} // namespace FontSets
