// The Diagram's push buttons without a window: the button tools that make
// them (defaults and placement), what their properties dialogs are given and
// what is taken back, the caption-width rule, the picture face, and the
// run-mode click, which decides the action and hands it to a
// DiagramButtonHost. The windowed program installs a host that shows plots,
// prints, runs macros and opens files; tests install a recording one.
//
// How to use it (a window's tool bar and button widget):
//   int i = CalcButtonTool(TheDiagram(), windowNo, view, faces, ButtonDialogs());
//   ...
//   ButtonAction(TheDiagram(), i, DiagramButtons());     // a click in run mode
//   EditButtonProperties(TheDiagram(), i, view, faces, ButtonDialogs(), DiagramButtons());
//
// Every change and deletion of a button marks the document changed.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "diagram/diagram_model.h"

namespace zor {

class PrintSurface;

// ---- Faces and sizes ------------------------------------------------------------

// Face of a button (GlyphInd).
enum ButtonFace : int { kFacePlain = 0, kFaceIcon = 1, kFacePicture = 2, kFaceTransparent = 3 };

inline constexpr int kButtonHeight = 25;
inline constexpr int kPrintButtonCaptionChars = 30;

// What the engine needs of the screen to size and dress a button: the width
// of a text in the buttons' font (bold 8 points) and whether a picture file
// can be read (with its size).
class ButtonFaceMetrics {
 public:
  virtual ~ButtonFaceMetrics() = default;
  virtual int TextWidth(const std::string& text) const = 0;
  // Whether the picture at path (extension in upper case, e.g. ".BMP") reads.
  virtual bool ReadPicture(const std::string& path, const std::string& ext, int& width, int& height) const = 0;
};

// The width a button needs for caption: the caption and four blanks, plus
// 20 when the button shows a face picture.
int SizeButtonCaption(const ButtonFaceMetrics& metrics, const std::string& caption, bool withPicture);

// Loads GlyphFileName as the button's picture face: a name that does not
// exist as written is looked up by its file name in the search folders.
// Not found: the face is cleared. Found but unreadable: the face and
// GlyphFileName are cleared. Read: the caption is cleared and the face is
// the picture (answers true). The resolved path is left in `path`.
bool AssignGlyph(DiagramButtonRec& b, const ButtonFaceMetrics& metrics, std::string* path = nullptr);
// Sets the face kind and whether a glyph shows (picture and standard icon).
void SetButtonFace(DiagramButtonRec& b, int face);

// ---- The window a tool works in -------------------------------------------------

struct DiagramViewport {
  int ClientWidth = 600, ClientHeight = 350;
  int ScrollX = 0, ScrollY = 0;
};

// Kept by each window between uses of the print tool.
struct PrintToolState {
  int X = -999, Y = -999;
  std::string Caption = "Print";
};

// ---- What the properties dialogs are given and give back -------------------

struct ButtonDialogFields {
  bool IsNew = false;
  int WindowNo = 0;
  std::string Caption;
  int Face = kFaceIcon;
  std::string GlyphFileName;
  int Left = 10, Top = 10, Width = 75, Height = kButtonHeight;
  std::array<int16_t, 4> VarNo{};
  int HideVarNo = 0;
  bool Hidden = false;
  // Plot buttons: the plot tab (1-based), a button or an embedded picture.
  int PlotWindowNo = 0;
  bool IsButton = true, MaintainAspect = false;
  // Link buttons: kind (-1 none yet), icon, text.
  int LinkKind = -1, BitmapNo = 2;
  std::string FileName;
  // Load and save buttons: 1 load, 2 save; the variable that receives the
  // file name; the inputs file. Help buttons: FileName is the help file.
  int LoadSaveKind = 0, FileNameVarNo = 0;
  // Print buttons: Action = LinkButtonNo. Calculate buttons: action 0..5,
  // table (0 all) and the skip flag.
  int Action = 0, TableID = 0;
  bool SkipConfirms = false;
  // Movie buttons: FileName is the film; its options and own frame size.
  bool WithSound = true, AutoRepeat = false, LockAspect = true, ShowButtons = false;
  int NativeW = 0, NativeH = 0;
  bool operator==(const ButtonDialogFields&) const = default;
};

// Result of a properties dialog that asks the caller to delete the button.
inline constexpr int kButtonDelete = 3;

// The properties dialogs of the buttons. The default answers Cancel to
// everything (nothing is made or changed).
class DiagramButtonDialogs {
 public:
  virtual ~DiagramButtonDialogs() = default;
  // Edits f for a button of kind t; answers kModalOk, kModalCancel or
  // kButtonDelete.
  virtual int EditButton(TButtonType /*t*/, ButtonDialogFields& /*f*/) { return 2; }
  // "Select Type" of the Calculate tool: kModalOk a Calculate button,
  // kModalYes the animation bar, kModalCancel nothing.
  virtual int SelectCalcType() { return 2; }
  // The attributes dialog of the group that holds a button.
  virtual void EditGroup(int /*objectIndex*/) {}
};
DiagramButtonDialogs& ButtonDialogs();
void InstallDiagramButtonDialogs(DiagramButtonDialogs* d);  // nullptr: the default

// ---- The program's side of a click ------------------------------------------

// What a click in run mode asks of the program. The default does nothing,
// answers No to questions and says that macros cannot run.
class DiagramButtonHost {
 public:
  virtual ~DiagramButtonHost() = default;
  virtual int PlotCount();
  // Makes plot tab `tab` (1-based) current, shows the Plot window in front
  // with its return-to-Diagram button for window diagramWindowNo.
  virtual void ShowPlot(int /*tab*/, int /*diagramWindowNo*/) {}
  // A Calculate button: action 0..5, table (0 all), skip confirmations.
  virtual void Calculate(int /*action*/, int /*tableID*/, bool /*skipConfirms*/) {}
  // Prints Diagram window `windowNo` without the Print dialog.
  virtual void PrintDiagram(int /*windowNo*/) {}
  // The main window's Print command (the Print dialog).
  virtual void OpenPrintDialog() {}
  // Runs a macro file with arguments, unattended, as a Diagram macro run.
  virtual void RunMacro(const std::string& path, const std::vector<std::string>& arguments);
  // The question before a document starts a program (the absolute program,
  // its arguments and the folder it runs in shown): Yes answers true.
  virtual bool AskRunProgram(const std::vector<std::string>& /*argv*/, const std::string& /*folder*/) {
    return false;
  }
  // The question before a document's button runs the macro file at path
  // ("This document wants to run the macro NAME ...", default No): Yes
  // answers true.
  virtual bool AskRunMacro(const std::string& /*path*/) { return false; }
  // The question before a document's $INCLUDE opens the macro file at path
  // in the Macro window (default No): Yes answers true. Opening runs nothing.
  virtual bool AskOpenMacro(const std::string& /*path*/) { return false; }
  // Starts the program (or opens the document) and waits for it.
  virtual void RunProgram(const std::vector<std::string>& /*argv*/) {}
  // Whether the current document may be discarded (the save question).
  virtual bool CanClear() { return false; }
  virtual void OpenDocumentFile(const std::string& /*path*/) {}
  virtual bool DistributableMode();
  // Distributable mode: makes embedded document n current.
  virtual void OpenEmbeddedDocument(int /*n*/) {}
  // Shows Diagram window n (0 the main window) in front.
  virtual void ShowDiagramWindow(int /*windowNo*/) {}
  // A web link of a help button.
  virtual void OpenLink(const std::string& /*url*/) {}
  // A help file of a help button, titled by the button's caption.
  virtual void ShowHelpFile(const std::string& /*path*/, const std::string& /*caption*/) {}
  virtual void ReadLookupFile(const std::string& /*path*/) {}
  // After an inputs file was read: the input items take the values and the
  // Diagram windows are redrawn.
  virtual void InputsLoaded() {}
};
DiagramButtonHost& DiagramButtons();
void InstallDiagramButtonHost(DiagramButtonHost* h);  // nullptr: the default

// ---- Tools (edit mode) ------------------------------------------------------

// A button with the defaults every tool gives (window, visible, no group).
DiagramButtonRec NewDiagramButton(TButtonType t, int windowNo);

// Each tool answers the index of the new button in ButtonList, -1 when none
// was made.
int CalcButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                   DiagramButtonDialogs& dialogs);
int PlotButtonTool(DiagramModel& m, int windowNo, const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs,
                   DiagramButtonHost& host);
