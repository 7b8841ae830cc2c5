#!/usr/bin/env bash
# A document names its files from its own folder however it is run: an
# equations text file solved by zor-cli knows its folder and name
# (ZORFileDir$, ZORFileName$), and a document a macro opens in another
# folder, or the windowed program's batch run, reads its $Import files
# beside itself. Scratch folders only.
# usage: document_folder.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"; zor="${3:-}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/work/doc" "$tmp/D/sub" "$tmp/E"
real=$(cd "$tmp" && pwd -P)

printf 'd$ = ZORFileDir$\nn$ = ZORFileName$\n' > "$tmp/work/doc/names.txt"
for how in "doc/names.txt" "$tmp/work/doc/names.txt"; do
  (cd "$tmp/work" && "$cli" solve "$how" > "$tmp/out" 2> "$tmp/err"); st=$?
  if [ $st -eq 0 ] && grep -q "^n\$='names.txt'" "$tmp/out" \
     && grep -Eq "^d\\\$='($tmp|$real)/work/doc'" "$tmp/out"; then
    ok "zor-cli solve $how: ZORFileDir\$ and ZORFileName\$ name the file"
  else
    bad "zor-cli solve $how: status $st ($(cat "$tmp/out" "$tmp/err"))"
  fi
done

# The document in D imports in.txt and sub/in2.txt beside itself; the
# macro's folder E has an in.txt of its own that must not be read.
printf "\$Import 'in.txt' a\n\$Import 'sub/in2.txt' b\ny = a + b\n" > "$tmp/D/doc2.txt"
echo 3 > "$tmp/D/in.txt"; echo 4 > "$tmp/D/sub/in2.txt"; echo 14 > "$tmp/E/in.txt"
printf "OPEN '../D/doc2.txt'\nSOLVE\nEXPORT 'y.csv' y\n" > "$tmp/E/open.zmf"
printf "SOLVE\nEXPORT 'y.csv' y\n" > "$tmp/E/solve.zmf"
# Each run: the folder it starts in, then the command; names on the command
# line are taken from the folder the run starts in.
for how in "E macro open.zmf" "E macro solve.zmf ../D/doc2.txt" ". macro E/solve.zmf D/doc2.txt" \
           ". macro $tmp/E/solve.zmf $tmp/D/doc2.txt"; do
  rm -f "$tmp/E/y.csv"
  set -- $how; from=$1; shift
  (cd "$tmp/$from" && "$cli" "$@" > "$tmp/out" 2> "$tmp/err"); st=$?
  if [ $st -eq 0 ] && grep -q '^7' "$tmp/E/y.csv" 2>/dev/null; then
    ok "zor-cli $how: the document reads its files beside itself"
  else
    bad "zor-cli $how: status $st ($(cat "$tmp/E/y.csv" "$tmp/err" 2>&1))"
  fi
done

# The windowed program's batch run of the same document, started in E:
# the document's own in.txt, not E's.
if [ -n "$zor" ] && [ -x "$zor" ]; then
  (cd "$tmp/E" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR= \
     timeout 120 "$zor" ../D/doc2.txt /SOLVE > "$tmp/out" 2> "$tmp/err"); st=$?
  if [ $st -eq 0 ] && grep -q '^y=7' "$tmp/out"; then
    ok "zor DOC /SOLVE from another folder: the document reads its files beside itself"
  else
    bad "zor DOC /SOLVE: status $st ($(grep '^y=' "$tmp/out"; cat "$tmp/err"))"
  fi
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
