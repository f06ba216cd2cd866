#!/usr/bin/env python3
"""./run.sh on a copy of the source tree without a build: it says that it is
building before the first build, builds, and starts the console tool in
examples/; the second start builds nothing and says nothing."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["ORBICAND_SOURCE"]
SKIP = {"build", ".git"}


class RunScript(unittest.TestCase):
    def test_first_start_says_it_is_building(self):
        work = tempfile.mkdtemp(prefix="orbicand-run-")
        try:
            tree = os.path.join(work, "orbicand")
            shutil.copytree(SOURCE, tree, ignore=lambda folder, names: [n for n in names if n in SKIP]
                            if folder == SOURCE else [])
            runs = []
            for _ in range(2):
                # Input is not a terminal: the console reads "0" and ends.
                runs.append(subprocess.run([os.path.join(tree, "run.sh")], input=b"0\n", capture_output=True,
                                           timeout=900))
            first, second = runs
            self.assertEqual(first.returncode, 0, first.stderr.decode(errors="replace")[-2000:])
            self.assertTrue(first.stderr.startswith(b"Building Orbicand, about a minute the first time...\n"),
                            first.stderr[:300])
            self.assertIn(b"LUXGLOBE Version  107", first.stdout)
            self.assertEqual(second.returncode, 0)
            self.assertNotIn(b"Building", second.stderr)
            self.assertIn(b"Select Option", second.stdout)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
