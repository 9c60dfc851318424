#!/usr/bin/python3
# Writes the terrain fixtures into the folder given, each with what reading
# it must give, worked out here with GDAL and numpy:
#   NAME          the raster
#   NAME.f32      the expected heights, float32, row-major
#   NAME.valid    the expected validity, one byte per sample
#   scale.json    expected pixel sizes on the ground, from GDAL's reprojection
import json
import os
import sys

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
out = sys.argv[1]


def srs(code):
    s = osr.SpatialReference()
    s.ImportFromEPSG(code)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


def expect(name, heights, valid):
    np.asarray(heights, dtype=np.float32).tofile(os.path.join(out, name + ".f32"))
    np.asarray(valid, dtype=np.uint8).tofile(os.path.join(out, name + ".valid"))


def tiff(name, array, transform, code, gtype, nodata=None, unit=None, options=()):
    h, w = array.shape
    d = gdal.GetDriverByName("GTiff").Create(os.path.join(out, name), w, h, 1, gtype,
                                             list(options))
    d.SetGeoTransform(transform)
    if code:
        d.SetProjection(srs(code).ExportToWkt())
    b = d.GetRasterBand(1)
    b.WriteArray(array)
    if nodata is not None:
        b.SetNoDataValue(nodata)
    if unit:
        b.SetUnitType(unit)
    d = None


rng = np.random.default_rng(7)
small = rng.integers(-400, 4000, (12, 17)).astype(np.int16)

# Ground scale: UTM, non-square pixels, feet and US survey feet, degrees.
tiff("utm.tif", small, (500000, 30, 0, 6650000, 0, -30), 32633, gdal.GDT_Int16, unit="m",
     options=["TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE"])
tiff("oblong.tif", small, (500000, 20, 0, 6650000, 0, -40), 32633, gdal.GDT_Int16)
tiff("feet.tif", small, (700000, 10, 0, 900000, 0, -10), 2222, gdal.GDT_Int16, unit="ft")
tiff("usfeet.tif", small, (6000000, 10, 0, 2000000, 0, -10), 2229, gdal.GDT_Float32,
     unit="US survey foot", options=["COMPRESS=LZW"])
one = 1 / 3600
deg = np.zeros((3600, 3600), np.int16)
tiff("geographic.tif", deg, (10, one, 0, 60.5, 0, -one), 4326, gdal.GDT_Int16,
     options=["TILED=YES", "COMPRESS=DEFLATE"])
# GDAL's reprojection to the tile's UTM zone: one arc second along the centre
# parallel and meridian, in metres on the projection.
to_utm = osr.CoordinateTransformation(srs(4326), srs(32632))
lon, lat = 10.5, 60.0
x0, y0, _ = to_utm.TransformPoint(lon - 0.5, lat)
x1, y1, _ = to_utm.TransformPoint(lon + 0.5, lat)
xs, ys, _ = to_utm.TransformPoint(lon, lat - 0.5)
xn, yn, _ = to_utm.TransformPoint(lon, lat + 0.5)
scale = {
    "utm.tif": [30, 30],
    "oblong.tif": [20, 40],
    "feet.tif": [3.048, 3.048],
    "usfeet.tif": [10 * 1200 / 3937, 10 * 1200 / 3937],
    "geographic.tif": [np.hypot(x1 - x0, y1 - y0) / 3600, np.hypot(xn - xs, yn - ys) / 3600],
}
json.dump(scale, open(os.path.join(out, "scale.json"), "w"))

# No-data: an SRTM tile with voids, an ASCII grid, a float map with NaN and
# a no-data of -3.4e38, an internal mask, an unsigned 32-bit band.
# SRTM3: 1201 x 1201 samples 3 arc seconds apart, centred on the grid.
hgt = rng.integers(0, 2500, (1201, 1201)).astype(np.int16)
hgt[5:9, 40:47] = -32768
hgt[1100, 3] = -32768
m = gdal.GetDriverByName("MEM").Create("", 1201, 1201, 1, gdal.GDT_Int16)
m.SetGeoTransform((10 - 0.5 / 1200, 1 / 1200, 0, 61 + 0.5 / 1200, 0, -1 / 1200))
m.SetProjection(srs(4326).ExportToWkt())
m.GetRasterBand(1).WriteArray(hgt)
gdal.Translate(os.path.join(out, "N60E010.hgt"), m, format="SRTMHGT")
expect("N60E010.hgt", hgt, hgt != -32768)

grid = rng.uniform(-20, 300, (9, 11)).round(2)
grid[2:4, 2:5] = -9999
with open(os.path.join(out, "grid.asc"), "w") as f:
    f.write("ncols 11\nnrows 9\nxllcorner 400000\nyllcorner 5000000\ncellsize 5\n"
            "NODATA_value -9999\n")
    for row in grid:
        f.write(" ".join("%.2f" % v for v in row) + "\n")
expect("grid.asc", grid, grid != -9999)

real = rng.uniform(-5, 900, (10, 13)).astype(np.float32)
real[1, 1] = np.nan
real[7, 2:6] = -3.4028234663852886e38
real[9, 12] = np.inf
tiff("float.tif", real, (500000, 1, 0, 6000000, 0, -1), 32633, gdal.GDT_Float32,
     nodata=-3.4028234663852886e38)
expect("float.tif", real, np.isfinite(real) & (real != np.float32(-3.4028234663852886e38)))

