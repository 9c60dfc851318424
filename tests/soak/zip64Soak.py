#!/usr/bin/env python3
"""The ZIP64 branch of the package writer, end to end: zip64_soak_writer
streams an entry past 4 GiB and a stored entry after it; Python's zipfile
(testzip) and `unzip -t` must read every byte back, the small entries must
carry no ZIP64 fields they do not need, and the file is removed afterwards
(it is as large as the entry).

usage: zip64Soak.py ZIP64_SOAK_WRITER [GIB]"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

PIECE = 8 << 20


def zip64_extra(info):
    """The ZIP64 extra field's length in the central directory, or None."""
    extra = info.extra
    while len(extra) >= 4:
        tag, size = struct.unpack("<HH", extra[:4])
        if tag == 1:
            return size
        extra = extra[4 + size:]
    return None


def main():
    writer = sys.argv[1]
    gib = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp(prefix="zip64-soak-")
    try:
        path = os.path.join(folder, "large.zip")
        subprocess.run([writer, path, str(gib)], check=True)
        size = os.path.getsize(path)
        assert size > 4 << 30, f"only {size} bytes written"
        with zipfile.ZipFile(path) as z:
            entries = {i.filename: i for i in z.infolist()}
            assert list(entries) == ["first.txt", "large.bin", "after.txt"], list(entries)
            large, first, after = entries["large.bin"], entries["first.txt"], entries["after.txt"]
            pieces = -(-(gib << 30) // PIECE)
            assert large.file_size == pieces * PIECE, large.file_size
            assert large.compress_size > 4 << 30, large.compress_size
            assert zip64_extra(first) is None, "ZIP64 fields on a small entry"
            assert after.header_offset > 4 << 30, after.header_offset
            assert zip64_extra(after) == 8, "the far entry's offset needs ZIP64, nothing else"
            assert zip64_extra(large) == 16, "the large entry's sizes need ZIP64"
            assert z.read("after.txt") == b"stored past the large entry\n"
            bad = z.testzip()
            assert bad is None, f"damaged entry {bad}"
        if shutil.which("unzip"):
            subprocess.run(["unzip", "-tqq", path], check=True)
        else:
            print("unzip is not installed: only zipfile read the package")
        print(f"zip64 soak: {size} bytes written and read back")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
