#!/usr/bin/env bash
# Where a document's directives may write, in the console and batch runs: its
# own folder and below, and folders the command line allows (the current
# folder only so); anything else is refused with a message and status 1, and
# special files are never replaced. Names without a folder in a document
# name files beside the document, wherever the run starts.
# usage: write_access.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"; zor="${3:-}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/work/doc/sub" "$tmp/victim"
printf 'echo hello\n' > "$tmp/victim/.bashrc"
cp "$tmp/victim/.bashrc" "$tmp/bashrc.orig"
victim_intact() { cmp -s "$tmp/victim/.bashrc" "$tmp/bashrc.orig"; }

# The attack: a string appended to a start-up file outside the document's folder.
cat > "$tmp/work/doc/attack.txt" <<'EOF'
s$ = 'touch X'
$Export /A /Q /N '../../victim/.bashrc' s$
x = 1
EOF
# The same path built by a string variable, relative to the document.
cat > "$tmp/work/doc/built.txt" <<'EOF'
f$ = CONCAT$('../../vic', 'tim/.bashrc')
s$ = 'touch X'
$Export /A /Q /N f$ s$
x = 1
EOF
# The normal uses: beside the document and into a subfolder.
cat > "$tmp/work/doc/normal.txt" <<'EOF'
$Export 'out.csv' x, y
$Export 'sub/out.csv' x
x = 2
y = x^2
EOF

