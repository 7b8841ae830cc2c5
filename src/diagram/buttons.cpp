/*
 * Creates, edits and runs the buttons that sit on a Diagram window. The tools add records to the
 * model's ButtonList; for editing, a record is copied into ButtonDialogFields, shown, and copied
 * back when accepted; a click in run mode is carried out by ButtonAction according to the button's
 * kind. Buttons are known by their position in the list, so removing one also renumbers the group
 * lists. Windows, files and programs are reached through the installed dialogs and host. Programs
 * and macros named by a document need the user's consent, which is remembered until the document
 * reset forgets it.
 */
#include "diagram/buttons.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "core/charsets.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/programs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "diagram/editing.h"
#include "diagram/inputs_file.h"
#include "diagram/movies.h"
#include "documents/doc_model.h"
#include "equations/special_names.h"
#include "plots/model/plot_list.h"
#include "reports/print/line_printer.h"
#include "reports/print/print_plan.h"

namespace zor {
namespace {

// Used until others are installed, and again after a null is installed, so neither pointer below
// is ever null.
DiagramButtonDialogs g_defaultDialogs;
DiagramButtonHost g_defaultHost;
// The installed dialogs and host, one of each for the program, as the other
// service accessors of the engine.
DiagramButtonDialogs* g_dialogs = &g_defaultDialogs;
DiagramButtonHost* g_host = &g_defaultHost;
// The command lines and macro files the user allowed a document to start,
// each with the document it was given to (its path, "" untitled): a macro
// another document brought never uses this document's Yes. Asked once each
// per opened document; opening or making another document forgets them all.
std::vector<std::pair<std::string, DocumentProgram>> g_programsAllowed;
// The document comes first in each pair and the macro's path second, the order in which
// DocumentMacroConsent builds its key.
std::vector<std::pair<std::string, std::string>> g_macrosAllowed;
// Keyed by the path alone, and it keeps a No as well as a Yes, unlike the two lists above, which
// hold only what was allowed.
std::map<std::string, bool> g_macrosOpened;  // $INCLUDE's macro files: the answer

bool ContainsText(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

void ShowMessage(int id, int kind, const std::string& placeholder = {}) {
  // Without a placeholder argument, placeholder 1 keeps whatever was set before.
  if (!placeholder.empty()) SetPlaceholder(1, placeholder);
  Alert(LoadMessage(id), kind, true);
}

void RemoveButton(DiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.ButtonList.size())) return;
  // The movie service is told while the button is still in the list and the index still names it.
  Movies().Removed(index);
  // The later buttons move down one place, so a reference a caller holds to this button or a later
  // one must not be used afterwards.
  m.ButtonList.erase(m.ButtonList.begin() + index);
  // Group member lists count buttons by position: later ones move down.
  for (DiagramObject& o : m.ObjectList) {
    int kind = 0;
    std::vector<int32_t> kept;
    for (int32_t v : o.GroupList) {
      // Separators divide the list into sections by kind of member, and they are copied so that
      // the sections stay apart.
      if (v == kGroupKindSeparator) {
        ++kind;
        kept.push_back(v);
        continue;
      }
      // Only the section after the second separator holds button positions. Removing button 2
      // turns 1, 2, 4 there into 1, 3; equal numbers in other sections mean something else and
      // stay.
      if (kind == 2) {
        if (v == index) continue;
        if (v > index) --v;
      }
      kept.push_back(v);
    }
    o.GroupList = std::move(kept);
  }
  MarkDocumentChanged();
}

// The face a properties dialog is given for b.
int FaceOf(const DiagramButtonRec& b, bool transparentOffered) {
  // Tested first because a transparent face has HasGlyph false and would otherwise be reported as
  // plain.
  if (transparentOffered && b.GlyphInd == kFaceTransparent) return kFaceTransparent;
  if (!b.HasGlyph) return kFacePlain;
  if (!b.GlyphFileName.empty()) return kFacePicture;
  return kFaceIcon;
}

// The settings every dialog hands back: caption, held position, size,
// position and hide variables, hidden state.
void TakeCommon(DiagramButtonRec& b, const ButtonDialogFields& f) {
  b.Caption = f.Caption;
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  b.Width = f.Width;
  b.Height = f.Height;
  b.VarNo = f.VarNo;
  b.HideVarNo = f.HideVarNo;
  b.Hidden = f.Hidden;
}

// Face 1 the kind's icon, 2 the picture file (which clears the caption),
// 0 none, 3 transparent.
void TakeFace(DiagramButtonRec& b, const ButtonDialogFields& f, const ButtonFaceMetrics& metrics) {
  if (f.Face == kFacePicture) {
    // The name must be set before AssignGlyph, which reads it from the record and falls back to a
    // plain face when the picture cannot be used.
    b.GlyphFileName = f.GlyphFileName;
    AssignGlyph(b, metrics);
  } else {
    // A file name left behind would make FaceOf report an icon as a picture.
    b.GlyphFileName.clear();
    SetButtonFace(b, f.Face);
  }
}

int ButtonCount(const DiagramModel& m) { return static_cast<int>(m.ButtonList.size()); }

// The number of a link of kind 3 or 4.
std::optional<int> LinkNumber(const std::string& text) {
  auto n = GroupedStrToInt(Trim(text));
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

// The 1-based entry of a filter list to preset from the link text.
int PresetFilter(const std::string& upper, const std::vector<std::pair<const char*, int>>& rules) {
  // The first rule that matches wins, so the order of the rules counts. The text must already be
  // in upper case: "DATA.TXT" picks the TXT entry, and a text that matches no rule picks entry 1.
  for (const auto& [needle, index] : rules)
    if (ContainsText(upper, needle)) return index;
  return 1;
}

void FollowDocumentLink(DiagramButtonRec& b, DiagramButtonHost& host) {
  // A copy, since the link in the record is overwritten below when the user picks another file.
  const std::string text = b.LinkButtonFileName;
  if (auto found = LocateFile(text)) {
    if (host.CanClear()) host.OpenDocumentFile(*found);
    return;
  }
  // A text that begins with "*", such as "*.TXT", is a pattern and not a lost file, so the dialog
  // opens without the message.
  if (text.empty() || text[0] != '*') ShowMessage(kMsgFileNotFound, kAlertWarning, text);
  FileDialogRequest req;
  req.Title = "Open ZOR File";
  req.Filter = "ZOR files (*.ZOR)|*.ZOR|Text Lookup files (*.TXT)|*.TXT|All types (*.*)|*.*";
  req.FilterIndex = PresetFilter(UpperCase(text), {{"TXT", 2}, {"*.*", 3}});
  req.MustExist = true;
  const std::string path = FileDialogs().Ask(req).Path;
  if (path.empty()) return;
  // Only the bare name is stored in the link; its folder goes to the search directories. The
  // record is updated before the open call, because another document may replace the list that
  // holds it.
  AddSearchDirectory(FolderPart(path));
  b.LinkButtonFileName = FileNamePart(path);
  // The document chosen here replaces the open one as a found one does:
  // the user's unsaved work is asked about first.
  if (!host.CanClear()) return;
  host.OpenDocumentFile(path);
}

void FollowLookupLink(DiagramButtonRec& b, DiagramButtonHost& host) {
  FileDialogRequest req;
  req.Title = "Open Lookup File";
  req.Filter =
      "ZOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*";
  // The linked file is not searched for first, as it is for a document link: the dialog appears at
  // each click, and the old link only presets the filter.
  req.FilterIndex = PresetFilter(UpperCase(b.LinkButtonFileName), {{"TXT", 2}, {"CSV", 3}, {"*.*", 4}});
  req.MustExist = true;
  const std::string path = FileDialogs().Ask(req).Path;
  if (path.empty()) return;
  AddSearchDirectory(FolderPart(path));
  std::string name = FileNamePart(path);
  const std::string upper = UpperCase(name);
  // The link keeps the name without its extension: "DATA.CSV" is stored as "DATA", while
  // "DATA.PRN" stays whole. The file itself is read by its full path below.
  if ((ContainsText(upper, ".LKT") || ContainsText(upper, ".TXT") || ContainsText(upper, ".CSV")) && name.size() >= 4)
    name.resize(name.size() - 4);
  b.LinkButtonFileName = name;
  host.ReadLookupFile(path);
}

void FollowLink(DiagramModel& m, DiagramButtonRec& b, DiagramButtonHost& host) {
  const std::string& text = b.LinkButtonFileName;
  switch (b.LinkButtonNo) {
    case 1: {
      const std::vector<std::string> argv = SplitCommandLine(text);
      if (argv.empty()) return;
      // The empty folder makes the program resolve against the current directory.
      const std::optional<DocumentProgram> program = ResolveDocumentProgram(argv, std::string());
      if (!program) {
        // A program that cannot be found is reported here, before the user is asked anything.
        ReportProgramNotStarted(ENOENT, text);
        return;
      }
      // The question and the start use the same resolved argv, so what runs is what the user was
      // shown.
      if (DocumentProgramConsent(*program, OpenDocumentPathOfNames(), host)) host.RunProgram(program->argv);
      return;
    }
    case 2:
      FollowDocumentLink(b, host);
      return;
    case 3:
      // Embedded documents open only in distributable mode; elsewhere the click just shows a hint.
      if (!host.DistributableMode()) {
        ShowMessage(kMsgDistributableButtonHint, kAlertWarning, text);
        return;
      }
      if (auto n = LinkNumber(text)) host.OpenEmbeddedDocument(*n);
      return;
    case 4: {
      const auto n = LinkNumber(text);
      if (!n) return;
      // Zero and negative numbers lead back to window 0.
      if (*n <= 0) {
        host.ShowDiagramWindow(0);
        return;
      }
      if (*n > static_cast<int>(m.HotAreaList.size())) return;
      // The link counts hot areas from 1, so "3" means HotAreaList[2]. Form is an index from 0
      // into the hot area windows, and it is checked because it may name no window.
      const HotAreaRec& h = m.HotAreaList[static_cast<size_t>(*n - 1)];
      if (h.Form < 0 || h.Form >= static_cast<int>(m.HotAreaWindows.size())) return;
      host.ShowDiagramWindow(m.HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo);
      return;
    }
    case 5: {
      std::error_code ec;
      // The macro may change the current directory. The old one is put back afterwards, but only
      // if it could be read here.
      const std::filesystem::path held = std::filesystem::current_path(ec);
      RunLinkedMacro(text, host);
      if (!ec) std::filesystem::current_path(held, ec);
      return;
    }
    case 6:
      FollowLookupLink(b, host);
      return;
    default:
      return;
  }
}

void OpenHelpButton(const DiagramButtonRec& b, DiagramButtonHost& host) {
  const std::string& text = b.LinkButtonFileName;
  const std::string lower = LowerCase(text);
  // Web pages open in the browser; both schemes, not only "http:".
  if (ContainsText(lower, "http:") || ContainsText(lower, "https:")) {
    host.OpenLink(text);
    return;
  }
  std::optional<std::string> found;
  // A name with a folder part skips this step and goes straight to LocateFile; so does each name
  // when the document has no folder.
  if (FolderPart(text).empty()) {
    // A bare name is looked for beside the document first.
    const std::string folder = FolderPart(OpenDocument().FileName);
    if (!folder.empty()) {
      const std::string beside = (std::filesystem::path(folder) / text).string();
      if (FileExistsOnPath(beside)) found = beside;
    }
  }
  if (!found) found = LocateFile(text);
  if (!found) {
    ShowMessage(kMsgFileNotFound, kAlertError, text);
    return;
  }
  host.ShowHelpFile(*found, b.Caption);
}

// The width of a Calculate or print button after its dialog: the dialog's,
// or the caption's smallest when larger (not for a picture face).
int WidenedWidth(const DiagramButtonRec& b, int dialogWidth, const ButtonFaceMetrics& metrics) {
  // To be called after TakeFace, because it judges the face the button really got: a picture that
  // could not be loaded left the face plain, so the caption's width counts again.
  if (b.GlyphInd == kFacePicture && !b.GlyphFileName.empty()) return dialogWidth;
  return std::max(dialogWidth, SizeButtonCaption(metrics, b.Caption, true));
}

}  // namespace

// ---- Faces and sizes ------------------------------------------------------------

int SizeButtonCaption(const ButtonFaceMetrics& metrics, const std::string& caption, bool withPicture) {
  // The four blanks leave a margin around the caption, and the 20 makes room for the picture: a
  // text measured at 60 needs 80 with one.
  return metrics.TextWidth(caption + "    ") + (withPicture ? 20 : 0);
}

void SetButtonFace(DiagramButtonRec& b, int face) {
  b.GlyphInd = static_cast<uint8_t>(std::clamp(face, 0, 3));
  // The transparent face keeps its own number in GlyphInd but has no glyph, so code that tests
  // HasGlyph alone sees it as plain.
  b.HasGlyph = face == kFaceIcon || face == kFacePicture;
}

bool AssignGlyph(DiagramButtonRec& b, const ButtonFaceMetrics& metrics, std::string* pathOut) {
  std::string ext = UpperCase(FileExtension(b.GlyphFileName));
  if (ext.size() > 4) ext.resize(4);
  std::string path = b.GlyphFileName;
  if (path.empty() || !FileExistsOnPath(path)) {
    // When the stored path leads nowhere, only its file name is searched for, so a picture that
    // moved to a search directory is still found.
    auto found = LocateFile(FileNamePart(path));
    if (path.empty() || !found) {
      // The file name is kept here, so a picture that is missing now can be found by a later call.
      SetButtonFace(b, kFacePlain);
      return false;
    }
    path = *found;
  }
  int w = 0, h = 0;
  // The file exists but is neither a JPG nor a BMP, or it cannot be read; the name is then
  // dropped, unlike above.
  if ((ext != ".JPG" && ext != ".BMP") || !metrics.ReadPicture(path, ext, w, h)) {
    SetButtonFace(b, kFacePlain);
    b.GlyphFileName.clear();
    return false;
  }
  b.Caption.clear();
  SetButtonFace(b, kFacePicture);
  // Answers the file that was really read, which may lie in another folder than the name in the
  // record.
  if (pathOut != nullptr) *pathOut = path;
  return true;
}

// ---- Services ---------------------------------------------------------------------

DiagramButtonDialogs& ButtonDialogs() { return *g_dialogs; }
void InstallDiagramButtonDialogs(DiagramButtonDialogs* d) { g_dialogs = d != nullptr ? d : &g_defaultDialogs; }

int DiagramButtonHost::PlotCount() { return Plots().Count(); }

void DiagramButtonHost::RunMacro(const std::string& /*path*/, const std::vector<std::string>& /*arguments*/) {
  Alert("Macros cannot run in this build of the program.", kAlertError, true);
}

// The zor:: prefix is needed, as the bare name would mean this method and not the program's
// setting.
bool DiagramButtonHost::DistributableMode() { return zor::DistributableMode; }

DiagramButtonHost& DiagramButtons() { return *g_host; }

// Also registers the reset that forgets the consents when the document is replaced; installing a
// null host does so too.
void InstallDiagramButtonHost(DiagramButtonHost* h) {
  static bool resetAdded = false;  // the consent reset is added once per process
  if (!resetAdded) {
    resetAdded = true;
    RegisterDocumentReset([] { ForgetDocumentProgramConsent(); });
  }
  g_host = h != nullptr ? h : &g_defaultHost;
}

std::optional<DocumentProgram> ResolveDocumentProgram(const std::vector<std::string>& argv,
                                                      const std::string& folder) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  // The folder is part of what the user allows, so an empty one is replaced by the current
  // directory before the consent is looked up.
  DocumentProgram p{argv, folder};
  if (p.folder.empty()) {
    std::error_code ec;
    p.folder = std::filesystem::current_path(ec).string();
  }
  // A name without a slash is looked up on the program path. One with a slash is resolved against
  // the folder.
  if (argv[0].find('/') == std::string::npos) {
    p.argv[0] = ProgramOnPath(argv[0]);
  } else {
    const std::optional<std::string> found = ResolvePath(argv[0], p.folder);
    std::error_code ec;
    // canonical removes links and ".." steps, so two spellings of one file give the same argv[0].
    // A missing file, or one that is not a regular file, leaves the path empty, and the function
    // then answers nothing.
    const std::filesystem::path real =
        found && IsRegularFile(*found) ? std::filesystem::canonical(*found, ec) : std::filesystem::path();
    p.argv[0] = ec ? std::string() : real.string();
  }
  if (p.argv[0].empty()) return std::nullopt;
  return p;
}

