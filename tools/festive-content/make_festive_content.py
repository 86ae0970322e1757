#!/usr/bin/env python3
"""Writes the festive paintings' stand-in scene models and sky pictures into a resources folder.

Each model is a few boxes in the painting model format ("LUMM", version 1): a header with the counts and the
bounds, the materials, the vertices (position, normal, tangent, tangent sign, u, v) and the triangles with their
materials. Each sky is a small Radiance picture of an evening sky over snow. Everything is made from numbers in
this script, so two runs write the same bytes.

usage: make_festive_content.py RESOURCES_FOLDER
"""
import math
import os
import struct
import sys

# name: list of boxes (centre x, bottom y, centre z, width, height, depth, material); materials are
# (name, r, g, b, roughness).
WOOD = ("wood", 0.42, 0.26, 0.14, 0.7)
PALE = ("plaster", 0.78, 0.74, 0.66, 0.9)
RED = ("painted red", 0.55, 0.08, 0.06, 0.6)
GREEN = ("fir", 0.08, 0.24, 0.1, 0.8)
GLASS = ("glass", 0.85, 0.9, 0.95, 0.05)
BRASS = ("brass", 0.7, 0.52, 0.2, 0.3)
WOOL = ("wool", 0.62, 0.16, 0.12, 0.95)
STONE = ("stone", 0.5, 0.49, 0.46, 0.85)


def niches(side):
    boxes = [(0.0, 0.0, 0.0, 0.5, 1.2, 0.06, WOOD)]
    for row in range(4):
        for column in range(3):
            x = -0.16 + 0.16 * column
            boxes.append((x, 0.1 + 0.27 * row, 0.04, 0.12, 0.18, 0.04, PALE if (row + column + side) % 2 else RED))
    return boxes


def shelf(levels, width, depth, height):
    boxes = [(-width / 2 + 0.02, 0, 0, 0.04, height, depth, WOOD), (width / 2 - 0.02, 0, 0, 0.04, height, depth, WOOD)]
    for k in range(levels):
        boxes.append((0, k * height / max(1, levels - 1) * 0.95, 0, width, 0.03, depth, WOOD))
    return boxes


MODELS = {
    "ad_niches_l": niches(0),
    "ad_niches_r": niches(1),
    "sill": [(0, 0, 0, 1.4, 0.05, 0.35, PALE)],
    "base": [(0, 0, 0, 0.16, 0.06, 0.16, WOOD), (0, 0.06, 0, 0.13, 0.02, 0.13, BRASS)],
    "church": [(0, 0, 0, 0.05, 0.04, 0.07, PALE), (0, 0.04, 0.02, 0.015, 0.06, 0.015, PALE)],
    "keys": [(0, 0, 0, 0.08, 0.01, 0.03, BRASS)],
    "fir_sapling_a": [(0, 0, 0, 0.01, 0.03, 0.01, WOOD), (0, 0.03, 0, 0.05, 0.05, 0.05, GREEN),
                      (0, 0.08, 0, 0.03, 0.04, 0.03, GREEN)],
    "candleholder_02": [(0, 0, 0, 0.07, 0.015, 0.07, BRASS), (0, 0.015, 0, 0.025, 0.12, 0.025, PALE)],
    "ws_room": [(0, 0, 0, 8.0, 0.05, 7.0, WOOD), (0, 0, -3.5, 8.0, 3.4, 0.1, PALE), (-4.0, 0, 0, 0.1, 3.4, 7.0, PALE)],
    "ws_bench1": [(0, 0, 0, 1.8, 0.9, 0.7, WOOD)],
    "ws_bench2": [(0, 0, 0, 1.4, 0.9, 0.6, WOOD)],
    "ws_bench3": [(0, 0, 0, 1.2, 0.85, 0.6, WOOD)],
    "ws_shelf1": shelf(4, 1.2, 0.3, 1.8),
    "ws_shelf2": shelf(3, 1.0, 0.3, 1.4),
    "ws_shelf3": shelf(4, 0.9, 0.25, 1.6),
    "ws_shelf4": shelf(2, 1.4, 0.3, 0.6),
    "ws_hung2": [(0, 0, 0, 0.6, 0.04, 0.04, WOOD), (-0.2, -0.3, 0, 0.03, 0.3, 0.03, BRASS)],
    "ws_hung3": [(0, 0, 0, 0.5, 0.04, 0.04, WOOD), (0.15, -0.25, 0, 0.05, 0.25, 0.02, STONE)],
    "ws_window": [(0, 0, 0, 1.0, 0.06, 0.12, WOOD), (0, 1.2, 0, 1.0, 0.06, 0.12, WOOD),
                  (-0.47, 0, 0, 0.06, 1.26, 0.12, WOOD), (0.47, 0, 0, 0.06, 1.26, 0.12, WOOD),
                  (0, 0.06, 0, 0.88, 1.14, 0.01, GLASS)],
    "wseat_journal": [(0, 0, 0, 0.16, 0.02, 0.22, RED)],
    "wseat_books": [(-0.1, 0, 0, 0.05, 0.24, 0.17, RED), (-0.04, 0, 0, 0.06, 0.22, 0.16, GREEN),
                    (0.03, 0, 0, 0.07, 0.25, 0.18, WOOD)],
    "wseat_feeder": [(0, 0, 0, 0.03, 1.2, 0.03, WOOD), (0, 1.2, 0, 0.3, 0.04, 0.2, WOOD),
                     (0, 1.24, 0, 0.2, 0.12, 0.14, GLASS), (0, 1.36, 0, 0.34, 0.04, 0.24, RED)],
    "wseat_room": [(0, 0, 0, 5.0, 0.05, 5.0, WOOD), (0, 0, -2.5, 5.0, 2.8, 0.1, PALE)],
    "wseat_nook": [(-0.9, 0, 0, 0.2, 2.2, 0.6, PALE), (0.9, 0, 0, 0.2, 2.2, 0.6, PALE), (0, 2.0, 0, 2.0, 0.2, 0.6, PALE)],
    "wseat_cushion": [(0, 0, 0, 1.5, 0.1, 0.55, WOOL)],
    "wseat_blanket": [(0, 0, 0, 0.6, 0.05, 0.5, GREEN)],
    "wseat_pillow": [(0.55, 0, 0, 0.35, 0.2, 0.12, PALE)],
    "wseat_wool": [(-0.45, 0, 0.1, 0.1, 0.08, 0.1, WOOL)],
}

