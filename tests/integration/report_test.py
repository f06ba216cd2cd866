#!/usr/bin/env python3
"""orbicand-convert --info/--json and --plot, read by independent tools:
Python's JSON parser for the report, headless Chromium for the diagram."""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
import math

CONVERT = os.environ.get("ORBICAND_CONVERT")
SAMPLES = os.environ.get("ORBICAND_SAMPLES")
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")


def read_png(path):
    """RGB(A) 8-bit PNG to rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def chromium(profile):
    """Headless Chromium on a fresh profile, with nothing that reaches the network, at the diagram's size."""
    return [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--window-size=600,680"]


def json_report(path):
    """The converter's --info --json for one file, parsed."""
    return json.loads(subprocess.run([CONVERT, "--info", "--json", path], check=True, capture_output=True).stdout)


def text_report(path):
    return subprocess.run([CONVERT, "--info", path], check=True, capture_output=True).stdout.decode("utf-8")


class Report(unittest.TestCase):
    def test_json_for_every_sample(self):
        files = sorted(os.path.join(SAMPLES, f) for f in os.listdir(SAMPLES) if f.endswith(".ies"))
        out = subprocess.run([CONVERT, "--info", "--json"] + files, check=True, capture_output=True).stdout
        lines = out.decode("utf-8").splitlines()
        self.assertEqual(len(lines), len(files))
        for path, line in zip(files, lines):
            with self.subTest(file=os.path.basename(path)):
                report = json.loads(line)
                self.assertEqual(report["file"], path)
                self.assertEqual(len(report["header"]), 13)
                p = report["photometry"]
                self.assertIsNotNone(p)
                self.assertGreater(p["flux"], 0)
                self.assertGreater(p["peakCandela"], 0)
                if p["absolute"]:
                    self.assertIsNone(p["efficiency"])
                else:
                    self.assertGreater(p["efficiency"], 0)
                    self.assertLessEqual(p["efficiency"], 1.02)

    def test_text_report_shows_a_degree_sign_and_the_quirks(self):
        work = tempfile.mkdtemp()
        try:
            path = os.path.join(work, "degree.ies")
            with open(path, "wb") as f:
                f.write(b"IESNA:LM-63-2002\r\n[LUMINAIRE] Spot 30\xb0\r\nTILT=NONE\r\n1 1000 1 2 1 1 2 0 0 0\r\n"
                        b"1 1 40\r\n0 90\r\n0\r\n100 0\r\nEND\r\n\x1a")
            text = text_report(path)
            self.assertRegex(text, r"\[LUMINAIRE\] +Spot 30\u00b0")
            self.assertIn("trailing tokens after the data: 'END', '^Z'", text)
            report = json_report(path)
            self.assertEqual(report["keywords"][0]["value"], "Spot 30\u00b0")
        finally:
            shutil.rmtree(work)

    def test_json_holds_the_candela_table_and_warns_of_more_light_than_the_lamps_give(self):
        work = tempfile.mkdtemp()
        try:
            # Two planes, multiplier 2.5; an isotropic 100 cd gives 4 pi 100 = 1257 lm from a 1000 lm lamp.
            path = os.path.join(work, "table.ies")
            with open(path, "w") as f:
                f.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 2.5 3 2 1 2 0 0 0\n1 1 40\n0 90 180\n0 90\n"
                        "40 40 40\n40 40 40.1\n")
            report = json_report(path)
            self.assertEqual(report["candela"], [[100, 100, 100], [100, 100, 100.25]])
            self.assertEqual(report["verticalAngles"], [0, 90, 180])
            self.assertEqual(report["horizontalAngles"], [0, 90])
            self.assertGreater(report["photometry"]["efficiency"], 1)
            self.assertTrue(any("exceeds the rated lamp lumens (1000 lm)" in w for w in report["warnings"]),
                            report["warnings"])
            text = text_report(path)
            self.assertIn("exceeds the rated lamp lumens", text)
            # A table the file does not hold in full is no report but an error.
            with open(path, "w") as f:
                f.write("TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 40\n0 90 180\n0\n40 40\n")
            r = subprocess.run([CONVERT, "--info", "--json", path], capture_output=True, text=True)
            self.assertEqual((r.returncode, r.stdout), (1, ""))
        finally:
            shutil.rmtree(work)

    def test_a_file_without_a_whole_table_is_an_error_in_one_line(self):
        with open(os.path.join(SAMPLES, "ael_asa_type2_street.ies"), "rb") as f:
            street = f.read()
        with open(CONVERT, "rb") as f:
            binary = f.read(4096)
        cases = [  # name, bytes, what the one line says why
            ("empty.ies", b"", "no TILT= line"),
            ("binary.ies", binary, "no TILT= line"),
            ("truncated.ies", street[:len(street) // 2], "the counts declare more numbers than the file holds"),
            ("counts.ies", b"TILT=NONE\n1 1000 1 -3 1 1 2 0 0 0\n1 1 10\n", "is not a count"),
        ]
        work = tempfile.mkdtemp()
        try:
            for name, data, why in cases:
                path = os.path.join(work, name)
                with open(path, "wb") as f:
                    f.write(data)
                for options in (["--info"], ["--info", "--json"], ["--plot"], ["--to-ldt"]):
                    r = subprocess.run([CONVERT, *options, "-o", work, path], capture_output=True, text=True)
                    self.assertEqual(r.returncode, 1, (name, options))
                    self.assertEqual(r.stdout, "", (name, options))
                    lines = r.stderr.splitlines()
                    self.assertEqual(len(lines), 1, (name, options, r.stderr))
                    self.assertIn(name + ": no complete candela table (", lines[0])
                    self.assertIn(why, lines[0], name)
        finally:
            shutil.rmtree(work)

    def test_the_text_report_shows_a_few_header_lines_and_says_how_many_it_left_out(self):
        work = tempfile.mkdtemp()
        try:
            path = os.path.join(work, "chatty.ies")
            with open(os.path.join(SAMPLES, "ael_asa_type2_street.ies"), "rb") as f:
                street = f.read()
            with open(path, "wb") as f:
                f.write(b"".join(b"free text line %d " % k + b"x" * 200 + b"\n" for k in range(30)))
                f.write(street[street.index(b"TILT="):])
            text = text_report(path)
            shown = [l for l in text.splitlines() if l.startswith("    free text line")]
            self.assertEqual(len(shown), 20)
            self.assertTrue(all(l.endswith("\u2026") and len(l) <= 4 + 133 for l in shown), shown[0])
            self.assertIn("(10 more lines not shown; --json has them all)", text)
            self.assertEqual(len(json_report(path)["otherLines"]), 30)
        finally:
            shutil.rmtree(work)

    def test_utf8_text_stays_utf8_and_8_bit_text_is_windows_1252(self):
        work = tempfile.mkdtemp()
        try:
            cases = [
                ("utf8.ies", "Synthetic \u00d830\u00b0 spot".encode("utf-8"), "Synthetic \u00d830\u00b0 spot"),
                ("cp1252.ies", b"Spot 30\xb0 \x96 \x93narrow\x94", "Spot 30\u00b0 \u2013 \u201cnarrow\u201d"),
            ]
            for name, raw, shown in cases:
                with self.subTest(file=name):
                    path = os.path.join(work, name)
                    with open(path, "wb") as f:
                        f.write(b"IESNA:LM-63-2002\n[LUMINAIRE] " + raw + b"\nTILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n"
                                b"1 1 40\n0 90\n0\n100 0\n")
                    text = text_report(path)
                    self.assertRegex(text, r"\[LUMINAIRE\] +" + shown)
                    report = json_report(path)
                    self.assertEqual(report["keywords"][0]["value"], shown)
                    subprocess.run([CONVERT, "--plot", "-q", path], check=True)
                    with open(path[:-4] + "_polar.svg", encoding="utf-8") as f:
                        self.assertIn(shown, f.read())
        finally:
            shutil.rmtree(work)



@unittest.skipUnless(CHROMIUM, "chromium is not installed")
class Plot(unittest.TestCase):
    def render(self, svg, png):
        profile = tempfile.mkdtemp()
        try:
            subprocess.run(chromium(profile) + ["--hide-scrollbars", "--screenshot=" + png, "file://" + svg],
                           check=True, capture_output=True, timeout=120)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        return read_png(png)

    def test_diagram_renders_with_the_peak_where_it_is(self):
        work = tempfile.mkdtemp()
        try:
            # One plane, a narrow beam 30 degrees off the axis: 1000 cd there, 10 cd elsewhere.
            angles = list(range(0, 181, 5))
            values = [1000 if a == 30 else 10 for a in angles]
            path = os.path.join(work, "beam.ies")
            with open(path, "w") as f:
                f.write("IESNA:LM-63-2002\n[LUMINAIRE] Test beam\nTILT=NONE\n1 1000 1 %d 1 1 2 0 0 0\n1 1 40\n%s\n0\n%s\n"
                        % (len(angles), " ".join(map(str, angles)), " ".join(map(str, values))))
            subprocess.run([CONVERT, "--plot", "-q", path], check=True)
            svg = os.path.join(work, "beam_polar.svg")
            with open(svg, encoding="utf-8") as f:
                self.assertIn("Test beam", f.read())
            rows = self.render(svg, os.path.join(work, "beam.png"))
            white = sum(1 for row in rows for p in row if p == (255, 255, 255))
            total = len(rows) * len(rows[0])
            self.assertLess(white, total * 0.98)  # not blank
            # The red curve's farthest point from the centre (300, 320) lies 30 degrees
            # from straight down, on the right or the left, at the outer ring (1000 cd).
            red = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
                   if p[0] > 200 and p[1] < 80 and p[2] < 80 and y < 600]
            self.assertGreater(len(red), 50)
            far = max(red, key=lambda q: (q[0] - 300) ** 2 + (q[1] - 320) ** 2)
            angle = math.degrees(math.atan2(abs(far[0] - 300), far[1] - 320))
            distance = math.hypot(far[0] - 300, far[1] - 320)
            self.assertAlmostEqual(angle, 30, delta=3)
            self.assertAlmostEqual(distance, 250, delta=6)
        finally:
            shutil.rmtree(work)

    def boxes(self, svg_path):
        """The rendered boxes of the diagram's texts, measured by Chromium itself."""
        work = os.path.dirname(svg_path)
        page = os.path.join(work, "measure.html")
        with open(svg_path, encoding="utf-8") as f:
            svg = f.read().split("?>", 1)[1]
        with open(page, "w", encoding="utf-8") as f:
            f.write("<!DOCTYPE html><html><body style='margin:0'>" + svg + "<pre id='out'></pre><script>"
                    "const r = [];"
                    "for (const t of document.querySelectorAll('text')) {"
                    "  const b = t.getBoundingClientRect();"
                    "  r.push({cls: t.getAttribute('class') || '', text: t.textContent,"
                    "          x0: b.left, y0: b.top, x1: b.right, y1: b.bottom});"
                    "}"
                    "document.getElementById('out').textContent = JSON.stringify(r);"
                    "</script></body></html>")
        profile = tempfile.mkdtemp()
        try:
            dom = subprocess.run(chromium(profile) + ["--dump-dom", "file://" + page], check=True,
                                 capture_output=True, timeout=120).stdout.decode("utf-8")
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        text = dom.split("<pre id=\"out\">", 1)[1].split("</pre>", 1)[0]
        return json.loads(text.replace("&quot;", '"').replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))

    def test_every_sample_has_ring_labels_clear_of_the_angle_labels_and_a_title_that_fits(self):
        work = tempfile.mkdtemp()
        try:
            files = sorted(os.path.join(SAMPLES, f) for f in os.listdir(SAMPLES) if f.endswith(".ies"))
            subprocess.run([CONVERT, "--plot", "-q", "-o", work] + files, check=True)
            for path in files:
                name = os.path.basename(path)[:-4]
                with self.subTest(file=name):
                    boxes = self.boxes(os.path.join(work, name + "_polar.svg"))
                    rings = [b for b in boxes if b["cls"] == "ring-label"]
                    angles = [b for b in boxes if b["cls"] == "angle-label"]
                    self.assertGreaterEqual(len(rings), 2)
                    self.assertEqual(len(angles), 12)
                    for ring in rings:
                        for angle in angles:
                            overlap = (ring["x0"] < angle["x1"] and angle["x0"] < ring["x1"] and
                                       ring["y0"] < angle["y1"] and angle["y0"] < ring["y1"])
                            self.assertFalse(overlap, (ring, angle))
                    title = [b for b in boxes if b["cls"] == "title"][0]
                    self.assertGreaterEqual(title["x0"], 0)
                    self.assertLessEqual(title["x1"], 600)
                    # Rings: a round step, the outer ring at most one step above the largest value.
                    values = [float(b["text"].split()[0]) for b in rings]
                    step = values[0]
                    mantissa = step / 10 ** math.floor(math.log10(step))
                    self.assertTrue(any(abs(mantissa - m) < 1e-9 for m in (1, 2, 2.5, 5)), step)
                    self.assertEqual(values, [step * (k + 1) for k in range(len(values))])
        finally:
            shutil.rmtree(work)

    def test_street_light_shows_the_plane_of_its_peak_and_titles_come_from_the_keywords(self):
        work = tempfile.mkdtemp()
        try:
            street = os.path.join(SAMPLES, "ael_asa_type2_street.ies")
            subprocess.run([CONVERT, "--plot", "-q", "-o", work, street], check=True)
            svg_path = os.path.join(work, "ael_asa_type2_street_polar.svg")
            with open(svg_path, encoding="utf-8") as f:
                svg = f.read()
            self.assertEqual(svg.count("<polyline"), 3)
            self.assertIn("65\u00b0\u2013245\u00b0 plane (peak)", svg)
            title = [b for b in self.boxes(svg_path) if b["cls"] == "title"][0]["text"]
            self.assertEqual(title, "American Electric Lighting ASA SERIES 150W PULSE START MH TYPE 2 FULL CUTOFF "
                                    "(ASA 15M R2)")
            rows = self.render(svg_path, os.path.join(work, "street.png"))
            green = sum(1 for row in rows for p in row if p[1] > 100 and p[0] < 80 and p[2] < 80)
            self.assertGreater(green, 50)
            # A file without keywords is titled by its name; a round luminaire has two curves.
            plain = os.path.join(work, "plain lamp.ies")
            with open(plain, "w") as f:
                f.write("IESNA:LM-63-2002\nsome free text\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 40\n0 45 90\n0\n"
                        "100 50 0\n")
            subprocess.run([CONVERT, "--plot", "-q", plain], check=True)
            with open(os.path.join(work, "plain lamp_polar.svg"), encoding="utf-8") as f:
                svg = f.read()
            self.assertIn(">plain lamp.ies</text>", svg)
            self.assertEqual(svg.count("<polyline"), 2)
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
