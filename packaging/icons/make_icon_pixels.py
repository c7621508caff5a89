"""Writes the icon's pictures as C++ arrays of 32-bit ARGB pixels (0xAARRGGBB, not premultiplied,
rows top-down), so that the program sets its window icon without decoding an image at start-up.

Usage: make_icon_pixels.py OUT.cpp SIZE [SIZE ...]   (reads VelmoraBoardTool-SIZE.png)
"""
import sys

from PIL import Image


def pixels(size):
    image = Image.open(f"VelmoraBoardTool-{size}.png").convert("RGBA")
    if image.size != (size, size):
        sys.exit(f"VelmoraBoardTool-{size}.png is {image.size[0]}x{image.size[1]}, not {size}x{size}")
    return [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in image.getdata()]


def main():
    out, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
    lines = ["// Written by packaging/icons/make_icon_pixels.py from the icon's PNGs (render-icons runs",
             "// it); not edited by hand.",
             '#include "widgets/app_icon_pixels.h"',
             "",
             "namespace {",
             ""]
    for size in sizes:
        values = [f"0x{p:08x}" for p in pixels(size)]
        lines.append(f"const quint32 Pixels{size}[] = {{")
        for i in range(0, len(values), 8):
            lines.append("    " + ", ".join(values[i:i + 8]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const QList<AppIconPixels::Picture> &AppIconPixels::pictures()")
    lines.append("{")
    lines.append("    static const QList<Picture> all = {")
    for size in sizes:
        lines.append(f"        {{{size}, Pixels{size}}},")
    lines.append("    };")
    lines.append("    return all;")
    lines.append("}")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


main()
