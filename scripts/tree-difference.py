"""Compares two installed trees file by file, and says how each file that differs differs: for a
Windows program or DLL, which of its header fields (the time stamps, the checksum) and how much
else; for other files, the first line that differs. A file that differs only where it names its
own tree's folder (as pkg-config's and CMake's files name their prefix) is listed apart, unless
it is a program or a DLL.

    tree-difference.py FIRST SECOND

Prints one line for each file that differs and a summary; exits 1 when a file differs in more
than its own folder's name, or is in one tree alone, and 0 otherwise.
"""

import os
import stat
import struct
import sys

from usage import arguments  # the folder of the script is on the path


def pe_fields(data):
    """The header fields of a PE file that builders usually stamp, as {name: (offset, size)}, or
    None when the data is not a PE file."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        return None
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    fields = {"COFF time stamp": (pe + 8, 4), "checksum": (optional + 64, 4)}
    sections = []
    at = optional + optional_size
    for _ in range(sections_count):
        name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        sections.append((name, address, max(size, raw_size), raw))
        at += 40

    def file_offset(rva):
        for _, address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        return None

    # The export, resource and debug directories each carry a time stamp of their own.
    for index, name, stamp in ((0, "export directory's time stamp", 4),
                               (2, "resource directory's time stamp", 4)):
        rva, size = struct.unpack_from("<II", data, directories + 8 * index)
        offset = file_offset(rva) if size else None
        if offset is not None and offset + stamp + 4 <= len(data):
            fields[name] = (offset + stamp, 4)
    rva, size = struct.unpack_from("<II", data, directories + 8 * 6)
    offset = file_offset(rva) if size else None
    if offset is not None:
        for entry in range(size // 28):
            fields[f"debug entry {entry}'s time stamp"] = (offset + 28 * entry + 4, 4)
    return fields, sections


def section_at(sections, offset):
    for name, _, size, raw in sections:
        if raw and raw <= offset < raw + size:
            return name
    return "headers"


def pe_difference(first, second):
    """How two PE files differ, or None when either is not one."""
    one, two = pe_fields(first), pe_fields(second)
    if one is None or two is None:
        return None
    (fields, sections), (other_fields, _) = one, two
    if len(first) != len(second):
        return f"PE, {len(first)} against {len(second)} bytes"
    changed = []
    masked = [bytearray(first), bytearray(second)]
    for name, (offset, size) in fields.items():
        if other_fields.get(name) != (offset, size):
            continue
        a, b = first[offset:offset + size], second[offset:offset + size]
        if a != b:
            changed.append(f"{name} {int.from_bytes(a, 'little'):#x} against "
                           f"{int.from_bytes(b, 'little'):#x}")
        masked[0][offset:offset + size] = masked[1][offset:offset + size] = bytes(size)
    rest = differing_bytes(bytes(masked[0]), bytes(masked[1]))
    if rest:
        changed.append(f"{len(rest)} other bytes, the first at {rest[0]:#x} "
                       f"({section_at(sections, rest[0])})")
    return "PE: " + "; ".join(changed)


def differing_bytes(first, second, chunk=4096):
    found = []
    for at in range(0, len(first), chunk):
        a, b = first[at:at + chunk], second[at:at + chunk]
        if a != b:
            found.extend(at + i for i in range(len(a)) if a[i] != b[i])
    return found


def text_difference(first, second):
    one, two = first.split(b"\n"), second.split(b"\n")
    for number, (a, b) in enumerate(zip(one, two), 1):
        if a != b:
            return f"line {number}: {a[:100]!r} against {b[:100]!r}"
    return f"{len(one)} lines against {len(two)}"


def difference(first, second, own):
    """None when two entries are the same, "own folder" when they differ only where they name
    their own tree's folder, else how they differ."""
    modes = [os.lstat(path).st_mode for path in (first, second)]
    kinds = [stat.filemode(mode)[0] for mode in modes]
    if kinds[0] != kinds[1]:
        return f"a {kinds[0]} against a {kinds[1]} (ls -l's letters)"
    if stat.S_IMODE(modes[0]) != stat.S_IMODE(modes[1]):
        how = f"mode {stat.S_IMODE(modes[0]):o} against {stat.S_IMODE(modes[1]):o}"
        contents = difference_of_contents(first, second, own)
        return how if contents in (None, "own folder") else f"{how}; {contents}"
    return difference_of_contents(first, second, own)


def difference_of_contents(first, second, own):
    modes = [os.lstat(path).st_mode for path in (first, second)]
    if stat.S_ISLNK(modes[0]):
        targets = [os.readlink(path) for path in (first, second)]
        return None if targets[0] == targets[1] else f"links to {targets[0]} against {targets[1]}"
    if not stat.S_ISREG(modes[0]):
        return None
    contents = []
    for path in (first, second):
        with open(path, "rb") as f:
            contents.append(f.read())
    if contents[0] == contents[1]:
        return None
    if contents[0].replace(own[0], b"<folder>") == contents[1].replace(own[1], b"<folder>"):
        # A program that names the folder it was built into tells everyone who built it.
        return "PE, naming its own folder" if pe_fields(contents[0]) else "own folder"
    return pe_difference(*contents) or text_difference(*contents)


def entries(top):
    found = {}
    for folder, folders, files in os.walk(top):
        folders.sort()
        for name in folders + sorted(files):
            path = os.path.join(folder, name)
            found[os.path.relpath(path, top)] = path
    return found


def main():
    tops = [os.path.abspath(top) for top in arguments(__doc__, {2})]
    trees = [entries(top) for top in tops]
    # A tree names its folder absolutely, or relatively to / (as qmake's target_qt.conf does).
    own = [top.lstrip("/").encode() for top in tops]
    same = 0
    own_folder = []
    different = []
    for name in sorted(set(trees[0]) | set(trees[1])):
        if name not in trees[0] or name not in trees[1]:
            different.append(f"{name}: only in {tops[0] if name in trees[0] else tops[1]}")
            continue
        paths = [trees[0][name], trees[1][name]]
        how = difference(*paths, own)
        if how is None:
            same += 1
        elif how == "own folder":
            own_folder.append(name)
        else:
            different.append(f"{name}: {how}")
    for line in different:
        print(f"DIFFERENT: {line}")
    if own_folder:
        print(f"{len(own_folder)} files differ only where they name their own folder: "
              + ", ".join(own_folder))
    print(f"{same} files the same, {len(own_folder)} naming their own folder, "
          f"{len(different)} different")
    return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
