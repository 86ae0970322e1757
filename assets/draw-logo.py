#!/usr/bin/env python3
"""Draws Sonorelume's mark: a wave of sound inside a ring of light, on a deep indigo disc, in the colours of the
program's tray icon. Written as a square PNG with straight alpha; standard library only.

    draw-logo.py OUTPUT.png [SIZE]
"""
import math
import sys

from png_file import write_png

INDIGO = (0x1A, 0x17, 0x33)
INDIGO_LIGHT = (0x2B, 0x26, 0x52)
AMBER = (0xF2, 0x9E, 0x38)
CYAN = (0x73, 0xCC, 0xF2)

# Lengths as fractions of the picture's side, measured from its centre.
DISC = 0.47
RING = 0.375
RING_HALF_WIDTH = 0.026
WAVE_REACH = 0.27  # the wave runs from -reach to +reach across
WAVE_HEIGHT = 0.13
WAVE_HALF_WIDTH = 0.027
WAVE_TURNS = 2.5  # periods of the wave across its reach
WAVE_STEPS = 240


def coverage(distance, pixel):
    """The share of a pixel inside a shape whose signed distance at the pixel's centre is `distance`."""
    return min(1.0, max(0.0, 0.5 - distance / pixel))


def wave_points():
    points = []
    for i in range(WAVE_STEPS + 1):
        t = i / WAVE_STEPS
        x = -WAVE_REACH + 2 * WAVE_REACH * t
        # The swing eases in and out, so the wave rises from the middle line and settles back onto it.
        envelope = math.sin(math.pi * t)
        y = -WAVE_HEIGHT * envelope * math.sin(2 * math.pi * WAVE_TURNS * t)
        points.append((x, y, envelope))
    return points


def segment_distance(px, py, a, b):
    ax, ay, _ = a
    bx, by, _ = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy), a[2] + t * (b[2] - a[2])


def wave_distance(px, py, points):
    """Signed distance to the wave's stroke, which thins towards both ends."""
    if abs(px) > WAVE_REACH + WAVE_HALF_WIDTH or abs(py) > WAVE_HEIGHT + WAVE_HALF_WIDTH:
        return 1.0
    step = 2 * WAVE_REACH / WAVE_STEPS
    centre = int((px + WAVE_REACH) / step)
    reach = int(2 * WAVE_HALF_WIDTH / step) + 2
    best = 1.0
    for i in range(max(0, centre - reach), min(WAVE_STEPS, centre + reach)):
        distance, envelope = segment_distance(px, py, points[i], points[i + 1])
        half_width = WAVE_HALF_WIDTH * (0.55 + 0.45 * math.sqrt(envelope))
        best = min(best, distance - half_width)
    return best


def over(below, colour, alpha):
    """Straight-alpha `colour` at `alpha` laid over the premultiplied pixel `below`."""
    r, g, b, a = below
    return (colour[0] * alpha + r * (1 - alpha), colour[1] * alpha + g * (1 - alpha),
            colour[2] * alpha + b * (1 - alpha), alpha + a * (1 - alpha))


def mix(first, second, t):
    return tuple(f + (s - f) * t for f, s in zip(first, second))


def pixel_at(x, y, size, points):
    pixel = 1.0 / size
    px = (x + 0.5) / size - 0.5
    py = (y + 0.5) / size - 0.5
    radius = math.hypot(px, py)
    out = (0.0, 0.0, 0.0, 0.0)
    disc = coverage(radius - DISC, pixel)
    if disc > 0:
        # A faint light from the upper left keeps the disc from looking flat.
        light = max(0.0, 1 - math.hypot(px + 0.12, py + 0.14) / DISC)
        out = over(out, mix(INDIGO, INDIGO_LIGHT, light * light), disc)
    ring = coverage(abs(radius - RING) - RING_HALF_WIDTH, pixel)
    if ring > 0:
        out = over(out, AMBER, ring)
    wave = coverage(wave_distance(px, py, points), pixel)
    if wave > 0:
        out = over(out, CYAN, wave)
    r, g, b, a = out
    if a <= 0:
        return b"\0\0\0\0"
    return bytes(min(255, int(c / a + 0.5)) for c in (r, g, b)) + bytes([min(255, int(a * 255 + 0.5))])


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 256
    points = wave_points()
    rows = [b"".join(pixel_at(x, y, size, points) for x in range(size)) for y in range(size)]
    write_png(sys.argv[1], size, size, rows, alpha=True)


if __name__ == "__main__":
    main()