// t: SaveBButton or LoadBButton.
int LoadSaveButtonTool(DiagramModel& m, int windowNo, TButtonType t, const DiagramViewport& view,
                       const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs);
int HelpButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                   DiagramButtonDialogs& dialogs);
int LinkButtonTool(DiagramModel& m, int windowNo, const ButtonFaceMetrics& metrics, DiagramButtonDialogs& dialogs);
int PrintButtonTool(DiagramModel& m, int windowNo, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                    PrintToolState& state);

// The properties of a help, save or load button (new or existing): answers
// the dialog's result; on Delete, or Cancel for a button not shown yet, the
// button leaves ButtonList.
int HelpButtonSetup(DiagramModel& m, int index, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                    DiagramButtonDialogs& dialogs);
int LoadSaveButtonSetup(DiagramModel& m, int index, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                        DiagramButtonDialogs& dialogs);

// The right click (or double click) on a button in edit mode: opens the
// dialog of its kind and applies the answer. Answers whether a dialog opened.
bool EditButtonProperties(DiagramModel& m, int index, const DiagramViewport& view, const ButtonFaceMetrics& metrics,
                          DiagramButtonDialogs& dialogs, DiagramButtonHost& host);
// What a properties dialog is given for button b.
ButtonDialogFields ButtonFields(const DiagramButtonRec& b);

