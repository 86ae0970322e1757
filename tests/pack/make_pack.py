"""Makes the test pack: three paintings' wide pictures (stored and deflated, one over 1 MiB), its list, and a
list whose SHA-256 is wrong. Also answers CRC-32 questions: `make_pack.py crc32 <hex bytes>`."""
import hashlib
import os
import random
import sys
import zipfile
import zlib

if sys.argv[1] == "crc32":
    print("%08x" % zlib.crc32(bytes.fromhex(sys.argv[2])))
    sys.exit(0)

folder = sys.argv[1]
rng = random.Random(7)
files = {
    "Bakes/paintings/cabin/4266x1200/cabin.png": (rng.randbytes(2_500_000), zipfile.ZIP_STORED),
    "Bakes/paintings/advent/4266x1200/advent.png": (b"advent window " * 20000, zipfile.ZIP_DEFLATED),
    "Bakes/paintings/village/4266x1200/village-light_1.jpg": (b"village " * 3000, zipfile.ZIP_DEFLATED),
}
os.makedirs(folder, exist_ok=True)
tree = os.path.join(folder, "tree")
zip_path = os.path.join(folder, "Sonorelume-Linux-Wide-Pack.zip")
with zipfile.ZipFile(zip_path, "w") as archive:
    archive.writestr(zipfile.ZipInfo("Bakes/paintings/"), b"")
    for name, (data, method) in files.items():
        archive.writestr(name, data, compress_type=method)
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "wb").write(data)
data = open(zip_path, "rb").read()
unpacked = sum(len(d) for d, _ in files.values())
listing = "# the test pack\r\nzip Sonorelume-Linux-Wide-Pack.zip\r\nbytes %d\r\nsha256 %s\r\nunpacked %d\r\nfiles 3\r\n"
open(os.path.join(folder, "Sonorelume-Linux-Wide-Pack.txt"), "w", newline="").write(
    listing % (len(data), hashlib.sha256(data).hexdigest(), unpacked))
open(os.path.join(folder, "wrongsha.txt"), "w", newline="").write(
    listing % (len(data), hashlib.sha256(b"another").hexdigest(), unpacked))
