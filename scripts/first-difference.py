"""Names the first place where two builds of a package differ: the member of a .deb (ar), tar,
gzip, xz or zip archive, looking into archives inside archives, and the header field or byte
offset where they part.

    first-difference.py FIRST SECOND

Prints one line and exits 1 when they differ, prints nothing and exits 0 when they are the same.
"""

import gzip
import io
import lzma
import os
import struct
import sys
import tarfile
import zipfile

from usage import arguments  # the folder of the script is on the path


def ar_members(data):
    members = []
    at = 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[0:16].decode("ascii", "replace").rstrip().rstrip("/")
        size = int(header[48:58].decode("ascii").strip() or "0")
        meta = {"mtime": header[16:28].strip(), "uid": header[28:34].strip(),
                "gid": header[34:40].strip(), "mode": header[40:48].strip()}
        members.append((name, meta, data[at + 60:at + 60 + size]))
        at += 60 + size + (size % 2)
    return members


def tar_members(data):
    members = []
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:") as tar:
        for info in tar:
            meta = {"type": info.type, "mode": oct(info.mode), "uid": info.uid, "gid": info.gid,
                    "user": info.uname, "group": info.gname, "mtime": info.mtime,
                    "link": info.linkname, "size": info.size}
            content = tar.extractfile(info).read() if info.isfile() else b""
            members.append((info.name, meta, content))
    return members


# The extra fields that zip tools write, by their header ID.
ZIP_EXTRA_FIELDS = {0x0001: "zip64 sizes", 0x000d: "PKWARE Unix owner and times",
                    0x5455: "extended times", 0x5855: "Info-ZIP Unix owner and times (old)",
                    0x7855: "Info-ZIP Unix owner", 0x7875: "Info-ZIP Unix uid and gid"}


def zip_extra(extra):
    """The subfields of a zip member's extra field, each named, or the bytes when unreadable."""
    fields = {}
    at = 0
    while at + 4 <= len(extra):
        kind, size = struct.unpack("<HH", extra[at:at + 4])
        name = ZIP_EXTRA_FIELDS.get(kind, "unknown")
        fields[f"extra field 0x{kind:04x} ({name})"] = extra[at + 4:at + 4 + size].hex()
        at += 4 + size
    if at != len(extra):
        fields["extra field"] = extra.hex()
    return fields


def zip_members(data):
    members = []
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for info in archive.infolist():
            meta = {"time": info.date_time, "mode": oct(info.external_attr >> 16),
                    "system": info.create_system, "method": info.compress_type,
                    "extra fields": sorted(zip_extra(info.extra)), "comment": info.comment}
            meta.update(zip_extra(info.extra))
            members.append((info.filename, meta, archive.read(info)))
    return members


def gzip_header(data):
    return {"gzip header (time, flags)": data[3:10].hex()}


def members(data):
    """The members of an archive, or None when the data is not one that is read here."""
    if data.startswith(b"!<arch>\n"):
        return ar_members(data)
    if data.startswith(b"\x1f\x8b"):
        return [("(gzip content)", gzip_header(data), gzip.decompress(data))]
    if data.startswith(b"\xfd7zXZ\x00"):
        return [("(xz content)", {}, lzma.decompress(data))]
    if data.startswith(b"PK\x03\x04"):
        return zip_members(data)
    if len(data) > 262 and data[257:262] == b"ustar":
        return tar_members(data)
    return None


def first_byte(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def difference(path, a, b):
    if a == b:
        return None
    ma, mb = members(a), members(b)
    if ma is None or mb is None:
        try:
            lines_a, lines_b = a.decode("utf-8").split("\n"), b.decode("utf-8").split("\n")
        except UnicodeDecodeError:
            lines_a = lines_b = None
        if lines_a is not None:
            at = next((i for i, (x, y) in enumerate(zip(lines_a, lines_b)) if x != y),
                      min(len(lines_a), len(lines_b)))
            line = lines_a[at] if at < len(lines_a) else "(end)"
            return f"{path}: line {at + 1} differs: {line!r}"
        return f"{path}: the bytes differ from offset {first_byte(a, b)} (sizes {len(a)} and {len(b)})"
    names_a, names_b = [m[0] for m in ma], [m[0] for m in mb]
    if names_a != names_b:
        if sorted(names_a) == sorted(names_b):
            at = next(i for i, (x, y) in enumerate(zip(names_a, names_b)) if x != y)
            return f"{path}: the same members in another order, from {names_a[at]} and {names_b[at]}"
        only = sorted(set(names_a) ^ set(names_b))
        return f"{path}: members only in one of them: {', '.join(only[:5])}"
    for (name, meta_a, content_a), (_, meta_b, content_b) in zip(ma, mb):
        for field in meta_a:
            if meta_a[field] != meta_b.get(field):
                return f"{path}/{name}: {field} {meta_a[field]!r} and {meta_b.get(field)!r}"
        inner = difference(f"{path}/{name}", content_a, content_b)
        if inner:
            return inner
    return f"{path}: the members are the same, the archive's own bytes differ from offset " \
           f"{first_byte(a, b)}"


def main():
    first, second = arguments(__doc__, {2})
    with open(first, "rb") as f:
        a = f.read()
    with open(second, "rb") as f:
        b = f.read()
    found = difference(first.rsplit("/", 1)[-1], a, b)
    if found:
        print(found)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
