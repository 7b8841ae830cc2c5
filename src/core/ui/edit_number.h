// ReadEditNumber: reads a dialog's edit box as a number and checks its range
// (kinds of core/edit_number.h); a rejected entry beeps, takes the focus and
// selects its text, without a message.
#pragma once

class QLineEdit;

namespace zor {

bool ReadEditNumber(QLineEdit* edit, double& value, int kind, double lo, double hi);

}  // namespace zor
