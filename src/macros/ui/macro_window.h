// The Macro window: the child window (tag 99) in which the user writes,
// records, edits, saves and plays a macro. While it is open, not locked and
// not playing it is the program's macro recorder: the commands the user gives
// append their macro lines to it. It reads and writes macro files with their
// head lines (macros/macro_window_model.h).
//
// How to use it (the windowed program, once its main window exists):
//   InstallMacroWindow(&frame);   // File > Open or Create Macro File, Windows >
//                                 // Macro Window, the Play tool button, $INCLUDE
//   OpenMacroWindow("/w/run.zmf");
#pragma once
#include <QSyntaxHighlighter>
#include <optional>
#include <string>

#include "app/discard_guard.h"
#include "core/ui/gform.h"
#include "macros/macro_window_model.h"

class QMenu;
class QPlainTextEdit;
class QToolButton;
class QAction;

namespace zor {

struct SearchOptions;

// Colours a macro's comments ("//" to the line end) blue; a locked window's
// whole text grey.
class MacroHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;
  void SetLocked(bool locked);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  bool locked_ = false;
};

// Its macro is the user's file, not the document's: whatever ends the
// program asks about a changed macro first (SeparateFileEditor).
class TMacroWindow : public TGForm, public SeparateFileEditor {
  Q_OBJECT
 public:
  explicit TMacroWindow(QWidget* parent = nullptr);
  ~TMacroWindow() override;

  QToolButton* PlayB = nullptr;
  QToolButton* PauseB = nullptr;
  QToolButton* StopB = nullptr;
  QToolButton* SaveB = nullptr;
  QToolButton* HelpB = nullptr;
  QToolButton* LockB = nullptr;
  QPlainTextEdit* MacroMemo = nullptr;
  QMenu* MacroPopup = nullptr;
  QAction* doMacroComment = nullptr;
  std::string MacroFileName;
  // The document that brought the macro ($INCLUDE of a macro file): the
  // path of that document ("" an untitled one); nullopt for the user's own
  // macro. A document's macro runs only after the user's Yes and under that
  // document's rules (ActiveRun().DocumentMacro), the title says so, and
  // saving it under the name it came with is that document's write.
  std::optional<std::string> BroughtBy;
  void MarkBroughtBy(const std::string& documentPath);
  // The document ends (New, Open, Exit): a macro it brought closes with it
  // (the save question of a changed macro included), at the end of its play
  // when it is playing; the user's own macro stays.
  void EndWithDocument();

  // Appends a recorded line as the last line (not while locked or playing).
  void MacroMemoAdd(const std::string& line);
  // Loads a macro file with its head lines; a file that does not exist
  // leaves the window empty.
  void LoadMacroFile(const std::string& name);
  // Writes the text to path; with head lines "//LOCKED" (when locked) and the
  // window's size line go first. False when the file could not be written.
  bool SaveIt(const std::string& path, bool withHeadLines);
  // Selects the whole line (from 0).
  void SelectLine(int line);
  // Searches from the selection start; selects a match (true) or plays the
  // not-found sound.
  bool FindText(const std::string& text, const SearchOptions& o);
  bool Locked() const { return recorder_.locked; }
  bool Playing() const { return recorder_.playing; }
  MacroWindowRecorder& Recorder() { return recorder_; }
  // The window's place and client size (the size line's numbers).
  MacroWindowGeometry Geometry() const;
  void ApplyGeometry(const MacroWindowGeometry& g);
  std::vector<std::string> Lines() const;

  void PlayBClick();
  void PauseBClick();
  void StopBClick();
  // Save button: asks for the name; true when saved.
  bool SaveBClick();
  // The program is about to end: a changed macro is offered for saving
  // (Yes, No, Cancel); false keeps the program.
  bool MayEndProgram() override;
  void LockBClick();
  void doMacroCommentClick();
  // The window leaves the program: the recorder, the Edit and Search
  // commands and the Play tool button go (closing or freed).
  void Detach();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Group(QToolButton* pressed);
  void ShowPopup(const QPoint& at);
  MacroHighlighter* highlighter_ = nullptr;
  QWidget* panel_ = nullptr;
  MacroWindowRecorder recorder_;
  bool asked_ = false;
  bool closeAfterPlay_ = false;
  std::string broughtFile_;  // the file a document brought, as it named it
};

// Wires the window into the program: the commands Dialog:MacroFile,
// Dialog:MacroWindow and PlayMacro, the Search target, the $INCLUDE of
// macro files. Once per main window.
void InstallMacroWindow(QWidget* mainWindow);
// The window, or null when none is open.
TMacroWindow* MacroWindow();
// Opens (or replaces) the Macro window on a macro file, recording on.
TMacroWindow* OpenMacroWindow(const std::string& path);
// Closes the window as its close button does (the save question included).
void CloseMacroWindow(TMacroWindow* w);
// Open or Create Macro File: closes an open Macro window, else asks for a
// macro file and opens it.
void MakeMacroClick();

}  // namespace zor
