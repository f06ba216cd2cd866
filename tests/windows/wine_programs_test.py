#!/usr/bin/env python3
"""The Windows programs under Wine: piped runs of orbicand.exe and
orbicand-convert.exe write the same maps as the Linux build (DateTime masked),
and the executables import only system DLLs."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

EXE = os.environ["ORBICAND_EXE"]
CONVERT_EXE = os.environ["ORBICAND_CONVERT_EXE"]
LINUX_CONVERT = os.environ.get("ORBICAND_LINUX_CONVERT", "")
SAMPLES = os.environ["ORBICAND_SAMPLES"]
OBJDUMP = os.environ.get("OBJDUMP") or "x86_64-w64-mingw32-objdump"
WINE_ENV = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "comdlg32.dll", "advapi32.dll", "shell32.dll",
               "gdi32.dll", "ws2_32.dll", "ntdll.dll"}
ENDINGS = {"1": ".tif", "2": "_G.tif", "3": ".hdr", "4": "_CA.hdr", "5": "_32.tif"}


def masked(data, ending):
    if ending.endswith(".tif"):  # the DateTime text
        offset = 214 if ending != "_32.tif" else 226
        data = data[:offset] + b"#" * 19 + data[offset + 19:]
    return data


def read(path):
    with open(path, "rb") as f:
        return f.read()


class WindowsPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="orbicand-wine-")
        cls.samples = ["erco_stella_1986.ies", "ael_asa_type2_street.ies"]
        for s in cls.samples:
            shutil.copy(os.path.join(SAMPLES, s), cls.work)
        cls.linux = os.path.join(cls.work, "linux")
        if LINUX_CONVERT:
            subprocess.run([LINUX_CONVERT, "--all", "-q", "-o", cls.linux] +
                           [os.path.join(cls.work, s) for s in cls.samples], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def run_console(self, text):
        return subprocess.run(["wine", EXE], input=text.encode(), cwd=self.work, env=WINE_ENV,
                              capture_output=True, timeout=300)

    def test_imports_only_system_dlls(self):
        for exe in (EXE, CONVERT_EXE):
            out = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
            dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
            self.assertTrue(dlls, exe)
            self.assertTrue(dlls <= SYSTEM_DLLS, (exe, sorted(dlls - SYSTEM_DLLS)))

    @unittest.skipUnless(LINUX_CONVERT, "no Linux build to compare with")
    def test_console_writes_the_linux_maps_under_each_option(self):
        sample = self.samples[0]
        for option, ending in ENDINGS.items():
            with self.subTest(option=option):
                r = self.run_console("%s\n%s\n0\n\n" % (option, sample))
                self.assertEqual(r.returncode, 0, r.stdout)
                self.assertIn(b"Created ", r.stdout)
                name = sample[:-4] + ending
                self.assertEqual(masked(read(os.path.join(self.work, name)), ending),
                                 masked(read(os.path.join(self.linux, name)), ending))

    @unittest.skipUnless(LINUX_CONVERT, "no Linux build to compare with")
    def test_converter_writes_the_linux_maps(self):
        out = os.path.join(self.work, "windows")
        r = subprocess.run(["wine", CONVERT_EXE, "--all", "-q", "-o", "windows"] + self.samples, cwd=self.work,
                           env=WINE_ENV, capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for sample in self.samples:
            for ending in ENDINGS.values():
                name = sample[:-4] + ending
                self.assertEqual(masked(read(os.path.join(out, name)), ending),
                                 masked(read(os.path.join(self.linux, name)), ending), name)

    @unittest.skipUnless(LINUX_CONVERT, "no Linux build to compare with")
    def test_light_maps_in_radiance_equal_linux_and_other_formats_are_refused(self):
        # Light maps in the one format this build writes, byte for byte as on Linux.
        args = ["--map", "latlong,cube,octahedral,spot,profile", "--size", "32", "--format", "hdr", "-q"]
        for tool, folder in ((["wine", CONVERT_EXE], "windows_maps"), ([LINUX_CONVERT], "linux_maps")):
            r = subprocess.run(tool + args + ["-o", folder] + self.samples, cwd=self.work, env=WINE_ENV,
                               capture_output=True, timeout=300)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for name in sorted(os.listdir(os.path.join(self.work, "linux_maps"))):
            self.assertEqual(read(os.path.join(self.work, "windows_maps", name)),
                             read(os.path.join(self.work, "linux_maps", name)), name)
        r = subprocess.run(["wine", CONVERT_EXE, "--map", "cube", self.samples[0]], cwd=self.work, env=WINE_ENV,
                           capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"this build cannot write --format exr", r.stderr)
        help_text = subprocess.run(["wine", CONVERT_EXE, "--help"], cwd=self.work, env=WINE_ENV,
                                   capture_output=True, timeout=120).stdout
        self.assertIn(b"This build cannot write: exr, exr32, png, png8, tif.", help_text)

    @unittest.skipUnless(LINUX_CONVERT, "no Linux build to compare with")
    def test_converter_splits_windows_paths(self):
        # A drive letter and backslashes: the name is taken after the last
        # backslash, so -o puts the map into the folder it names.
        sample = self.samples[0]
        windows_path = "Z:" + self.work.replace("/", "\\") + "\\" + sample
        name = sample[:-4] + ".hdr"
        os.makedirs(os.path.join(self.work, "sub"), exist_ok=True)
        shutil.copy(os.path.join(self.work, sample), os.path.join(self.work, "sub"))
        cases = [
            (["-3", "-o", "drive_out", windows_path], os.path.join("drive_out", name), b"drive_out\\" + name.encode()),
            (["-3", "-o", "relative_out", "sub\\" + sample], os.path.join("relative_out", name), b"relative_out\\"),
            (["-3", "sub\\" + sample], os.path.join("sub", name), b"sub\\" + name.encode()),
        ]
        for args, written, shown in cases:
            with self.subTest(args=args):
                r = subprocess.run(["wine", CONVERT_EXE] + args, cwd=self.work, env=WINE_ENV, capture_output=True,
                                   timeout=300)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertIn(shown, r.stdout)
                self.assertEqual(read(os.path.join(self.work, written)), read(os.path.join(self.linux, name)))

    def test_missing_file_gives_53(self):
        r = self.run_console("1\nnothere.ies\n\n\n")
        self.assertEqual(r.returncode, 53)
        self.assertIn(b"Error Number 53", r.stdout)
        self.assertIn(b" IES File not found.", r.stdout)
        self.assertFalse(os.path.exists(os.path.join(self.work, "nothere.tif")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
