#!/usr/bin/env python3
"""Writes the shader key files of the traced places and paintings, and the library their fallback key hashes.

usage: WriteShaderKeys.py SHADER-FOLDER RESOURCES-FOLDER KEY-FILE [NAME=MODULE,MODULE,...]... [-- KEY-FILE ...]

Each key file gets one line a name: the name, a space and 16 lowercase hexadecimal digits of the program's kept
hash over the name's modules ("<module>.spv" in the shader folder), read one after another in the order given.
"shaders.bin" in the resources folder is every module of the shader folder, concatenated in name order. A file
is rewritten only when its bytes change, through a ".new" file moved over it.
"""
import array
import os
import sys

MASK = (1 << 64) - 1


def kept_hash(data: bytes) -> int:
    h = 0xCBF29CE484222325
    whole = len(data) // 8 * 8
    # The little-endian words read as an array: a few times faster than slicing the bytes eight at a time.
    words = array.array("Q")
    words.frombytes(data[:whole])
    if sys.byteorder == "big":
        words.byteswap()
    for word in words:
        h = ((h ^ word) * 0x100000001B3) & MASK
        h ^= h >> 29
    for byte in data[whole:]:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h ^ (h >> 32)


def replace_if_changed(path: str, data: bytes) -> None:
    try:
        with open(path, "rb") as old:
            if old.read() == data:
                return
    except OSError:
        pass
    with open(path + ".new", "wb") as new:
        new.write(data)
    os.replace(path + ".new", path)


def key_lines(shaders: str, pairs: list) -> bytes:
    lines = []
    for pair in pairs:
        name, modules = pair.split("=", 1)
        parts = []
        for module in modules.split(","):
            with open(os.path.join(shaders, module + ".spv"), "rb") as spv:
                parts.append(spv.read())
        lines.append("%s %016x\n" % (name, kept_hash(b"".join(parts))))
    return "".join(lines).encode()


def main(argv: list) -> int:
    shaders, resources = argv[1], argv[2]
    os.makedirs(resources, exist_ok=True)
    groups, current = [], []
    for word in argv[3:]:
        if word == "--":
            groups.append(current)
            current = []
        else:
            current.append(word)
    groups.append(current)
    for group in groups:
        if group:
            replace_if_changed(os.path.join(resources, group[0]), key_lines(shaders, group[1:]))
    library = []
    for name in sorted(n for n in os.listdir(shaders) if n.endswith(".spv")):
        with open(os.path.join(shaders, name), "rb") as spv:
            library.append(spv.read())
    replace_if_changed(os.path.join(resources, "shaders.bin"), b"".join(library))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