masked = rng.integers(0, 60000, (8, 9)).astype(np.uint16)
d = gdal.GetDriverByName("GTiff").Create(os.path.join(out, "masked.tif"), 9, 8, 1, gdal.GDT_UInt16)
d.SetGeoTransform((500000, 2, 0, 6000000, 0, -2))
d.SetProjection(srs(32633).ExportToWkt())
d.GetRasterBand(1).WriteArray(masked)
d.CreateMaskBand(gdal.GMF_PER_DATASET)
mask = np.ones((8, 9), np.uint8) * 255
mask[3:6, 0:4] = 0
d.GetRasterBand(1).GetMaskBand().WriteArray(mask)
d = None
expect("masked.tif", masked, mask != 0)

wide = rng.integers(0, 3000000, (5, 6)).astype(np.uint32)
tiff("uint32.tif", wide, (0, 1, 0, 0, 0, -1), 32633, gdal.GDT_UInt32)
expect("uint32.tif", wide.astype(np.float32), np.ones(wide.shape))

# The UTM map in the other containers GDAL writes.
gdal.BuildVRT(os.path.join(out, "utm.vrt"), [os.path.join(out, "utm.tif")])
for name, driver, options in (("utm.cog.tif", "COG", ["COMPRESS=LZW"]),
                              ("utm.big.tif", "GTiff", ["BIGTIFF=YES", "TILED=YES"]),
                              ("utm.img", "HFA", []), ("utm.gpkg", "GPKG", ["TILE_FORMAT=TIFF"]),
                              ("utm.nc", "netCDF", [])):
    gdal.Translate(os.path.join(out, name), os.path.join(out, "utm.tif"), format=driver,
                   creationOptions=options)
for name in ("utm.tif", "utm.vrt", "utm.cog.tif", "utm.big.tif", "utm.img", "utm.gpkg",
             "utm.nc"):
    expect(name, small, np.ones(small.shape))

# Encoded elevation tiles from known heights.
known = np.linspace(13.7, 3751.0, 64 * 64).reshape(64, 64)
code = np.round((known + 10000) * 10).astype(np.int64)
rgb = np.stack([(code >> 16) & 255, (code >> 8) & 255, code & 255]).astype(np.uint8)
png = gdal.GetDriverByName("MEM").Create("", 64, 64, 3, gdal.GDT_Byte)
for i in range(3):
    png.GetRasterBand(i + 1).WriteArray(rgb[i])
gdal.Translate(os.path.join(out, "terrain-rgb.png"), png, format="PNG")
expect("terrain-rgb.png", known, np.ones(known.shape))
known = np.round(known * 256) / 256  # what Terrarium holds exactly
v = np.round((known + 32768) * 256).astype(np.int64)
r, g, b = v >> 16, (v >> 8) & 255, v & 255
rgb = np.stack([r, g, b]).astype(np.uint8)
for i in range(3):
    png.GetRasterBand(i + 1).WriteArray(rgb[i])
gdal.Translate(os.path.join(out, "terrarium.png"), png, format="PNG")
expect("terrarium.png", known, np.ones(known.shape))
# The terrain-RGB tile as a BMP (exact) and as a JPEG (its colours blurred).
tile = gdal.Open(os.path.join(out, "terrain-rgb.png"))
gdal.Translate(os.path.join(out, "terrain-rgb.bmp"), tile, format="BMP")
gdal.Translate(os.path.join(out, "terrain-rgb.jpg"), tile, format="JPEG")
tile = None
grey = rng.integers(0, 255, (20, 30)).astype(np.uint8)
png = gdal.GetDriverByName("MEM").Create("", 30, 20, 3, gdal.GDT_Byte)
for i in range(3):
    png.GetRasterBand(i + 1).WriteArray(grey)
gdal.Translate(os.path.join(out, "grey-rgb.png"), png, format="PNG")
gdal.Translate(os.path.join(out, "grey-rgb.bmp"), png, format="BMP")

# A GeoTIFF cut in the middle of its samples.
tiff("cut.tif", rng.integers(0, 900, (200, 200)).astype(np.int16), (500000, 30, 0, 6650000, 0, -30),
     32633, gdal.GDT_Int16)
with open(os.path.join(out, "cut.tif"), "r+b") as f:
    f.truncate(os.path.getsize(os.path.join(out, "cut.tif")) // 2)

# A rotated geotransform.
tiff("rotated.tif", small, (500000, 30, 5, 6650000, 5, -30), 32633, gdal.GDT_Int16)

# Crop and downsample: a float map with holes and its area means, computed
# by repeating each sample n times and summing blocks of the old length.
area = rng.uniform(0, 100, (13, 17)).astype(np.float64)
ok = np.ones(area.shape, bool)
ok[2:5, 3:9] = False
ok[10:13, 0:3] = False
stored = np.where(ok, area, -1).astype(np.float32)
tiff("holes.tif", stored, (1000, 4, 0, 2000, 0, -4), 32633, gdal.GDT_Float32, nodata=-1)
expect("holes.tif", stored, ok)
for factor in (3, 2.5):
    nh, nw = max(1, round(13 / factor)), max(1, round(17 / factor))

    def spread(a):
        a = np.repeat(a, nh, axis=0)
        a = a.reshape(nh, 13, a.shape[1]).sum(axis=1)
        a = np.repeat(a, nw, axis=1)
        return a.reshape(nh, nw, 17).sum(axis=2)

    weights = spread(ok.astype(np.float64))
    sums = spread(np.where(ok, stored.astype(np.float64), 0))
    mean = np.where(weights > 0, sums / np.maximum(weights, 1e-300), 0)
    expect("holes.tif@%g" % factor, mean, weights > 0)
