#!/usr/bin/env bash
# PRINT DIAG in a console macro run draws the Diagram as the window prints
# it: a checked check box, a radio group with its chosen button, the slider
# of an input and a rich-text block with its live value, each at its place
# and size. A green square over the Diagram's (10, 10)-(40, 40) tells where
# the Diagram lies on the page and at what scale.
# usage: diagram_print.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
src="$2"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home"
for tool in pdftotext pdftoppm python3; do
  if ! command -v $tool >/dev/null; then echo "$tool is not installed"; exit 0; fi
done

cp "$src/tests/e2e/data/diagram_controls.zor" "$tmp/d.zor"
printf 'SOLVE\nPRINT DIAG\n' > "$tmp/p.zmf"
(cd "$tmp" && timeout 120 "$cli" macro --print-pdf "$tmp/d.pdf" p.zmf d.zor) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "SOLVE and PRINT DIAG run" || bad "status $st: $(cat "$tmp/err")"
if [ ! -s "$tmp/d.pdf" ]; then
  bad "no PDF written"
  echo "$pass passed, $fail failed"; exit 1
fi
pdftotext -bbox "$tmp/d.pdf" "$tmp/words.html" 2>/dev/null
pdftoppm -r 96 -f 1 -l 1 -singlefile "$tmp/d.pdf" "$tmp/page" 2>/dev/null

# Each check prints "ok NAME" or "FAIL NAME: why".
python3 - "$tmp/words.html" "$tmp/page.ppm" > "$tmp/checks" <<'PY'
import re, sys

words = [(w, float(a), float(b), float(c), float(d)) for a, b, c, d, w in re.findall(
    r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
    open(sys.argv[1], encoding="utf-8").read())]
data = open(sys.argv[2], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4]
px_per_pt = 96 / 72

def rgb(x, y):
    if not (0 <= x < width and 0 <= y < height):
        return (255, 255, 255)
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])

def gray(x, y):
    r, g, b = rgb(x, y)
    return (r * 11 + g * 16 + b * 5) // 32

def green(c):
    return c[1] > 200 and c[0] < 90 and c[2] < 90

def report(name, good, why=""):
    print(("ok " if good else "FAIL ") + name + ("" if good else ": " + why))

# The green square: origin and scale of the Diagram on the page.
xs, ys = [], []
for y in range(height):
    for x in range(0, width):
        if green(rgb(x, y)):
            xs.append(x)
            ys.append(y)
if not xs:
    report("the green square is printed", False, "no green pixels")
    sys.exit(0)
k = (max(xs) - min(xs) + 1) / 30.0
ox, oy = min(xs) - 10 * k, min(ys) - 10 * k
report("the Diagram prints at the screen's size", 0.9 < k < 1.1, "scale %.2f" % k)

def word(text):
    for w in words:
        if w[0] == text:
            return w
    return None

def dark(x0, y0, x1, y1, below=128):
    n = 0
    for y in range(int(y0), int(y1) + 1):
        for x in range(int(x0), int(x1) + 1):
            if gray(x, y) < below and not green(rgb(x, y)):
                n += 1
    return n

# The check box: its mark left of its caption, ticked inside.
w = word("Insulated")
report("the check box's caption prints", w is not None, "no word Insulated")
if w:
    left, mid = w[1] * px_per_pt, (w[2] + w[4]) / 2 * px_per_pt
    box = (left - 17 * k, mid - 6.5 * k, left - 4 * k, mid + 6.5 * k)
    report("the check box's frame prints", dark(*box) > 20 * k, "%d dark pixels" % dark(*box))
    inner = (box[0] + 3 * k, box[1] + 3 * k, box[2] - 3 * k, box[3] - 3 * k)
    report("the check box is ticked", dark(*inner) > 3 * k, "%d dark pixels inside" % dark(*inner))

# The radio group: its caption and buttons, the chosen one filled.
report("the radio group's caption prints", word("Fluid") is not None, "no word Fluid")
for caption, chosen in (("Water", True), ("Air", False)):
    w = word(caption)
    report("the radio button %s prints" % caption, w is not None, "no word " + caption)
    if not w:
        continue
    cx, cy = w[1] * px_per_pt - 10.5 * k, (w[2] + w[4]) / 2 * px_per_pt
    frame = (cx - 7 * k, cy - 7 * k, cx + 7 * k, cy + 7 * k)
    report("the radio button %s has its circle" % caption, dark(*frame) > 15 * k, "%d dark pixels" % dark(*frame))
    centre = dark(cx - 1, cy - 1, cx + 1, cy + 1)
    report("the radio button %s is %s" % (caption, "chosen" if chosen else "not chosen"),
           (centre >= 5) if chosen else (centre == 0), "%d dark pixels at its centre" % centre)

# The slider below the input at (20, 150): a groove 150 pixels long.
groove = (ox + 20 * k, oy + 160 * k, ox + 170 * k, oy + 200 * k)
n = dark(*groove, below=235)
report("the input's slider prints", n > 150 * k, "%d grey pixels" % n)

# The rich-text block at (20, 230)-(380, 290): its text with the value of Q,
# 5 pixels inside the block and at the size of its 14-point text.
w = word("Heater")
report("the rich text prints", w is not None and word("watts") is not None, "words: %s" % [x[0] for x in words])
report("the rich text shows the value of Q", any(x[0].startswith("600") for x in words), "no 600")
if w:
    left = (w[1] * px_per_pt - ox) / k
    top = (w[2] * px_per_pt - oy) / k
    tall = (w[4] - w[2]) * px_per_pt / k
    report("the rich text starts inside its block", abs(left - 25) < 4 and 230 <= top < 245,
           "at %.1f, %.1f in Diagram pixels" % (left, top))
    report("the rich text is of its size", 12 < tall < 30, "%.1f Diagram pixels tall" % tall)
    ink = dark(ox + 20 * k, oy + 230 * k, ox + 380 * k, oy + 290 * k)
    report("the rich text's ink is in its block", ink > 100, "%d dark pixels" % ink)
PY
while read -r line; do
  case "$line" in
    ok\ *) ok "${line#ok }" ;;
    *) bad "${line#FAIL }" ;;
  esac
done < "$tmp/checks"
[ -s "$tmp/checks" ] || bad "the page could not be checked"

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
