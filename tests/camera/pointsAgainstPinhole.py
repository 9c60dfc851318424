"""A 16-bit millimetre depth frame through vardelo-export --points, its
points compared with X = (u - cx) Z / fx, Y = (v - cy) Z / fy, Z in float32
as RGB-D tools compute them: Open3D's create_from_depth_image where it is
installed, else the same formula in numpy."""
import os
import subprocess
import sys
import tempfile

import numpy as np

FX, FY, CX, CY = 525.0, 520.0, 70.3, 49.6
SCALE = 1000.0  # stored units per metre
TRUNC = 3.0     # metres; farther is left out


def frame(width=140, height=100):
    v, u = np.mgrid[0:height, 0:width]
    mm = 800 + 9 * u + 5 * v + (u * v) % 17
    mm[(u + 2 * v) % 11 == 0] = 0  # missing depth
    mm[v < 5] = 3500               # beyond the truncation
    return mm.astype(np.uint16)


def expected(mm):
    try:
        import open3d as o3d
    except ImportError:
        print("open3d is not installed: the formula is computed with numpy instead")
        z = mm.astype(np.float32) / np.float32(SCALE)
        v, u = np.mgrid[0:mm.shape[0], 0:mm.shape[1]].astype(np.float32)
        keep = (mm > 0) & (z <= TRUNC)
        x = (u - np.float32(CX)) * z / np.float32(FX)
        y = (v - np.float32(CY)) * z / np.float32(FY)
        return np.stack([x[keep], y[keep], z[keep]], axis=1)  # row by row
    intrinsic = o3d.camera.PinholeCameraIntrinsic(mm.shape[1], mm.shape[0], FX, FY, CX, CY)
    cloud = o3d.geometry.PointCloud.create_from_depth_image(
        o3d.geometry.Image(mm), intrinsic, depth_scale=SCALE, depth_trunc=TRUNC)
    return np.asarray(cloud.points)


def read_ply(path):
    data = open(path, "rb").read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode().splitlines()
    assert "format binary_little_endian 1.0" in header, header
    count = next(int(line.split()[2]) for line in header if line.startswith("element vertex"))
    assert "element face 0" in header or not any(l.startswith("element face") for l in header)
    record = np.dtype([("x", "<f4"), ("y", "<f4"), ("z", "<f4"), ("rgb", "u1", 3)])
    points = np.frombuffer(data, record, count, end)
    return np.stack([points["x"], points["y"], points["z"]], axis=1)


def main(program):
    mm = frame()
    with tempfile.TemporaryDirectory() as folder:
        pgm = os.path.join(folder, "frame.pgm")
        with open(pgm, "wb") as out:
            out.write(b"P5\n%d %d\n65535\n" % (mm.shape[1], mm.shape[0]))
            out.write(mm.astype(">u2").tobytes())
        ply = os.path.join(folder, "frame.ply")
        subprocess.run([program, "--camera", f"{FX},{FY},{CX},{CY}", "--depth-scale",
                        str(1 / SCALE), "--depth-range", f"0.001,{TRUNC}", "--points",
                        "--format", "ply", "--output", ply, pgm], check=True)
        got = read_ply(ply)
    want = expected(mm)
    assert got.shape == want.shape, (got.shape, want.shape)
    error = np.abs(got - want) / np.maximum(np.abs(want[:, 2:3]), 1e-12)
    assert error.max() <= 1e-6, f"largest relative difference {error.max()}"
    print(f"{len(got)} points within {error.max():.2e} of the pinhole formula")


if __name__ == "__main__":
    main(sys.argv[1])