# zor-cli solve, run from the folder above the document.
(cd "$tmp/work" && "$cli" solve doc/attack.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && victim_intact && grep -q "was not written" "$tmp/err" \
  && ok "zor-cli solve: a write outside is refused, status 1" || bad "zor-cli solve: status $st ($(cat "$tmp/err"))"
(cd "$tmp/work" && "$cli" solve doc/built.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && victim_intact && ok "zor-cli solve: a path built by a string is judged by where it lands" \
  || bad "zor-cli solve built path: status $st ($(cat "$tmp/err"))"
(cd "$tmp/work" && "$cli" solve --allow-write "$tmp/victim" doc/attack.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && grep -q "touch X" "$tmp/victim/.bashrc" \
  && ok "zor-cli solve --allow-write DIR allows it" || bad "zor-cli --allow-write: status $st ($(cat "$tmp/err"))"
cp "$tmp/bashrc.orig" "$tmp/victim/.bashrc"
(cd "$tmp/work/doc" && "$cli" solve normal.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && [ -s "$tmp/work/doc/out.csv" ] && [ -s "$tmp/work/doc/sub/out.csv" ] \
  && ok "zor-cli solve: exports beside the document and below it" || bad "zor-cli normal exports: status $st ($(cat "$tmp/err"))"
rm -f "$tmp/work/doc/out.csv" "$tmp/work/doc/sub/out.csv"
# Run from another folder, a name without a folder lands beside the document,
# and the folder the run starts in is no document's folder: a start-up file
# there is refused unless the command line names the folder.
mkdir -p "$tmp/caller/.config/autostart"
printf '$Export %s x\nx = 3\n' "'here.csv'" > "$tmp/work/doc/here.txt"
(cd "$tmp/caller" && "$cli" solve "$tmp/work/doc/here.txt" > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && [ -s "$tmp/work/doc/here.csv" ] && [ ! -e "$tmp/caller/here.csv" ] \
  && ok "zor-cli solve: a name without a folder lands beside the document" \
  || bad "relative name: status $st ($(cat "$tmp/err"))"
printf 'echo hello\n' > "$tmp/caller/.bashrc"
printf 's$ = %s\n$Export /A /Q /N %s s$\n$Export /Q /N %s s$\nx = 1\n' "'touch X'" \
  "'$tmp/caller/.bashrc'" "'$tmp/caller/.config/autostart/x.desktop'" > "$tmp/work/doc/home.txt"
for how in "solve ../work/doc/home.txt" "solve $tmp/work/doc/home.txt"; do
  (cd "$tmp/caller" && "$cli" $how > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 1 ] && [ "$(cat "$tmp/caller/.bashrc")" = "echo hello" ] && [ ! -e "$tmp/caller/.config/autostart/x.desktop" ] \
    && grep -q "was not written" "$tmp/err" && ok "zor-cli $how from another folder: the current folder is refused" \
    || bad "zor-cli $how: status $st ($(cat "$tmp/err"))"
done
(cd "$tmp/caller" && "$cli" solve --allow-write . ../work/doc/home.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && grep -q "touch X" "$tmp/caller/.bashrc" && [ -e "$tmp/caller/.config/autostart/x.desktop" ] \
  && ok "zor-cli solve --allow-write . allows the current folder" || bad "--allow-write .: status $st ($(cat "$tmp/err"))"
printf 'echo hello\n' > "$tmp/caller/.bashrc"; rm -f "$tmp/caller/.config/autostart/x.desktop"

# A FIFO named as the export target stays a FIFO, and the run fails.
mkfifo "$tmp/work/doc/pipe.csv"
printf '$Export %s x\nx = 1\n' "'pipe.csv'" > "$tmp/work/doc/fifo.txt"
(cd "$tmp/work/doc" && timeout 60 "$cli" solve fifo.txt > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && [ -p "$tmp/work/doc/pipe.csv" ] && ok "a FIFO export target is refused" \
  || bad "FIFO target: status $st ($(cat "$tmp/err"))"

# A name that differs only in letter case from a file beside it is another
# file: convert and $Export write the name given and leave the other as it
# was.
mkdir -p "$tmp/work/case"
printf 'keep\n' > "$tmp/work/case/r.txt"; printf 'keep\n' > "$tmp/work/case/out.csv"
printf '$Export %s x\nx = 1\n' "'OUT.csv'" > "$tmp/work/case/src.txt"
(cd "$tmp/work/case" && "$cli" convert src.txt R.zor > "$tmp/out" 2> "$tmp/err" \
  && "$cli" convert R.zor R.txt >> "$tmp/out" 2>> "$tmp/err" && "$cli" solve src.txt >> "$tmp/out" 2>> "$tmp/err"); st=$?
for f in r.txt out.csv; do
  [ "$(cat "$tmp/work/case/$f")" = keep ] && ok "a write to a name in another case leaves $f" \
    || bad "$f overwritten by a write to a name in another case (status $st: $(cat "$tmp/err"))"
done
[ -s "$tmp/work/case/R.txt" ] && [ -s "$tmp/work/case/OUT.csv" ] && ok "the names given are written" \
  || bad "names given not written: status $st ($(ls "$tmp/work/case"); $(cat "$tmp/err"))"

if [ -z "$zor" ] || [ ! -x "$zor" ]; then echo "zor was not built (ZOR_GUI off): batch switches skipped"
else
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR= timeout 120 "$zor" "$@"; }
  # zor DOC /SOLVE
  (cd "$tmp/work" && run doc/attack.txt /SOLVE > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 1 ] && victim_intact && grep -q "was not written" "$tmp/err" \
    && ok "/SOLVE: a write outside is refused, status 1" || bad "/SOLVE: status $st ($(cat "$tmp/err"))"
  (cd "$tmp/work" && run doc/attack.txt /SOLVE "/ALLOWWRITE=$tmp/victim" > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 0 ] && grep -q "touch X" "$tmp/victim/.bashrc" \
    && ok "/SOLVE /ALLOWWRITE=DIR allows it" || bad "/SOLVE /ALLOWWRITE: status $st ($(cat "$tmp/err"))"
  cp "$tmp/bashrc.orig" "$tmp/victim/.bashrc"
  # zor DOC /SOLVE from another folder: the current folder is refused too,
  # and a name without a folder lands beside the document.
  (cd "$tmp/caller" && run ../work/doc/home.txt /SOLVE > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 1 ] && [ "$(cat "$tmp/caller/.bashrc")" = "echo hello" ] && [ ! -e "$tmp/caller/.config/autostart/x.desktop" ] \
    && ok "/SOLVE from another folder: the current folder is refused" || bad "/SOLVE current folder: status $st ($(cat "$tmp/err"))"
  rm -f "$tmp/work/doc/here.csv"
  (cd "$tmp/caller" && run ../work/doc/here.txt /SOLVE > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 0 ] && [ -s "$tmp/work/doc/here.csv" ] && [ ! -e "$tmp/caller/here.csv" ] \
    && ok "/SOLVE: a name without a folder lands beside the document" || bad "/SOLVE relative name: status $st ($(cat "$tmp/err"))"
  (cd "$tmp/caller" && run ../work/doc/home.txt /SOLVE /ALLOWWRITE=. > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 0 ] && grep -q "touch X" "$tmp/caller/.bashrc" \
    && ok "/SOLVE /ALLOWWRITE=. allows the current folder" || bad "/SOLVE /ALLOWWRITE=.: status $st ($(cat "$tmp/err"))"
  # zor /SOLVEIW_ZOR: the equations file of the current folder.
  mkdir -p "$tmp/work/iw"
  cp "$tmp/work/doc/attack.txt" "$tmp/work/iw/IW_ZOR_Eqns.txt"
  (cd "$tmp/work/iw" && run /SOLVEIW_ZOR > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 1 ] && victim_intact && [ -s "$tmp/work/iw/IW_ZOR_Solution.csv" ] \
    && ! grep -q "^x=" "$tmp/work/iw/IW_ZOR_Solution.csv" \
    && grep -q "was not written" "$tmp/work/iw/IW_ZOR_Solution.csv" \
    && ok "/SOLVEIW_ZOR: refused, status 1, a message in place of the solution" \
    || bad "/SOLVEIW_ZOR: status $st ($(cat "$tmp/err"); $(cat "$tmp/work/iw/IW_ZOR_Solution.csv" 2>/dev/null))"
  (cd "$tmp/work/iw" && run /ALLOWWRITE "$tmp/victim" /SOLVEIW_ZOR > "$tmp/out" 2> "$tmp/err"); st=$?
  [ $st -eq 0 ] && grep -q "touch X" "$tmp/victim/.bashrc" \
    && ok "/SOLVEIW_ZOR with /ALLOWWRITE DIR allows it" || bad "/SOLVEIW_ZOR /ALLOWWRITE: status $st ($(cat "$tmp/err"))"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