bool DocumentProgramConsent(const DocumentProgram& program, const std::string& document, DiagramButtonHost& host) {
  // The document is part of the key, so the same command line in another document is asked about
  // again.
  const std::pair<std::string, DocumentProgram> given{document, program};
  if (std::find(g_programsAllowed.begin(), g_programsAllowed.end(), given) != g_programsAllowed.end()) return true;
  // A No is not stored, so the next click asks again.
  if (!host.AskRunProgram(program.argv, program.folder)) return false;
  g_programsAllowed.push_back(given);
  return true;
}

bool DocumentMacroConsent(const std::string& path, const std::string& document, DiagramButtonHost& host) {
  const std::pair<std::string, std::string> given{document, path};
  if (std::find(g_macrosAllowed.begin(), g_macrosAllowed.end(), given) != g_macrosAllowed.end()) return true;
  // As with programs, only a Yes is remembered.
  if (!host.AskRunMacro(path)) return false;
  g_macrosAllowed.push_back(given);
  return true;
}

bool DocumentMacroOpenConsent(const std::string& path, DiagramButtonHost& host) {
  if (auto it = g_macrosOpened.find(path); it != g_macrosOpened.end()) return it->second;
  const bool yes = host.AskOpenMacro(path);
  // The No is stored as well, so one file is asked about once, however often it is included.
  g_macrosOpened[path] = yes;
  return yes;
}

