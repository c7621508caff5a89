"""Checks the Windows icon: the nine images it must hold, each a well-formed bitmap of the size
and colour depth its directory entry claims."""
import struct
import sys

EXPECTED = {(16, 8), (24, 8), (32, 8), (48, 8), (16, 32), (24, 32), (32, 32), (48, 32), (128, 32)}


def main(path):
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert reserved == 0 and kind == 1, "not an icon file"
    found = set()
    for i in range(count):
        w, h, colours, _, planes, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size = w or 256
        assert w == h, f"entry {i} is not square"
        assert offset + length <= len(data), f"entry {i} runs past the end"
        bi_size, bw, bh, bplanes, bbpp = struct.unpack_from("<IiiHH", data, offset)
        assert bi_size == 40 and bw == size and bh == 2 * size, f"entry {i}: bad bitmap header"
        assert bbpp == bpp and bplanes == 1 and planes == 1, f"entry {i}: depth mismatch"
        palette = 256 * 4 if bpp == 8 else 0
        colour_rows = ((size * bpp + 31) // 32) * 4 * size
        mask_rows = ((size + 31) // 32) * 4 * size
        assert length == 40 + palette + colour_rows + mask_rows, f"entry {i}: wrong length"
        found.add((size, bpp))
    assert count == len(EXPECTED) and found == EXPECTED, f"images {sorted(found)}"
    print(f"{path}: {count} images, as expected")


if __name__ == "__main__":
    main(sys.argv[1])
