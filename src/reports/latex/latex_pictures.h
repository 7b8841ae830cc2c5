// The picture and Report-text sections of the LaTeX report: each chosen plot
// and the Diagram are written as JPEG files beside the .tex file and brought
// in with \includegraphics; the Report window's plain text is translated
// into LaTeX text.
//
// How to use it:
//   std::vector<std::string> pictures;                  // for deletion after the PDF
//   WriteLatexPlots(tex, options, context, pictures);   // the chosen plots
//   std::string diagramJpg = WriteLatexDiagram(tex, options, pictures);
//   WriteLatexReportText(tex, LatexReportPlainText(), context);
#pragma once
#include <string>
#include <vector>

#include "documents/rich_text.h"
#include "reports/latex/latex_sections.h"

namespace zor {

// Picture file names (no folder) for the .tex file: the file part without
// its last four characters, "." made "_", then "_P" + plot number or "_D",
// ".jpg", with every "-", blank and "#" removed.
std::string LatexPlotPictureName(const std::string& latexFileName, int plotNumber);
std::string LatexDiagramPictureName(const std::string& latexFileName);

// Renders the pictures. The default writes plots through the plot picture
// service and has no Diagram renderer; the windowed program installs one
// that draws the Diagram.
class LatexPictureHost {
 public:
  virtual ~LatexPictureHost() = default;
  virtual bool WritePlot(int number, const std::string& path, int quality, bool color, std::string& reason);
  virtual bool WriteDiagram(const std::string& path, int quality, bool color, std::string& reason);
};
LatexPictureHost& LatexPictures();
void InstallLatexPictureHost(LatexPictureHost* host);  // nullptr: the default

// The plot sections: for every plot HoldPrintSelected takes PrintSelected;
// each chosen one gets a heading, its description when it is to be printed,
// and its picture. Picture files written are added to pictures.
void WriteLatexPlots(LatexOut& out, const LatexSectionOptions& o, const LatexContext& cx,
                     std::vector<std::string>& pictures);
// The Diagram picture, centred; answers its file name ("" when it could not
// be written, and then nothing is included).
std::string WriteLatexDiagram(LatexOut& out, const LatexSectionOptions& o, std::vector<std::string>& pictures);

// The Report window's text as lines, each ended by CR LF: its inserted
// values refreshed first, the hidden markers of inserted variables and plots
// removed (what a user typed, "##" included, stays). Its lowered and raised
// runs are held between placeholders and each picture stands as one, in
// the order of pictures.
struct LatexReportContent {
  std::string text;
  std::vector<RichPicture> pictures;
};
LatexReportContent LatexReportRuns();
// The same text without the placeholders.
std::string LatexReportPlainText();
// Writes the Report's pictures that pdflatex reads (PNG, JPEG) into the
// picture folder, adding their names to written; answers a name for each
// picture, "" for one left out.
std::vector<std::string> WriteLatexReportPictures(const std::vector<RichPicture>& pictures,
                                                  const LatexSectionOptions& o, std::vector<std::string>& written);
// The Report section of a text (UTF-8, as LatexReportRuns makes it):
// nothing for an empty text; the n-th picture is pictureFiles[n] at width.
void WriteLatexReportText(LatexOut& out, const std::string& plainText, const LatexContext& cx,
                          const std::vector<std::string>& pictureFiles = {}, const std::string& width = "5.0in");
// The translation of the Report text (UTF-8) into LaTeX text mode (UTF-8).
std::string ReportTextToLatex(const std::string& textUtf8, const LatexContext& cx);

}  // namespace zor
