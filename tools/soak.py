#!/usr/bin/env python3
"""Soak test, outside the normal test run (a few minutes).

1. Converts a few thousand generated IES files with `orbicand-convert --all`
   and checks every output against a fresh conversion of that file alone.
2. Drives the console through a hundred passes in one run and checks that its
   memory stays flat from pass to pass.

Usage: tools/soak.py [build dir, default build/release] [files, default 3000]
"""
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
convert = os.path.abspath(os.path.join(build, "orbicand-convert"))
console = os.path.abspath(os.path.join(build, "orbicand"))
ENDINGS = [".tif", "_G.tif", ".hdr", "_CA.hdr", "_32.tif"]


def generated(rng):
    n = rng.randint(1, 80)
    angles = sorted(rng.uniform(0, 180) for _ in range(n))
    candela = [rng.uniform(0, 50000) for _ in range(n)]
    sep = rng.choice([" ", ",", "\t", "\r\n", "  "])
    return ("IESNA:LM-63-2002\r\n[TEST] soak\r\nTILT=NONE\r\n1 1000 %g %d 1 1 2 0 0 0\r\n1 1 40\r\n%s\r\n0\r\n%s\r\n"
            % (rng.choice([1, 0.5, 2.2]), n, sep.join("%.3f" % a for a in angles),
               sep.join("%.2f" % c for c in candela)))


def digest(path, ending):
    data = open(path, "rb").read()
    if ending.endswith(".tif"):  # mask the DateTime text
        offset = 214 if ending != "_32.tif" else 226
        data = data[:offset] + b"#" * 19 + data[offset + 19:]
    return hashlib.sha256(data).hexdigest()


def soak_converter(work):
    rng = random.Random(20261213)
    inputs = []
    for i in range(count):
        path = os.path.join(work, "in", "f%05d.ies" % i)
        with open(path, "w", newline="") as f:
            f.write(generated(rng))
        inputs.append(path)
    start = time.time()
    subprocess.run([convert, "--all", "-q", "-o", os.path.join(work, "all")] + inputs, check=True)
    print("converted %d files to %d maps in %.1f s" % (count, 5 * count, time.time() - start))
    for path in rng.sample(inputs, min(200, count)):
        one = os.path.join(work, "one")
        shutil.rmtree(one, ignore_errors=True)
        subprocess.run([convert, "--all", "-q", "-o", one, path], check=True)
        base = os.path.basename(path)[:-4]
        for ending in ENDINGS:
            a = digest(os.path.join(work, "all", base + ending), ending)
            b = digest(os.path.join(one, base + ending), ending)
            assert a == b, (path, ending)
    print("200 sampled files match their fresh single conversion")


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def soak_console(work):
    lamp = os.path.join(work, "in", "f00000.ies")
    passes = 100
    proc = subprocess.Popen([console], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, cwd=work)
    samples = []
    for i in range(passes):
        proc.stdin.write(("%d\n%s\n" % (i % 5 + 1, lamp)).encode())
        proc.stdin.flush()
        time.sleep(0.02)
        samples.append(rss_kb(proc.pid))
    proc.stdin.write(b"0\n\n")
    proc.stdin.close()
    assert proc.wait(timeout=60) == 0
    early = max(samples[10:30])
    late = max(samples[-20:])
    print("console RSS over %d passes: passes 10-30 %d kB, last 20 %d kB" % (passes, early, late))
    assert late <= early * 1.1 + 1024, "memory grows from pass to pass"


def main():
    work = tempfile.mkdtemp(prefix="orbicand-soak-")
    try:
        os.makedirs(os.path.join(work, "in"))
        soak_converter(work)
        soak_console(work)
    finally:
        shutil.rmtree(work)
    print("soak passed")


if __name__ == "__main__":
    main()
