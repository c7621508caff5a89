"""Writes a Windows icon file from the rendered PNGs, with each image at the colour depth asked
for: 32 bits per pixel keeps the alpha channel; 8 bits per pixel gets a 256-colour palette of its
own and a transparency mask.

Usage: make_ico.py OUT.ico SIZE:BPP [SIZE:BPP ...]   (reads VelmoraBoardTool-SIZE.png)
"""
import struct
import sys

from PIL import Image


def mask_rows(alpha, size):
    """The AND mask: 1 where the pixel is transparent, rows bottom-up, padded to 32 bits."""
    stride = ((size + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if alpha[y * size + x] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    return bytes(data)


def header(size, bpp, colours, image_bytes):
    # Height counts the colour rows and the mask rows together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, image_bytes, 0, 0, colours, 0)


def dib32(image):
    size = image.width
    rgba = image.convert("RGBA")
    pixels = rgba.tobytes()
    rows = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixels[(y * size + x) * 4:(y * size + x) * 4 + 4]
            rows += bytes((b, g, r, a))
    alpha = rgba.getchannel("A").tobytes()
    body = bytes(rows) + mask_rows(alpha, size)
    return header(size, 32, 0, len(body)) + body


def dib8(image):
    size = image.width
    rgba = image.convert("RGBA")
    alpha = rgba.getchannel("A").tobytes()
    # Transparent pixels take black so they do not spend palette entries.
    flat = Image.new("RGB", (size, size), (0, 0, 0))
    flat.paste(rgba, mask=rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    indexed = flat.quantize(colors=256, method=Image.Quantize.MEDIANCUT)
    palette = indexed.getpalette()[: 256 * 3]
    palette += [0] * (256 * 3 - len(palette))
    table = bytearray()
    for i in range(256):
        r, g, b = palette[i * 3:i * 3 + 3]
        table += bytes((b, g, r, 0))
    indices = indexed.tobytes()
    stride = ((size + 3) // 4) * 4
    rows = bytearray()
    for y in reversed(range(size)):
        row = bytearray(indices[y * size:(y + 1) * size])
        row += bytes(stride - size)
        rows += row
    body = bytes(table) + bytes(rows) + mask_rows(alpha, size)
    return header(size, 8, 256, len(body) - len(table)) + body


def main():
    out = sys.argv[1]
    entries = []
    for entry in sys.argv[2:]:
        size, bpp = (int(v) for v in entry.split(":"))
        image = Image.open(f"VelmoraBoardTool-{size}.png")
        assert image.width == size and image.height == size, entry
        entries.append((size, bpp, dib32(image) if bpp == 32 else dib8(image)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = b""
    for size, bpp, data in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
        blobs += data
    with open(out, "wb") as f:
        f.write(directory + blobs)


if __name__ == "__main__":
    main()