void ForgetDocumentProgramConsent() {
  g_programsAllowed.clear();
  g_macrosAllowed.clear();
  g_macrosOpened.clear();
}

// ---- Tools ----------------------------------------------------------------------

DiagramButtonRec NewDiagramButton(TButtonType t, int windowNo) {
  DiagramButtonRec b;
  b.ButtonType = t;
  b.WindowNo = windowNo;
  b.Visible = true;
  b.Height = kButtonHeight;
  return b;
}

int CalcButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                   DiagramButtonDialogs& dialogs) {
  // Only window 0 can show the animation bar, so the choice between bar and button is offered
  // there alone, and only while the bar is hidden.
  if (windowNo == 0 && m.Settings.AnimationBarHidden) {
    const int choice = dialogs.SelectCalcType();
    if (choice == kModalCancel || choice == kModalNone) return -1;
    if (choice == kModalYes) {
      DisposeBackup(m);
      // A negative coordinate means the bar has no place yet.
      if (m.Settings.AnimationBarLeft < 0 || m.Settings.AnimationBarTop < 0) {
        m.Settings.AnimationBarLeft = 10;
        m.Settings.AnimationBarTop = 10;
      }
      m.Settings.AnimationBarHidden = false;
      m.Settings.AnimationAction = 0;
      MarkDocumentChanged();
      // -1 means that no button was added, although the bar is now visible.
      return -1;
    }
  }
  // The room is checked before DisposeBackup, so a refused button leaves the backup as it was.
  if (!RoomInDiagram(m, 1, 0)) return -1;
  DisposeBackup(m);
  DiagramButtonRec b = NewDiagramButton(TButtonType::CalcBButton, windowNo);
  b.Tag = 0;
  b.Caption = "Calculate";
  SetButtonFace(b, kFaceIcon);
  b.Width = SizeButtonCaption(metrics, b.Caption, true);
  int x = 25, y = 25;
  // There is no break, so the last Calculate button of this window decides: if it sits at 40, 60,
  // the new one goes to 50, 70 and does not cover it.
  for (const DiagramButtonRec& o : m.ButtonList)
    if (o.ButtonType == TButtonType::CalcBButton && o.WindowNo == windowNo) {
      x = o.HoldLeft + 10;
      y = o.HoldTop + 10;
    }
  // A button below the visible part is pulled up to its lower edge. With ScrollY 100, ClientHeight
  // 400 and a height of 25, y = 520 lies 420 below the top and becomes 400 + 100 - 25 = 475.
  if (y - view.ScrollY > view.ClientHeight) y = view.ClientHeight + view.ScrollY - b.Height;
  b.HoldLeft = x;
  b.HoldTop = y;
  m.ButtonList.push_back(b);
  MarkDocumentChanged();
  return ButtonCount(m) - 1;
}

