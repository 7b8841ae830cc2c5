#!/usr/bin/env bash
# Solves every example (each has an .expected file of name,value lines) with
# `zor-cli solve --csv` and compares the values to a relative 1e-6.
# usage: examples.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; root="$2"; fail=0; n=0
# Every example a newcomer may solve has its expected values.
for src in "$root"/examples/*.txt; do
  [ -f "${src%.txt}.expected" ] && continue
  n=$((n+1)); fail=$((fail+1)); echo "FAIL $(basename "$src"): no .expected file"
done
for exp in "$root"/examples/*.expected; do
  src="${exp%.expected}.txt"
  n=$((n+1))
  if ! out=$("$cli" solve --csv "$src" 2>&1); then
    echo "FAIL $(basename "$src"): $out"; fail=$((fail+1)); continue
  fi
  if ! printf '%s\n' "$out" | awk -F, -v expfile="$exp" '
      BEGIN { while ((getline line < expfile) > 0) { split(line, p, ","); want[toupper(p[1])] = p[2] + 0 } }
      { got[toupper($1)] = $2 }
      END {
        bad = 0
        for (k in want) {
          if (!(k in got)) { print "missing " k; bad = 1; continue }
          v = want[k]; g = got[k] + 0; d = g - v; if (d < 0) d = -d
          s = v < 0 ? -v : v; if (s < 1) s = 1
          if (d > 1e-6 * s) { print k " expected " v " got " got[k]; bad = 1 }
        }
        exit bad
      }'; then
    echo "FAIL $(basename "$src")"; fail=$((fail+1))
  else
    echo "ok $(basename "$src")"
  fi
done
echo "$((n-fail)) passed, $fail failed"
[ "$fail" -eq 0 ]
