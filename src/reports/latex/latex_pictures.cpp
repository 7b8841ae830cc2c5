#include "reports/latex/latex_pictures.h"

#include <algorithm>

#include "core/binio.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "plots/model/hot_wire.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "reports/report_model.h"

namespace zor {

namespace {

std::string PictureBase(const std::string& latexFileName) {
  std::string base = FileNamePart(latexFileName);
  base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
  std::replace(base.begin(), base.end(), '.', '_');
  return base;
}

std::string CleanPictureName(std::string name) {
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '-' || c == ' ' || c == '#'; }),
             name.end());
  // The name stands in \includegraphics{} and names a file in the folder:
  // any other character that is not a letter, a digit, "_" or "." (TeX's
  // special characters, a folder separator, letters of several bytes)
  // becomes "_".
  for (char& c : name)
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != '.') c = '_';
  return name;
}

std::string PictureFolder(const LatexSectionOptions& o) {
  return o.pictureFolder.empty() ? FolderPart(o.latexFileName) : o.pictureFolder;
}

LatexPictureHost g_defaultPictures;
// The renderer in use: the windowed program replaces the default once.
LatexPictureHost* g_pictures = &g_defaultPictures;

}  // namespace

std::string LatexPlotPictureName(const std::string& latexFileName, int plotNumber) {
  return CleanPictureName(PictureBase(latexFileName) + "_P" + std::to_string(plotNumber) + ".jpg");
}

std::string LatexDiagramPictureName(const std::string& latexFileName) {
  return CleanPictureName(PictureBase(latexFileName) + "_D.jpg");
}

bool LatexPictureHost::WritePlot(int number, const std::string& path, int quality, bool color, std::string& reason) {
  FormatInfoRec& fi = FormatInfo();
  const bool heldColor = fi.CopyPlotInColor;
  const int16_t heldRes = fi.PlotCopyRes;
  fi.CopyPlotInColor = color;
  fi.PlotCopyRes = 3;
  const bool ok = WritePlotTabPicture(number, path, 3, quality, reason);
  fi.CopyPlotInColor = heldColor;
  fi.PlotCopyRes = heldRes;
  return ok;
}

bool LatexPictureHost::WriteDiagram(const std::string&, int, bool, std::string& reason) {
  reason = "no Diagram renderer is installed";
  return false;
}

LatexPictureHost& LatexPictures() { return *g_pictures; }
void InstallLatexPictureHost(LatexPictureHost* host) { g_pictures = host != nullptr ? host : &g_defaultPictures; }

void WriteLatexPlots(LatexOut& out, const LatexSectionOptions& o, const LatexContext& cx,
                     std::vector<std::string>& pictures) {
  PlotList& list = Plots();
  if (list.Count() == 0) return;
  const std::string folder = PictureFolder(o);
  for (int n = 1; n <= list.Count(); ++n) {
    PlotTab* tab = list.Tab(n);
    if (tab == nullptr) continue;
    tab->Settings.HoldPrintSelected = tab->Settings.PrintSelected;
    if (!tab->Settings.PrintSelected) continue;
    // Curves that follow their tables are brought up to date first, as the
    // Plot window does before it draws.
    RefreshHotWiredCurves(*tab);
    const std::string name = LatexPlotPictureName(o.latexFileName, n);
    std::string reason;
    const bool written = LatexPictures().WritePlot(n, JoinPath(folder, name), o.jpegQuality, o.color, reason);
    if (written) pictures.push_back(name);
    const std::string caption = PlotTabCaption(list, n);  // UTF-8
    out.WriteLine("\\subsection*{Plot Window " + std::to_string(n) + ":" + LatexHeadingText(" " + caption, cx) + "}");
    if (tab->Settings.PrintDescription && !tab->Settings.Description.empty()) {
      out.WriteLine(LatexDescriptionText(tab->Settings.Description, true));
      out.WriteLine("\\newline");
    }
    if (written)
      out.WriteLine("{\\centerline{\\includegraphics[width=" + o.plotWidth + o.plotUnit + ",keepaspectratio]{" + name +
                         "}}}");
  }
}

std::string WriteLatexDiagram(LatexOut& out, const LatexSectionOptions& o, std::vector<std::string>& pictures) {
  const std::string name = LatexDiagramPictureName(o.latexFileName);
  std::string reason;
  if (!LatexPictures().WriteDiagram(JoinPath(PictureFolder(o), name), o.jpegQuality, o.color, reason))
    return {};
  pictures.push_back(name);
  double w = 0;
  const std::string width = TryParseReal(Trim(o.diagramWidth), w) ? Trim(o.diagramWidth) + o.diagramUnit : "6in";
  out.WriteLine("\\begin{center}");
  out.WriteLine("{\\includegraphics[width=" + width + ",keepaspectratio]{" + name + "}}");
  out.WriteLine("\\end{center}");
  return name;
}

namespace {

// The Report's runs in its plain text: a lowered or raised run between these
// placeholders, a picture as one.
constexpr char kReportSubOpen = '\x03', kReportSubClose = '\x04';
constexpr char kReportSupOpen = '\x05', kReportSupClose = '\x06';
constexpr char kReportPicture = '\x07';

}  // namespace

