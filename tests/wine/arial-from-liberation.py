#!/usr/bin/python3
"""Writes Liberation Sans, which has Arial's measures, under the family name Arial.

Wine has no Arial, and its font replacement loses glyphs when Qt draws through GDI, so the test
prefix gets a font that is Arial by name.

    arial-from-liberation.py LIBERATION_DIR FONTS_DIR
"""
from __future__ import annotations

import os
import sys
from pathlib import Path

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

STYLES = {
    "Regular": ("arial.ttf", "Arial", "Regular"),
    "Bold": ("arialbd.ttf", "Arial", "Bold"),
    "Italic": ("ariali.ttf", "Arial", "Italic"),
    "BoldItalic": ("arialbi.ttf", "Arial", "Bold Italic"),
}


def dehint(font: TTFont) -> None:
    """Drops the hinting programs, which Wine's rasteriser runs wrongly for a few glyphs ('!'
    came out empty at 8 points)."""
    for table in ("fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX"):
        if table in font:
            del font[table]
    glyphs = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyphs[name]
        if hasattr(glyph, "program"):
            glyph.program.fromBytecode(b"")
    if "maxp" in font:
        maxp = font["maxp"]
        for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                      "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions"):
            if hasattr(maxp, field):
                setattr(maxp, field, 0)


def main() -> int:
    source, target = (Path(a) for a in arguments(__doc__, {2}))
    from fontTools.ttLib import TTFont  # only here: the usage needs no fontTools
    target.mkdir(parents=True, exist_ok=True)
    for style, (file_name, family, subfamily) in STYLES.items():
        font = TTFont(source / f"LiberationSans-{style}.ttf")
        full = family if subfamily == "Regular" else f"{family} {subfamily}"
        names = font["name"]
        for record in list(names.names):
            if record.nameID in (16, 17, 21, 22):  # typographic names would override ours
                names.removeNames(nameID=record.nameID)
        for name_id, text in ((1, family), (2, subfamily), (3, f"{full} (Liberation)"),
                              (4, full), (6, full.replace(" ", "-"))):
            names.setName(text, name_id, 3, 1, 0x409)
            names.setName(text, name_id, 1, 0, 0)
        dehint(font)
        font.save(target / file_name)
        print(f"{file_name}: {full}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
