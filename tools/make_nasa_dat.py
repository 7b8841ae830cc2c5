#!/usr/bin/env python3
"""Builds NASA.DAT, the binary file of NASA 9-coefficient gas polynomials that
the ideal-gas species lookup reads, from a thermo input file in the NASA Glenn
format (McBride, Zehe and Gordon, NASA TP-2002-211556).

Usage: make_nasa_dat.py THERMO.INP OUT.DAT

Only gaseous species (phase flag 0) with 1 to 3 temperature ranges and names
of at most 20 characters are kept; a name seen twice keeps its first record.
Each record is 497 bytes, little-endian, packed:
  0  name: length byte + 20 characters
  21 int32 number of ranges
  25 float64 molar mass, kg/kmol
  33 float64 enthalpy of formation at 298.15 K, J/mol
  41 3 x float64 lower range ends, K
  65 3 x float64 upper range ends, K
  89 24 x float64 cp/R exponents, 8 per range
  281 21 x float64 coefficients a1..a7, 7 per range
  449 6 x float64 integration constants b1, b2 per range
"""
import struct
import sys

RECORD_SIZE = 497
# The coefficients of the database are fitted with R = 8.314510 J/(mol K); the
# program evaluates them with R = 8.314. Scaling a1..a7, b1 and b2 by the ratio
# makes R a, R b exactly those of the database.
R_DATABASE = 8.314510
R_PROGRAM = 8.314
SCALE = R_DATABASE / R_PROGRAM
MAX_RECORDS = 1262


def num(text):
    text = text.strip().replace('D', 'E').replace('d', 'e')
    return float(text) if text else 0.0


def parse(lines):
    i = 0
    n = len(lines)
    # Skip comments and the "thermo" header (keyword line and the line of
    # global temperature ranges).
    while i < n and not lines[i].lower().startswith('thermo'):
        i += 1
    i += 2
    species = []
    while i + 1 < n:
        line1 = lines[i]
        if line1.startswith('!') or not line1.strip():
            i += 1
            continue
        if line1.upper().startswith('END'):
            i += 1
            continue
        name = line1[:24].split()[0] if line1[:24].split() else ''
        line2 = lines[i + 1].ljust(80)
        try:
            nranges = int(line2[0:2])
            phase = int(line2[50:52] or 0)
            mw = num(line2[52:65])
            hf = num(line2[65:80])
        except ValueError:
            raise SystemExit('bad header of species %r at line %d' % (name, i + 2))
        i += 2
        ranges = []
        if nranges == 0:
            i += 1  # a single line with the assigned temperature
        for _ in range(nranges):
            r = lines[i].ljust(80)
            c1 = lines[i + 1].ljust(80)
            c2 = lines[i + 2].ljust(80)
            i += 3
            tmin, tmax = num(r[0:11]), num(r[11:22])
            exps = [num(r[23 + 5 * k:28 + 5 * k]) for k in range(8)]
            a = [num(c1[16 * k:16 * k + 16]) for k in range(5)]
            a += [num(c2[0:16]), num(c2[16:32])]
            b = [num(c2[48:64]), num(c2[64:80])]
            ranges.append((tmin, tmax, exps, a, b))
        species.append((name, phase, mw, hf, ranges))
    return species


def record(name, mw, hf, ranges):
    tmin = [0.0] * 3
    tmax = [0.0] * 3
    exps = [0.0] * 24
    coef = [0.0] * 21
    ints = [0.0] * 6
    for j, (lo, hi, e, a, b) in enumerate(ranges):
        tmin[j], tmax[j] = lo, hi
        exps[8 * j:8 * j + 8] = e
        coef[7 * j:7 * j + 7] = [x * SCALE for x in a]
        ints[2 * j:2 * j + 2] = [x * SCALE for x in b]
    raw = name.encode('ascii')
    out = struct.pack('<B20s', len(raw), raw.ljust(20, b' '))
    out += struct.pack('<i', len(ranges))
    out += struct.pack('<2d', mw, hf)
    out += struct.pack('<3d', *tmin) + struct.pack('<3d', *tmax)
    out += struct.pack('<24d', *exps) + struct.pack('<21d', *coef)
    out += struct.pack('<6d', *ints)
    assert len(out) == RECORD_SIZE
    return out


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding='latin-1') as f:
        lines = [l.rstrip('\n\r') for l in f]
    seen = set()
    out = bytearray()
    count = 0
    for name, phase, mw, hf, ranges in parse(lines):
        if phase != 0 or not 1 <= len(ranges) <= 3 or len(name) > 20:
            continue
        if name.upper() in seen:
            continue
        if count == MAX_RECORDS:
            print('record limit reached; %s and later species left out' % name, file=sys.stderr)
            break
        seen.add(name.upper())
        out += record(name, mw, hf, ranges)
        count += 1
    tmp = sys.argv[2] + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(out)
    import os
    os.replace(tmp, sys.argv[2])
    print('%d species written to %s' % (count, sys.argv[2]))


if __name__ == '__main__':
    main()
