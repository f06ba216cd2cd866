"""Builds the Python module with the project's own CMake build: the extension
is the CMake target orbicand_python, built for the interpreter running pip."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(Orbicand VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = SOURCE / "build" / f"python-{sys.implementation.cache_tag}"
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DORBICAND_TESTS=OFF", "-DORBICAND_BENCH=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "orbicand_python",
                        "-j", str(os.cpu_count() or 1)], check=True)
        built = next((build / "python").glob("orbicand*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


# setuptools' own records (*.egg-info) go into the build folder, not among the sources.
EGG_BASE = SOURCE / "build" / "python-egg-info"
EGG_BASE.mkdir(parents=True, exist_ok=True)

setup(version=version(), ext_modules=[Extension("orbicand", sources=[])], cmdclass={"build_ext": CMakeBuild},
      options={"egg_info": {"egg_base": str(EGG_BASE)}})
