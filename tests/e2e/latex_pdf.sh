#!/usr/bin/env bash
# pdflatex compiles what the LaTeX writer makes of worked examples (the
# preamble and the Equations section of examples/rankine.txt,
# examples/routines.txt and a text calling every property function).
# Skipped when pdflatex is not installed.
# usage: latex_pdf.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
if ! command -v pdflatex >/dev/null 2>&1; then
  echo "skipped: pdflatex is not installed"
  exit 0
fi
tests="$(dirname "$cli")/zor_reports_tests"
if [ ! -x "$tests" ]; then
  echo "FAIL: $tests is not built"
  exit 1
fi
ZOR_E2E=1 "$tests" --gtest_filter='*LatexPdf*'
