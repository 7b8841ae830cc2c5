// The program's icons: SVG drawings in the icons folder of the program
// folder (one file per tool-bar command, named by its command id, and
// zor.svg for the program and its windows), drawn sharp at 16, 24, 32 and
// 48 pixels, each with a greyed disabled form.
//
// How to use it:
//   action->setIcon(CommandIcon("Solve"));        // null when there is none
//   QApplication::setWindowIcon(ProgramIcon());
#pragma once
#include <QIcon>
#include <QString>
#include <string>

namespace zor {

inline constexpr char kIconFolderName[] = "icons";

// The SVG file of a command's icon, "" when there is none.
QString CommandIconFile(const std::string& commandId);
// The icon of a command (null when its file is missing or no valid SVG).
QIcon CommandIcon(const std::string& commandId);
// ZOR's own icon (the program, its main window and its child windows).
QIcon ProgramIcon();
// An SVG file as an icon with normal and disabled pixmaps at the tool-bar
// sizes; null when the file is no valid SVG.
QIcon SvgIcon(const QString& file);

}  // namespace zor
