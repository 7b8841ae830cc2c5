#!/usr/bin/env bash
# Every built-in function of the function tables, every directive and every
# macro command of the manual appears in a worked example that
# help_examples.sh runs (an example, macro, file or command block), except
# those that cannot run in the console program, named below with the reason.
# usage: help_coverage.sh ZOR_CLI SOURCE_DIR
set -u
python3 - "$2/data/Help" <<'PY'
import glob, html, re, sys
help_dir = sys.argv[1]
# Not run in the console: the Diagram window's functions need the window;
# the economic functions and Interpolate2DM come from a library that is not
# shipped; the label form n: is shown by the labels of the flow example.
exempt = {"DIAGRAMWIDTH#", "DIAGRAMHEIGHT#", "LOOP#", "PIXELSPERINCH#", "P_1F", "P_2F", "PWF",
          "INTERPOLATE2DM", "N:"}
blocks = ""
for page in glob.glob(help_dir + "/*.htm"):
    text = open(page, encoding="utf-8").read()
    for m in re.finditer(r'<pre class="(?:example|macro|file|command)"[^>]*>(.*?)</pre>', text, re.S):
        blocks += html.unescape(m.group(1)).upper() + "\n"
def shown(name):
    return re.search(r"(?<![A-Z0-9_$#])" + re.escape(name) + r"(?![A-Z0-9_])", blocks)
missing = []
for line in open(help_dir + "/builtin_functions.htm", encoding="utf-8"):
    m = re.match(r"<tr><td>([^<]+)</td>", line)
    if m:
        missing.append(m.group(1).strip().upper())
for page in ("directives.htm", "macro_commands.htm"):
    for form in re.findall(r"<tr><td><code>([^<]*)</code>", open(help_dir + "/" + page, encoding="utf-8").read()):
        missing.append(re.split(r"[ (\[=]", html.unescape(form).strip())[0].upper())
missing = [n for n in missing if n and n not in exempt and not shown(n)]
for n in missing:
    print("FAIL no worked example runs " + n)
print("%d names without a worked example" % len(missing))
sys.exit(1 if missing else 0)
PY
