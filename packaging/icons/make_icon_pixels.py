"""Writes the icon's pictures as C++ arrays of 32-bit ARGB pixels (0xAARRGGBB, not premultiplied,
rows top-down), so that the program sets its window icon without decoding an image at start-up.
The build runs it; it reads the PNGs with the standard library alone, so neither a native build
nor the Windows cross build needs an imaging package.

Usage: make_icon_pixels.py OUT.cpp PNG [PNG ...]   (8-bit RGBA, non-interlaced, square)
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    offset = len(SIGNATURE)
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp=4):
    stride = width * bpp
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                sys.exit(f"unknown PNG filter {kind}")
        rows.append(line)
        previous = line
    return rows


def pixels(path):
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        sys.exit(f"{path} is not a PNG")
    header, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0) or width != height:
        sys.exit(f"{path}: only square 8-bit RGBA non-interlaced PNGs are read")
    rows = unfilter(zlib.decompress(compressed), width, height)
    values = []
    for row in rows:
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            values.append((a << 24) | (r << 16) | (g << 8) | b)
    return width, values


def main():
    out, paths = sys.argv[1], sys.argv[2:]
    pictures = sorted(pixels(path) for path in paths)
    lines = ["// Written by the build (packaging/icons/make_icon_pixels.py) from the icon's PNGs.",
             '#include "widgets/app_icon_pixels.h"',
             "",
             "namespace {",
             ""]
    for size, values in pictures:
        lines.append(f"const quint32 Pixels{size}[] = {{")
        for i in range(0, len(values), 8):
            lines.append("    " + ", ".join(f"0x{p:08x}" for p in values[i:i + 8]) + ",")
        lines.append("};")
        lines.append("")
    lines += ["} // namespace",
              "",
              "const QList<AppIconPixels::Picture> &AppIconPixels::pictures()",
              "{",
              "    static const QList<Picture> all = {"]
    lines += [f"        {{{size}, Pixels{size}}}," for size, _ in pictures]
    lines += ["    };", "    return all;", "}"]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


main()
