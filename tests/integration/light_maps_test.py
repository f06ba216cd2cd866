#!/usr/bin/env python3
"""Light maps (--map) through the real converter, read back by oiiotool.

Every sample is converted to every projection in every format, each with a
scale the format can hold. The pixels come back through OpenImageIO; the
factor back to candela comes from each file's own metadata; the solid angle
of each pixel is worked out here from the projections' definitions. Their
product must give the report's luminous flux.
"""
import array
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

CONVERT = os.environ.get("ORBICAND_CONVERT")
SAMPLES = os.environ.get("ORBICAND_SAMPLES")

SIZE = 64
FORMATS = [  # format, scale, extension, relative tolerance of the flux
    ("exr", "candela", "exr", 0.01),
    ("exr32", "klm", "exr", 0.01),
    ("png", "peak", "png", 0.01),
    ("png8", "peak", "png", 0.02),
    ("hdr", "unit-flux", "hdr", 0.015),
    ("tif", "candela", "tif", 0.01),
]
PROJECTIONS = ["latlong", "cube", "octahedral", "spot", "profile"]


def run(args):
    return subprocess.run([CONVERT] + args, capture_output=True, text=True)


def read_tiff_floats(data):
    """An uncompressed little-endian float TIFF of one channel: (width, height, values)."""
    assert data[:4] == b"II*\0"
    (ifd,) = struct.unpack_from("<I", data, 4)
    (count,) = struct.unpack_from("<H", data, ifd)
    tags = {}
    for k in range(count):
        tag, kind, n, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * k)
        if tag not in (256, 257, 273, 279):  # width, length, strip offsets and sizes
            continue
        code, size = ("H", 2) if kind == 3 else ("I", 4)
        at = ifd + 10 + 12 * k if n * size <= 4 else value  # values of four bytes or fewer sit in the entry
        tags[tag] = list(struct.unpack_from("<%d%s" % (n, code), data, at))
    width, height = tags[256][0], tags[257][0]
    raw = b"".join(data[o:o + c] for o, c in zip(tags[273], tags[279]))
    return width, height, array.array("f", raw[:4 * width * height])


def read_maps(paths):
    """Each file's first channel as OpenImageIO reads it ({(x, y): value},
    integer levels as fractions of their largest), and its metadata as
    oiiotool prints it. One oiiotool run writes every file as an uncompressed
    float TIFF, whose strips are read here."""
    with tempfile.TemporaryDirectory() as scratch:
        command = ["oiiotool"]
        for k, path in enumerate(paths):
            command += [path, "--ch", "0", "-d", "float", "--compression", "none", "-o", f"{scratch}/{k}.tif"]
        subprocess.run(command, check=True, capture_output=True)
        maps = []
        for k in range(len(paths)):
            with open(f"{scratch}/{k}.tif", "rb") as f:
                width, height, floats = read_tiff_floats(f.read())
            maps.append({(x, y): floats[y * width + x] for y in range(height) for x in range(width)})
    info = subprocess.run(["oiiotool", "--info", "-v"] + paths, capture_output=True, text=True, check=True).stdout
    texts = re.split(r"^Reading ", info, flags=re.M)[1:]
    return maps, texts


def pixels(path):
    return read_maps([path])[0][0]


def factor_of(path, info):
    """The factor back to candela, as the file itself states it."""
    if path.endswith(".hdr"):
        with open(path, "rb") as f:
            header = f.read(512).split(b"\n\n")[0].decode()
        exposure = float(re.search(r"^EXPOSURE=(\S+)$", header, re.M).group(1))
        return 1 / exposure  # pixel = candela x EXPOSURE
    m = re.search(r"candelaPerUnit[:=] ?\"?([0-9.eE+-]+)", info)
    return float(m.group(1))


