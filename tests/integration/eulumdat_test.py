#!/usr/bin/env python3
"""EULUMDAT files through the real converter: every capability takes them as it
takes IES files, the format is told by content, and the conversions between
the two formats read back through the strict readers without a warning."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CONVERT = os.environ.get("ORBICAND_CONVERT")
LDT = os.environ.get("ORBICAND_LDT_SAMPLES")
IES = os.environ.get("ORBICAND_SAMPLES")

CLASSIC = ["", "_G", "_CA"]
ENDINGS = [".tif", "_G.tif", ".hdr", "_CA.hdr", "_32.tif", "_full.tif", "_full_G.tif", "_full.hdr", "_full_CA.hdr",
           "_full_32.tif", "_polar.svg", "_latlong.exr", "_cube.exr", "_octahedral.exr", "_spot.exr", "_profile.exr",
           ".ies", ".ldt"]


def run(args, cwd=None):
    return subprocess.run([CONVERT] + args, capture_output=True, text=True, cwd=cwd)


def report(path, *extra):
    r = run(["--info", "--json", *extra, path])
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


class Eulumdat(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.samples = sorted(os.path.join(LDT, f) for f in os.listdir(LDT) if f.endswith(".ldt"))

    def test_every_capability_takes_every_sample(self):
        with tempfile.TemporaryDirectory() as out:
            r = run(["--all", "--plot", "--map", "latlong,cube,octahedral,spot,profile", "--size", "32",
                     "--to-ies", "--to-ldt", "-q", "-o", out] + self.samples)
            self.assertEqual(r.returncode, 0, r.stderr)
            r = run(["--all", "--all-planes", "-q", "-o", out] + self.samples)
            self.assertEqual(r.returncode, 0, r.stderr)
            for sample in self.samples:
                name = os.path.basename(sample)[:-4]
                for ending in ENDINGS:
                    self.assertTrue(os.path.getsize(os.path.join(out, name + ending)) > 0, name + ending)
                original = report(sample)
                self.assertEqual(original["version"], "EULUMDAT")
                ldt = original["ldt"]
                for key in ("lorlStated", "lorlComputed", "dffStated", "dffComputed", "lampSets", "directRatios"):
                    self.assertIn(key, ldt)
                # What we wrote reads back through the strict readers without a warning, with the same light.
                converted = report(os.path.join(out, name + ".ies"))
                self.assertEqual(converted["version"], "IES:LM-63-2019")
                # (A flux a hair above the rated lumens is the figures' remark, not the reader's.)
                self.assertEqual([w for w in converted["warnings"] if not w.startswith("the measured flux")], [], name)
                self.assertEqual(converted["fileGenerationType"], "undefined")
                for twin in (converted, report(os.path.join(out, name + ".ldt"))):
                    self.assertAlmostEqual(twin["photometry"]["flux"], original["photometry"]["flux"],
                                           delta=original["photometry"]["flux"] * 1e-3, msg=name)

    def test_the_format_is_told_by_content(self):
        with tempfile.TemporaryDirectory() as out:
            ldt_as_ies = os.path.join(out, "luminaire.IES")
            ies_as_ldt = os.path.join(out, "street.ldt")
            shutil.copy(self.samples[0], ldt_as_ies)
            shutil.copy(os.path.join(IES, "ael_asa_type2_street.ies"), ies_as_ldt)
            self.assertEqual(report(ldt_as_ies)["version"], "EULUMDAT")
            self.assertEqual(report(ies_as_ldt)["version"], "IESNA:LM-63-2002")
            # Told otherwise, the IES file is a broken EULUMDAT file: an error naming the line; the next file goes on.
            r = run(["--input-format", "ldt", "-q", "-3", ies_as_ldt, ldt_as_ies])
            self.assertEqual(r.returncode, 1)
            self.assertRegex(r.stderr, r"street\.ldt: EULUMDAT line \d+: ")
            self.assertTrue(os.path.exists(os.path.join(out, "luminaire.hdr")))

    def test_conversions_refuse_what_they_cannot_do(self):
        with tempfile.TemporaryDirectory() as out:
            ies = os.path.join(out, "street.ies")
            shutil.copy(os.path.join(IES, "ael_asa_type2_street.ies"), ies)
            before = open(ies, "rb").read()
            r = run(["--to-ies", ies])  # NAME.ies is the input itself
            self.assertEqual(r.returncode, 1)
            self.assertEqual(open(ies, "rb").read(), before)
            type_b = os.path.join(out, "flood.ies")
            with open(type_b, "w") as f:
                f.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 3 2 2 2 0 0 0\n1 1 10\n-90 0 90\n0 90\n1 2 1\n1 2 1\n")
            r = run(["--to-ldt", type_b])
            self.assertEqual(r.returncode, 1)
            self.assertIn("only type C photometry has an EULUMDAT form", r.stderr)
            self.assertFalse(os.path.exists(os.path.join(out, "flood.ldt")))
            # Every IES sample of type C becomes EULUMDAT with the same flux.
            r = run(["--to-ldt", "-q", "-o", out] + [os.path.join(IES, f) for f in sorted(os.listdir(IES))
                                                     if f.endswith(".ies")])
            self.assertEqual(r.returncode, 0, r.stderr)
            for f in sorted(os.listdir(IES)):
                if f.endswith(".ies"):
                    original = report(os.path.join(IES, f))["photometry"]["flux"]
                    self.assertAlmostEqual(report(os.path.join(out, f[:-4] + ".ldt"))["photometry"]["flux"], original,
                                           delta=original * 1e-3, msg=f)

    def test_lm63_2019_files_are_checked(self):
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "new.ies")
            with open(path, "w") as f:
                f.write("IES:LM-63-2019\n[TEST] T1\n[MANUFAC] M\n[LUMINAIRE] a very long\n[MORE] name\n"
                        "TILT=lamp.tlt\n1 1000 1 3 1 1 2 0 0 0\n1 1.10000 10\n0 90 180\n0\n100 50 0\n")
            r = report(path)
            self.assertEqual(r["fileGenerationType"], "test at an accredited lab")
            self.assertIn({"key": "LUMINAIRE", "value": "a very long name"}, r["keywords"])
            warnings = " | ".join(r["warnings"])
            self.assertIn("requires the keyword [TESTLAB]", warnings)
            self.assertIn("requires the keyword [ISSUEDATE]", warnings)
            self.assertIn("no longer allows a TILT file name", warnings)


if __name__ == "__main__":
    if not CONVERT or not LDT or not IES:
        sys.exit("ORBICAND_CONVERT, ORBICAND_LDT_SAMPLES and ORBICAND_SAMPLES must be set")
    unittest.main(verbosity=2)
