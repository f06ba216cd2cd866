#!/usr/bin/env python3
"""Previews and the catalogue page through the real converter; the page run
by headless Chromium (its own script sorts and filters, from the page's
address as from its controls); the progress bar in a real pseudo-terminal."""
import glob
import html.parser
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CONVERT = os.environ.get("ORBICAND_CONVERT")
IES = os.environ.get("ORBICAND_SAMPLES")
LDT = os.environ.get("ORBICAND_LDT_SAMPLES")
SCREENSHOT = os.environ.get("ORBICAND_SCREENSHOT")  # where to keep a picture of the page, if set


def run(args, **kw):
    return subprocess.run([CONVERT] + args, capture_output=True, text=True, **kw)


def chromium(args):
    return subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr",
                           "--v=0"] + args, capture_output=True, text=True, timeout=120)


class Cards(html.parser.HTMLParser):
    """The page's cards in order: their data attributes, classes and text."""

    def __init__(self):
        super().__init__()
        self.cards, self.depth = [], 0

    def handle_starttag(self, tag, attrs):
        if tag == "article":
            self.cards.append({"attrs": dict(attrs), "text": ""})
            self.depth = 1
        elif self.depth:
            self.depth += 1

    def handle_endtag(self, tag):
        if self.depth:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth and self.cards:
            self.cards[-1]["text"] += data


def page(address):
    r = chromium(["--dump-dom", address])
    errors = [line for line in r.stderr.splitlines() if "CONSOLE" in line or "Uncaught" in line]
    parser = Cards()
    parser.feed(r.stdout)
    return parser.cards, errors


