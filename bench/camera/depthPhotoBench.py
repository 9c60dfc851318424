"""Times vardelo-export on a 1280 x 720 16-bit millimetre depth frame (a
tilted floor, a box and a sphere before a wall, 5 % missing), each figure a
ratio against baselines timed in the same run, interleaved, best of N:
  camera/copy   the frame to a camera-space GLB, against reading the frame
                and writing the same GLB bytes (cat and cp in one shell);
  camera/relief the same, against the frame's plain relief GLB;
  adaptive/copy the adaptive camera-space GLB against the same copy.
Usage: depthPhotoBench.py PATH/TO/vardelo-export [RUNS]"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def frame(width=1280, height=720):
    v, u = np.mgrid[0:height, 0:width].astype(np.float64)
    mm = np.full((height, width), 3000.0)
    floor = v > 450
    mm[floor] = 1500 + (720 - v[floor]) * 5
    box = (u > 300) & (u < 600) & (v > 200) & (v < 500)
    mm[box] = 1200 + 0.5 * u[box]
    r2 = (u - 900) ** 2 + (v - 330) ** 2
    ball = r2 < 150 ** 2
    mm[ball] = 1800 - np.sqrt(150 ** 2 - r2[ball]) * 3
    rng = np.random.default_rng(7)
    mm += rng.normal(0, 2, mm.shape)
    mm[rng.random(mm.shape) < 0.05] = 0
    return np.clip(mm, 0, 65535).astype(np.uint16)


def best(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def main(program, runs):
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        mm = frame()
        with open("frame.pgm", "wb") as out:
            out.write(b"P5\n%d %d\n65535\n" % (mm.shape[1], mm.shape[0]))
            out.write(mm.astype(">u2").tobytes())
        camera = f"{program} --camera 910,910,639.5,359.5 --format glb"
        commands = {
            "camera": f"{camera} --output camera.glb frame.pgm",
            "adaptive": f"{camera} --mesh adaptive --output adaptive.glb frame.pgm",
            "relief": f"{program} --format glb --output relief.glb frame.pgm",
        }
        for command in commands.values():  # the files the copies copy, and warm caches
            subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        commands["copy"] = "cat frame.pgm >/dev/null && cp camera.glb copy.glb"
        commands["copyAdaptive"] = "cat frame.pgm >/dev/null && cp adaptive.glb copy.glb"
        times = {name: [] for name in commands}
        for _ in range(runs):
            for name, command in commands.items():
                times[name].append(best(command, 1))
        t = {name: min(values) for name, values in times.items()}
        print(f"camera/copy    {t['camera'] / t['copy']:.2f}")
        print(f"camera/relief  {t['camera'] / t['relief']:.2f}")
        print(f"adaptive/copy  {t['adaptive'] / t['copyAdaptive']:.2f}")


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 7)
