#!/usr/bin/env python3
"""Records every output of orbicand-convert, so that a change can be shown to
leave every output the same.

Snapshot: runs the converter on each input in every mode of the table below
and keeps, under DIR/<input>/<mode>/, the command, its stdout, stderr and exit
code, and every file it wrote (in files/). The modes that take all inputs at
once (the catalogue) and those that take none (help, version) are kept under
DIR/_all/<mode>/.

  tools/output_snapshot.py --convert build/orbicand-convert --out DIR [--inputs FILE_OR_DIR ...]

Default inputs: tests/data/samples/*.ies and tests/data/ldt/*.ldt of the
checkout this script lives in.

Compare: lists every file that differs, is missing or is new, with a short
unified diff for text and the first differing offset for binary files; exits 0
only when the two snapshots are the same.

  tools/output_snapshot.py --compare DIR_BEFORE DIR_AFTER

The converter stamps its own TIFF maps with the local time and offers no way to
fix the clock, so the TIFF DateTime field (tag 306) is left out of the
comparison; every other byte counts.
"""
import argparse
import concurrent.futures
import difflib
import filecmp
import os
import pathlib
import shlex
import shutil
import struct
import subprocess
import sys
import time

CHECKOUT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_INPUTS = [(CHECKOUT / "tests/data/samples", ".ies"), (CHECKOUT / "tests/data/ldt", ".ldt")]
INPUT_ENDINGS = (".ies", ".ldt")
WHOLE_SET = "_all"  # the folder of the modes that are not run per input
RUN_SECONDS = 600

LIGHT_MAPS = ["--map", "latlong,cube,octahedral,spot,profile", "--size", "64"]

# Modes run on each input alone: (folder name, options). The input's name follows the options.
EACH_INPUT = [
    ("default", []),
    ("all", ["--all"]),
    ("all-quiet", ["--all", "--quiet"]),
    *[(option[2:], [option]) for option in ("--gobo", "--gobo-gamma", "--hdr", "--hdr-adjusted", "--float")],
    ("all-planes", ["--all-planes", "--all"]),
    ("info", ["--info"]),
    ("info-json", ["--info", "--json"]),
    ("plot", ["--plot"]),
    ("to-ies", ["--to-ies", "-o", "out"]),
    ("to-ldt", ["--to-ldt", "-o", "out"]),
    ("to-ies-beside", ["--to-ies"]),
    ("to-ldt-beside", ["--to-ldt"]),
    ("preview-png-json", ["--preview", "--preview-png", "--json"]),
    ("preview-mount-5", ["--preview", "--mount", "5"]),
    *[("map-" + f, LIGHT_MAPS + ["--format", f]) for f in ("exr", "exr32", "png", "png8", "hdr", "tif")],
    *[("map-scale-" + s, LIGHT_MAPS + ["--scale", s]) for s in ("peak", "klm", "unit-flux")],
    ("map-z-up-rotate-30", LIGHT_MAPS + ["--frame", "z-up", "--rotate", "30"]),
    ("map-cube-faces", LIGHT_MAPS + ["--cube-faces"]),
    ("map-json", LIGHT_MAPS + ["--json"]),
    ("map-spot-40", ["--map", "spot:40", "--size", "64"]),
    ("as-ies", ["--input-format", "ies", "--info", "--json"]),
    ("as-ldt", ["--input-format", "ldt", "--info", "--json"]),
]

# Modes run once: (folder name, options, how the inputs are given).
#   files: every input by name; folder: the folder "inputs" holding them all; none: no input.
WHOLE_SET_MODES = [
    ("catalog", ["--catalog", "-o", "catalog"], "files"),
    ("catalog-folder", ["--catalog", "-o", "catalog"], "folder"),
    ("help", ["--help"], "none"),
    ("version", ["--version"], "none"),
]

TIFF_DATETIME_TAG = 306
DIFF_LINES = 20
DIFF_LINE_WIDTH = 160


# --- snapshot ---------------------------------------------------------------


def find_inputs(paths):
    """The input files: each file named, and the .ies and .ldt files of each folder named."""
    if not paths:
        return sorted(p for folder, ending in DEFAULT_INPUTS for p in folder.glob("*" + ending))
    found = []
    for path in map(pathlib.Path, paths):
        if path.is_dir():
            found += sorted(p for p in path.iterdir() if p.suffix.lower() in INPUT_ENDINGS and p.is_file())
        elif path.is_file():
            found.append(path)
        else:
            sys.exit("output_snapshot: no such input: %s" % path)
    return found


