#!/usr/bin/env python3
"""The Python module against the command line: the same maps bit for bit, the
same report, the same files, and failures as exceptions with the same messages.

Environment: PYTHONPATH holds the built module; ORBICAND_CONVERT the converter;
ORBICAND_SAMPLES and ORBICAND_LDT_SAMPLES the sample folders.
"""
import json
import os
import pathlib
import pydoc
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import numpy as np
import OpenImageIO as oiio

import orbicand

CONVERT = os.environ["ORBICAND_CONVERT"]
IES = sorted(pathlib.Path(os.environ["ORBICAND_SAMPLES"]).glob("*.ies"))
LDT = sorted(pathlib.Path(os.environ["ORBICAND_LDT_SAMPLES"]).glob("*.ldt"))


def convert(*args, cwd=None):
    return subprocess.run([CONVERT, *map(str, args)], capture_output=True, text=True, cwd=cwd)


def read_pixels(path):
    """The first channel of an image, through OpenImageIO, as float32 rows."""
    image = oiio.ImageInput.open(str(path))
    assert image, oiio.geterror()
    pixels = image.read_image(oiio.FLOAT)
    image.close()
    return np.asarray(pixels, dtype=np.float32)[:, :, 0]


class MapsTest(unittest.TestCase):
    # (projection, size, frame, rotate, scale): every projection, both frames,
    # a rotation and every scale somewhere.
    CASES = [
        ("latlong", 64, "y-up", 0.0, "candela"),
        ("latlong", 32, "z-up", 30.0, "unit-flux"),
        ("cube", 16, "z-up", 0.0, "peak"),
        ("octahedral", 32, "y-up", -45.0, "klm"),
        ("spot", 24, "y-up", 10.0, "candela"),
        ("spot:40", 16, "y-up", 0.0, "peak"),
        ("profile", 90, "y-up", 0.0, "candela"),
    ]

    def test_baked_arrays_equal_the_command_lines_maps_bit_for_bit(self):
        samples = [IES[0], IES[-1], next(p for p in IES if "street" in p.name), LDT[0], LDT[4]]
        with tempfile.TemporaryDirectory() as tmp:
            for sample in samples:
                lum = orbicand.read(sample)
                for projection, size, frame, rotate, scale in self.CASES:
                    with self.subTest(sample=sample.name, projection=projection, frame=frame, scale=scale):
                        if lum.photometric_type != "C" and scale == "klm":
                            continue
                        r = convert("--map", projection, "--size", size, "--frame", frame, "--rotate", rotate,
                                    "--scale", scale, "--format", "exr32", "--json", "-o", tmp, sample)
                        self.assertEqual(r.returncode, 0, r.stderr)
                        line = json.loads(r.stdout.splitlines()[0])
                        pixels, factor = lum.bake(projection, size, frame=frame, rotate=rotate, scale=scale)
                        self.assertEqual(pixels.dtype, np.float32)
                        written = read_pixels(line["map"])
                        self.assertEqual(pixels.shape, written.shape)
                        self.assertTrue(np.array_equal(pixels, written))
                        self.assertEqual(factor, line["candelaPerUnit"])

    def test_written_files_equal_the_command_lines_byte_for_byte(self):
        # The source name inside the files is the input's name: copy the
        # input beside both outputs so that both runs name it alike.
        sample = next(p for p in IES if "street" in p.name)
        with tempfile.TemporaryDirectory() as tmp:
            source = pathlib.Path(tmp, "lamp.ies")
            source.write_bytes(sample.read_bytes())
            lum = orbicand.read(source)
            for fmt, extension in [("exr", "exr"), ("exr32", "exr"), ("png", "png"), ("png8", "png"),
                                   ("hdr", "hdr"), ("tif", "tif")]:
                with self.subTest(format=fmt):
                    r = convert("--map", "octahedral", "--size", 32, "--format", fmt, "-q", source)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    mine = pathlib.Path(tmp, f"py.{extension}")
                    self.assertEqual(lum.write_map(mine, "octahedral", 32, format=fmt), [str(mine)])
                    self.assertEqual(mine.read_bytes(), pathlib.Path(tmp, f"lamp_octahedral.{extension}").read_bytes())
            # The format told by the extension; the cube's six faces.
            r = convert("--map", "cube", "--size", 16, "--cube-faces", "-q", source)
            written = lum.write_map(pathlib.Path(tmp, "faces.exr"), "cube", 16, cube_faces=True)
            self.assertEqual([pathlib.Path(p).name for p in written],
                             [f"faces_{f}.exr" for f in ("px", "nx", "py", "ny", "pz", "nz")])
            for face, path in zip(("px", "nx", "py", "ny", "pz", "nz"), written):
                self.assertEqual(pathlib.Path(path).read_bytes(),
                                 pathlib.Path(tmp, f"lamp_cube_{face}.exr").read_bytes())

    def test_bright_light_is_written_as_the_command_line_writes_it(self):
        # 90000 cd is more than a half float holds. Without format= an .exr path gets what
        # --map writes without --format: 32-bit float, with the command line's stderr line as
        # a warning; format="exr" is refused with the command line's message.
        with tempfile.TemporaryDirectory() as tmp:
            source = pathlib.Path(tmp, "flood.ies")
            source.write_text("IESNA:LM-63-2002\nTILT=NONE\n1 -1 100 3 1 1 2 0 0 0\n1 1 10\n0 30 90\n0\n900 900 0\n")
            lum = orbicand.read(source)
            r = convert("--map", "latlong", "--size", 16, "-q", source)
            self.assertEqual(r.returncode, 0, r.stderr)
            cli = pathlib.Path(tmp, "flood_latlong.exr")
            mine = pathlib.Path(tmp, "py.exr")
            with self.assertWarns(UserWarning) as caught:
                self.assertEqual(lum.write_map(mine, "latlong", 16), [str(mine)])
            self.assertEqual(str(caught.warning), r.stderr.strip().replace(f"orbicand-convert: {cli}", str(mine)))
            self.assertIn("written as exr32", str(caught.warning))
            self.assertEqual(mine.read_bytes(), cli.read_bytes())
            refused = convert("--map", "latlong", "--size", 16, "--format", "exr", source)
            self.assertEqual(refused.returncode, 1)
            with self.assertRaises(orbicand.Error) as error:
                lum.write_map(pathlib.Path(tmp, "half.exr"), "latlong", 16, format="exr")
            self.assertEqual(str(error.exception), refused.stderr.strip().removeprefix("orbicand-convert: "))
            self.assertFalse(pathlib.Path(tmp, "half.exr").exists())

    def test_conversions_equal_the_command_lines(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in [IES[0], LDT[1]]:
                with self.subTest(sample=sample.name):
                    source = pathlib.Path(tmp, "in" + sample.suffix)
                    source.write_bytes(sample.read_bytes())
                    r = convert("--to-ies", "--to-ldt", "-o", pathlib.Path(tmp, "cli"), source)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    lum = orbicand.read(source)
                    lum.to_ies(pathlib.Path(tmp, "py.ies"))
                    lum.to_ldt(pathlib.Path(tmp, "py.ldt"))
                    for ext, made in (("ies", lum.to_ies()), ("ldt", lum.to_ldt())):
                        cli = pathlib.Path(tmp, "cli", f"in.{ext}").read_bytes()
                        self.assertEqual(pathlib.Path(tmp, f"py.{ext}").read_bytes(), cli)
                        self.assertEqual(made, cli)

    def test_the_gil_is_released_while_baking(self):
        # With a long switch interval a thread that held the GIL would keep it
        # for the whole bake; the main thread runs meanwhile only if it is free.
        lum = orbicand.read(IES[-1])
        window = {}
        ticks = []

        def bake():
            window["start"] = time.monotonic()
            lum.bake("cube", 256)
            window["end"] = time.monotonic()

        interval = sys.getswitchinterval()
        sys.setswitchinterval(10)
        try:
            worker = threading.Thread(target=bake)
            worker.start()
            while worker.is_alive():
                ticks.append(time.monotonic())
                time.sleep(0.001)
            worker.join()
        finally:
            sys.setswitchinterval(interval)
        self.assertTrue(any(window["start"] < t < window["end"] for t in ticks))


class ReportTest(unittest.TestCase):
    def test_report_equals_the_json_of_every_sample(self):
        for sample in IES + LDT:
            with self.subTest(sample=sample.name):
                r = convert("--info", "--json", sample)
                self.assertEqual(r.returncode, 0, r.stderr)
                lum = orbicand.read(str(sample))
                self.assertEqual(lum.report(), json.loads(r.stdout))
                self.assertEqual(lum.report_text().rstrip("\n"), convert("--info", sample).stdout.rstrip("\n"))

    def test_luminaire_properties(self):
        ldt = orbicand.read(next(p for p in LDT if "isym1" in p.name))
        self.assertEqual((ldt.format, ldt.version, ldt.photometric_type), ("EULUMDAT", "EULUMDAT", "C"))
        self.assertEqual(ldt.fields, ldt.report()["ldt"])
        ies = orbicand.read(IES[-1].read_bytes(), name="lamp.ies")
        report = ies.report()
        self.assertEqual((ies.format, ies.name, ies.fields), ("IES", "lamp.ies", None))
        self.assertEqual(ies.version, report["version"] or "LM-63-1986")
        self.assertEqual(ies.keywords, [(k["key"], k["value"]) for k in report["keywords"]])
        self.assertEqual(ies.symmetry, report["photometry"]["symmetry"])
        self.assertEqual(ies.vertical_angles.tolist(), report["verticalAngles"])
        self.assertEqual(ies.horizontal_angles.tolist(), report["horizontalAngles"])
        # The report's table has the multiplier applied too (9 significant digits).
        self.assertGreater(report["header"]["multiplier"], 1)
        self.assertTrue(np.allclose(ies.candela, np.array(report["candela"]), rtol=1e-8, atol=0))
        self.assertEqual(ies.candela.shape, (len(ies.horizontal_angles), len(ies.vertical_angles)))

    def test_help_reads_well(self):
        text = pydoc.render_doc(orbicand, renderer=pydoc.plaintext)
        for expected in ("read(source, *, format='', name='') -> Luminaire", "class Luminaire",
                         "bake(projection='latlong'", "candela = pixels * factor", "class Error"):
            self.assertIn(expected, text)


class ErrorsTest(unittest.TestCase):
    def test_bad_input_raises_with_the_command_lines_message(self):
        street = next(p for p in IES if "street" in p.name)
        lum = orbicand.read(street)
        with tempfile.TemporaryDirectory() as tmp:
            broken = pathlib.Path(tmp, "broken.ldt")
            lines = LDT[0].read_bytes().split(b"\n")
            lines[12] = b"long"  # the luminaire's length, a number
            broken.write_bytes(b"\n".join(lines))
            missing = pathlib.Path(tmp, "missing.ies")
            garbage = pathlib.Path(tmp, "garbage.ies")
            garbage.write_bytes(bytes(range(256)) * 4)
            cases = [
                # (what the module is asked, exception, what the command line says, the same path named)
                (lambda: orbicand.read(missing), OSError, convert(missing), True),
                (lambda: orbicand.read(broken), orbicand.Error, convert("--info", broken), True),
                (lambda: lum.bake("sphere"), orbicand.Error, convert("--map", "sphere", street), True),
                (lambda: lum.bake("latlong", 31), orbicand.Error,
                 convert("--map", "latlong", "--size", 31, street), True),
                (lambda: lum.bake(frame="x-up"), orbicand.Error,
                 convert("--map", "latlong", "--frame", "x-up", street), True),
                (lambda: lum.write_map(pathlib.Path(tmp, "m.png"), scale="candela"), orbicand.Error,
                 convert("--map", "latlong", "--format", "png", "--scale", "candela", street), True),
                # The two name different files under a file taken for a folder.
                (lambda: lum.write_map(pathlib.Path(broken, "m.exr"), "profile"), OSError,
                 convert("--map", "profile", "-o", broken, street), False),
            ]
            for ask, exception, cli, samePath in cases:
                with self.subTest(cli=cli.args[1:]):
                    self.assertNotEqual(cli.returncode, 0)
                    message = cli.stderr.splitlines()[0].removeprefix("orbicand-convert: ")
                    with self.assertRaises(exception) as caught:
                        ask()
                    said = str(caught.exception)
                    if samePath:
                        self.assertEqual(said, message)
                    else:
                        self.assertEqual(said.split(": ")[1], message.split(": ")[1])
            with self.assertRaises(orbicand.Error):
                orbicand.read(garbage)
            with self.assertRaises(orbicand.Error):
                orbicand.read(b"")
            with self.assertRaises(orbicand.Error):
                orbicand.read(street, format="csv")
            self.assertTrue(issubclass(orbicand.Error, ValueError))
            # Nothing was written by the failures.
            self.assertEqual(sorted(p.name for p in pathlib.Path(tmp).iterdir()), ["broken.ldt", "garbage.ies"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
