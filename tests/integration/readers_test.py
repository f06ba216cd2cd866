#!/usr/bin/env python3
"""The written maps, read back by independent readers.

TIFF files are opened with libtiff itself (through ctypes); Radiance files are
decoded by OpenImageIO's oiiotool. Every sample file is converted to all five
maps, and every map is checked against what the readers report.
"""
import ctypes
import ctypes.util
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

CONVERT = os.environ.get("ORBICAND_CONVERT")
SAMPLES = os.environ.get("ORBICAND_SAMPLES")

TIFFTAG = dict(ImageWidth=256, ImageLength=257, BitsPerSample=258, Compression=259, Photometric=262,
               SamplesPerPixel=277, RowsPerStrip=278, XResolution=282, YResolution=283,
               ResolutionUnit=296, Software=305, DateTime=306, SampleFormat=339)


def load_libtiff():
    name = ctypes.util.find_library("tiff") or "libtiff.so.6"
    lib = ctypes.CDLL(name)
    lib.TIFFOpen.restype = ctypes.c_void_p
    lib.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lib.TIFFClose.argtypes = [ctypes.c_void_p]
    lib.TIFFScanlineSize.restype = ctypes.c_long
    lib.TIFFScanlineSize.argtypes = [ctypes.c_void_p]
    lib.TIFFReadScanline.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint16]
    lib.TIFFNumberOfDirectories.argtypes = [ctypes.c_void_p]
    return lib


LIBTIFF = load_libtiff()


def read_tiff(path):
    tif = LIBTIFF.TIFFOpen(path.encode(), b"r")
    assert tif, path
    try:
        def field(tag, ctype):
            value = ctype()
            ok = LIBTIFF.TIFFGetField(ctypes.c_void_p(tif), ctypes.c_uint32(tag), ctypes.byref(value))
            return value.value if ok else None
        info = {
            "width": field(TIFFTAG["ImageWidth"], ctypes.c_uint32),
            "length": field(TIFFTAG["ImageLength"], ctypes.c_uint32),
            "bits": field(TIFFTAG["BitsPerSample"], ctypes.c_uint16),
            "samples": field(TIFFTAG["SamplesPerPixel"], ctypes.c_uint16),
            "compression": field(TIFFTAG["Compression"], ctypes.c_uint16),
            "photometric": field(TIFFTAG["Photometric"], ctypes.c_uint16),
            "format": field(TIFFTAG["SampleFormat"], ctypes.c_uint16),
            "xres": field(TIFFTAG["XResolution"], ctypes.c_float),
            "yres": field(TIFFTAG["YResolution"], ctypes.c_float),
            "unit": field(TIFFTAG["ResolutionUnit"], ctypes.c_uint16),
            "software": field(TIFFTAG["Software"], ctypes.c_char_p),
            "datetime": field(TIFFTAG["DateTime"], ctypes.c_char_p),
            "directories": LIBTIFF.TIFFNumberOfDirectories(ctypes.c_void_p(tif)),
        }
        size = LIBTIFF.TIFFScanlineSize(ctypes.c_void_p(tif))
        rows = []
        buffer = ctypes.create_string_buffer(size)
        for r in range(info["length"]):
            assert LIBTIFF.TIFFReadScanline(ctypes.c_void_p(tif), buffer, r, 0) == 1
            rows.append(buffer.raw)
        info["rows"] = rows
        return info
    finally:
        LIBTIFF.TIFFClose(ctypes.c_void_p(tif))


def read_hdr_with_oiio(path):
    out = subprocess.run(["oiiotool", "--dumpdata", path], check=True, capture_output=True, text=True).stdout
    head, *lines = out.splitlines()
    assert "720 x  360" in head, head
    rows = {}
    for line in lines:
        line = line.strip()
        if not line.startswith("Pixel ("):
            continue
        coords, values = line[len("Pixel ("):].split("):")
        x, y = (int(v) for v in coords.split(","))
        rgb = [float(v) for v in values.split()]
        rows.setdefault(y, set()).add(tuple(rgb))
        assert len(rgb) == 3 and rgb[0] == rgb[1] == rgb[2], line
    return rows


