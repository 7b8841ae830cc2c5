#!/usr/bin/env bash
# The folder-order check: clean on the repository, and failing on a scratch
# tree where a lower folder includes a higher one.
set -euo pipefail
root=$1
check="$root/scripts/check-layers"
"$check" "$root" >/dev/null || { echo "the repository has upward includes:"; "$check" "$root"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/core" "$tmp/src/equations" "$tmp/src/core/ui"
printf '#pragma once\n' > "$tmp/src/equations/compiler.h"
printf '#include "core/model.h"\n' > "$tmp/src/equations/compiler.cpp"
printf '#pragma once\n' > "$tmp/src/core/model.h"
# Views and tests may include anything.
printf '#include "equations/compiler.h"\n' > "$tmp/src/core/ui/view.cpp"
printf '#include "equations/compiler.h"\n' > "$tmp/src/core/model_test.cpp"
"$check" "$tmp" >/dev/null || { echo "a clean scratch tree was refused"; "$check" "$tmp"; exit 1; }

printf '#include "equations/compiler.h"\n' > "$tmp/src/core/model.cpp"
if out=$("$check" "$tmp"); then
  echo "an upward include was not reported"; exit 1
fi
grep -q 'src/core/model.cpp:1: core includes equations' <<<"$out" || { echo "unexpected report: $out"; exit 1; }
echo "ok"
