// Asking the user for one line of text (a label, a name): the proposed text
// goes in and the answer comes out. The windowed program installs a dialog;
// the headless default answers OK with the proposed text, so that macro runs
// and tests never wait. Tests install their own to script the answers.
#pragma once
#include <string>

namespace zor {

class TextQueryHost {
 public:
  virtual ~TextQueryHost() = default;
  // True for OK (text holds the answer), false for Cancel.
  virtual bool AskText(const std::string& /*caption*/, const std::string& /*prompt*/, std::string& /*text*/) {
    return true;
  }
};

// The installed host; never null (the headless default until replaced).
TextQueryHost& TextQueries();
// nullptr restores the headless default.
void InstallTextQueryHost(TextQueryHost* h);

}  // namespace zor
