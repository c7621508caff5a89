// The two colours of the windows' etched and raised edges, taken from the palette.
#pragma once

#include <QColor>
#include <QPalette>

struct FrameShades
{
    QColor shadow; // the darker line: an etched line's first, a raised edge's bottom and right
    QColor light;  // the lighter one
};

// The palette's own Dark and Light where they lie on either side of the window's face colour
// and near it; otherwise colours mixed from the face itself. A dark scheme that sets the faces
// and texts but leaves those two roles at a light scheme's values (a common way to make one)
// would otherwise draw bright white frames.
FrameShades frameShades(const QPalette &palette, QPalette::ColorGroup group = QPalette::Current);

// A colour part way from one to another: 0 is `from`, 1 is `to`.
QColor mixColours(const QColor &from, const QColor &to, qreal amount);
