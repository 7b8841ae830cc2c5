#!/usr/bin/env bash
# What the unit check costs a console solve, in instructions counted by
# valgrind's callgrind (figures that a busy machine does not blur):
#
#   bench/unit_check_cost.sh [ZOR_CLI [EARLIER_ZOR_CLI...]]
#
# For each system (the fin, chain and pipes of bench_compile_against_solve.cpp
# and a Rankine cycle written out 31 times with its names numbered) it runs
# `zor-cli solve --csv` once and prints the instructions of the whole run, of
# the check that follows the compile (CheckUnitsAfterCompile) and of the
# verdict printed on the error stream (UnitCheckVerdictText), the run less
# both (the solve without the check), and the share of the check in the solve
# without it. The aim: the check at most 10 % of the solve. Each earlier
# zor-cli given (builds of earlier versions, the first the one to compare
# with) gets its whole run counted too, and the first its ratio; the aim
# there: at most 1.05.
#
# ZOR_CLI defaults to build/bin/zor-cli. SYSTEMS="fin1000 chain10000" picks
# systems (fin1000 chain10000 pipes500 rankine31 by default).
#
# Last counted (M instructions; "previous" is the version before the console
# printed the Check Units verdict, "before" the version before the console's
# CSV wrote its numbers without printf and the compile and the single-unknown
# pass stopped looking at equations that cannot be what they look for, "this"
# the version of this script):
#
#   system      previous  before   this   after  verdict  check % this  this/before  this/previous
#   fin1000        108.7   118.2  111.9     5.8      0.8           6.2        0.947          1.029
#   chain10000     432.4   286.8  271.5    16.7     20.1          15.7        0.946          0.628
#   pipes500       371.0   310.9  303.2     5.4      1.9           2.5        0.975          0.817
#   rankine31       42.8    27.8   26.7     1.6      0.4           8.4        0.962          0.624
#
# What is left: the key of each equation (one walk of its tokens, the
# variables' states read once per pass), keeping its verdict, and at the
# verdict the check that each kept verdict still holds and the writing of its
# lines (the chain's 9,999 equations, two lines each).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zor=${1:-$here/../build/bin/zor-cli}
earlier=("${@:2}")
systems=${SYSTEMS:-fin1000 chain10000 pipes500 rankine31}

for tool in valgrind callgrind_annotate python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps --bench)" >&2; exit 2; }
done
for z in "$zor" "${earlier[@]}"; do
  [ -x "$z" ] || { echo "no zor-cli at $z (cmake --build build -j4 --target zor-cli)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The equations text of a system: a name and its size, e.g. fin1000.
write_text() {
  local name=$1 out=$2
  case $name in
    fin* | chain* | pipes*)
      local system=${name%%[0-9]*} n=${name##*[a-z]}
      # The reference's text writers, without the NumPy it solves with.
      python3 - "$here/sparse_newton_reference.py" "$system" "$n" >"$out" <<'EOF'
import sys
source = open(sys.argv[1], encoding="utf-8").read()
start = source.index("def fin_text")
namespace = {}
exec(source[start:source.index("\n", source.index("TEXTS = {", start))], namespace)
sys.stdout.write(namespace["TEXTS"][sys.argv[2]](int(sys.argv[3])))
EOF
      ;;
    rankine*)
      # The example's variables get the copy's number as a suffix; its
      # comments, its $UnitSystem line and function names stay as they are.
      python3 - "$here/../examples/rankine.txt" "${name#rankine}" >"$out" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
copies = int(sys.argv[2])
# The text up to its $UnitSystem line is said once; the rest is copied.
lines = text.splitlines()
cut = next(i for i, line in enumerate(lines) if line.startswith("$")) + 1
head, body = lines[:cut], lines[cut:]
names = sorted({m.group(1) for line in body if "=" in line and not line.startswith('"')
                for m in [re.match(r"\s*([A-Za-z_][A-Za-z0-9_]*)\s*=", line)] if m},
               key=len, reverse=True)
pattern = re.compile(r"\b(" + "|".join(map(re.escape, names)) + r")\b")
out = head[:]
for k in range(1, copies + 1):
    for line in body:
        out.append(line if line.startswith('"') else pattern.sub(lambda m: "%s_%d" % (m.group(1), k), line))
print("\n".join(out))
EOF
      ;;
    *) echo "unknown system $name" >&2; exit 2 ;;
  esac
}

# Instructions of the whole run and inclusive of each function named; prints
# "total after verdict" (0 for a function not met).
count() {
  local z=$1 text=$2 out=$work/callgrind.out
  rm -f "$out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$z" solve --csv "$text" >/dev/null 2>&1 || true
  callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk '
    function num(s) { gsub(/,/, "", s); return s + 0 }
    /PROGRAM TOTALS/ { total = num($1) }
    /zor::CheckUnitsAfterCompile\(\)/ && !after { after = num($1) }
    /zor::UnitCheckVerdict(Lines|Text)[[(]/ && !verdict { verdict = num($1) }
    END { printf "%d %d %d\n", total, after, verdict }'
}

m() { awk -v x="$1" 'BEGIN { printf "%.1f", x / 1e6 }'; }

echo "zor-cli: $zor"
k=0
for z in "${earlier[@]}"; do k=$((k + 1)); echo "earlier $k: $z"; done
fmt="%-11s %10s %10s %10s %12s %8s"
head=(system "whole M" "after M" "verdict M" "no check M" "check %")
for ((k = 1; k <= ${#earlier[@]}; k++)); do fmt+=" %12s"; head+=("earlier$k M"); done
[ ${#earlier[@]} -gt 0 ] && { fmt+=" %7s"; head+=(ratio); }
fmt+="\n"
printf "$fmt" "${head[@]}"
for name in $systems; do
  text=$work/$name.txt
  write_text "$name" "$text"
  read -r total after verdict < <(count "$zor" "$text")
  bare=$((total - after - verdict))
  share=$(awk -v c=$((after + verdict)) -v b="$bare" 'BEGIN { printf "%.1f", (b > 0 ? 100 * c / b : 0) }')
  row=("$name" "$(m "$total")" "$(m "$after")" "$(m "$verdict")" "$(m "$bare")" "$share")
  first=0
  for z in "${earlier[@]}"; do
    read -r ptotal _ _ < <(count "$z" "$text")
    [ "$first" -eq 0 ] && first=$ptotal
    row+=("$(m "$ptotal")")
  done
  if [ ${#earlier[@]} -gt 0 ]; then
    row+=("$(awk -v a="$total" -v b="$first" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')")
  fi
  printf "$fmt" "${row[@]}"
done
echo
echo "M: millions of instructions. after: the check that follows the compile; verdict: what the console prints of"
echo "Check Units; no check: the whole run less both; check %: (after + verdict) / no check (aim: at most 10);"
echo "ratio: whole / earlier1 (aim: at most 1.05)."