def plan_runs(inputs, out):
    """One run per (input, mode) and per whole-set mode: (folder, options, inputs, layout)."""
    names = [p.name for p in inputs]
    clash = {n for n in names if names.count(n) > 1} | ({WHOLE_SET} & set(names))
    if clash:
        sys.exit("output_snapshot: inputs of one name (or named %s): %s" % (WHOLE_SET, ", ".join(sorted(clash))))
    runs = [(out / p.name / mode, options, [p], "files") for p in inputs for mode, options in EACH_INPUT]
    runs += [(out / WHOLE_SET / mode, options, inputs if layout != "none" else [], layout)
             for mode, options, layout in WHOLE_SET_MODES]
    return runs


def place_inputs(inputs, layout, scratch):
    """Copies the inputs into the scratch folder; returns the arguments naming them and the copies."""
    folder = scratch / "inputs" if layout == "folder" else scratch
    folder.mkdir(parents=True, exist_ok=True)
    copies = {folder / p.name: p for p in inputs}
    for copy, original in copies.items():
        shutil.copyfile(original, copy)
    arguments = ["inputs"] if layout == "folder" else [p.name for p in inputs]
    return arguments, copies


def remove_unchanged_inputs(copies, scratch):
    """Drops the copied inputs the converter left as they were (a rewritten one is an output)."""
    for copy, original in copies.items():
        if copy.is_file() and filecmp.cmp(copy, original, shallow=False):
            copy.unlink()
    inputs_folder = scratch / "inputs"
    if inputs_folder.is_dir() and not any(inputs_folder.iterdir()):
        inputs_folder.rmdir()


def run_mode(convert, run):
    """Runs the converter for one mode in DIR/.../files/ and records what it printed and returned."""
    folder, options, inputs, layout = run
    scratch = folder / "files"
    arguments, copies = place_inputs(inputs, layout, scratch)
    command = options + arguments
    env = dict(os.environ, LC_ALL="C")
    try:
        done = subprocess.run([convert] + command, cwd=scratch, env=env, capture_output=True, timeout=RUN_SECONDS)
        stdout, stderr, code = done.stdout, done.stderr, str(done.returncode)
    except subprocess.TimeoutExpired as e:
        stdout, stderr, code = e.stdout or b"", e.stderr or b"", "timeout after %d s" % RUN_SECONDS
    remove_unchanged_inputs(copies, scratch)
    (folder / "command.txt").write_text(shlex.join(["orbicand-convert"] + command) + "\n")
    (folder / "stdout.txt").write_bytes(stdout)
    (folder / "stderr.txt").write_bytes(stderr)
    (folder / "exit_code.txt").write_text(code + "\n")
    return folder, code, stderr.decode("utf-8", "replace").strip()


def snapshot(convert, out, inputs, jobs):
    """Runs every mode on a pool of processes; prints the runs that did not exit 0."""
    if out.exists() and any(out.iterdir()):
        sys.exit("output_snapshot: %s is not empty" % out)
    runs = plan_runs(inputs, out)
    start = time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(run_mode, [convert] * len(runs), runs, chunksize=4))
    failed = [(folder, code, message) for folder, code, message in results if code != "0"]
    for folder, code, message in failed:
        print("exit %s: %s: %s" % (code, folder.relative_to(out), message.splitlines()[0] if message else ""))
    files = sum(1 for p in out.rglob("*") if p.is_file())
    print("%d inputs, %d runs (%d not exiting 0), %d files in %s, %.1f s"
          % (len(inputs), len(runs), len(failed), files, out, time.monotonic() - start))


# --- compare ----------------------------------------------------------------