int PlotButtonTool(DiagramModel& m, int windowNo, const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs,
                   DiagramButtonHost& host) {
  if (host.PlotCount() <= 0) return -1;
  ButtonDialogFields f;
  f.IsNew = true;
  f.WindowNo = windowNo;
  f.PlotWindowNo = 0;
  f.Face = kFaceIcon;
  f.Left = 10;
  f.Top = 10;
  f.Width = 75;
  f.Height = kButtonHeight;
  f.IsButton = true;
  if (dialogs.EditButton(TButtonType::PlotBButton, f) != kModalOk) return -1;
  // The user may choose a button or an embedded picture, so the room is checked only after the
  // dialog, for the one that was chosen.
  if (!RoomInDiagram(m, f.IsButton ? 1 : 0, f.IsButton ? 0 : 1)) return -1;
  DisposeBackup(m);
  if (!f.IsButton) {
    // An embedded picture of the plot: the object is made here; its picture
    // is drawn from the plot when the window renews its plot pictures.
    DiagramObject o;
    o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
    o.Rec.WindowNo = static_cast<int16_t>(windowNo);
    // The rectangle holds edges and not a size: left 10, top 10, width 75 and height 30 give 10,
    // 10, 85, 40.
    o.Rec.theRect = SmallRect{static_cast<int16_t>(f.Left), static_cast<int16_t>(f.Top),
                              static_cast<int16_t>(f.Left + f.Width), static_cast<int16_t>(f.Top + f.Height)};
    o.Rec.myCopyRect = o.Rec.theRect;
    // For this kind of object SingleArrow carries the choice to keep the aspect ratio.
    o.Rec.SingleArrow = f.MaintainAspect;
    // Height over width; a width of zero gives 0 instead of a division by zero.
    o.Rec.AspectRatio = f.Width > 0 ? static_cast<float>(f.Height) / static_cast<float>(f.Width) : 0.0f;
    o.Rec.DiagPlotWindowNo = static_cast<int16_t>(f.PlotWindowNo);
    m.ObjectList.push_back(std::move(o));
    MarkDocumentChanged();
    // The answer is a button's index, and an embedded picture has none.
    return -1;
  }
  DiagramButtonRec b = NewDiagramButton(TButtonType::PlotBButton, windowNo);
  b.Tag = f.PlotWindowNo;
  b.Caption = f.Caption;
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  b.Width = f.Width;
  b.Height = f.Height;
  b.VarNo = f.VarNo;
  b.HideVarNo = f.HideVarNo;
  b.Hidden = f.Hidden;
  // Measured before TakeFace, because a picture face clears the caption and the width would then
  // be that of an empty text.
  b.Width = std::max(b.Width, SizeButtonCaption(metrics, b.Caption, f.Face != kFacePlain));
  TakeFace(b, f, metrics);
  m.ButtonList.push_back(b);
  MarkDocumentChanged();
  return ButtonCount(m) - 1;
}

