#!/usr/bin/env python3
"""Draws the gig poster pasted on the terrace wall of Calderine y Urnella: a low sun setting over the caldera,
two urns on the parapet, and the bill in block letters, on cream paper a little worn by the sea air. Written as
an opaque RGB PNG; standard library only.

    draw-calderine-poster.py OUTPUT.png [WIDTH]
"""
import math
import random
import sys

from png_file import write_png

# Height over width: a poster a little taller than the usual paper, as it hangs on the wall.
PROPORTION = 1.42

PAPER = (0.93, 0.88, 0.76)
INK = (0.12, 0.09, 0.16)
SKY_HIGH = (0.16, 0.13, 0.36)
SKY_MIDDLE = (0.74, 0.33, 0.42)
SKY_LOW = (0.98, 0.62, 0.30)
SUN = (1.0, 0.83, 0.36)
SEA_NEAR = (0.06, 0.20, 0.42)
SEA_FAR = (0.22, 0.30, 0.55)
TERRACOTTA = (0.72, 0.34, 0.20)
WHITEWASH = (0.97, 0.95, 0.90)
AEGEAN = (0.10, 0.32, 0.66)

# Block letters five cells wide and seven tall, a row a string, "#" inked.
LETTERS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    " ": ["....."] * 7,
}


class Canvas:
    """Colours as printed (sRGB levels in [0, 1]), painted with shapes whose coverage of each pixel is worked out
    exactly (boxes) or from a signed distance one pixel wide (curves), so every edge is smooth."""

    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.pixels = [[list(colour) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, amount):
        if amount <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        pixel = self.pixels[y][x]
        amount = min(amount, 1.0)
        for c in range(3):
            pixel[c] += (colour[c] - pixel[c]) * amount

    def box(self, left, top, right, bottom, colour, strength=1.0):
        """An axis-aligned box in pixels; edge pixels take the share of them the box covers."""
        for y in range(max(0, int(top)), min(self.height, int(math.ceil(bottom)))):
            rows = min(bottom, y + 1) - max(top, y)
            for x in range(max(0, int(left)), min(self.width, int(math.ceil(right)))):
                columns = min(right, x + 1) - max(left, x)
                self.blend(x, y, colour, rows * columns * strength)

    def shape(self, left, top, right, bottom, distance, colour):
        """A shape given by its signed distance in pixels (negative inside) over the box that holds it."""
        for y in range(max(0, int(top) - 1), min(self.height, int(math.ceil(bottom)) + 1)):
            for x in range(max(0, int(left) - 1), min(self.width, int(math.ceil(right)) + 1)):
                self.blend(x, y, colour, 0.5 - distance(x + 0.5, y + 0.5))


def gradient(stops, t):
    """The colour at t along stops of (place, colour)."""
    t = min(max(t, stops[0][0]), stops[-1][0])
    for (a, first), (b, second) in zip(stops, stops[1:]):
        if t <= b:
            f = (t - a) / (b - a)
            return tuple(p + (q - p) * f for p, q in zip(first, second))
    return stops[-1][1]


def text(canvas, words, centre_x, top, cell, colour, spacing=1.0):
    """Block letters centred on centre_x, each cell of the letters `cell` pixels (less where the line would not
    fit the paper), inked a little past each cell so the strokes join."""
    cell = min(cell, 0.88 * canvas.width / ((6 * len(words) - 1) * spacing))
    advance = 6 * cell * spacing
    width = len(words) * advance - cell * spacing
    left = centre_x - width / 2
    inset = cell * 0.06
    for index, letter in enumerate(words):
        rows = LETTERS[letter]
        for row, line in enumerate(rows):
            for column, mark in enumerate(line):
                if mark == "#":
                    x = left + index * advance + column * cell
                    y = top + row * cell
                    canvas.box(x - inset, y - inset, x + cell + inset, y + cell + inset, colour)
    return top + 7 * cell


def amphora(canvas, centre_x, base_y, tall, colour):
    """An urn's silhouette: a round belly, a narrow neck with a lip, two handles and a foot."""
    def radius(v):  # v from 0 at the foot to 1 at the lip; the half-width as a share of the height
        belly = 0.26 * math.sin(math.pi * min(max((v - 0.02) / 0.78, 0.0), 1.0)) ** 0.7
        neck = 0.07 if 0.78 <= v <= 0.94 else 0.0
        lip = 0.11 if v > 0.94 else 0.0
        foot = 0.09 if v < 0.05 else 0.0
        return max(belly, neck, lip, foot)

    def distance(x, y):
        v = (base_y - y) / tall
        if v < 0 or v > 1:
            return min(abs(v), abs(v - 1)) * tall + 0.5
        body = abs(x - centre_x) - radius(v) * tall
        handle_centre = (centre_x + math.copysign(0.16 * tall, x - centre_x), base_y - 0.8 * tall)
        ring = abs(math.hypot(x - handle_centre[0], (y - handle_centre[1]) * 1.4) - 0.09 * tall) - 0.02 * tall
        return min(body, ring)

    canvas.shape(centre_x - 0.3 * tall, base_y - tall, centre_x + 0.3 * tall, base_y, distance, colour)
    # The meander band painted round the belly, in the paper's colour.
    band_top = base_y - 0.5 * tall
    for k in range(-3, 4):
        x = centre_x + k * 0.06 * tall
        canvas.box(x - 0.015 * tall, band_top, x + 0.015 * tall, band_top + 0.06 * tall, PAPER, 0.85)
    canvas.box(centre_x - 0.22 * tall, band_top - 0.012 * tall, centre_x + 0.22 * tall, band_top, PAPER, 0.85)
    canvas.box(centre_x - 0.22 * tall, band_top + 0.06 * tall, centre_x + 0.22 * tall, band_top + 0.072 * tall,
               PAPER, 0.85)


def scene(canvas, left, top, right, bottom):
    """The picture on the poster: dusk over the caldera with the sun on the sea and the two urns."""
    width = right - left
    horizon = top + 0.62 * (bottom - top)
    sky = [(0.0, SKY_HIGH), (0.55, SKY_MIDDLE), (1.0, SKY_LOW)]
    sea = [(0.0, SEA_FAR), (1.0, SEA_NEAR)]
    for y in range(int(top), int(bottom)):
        if y < horizon:
            colour = gradient(sky, (y - top) / (horizon - top))
        else:
            colour = gradient(sea, (y - horizon) / (bottom - horizon))
        canvas.box(left, y, right, y + 1, colour)
    # The sun sits on the horizon, cut by the bands of the poster's printing.
    sun_x, sun_r = left + 0.5 * width, 0.27 * width

    def sun(x, y):
        if y > horizon:
            return 1.0
        round_edge = math.hypot(x - sun_x, y - horizon) - sun_r
        below = (horizon - y) / sun_r
        band = 0.5 - 0.5 * math.cos(below * 9 * math.pi) if below < 0.45 else 1.0
        return max(round_edge, (band - 0.5 - below) * 6.0 if below < 0.45 else round_edge)

    canvas.shape(sun_x - sun_r, horizon - sun_r, sun_x + sun_r, horizon, sun, SUN)
    # The sun's road on the water and the far islands' dark rim.
    for k in range(9):
        y = horizon + 4 + k * (bottom - horizon - 8) / 9
        half = sun_r * (0.8 - 0.07 * k)
        canvas.box(sun_x - half, y, sun_x + half, y + 2 + 0.3 * k, SUN, 0.55)
    canvas.box(left, horizon - 2.5, left + 0.28 * width, horizon, (0.25, 0.12, 0.22))
    canvas.box(right - 0.36 * width, horizon - 4, right, horizon, (0.25, 0.12, 0.22))
    # The parapet in whitewash with the urns standing on it.
    parapet = bottom - 0.1 * (bottom - top)
    canvas.box(left, parapet, right, bottom, WHITEWASH)
    canvas.box(left, parapet, right, parapet + 2, (0.7, 0.7, 0.74))
    tall = 0.36 * (bottom - top)
    amphora(canvas, left + 0.2 * width, parapet, tall, TERRACOTTA)
    amphora(canvas, right - 0.2 * width, parapet, tall * 0.82, TERRACOTTA)


def weather(canvas, seed):
    """Sea air: a faint grain everywhere and a few pale scuffs where the paper has rubbed."""
    rng = random.Random(seed)
    for row in canvas.pixels:
        for pixel in row:
            grain = (rng.random() - 0.5) * 0.05
            for c in range(3):
                pixel[c] = min(max(pixel[c] + grain, 0.0), 1.0)
    for _ in range(30):
        x, y = rng.random() * canvas.width, rng.random() * canvas.height
        length, thick = 10 + rng.random() * 40, 1 + rng.random() * 2
        canvas.box(x, y, x + length, y + thick, PAPER, 0.35)


def draw(width):
    height = round(width * PROPORTION)
    canvas = Canvas(width, height, PAPER)
    margin = 0.06 * width
    cell = width / 44
    y = text(canvas, "CALDERINE", width / 2, margin, cell, INK)
    y = text(canvas, "Y URNELLA", width / 2, y + 1.2 * cell, cell, AEGEAN)
    picture_top = y + 2.2 * cell
    picture_bottom = height - margin - 12 * cell
    scene(canvas, margin, picture_top, width - margin, picture_bottom)
    # A thin ink frame round the picture.
    for edge in ((margin - 3, picture_top - 3, width - margin + 3, picture_top - 1),
                 (margin - 3, picture_bottom + 1, width - margin + 3, picture_bottom + 3),
                 (margin - 3, picture_top - 3, margin - 1, picture_bottom + 3),
                 (width - margin + 1, picture_top - 3, width - margin + 3, picture_bottom + 3)):
        canvas.box(*edge, INK)
    y = text(canvas, "LIVE AT THE SNR", width / 2, picture_bottom + 2.4 * cell, cell, INK)
    text(canvas, "ONE NIGHT ONLY", width / 2, y + 1.6 * cell, cell * 0.32, TERRACOTTA, spacing=1.15)
    weather(canvas, 1987)
    return canvas


def rows_of(canvas):
    return [bytes(int(min(max(c, 0.0), 1.0) * 255 + 0.5) for pixel in row for c in pixel) for row in canvas.pixels]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    width = int(sys.argv[2]) if len(sys.argv) == 3 else 540
    canvas = draw(width)
    write_png(sys.argv[1], canvas.width, canvas.height, rows_of(canvas), alpha=False)


if __name__ == "__main__":
    main()
