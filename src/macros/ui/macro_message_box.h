// The program's macro screen: the MESSAGEDIALOG box ("Message from Macro",
// up to three buttons in fixed places, web addresses in the text shown as
// links that open through OpenLink while the box stays open), pending events
// between statements and PAUSE's waits; with it the Macro window.
//
// How to use it (the windowed program, once its main window exists):
//   InstallMacroScreen(&frame);
#pragma once
#include <array>
#include <string>

#include <QString>

#include "core/ui/gform.h"

class QTextBrowser;
class QWidget;

namespace zor {

void InstallMacroScreen(QWidget* parent);

// The box itself: a read-only text with its links and the three buttons
// (modal results 1, 3 and 2 at the left, middle and right places). The close
// key answers 2.
class TMacroMessage : public TDlgForm {
  Q_OBJECT
 public:
  TMacroMessage(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions);
  QTextBrowser* aMessage = nullptr;
  // A clicked link: handed to OpenLink (web and mail links open, anything
  // else is refused with its message); the box stays open.
  void RichEditURLClick(const QString& target);
};

// The message's HTML: the text escaped, web and mail addresses ("http://...",
// "https://...", "www....", "mailto:...") made links, line ends kept; markup
// in the text is shown as written and never makes a link.
QString MacroMessageHtml(const std::string& text);

// Shows the box modally; answers 1, 2 or 3 for the first, second or third
// caption (the close key answers 2).
int ShowMacroMessageBox(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions);

}  // namespace zor
