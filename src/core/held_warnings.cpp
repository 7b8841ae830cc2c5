/*
 * Each constructor saves the installed warning host and puts its own in place; the destructor
 * restores it, so nested scopes must end in reverse order.
 */
#include "core/held_warnings.h"

namespace zor {

HeldWarnings::HeldWarnings() : outer_(&Warnings()) { InstallWarningHost(&sink_); }
HeldWarnings::~HeldWarnings() { InstallWarningHost(outer_); }

CountedWarnings::CountedWarnings() : outer_(&Warnings()) { InstallWarningHost(this); }
CountedWarnings::~CountedWarnings() { InstallWarningHost(outer_); }
void CountedWarnings::AddWarning(const std::string& text) {
  ++count_;
  outer_->AddWarning(text);
}

}  // namespace zor