// ---- Run mode ---------------------------------------------------------------

// The click on button `index` in run mode.
void ButtonAction(DiagramModel& m, int index, DiagramButtonHost& host);

// A link of kind 5: "FILE.ZMF arg arg ..." (read in upper case). Shows
// message 625 or 374 and runs nothing when the macro cannot be found.
void RunLinkedMacro(const std::string& text, DiagramButtonHost& host);
// The arguments after the macro file: split at blanks and at list separators
// outside square brackets; a name of a Main variable gives its value in its
// own format. A "(" or ")" shows message 16 and ends the reading; the
// arguments read so far are kept.
std::vector<std::string> LinkedMacroArguments(const std::string& rest);

// The print button's job: Diagram window `windowNo` printed on surface
// without the Print dialog, titled by the document's name ("(Untitled)").
// Answers what became of it: printed, no print routine of the Diagram
// registered, or the printer did not start the job (nothing printed either
// way).
enum class DiagramPrintOutcome { Printed, NoPrintRoutine, PrinterFailed };
DiagramPrintOutcome PrintDiagramFromButton(PrintSurface& surface, int windowNo);

// A program that a document starts, as it will run: argv[0] the absolute
// program with its links resolved, and the folder it runs in.
struct DocumentProgram {
  std::vector<std::string> argv;
  std::string folder;
  bool operator==(const DocumentProgram&) const = default;
};
// Resolves a command line a document names. A program named without a folder
// is looked for on PATH only (ProgramOnPath), never in the document's folder
// nor in the folder it runs in; one named with a folder is taken from folder.
// The program runs in folder ("" the process's own folder, named as it is).
// nullopt when there is no such program.
std::optional<DocumentProgram> ResolveDocumentProgram(const std::vector<std::string>& argv,
                                                      const std::string& folder);
// Whether the user agreed that the document at document (its path, ""
// untitled) starts this program with these arguments in that folder; asks
// (through the host) when not yet: a Yes covers that document and the same
// resolved program, arguments and folder only, never another document's
// macro, another program, other arguments or another folder. A new or opened
// document asks again. Also for a RUN statement of a macro that a document
// started or brought (document: the macro's owner).
bool DocumentProgramConsent(const DocumentProgram& program, const std::string& document, DiagramButtonHost& host);
// The same for a macro file that the document's button runs or that it
// brought to the Macro window (by its path), asked the first time.
bool DocumentMacroConsent(const std::string& path, const std::string& document, DiagramButtonHost& host);
// Whether the document open now may open the macro file at path in the
// Macro window ($INCLUDE): asked through the host the first time, and the
// answer, Yes or No, kept for the document (every compile meets the
// directive again).
bool DocumentMacroOpenConsent(const std::string& path, DiagramButtonHost& host);
// Forgets every kind of answer (a new or opened document).
void ForgetDocumentProgramConsent();

}  // namespace zor