def tiff_datetime_fields(data):
    """(offset, length) of each DateTime value in a classic TIFF's chain of IFDs."""
    order = {b"II*\0": "<", b"MM\0*": ">"}.get(data[:4])
    if order is None or len(data) < 8:
        return []
    fields, seen = [], set()
    (ifd,) = struct.unpack_from(order + "I", data, 4)
    while ifd and ifd not in seen and ifd + 2 <= len(data):
        seen.add(ifd)
        (count,) = struct.unpack_from(order + "H", data, ifd)
        end = ifd + 2 + 12 * count
        if end + 4 > len(data):
            break
        for entry in range(ifd + 2, end, 12):
            tag, _, length, value = struct.unpack_from(order + "HHII", data, entry)
            if tag == TIFF_DATETIME_TAG:
                fields.append((entry + 8 if length <= 4 else value, length))
        (ifd,) = struct.unpack_from(order + "I", data, end)
    return fields


def masked(data):
    """The file's bytes with the TIFF DateTime values blanked."""
    fields = tiff_datetime_fields(data)
    if not fields:
        return data
    data = bytearray(data)
    for offset, length in fields:
        end = min(offset + length, len(data))
        data[offset:end] = bytes(max(0, end - offset))
    return bytes(data)


def as_text(data):
    """The bytes as text, or None for a binary file."""
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def first_difference(a, b):
    """The index of the first item in which two sequences differ (the shorter one's length if one starts the other)."""
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def describe_text(name, before, after):
    """Where two texts first differ, and the start of their unified diff; long lines are cut to a
    window around the first differing column."""
    lines_before, lines_after = before.splitlines(), after.splitlines()
    row = first_difference(lines_before, lines_after)
    line_before, line_after = (lines[row] if row < len(lines) else "" for lines in (lines_before, lines_after))
    column = first_difference(line_before, line_after)
    start = max(0, column - DIFF_LINE_WIDTH // 4)

    def cut(line):
        if len(line) <= DIFF_LINE_WIDTH or line[:3] in ("---", "+++", "@@ "):
            return line
        body = line[1 + start:1 + start + DIFF_LINE_WIDTH]
        return line[0] + ("..." if start else "") + body + ("..." if len(line) > 1 + start + DIFF_LINE_WIDTH else "")

    diff = difflib.unified_diff(lines_before, lines_after, "before/" + name, "after/" + name, lineterm="")
    head = ["text: first difference at line %d, column %d" % (row + 1, column + 1)]
    return head + [cut(line) for _, line in zip(range(DIFF_LINES), diff)]


def describe_binary(before, after):
    return ["binary: first difference at byte %d; %d bytes before, %d after"
            % (first_difference(before, after), len(before), len(after))]


def describe_difference(name, before, after):
    """A short account of how two versions of a file differ."""
    text_before, text_after = as_text(before), as_text(after)
    if text_before is None or text_after is None:
        return describe_binary(before, after)
    return describe_text(name, text_before, text_after)


def files_of(root):
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()}


def compare(before, after):
    """Prints every file that differs, is missing or is new; returns the exit code."""
    for root in (before, after):
        if not root.is_dir():
            sys.exit("output_snapshot: no snapshot at %s" % root)
    names_before, names_after = files_of(before), files_of(after)
    differences = 0
    for name in sorted(names_before | names_after):
        if name not in names_after:
            print("missing: " + name)
        elif name not in names_before:
            print("new: " + name)
        else:
            data_before, data_after = (masked(root.joinpath(name).read_bytes()) for root in (before, after))
            if data_before == data_after:
                continue
            print("differs: " + name)
            for line in describe_difference(name, data_before, data_after):
                print("    " + line)
        differences += 1
    print("%d of %d files differ, are missing or are new" % (differences, len(names_before | names_after)))
    return 1 if differences else 0


# --- command line -----------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description="Records every output of orbicand-convert, or compares two records.")
    parser.add_argument("--convert", help="the orbicand-convert to run")
    parser.add_argument("--out", help="the folder of the snapshot (new or empty)")
    parser.add_argument("--inputs", nargs="+", default=[], help="input files or folders (default: the samples)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="converters run at once")
    parser.add_argument("--compare", nargs=2, metavar=("DIR_BEFORE", "DIR_AFTER"))
    a = parser.parse_args()
    if a.compare:
        return compare(*map(pathlib.Path, a.compare))
    if not a.convert or not a.out:
        parser.error("give --convert and --out, or --compare")
    convert = pathlib.Path(a.convert).resolve()
    if not os.access(convert, os.X_OK):
        parser.error("not an executable: %s" % convert)
    snapshot(str(convert), pathlib.Path(a.out).resolve(), find_inputs(a.inputs), a.jobs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
