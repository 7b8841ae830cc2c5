#!/usr/bin/env bash
# The plain-text check: clean on the repository, and failing on each way a
# view could show a text as markup (a QLabel made directly, a tooltip set
# directly, a label switched to markup, a form row labelled with a document's
# text, a Qt dialog's label left guessing); comments and tests are not read.
set -euo pipefail
root=$1
check="$root/scripts/check-plain-text"
"$check" "$root" >/dev/null || { echo "the repository shows text as markup:"; "$check" "$root"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/tables/ui"
good='auto* l = new TextLabel(Q(t.Name));
SetTextToolTip(tabs_, Q(t.Description));
form->addRow("Name", edit);
// new QLabel(name) in a comment
d.setLabelText(prompt);
ShowLabelsAsWritten(&d);'
printf '%s\n' "$good" > "$tmp/src/tables/ui/view.cpp"
printf 'auto* l = new QLabel(Q(name));\n' > "$tmp/src/tables/ui/view_test.cpp"
"$check" "$tmp" >/dev/null || { echo "the check refused sound views:"; "$check" "$tmp"; exit 1; }

fails=0
while IFS= read -r bad; do
  printf '%s\n%s\n' "$good" "$bad" > "$tmp/src/tables/ui/view.cpp"
  if "$check" "$tmp" >/dev/null; then echo "not caught: $bad"; fails=1; fi
done <<'CASES'
auto* l = new QLabel(Q(t.Name), this);
label_ = new QLabel;
QLabel caption(Q(t.Name));
auto l = std::make_unique<QLabel>();
tabs_->setToolTip(Q(t.Description));
tabs_->setTabToolTip(i, Q(t.Description));
setToolTip(Q(hint));
QToolTip::showText(pos, Q(hint), this);
label_->setTextFormat(Qt::RichText);
label_->setTextFormat(Qt::AutoText);
form->addRow(Q(column.Units), edit);
dialog.setLabelText(Q(prompt));
CASES
exit $fails
