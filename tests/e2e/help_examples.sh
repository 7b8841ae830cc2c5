#!/usr/bin/env bash
# The worked examples of the help pages: every <pre class="example"> block is
# solved by zor-cli and each name=value of the <p class="result"> after it
# must be among the lines it prints, so the pages cannot drift from the
# program.
# usage: help_examples.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"; src="$2"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
unescape() { sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g'; }
for page in "$src"/data/Help/*.htm; do
  # Split the page into example files and their result lines.
  awk -v dir="$tmp" -v base="$(basename "$page" .htm)" '
    /<pre class="example">/ { n++; inex=1; f=dir "/" base "_" n ".txt"; sub(/.*<pre class="example">/, ""); }
    inex && /<\/pre>/ { sub(/<\/pre>.*/, ""); if (length($0)) print > f; close(f); inex=0; next }
    inex { print > f; next }
    /<p class="result">/ && n { r=dir "/" base "_" n ".expect"; line=$0; gsub(/<\/?code>/, "\n", line); print line > r; close(r) }
  ' "$page"
done
for ex in "$tmp"/*.txt; do
  [ -e "$ex" ] || continue
  name=$(basename "$ex" .txt)
  unescape < "$ex" > "$ex.eq"
  out=$(HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve "$ex.eq" 2>&1)
  if [ ! -s "$tmp/$name.expect" ]; then fail=$((fail+1)); echo "FAIL $name: no stated result"; continue; fi
  ok=1
  while IFS= read -r want; do
    case "$want" in *=*) ;; *) continue ;; esac
    want=$(printf '%s' "$want" | unescape)
    printf '%s\n' "$out" | grep -qxF -- "$want" || { ok=0; echo "FAIL $name: wants $want, got: $(printf '%s' "$out" | tr '\n' ' ')"; }
  done < <(grep -v '^<p\|</p>$\|^Result: *$' "$tmp/$name.expect")
  if [ $ok = 1 ]; then pass=$((pass+1)); echo "ok $name"; else fail=$((fail+1)); fi
done
echo "$pass passed, $fail failed"
[ "$pass" -gt 0 ] && [ "$fail" -eq 0 ]
