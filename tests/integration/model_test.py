#!/usr/bin/env python3
"""An independent model of the maps, in exact rational arithmetic, against
the converter's files for generated IES texts of every shape.

The model follows the written rules step by step: every value formed "in
extended precision" is rounded to a 64-bit significand, every stored value to
IEEE single, both to nearest with ties to even. Only the power 2.2 is taken
from the float64 library, and a gamma level that lands within rounding
distance of a grey-level boundary is not judged.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction as Fr

CONVERT = os.environ.get("ORBICAND_CONVERT")
CASES = int(os.environ.get("ORBICAND_MODEL_CASES", "150"))


def round_to(x, bits, min_exp):
    """x (a Fraction) to `bits` significant bits, nearest even, gradual underflow."""
    if x == 0:
        return Fr(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fr(2) ** e > a:
        e -= 1
    q = Fr(2) ** max(e - (bits - 1), min_exp - (bits - 1))
    n = a / q
    whole = n.numerator // n.denominator
    rest = n - whole
    if rest > Fr(1, 2) or (rest == Fr(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * q


INF = float("inf")


def ext(x):
    return x if isinstance(x, float) else round_to(x, 64, -16382)


def single(x):
    """To IEEE single; returns a Fraction, or +-inf / nan as float."""
    if isinstance(x, float):
        return x
    r = round_to(x, 24, -126)
    if abs(r) >= Fr(2) ** 128:
        return INF if r > 0 else -INF
    return r


def single_bits(v):
    if isinstance(v, float):
        return struct.unpack("<I", struct.pack("<f", v))[0]
    return struct.unpack("<I", struct.pack("<f", float(v)))[0]


# ---- text preparation and tokens -------------------------------------------------

def prepare(text):
    t = text.find(b"TILT=")
    start, include = 0, False
    if t >= 0:
        ends = [p for p in (text.find(b"\n", t), text.find(b"\r", t)) if p >= 0]
        q = min(ends) if ends else len(text)
        if ends:
            start = q + 1
        include = text[t + 5:q].strip(b" \t") == b"INCLUDE"
    body = text[start:]
    for sep in (b"\t", b"\r", b"\n", b","):
        body = body.replace(sep, b" ")
    body += b" "
    out, run = bytearray(), 0
    for ch in body:
        if ch == 32:
            run += 1
            continue
        if run and out:
            out += b" " * ((run + 63) // 64)
        run = 0
        out.append(ch)
    if run and out:
        out += b" " * ((run + 63) // 64)
    stream = bytes(out)
    if include:
        toks = stream.split(b" ")
        n = count(parse(toks[1])) if len(toks) > 1 else 0
        drop = 2 + 2 * max(n, 0)
        pos = 0
        while drop > 0 and pos < len(stream):
            b = stream.find(b" ", pos)
            if b < 0:
                pos = len(stream)
                break
            pos = b + 1
            drop -= 1
        stream = stream[pos:]
    return stream


class Read:
    def __init__(self, stream):
        self.d, self.p = stream, 0

    def token(self):
        e = self.d.find(b" ", self.p)
        if e < 0:
            self.p = 0
            return b""
        t = self.d[self.p:e]
        self.p = e + 1
        return t

    def rest(self):
        return self.d[self.p:]


POW10 = {}


def pow10(n):
    if n not in POW10:
        POW10[n] = ext(Fr(10) ** n)
    return POW10[n]


def parse(tok):
    s = tok.lstrip(b" \t\r\n")
    if not s:
        return Fr(0)
    if s[:1] == b"&":
        return based(s[1:])
    i, neg = 0, False
    if s[:1] in (b"+", b"-"):
        neg, i = s[:1] == b"-", 1
    digits, before, zeros_after, seen_point, any_digit = [], 0, 0, False, False
    while i < len(s):
        c = s[i:i + 1]
        if c == b"." and not seen_point:
            seen_point = True
        elif c.isdigit():
            any_digit = True
            d = c[0] - 48
            if not digits and d == 0:
                if seen_point:
                    zeros_after += 1
            else:
                digits.append(d)
                if not seen_point:
                    before += 1
        else:
            break
        i += 1
    zero = -0.0 if neg else Fr(0)
    if not any_digit:
        return zero
    x = 0
    if i < len(s) and s[i:i + 1] in b"EeDd":
        i += 1
        eneg = False
        if i < len(s) and s[i:i + 1] in b"+-":
            eneg, i = s[i:i + 1] == b"-", i + 1
        while i < len(s) and s[i:i + 1].isdigit():
            x = min(9999, (10 * x + s[i] - 48) % 65536)
            i += 1
        if eneg:
            x = -x
    if not digits:
        return zero
    n = len(digits)
    m = int("".join(map(str, digits[:18])))
    p = before if before > 0 else -zeros_after
    k = p + x
    if k >= 4933:
        v = Fr(2) ** 127
    elif k <= -4933:
        return zero
    else:
        e = k - min(n, 18)
        v = ext(m * pow10(e)) if e >= 0 else ext(m / pow10(-e))
    return -v if neg else v


def based(s):
    base, i = 8, 0
    if s[:1] in (b"H", b"h"):
        base, i = 16, 1
    elif s[:1] in (b"B", b"b"):
        base, i = 2, 1
    elif s[:1] in (b"O", b"o", b"Q", b"q"):
        base, i = 8, 1
    def val(c):
        if 48 <= c <= 57: return c - 48
        if 65 <= c <= 90: return c - 55
        if 97 <= c <= 122: return c - 87
        return 99
    v, any_d, lead0 = 0, False, False
    while i < len(s) and val(s[i]) < base:
        if not any_d:
            lead0 = val(s[i]) == 0
        any_d = True
        v = v * base + val(s[i])
        i += 1
    if not any_d or v >= 2 ** 64:
        return Fr(0)
    suffix = ""
    if s[i:i + 2] == b"&&":
        suffix = "&&"
    elif s[i:i + 1] == b"&":
        suffix = "&"
    elif s[i:i + 1] == b"%":
        suffix = "%"
    elif s[i:i + 1] == b"?":
        suffix = "?"
    if suffix == "?":
        return Fr(0) if v >> 63 else Fr(v)
    if v >> 63:
        return Fr(v - 2 ** 64)
    if not lead0:
        if v < 2 ** 16 and v & 0x8000 and suffix not in ("&", "&&"):
            return Fr(v - 65536)
        if 2 ** 16 <= v < 2 ** 32 and v & 0x80000000 and suffix != "&&":
            return Fr(v - 2 ** 32)
    return Fr(v)


def count(x):
    if isinstance(x, float):
        return 0  # negative zero
    f = math.floor(x)
    r = x - f
    n = f + 1 if r > Fr(1, 2) or (r == Fr(1, 2) and f % 2) else f
    return n if -2 ** 31 <= n <= 2 ** 31 - 1 else -2 ** 31


def as_single(x):
    if isinstance(x, float):  # negative zero
        return x
    return single(x)


# ---- the pass ------------------------------------------------------------------

FLOOR = single(Fr(1, 1000))


def mul(a, b):
    """Extended product of two values (Fraction or float inf/nan/-0)."""
    if isinstance(a, float) or isinstance(b, float):
        return float(a) * float(b)
    return ext(a * b)


def less(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return float(a) < float(b)
    return a < b


def model(text, option):
    stream = prepare(text)
    r = Read(stream)
    nums = [parse(r.token()) for _ in range(13)]
    stream = r.rest() if r.p else stream
    mult = as_single(nums[2])
    nv, nh = count(nums[3]), count(nums[4])
    if nv < 0 or nh < 0 or nv >= 1073741823 or nh >= 1073741823:
        return None
    def read_list(stream, n, conv):
        r = Read(stream)
        out = [conv(parse(r.token())) for _ in range(n)]
        return out, (r.rest() if r.p else stream)
    angles, stream = read_list(stream, nv, as_single)
    _, stream = read_list(stream, nh, as_single)
    def cd(x):
        v = single(mul(mult, x) if not isinstance(mult, float) and not isinstance(x, float) else float(mult) * float(x))
        return FLOOR if less(v, FLOOR) else v
    candela, stream = read_list(stream, nv, cd)

    prof = [Fr(0)] * 361
    bins = []
    for a, c in zip(angles, candela):
        if isinstance(a, float) and math.isfinite(a):
            a = Fr(a)  # negative zero
        t = 2 * float(a) + 0.5 if isinstance(a, float) else 2 * a + Fr(1, 2)
        if isinstance(t, float):
            b = 360 if t > 0 else 1
        else:
            b = math.floor(t)
            b = 1 if b < 1 else 360 if b > 360 else b
        bins.append(b)
        prof[b] = c
    for i in range(len(bins)):
        a = bins[i]
        b = bins[i + 1] if i + 1 < len(bins) else a
        d = b - a
        if d <= 1:
            continue
        first, last = prof[a], prof[b]
        if isinstance(first, float) or isinstance(last, float):
            step = float(first) - float(last)
            step = step / d
            step = float(struct.unpack("<f", struct.pack("<f", step))[0]) if math.isfinite(step) else step
            c = first
            for j in range(a + 1, b):
                c = float(c) - step
                c = float(struct.unpack("<f", struct.pack("<f", c))[0]) if math.isfinite(c) else c
                if c < 0:
                    c = 0.0
                prof[j] = c
            continue
        step = single(ext(ext(first - last) / d))
        c = first
        for j in range(a + 1, b):
            c = single(c - step)
            if not isinstance(c, float) and c < 0:
                c = Fr(0)
            prof[j] = c
    mx = Fr(0)
    for k in range(1, 361):
        v = prof[k]
        ge = (float(mx) >= float(v)) if isinstance(mx, float) or isinstance(v, float) else mx >= v
        if not ge:
            mx = v
    grey = bytearray(361)
    undecided = False
    if option in ("1", "2"):
        for k in range(1, 361):
            v = prof[k]
            try:
                rr = single(v / mx) if not (isinstance(v, float) or isinstance(mx, float)) and mx != 0 else float("nan")
            except ZeroDivisionError:
                rr = float("nan")
            if isinstance(v, Fr) and isinstance(mx, Fr) and mx == 0:
                rr = float("nan")
            if isinstance(rr, float) or rr > 1:
                rr = Fr(1)
            if option == "1":
                w = rr
            else:
                if rr == 0:
                    w = Fr(0)
                else:
                    wf = math.exp(float(single(Fr(22, 10))) * math.log(float(rr)))
                    w = single(Fr(wf))
                    # Near a level boundary the library's last bit decides: not judged.
                    level_exact = 255 * wf + 0.5
                    if abs(level_exact - round(level_exact)) < 1e-6:
                        undecided = True
            L = math.floor(ext(255 * w + Fr(1, 2)))
            grey[k] = min(L, 255)
        grey[1:] = grey[1:][::-1]
    if option == "4":
        factor = single(single(Fr(271828, 100000)) / mx) if mx != 0 else INF
        for k in range(1, 361):
            v = prof[k]
            if isinstance(v, float) or isinstance(factor, float):
                prof[k] = float(struct.unpack("<f", struct.pack("<f", float(v) * float(factor)))[0]) \
                    if math.isfinite(float(v) * float(factor)) else float(v) * float(factor)
            else:
                prof[k] = single(v * factor)
    rgbe = []
    for k in range(1, 361):
        v = prof[k]
        if isinstance(v, float) or v <= 0:
            rgbe.append((0, 128))
            continue
        e = v.numerator.bit_length() - v.denominator.bit_length()
        while Fr(2) ** e < v:
            e += 1
        while Fr(2) ** (e - 1) >= v:
            e -= 1
        m = math.ceil(255 * v / Fr(2) ** e)
        rgbe.append((m & 255, (e + 128) & 255))
    grey_pixels = b"".join(bytes([grey[r + 1]]) * 720 for r in range(360))
    float_pixels = b"".join(struct.pack("<I", single_bits(prof[r + 1])) * 720 for r in range(360))
    scan = b"".join(b"\x02\x02\x02\xd0" + (b"\xf8" + bytes([m])) * 18 + (b"\xf8" + bytes([e])) * 6 for m, e in rgbe)
    return grey_pixels, float_pixels, scan, undecided


# ---- generated files ------------------------------------------------------------

def number(rng, value):
    kind = rng.random()
    if kind < 0.5:
        return ("%.*f" % (rng.randint(0, 6), value)).encode()
    if kind < 0.6:
        return ("%.*e" % (rng.randint(0, 9), value)).encode().replace(b"e", rng.choice([b"E", b"e", b"D", b"d"]))
    if kind < 0.7:
        s = repr(value).encode()
        return s.lstrip(b"0") if s.startswith(b"0.") else s
    if kind < 0.75:
        return ("%.25f" % value).encode()
    if kind < 0.8 and value >= 0 and value == int(value):
        return b"&H%X" % int(value)
    if kind < 0.85:
        return ("%d" % round(value)).encode() + rng.choice([b"", b"."])
    return ("%.17g" % value).encode()


def generated(rng):
    nv = rng.randint(0, 60)
    nh = rng.randint(0, 3)
    step = rng.choice([0.5, 1, 2.5, 5, 7.3, 10, 22.5])
    start = rng.choice([0, 0, 0, 90, -5, 0.25])
    angles = [start + step * i for i in range(nv)]
    if rng.random() < 0.2:
        rng.shuffle(angles)
    if rng.random() < 0.1:
        angles = [a * rng.choice([1, 0.999, 1.0001]) for a in angles]
    peak = rng.choice([1, 100, 1000, 12345.678, 1e-3, 3e6])
    values = [abs(rng.gauss(peak, peak / 2)) * rng.choice([1, 1, 0, 0.001]) for _ in range(nv * max(nh, 1))]
    mult = rng.choice([1, 1, 1.5, 0.89, 2.2, 0, -1, 1e-3, 4.8])
    sep = [rng.choice([b" ", b"  ", b"\t", b",", b", ", b"\r\n", b"\n", b"\r" if rng.random() < 0.1 else b" "])
           for _ in range(3)]
    line_end = rng.choice([b"\n", b"\r\n"])
    head = b"IESNA:LM-63-2002" + line_end + b"[TEST] model" + line_end
    if rng.random() < 0.15:
        head += b"TILT=INCLUDE" + line_end + b"1 2 0 90 1 0.5" + line_end * rng.choice([1, 1, 40])
    else:
        head += b"TILT=NONE" + line_end
    hdr = [b"1", b"1000", number(rng, mult), b"%d" % nv, b"%d" % nh, b"1", b"2", b"0", b"0", b"0", b"1", b"1", b"40"]
    body = sep[0].join(hdr) + line_end
    body += sep[1].join(number(rng, a) for a in angles) + line_end
    body += sep[1].join(number(rng, 22.5 * i) for i in range(nh)) + line_end
    data = [number(rng, v) for v in values]
    if rng.random() < 0.15:
        data = data[:rng.randint(0, len(data))]  # a truncated table
    body += sep[2].join(data) + line_end
    if rng.random() < 0.1:
        body += b" " * rng.randint(60, 200) + b"7"
    return head + body


class Model(unittest.TestCase):
    def test_generated_files_match_the_model(self):
        rng = random.Random(20261213)
        work = tempfile.mkdtemp(prefix="orbicand-model-")
        undecided_count = 0
        try:
            paths = []
            for i in range(CASES):
                path = os.path.join(work, "m%04d.ies" % i)
                with open(path, "wb") as f:
                    f.write(generated(rng))
                paths.append(path)
            subprocess.run([CONVERT, "--all", "-q", "-o", os.path.join(work, "out")] + paths,
                           capture_output=True)
            for path in paths:
                with open(path, "rb") as f:
                    text = f.read()
                base = os.path.join(work, "out", os.path.basename(path)[:-4])
                for option, ending in (("1", ".tif"), ("2", "_G.tif"), ("3", ".hdr"), ("4", "_CA.hdr"),
                                       ("5", "_32.tif")):
                    with self.subTest(file=os.path.basename(path), option=option):
                        expected = model(text, option)
                        if expected is None:
                            self.assertFalse(os.path.exists(base + ending))
                            continue
                        grey, floats, scan, undecided = expected
                        with open(base + ending, "rb") as f:
                            data = f.read()
                        if option in ("1", "2"):
                            if undecided:
                                undecided_count += 1
                                continue
                            self.assertTrue(data[279:] == grey, "grey pixels differ")
                        elif option == "5":
                            self.assertTrue(data[291:] == floats, "float pixels differ")
                        else:
                            self.assertTrue(data[-18720:] == scan, "scanlines differ")
        finally:
            shutil.rmtree(work)
        print("gamma levels not judged (library rounding):", undecided_count)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