int LoadSaveButtonTool(DiagramModel& m, int windowNo, TButtonType t, const DiagramViewport& view,
                       const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs) {
  if (!RoomInDiagram(m, 1, 0)) return -1;
  DisposeBackup(m);
  DiagramButtonRec b = NewDiagramButton(t, windowNo);
  // Invisible marks the button as provisional. LoadSaveButtonSetup tells the dialog that it is
  // new, and removes it again unless the answer is OK.
  b.Visible = false;
  b.HoldLeft = 10;
  b.HoldTop = 10;
  b.Width = 70;
  b.Caption = t == TButtonType::SaveBButton ? "Save" : "Load";
  SetButtonFace(b, kFaceIcon);
  // The record is added before the dialog because the setup works on a list position.
  m.ButtonList.push_back(b);
  const int index = ButtonCount(m) - 1;
  // Nothing to clean up here: the setup has already taken the provisional button out.
  if (LoadSaveButtonSetup(m, index, view, metrics, dialogs) != kModalOk) return -1;
  m.ButtonList[static_cast<size_t>(index)].Visible = true;
  MarkDocumentChanged();
  return index;
}

int HelpButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                   DiagramButtonDialogs& dialogs) {
  if (!RoomInDiagram(m, 1, 0)) return -1;
  DisposeBackup(m);
  DiagramButtonRec b = NewDiagramButton(TButtonType::HelpBButton, windowNo);
  // Provisional as in LoadSaveButtonTool: HelpButtonSetup removes the record unless the dialog
  // ends with OK.
  b.Visible = false;
  b.HoldLeft = 10;
  b.HoldTop = 10;
  b.Width = 70;
  b.Caption = "Help";
  SetButtonFace(b, kFaceIcon);
  m.ButtonList.push_back(b);
  const int index = ButtonCount(m) - 1;
  if (HelpButtonSetup(m, index, view, metrics, dialogs) != kModalOk) return -1;
  m.ButtonList[static_cast<size_t>(index)].Visible = true;
  MarkDocumentChanged();
  return index;
}

int LinkButtonTool(DiagramModel& m, int windowNo, const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs) {
  if (!RoomInDiagram(m, 1, 0)) return -1;
  ButtonDialogFields f;
  f.IsNew = true;
  f.WindowNo = windowNo;
  f.LinkKind = -1;
  f.BitmapNo = 2;
  f.Caption = "Link";
  f.Face = kFaceIcon;
  f.Left = 10;
  f.Top = 10;
  f.Width = 60;
  f.Height = kButtonHeight;
  // Here the record is made only after OK, so a cancelled dialog leaves the model and its backup
  // untouched.
  if (dialogs.EditButton(TButtonType::LinkBButton, f) != kModalOk) return -1;
  DisposeBackup(m);
  // The window comes from the dialog's fields, which start with windowNo but may have been changed
  // there.
  DiagramButtonRec b = NewDiagramButton(TButtonType::LinkBButton, f.WindowNo);
  b.Tag = f.WindowNo;
  b.Caption = f.Caption;
  b.LinkBitmapNo = f.BitmapNo;
  b.Height = f.Height;
  // A picture keeps the width from the dialog. Other faces are widened until the caption fits.
  b.Width = f.Face == kFacePicture ? f.Width
                                    : std::max(f.Width, SizeButtonCaption(metrics, f.Caption, f.Face == kFaceIcon));
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  if (f.Face == kFaceIcon) {
    // An icon face without a bitmap number of at least 1 has nothing to show and becomes plain.
    SetButtonFace(b, f.BitmapNo >= 1 ? kFaceIcon : kFacePlain);
  } else if (f.Face == kFacePicture) {
    b.GlyphFileName = f.GlyphFileName;
    AssignGlyph(b, metrics);
    // LinkBitmapNo is -1 for a picture face and 0 for a plain or transparent one, so a number from
    // 1 up goes with an icon face.
    b.LinkBitmapNo = -1;
  } else {
    SetButtonFace(b, f.Face == kFaceTransparent ? kFaceTransparent : kFacePlain);
    b.LinkBitmapNo = 0;
  }
  b.HideVarNo = f.HideVarNo;
  b.VarNo = f.VarNo;
  b.LinkButtonNo = f.LinkKind;
  b.LinkButtonFileName = f.FileName;
  m.ButtonList.push_back(b);
  MarkDocumentChanged();
  return ButtonCount(m) - 1;
}

int PrintButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                    PrintToolState& state) {
  if (!RoomInDiagram(m, 1, 0)) return -1;
  // The last print button of this window supplies position and caption. If the window has none,
  // the values kept in state from an earlier call are used.
  for (const DiagramButtonRec& o : m.ButtonList)
    if (o.ButtonType == TButtonType::PrintBButton && o.WindowNo == windowNo) {
      state.X = o.HoldLeft;
      state.Y = o.HoldTop;
      state.Caption = o.Caption.substr(0, kPrintButtonCaptionChars);
    }
  DisposeBackup(m);
  DiagramButtonRec b = NewDiagramButton(TButtonType::PrintBButton, windowNo);
  b.Tag = windowNo;
  b.LinkButtonNo = 0;
  SetButtonFace(b, kFaceIcon);
  b.Caption = state.Caption;
  b.LinkBitmapNo = 0;
  b.Width = SizeButtonCaption(metrics, b.Caption, true);
  // Coordinates below 1 count as unset.
  if (state.X < 1 || state.Y < 1) {
    b.HoldLeft = 10;
    b.HoldTop = 10;
  } else {
    // Keeps part of the button inside the window after it was made smaller: with a ClientWidth of
    // 500, an X of 700 becomes 475. The limited values stay in state for the next call.
    state.X = std::min(state.X, view.ClientWidth - 25);
    state.Y = std::min(state.Y, view.ClientHeight - 15);
    b.HoldLeft = state.X;
    b.HoldTop = state.Y;
  }
  m.ButtonList.push_back(b);
  MarkDocumentChanged();
  return ButtonCount(m) - 1;
}

int LoadSaveButtonSetup(DiagramModel& m, int index, const DiagramViewport& /*view*/, const ButtonFaceMetrics& metrics,
                        DiagramButtonDialogs& dialogs) {
  // at throws for a bad index, so callers must pass the position of an existing button.
  DiagramButtonRec& b = m.ButtonList.at(static_cast<size_t>(index));
  ButtonDialogFields f = ButtonFields(b);
  // An invisible button is one that the tool has just added and the user has not yet accepted.
  f.IsNew = !b.Visible;
  const ButtonDialogFields shown = f;
  const int result = dialogs.EditButton(b.ButtonType, f);
  // OK on an existing button left as it was shown changes nothing.
  if (result == kModalOk && b.Visible && f == shown) return result;
  if (result == kModalOk) {
    TakeCommon(b, f);
    // In a load or save button LinkButtonNo holds the number of the variable that supplies the
    // file name, not a kind of link.
    b.LinkButtonNo = f.FileNameVarNo;
    b.LinkButtonFileName = f.FileName;
    TakeFace(b, f, metrics);
    MarkDocumentChanged();
  } else if (result == kButtonDelete || !b.Visible) {
    // Reached by Delete, or by any answer other than OK for a provisional button; cancelling on an
    // existing one keeps it. The reference b is dead after this call.
    RemoveButton(m, index);
  }
  return result;
}

int HelpButtonSetup(DiagramModel& m, int index, const DiagramViewport& /*view*/, const ButtonFaceMetrics& metrics,
                    DiagramButtonDialogs& dialogs) {
  DiagramButtonRec& b = m.ButtonList.at(static_cast<size_t>(index));
  ButtonDialogFields f = ButtonFields(b);
  f.IsNew = !b.Visible;
  const ButtonDialogFields shown = f;
  const int result = dialogs.EditButton(b.ButtonType, f);
  // OK on an existing button left as it was shown changes nothing.
  if (result == kModalOk && b.Visible && f == shown) return result;
  if (result == kModalOk) {
    TakeCommon(b, f);
    const std::string file = Trim(f.FileName);
    // A blank file name is ignored, and the button keeps the file it had.
    if (!file.empty()) b.LinkButtonFileName = file;
    TakeFace(b, f, metrics);
    MarkDocumentChanged();
  } else if (result == kButtonDelete || !b.Visible) {
    RemoveButton(m, index);
  }
  return result;
}

ButtonDialogFields ButtonFields(const DiagramButtonRec& b) {
  ButtonDialogFields f;
  f.WindowNo = b.WindowNo;
  f.Caption = b.Caption;
  // Only link buttons can be transparent; for other kinds FaceOf looks at the glyph alone.
  f.Face = FaceOf(b, b.ButtonType == TButtonType::LinkBButton);
  if (f.Face == kFacePicture) f.GlyphFileName = b.GlyphFileName;
  f.Left = b.HoldLeft;
  f.Top = b.HoldTop;
  f.Width = b.Width;
  f.Height = b.Height;
  f.VarNo = b.VarNo;
  f.HideVarNo = b.HideVarNo;
  f.Hidden = b.Hidden;
  // The same record field serves different kinds. LinkButtonNo is a kind of link, a file name
  // variable or a print action, and Tag is a plot number or a calculate action.
  // EditButtonProperties and the setup methods must write them back by the same rule.
  switch (b.ButtonType) {
    case TButtonType::PlotBButton:
      f.PlotWindowNo = b.Tag;
      f.IsButton = true;
      f.MaintainAspect = false;
      break;
    case TButtonType::LinkBButton:
      f.LinkKind = b.LinkButtonNo;
      f.BitmapNo = b.LinkBitmapNo;
      f.FileName = b.LinkButtonFileName;
      break;
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      f.LoadSaveKind = b.ButtonType == TButtonType::LoadBButton ? 1 : 2;
      f.FileNameVarNo = b.LinkButtonNo;
      f.FileName = b.LinkButtonFileName;
      break;
    case TButtonType::HelpBButton:
      f.FileName = b.LinkButtonFileName;
      break;
    case TButtonType::PrintBButton:
      f.Action = b.LinkButtonNo;
      break;
    case TButtonType::CalcBButton:
      f.Action = b.Tag;
      f.SkipConfirms = b.SkipCalcButtonConfirms;
      f.TableID = b.CalcButtonTableID;
      break;
    case TButtonType::MovieBButton:
      f.FileName = b.LinkButtonFileName;
      f.PlotWindowNo = b.WindowNo;
      f.WithSound = b.WithSound;
      f.AutoRepeat = b.AutoRepeat;
      f.LockAspect = b.LockAspect;
      f.ShowButtons = b.ShowButtons;
      f.NativeW = b.NativeW;
      f.NativeH = b.NativeH;
      break;
  }
  return f;
}

