#!/usr/bin/env python3
"""Builds the substance records of JANAF.DLP from a CSV table of two-range
seven-coefficient NASA polynomials (columns: source, species, name in source,
Tlow, Tmid, Thigh, a1..a7 of the low range, a1..a7 of the high range,
dHf/R). Rows whose source is SOURCE (default TM4513, the NASA TM-4513 set of
McBride, Gordon and Reno 1993) are used; Tmid must be 1000 K.

Usage: make_janaf_dlp.py TABLE OUT [SOURCE]

The output holds no library image: the records start at byte 0, and the file
ends with the 32-bit little-endian offset of the first record (0). Each
record is 149 bytes: name (length byte + 20 upper-case characters), Tlow and
Thigh (float64), a1..a7 of the range T >= 1000 K, a1..a7 of T < 1000 K.
"""
import csv
import os
import struct
import sys


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    source = sys.argv[3] if len(sys.argv) == 4 else 'TM4513'
    out = bytearray()
    with open(sys.argv[1], encoding='utf-8') as f:
        rows = [r for r in csv.reader(l for l in f if not l.startswith('#'))]
    count = 0
    for r in rows:
        if not r or r[0] != source:
            continue
        name = r[1].upper()
        vals = r[-18:]  # Tlow, Tmid, Thigh, 14 coefficients, dHf/R
        tlow, tmid, thigh = (float(v) for v in vals[0:3])
        if tmid != 1000.0:
            raise SystemExit('%s: range switch %g is not 1000 K' % (name, tmid))
        lo = [float(v) for v in vals[3:10]]
        hi = [float(v) for v in vals[10:17]]
        raw = name.encode('ascii')
        rec = struct.pack('<B20s', len(raw), raw.ljust(20, b' '))
        rec += struct.pack('<2d', tlow, thigh) + struct.pack('<7d', *hi) + struct.pack('<7d', *lo)
        assert len(rec) == 149
        out += rec
        count += 1
    out += struct.pack('<i', 0)
    tmp = sys.argv[2] + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(out)
    os.replace(tmp, sys.argv[2])
    print('%d substances written to %s' % (count, sys.argv[2]))


if __name__ == '__main__':
    main()