def solid_angle(projection, size, x, y, cone=0.0):
    n = size
    if projection == "latlong":
        rows = n / 2
        return (math.cos(y * math.pi / rows) - math.cos((y + 1) * math.pi / rows)) * 2 * math.pi / n
    if projection == "octahedral":
        return 4 * math.pi / (n * n)
    if projection == "profile":
        return 2 * math.pi * (math.cos(x * math.pi / n) - math.cos((x + 1) * math.pi / n))
    # A square of the plane at unit distance: cube faces span [-1, 1], the spot tan(cone / 2).
    half = 1.0 if projection == "cube" else math.tan(math.radians(cone / 2))
    ly = y % n

    def corner(a, b):  # the solid angle of [0, a] x [0, b]
        return math.atan(a * b / math.sqrt(1 + a * a + b * b))

    a0, a1 = (-1 + 2 * x / n) * half, (-1 + 2 * (x + 1) / n) * half
    b0, b1 = (-1 + 2 * ly / n) * half, (-1 + 2 * (ly + 1) / n) * half
    return abs(corner(a1, b1) - corner(a0, b1) - corner(a1, b0) + corner(a0, b0))


class LightMaps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.samples = sorted(os.path.join(SAMPLES, f) for f in os.listdir(SAMPLES) if f.endswith(".ies"))
        cls.reports = {}
        for s in cls.samples:
            r = run(["--info", "--json", s])
            cls.reports[s] = json.loads(r.stdout)["photometry"]

    def test_every_projection_format_and_scale_integrates_to_the_flux(self):
        for sample in self.samples:
            report = self.reports[sample]
            for fmt, scale, extension, tolerance in FORMATS:
                with tempfile.TemporaryDirectory() as out:
                    r = run(["--map", ",".join(PROJECTIONS), "--size", str(SIZE), "--format", fmt, "--scale", scale,
                             "--json", "-o", out, sample])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    written = [json.loads(line) for line in r.stdout.splitlines()]
                    self.assertEqual([w["projection"] for w in written], PROJECTIONS)
                    maps, infos = read_maps([w["map"] for w in written])
                    for w, values, info in zip(written, maps, infos):
                        where = f"{os.path.basename(sample)} {fmt} {w['projection']}"
                        path = w["map"]
                        self.assertTrue(path.endswith(f"_{w['projection']}.{extension}"), path)
                        self.assertTrue(info.startswith(path), where)
                        factor = factor_of(path, info)
                        self.assertAlmostEqual(factor, w["candelaPerUnit"], delta=abs(factor) * 1e-5, msg=where)
                        expected = {"candela": 1.0, "peak": report["peakCandela"], "unit-flux": report["flux"],
                                    "klm": (report["flux"] if report["absolute"] else report["ratedLumens"]) / 1000}
                        self.assertAlmostEqual(factor, expected[scale], delta=expected[scale] * 1e-5, msg=where)
                        self.assertEqual(len(values), w["width"] * w["height"], where)
                        if w["projection"] == "spot":
                            field = math.ceil(max(report["fieldAngle0"], report["fieldAngle90"]))
                            self.assertEqual(w["coneAngle"], min(field, 160), where)
                            continue
                        flux = factor * sum(v * solid_angle(w["projection"], SIZE, x, y)
                                            for (x, y), v in values.items())
                        if w["projection"] == "profile":  # samples at the pixels' middles, not means over them
                            self.assertAlmostEqual(flux, w["flux"], delta=w["flux"] * tolerance, msg=where)
                            continue
                        self.assertAlmostEqual(flux, report["flux"], delta=report["flux"] * tolerance, msg=where)
                        self.assertAlmostEqual(w["flux"], report["flux"], delta=report["flux"] * 0.01, msg=where)

    def test_cube_faces_are_the_strip_cut_in_six(self):
        sample = self.samples[0]
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(run(["-q", "--map", "cube", "--size", "16", "--format", "exr32", "-o", out,
                                  sample]).returncode, 0)
            strip = pixels(os.path.join(out, os.path.basename(sample)[:-4] + "_cube.exr"))
            self.assertEqual(run(["-q", "--map", "cube", "--cube-faces", "--size", "16", "--format", "exr32",
                                  "-o", out, sample]).returncode, 0)
            for k, face in enumerate(["px", "nx", "py", "ny", "pz", "nz"]):
                values = pixels(os.path.join(out, os.path.basename(sample)[:-4] + f"_cube_{face}.exr"))
                self.assertEqual(values, {(x, y): strip[(x, y + 16 * k)] for x in range(16) for y in range(16)})
            # Each face is reported as the file it is: its own size, its name.
            r = run(["--map", "cube", "--cube-faces", "--size", "16", "--format", "exr32", "-o", out, sample])
            self.assertEqual([line.split(" as ")[1] for line in r.stdout.splitlines()],
                             [f"cube light map face {face} (16 x 16, candela)." for face in
                              ("px", "nx", "py", "ny", "pz", "nz")])
            r = run(["--map", "cube", "--cube-faces", "--size", "16", "--json", "-o", out, sample])
            faces = [json.loads(line) for line in r.stdout.splitlines()]
            self.assertEqual([(f["face"], f["width"], f["height"]) for f in faces],
                             [(face, 16, 16) for face in ("px", "nx", "py", "ny", "pz", "nz")])

    def test_usage_errors_write_nothing(self):
        sample = self.samples[0]
        cases = [
            ["--map", "sphere"],                        # unknown projection
            ["--map", "latlong", "--size", "65"],       # odd for latlong
            ["--map", "cube", "--size", "4"],           # below 8
            ["--map", "cube", "--size", "16385"],       # above 16384
            ["--map", "cube", "--size", "12.5"],
            ["--map", "cube", "--format", "jpg"],
            ["--map", "cube", "--format", "png", "--scale", "candela"],  # png holds 0..1
            ["--map", "cube", "--format", "png8", "--scale", "klm"],
            ["--map", "cube", "--scale", "lux"],
            ["--map", "cube", "--frame", "x-up"],
            ["--map", "cube", "--rotate", "east"],
            ["--map", "spot:180"],
            ["--map", "cube:30"],
            ["--size", "64"],                           # without --map
            ["--map"],
        ]
        for args in cases:
            with tempfile.TemporaryDirectory() as out:
                r = run(args + ["-o", out, sample] if args != ["--map"] else ["-o", out, sample, "--map"])
                self.assertEqual(r.returncode, 2, f"{args}: {r.stderr}")
                self.assertIn("orbicand-convert: ", r.stderr)
                self.assertEqual(os.listdir(out), [], args)

    def test_half_float_overflow_is_written_in_float_unless_half_is_asked_for(self):
        # 900 cd times 100 does not fit a half float (65504). Without --format the map is
        # written in 32-bit float, with a line on stderr and a note in --json; --format exr
        # refuses it with a reason and writes nothing; --format exr32 writes it silently.
        text = "IESNA:LM-63-2002\nTILT=NONE\n1 -1 100 3 1 1 2 0 0 0\n1 1 10\n0 90 180\n0\n900 900 0\n"
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "bright.ies")
            with open(path, "w") as f:
                f.write(text)
            written = os.path.join(out, "bright_latlong.exr")
            r = run(["--map", "latlong", "--size", "16", "--format", "exr", path])
            self.assertEqual(r.returncode, 1)
            self.assertIn("exr32", r.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["bright.ies"])
            for args, noted in [([], True), (["--format", "exr32"], False)]:
                with self.subTest(args=args):
                    r = run(["--json", "--map", "latlong", "--size", "16"] + args + [path])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    line = json.loads(r.stdout)
                    if noted:
                        self.assertEqual(r.stderr.splitlines(),
                                         [f"orbicand-convert: {written}: written as exr32: the brightest pixel "
                                          "(90000) is more than the default exr holds (65504)"])
                        self.assertEqual(line["format"], "exr32")
                        self.assertIn("65504", line["note"])
                    else:
                        self.assertEqual(r.stderr, "")
                        self.assertNotIn("format", line)
                    maps, infos = read_maps([written])
                    self.assertIn("channel, float openexr", infos[0])
                    self.assertEqual(max(maps[0].values()), 90000)


if __name__ == "__main__":
    if not CONVERT or not SAMPLES:
        sys.exit("ORBICAND_CONVERT and ORBICAND_SAMPLES must be set")
    unittest.main(verbosity=2)
