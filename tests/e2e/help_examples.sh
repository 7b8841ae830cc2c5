#!/usr/bin/env bash
# The worked examples of the help pages, so the pages cannot drift from the
# program:
# - every <pre class="example"> block is solved by zor-cli and each
#   <code>name=value</code> of the <p class="result"> after it must be among
#   the lines it prints;
# - every <pre class="macro"> block is run by zor-cli macro in a scratch
#   folder that holds the page's <pre class="file" title="NAME"> blocks as
#   files NAME; it must end without error, and each <code> of the result after
#   it is checked: <code>FILE</code> must exist, <code>FILE: line</code> must
#   exist and hold that line (blanks around it ignored), <code>name=value</code>
#   must be a line the run printed;
# - every <pre class="command"> block is a list of zor-cli command lines run
#   in turn in a scratch folder holding the page's files; each must end
#   without error (or each with the status its data-status="N" names, when
#   it names one), and each <code> of the result after it must be a line one
#   of them printed.
# usage: help_examples.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; src="$2"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
unescape() { sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g'; }
for page in "$src"/data/Help/*.htm; do
  base="$(basename "$page" .htm)"
  mkdir -p "$tmp/files/$base"
  # Split the page into example, macro and file blocks, and the <code> items
  # of the result after each example or macro.
  awk -v dir="$tmp" -v base="$base" '
    /<pre class="(example|macro|file|command)"/ {
      if ($0 ~ /<pre class="file"/) {
        match($0, /title="[^"]*"/); f=dir "/files/" base "/" substr($0, RSTART+7, RLENGTH-8)
      } else { n++; f=dir "/" base "_" n ($0 ~ /class="macro"/ ? ".zmf" : $0 ~ /class="command"/ ? ".cmd" : ".txt") }
      if (match($0, /data-status="[0-9]+"/)) { st=dir "/" base "_" n ".status"; print substr($0, RSTART+13, RLENGTH-14) > st; close(st) }
      inex=1; sub(/.*<pre[^>]*>/, "")
    }
    inex && /<\/pre>/ { sub(/<\/pre>.*/, ""); if (length($0)) print > f; close(f); inex=0; next }
    inex { print > f; next }
    /<p class="result">/ && n { inres=1; r=dir "/" base "_" n ".expect" }
    inres {
      # A result paragraph may run over several lines, up to its </p>.
      line=$0; sub(/<\/p>.*/, "", line)
      while (match(line, /<code>[^<]*<\/code>/)) { print substr(line, RSTART+6, RLENGTH-13) > r; line=substr(line, RSTART+RLENGTH) }
      if ($0 ~ /<\/p>/) { close(r); inres=0 }
    }
  ' "$page"
done
# The page's files hold their text as the page shows it.
find "$tmp/files" -type f | while IFS= read -r f; do unescape < "$f" > "$f.u" && mv "$f.u" "$f"; done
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
  done < "$tmp/$name.expect"
  if [ $ok = 1 ]; then pass=$((pass+1)); echo "ok $name"; else fail=$((fail+1)); fi
done
for mac in "$tmp"/*.zmf; do
  [ -e "$mac" ] || continue
  name=$(basename "$mac" .zmf)
  run="$tmp/run/$name"; mkdir -p "$run"
  cp -R "$tmp/files/${name%_*}/." "$run/"
  unescape < "$mac" > "$run/example.zmf"
  out=$(cd "$run" && HOME="$run" XDG_CONFIG_HOME="$run" "$cli" macro example.zmf 2>&1)
  rc=$?
  if [ ! -s "$tmp/$name.expect" ]; then fail=$((fail+1)); echo "FAIL $name: no stated result"; continue; fi
  ok=1
  [ $rc = 0 ] || { ok=0; echo "FAIL $name: the macro stopped ($rc): $out"; }
  while IFS= read -r want; do
    want=$(printf '%s' "$want" | unescape)
    case "$want" in
      *": "*) file="${want%%: *}"; line="${want#*: }"
        [ -f "$run/$file" ] && sed -e 's/\r$//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$run/$file" | grep -qxF -- "$line" ||
          { ok=0; echo "FAIL $name: $file should hold the line $line; it holds: $(cat "$run/$file" 2>/dev/null | tr '\n' '|')"; } ;;
      *=*) printf '%s\n' "$out" | grep -qxF -- "$want" || { ok=0; echo "FAIL $name: wants $want, got: $(printf '%s' "$out" | tr '\n' ' ')"; } ;;
      *) [ -e "$run/$want" ] || { ok=0; echo "FAIL $name: wrote no $want (folder: $(ls "$run" | tr '\n' ' '))"; } ;;
    esac
  done < "$tmp/$name.expect"
  if [ $ok = 1 ]; then pass=$((pass+1)); echo "ok $name"; else fail=$((fail+1)); fi
done
for cmds in "$tmp"/*.cmd; do
  [ -e "$cmds" ] || continue
  name=$(basename "$cmds" .cmd)
  run="$tmp/run/$name"; mkdir -p "$run"
  cp -R "$tmp/files/${name%_*}/." "$run/"
  out=""; ok=1; want_status=0
  [ -f "$tmp/$name.status" ] && want_status=$(cat "$tmp/$name.status")
  while IFS= read -r line; do
    line=$(printf '%s' "$line" | unescape)
    case "$line" in "zor-cli "*) ;; *) ok=0; echo "FAIL $name: not a zor-cli command: $line"; continue ;; esac
    # Words as the shell would split them, quotes included, without running a shell.
    mapfile -d '' args < <(printf '%s' "${line#zor-cli }" | xargs printf '%s\0')
    this=$(cd "$run" && HOME="$run" XDG_CONFIG_HOME="$run" "$cli" "${args[@]}" 2>&1); rc=$?
    [ "$rc" = "$want_status" ] || { ok=0; echo "FAIL $name: $line ended with status $rc, not $want_status: $this"; }
    out+="$this"$'\n'
  done < "$cmds"
  if [ ! -s "$tmp/$name.expect" ]; then fail=$((fail+1)); echo "FAIL $name: no stated result"; continue; fi
  while IFS= read -r want; do
    want=$(printf '%s' "$want" | unescape)
    printf '%s' "$out" | grep -qxF -- "$want" || { ok=0; echo "FAIL $name: wants $want, got: $(printf '%s' "$out" | tr '\n' ' ')"; }
  done < "$tmp/$name.expect"
  if [ $ok = 1 ]; then pass=$((pass+1)); echo "ok $name"; else fail=$((fail+1)); fi
done
echo "$pass passed, $fail failed"
[ "$pass" -gt 0 ] && [ "$fail" -eq 0 ]
