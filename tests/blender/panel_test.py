#!/usr/bin/env python3
"""The add-on's Luminaire panel as a user sees it: Blender with its interface on
an X server of the test's own (Xvfb), a street light imported through the
operator, the Object Data tab shown, a screenshot taken. The panel draws without
an error, and its polar diagram (white, red, blue and green pixels) is on the
screen; the screenshot is kept for a person to look at.

Environment: BLENDER, PYTHONPATH (the module), ORBICAND_ADDON, ORBICAND_SAMPLES,
ORBICAND_SCREENSHOT.
"""
import os
import pathlib
import subprocess
import unittest

import numpy as np
import OpenImageIO as oiio

HERE = pathlib.Path(__file__).resolve().parent


class PanelTest(unittest.TestCase):
    def test_the_panel_shows_the_figures_and_the_polar_diagram(self):
        screenshot = pathlib.Path(os.environ["ORBICAND_SCREENSHOT"])
        screenshot.parent.mkdir(parents=True, exist_ok=True)
        screenshot.unlink(missing_ok=True)
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1400x1800x24", "-nolisten", "tcp"],
                                pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        try:
            # The server writes the display's number and a newline when it is ready,
            # and ends itself if the pipe closes before all is written.
            said = b""
            while not said.endswith(b"\n"):
                chunk = os.read(read, 64)
                if not chunk:
                    break
                said += chunk
            os.close(read)
            display = said.decode().strip()
            env = dict(os.environ, DISPLAY=":" + display,
                       ORBICAND_LUMINAIRE=str(pathlib.Path(os.environ["ORBICAND_SAMPLES"], "ael_asa_type2_street.ies")))
            run = subprocess.run([os.environ["BLENDER"], "--factory-startup", "--python-exit-code", "1",
                                  "--python", str(HERE / "panel_script.py")],
                                 env=env, capture_output=True, text=True, timeout=240)
        finally:
            xvfb.terminate()
            xvfb.wait()
        said = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, said[-3000:])
        self.assertIn("IMPORT {'FINISHED'}", said)
        self.assertIn("SCREENSHOT", said)
        self.assertNotIn("Traceback", said)
        image = oiio.ImageInput.open(str(screenshot))
        self.assertTrue(image, oiio.geterror())
        pixels = np.asarray(image.read_image(oiio.UINT8))[:, :, :3].astype(int)
        image.close()
        # The diagram: a square of near-white background in a dark interface,
        # holding its three curve colours.
        r, g, b = pixels[:, :, 0], pixels[:, :, 1], pixels[:, :, 2]
        self.assertGreater(((r > 240) & (g > 240) & (b > 240)).sum(), 150 * 150)
        for name, mask in (("red", (r > 180) & (g < 60) & (b < 60)), ("blue", (b > 180) & (r < 60) & (g < 90)),
                           ("green", (g > 130) & (r < 60) & (b < 80))):
            self.assertGreater(mask.sum(), 50, name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
