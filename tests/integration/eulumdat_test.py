#!/usr/bin/env python3
"""EULUMDAT files through the real converter: every capability takes them as it
takes IES files, the format is told by the name and then the content, and the conversions between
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

    def test_the_text_report_shows_the_file_not_its_lm63_form(self):
        for sample in self.samples:
            r = run(["--info", sample])
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("EULUMDAT fields:", r.stdout)
            for lm63_only in ("Future use", "[TESTLAB]", "[_LDT_", "Header numbers", "Ballast factor", "TILT:"):
                self.assertNotIn(lm63_only, r.stdout, sample)

    def test_the_name_tells_the_format_then_the_content(self):
        """A file named .ies is read as IES and .ldt as EULUMDAT; the content
        decides for other names, or when the named reader fails and the other
        reads the file (with a warning); --input-format overrides both."""
        with open(self.samples[0], "rb") as f:
            ldt_text = f.read()
        with open(os.path.join(IES, "ael_asa_type2_street.ies"), "rb") as f:
            ies_text = f.read()
        cases = [  # file name, bytes, options, version read, warning that starts with (or None)
            ("luminaire.IES", ldt_text, [], "EULUMDAT", "read as EULUMDAT: the file is named .ies"),
            ("street.ldt", ies_text, [], "IESNA:LM-63-2002", "read as IES LM-63: the file is named .ldt"),
            ("luminaire.txt", ldt_text, [], "EULUMDAT", None),
            ("street.txt", ies_text, [], "IESNA:LM-63-2002", None),
            ("street.ies", ies_text, [], "IESNA:LM-63-2002", None),
            ("luminaire.ldt", ldt_text, ["--input-format", "ldt"], "EULUMDAT", None),
        ]
        with tempfile.TemporaryDirectory() as out:
            for name, data, options, version, warning in cases:
                path = os.path.join(out, name)
                with open(path, "wb") as f:
                    f.write(data)
                read = report(path, *options)
                self.assertEqual(read["version"], version, name)
                named = [w for w in read["warnings"] if w.startswith("read as")]
                self.assertEqual([w for w in named if warning and w.startswith(warning)], named, name)
                self.assertEqual(len(named), 1 if warning else 0, (name, read["warnings"]))
            # Told otherwise, the IES file is a broken EULUMDAT file: an error naming the line; the next file goes on.
            r = run(["--input-format", "ldt", "-q", "-3", os.path.join(out, "street.ldt"),
                     os.path.join(out, "luminaire.IES")])
            self.assertEqual(r.returncode, 1)
            self.assertRegex(r.stderr, r"street\.ldt: EULUMDAT line \d+: ")
            self.assertTrue(os.path.exists(os.path.join(out, "luminaire.hdr")))

    def test_every_file_the_classic_maps_read_gives_its_five_maps(self):
        """Files the classic maps read that look like EULUMDAT by content (no
        TILT line, one number a line; lone CR line ends) keep their five maps
        when they are named .ies: the same maps as the same numbers with LF."""
        numbers = "1 1000 1 3 2 1 2 0 0 0 1 1 40 0 45 90 0 90 100 80 10 90 70 5".split()
        cases = {
            "no_tilt": ("\n".join(numbers) + "\n", "\n".join(numbers) + "\n"),
            "lone_cr": ("IESNA:LM-63-2002\rTILT=NONE\r" + "\r".join(numbers) + "\r",
                        "IESNA:LM-63-2002\nTILT=NONE\n" + "\n".join(numbers) + "\n"),
        }
        with tempfile.TemporaryDirectory() as out:
            for name, (text, with_lf) in cases.items():
                for stem, body in ((name, text), (name + "_lf", with_lf)):
                    with open(os.path.join(out, stem + ".ies"), "w", newline="") as f:
                        f.write(body)
                r = run(["--all", "-q", name + ".ies", name + "_lf.ies"], cwd=out)
                self.assertEqual(r.returncode, 0, (name, r.stderr))
                for ending in (".hdr", "_CA.hdr"):  # the TIFFs hold the time they were written
                    with open(os.path.join(out, name + ending), "rb") as a, \
                            open(os.path.join(out, name + "_lf" + ending), "rb") as b:
                        self.assertEqual(a.read(), b.read(), name + ending)
                for ending in (".tif", "_G.tif", "_32.tif"):
                    self.assertTrue(os.path.getsize(os.path.join(out, name + ending)) > 0, name + ending)

    def test_an_ies_and_an_ldt_of_one_name_keep_their_endings_in_every_mode(self):
        """Manufacturers ship both formats under one name: each input that would
        share its outputs' names with another keeps its format's ending."""
        with tempfile.TemporaryDirectory() as out:
            shutil.copy(os.path.join(IES, "erco_stella_1986.ies"), os.path.join(out, "lamp.ies"))
            shutil.copy(self.samples[0], os.path.join(out, "lamp.ldt"))
            shutil.copy(os.path.join(IES, "erco_kubus_tabs.ies"), os.path.join(out, "other.ies"))
            r = run(["--all", "--plot", "--map", "latlong", "--size", "16", "--preview", "--to-ies", "--to-ldt",
                     "-o", "maps", "lamp.ies", "lamp.ldt", "other.ies", "other.ies"], cwd=out)
            self.assertEqual(r.returncode, 0, r.stderr)
            written = sorted(os.listdir(os.path.join(out, "maps")))
            for stem in ("lamp_ies", "lamp_ldt", "other"):  # the same file twice shares its names
                for ending in (".tif", "_CA.hdr", "_polar.svg", "_latlong.exr", "_preview.svg", ".ies", ".ldt"):
                    self.assertIn(stem + ending, written)
            created = [line for line in r.stdout.splitlines() if "lamp" in line]
            self.assertEqual(len(created), len(set(created)), "no file of the pair is reported twice")
            # One name from two folders into one output folder cannot be told apart: refused, nothing written.
            os.mkdir(os.path.join(out, "b"))
            shutil.copy(os.path.join(out, "lamp.ies"), os.path.join(out, "b", "lamp.ies"))
            r = run(["--map", "latlong", "-o", "twice", "lamp.ies", os.path.join("b", "lamp.ies")], cwd=out)
            self.assertEqual(r.returncode, 2)
            self.assertIn("would write files of the same names", r.stderr)
            self.assertEqual(os.listdir(os.path.join(out, "twice")), [])

    def test_conversions_refuse_what_they_cannot_do(self):
        with tempfile.TemporaryDirectory() as out:
            ies = os.path.join(out, "street.ies")
            shutil.copy(os.path.join(IES, "ael_asa_type2_street.ies"), ies)
            with open(ies, "rb") as f:
                before = f.read()
            r = run(["--to-ies", ies])  # NAME.ies is the input itself: the message says so, and what to do
            self.assertEqual(r.returncode, 1)
            self.assertIn("street.ies: --to-ies would write over the input file itself: give -o DIR", r.stderr)
            with open(ies, "rb") as f:
                self.assertEqual(f.read(), before)
            r = run(["--to-ies", "-o", os.path.join(out, "elsewhere"), ies])
            self.assertEqual(r.returncode, 0, r.stderr)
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