SKIES = {
    "blaubeuren_church_square_4k.hdr": ((0.02, 0.03, 0.08), (0.12, 0.14, 0.24), (0.5, 0.52, 0.6)),
    "snow_field_2k.hdr": ((0.01, 0.03, 0.06), (0.05, 0.16, 0.14), (0.45, 0.5, 0.58)),
}


def box_faces(cx, by, cz, w, h, d):
    """Six faces of a box as (normal, tangent, four corners counter-clockwise seen from outside)."""
    x0, x1, y0, y1, z0, z1 = cx - w / 2, cx + w / 2, by, by + h, cz - d / 2, cz + d / 2
    return [
        ((1, 0, 0), (0, 0, -1), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)]),
        ((-1, 0, 0), (0, 0, 1), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)]),
        ((0, 1, 0), (1, 0, 0), [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)]),
        ((0, -1, 0), (1, 0, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]),
        ((0, 0, 1), (1, 0, 0), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]),
        ((0, 0, -1), (-1, 0, 0), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)]),
    ]


def text(value, width):
    raw = value.encode("ascii")[:width]
    return raw + bytes(width - len(raw))


def model_bytes(boxes):
    materials, vertices, corners, triangle_materials = [], [], [], []
    for box in boxes:
        material = box[6]
        if material not in materials:
            materials.append(material)
        m = materials.index(material)
        for normal, tangent, quad in box_faces(*box[:6]):
            first = len(vertices)
            for corner, uv in zip(quad, ((0, 1), (1, 1), (1, 0), (0, 0))):
                vertices.append(corner + normal + tangent + (1.0,) + uv)
            corners += [first, first + 1, first + 2, first, first + 2, first + 3]
            triangle_materials += [m, m]
    lows = [min(v[k] for v in vertices) for k in range(3)]
    highs = [max(v[k] for v in vertices) for k in range(3)]
    out = bytearray(b"LUMM")
    out += struct.pack("<4I", 1, len(vertices), len(triangle_materials), len(materials))
    out += struct.pack("<6f", *lows, *highs)
    for name, r, g, b, rough in materials:
        out += text(name, 48) + bytes(3 * 64)
        out += struct.pack("<6f2I", r, g, b, 1.0, rough, 0.0, 0, 0)
    for v in vertices:
        out += struct.pack("<12f", *v)
    out += struct.pack("<%dI" % len(corners), *corners)
    out += struct.pack("<%dI" % len(triangle_materials), *triangle_materials)
    return bytes(out)


def rgbe(r, g, b):
    largest = max(r, g, b)
    if largest < 1e-32:
        return bytes(4)
    mantissa, exponent = math.frexp(largest)
    scale = mantissa * 256.0 / largest
    return bytes((int(r * scale), int(g * scale), int(b * scale), exponent + 128))


def sky_bytes(top, horizon, ground, width=64, height=32):
    """An evening sky: dark overhead, paler at the horizon, snow below it; flat (unencoded) scanlines."""
    out = bytearray(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n")
    out += ("-Y %d +X %d\n" % (height, width)).encode("ascii")
    for y in range(height):
        up = 1.0 - (y + 0.5) / height * 2.0
        for x in range(width):
            glow = 0.15 * math.cos(2 * math.pi * (x + 0.5) / width) + 0.15
            if up >= 0:
                t = up ** 0.6
                colour = [horizon[k] * (1 - t) + top[k] * t + glow * horizon[k] * (1 - t) for k in range(3)]
            else:
                colour = [ground[k] * (0.6 + 0.4 * (1 + up)) for k in range(3)]
            out += rgbe(*colour)
    return bytes(out)


def write_whole(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.replace(path + ".new", path)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    resources = sys.argv[1]
    for name, boxes in MODELS.items():
        write_whole(os.path.join(resources, "models", name, "model.lumm"), model_bytes(boxes))
    for name, colours in SKIES.items():
        write_whole(os.path.join(resources, "skies", name), sky_bytes(*colours))
    return 0


if __name__ == "__main__":
    sys.exit(main())
