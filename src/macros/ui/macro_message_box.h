// The program's macro screen: the MESSAGEDIALOG box ("Message from Macro",
// up to three buttons in fixed places, web addresses in the text open in the
// system's browser), pending events between statements and PAUSE's waits.
//
// How to use it (the windowed program, once its main window exists):
//   InstallMacroScreen(&frame);
#pragma once
#include <array>
#include <string>

class QWidget;

namespace zor {

void InstallMacroScreen(QWidget* parent);

// Shows the box modally; answers 1, 2 or 3 for the first, second or third
// caption (the close key answers 2).
int ShowMacroMessageBox(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions);

}  // namespace zor
