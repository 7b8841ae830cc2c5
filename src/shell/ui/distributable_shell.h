// The main window's side of distributable programs: the Make Distributable
// Program command, and in a running distributable program the documents
// menu, the Help-menu items, the disabled Options menu, the hidden tool bar,
// the caption and the Equations window's visibility and read-only rules.
//
// How to use it (the windowed program, after the child windows exist):
//   InstallDistributableUi(&frame);
//   if (DistributableMode) { OpenStartupDistributableDocument(args); AfterDistributableDocument(&frame);
//                            ShowStartupMessage(&frame); }
#pragma once
#include <QByteArray>

class QWidget;

namespace zor {

class MainFrame;
class TEquationForm;

void InstallDistributableUi(MainFrame* frame);
// After a stored document was read: the Help items, the menus its flags
// allow, the Equations window's state, the caption.
void AfterDistributableDocument(MainFrame* frame);
// Opens a stored document from the documents menu.
void OpenStoredDocument(MainFrame* frame, int slot);
// The windows as the program starts, after its first document: the
// Equations window fitted to the main window, shown and given the keys,
// unless a distributable program's document opens in its Diagram window,
// which then stays in front.
void ShowStartupWindows(MainFrame* frame, TEquationForm* equations);

// The stored start-up message or picture (nothing for kind 0).
void ShowStartupMessage(QWidget* parent);
// The bytes of the start-up picture in the program file (empty when none).
QByteArray StartupPictureBytes();
// The help file of the open stored document; a missing one gives message 374.
void ShowDistributableHelp();

}  // namespace zor
