// The choices of the LaTeX report dialog that carry from one report to the
// next, and their file ZOR_TEX.ini: 15 lines of text in the user's folder,
// written by Create and read when the dialog opens.
//
// How to use it:
//   LatexSettings s;                                  // the dialog's defaults
//   std::string message;
//   LoadLatexSettings(s, &message);                   // false: file missing or stopped early
//   ... the user changes s ...
//   SaveLatexSettings(s, chosenSolutionTabs);         // into the user folder
#pragma once
#include <string>
#include <vector>

namespace zor {

struct LatexSettings {
  std::string pdfLatexExe = "pdflatex";  // on the PATH unless a folder is given
  std::string fileName = "ZORLatex.tex";
  std::string title;
  std::string diagramWidth = "5.0", diagramUnit = "in";
  bool equations = true, lineNumbers = true, onePerLine = true, commentsSeparate = false, leftJustify = true;
  int solutionColumns = 2;                                   // 1..8
  int arrayColumns = 8, parametricColumns = 8, lookupColumns = 8, integralColumns = 8;  // 1..20
  std::string plotWidth = "5.0", plotUnit = "in";
  int fontSize = 10;  // 10..12
  bool color = false, pageNumbers = true;
  int jpegQuality = 75;  // 1..99
  std::string marginUnit = "in";
  std::string textWidth = "6.5", textHeight = "9", leftMargin = "1.0", topMargin = "1.0";
  bool landscape = false;
  bool createPdf = true, showPdf = true, deleteWorkFiles = true;
};

// The 15 lines of the settings file.
std::vector<std::string> LatexSettingsLines(const LatexSettings& s, int solutionTabs);

// What reading the lines found.
struct LatexSettingsRead {
  int linesRead = 0;       // lines taken (15 when complete)
  bool complete = false;
  bool titleTaken = false;  // line 3 named the file in the box, so line 4 became the title
  std::string message;     // why reading stopped, "" when complete
  // Settings whose number was past any value they take: the default was kept.
  std::vector<std::string> warnings;
};
// Sets s from the lines: the title only when line 3 equals s.fileName (the
// file-name box as the dialog opened). A missing line or a line without the
// number it must hold stops the reading there; what was read stays.
LatexSettingsRead ReadLatexSettingsLines(const std::vector<std::string>& lines, LatexSettings& s);

// ZOR_TEX.ini in the user folder ("" when there is none).
std::string LatexSettingsPath();
// The file to read: the one in the user folder, else the one shipped in the
// program folder; "" when neither exists.
std::string LatexSettingsFileToRead();
// Reads the settings file when there is one. False when there is none, or
// when its reading stopped early (message then says why); message also
// names the settings that kept their defaults.
bool LoadLatexSettings(LatexSettings& s, std::string* message = nullptr);
// Writes the settings into the user folder (code page 1252, CR LF); false
// when it cannot be written.
bool SaveLatexSettings(const LatexSettings& s, int solutionTabs);

}  // namespace zor