bool EditButtonProperties(DiagramModel& m, int index, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                          DiagramButtonDialogs& dialogs, DiagramButtonHost& host) {
  if (index < 0 || index >= ButtonCount(m)) return false;
  DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(index)];
  // A grouped button is edited through its group, and its own dialog does not open.
  if (b.inGroup >= 0) {
    dialogs.EditGroup(b.inGroup);
    return true;
  }
  const TButtonType t = b.ButtonType;
  const bool distributable = host.DistributableMode();
  switch (t) {
    case TButtonType::HelpBButton:
      HelpButtonSetup(m, index, view, metrics, dialogs);
      return true;
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      LoadSaveButtonSetup(m, index, view, metrics, dialogs);
      return true;
    case TButtonType::PlotBButton:
      // With no plots there is nothing to choose from, so the dialog is not shown.
      if (host.PlotCount() <= 0) return false;
      break;
    case TButtonType::PrintBButton:
    case TButtonType::CalcBButton:
      // In distributable mode the print and calculate buttons cannot be edited.
      if (distributable) return false;
      break;
    case TButtonType::LinkBButton:
    case TButtonType::MovieBButton:
      break;
  }
  if (t == TButtonType::MovieBButton) {
    // The dialog edits the film the player holds: a playing one stops first.
    for (DiagramButtonRec& o : m.ButtonList) o.Selected = false;
    // Comes before ButtonFields, so the dialog gets the record as it stands after the press.
    Movies().EditPress(m, index);
  }
  ButtonDialogFields f = ButtonFields(b);
  const ButtonDialogFields shown = f;
  const int result = dialogs.EditButton(t, f);
  // Leaving here keeps the record and does not mark the document as changed.
  if (result == kModalCancel || result == kModalNone) return true;
  // OK with every field as it was shown changes nothing of the button.
  if (result != kButtonDelete && f == shown) return true;
  if (result == kButtonDelete) {
    if (t == TButtonType::MovieBButton) MarkDocumentChanged();
    RemoveButton(m, index);
    return true;
  }
  // Every kind records its change: an edit is never lost without the save
  // question.
  TakeCommon(b, f);
  switch (t) {
    case TButtonType::PlotBButton:
      b.Tag = f.PlotWindowNo;
      TakeFace(b, f, metrics);
      break;
    case TButtonType::LinkBButton:
      b.LinkButtonNo = f.LinkKind;
      b.LinkBitmapNo = f.BitmapNo;
      b.LinkButtonFileName = f.FileName;
      if (f.Face == kFaceIcon) {
        // Without this the name of an earlier picture would stay and FaceOf would go on reporting
        // a picture.
        b.GlyphFileName.clear();
        SetButtonFace(b, b.LinkBitmapNo >= 1 ? kFaceIcon : kFacePlain);
        b.GlyphInd = kFaceIcon;
      } else {
        TakeFace(b, f, metrics);
      }
      break;
    case TButtonType::PrintBButton:
      b.LinkButtonNo = f.Action;
      TakeFace(b, f, metrics);
      // TakeCommon has already stored the dialog's width; it is recomputed now that the caption
      // and face are final.
      b.Width = WidenedWidth(b, f.Width, metrics);
      break;
    case TButtonType::CalcBButton:
      b.Tag = f.Action;
      b.CalcButtonTableID = f.TableID;
      b.SkipCalcButtonConfirms = f.SkipConfirms;
      TakeFace(b, f, metrics);
      b.Width = WidenedWidth(b, f.Width, metrics);
      break;
    case TButtonType::MovieBButton:
      TakeMovieFields(b, f);
      Movies().Step(m, index);
      break;
    default:
      break;
  }
  MarkDocumentChanged();
  return true;
}

// ---- Run mode --------------------------------------------------------------------

void ButtonAction(DiagramModel& m, int index, DiagramButtonHost& host) {
  if (index < 0 || index >= ButtonCount(m)) return;
  // Following a link may open another document, so b is not used once the host has been called.
  DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(index)];
  switch (b.ButtonType) {
    case TButtonType::PlotBButton:
      // Tag counts plots from 1, and the plot may have been deleted since; a number out of range
      // does nothing.
      if (b.Tag >= 1 && b.Tag <= host.PlotCount()) host.ShowPlot(b.Tag, b.WindowNo);
      return;
    case TButtonType::LinkBButton:
      FollowLink(m, b, host);
      return;
    case TButtonType::PrintBButton:
      if (b.LinkButtonNo != 0) host.OpenPrintDialog();
      else host.PrintDiagram(b.WindowNo);
      return;
    // A click on a movie button has no action here.
    case TButtonType::MovieBButton:
      return;
    case TButtonType::CalcBButton:
      host.Calculate(b.Tag, b.CalcButtonTableID, b.SkipCalcButtonConfirms);
      return;
    case TButtonType::HelpBButton:
      OpenHelpButton(b, host);
      return;
    case TButtonType::SaveBButton:
      SaveDiagramInputs(m, index);
      return;
    case TButtonType::LoadBButton:
      // The host hears of new inputs only when the load succeeded.
      if (LoadDiagramInputs(m, index)) host.InputsLoaded();
      return;
  }
}

