"""Edges of a 64 x 64 picture with Glimra's Canny filter, from Python."""
import ctypes, sys

class TFImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("pixels", ctypes.POINTER(ctypes.c_uint32))]

glimra = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "libglimra.so")
W = H = 64
inside = lambda i: 16 < i % W < 48 and 16 < i // W < 48
pixels_in = (ctypes.c_uint32 * (W * H))(*(0xFFFFFFFF if inside(i) else 0xFF000000 for i in range(W * H)))
pixels_out = (ctypes.c_uint32 * (W * H))()
glimra.filterCvCanny(ctypes.byref(TFImage(W, H, pixels_in)), ctypes.byref(TFImage(W, H, pixels_out)), 50, 150)
print(sum(p & 0xFF == 255 for p in pixels_out), "edge pixels")
