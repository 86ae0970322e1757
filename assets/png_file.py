"""Writes the drawing scripts' pictures: 8-bit PNGs, RGB or RGBA, replaced whole through ".new"."""
import os
import struct
import zlib


def png_bytes(width, height, rows, alpha):
    """A PNG of `rows`, each the bytes of one row of pixels (3 a pixel, or 4 with `alpha`), top row first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write_png(path, width, height, rows, alpha):
    with open(path + ".new", "wb") as out:
        out.write(png_bytes(width, height, rows, alpha))
    os.replace(path + ".new", path)
