#!/usr/bin/env bash
# Every section of the help that a message sends the user to exists: a
# message of the message table that names a section ("See 'Finding a Limit of
# Integration' in the on-line help", "the on-line help on Stop Criteria",
# "the online help for SUM") finds a heading of that name on a help page.
# usage: help_sections.sh ZOR_CLI SOURCE_DIR
set -u
python3 - "$2/src/core/messages_table.inc" "$2/data/Help" <<'PY'
import glob, html, re, sys
table, help_dir = sys.argv[1], sys.argv[2]
headings = set()
for page in glob.glob(help_dir + "/*.htm"):
    for h in re.findall(r"<h[1-4][^>]*>(.*?)</h[1-4]>", open(page, encoding="utf-8").read(), re.S):
        headings.add(" ".join(html.unescape(re.sub(r"<[^>]+>", "", h)).split()).lower())
named = []
for line in open(table, encoding="utf-8"):
    m = re.match(r'\{(\d+), "(.*)"\},$', line.strip())
    if not m:
        continue
    msg, text = m.group(1), m.group(2)
    for pattern in (r"[Ss]ee '([^']+)' in the on-?line help",
                    r"on-?line help on ([A-Z][A-Za-z ]+?) for",
                    r"on-?line help for ([A-Z][A-Z0-9$]+) for"):
        for name in re.findall(pattern, text):
            named.append((msg, name))
fails = 0
for msg, name in named:
    want = name.lower()
    # A heading names the section when it is that name, or begins with it
    # (a function's heading may go on: "SUM and PRODUCT ...").
    if not any(h == want or h.startswith(want + " ") for h in headings):
        print("FAIL message %s names the help section '%s', which no page has" % (msg, name))
        fails += 1
    else:
        print("ok message %s: '%s'" % (msg, name))
if not named:
    print("FAIL no message names a help section: the patterns no longer match the table")
    fails += 1
sys.exit(1 if fails else 0)
PY
