#!/usr/bin/env python3
"""Reads a Windows executable's resources back and checks the program's desktop identity.

The icon group MAINICON with its nine images (16, 24, 32 and 48 pixels at 8 and 32 bits per pixel,
128 pixels at 32), the manifest (common controls 6.0.0.0, asInvoker without UI access) and the
version resource (file and product version, English (United States) with code page 1252, and the
file's own name and the product's).

Usage: check_pe_resources.py PROGRAM.exe VERSION
"""
import os
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Resources:
    """The resource tree of a PE file: {type: {name: {language: bytes}}}."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.base_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))
        if self.base_rva == 0:
            # No resource directory at all: every check below says what is missing.
            self.tree = {}
            return
        self.base = self.offset(self.base_rva)
        self.tree = self.directory(0, 3)

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address %#x is in no section" % rva)

    def key(self, name):
        if name & 0x80000000:
            at = self.base + (name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", self.data, at)[0]
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return name

    def directory(self, at, depth):
        named, numbered = struct.unpack_from("<HH", self.data, self.base + at + 12)
        entries = {}
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, self.base + at + 16 + 8 * i)
            if target & 0x80000000:
                entries[self.key(name)] = self.directory(target & 0x7FFFFFFF, depth - 1)
            else:
                rva, size = struct.unpack_from("<II", self.data, self.base + target)
                entries[self.key(name)] = self.data[self.offset(rva):self.offset(rva) + size]
        return entries


def only(entries, what):
    if len(entries) != 1:
        raise AssertionError("%s: %d languages, one expected" % (what, len(entries)))
    return next(iter(entries.values()))


def check_icons(tree, problems):
    groups = tree.get(RT_GROUP_ICON, {})
    if list(groups) != ["MAINICON"]:
        problems.append("icon groups %r, only MAINICON expected" % list(groups))
        return
    group = only(groups["MAINICON"], "MAINICON")
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, number = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        images.append((width or 256, bits))
        icon = tree.get(RT_ICON, {}).get(number)
        if not icon or len(only(icon, "icon %d" % number)) != size:
            problems.append("icon image %d is missing or of the wrong size" % number)
    expected = sorted([(s, 8) for s in (16, 24, 32, 48)] + [(s, 32) for s in (16, 24, 32, 48, 128)])
    if kind != 1 or sorted(images) != expected:
        problems.append("MAINICON holds %r, expected %r" % (sorted(images), expected))
    print("icon group MAINICON: %d images %s" % (count, sorted(images)))


def check_manifest(tree, problems):
    manifests = tree.get(RT_MANIFEST, {})
    if list(manifests) != [1]:
        problems.append("manifests %r, one (id 1) expected" % list(manifests))
        return
    text = only(manifests[1], "manifest").decode("utf-8")
    for needed in ('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                   'processorArchitecture="*"', 'language="*"',
                   'requestedExecutionLevel level="asInvoker" uiAccess="false"'):
        if needed not in " ".join(text.split()):
            problems.append("the manifest lacks %s" % needed)
    print("manifest: %d bytes, common controls 6.0.0.0, asInvoker" % len(text))


def string_value(block, key):
    """The value of one string of the version resource, or None."""
    entry = (key + "\0").encode("utf-16-le")
    at = block.find(entry)
    if at < 0:
        return None
    at += len(entry) + (-(at + len(entry)) % 4)
    end = at
    while block[end:end + 2] != b"\0\0":
        end += 2
    return block[at:end].decode("utf-16-le")


def check_version(tree, version, name, problems):
    versions = tree.get(RT_VERSION, {})
    if list(versions) != [1]:
        problems.append("version resources %r, one (id 1) expected" % list(versions))
        return
    block = only(versions[1], "version")
    fixed = block.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        problems.append("the version resource has no fixed file information")
        return
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, fixed + 8)
    spelt = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    found = (spelt(file_ms, file_ls), spelt(product_ms, product_ls))
    if found != (version, version):
        problems.append("file and product versions %r, expected %s" % (found, version))
    expected = {"FileVersion": version, "ProductVersion": version,
                "OriginalFilename": name, "ProductName": "VelmoraBoardTool"}
    for key, wanted in expected.items():
        value = string_value(block, key)
        if value != wanted:
            problems.append("%s reads %r, expected %r" % (key, value, wanted))
    if not string_value(block, "FileDescription"):
        problems.append("no FileDescription string")
    if "040904E4".encode("utf-16-le") not in block or struct.pack("<HH", 0x409, 1252) not in block:
        problems.append("the translation is not English (United States), code page 1252")
    print("version: file %s, product %s, English (United States) 1252" % found)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, version = sys.argv[1], sys.argv[2]
    with open(program, "rb") as f:
        tree = Resources(f.read()).tree
    problems = []
    check_icons(tree, problems)
    check_manifest(tree, problems)
    check_version(tree, version, os.path.basename(program), problems)
    for problem in problems:
        print("check_pe_resources: %s: %s" % (program, problem), file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
