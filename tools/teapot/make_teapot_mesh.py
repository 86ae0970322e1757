#!/usr/bin/env python3
"""Makes the program's constant teapot mesh from the public-domain patch teapot (NewellTeapot.txt).

Every patch is cut into 4 by 4 quads, each quad into the triangles (a, b, c) and (c, d, a) with a = (i, j),
b = (i + 1, j), c = (i + 1, j + 1), d = (i, j + 1), rows i outer and columns j inner. Vertices are numbered in
the order the triangles first use them and are not shared between patches. The eight patches that close on a
pole (the lid's knob and the bottom) lose their four triangles with two corners at the pole and the one grid
point only those used: 32 × 25 − 8 = 792 vertices and 32 × 32 − 32 = 992 triangles. Normals come from the
patches' derivatives (at a pole from a point just beside it), turned outwards. The teapot is laid along x
(spout at −x, handle at +x), y up, and scaled and centred to be one unit long.

    make_teapot_mesh.py [output .cpp]   (default: src/places/common/TeapotMesh.cpp beside this repository)
"""
import math
import os
import sys

STEPS = 4


def read_patches(path):
    lines = [line.split('#')[0].split() for line in open(path)]
    lines = [line for line in lines if line]
    patches, points, mode = [], [], None
    for words in lines:
        if words[0] in ('patches', 'points'):
            mode = words[0]
            continue
        if mode == 'patches':
            patches.append([int(w) for w in words])
        else:
            points.append([float(w) for w in words])
    assert len(patches) == 32 and len(points) == 306
    return patches, points


def bernstein(t):
    s = 1 - t
    return [s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t]


def bernstein_slope(t):
    s = 1 - t
    return [-3 * s * s, 3 * s * s - 6 * t * s, 6 * t * s - 3 * t * t, 3 * t * t]


def evaluate(control, u, v, bu, bv):
    wu, wv = bu(u), bv(v)
    return [sum(wu[r] * wv[c] * control[4 * r + c][k] for r in range(4) for c in range(4)) for k in range(3)]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def normal_at(control, u, v):
    for nudge in (0.0, 1e-4, 1e-3):
        uu = min(max(u, nudge), 1 - nudge)
        vv = min(max(v, nudge), 1 - nudge)
        du = evaluate(control, uu, vv, bernstein_slope, bernstein)
        dv = evaluate(control, uu, vv, bernstein, bernstein_slope)
        n = cross(du, dv)
        if length(n) > 1e-9:
            return [x / length(n) for x in n]
    raise ValueError('no normal')


def build(patches, points):
    vertices, triangles = [], []
    for patch in patches:
        control = [points[i] for i in patch]
        grid = [[evaluate(control, i / STEPS, j / STEPS, bernstein, bernstein) for j in range(STEPS + 1)]
                for i in range(STEPS + 1)]
        normals = [[normal_at(control, i / STEPS, j / STEPS) for j in range(STEPS + 1)] for i in range(STEPS + 1)]
        # Outwards: most of the patch's normals point away from its own middle.
        middle = [sum(grid[i][j][k] for i in range(STEPS + 1) for j in range(STEPS + 1)) / 25 for k in range(3)]
        votes = sum(1 if sum(a * b for a, b in zip(normals[i][j], sub(grid[i][j], middle))) > 0 else -1
                    for i in range(STEPS + 1) for j in range(STEPS + 1))
        flip = -1 if votes < 0 else 1
        numbers = {}

        def number(i, j):
            if (i, j) not in numbers:
                numbers[(i, j)] = len(vertices)
                vertices.append((grid[i][j], [flip * x for x in normals[i][j]]))
            return numbers[(i, j)]

        def degenerate(corners):
            spots = [grid[i][j] for i, j in corners]
            return any(length(sub(spots[a], spots[b])) < 1e-9 for a, b in ((0, 1), (1, 2), (2, 0)))

        for i in range(STEPS):
            for j in range(STEPS):
                a, b, c, d = (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)
                for corners in ((a, b, c), (c, d, a)):
                    if not degenerate(corners):
                        triangles.append(tuple(number(*corner) for corner in corners))
    return vertices, triangles


def place(vertices):
    # Data: x along the spout, z up. Program: spout at −x, y up, z across; one unit long, centred.
    turned = [([-p[0], p[2], p[1]], [-n[0], n[2], n[1]]) for p, n in vertices]
    low = [min(p[k] for p, _ in turned) for k in range(3)]
    high = [max(p[k] for p, _ in turned) for k in range(3)]
    scale = 1 / (high[0] - low[0])
    centre = [(low[k] + high[k]) / 2 for k in range(3)]
    return [([(p[k] - centre[k]) * scale for k in range(3)], n) for p, n in turned]


def write(path, vertices, triangles):
    out = []
    out.append('// Made by tools/teapot/make_teapot_mesh.py from the public-domain patch teapot; do not edit.')
    out.append('#include "places/common/TeapotMesh.h"')
    out.append('')
    out.append('namespace lum {')
    out.append('namespace {')
    out.append('')
    out.append('constexpr TeapotVertex kVertices[kTeapotVertexCount] = {')
    for p, n in vertices:
        out.append('    {{%.6ff, %.6ff, %.6ff}, {%.6ff, %.6ff, %.6ff}},' % (*p, *n))
    out.append('};')
    out.append('')
    out.append('constexpr std::uint16_t kIndices[kTeapotIndexCount] = {')
    flat = [i for t in triangles for i in t]
    for k in range(0, len(flat), 18):
        out.append('    ' + ', '.join(str(i) for i in flat[k:k + 18]) + ',')
    out.append('};')
    out.append('')
    out.append('}  // namespace')
    out.append('')
    out.append('std::span<const TeapotVertex, kTeapotVertexCount> teapotVertices() { return kVertices; }')
    out.append('std::span<const std::uint16_t, kTeapotIndexCount> teapotIndices() { return kIndices; }')
    out.append('')
    out.append('}  // namespace lum')
    with open(path + '.new', 'w') as f:
        f.write('\n'.join(out) + '\n')
    os.replace(path + '.new', path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'src', 'places', 'common',
                                                                 'TeapotMesh.cpp')
    patches, points = read_patches(os.path.join(here, 'NewellTeapot.txt'))
    vertices, triangles = build(patches, points)
    vertices = place(vertices)
    assert len(vertices) == 792 and len(triangles) == 992, (len(vertices), len(triangles))
    low = [min(p[k] for p, _ in vertices) for k in range(3)]
    high = [max(p[k] for p, _ in vertices) for k in range(3)]
    print('teapot: %d vertices, %d triangles, x %.3f..%.3f y %.3f..%.3f z %.3f..%.3f, first %s' %
          (len(vertices), len(triangles), low[0], high[0], low[1], high[1], low[2], high[2], triangles[:4]))
    write(target, vertices, triangles)


main()
