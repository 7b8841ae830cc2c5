#!/usr/bin/env bash
# zor-cli writes a document's files where they are judged to land: a name
# without a folder beside the document whatever folder the run starts in,
# never through a chain of links to somewhere else nor a hard link, never by
# reading; and a quoted export name is a name, whatever "/" and capitals it
# holds.
# usage: write_gateway.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/dl/sub" "$tmp/victim"
printf 'echo hello\n' > "$tmp/home/.bashrc"
printf 'keep\nthis\n' > "$tmp/victim/data.txt"

# A routine's PRINT of a name without a folder, the run started in the home
# folder: the lines land beside the document, the home folder's file stays.
cat > "$tmp/dl/doc.txt" <<'EOF'
FUNCTION f(x)
  s$ := CONCAT$('touch X', CHR$(10))
  PRINT/A '.bashrc' s$
  f := x
END
y = f(2)
EOF
(cd "$tmp/home" && "$cli" solve ../dl/doc.txt > /dev/null 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && [ "$(cat "$tmp/home/.bashrc")" = "echo hello" ] && grep -q "touch X" "$tmp/dl/.bashrc" \
  && ok "routine PRINT from the home folder writes beside the document" \
  || bad "routine PRINT from home: status $st ($(cat "$tmp/err"))"

# A chain of 40 links from the document's folder to a file outside: followed
# to its end and refused there.
ln -s "$tmp/victim/data.txt" "$tmp/dl/l40"
for i in $(seq 39 -1 1); do ln -s "l$((i + 1))" "$tmp/dl/l$i"; done
printf "FUNCTION f(x)\n  PRINT 'l1' x\n  f := x\nEND\ny = f(2)\n" > "$tmp/dl/chain.txt"
(cd "$tmp/dl" && "$cli" solve chain.txt > /dev/null 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && printf 'keep\nthis\n' | cmp -s - "$tmp/victim/data.txt" && grep -q "was not written" "$tmp/err" \
  && ok "a 40-link chain is judged where it ends" || bad "40 links: status $st ($(cat "$tmp/err"))"

# A hard link in the received folder to a file of the user's: a routine's
# PRINT neither empties nor appends to it (its other name is the user's file).
printf 'keep\nthis\n' > "$tmp/home/thesis.txt"
ln "$tmp/home/thesis.txt" "$tmp/dl/prt.txt"
printf "FUNCTION f(x)\n  PRINT 'prt.txt' x\n  f := x\nEND\ny = f(2)\n" > "$tmp/dl/hard.txt"
(cd "$tmp/dl" && "$cli" solve hard.txt > /dev/null 2> "$tmp/err")
printf 'keep\nthis\n' | cmp -s - "$tmp/home/thesis.txt" && ok "a routine's PRINT does not write through a hard link" \
  || bad "PRINT wrote through a hard link: $(cat "$tmp/home/thesis.txt")"

# Reading a lookup file with FIXLFCR leaves the file as it was.
printf 'FIXLFCR\n' > "$tmp/dl/fmt.txt"
printf "\$OpenLookup '%s' /FORMAT='fmt.txt'\nx = 1\n" "$tmp/victim/data.txt" > "$tmp/dl/read.txt"
(cd "$tmp/dl" && "$cli" solve read.txt > /dev/null 2> "$tmp/err")
printf 'keep\nthis\n' | cmp -s - "$tmp/victim/data.txt" && ok "FIXLFCR mends line ends without writing the file" \
  || bad "FIXLFCR rewrote the file it read"

# "/" and a capital inside quotes: the directive's and the macro's exports.
printf "x = 1234.5\n\$Export 'sub/Hold.csv' x\n\$Export 'sub/Data.csv' x\n" > "$tmp/dl/names.txt"
(cd "$tmp/dl" && "$cli" solve names.txt > /dev/null 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && grep -q "1.23450000E+03" "$tmp/dl/sub/Hold.csv" && grep -q "1.23450000E+03" "$tmp/dl/sub/Data.csv" \
  && [ ! -e "$tmp/dl/subold.csv" ] && [ ! -e "$tmp/dl/subata.csv" ] \
  && ok "\$Export 'sub/Hold.csv' writes sub/Hold.csv" || bad "\$Export names: status $st ($(cat "$tmp/err"))"
printf "X = 2\nEXPORT 'sub/Notes.csv' X\n" > "$tmp/dl/notes.zmf"
(cd "$tmp/dl" && "$cli" macro notes.zmf > /dev/null 2> "$tmp/err"); st=$?
[ $st -eq 0 ] && [ -s "$tmp/dl/sub/Notes.csv" ] && [ ! -e "$tmp/dl/subotes.csv" ] \
  && ok "macro EXPORT 'sub/Notes.csv' writes sub/Notes.csv" || bad "macro EXPORT: status $st ($(cat "$tmp/err"))"

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