std::vector<std::string> LinkedMacroArguments(const std::string& text) {
  std::vector<std::string> args;
  // With a decimal comma the list separator is ";", so that "1,5" stays one number.
  const char listSep = DecimalSeparator == ',' ? ';' : ',';
  std::string rest = text;
  while (!rest.empty()) {
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') ++i;
    rest.erase(0, i);
    if (rest.empty()) break;
    int depth = 0;
    size_t end = 0;
    for (; end < rest.size(); ++end) {
      const char c = rest[end];
      // The depth keeps a separator inside brackets from splitting: "A[1,2],5" gives "A[1,2]" and
      // "5". A blank splits even inside brackets.
      if (c == '[') ++depth;
      else if (c == ']') --depth;
      else if (c == ' ' || (c == listSep && depth <= 0)) break;
    }
    std::string arg = rest.substr(0, end);
    // Removes the argument and the one character that ended it, so each pass shortens the text and
    // the loop ends.
    rest.erase(0, std::min(rest.size(), end + 1));
    // A parenthesis ends the reading with a message, and the arguments collected before it are
    // still answered.
    if (arg.find_first_of("()") != std::string::npos) {
      Alert(LoadMessage(kMsgIllegalName), kAlertError, true);
      break;
    }
    // Two separators in a row give an empty piece, which is dropped: "1,,2" passes two arguments.
    if (arg.empty()) continue;
    if (std::isalpha(static_cast<unsigned char>(arg[0]))) {
      BlockRec& main = MainBlock();
      // A name that matches a variable of the main block is replaced by its current value in the
      // variable's display format; an unknown name is passed on as text.
      const int k = VariableIndexByName(main, arg);
      if (k >= 1 && k <= main.NVars()) {
        const VariableRec& v = main.Var(k);
        arg = FormatNumberUngrouped(v.Value, v.DisplayF);
      }
    }
    args.push_back(arg);
  }
  return args;
}

DiagramPrintOutcome PrintDiagramFromButton(PrintSurface& surface, int windowNo) {
  PrintableWindow* diagram = PrintableWindowAt(kPrintDiagram);
  if (diagram == nullptr) return DiagramPrintOutcome::NoPrintRoutine;
  const int heldFont = PrintFontNo;
  PrintFontNo = kPrintFontNormal;  // also makes the drawing print its text in black
  // Declared outside the block because the answer is needed after the printer object is gone.
  bool started = false;
  {
    LinePrinter lp(surface);
    started = lp.BeginPrintJob(PrintJobTitle(), 1);
    if (started) {
      lp.AdvancePrintLines(1);
      PrintContext context;
      context.justPrintingDiagram = true;
      diagram->Print(lp, windowNo, context);
    }
    // Called even when the job did not start.
    lp.EndPrintJob();
  }
  // Put back only after the block has destroyed the printer object, and also when the job failed.
  PrintFontNo = heldFont;
  return started ? DiagramPrintOutcome::Printed : DiagramPrintOutcome::PrinterFailed;
}

void RunLinkedMacro(const std::string& text, DiagramButtonHost& host) {
  // The whole text is raised to upper case, so the extension matches in any spelling, and the file
  // name and arguments go on in upper case.
  const std::string upper = UpperCase(text);
  const size_t at = upper.find(".ZMF");
  if (at == std::string::npos) {
    MessageHelpContext = 221;
    Alert(LoadMessage(kMsgMacroFileExtension), kAlertError, true);
    return;
  }
  // All text up to the first ".ZMF" is the file name, blanks included, and the rest is arguments:
  // "my calc.zmf 3 X" gives "MY CALC.ZMF" and "3 X".
  const std::string file = Trim(upper.substr(0, at + 4));
  const auto found = LocateFile(file);
  if (!found) {
    SetPlaceholder(1, file);
    ErrorState = kMsgFileNotFound;
    Alert(LoadMessage(kMsgFileNotFound), kAlertError, true);
    return;
  }
  // Variables are replaced by their values here, before the question, so the macro gets the values
  // from the time of the click.
  const std::vector<std::string> args = LinkedMacroArguments(Trim(upper.substr(at + 4)));
  // The macro came with the document: it runs only on the user's word, and
  // under the document's rules for writing files and loading libraries.
  const std::string owner = OpenDocumentPathOfNames();
  // Consent is given to the located file and not to the text in the link, so the same link leading
  // to another file is asked about again.
  if (!DocumentMacroConsent(*found, owner, host)) return;
  ScopedRunContext run;
  ActiveRun().DocumentMacro = true;
  ActiveRun().DocumentMacroOwner = owner;
  // The earlier value is put back and not simply false, so a macro started from within another
  // leaves the flag set for the outer one. The destructor does this even when RunMacro throws.
  const bool held = Routes().DiagramMacroRunning;
  Routes().DiagramMacroRunning = true;
  struct Restore {
    bool held;
    ~Restore() { Routes().DiagramMacroRunning = held; }
  } restore{held};
  host.RunMacro(*found, args);
}

}  // namespace zor
