#!/usr/bin/env bash
# The PDF manual built beside the programs keeps the links of the help pages:
# a link to another page of the manual jumps to the sheet that begins with
# that page's title, every page linked to is reached, and no link is left
# pointing at a file name or a place the PDF does not hold.
# usage: manual_links.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
pdf="$(dirname "$1")/ZOR_MANUAL.PDF"; help="$2/data/Help"
if [ -z "${3:-}" ]; then echo "the windowed program is not built, nor is the manual: nothing to check"; exit 0; fi
[ -f "$pdf" ] || { echo "FAIL no manual at $pdf"; exit 1; }
python3 - "$pdf" "$help" <<'PY'
import html, re, subprocess, sys, unicodedata
pdf, help_dir = sys.argv[1], sys.argv[2]
data = open(pdf, "rb").read()
objs = {int(m.group(1)): m.group(2) for m in re.finditer(rb"(?s)(\d+) 0 obj(.*?)endobj", data)}
kids = []
for body in objs.values():
    if b"/Type /Pages" in body:
        kids = [int(k) for k in re.findall(rb"(\d+) 0 R", re.search(rb"(?s)/Kids\s*\[(.*?)\]", body).group(1))]
sheet_of = {obj: i + 1 for i, obj in enumerate(kids)}
# The pages of the manual (the index and the pages it links to) and their titles.
index = open(help_dir + "/index.htm", encoding="utf-8").read()
pages = ["index.htm"] + [p for p in dict.fromkeys(re.findall(r'href="([^"#:/]+\.htm)"', index)) if p != "index.htm"]
def text(p):
    return open(help_dir + "/" + p, encoding="utf-8").read()
def norm(t):
    # As pdftotext gives it back: ligatures split, lines joined.
    return " ".join(unicodedata.normalize("NFKC", t).split())
titles = {p: norm(html.unescape(re.search(r"<h1>(.*?)</h1>", text(p), re.S).group(1))) for p in pages}
linked = {t for p in pages for t in re.findall(r'href="([^"#:]+\.htm)"', text(p)) if t in pages}
fails, jumps = [], set()
for n, body in objs.items():
    if b"/Subtype /Link" not in body:
        continue
    uri = re.search(rb"/URI\s*\((.*?)\)", body)
    if uri and not uri.group(1).lower().startswith((b"http:", b"https:")):
        fails.append("link %d leads to %s, which the PDF does not hold" % (n, uri.group(1).decode("latin-1")))
    dest = re.search(rb"/Dest\s*\[\s*(\d+) 0 R", body)
    if dest:
        sheet = sheet_of.get(int(dest.group(1)))
        if sheet is None:
            fails.append("link %d jumps to object %s, which is no sheet" % (n, dest.group(1).decode()))
        else:
            jumps.add(sheet)
starts = {}
for sheet in sorted(jumps):
    out = subprocess.run(["pdftotext", "-f", str(sheet), "-l", str(sheet), pdf, "-"],
                         capture_output=True, text=True).stdout
    starts[sheet] = norm(out)[:200]
reached = {p for p in pages if any(start.startswith(titles[p]) for start in starts.values())}
for sheet, start in starts.items():
    if not any(start.startswith(t) for t in titles.values()):
        fails.append("a link jumps to sheet %d, which begins with %r, no page's title" % (sheet, start[:60]))
for p in sorted(linked - reached):
    fails.append("no link jumps to the sheet of %s (%s)" % (p, titles[p]))
for f in fails:
    print("FAIL " + f)
print("%d passed, %d failed" % (len(reached), len(fails)))
sys.exit(1 if fails or not reached else 0)
PY
