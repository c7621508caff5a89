// The icon's pictures as pixels built into the program: a window icon made from them costs no
// image decoding and no image-format plugin at start-up.
#pragma once

#include <QList>
#include <QtGlobal>

namespace AppIconPixels {

struct Picture
{
    int size;              // square, in pixels
    const quint32 *pixels; // size × size of 0xAARRGGBB, not premultiplied, rows top-down
};

// Every size the icon was drawn at, smallest first.
const QList<Picture> &pictures();

} // namespace AppIconPixels
