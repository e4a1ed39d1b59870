#!/usr/bin/python3
"""Derives the report's Chinese faces from an installed one.

A PDF's text layer maps each glyph back to one character. Qt builds that map
from the font's own cmap, taking the lowest code point that reaches the
glyph, and the CJK faces give one glyph to several code points: 入 and the
Kangxi radical ⼊ (U+2F0A), 长 and the supplement radical ⻓ (U+2ED3), the
ideographic space and the em space. Searching or copying a report then finds
the radical, not the character that was drawn.

The derived face keeps, for every glyph, one code point only (see
Preference). The outlines and every other table are copied unchanged, so the
report looks as before; only the cmap and the names (a family of its own,
beside the installed one) change. The other code points of a shared glyph go
to alternate faces, one collection of them ("NEW_FAMILY 2", "NEW_FAMILY 3",
...), each face holding only the glyphs it needs and for each glyph one code
point again. Every code point of the installed face is so in exactly one of
the faces, draws the same glyph and reads back as itself.

    derivefont.py SOURCE FAMILY NEW_FAMILY OUTPUT ALTERNATES
"""

import sys
from collections import defaultdict

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# Radicals are components, never what a text means when a character shares
# their glyph.
RADICALS = range(0x2E80, 0x2FE0)


def Preference(codePoint):
    """Sort key among the code points of one glyph; the smallest stays in the
    derived face, the others go to the alternates.

    Every code point reads back as itself either way; the order only keeps
    what the program's Chinese text uses in the one large face, so that a
    report embeds no alternate face for it: anything but a radical, then what
    code page 936 has (～ U+FF5E, not the wave dash), then the lowest.
    """
    return (codePoint in RADICALS, not InCodePage936(chr(codePoint)), codePoint)


def InCodePage936(character):
    try:
        character.encode("cp936")
        return True
    except UnicodeEncodeError:
        return False


def SharedRanks(cmap):
    """Each code point that shares its glyph, with its place among the
    glyph's code points by preference: 0 for the one the derived face keeps."""
    byGlyph = defaultdict(list)
    for codePoint, glyph in cmap.items():
        byGlyph[glyph].append(codePoint)
    ranks = {}
    for codePoints in byGlyph.values():
        if len(codePoints) > 1:
            ranks.update((c, rank) for rank, c in enumerate(sorted(codePoints, key=Preference)))
    return ranks


def OpenFace(path, family):
    # The tables read here go back unchanged: no bounds recalculated from
    # outlines, no new time stamp (the same source makes the same file).
    options = dict(lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    if path.lower().endswith((".ttc", ".otc")):
        for font in TTCollection(path, **options).fonts:
            if font["name"].getDebugName(1) == family:
                return font
        raise SystemExit(f"{path} has no face of the family {family}")
    return TTFont(path, **options)


def Rename(font, family):
    style = font["name"].getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    table = font["name"]
    # Every record that names the face, in any language: otherwise the
    # font database would file the derived face under the installed family.
    table.names = [record for record in table.names if record.nameID not in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)]
    full = family if style == "Regular" else f"{family} {style}"
    for nameID, text in ((1, family), (2, style), (3, postscript), (4, full), (6, postscript)):
        table.setName(text, nameID, 3, 1, 0x409)


def Alternate(source, family, newFamily, layer, codePoints):
    """A face with only the glyphs of the given code points."""
    face = OpenFace(source, family)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codePoints)
    subsetter.subset(face)
    Rename(face, f"{newFamily} {layer + 1}")
    return face


def main(source, family, newFamily, output, alternatesOutput):
    font = OpenFace(source, family)
    # Names of our own for the glyphs: asking the font for its glyph order
    # would decompile the outlines, which are copied as they are instead.
    font.setGlyphOrder([f"g{index}" for index in range(font["maxp"].numGlyphs)])
    ranks = SharedRanks(font.getBestCmap())
    removed = {c for c, rank in ranks.items() if rank > 0}

    cmap = font["cmap"]
    # Only the Unicode tables: a legacy Macintosh table would still reach
    # the shared glyphs through its own codes.
    cmap.tables = [table for table in cmap.tables if table.isUnicode()]
    for table in cmap.tables:
        if table.format == 14:
            table.uvsDict = {
                selector: [entry for entry in entries if entry[0] not in removed]
                for selector, entries in table.uvsDict.items()
            }
        else:
            table.cmap = {c: glyph for c, glyph in table.cmap.items() if c not in removed}
    Rename(font, newFamily)
    font.save(output)

    alternates = TTCollection()
    for layer in range(1, max(ranks.values(), default=0) + 1):
        codePoints = sorted(c for c, rank in ranks.items() if rank == layer)
        alternates.fonts.append(Alternate(source, family, newFamily, layer, codePoints))
    alternates.save(alternatesOutput)
    print(f"{output}: {len(removed)} code points that shared a glyph moved to "
          f"{len(alternates.fonts)} alternate faces in {alternatesOutput}")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