LatexReportContent LatexReportRuns() {
  TheReportView().TakeEdits();
  ReportDocument& r = TheReport();
  RefreshReport(r);
  LatexReportContent c;
  const std::vector<RichParagraph> paragraphs = StripReportMarkers(r.text.paragraphs);
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    if (k) c.text += "\r\n";
    for (const RichRun& run : paragraphs[k].runs) {
      if (run.format.hidden) continue;
      if (run.picture) {
        c.text += kReportPicture;
        c.pictures.push_back(*run.picture);
        continue;
      }
      if (run.text.empty()) continue;
      const bool sub = run.format.script == RichScript::Sub || run.format.offset < 0;
      const bool sup = run.format.script == RichScript::Super || run.format.offset > 0;
      if (sub) c.text += kReportSubOpen + run.text + kReportSubClose;
      else if (sup) c.text += kReportSupOpen + run.text + kReportSupClose;
      else c.text += run.text;
    }
  }
  if (!paragraphs.empty()) c.text += "\r\n";
  return c;
}

std::string LatexReportPlainText() {
  std::string text = LatexReportRuns().text;
  std::erase_if(text, [](char ch) { return ch >= kReportSubOpen && ch <= kReportPicture; });
  return text;
}

std::vector<std::string> WriteLatexReportPictures(const std::vector<RichPicture>& pictures,
                                                  const LatexSectionOptions& o, std::vector<std::string>& written) {
  std::vector<std::string> names;
  const std::string base = CleanPictureName(PictureBase(o.latexFileName) + "_R");
  for (size_t k = 0; k < pictures.size(); ++k) {
    const RichPicture& pic = pictures[k];
    // pdflatex reads PNG and JPEG; a metafile or bitmap is left out.
    const bool png = pic.format == RichPictureFormat::Png, jpeg = pic.format == RichPictureFormat::Jpeg;
    std::string name;
    if (png || jpeg) {
      name = base + std::to_string(k + 1) + (png ? ".png" : ".jpg");
      const std::string bytes(pic.bytes.begin(), pic.bytes.end());
      if (WriteFileAtomic(JoinPath(PictureFolder(o), name), bytes)) written.push_back(name);
      else name.clear();
    }
    names.push_back(name);
  }
  return names;
}

std::string ReportTextToLatex(const std::string& textUtf8, const LatexContext& cx) {
  // The text stays UTF-8 through the steps (their delimiters are ASCII, so a
  // letter of several bytes is never split); the report file writes its
  // letters beyond ASCII as commands.
  // The user's backslashes wait as a placeholder: the steps below write
  // backslashes of their own, and a backslash typed in a report is text.
  std::string s;
  s.reserve(textUtf8.size() * 2);
  for (char c : textUtf8) {
    if (c == '\r') s += "\\newline";
    else if (c == '\\') s += kLatexBackslash;
    else s += c;
  }
  // A "_", "^" or "|" that raises or lowers nothing, and a "~", print as
  // themselves, as in a comment of the equations.
  ProtectCommentMarks(s, cx);
  ReplaceAll(s, "$", "$\\$$");
  ReplaceAll(s, "}", "$\\}$");
  ReplaceAll(s, "{", "$\\{$");
  ReplaceAll(s, "&", "$\\&$");
  ReplaceAll(s, "#", "$\\#$");
  ReplaceAll(s, "%", "$\\%$");
  SuperscriptsToLatex(s, cx, false, '^');
  SuperscriptsToLatex(s, cx, false, '|');
  LatexPrimes(s, cx);
  GreekToLatex(s, cx, false);
  for (const auto& [suffix, command] : {std::pair{"_dot", "\\dot"}, std::pair{"_ddot", "\\ddot"},
                                        std::pair{"_bar", "\\bar"}, std::pair{"_hat", "\\hat"},
                                        std::pair{"_tilde", "\\tilde"}})
    s = DecorationToLatex(s, suffix, command, cx, false);
  ReplaceAll(s, "<->", "$\\leftrightarrow$");
  ReplaceAll(s, "->", "$\\rightarrow$");
  ReplaceAll(s, "<-", "$\\leftarrow$");
  ReplaceAll(s, "<", "$<$");
  ReplaceAll(s, ">", "$>$");
  ProtectLatexSpecials(s, false);
  SubscriptsToLatex(s, cx, false);
  ReplaceAll(s, std::string(1, kLatexBackslash), "\\textbackslash{}");
  ReplaceAll(s, "\u00E5", "{\\aa}");
  ReplaceAll(s, std::string(1, kLatexSubscriptSep), std::string(1, cx.listSeparator));
  ReplaceAll(s, std::string(1, kLatexApostrophe), "'");
  ReplaceAll(s, std::string(1, kLatexInfinity), "\\infty");
  ReplaceAll(s, "\t", "\\hspace{0.20in}");
  ResolveCommentMarks(s);
  // A report that opens with an empty line: \newline needs a line to end.
  if (StartsWith(s, "\\newline")) s.insert(0, "\\noindent");
  return s;
}

void WriteLatexReportText(LatexOut& out, const std::string& plainText, const LatexContext& cx,
                          const std::vector<std::string>& pictureFiles, const std::string& width) {
  if (plainText.find_first_not_of("\r\n") == std::string::npos) return;
  out.WriteLine("\\subsection*{Report}");
  std::string s = ReportTextToLatex(plainText, cx);
  std::string body;
  size_t picture = 0;
  for (char ch : s) {
    switch (ch) {
      case kReportSubOpen: body += "\\textsubscript{"; break;
      case kReportSupOpen: body += "\\textsuperscript{"; break;
      case kReportSubClose: case kReportSupClose: body += "}"; break;
      case kReportPicture: {
        const std::string name = picture < pictureFiles.size() ? pictureFiles[picture] : std::string();
        ++picture;
        if (!name.empty())
          body += "{\\centerline{\\includegraphics[width=" + width + ",keepaspectratio]{" + name + "}}}";
        break;
      }
      default: body += ch;
    }
  }
  out.WriteLine(body);
  out.WriteLine();
}

}  // namespace zor
