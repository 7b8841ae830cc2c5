#!/usr/bin/env bash
# A routine library in the user's USERLIB folder serves a batch run, and
# LibraryManager.txt gets its line; a document's $INCLUDE of the same
# library lying elsewhere is refused.
# usage: user_library.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
zor="${3:-}"
lib="$(dirname "$1")/../userlib_example/example_routines.so"
if [ -z "$zor" ] || [ ! -x "$zor" ] || [ ! -f "$lib" ]; then
  echo "zor or the example library was not built: nothing to run"; echo "0 passed, 0 failed"; exit 0
fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" \
        XDG_RUNTIME_DIR= timeout 120 "$zor" "$@"; }
mkdir -p "$tmp/home" "$tmp/config/zor/USERLIB" "$tmp/work" "$tmp/elsewhere"
cp "$lib" "$tmp/config/zor/USERLIB/MYF.DLF"
printf 'y = MYF(3)\r\n' > "$tmp/work/myf.txt"
if run "$tmp/work/myf.txt" /SOLVE > "$tmp/out" 2> "$tmp/err" && grep -q '^y=10' "$tmp/out"; then
  ok "a USERLIB function solves in a batch run"
else
  bad "USERLIB function: $(cat "$tmp/out" "$tmp/err" | head -5)"
fi
if grep -q "USERLIB/MYF.DLF Y" "$tmp/config/zor/USERLIB/LibraryManager.txt" 2>/dev/null; then
  ok "LibraryManager.txt lists the library"
else
  bad "LibraryManager.txt: $(cat "$tmp/config/zor/USERLIB/LibraryManager.txt" 2>&1)"
fi
rm "$tmp/config/zor/USERLIB/MYF.DLF"
cp "$lib" "$tmp/elsewhere/MYF.DLF"
printf '$INCLUDE %s\r\ny = MYF(3)\r\n' "$tmp/elsewhere/MYF.DLF" > "$tmp/work/inc.txt"
if run "$tmp/work/inc.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"; then
  bad "an \$INCLUDE of a library outside USERLIB was loaded"
else
  ok "an \$INCLUDE of a library outside USERLIB is refused"
fi
# Told once, though the compile reads the text twice (MYF is not defined).
n=$(grep -c "MYF.DLF was not loaded" "$tmp/out" "$tmp/err" | awk -F: '{s+=$2} END {print s}')
[ "$n" = 1 ] && ok "the refusal is told once" || bad "the refusal is told $n times: $(cat "$tmp/out" "$tmp/err" | head -5)"

# A text library's routine may call one defined further down in the same
# library; a call of a routine the library does not define is an error that
# names it when the library loads, and the routine that makes it is not
# callable.
rm -f "$tmp/elsewhere/MYF.DLF"
printf 'FUNCTION ff(x)\r\n  ff = gg(x) + 1\r\nEND\r\nFUNCTION gg(x)\r\n  gg = x\r\nEND\r\n' \
  > "$tmp/config/zor/USERLIB/ORDER.LIB"
printf 'z = ff(1)\r\n' > "$tmp/work/order.txt"
if run "$tmp/work/order.txt" /SOLVE > "$tmp/out" 2> "$tmp/err" && grep -q '^z=2' "$tmp/out"; then
  ok "a library routine calls one defined further down"
else
  bad "library routine order: $(cat "$tmp/out" "$tmp/err" | head -5)"
fi
printf 'FUNCTION kk(x)\r\n  kk = 2 * hh(x)\r\nEND\r\nFUNCTION hh(x)\r\n  hh = qq(x) + 1\r\nEND\r\n' \
  > "$tmp/config/zor/USERLIB/MISSING.LIB"
printf 'z = ff(2)\r\n' > "$tmp/work/missing.txt"
run "$tmp/work/missing.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"
if grep -q 'Function qq is not defined' "$tmp/out" "$tmp/err" && grep -q '^z=3' "$tmp/out"; then
  ok "a call of a routine no library defines is reported by name"
else
  bad "missing library routine: $(cat "$tmp/out" "$tmp/err" | head -5)"
fi
printf 'z = hh(2)\r\n' > "$tmp/work/broken.txt"
if ! run "$tmp/work/broken.txt" /SOLVE > "$tmp/out" 2> "$tmp/err" && grep -q 'Function hh is not defined' "$tmp/err"; then
  ok "a library routine left unfinished by its error is not called"
else
  bad "unfinished library routine: $(cat "$tmp/out" "$tmp/err" | head -5)"
fi
printf 'z = kk(2)\r\n' > "$tmp/work/through.txt"
if ! run "$tmp/work/through.txt" /SOLVE > "$tmp/out" 2> "$tmp/err" && grep -q 'procedure hh which was not found' "$tmp/err"; then
  ok "an unfinished library routine reached through another one is not run"
else
  bad "unfinished routine reached through another: $(cat "$tmp/out" "$tmp/err" | head -5)"
fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
