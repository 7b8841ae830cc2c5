/*
 * Hands the box's text and limits to the text reader, and only on rejection beeps and puts the
 * user back on the entry.
 */
#include "core/ui/edit_number.h"

#include <QLineEdit>

#include "core/edit_number.h"
#include "core/errors.h"
#include "core/options.h"

namespace zor {

bool ReadEditNumber(QLineEdit* edit, double& value, int kind, double lo, double hi) {
  const bool ok = ReadEditNumberText(edit->text().toStdString(), kind, lo, hi, value);
  if (!ok) {
    PlaySound(FormatInfo().Sounds[0]);
    edit->setFocus();
    edit->selectAll();
  }
  return ok;
}

}  // namespace zor
