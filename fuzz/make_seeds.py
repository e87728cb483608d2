#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz harnesses into fuzz/corpus/{store,options,analyses,text,ply,off,obj,threemf}.

Run again after changing a case; the files are kept in the repository so that `make test`
replays them without this script.
"""
import io
import os
import struct
import sys
import zipfile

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


def mesh(flags, values):
    """An analyses input: the flags byte, then per value a selector byte (below 72: one of the
    harness's extreme values, by its index modulo 18) or 255 followed by the float."""
    out = bytes([flags])
    for v in values:
        if isinstance(v, int):
            out += bytes([v])
        else:
            out += b"\xff" + struct.pack("<f", v)
    return out


def box_values(lo, hi):
    """Twelve facets of the box [lo, hi]: normal, then three corners each."""
    values = []
    for axis in range(3):
        for side, n in ((lo, -1.0), (hi, 1.0)):
            for tri in ((0, 1, 2), (0, 2, 3)):
                quad = []
                for a, b in ((0, 0), (1, 0), (1, 1), (0, 1)):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = side[axis]
                    u, w = (axis + 1) % 3, (axis + 2) % 3
                    p[u] = (lo, hi)[a][u]
                    p[w] = (lo, hi)[b][w]
                    quad.append(p)
                normal = [0.0, 0.0, 0.0]
                normal[axis] = n
                values += normal
                for k in tri:
                    values += quad[k]
    return values


# Selector bytes of the harness's extreme values (see EXTREMES in analyses_fuzz.cpp).
ZERO, MAX, NMAX, BIG, NBIG, E19, NE19, E30, TINY, INF, NINF, NAN = 0, 4, 5, 6, 7, 8, 9, 10, 12, 15, 16, 17

ANALYSES = {
    "box-release": mesh(1, box_values((0.0, 0.0, 0.0), (10.0, 20.0, 30.0))),
    "box-inverse": mesh(2, box_values((-5.0, -5.0, -5.0), (5.0, 5.0, 5.0))),
    "tilted-facet": mesh(0, [0.0, 0.6, 0.8, 0.0, 0.0, 0.0, 2.0, 0.0, -1.0, 0.0, 2.0, 3.0]),
    "non-finite-vertices": mesh(0, [ZERO, ZERO, 1.0, NAN, ZERO, ZERO, INF, 1.0, ZERO, ZERO, NINF, ZERO]),
    "extent-1e19": mesh(0, [ZERO, ZERO, 1.0, ZERO, ZERO, ZERO, E19, ZERO, ZERO, ZERO, E19, ZERO]
                        + [ZERO, ZERO, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0]),
    "subnormal-facet": mesh(0, [ZERO, ZERO, 1.0, ZERO, ZERO, ZERO, TINY, ZERO, ZERO, ZERO, TINY, TINY]),
    "degenerate-facets": mesh(0, [ZERO] * 24),
}

TEXT = {
    "usual": ("\n".join(text([TRI, TILT])) + "\n").encode(),
    "upper-case": ("\n".join(text([TRI, TILT])).upper() + "\n").encode(),
    "facet-a-line": (" ".join(text([TRI])) + "\n").encode(),
    "body-on-one-line": " ".join(text([TRI, TILT])).encode(),
    "two-solids": ("\n".join(text([TRI]) + text([TILT])) + "\n").encode(),
    "empty-solid-between": ("\n".join(text([TRI]) + ["solid e", "endsolid e"] + text([TILT]))).encode(),
    "utf8-bom-crlf": b"\xef\xbb\xbf" + "\r\n".join(text([TRI])).encode(),
    "blank-lines-tabs": "\n\n\t".join(text([TRI])).encode(),
    "no-endsolid": "\n".join(text([TRI, TILT], closing=False)).encode(),
    "cut-mid-facet": ("\n".join(text([TRI, TILT])).encode())[:200],
    "comma-decimal": "\n".join(text([TRI], ["1,5"] * 9)).encode(),
    "hexadecimal": "\n".join(text([TRI], ["0x10"] * 9)).encode(),
    "extremes": "\n".join(text([TRI], ["1e39", "-1e39", "1e-38", "1e-46", "inf", "nan", "3.4028235e38", "-0", "+.5"])).encode(),
    "word-out-of-place": "\n".join(text([TRI])).replace("endloop", "endloop junk").encode(),
    "utf16-body-on-one-line": utf16([" ".join(text([TRI, TILT]))], bom=True),
    "utf16-two-solids": utf16(text([TRI]) + text([TILT])),
    "no-solid": b"facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet",
}


# The box [0,1]^3 as 8 corners (bit 0: x, bit 1: y, bit 2: z) and 6 quads, for the mesh readers.
CORNERS = [(k & 1, (k >> 1) & 1, (k >> 2) & 1) for k in range(8)]
QUADS = [(0, 4, 6, 2), (1, 3, 7, 5), (0, 1, 5, 4), (2, 6, 7, 3), (0, 2, 3, 1), (4, 5, 7, 6)]
L_SHAPE = [(0, 0, 0), (2, 0, 0), (2, 1, 0), (1, 1, 0), (1, 2, 0), (0, 2, 0)]


def ply_text(faces=QUADS, corners=CORNERS, extra=""):
    head = ("ply\nformat ascii 1.0\nelement vertex %d\nproperty float x\nproperty float y\nproperty float z\n"
            "element face %d\nproperty list uchar int vertex_indices\n%send_header\n" % (len(corners), len(faces), extra))
    body = "".join("%g %g %g\n" % c for c in corners) + "".join(
        "%d %s\n" % (len(f), " ".join(map(str, f))) for f in faces)
    return (head + body).encode()


def ply_binary(order="<", count="B", index="i", faces=QUADS):
    name = {"<": "binary_little_endian", ">": "binary_big_endian"}[order]
    types = {"B": "uchar", "H": "ushort", "i": "int", "I": "uint", "h": "short"}
    head = ("ply\nformat %s 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
            "property uchar red\nelement face %d\nproperty list %s %s vertex_indices\nproperty float quality\n"
            "end_header\n" % (name, len(faces), types[count], types[index])).encode()
    body = b"".join(struct.pack(order + "fffB", *c, 200) for c in CORNERS)
    body += b"".join(struct.pack(order + count + index * len(f) + "f", len(f), *f, 0.5) for f in faces)
    return head + body


def off(faces=QUADS, corners=CORNERS, keyword="OFF"):
    return ("%s\n# seed\n%d %d 0\n" % (keyword, len(corners), len(faces)) + "".join(
        "%g %g %g\n" % c for c in corners) + "".join(
        "%d %s 0.5 0.5 0.5\n" % (len(f), " ".join(map(str, f))) for f in faces)).encode()


def obj(faces=QUADS, negative=False):
    lines = ["v %g %g %g" % c for c in CORNERS] + ["vn 0 0 1", "vt 0 0"]
    for f in faces:
        lines.append("f " + " ".join(str(k - 8) if negative else "%d/1/1" % (k + 1) for k in f))
    return ("\n".join(lines) + "\n").encode()


def threemf(items='<item objectid="1"/>', extra="", prologue="", method=zipfile.ZIP_DEFLATED):
    vertices = "".join('<vertex x="%d" y="%d" z="%d"/>' % c for c in CORNERS)
    triangles = "".join('<triangle v1="%d" v2="%d" v3="%d"/>' % t for q in QUADS for t in ((q[0], q[1], q[2]), (q[0], q[2], q[3])))
    model = ('<?xml version="1.0" encoding="UTF-8"?>\n%s<model unit="millimeter" '
             'xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources><object id="1" type="model">'
             '<mesh><vertices>%s</vertices><triangles>%s</triangles></mesh></object>%s</resources><build>%s</build></model>'
             % (prologue, vertices, triangles, extra, items))
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>'
            '</Relationships>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in (("[Content_Types].xml", types), ("_rels/.rels", rels), ("3D/3dmodel.model", model)):
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data, method)
    return out.getvalue()