class Catalogue(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.out = os.path.join(cls.work, "catalogue")
        broken = os.path.join(cls.work, "broken.ies")
        with open(broken, "w") as f:
            f.write("not a photometric file\n")
        cls.inputs = sorted(os.path.join(IES, f) for f in os.listdir(IES) if f.endswith(".ies")) + \
            sorted(os.path.join(LDT, f) for f in os.listdir(LDT) if f.endswith(".ldt"))
        cls.result = run(["--catalog", "-o", cls.out, IES, LDT, broken])
        cls.flux = {os.path.basename(p): json.loads(run(["--info", "--json", p]).stdout)["photometry"]["flux"]
                    for p in cls.inputs}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_page_has_a_card_per_file_and_says_why_one_failed(self):
        self.assertEqual(self.result.returncode, 1, self.result.stderr)  # the broken file
        self.assertIn("broken.ies", self.result.stderr)
        cards, errors = page("file://" + os.path.join(self.out, "index.html"))
        self.assertEqual(errors, [])
        self.assertEqual(len(cards), len(self.inputs) + 1)
        failed = [c for c in cards if "failed" in c["attrs"]["class"]]
        self.assertEqual([c["attrs"]["data-name"] for c in failed], ["broken.ies"])
        for name in self.flux:
            for ending in ("_preview.svg", "_preview.png", "_polar.svg"):
                self.assertTrue(os.path.getsize(os.path.join(self.out, name[:-4] + ending)) > 0, name + ending)
        if SCREENSHOT:
            chromium(["--hide-scrollbars", "--window-size=1400,1100", "--screenshot=" + SCREENSHOT,
                      "file://" + os.path.join(self.out, "index.html")])

    def test_sort_orders_the_cards(self):
        cards, errors = page("file://" + os.path.join(self.out, "index.html") + "?sort=flux")
        self.assertEqual(errors, [])
        names = [c["attrs"]["data-name"] for c in cards if c["attrs"]["data-name"] in self.flux]
        self.assertEqual(names, sorted(self.flux, key=lambda n: -self.flux[n]))
        # By name: the title each card shows; by file: the file's name.
        for sort, attribute in (("name", "data-title"), ("file", "data-name")):
            cards, _ = page("file://" + os.path.join(self.out, "index.html") + "?sort=" + sort)
            shown = [c["attrs"][attribute] for c in cards]
            self.assertEqual(shown, sorted(shown, key=str.lower), sort)
        titles = [c["attrs"]["data-title"] for c in cards]
        self.assertNotEqual(titles, sorted(titles, key=str.lower), "titles and file names sort apart here")

    def test_cards_give_beam_and_field_in_both_planes_and_failures_their_reason(self):
        cards, _ = page("file://" + os.path.join(self.out, "index.html"))
        for card in cards:
            if "failed" in card["attrs"]["class"]:
                self.assertIn("no complete candela table (no TILT= line", card["text"])
            else:
                self.assertRegex(card["text"], r"Beam \(50 %\)(C0-180|horizontal 0) [0-9.]+°, "
                                               r"(C90-270|vertical 0) [0-9.]+°")

    def test_two_inputs_of_one_name_are_refused(self):
        with tempfile.TemporaryDirectory() as other:
            shutil.copy(os.path.join(IES, "erco_stella_1986.ies"), other)
            out = os.path.join(self.work, "twice")
            r = run(["--catalog", "-o", out, IES, other])
            self.assertEqual(r.returncode, 2)
            self.assertIn("would write files of the same names", r.stderr)
            self.assertEqual(os.listdir(out) if os.path.exists(out) else [], [])

    def test_an_ies_and_an_ldt_of_one_name_both_get_cards(self):
        with tempfile.TemporaryDirectory() as download:
            shutil.copy(os.path.join(IES, "erco_stella_1986.ies"), os.path.join(download, "lamp.ies"))
            shutil.copy(os.path.join(LDT, "thorn_susy_cl_isym1.ldt"), os.path.join(download, "lamp.LDT"))
            out = os.path.join(download, "catalogue")
            r = run(["--catalog", "-o", out, download])
            self.assertEqual(r.returncode, 0, r.stderr)
            cards, errors = page("file://" + os.path.join(out, "index.html"))
            self.assertEqual((errors, sorted(c["attrs"]["data-name"] for c in cards)), ([], ["lamp.LDT", "lamp.ies"]))
            for stem in ("lamp_ies", "lamp_ldt"):
                for ending in ("_preview.svg", "_preview.png", "_polar.svg"):
                    self.assertTrue(os.path.getsize(os.path.join(out, stem + ending)) > 0, stem + ending)

    def test_filter_hides_what_does_not_match(self):
        cards, errors = page("file://" + os.path.join(self.out, "index.html") + "?filter=ERCO")
        self.assertEqual(errors, [])
        shown = sorted(c["attrs"]["data-name"] for c in cards if "hidden" not in c["attrs"]["class"])
        self.assertEqual(shown, sorted(n for n in self.flux if "erco" in n))


class Previews(unittest.TestCase):
    def test_figures_are_i_cos_over_d_squared(self):
        with tempfile.TemporaryDirectory() as out:
            iso = os.path.join(out, "iso.ies")
            with open(iso, "w") as f:
                f.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n0 90 180\n0\n1000 1000 1000\n")
            r = run(["--preview", "--json", "--mount", "2.5", iso])
            self.assertEqual(r.returncode, 0, r.stderr)
            figures = json.loads(r.stdout)
            self.assertEqual(figures["surface"], "floor")
            self.assertAlmostEqual(figures["illuminanceBelow"], 1000 / 2.5 ** 2, places=6)
            # The plan: 200 x 200 pixel centres over +-2 mounting heights.
            h, n, half = 2.5, 200, 2 * 2.5
            values = [1000 * h / ((((2 * (c + .5) / n - 1) * half) ** 2 + (((2 * (r + .5) / n - 1) * half) ** 2) + h * h)
                                  ** 1.5) for r in range(n) for c in range(n)]
            # The largest includes the point below, which lies between the pixel centres.
            self.assertAlmostEqual(figures["maximum"], max(values + [1000 / h ** 2]), places=6)
            self.assertAlmostEqual(figures["mean"], sum(values) / len(values), places=6)
            # Real samples: straight below, I(0) / h^2 from the report's own table.
            for name in ("erco_stella_1986.ies", "ael_asa_type2_street.ies", "thorn_amazon_145planes.ies"):
                path = os.path.join(IES, name)
                report = json.loads(run(["--info", "--json", path]).stdout)
                first = min(range(len(report["horizontalAngles"])), key=lambda k: report["horizontalAngles"][k])
                i0 = report["candela"][first][report["verticalAngles"].index(0)]
                r = run(["--preview", "--json", "--mount", "3", "-o", out, path])
                self.assertAlmostEqual(json.loads(r.stdout)["illuminanceBelow"], i0 / 9, delta=i0 * 1e-9, msg=name)
            # Every sample, the uplight among them: the largest is never below the point below, and the
            # line names the PNG it wrote.
            for path in sorted(glob.glob(os.path.join(IES, "*.ies")) + glob.glob(os.path.join(LDT, "*.ldt"))):
                r = run(["--preview", "--preview-png", "--json", "-o", out, path])
                figures = json.loads(r.stdout)
                self.assertGreaterEqual(figures["maximum"], figures["illuminanceBelow"], path)
                self.assertTrue(figures["png"].endswith("_preview.png") and os.path.getsize(figures["png"]) > 0, path)


class Progress(unittest.TestCase):
    def test_bar_on_a_terminal_and_silence_otherwise(self):
        with tempfile.TemporaryDirectory() as out:
            files = []
            for k in range(12):
                files.append(os.path.join(out, f"lamp{k}.ies"))
                shutil.copy(os.path.join(IES, "ael_asa_type2_street.ies"), files[-1])
            pid, fd = pty.fork()
            if pid == 0:
                os.execv(CONVERT, [CONVERT, "-q", "--preview"] + files)
            raw = b""
            while True:
                try:
                    chunk = os.read(fd, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                raw += chunk
            _, status = os.waitpid(pid, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0, raw)
            text = raw.decode()
            self.assertRegex(text, r"\[#*\.*\] \d+/12 files, \d+:\d\d left")
            self.assertTrue(text.endswith("\r\x1b[K"), repr(text[-40:]))  # the line cleared at the end
            r = run(["-q", "--preview"] + files)
            self.assertEqual((r.returncode, r.stderr), (0, ""))


if __name__ == "__main__":
    if not CONVERT or not IES or not LDT:
        sys.exit("ORBICAND_CONVERT, ORBICAND_SAMPLES and ORBICAND_LDT_SAMPLES must be set")
    unittest.main(verbosity=2)
