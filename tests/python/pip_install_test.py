#!/usr/bin/env python3
"""`pip install .` as the README gives it, offline, from a copy of the sources
(the files git tracks): into a fresh virtual environment that sees Debian's
NumPy; then the module is imported there and bakes a map.

Environment: ORBICAND_SOURCE, the source tree; ORBICAND_SAMPLES, the samples.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ["ORBICAND_SOURCE"])
SAMPLE = sorted(pathlib.Path(os.environ["ORBICAND_SAMPLES"]).glob("*.ies"))[0]


def copy_sources(target):
    tracked = subprocess.run(["git", "ls-files", "-z"], cwd=SOURCE, capture_output=True, check=True).stdout
    for name in filter(None, tracked.decode().split("\0")):
        (target / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(SOURCE / name, target / name)


class PipInstallTest(unittest.TestCase):
    def test_pip_install_from_the_sources_offline(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            copy_sources(tmp / "src")
            subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", tmp / "venv"], check=True)
            python = tmp / "venv" / "bin" / "python"
            install = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                                      tmp / "src"], capture_output=True, text=True)
            self.assertEqual(install.returncode, 0, install.stdout[-3000:] + install.stderr[-3000:])
            # Nothing of the install among the sources: setuptools' records go into build/.
            self.assertEqual([str(p) for p in (tmp / "src").rglob("*.egg-info") if "build" not in p.parts], [])
            script = ("import orbicand, sys; lum = orbicand.read(sys.argv[1]); pixels, factor = lum.bake('latlong', 16);"
                      "print(orbicand.__file__, pixels.shape, factor)")
            run = subprocess.run([python, "-c", script, SAMPLE], capture_output=True, text=True, cwd=tmp)
            self.assertEqual(run.returncode, 0, run.stderr)
            path, shape = run.stdout.split(" (")[0], run.stdout.split(" (")[1]
            self.assertTrue(path.startswith(str(tmp / "venv")), path)
            self.assertTrue(shape.startswith("8, 16)"), shape)


if __name__ == "__main__":
    unittest.main(verbosity=2)