PLY = {
    "box-text": ply_text(),
    "box-text-extra-element": ply_text(extra="element edge 1\nproperty int vertex1\nproperty int vertex2\n") + b"0 1\n",
    "box-le-uchar-int": ply_binary(),
    "box-be-ushort-uint": ply_binary(">", "H", "I"),
    "box-le-short-short": ply_binary("<", "h", "h"),
    "l-shape-concave": ply_text([tuple(range(6))], L_SHAPE),
    "index-out-of-range": ply_text([(0, 1, 9)]),
    "no-faces": b"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\nend_header\n0 0 0\n",
    "count-lies": ply_binary()[:-40],
}
OFF = {
    "box": off(),
    "box-colours": off(keyword="COFF"),
    "counts-on-keyword-line": b"OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
    "l-shape-concave": off([tuple(range(6))], L_SHAPE),
    "ends-early": off()[:60],
    "binary": b"OFF BINARY\n",
}
OBJ = {
    "box-quads": obj(),
    "box-negative": obj(negative=True),
    "l-shape-concave": ("".join("v %g %g %g\n" % c for c in L_SHAPE) + "f 1 2 3 4 5 6\n").encode(),
    "zero-index": b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
    "mtllib-and-groups": b"mtllib none.mtl\ng a\no b\nusemtl c\nv 0 0 0\nv 1 0 0\nv 0 1 0\ns 1\nf 1 2 3\nl 1 2\n",
}
THREEMF = {
    "box": threemf(),
    "box-stored": threemf(method=zipfile.ZIP_STORED),
    "placed-twice": threemf('<item objectid="1"/><item objectid="1" transform="1 0 0 0 1 0 0 0 1 5 0 0"/>'),
    "components": threemf('<item objectid="2"/>', '<object id="2" type="model"><components>'
                          '<component objectid="1" transform="2 0 0 0 2 0 0 0 2 0 0 1"/></components></object>'),
    "entities": threemf(prologue='<!DOCTYPE model [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;&a;">]>\n'),
    "no-build": threemf(items=""),
}


def main():
    for name, cases in (("store", STORE), ("options", OPTIONS), ("analyses", ANALYSES), ("text", TEXT),
                        ("ply", PLY), ("off", OFF), ("obj", OBJ), ("threemf", THREEMF)):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        for case, value in cases.items():
            data = value if isinstance(value, bytes) else "\0".join(value).encode("utf-8")
            with open(os.path.join(folder, case), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