def single(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Readers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="orbicand-readers-")
        cls.samples = sorted(f for f in os.listdir(SAMPLES) if f.lower().endswith(".ies"))
        inputs = [os.path.join(SAMPLES, f) for f in cls.samples]
        subprocess.run([CONVERT, "--all", "-q", "-o", cls.out] + inputs, check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def path(self, sample, ending):
        return os.path.join(self.out, sample[:-4] + ending)

    def check_common(self, info, bits):
        self.assertEqual((info["width"], info["length"], info["samples"], info["bits"]), (720, 360, 1, bits))
        self.assertEqual((info["compression"], info["photometric"], info["directories"]), (1, 1, 1))
        self.assertEqual((info["xres"], info["yres"], info["unit"]), (72.0, 72.0, 2))
        self.assertTrue(info["software"].startswith(b"LUXGLOBE v1.07"))
        self.assertEqual(len(info["software"]), 44)
        self.assertRegex(info["datetime"].decode(), r"^\d{4}:\d\d:\d\d \d\d:\d\d:\d\d$")

    def test_tiff_maps(self):
        for sample in self.samples:
            with self.subTest(sample=sample):
                f = read_tiff(self.path(sample, "_32.tif"))
                self.check_common(f, 32)
                self.assertEqual(f["format"], 3)
                values = []
                for row in f["rows"]:
                    self.assertEqual(len(set(struct.iter_unpack("<I", row))), 1)  # one value per row
                    values.append(struct.unpack_from("<f", row)[0])
                peak = max(values)
                self.assertGreater(peak, 0)
                for ending, gamma in ((".tif", False), ("_G.tif", True)):
                    g = read_tiff(self.path(sample, ending))
                    self.check_common(g, 8)
                    self.assertIn(g["format"], (None, 1))
                    for r, row in enumerate(g["rows"]):
                        self.assertEqual(len(set(row)), 1)
                        # Grey row r is float row 359 - r: the light at the bottom.
                        ratio = min(1.0, single(values[359 - r] / peak))
                        w = single(math.exp(single(2.2) * math.log(ratio))) if gamma and ratio > 0 else ratio
                        self.assertEqual(row[0], min(255, math.floor(255 * w + 0.5)), (sample, ending, r))
                # The file is its header and the strip, nothing more.
                self.assertEqual(os.path.getsize(self.path(sample, "_32.tif")), 1037091)
                self.assertEqual(os.path.getsize(self.path(sample, ".tif")), 259479)

    def test_hdr_maps(self):
        for sample in self.samples:
            with self.subTest(sample=sample):
                f = read_tiff(self.path(sample, "_32.tif"))
                values = [struct.unpack_from("<f", row)[0] for row in f["rows"]]
                for ending in (".hdr", "_CA.hdr"):
                    path = self.path(sample, ending)
                    data = open(path, "rb").read()
                    header_end = data.index(b"\n-Y 360 +X 720\n") + len(b"\n-Y 360 +X 720\n")
                    scanlines = data[header_end:]
                    self.assertEqual(len(scanlines), 18720)
                    rows = read_hdr_with_oiio(path)
                    self.assertEqual(sorted(rows), list(range(360)))
                    peak = max(values)
                    for y in range(360):
                        self.assertEqual(len(rows[y]), 1)  # every pixel of a row the same
                        m, e = scanlines[52 * y + 5], scanlines[52 * y + 41]
                        decoded = rows[y].pop()[0]
                        # oiiotool prints nine decimals.
                        expected = 0.0 if m == 0 else math.ldexp(m, e - 136)
                        self.assertTrue(math.isclose(decoded, expected, rel_tol=1e-8, abs_tol=6e-10), (sample, y, decoded, expected))
                        v = values[y] if ending == ".hdr" else single(values[y] * single(single(2.71828) / peak))
                        if v > 0:
                            # The mantissa is rounded up: within one step of 256 above.
                            self.assertLessEqual(abs(decoded - v * 255 / 256), v / 128 + 1e-30, (sample, y))


def rgbe(v):
    """Our RGBE bytes for one value: the smallest e with 2^e >= v, m rounded up."""
    if not (v > 0 and math.isfinite(v)):
        return 0, 128
    fraction, x = math.frexp(v)
    e = x - 1 if fraction == 0.5 else x
    return math.ceil(math.ldexp(255 * v, -e)) & 255, (e + 128) & 255


class FullSphereReaders(unittest.TestCase):
    """The --all-planes maps: varying rows, real run-length coding."""

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="orbicand-full-")
        cls.samples = ["ael_asa_type2_street.ies", "thorn_amazon_145planes.ies", "qssi_kh40_type3_area.ies",
                       "lithonia_esg_iesna91_commas.ies"]
        inputs = [os.path.join(SAMPLES, f) for f in cls.samples]
        subprocess.run([CONVERT, "--all-planes", "-3", "-5", "-1", "-q", "-o", cls.out] + inputs, check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def test_hdr_decodes_to_our_rgbe_values(self):
        for sample in self.samples:
            with self.subTest(sample=sample):
                base = os.path.join(self.out, sample[:-4])
                f = read_tiff(base + "_full_32.tif")
                self.check_size(f)
                out = subprocess.run(["oiiotool", "--dumpdata", base + "_full.hdr"], check=True,
                                     capture_output=True, text=True).stdout
                seen = 0
                for line in out.splitlines():
                    line = line.strip()
                    if not line.startswith("Pixel ("):
                        continue
                    coords, values = line[len("Pixel ("):].split("):")
                    x, y = (int(v) for v in coords.split(","))
                    decoded = float(values.split()[0])
                    v = struct.unpack_from("<f", f["rows"][y], 4 * x)[0]
                    m, e = rgbe(v)
                    expected = 0.0 if m == 0 else math.ldexp(m, e - 136)
                    self.assertTrue(math.isclose(decoded, expected, rel_tol=1e-8, abs_tol=6e-10), (sample, x, y))
                    seen += 1
                self.assertEqual(seen, 259200)
                g = read_tiff(base + "_full.tif")
                self.assertEqual((g["width"], g["length"], g["bits"]), (720, 360, 8))

    def check_size(self, f):
        self.assertEqual((f["width"], f["length"], f["bits"], f["format"]), (720, 360, 32, 3))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
