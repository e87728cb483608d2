#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz harnesses into fuzz/corpus/{store,options}.

Run again after changing a case; the files are kept in the repository so that `make test`
replays them without this script.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def binary(facets, count=None, header=b"kelto fuzz seed"):
    out = header.ljust(80, b" ") + struct.pack("<I", len(facets) if count is None else count)
    for n, a, b, c in facets:
        out += struct.pack("<12f", *n, *a, *b, *c) + b"\0\0"
    return out


TRI = ((0, 0, 1), (0, 0, 0), (1, 0, 0), (0, 1, 0))
TILT = ((0, 0.6, 0.8), (0, 0, 0), (2, 0, -1), (0, 2, 3))


def text(facets, numbers=None, closing=True):
    """Text STL; `numbers` replaces the vertex numbers with the given words, in order."""
    words = iter(numbers or [])
    lines = ["solid fuzz"]
    for n, a, b, c in facets:
        lines.append("  facet normal %s %s %s" % n)
        lines.append("    outer loop")
        for v in (a, b, c):
            v = tuple(next(words, x) for x in v)
            lines.append("      vertex %s %s %s" % v)
        lines.append("    endloop")
        lines.append("  endfacet")
    if closing:
        lines.append("endsolid fuzz")
    return lines


def utf16(lines, eol="\n", bom=False):
    return (b"\xff\xfe" if bom else b"") + eol.join(lines).encode("utf-16-le") + eol.encode("utf-16-le")


STORE = {
    "binary-one-facet": binary([TRI]),
    "binary-two-facets-solid-header": binary([TRI, TILT], header=b"solid but binary"),
    "binary-count-too-high": binary([TRI, TILT], count=1000),
    "binary-count-too-low": binary([TRI, TILT, TRI], count=1),
    "binary-count-huge": binary([TRI], count=0xFFFFFFFF),
    "binary-count-zero": binary([], count=0) + b"\0" * 20,
    "binary-truncated-mid-facet": binary([TRI, TILT])[:84 + 50 + 23],
    "binary-nan-inf": binary([((0, 0, 1), (float("nan"), 0, 0), (float("inf"), 1, 0), (0, -float("inf"), 0))]),
    "short": b"solid x\n",
    "utf16-bom-crlf": utf16(text([TRI, TILT]), "\r\n", bom=True),
    "utf16-no-bom-lf": utf16(text([TRI, TILT])),
    "utf16-lone-cr": utf16(text([TRI, TILT]), "\r"),
    "utf16-exponents": utf16(text([TRI], ["1e3", "-2.5E-2", "1e39", "1e-46", "+4.", ".5e+1", "7E", "1e", "-0"])),
    "utf16-inf-nan": utf16(text([TRI], ["inf", "-INF", "nan", "NaN(0x1)", "infinity", "-nan", "in", "na", "+inf"])),
    "utf16-hex": utf16(text([TRI], ["0x1p3", "0x-1", "-0x-.8p3", "0X.8", "0x", "0x1.8p-1", "0xg", "-0x10", "0x1p99999"])),
    "utf16-tabs-and-junk": utf16([l.replace(" ", "\t") for l in text([TRI])] + ["facet normal junk"]),
    "utf16-no-endsolid": utf16(text([TRI, TILT], closing=False)),
    "utf16-truncated-mid-facet": utf16(text([TRI, TILT]))[:250],
    "utf16-odd-length": utf16(text([TRI])) + b"\x41",
    "utf16-bom-only-then-binary": b"\xff\xfe" + binary([TRI])[2:],
    "ascii-8bit": ("\n".join(text([TRI, TILT])) + "\n").encode("latin-1"),
    "ascii-8bit-crlf-latin1-name": ("\r\n".join(text([TRI])).replace("fuzz", "pi\xe8ce") + "\r\n").encode("latin-1"),
}

OPTIONS = {
    "info-section-exponent": ["--info", "--section", "xy:1e3", "a.stl"],
    "section-hex-signs": ["--section", "zx:-0x-.8p3"],
    "section-nan": ["--section", "yz:nan", "--draft", "z"],
    "section-inf": ["--section", "xy:-inf", "--section-inverse"],
    "section-empty-position": ["--section", "xy:", "--section", ":"],
    "size": ["--size", "800x600", "--size", "0x0", "--size", "99999999999x1"],
    "modes": ["--display", "hlr", "--backface", "red", "--bounding", "each", "--no-coordinate", "--origin"],
    "drawing-json": ["--info", "--json", "--section", "xy", "--section-out", "a.dxf", "p.stl"],
    "missing-values": ["--display"],
    "double-dash": ["--", "--info", "-x"],
    "box-text-junk": ["   0x1p-3junk", "1e309", "-", "+.5e", "\t-12,5", "0x-1", "-0x-.8p3"],
    "box-text-long": ["9" * 300, "1." + "0" * 400 + "1"],
}


def main():
    for name, cases in (("store", STORE), ("options", OPTIONS)):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        for case, value in cases.items():
            data = value if isinstance(value, bytes) else "\0".join(value).encode("utf-8")
            with open(os.path.join(folder, case), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
