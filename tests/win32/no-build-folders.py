"""Fails when a file that ships names a folder of the machine that built it.

    no-build-folders.py PACKAGE... -- FOLDER...

Reads every member of each PACKAGE (a file name or a glob pattern) that is a zip, and every file
under each that is a folder (as CPack stages the installer's files), and looks in them for each
FOLDER and for the builder's home folder, as a path in UTF-8 or UTF-16: not within a longer path,
so that a folder "/src" is not found in Qt's "./src/widgets". Prints one line for each file that
names one.
"""

import glob
import os
import pwd
import re
import sys
import zipfile

PATH_CHARACTERS = rb"A-Za-z0-9._~/-"
NAME_CHARACTERS = rb"A-Za-z0-9._~-"


def patterns(folders):
    found = []
    for folder in folders:
        folder = folder.rstrip("/")
        if not folder:
            continue
        text = folder.encode()
        wide = folder.encode("utf-16-le")
        found.append((folder, re.compile(
            rb"(?<![" + PATH_CHARACTERS + rb"])" + re.escape(text)
            + rb"(?![" + NAME_CHARACTERS + rb"])")))
        found.append((folder, re.compile(
            rb"(?<![" + PATH_CHARACTERS + rb"]\x00)" + re.escape(wide)
            + rb"(?![" + NAME_CHARACTERS + rb"]\x00)")))
    return found


def text_around(data, match):
    """The printable text that the match is part of, as strings(1) would show it."""
    start, end = match.start(), match.end()
    wide = b"\x00" in match.group()
    step = 2 if wide else 1
    printable = lambda at: 32 <= data[at] < 127 and (not wide or data[at + 1] == 0)
    while start - step >= 0 and printable(start - step):
        start -= step
    while end + step <= len(data) and printable(end):
        end += step
    text = data[start:end].decode("utf-16-le" if wide else "ascii", "replace")
    return text if len(text) <= 200 else text[:200] + "..."


def files(package):
    if os.path.isdir(package):
        for folder, folders, names in os.walk(package):
            folders.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    with open(path, "rb") as f:
                        yield os.path.relpath(path, package), f.read()
    else:
        with zipfile.ZipFile(package) as archive:
            for info in archive.infolist():
                if not info.is_dir():
                    yield info.filename, archive.read(info)


def main():
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    unknown = [a for a in sys.argv[1:] if a.startswith("-") and a != "--"]
    if unknown or "--" not in sys.argv:
        problem = f"unknown option '{unknown[0]}'" if unknown else "no -- before the folders"
        print(f"{os.path.basename(sys.argv[0])}: {problem}\n\n{__doc__.strip()}", file=sys.stderr)
        return 2
    at = sys.argv.index("--")
    packages, folders = sys.argv[1:at], sys.argv[at + 1:]
    home = pwd.getpwuid(os.getuid()).pw_dir
    folders = folders + [home, os.environ.get("HOME", home)]
    folders = [os.path.abspath(folder) for folder in folders]
    # The longest first, so that a file is said to name the most telling one.
    found = patterns(sorted(set(folders + [os.path.realpath(folder) for folder in folders]),
                            key=lambda folder: (-len(folder), folder)))
    named = 0
    for given in packages:
        matching = sorted(glob.glob(given))
        if not matching:
            sys.exit(f"FAILED: no {given}; make it with cpack --preset windows")
        for package in matching:
            named += look_into(package, found)
    if named:
        sys.exit(f"FAILED: {named} shipped files name a folder of the machine that built them")
    print(f"ok: no shipped file names {', '.join(sorted(set(f for f, _ in found)))}")


def look_into(package, found):
    named = 0
    for name, data in files(package):
        for folder, pattern in found:
            match = pattern.search(data)
            if match:
                print(f"{package}: {name} names {folder}: {text_around(data, match)}")
                named += 1
                break
    return named


if __name__ == "__main__":
    sys.exit(main())
