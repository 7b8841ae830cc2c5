// Test support: an alert host that keeps every message shown, for tests that
// look for what the user was told while libraries load and compile.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/host.h"

namespace zor::testing_support {

class RecordingAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  // Whether a message shown holds `part`.
  bool Saw(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  // Every message shown, a line each (for a failing test's output).
  std::string All() const {
    std::string s;
    for (const std::string& t : texts) s += t + "\n";
    return s;
  }
  std::vector<std::string> texts;
};

}  // namespace zor::testing_support
