"""Checks that every relative link and picture in the project's Markdown pages resolves.

    links_test.py SOURCE_DIR

A link names a file or folder of the source tree, relative to the page it is on, and a
#fragment names a heading of the page it points to (as GitHub makes its anchors). Addresses
with a scheme (https:, mailto:) are not followed. Links in code are not links.
"""

import os
import re
import sys

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

_SKIP_DIRS = {"build", "node_modules"}
_FENCE = re.compile(r"^ {0,3}(```|~~~)")
_CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
# [text](target) and ![alt](target), the text possibly over several lines, with an optional title.
_LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)", re.S)
_HEADING = re.compile(r"^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$")
_SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def _pages(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in _SKIP_DIRS)
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def _prose(text):
    """The page with its code blocks and code spans blanked, lines kept where they were."""
    lines, fenced = [], False
    for line in text.split("\n"):
        if _FENCE.match(line):
            fenced = not fenced
            lines.append("")
        elif fenced or line.startswith("    ") or line.startswith("\t"):
            lines.append("")
        else:
            lines.append(line)
    prose = "\n".join(lines)
    return _CODE_SPAN.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), prose)


def _anchors(path):
    """GitHub's anchors for the headings of a page: lower case, punctuation dropped, spaces to
    hyphens, a repeated one numbered."""
    with open(path, encoding="utf-8") as page:
        text = _prose(page.read())
    seen, anchors = {}, set()
    for line in text.split("\n"):
        heading = _HEADING.match(line)
        if not heading:
            continue
        words = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1)).lower()
        slug = re.sub(r"[^\w\- ]", "", words).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def main():
    root = os.path.realpath(arguments(__doc__, {1})[0])
    faults, checked = [], 0
    for page in _pages(root):
        with open(page, encoding="utf-8") as source:
            text = _prose(source.read())
        for match in _LINK.finditer(text):
            target = match.group(1)
            if _SCHEME.match(target):
                continue
            checked += 1
            line = text.count("\n", 0, match.start()) + 1
            where = f"{os.path.relpath(page, root)}:{line}: {target}"
            path, _, fragment = target.partition("#")
            resolved = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path \
                else page
            if not (resolved == root or resolved.startswith(root + os.sep)):
                faults.append(f"{where}: points outside the source tree")
            elif not os.path.exists(resolved):
                faults.append(f"{where}: no such file or folder")
            elif fragment:
                if not resolved.endswith(".md"):
                    faults.append(f"{where}: a #fragment on a page that is not Markdown")
                elif fragment not in _anchors(resolved):
                    faults.append(f"{where}: no heading makes the anchor #{fragment}")
    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"{checked} relative links checked, {len(faults)} broken")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
