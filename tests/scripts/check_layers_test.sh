#!/usr/bin/env bash
# The layer-order check: clean on the repository, clean on a scratch tree
# that keeps the order, and failing on each kind of upward include (an engine
# folder including a later one, a view including a later engine folder or a
# later folder's views, an engine folder including a view) and on include
# cycles of folders inside a layer and of files.
set -euo pipefail
root=$1
check="$root/scripts/check-layers"
"$check" "$root" >/dev/null || { echo "the repository has upward includes:"; "$check" "$root"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/core/ui" "$tmp/src/core/sub" "$tmp/src/equations/ui"
cat > "$tmp/src/LAYERS.md" <<'TABLE'
| order | folder | what it holds |
|---|---|---|
| 1 | `core` | the data model |
| 2 | `equations` | the compiler |
TABLE
printf '#pragma once\n' > "$tmp/src/core/model.h"
printf '#pragma once\n' > "$tmp/src/equations/compiler.h"
printf '#pragma once\n' > "$tmp/src/equations/ui/panel.h"
printf '#include "core/model.h"\n' > "$tmp/src/equations/compiler.cpp"
printf '#pragma once\n#include "core/model.h"\n' > "$tmp/src/core/ui/view.h"
# A view includes its own layer, lower layers and lower layers' views;
# tests include anything.
printf '#include "core/model.h"\n#include "core/ui/view.h"\n' > "$tmp/src/core/ui/view.cpp"
printf '#include "core/ui/view.h"\n#include "equations/compiler.h"\n' > "$tmp/src/equations/ui/panel.cpp"
printf '#include "equations/ui/panel.h"\n' > "$tmp/src/core/model_test.cpp"
# A subfolder may include its parent folder, and files include in one direction.
printf '#pragma once\n#include "core/model.h"\n' > "$tmp/src/core/sub/part.h"
printf '#pragma once\n#include "core/model.h"\n' > "$tmp/src/core/other.h"
printf '#include "core/other.h"\n' > "$tmp/src/core/tool.cpp"
"$check" "$tmp" >/dev/null || { echo "a clean scratch tree was refused"; "$check" "$tmp"; exit 1; }

# expect FILE LINE-TEXT REPORT: writing LINE-TEXT into FILE must be reported.
expect() {
  local file=$1 text=$2 report=$3 saved
  saved=$(cat "$tmp/src/$file")
  printf '%s\n' "$text" >> "$tmp/src/$file"
  if out=$("$check" "$tmp"); then
    echo "not reported: $text in $file"; exit 1
  fi
  grep -qF "$report" <<<"$out" || { echo "unexpected report for $file: $out"; exit 1; }
  printf '%s\n' "$saved" > "$tmp/src/$file"
}
expect core/model.h '#include "equations/compiler.h"' 'src/core/model.h:2: core includes equations'
expect core/ui/view.cpp '#include "equations/compiler.h"' 'src/core/ui/view.cpp:3: core/ui includes equations'
expect core/ui/view.cpp '#include "equations/ui/panel.h"' 'src/core/ui/view.cpp:3: core/ui includes equations/ui'
expect equations/compiler.cpp '#include "core/ui/view.h"' 'src/equations/compiler.cpp:2: equations includes a view'
expect core/tool.cpp '#include "core/sub/part.h"' 'folder include cycle: core -> core/sub -> core'
expect core/model.h '#include "core/other.h"' 'file include cycle: core/model.h -> core/other.h -> core/model.h'
"$check" "$tmp" >/dev/null || { echo "the scratch tree was not restored"; "$check" "$tmp"; exit 1; }
echo "ok"
