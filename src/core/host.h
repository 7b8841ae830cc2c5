// The engine's only ways to reach a screen. Each service is a small interface
// installed at start-up: the console front end and the tests install headless
// versions (answers scripted or defaulted, never blocking); the windowed program
// installs real ones.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Message boxes: shows a text of a message type with the buttons of an alert
// kind and answers the modal result.
class AlertHost {
 public:
  virtual ~AlertHost() = default;
  // kind 0..9 as for Alert; helpContext 0 = no Help button.
  virtual int ShowMessage(const std::string& text, int kind, int helpContext) = 0;
  virtual void Beep() {}
  virtual void PlaySoundFile(const std::string& /*path*/) { Beep(); }
  // A yes/no question with a check box ("Do not show this dialog again"):
  // answers kModalYes (6) or kModalNo (7) and leaves the box's final state in
  // checked. Headless: No, the box as it was.
  virtual int AskYesNoWithCheckBox(const std::string& /*caption*/, const std::string& /*question*/,
                                   const std::string& /*checkBoxText*/, bool& /*checked*/) {
    return 7;
  }
  // Whether a document may do what it has not been allowed: write into a
  // folder (core/write_access.h), or, from a macro it started, load a routine
  // library from outside the user's library folders. Answers kModalYes (6)
  // or kModalNo (7), No by default. Without a window nobody can be asked: No.
  virtual int AskToAllowWriting(const std::string& /*question*/) { return 7; }
  // The save question before the open document, holding the user's unsaved
  // work, is emptied or replaced ("File ... has changed.  Save?"). It is put
  // to the person at the screen whatever runs (while a macro runs, too: the
  // work is the user's, not the run's to answer for): kModalYes (6), kModalNo
  // (7) or kModalCancel (2), by default as a message of kind 8 (Yes, No,
  // Cancel). A host where nobody can be asked (a console) answers kModalNone
  // (0), and the work is then kept.
  virtual int AskToSaveChanges(const std::string& question) { return ShowMessage(question, 8, 0); }
};

// Progress of long work and the user's wish to cancel it.
class ProgressHost {
 public:
  virtual ~ProgressHost() = default;
  // True when the user asked to cancel since the last call (Escape, Abort button).
  virtual bool AbortRequested() = 0;
  virtual void ShowProgress(std::string_view /*caption*/, double /*fraction*/) {}
  virtual void HideProgress() {}
  // While work runs the busy cursor takes turns: the hourglass, then for a
  // while the alternative busy cursor (PollAbort says when).
  virtual void ShowBusyCursor(bool /*alternative*/) {}
};

// Warnings that do not stop a solution.
class WarningHost {
 public:
  virtual ~WarningHost() = default;
  virtual void AddWarning(const std::string& text) = 0;
};

// A background colour the user put on a run of the Equations text: byte
// positions of the text, end exclusive; colour 0xRRGGBB.
struct TextHighlight {
  int Start = 0, End = 0;
  uint32_t Rgb = 0;
  bool operator==(const TextHighlight&) const = default;
};

// A run of the Equations text that a compile colours: Code 0..7 a comment of
// that comment type, 8 a marked statement, 9 a statement of an inactive $IF
// branch. Byte positions, end exclusive.
struct TextColourRun {
  int Start = 0, End = 0, Code = 0;
  bool operator==(const TextColourRun&) const = default;
};

// One replacement of a run of the Equations text: `length` bytes at `start`
// (0-based) become `text`.
struct TextReplacement {
  int start = 0, length = 0;
  std::string text;
};

// The Equations editor: its text and selection.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void Select(int start, int end) = 0;  // 0-based, end exclusive
  // Selects the statement that the message about to be shown is about (a
  // compile or solve error); an editor that cannot show a selection says
  // which statement it is with the message.
  virtual void SelectStatement(int start, int end) { Select(start, end); }
  // The selection as a start and a length (bytes, start <= end).
  virtual int SelectionStart() const { return 0; }
  virtual int SelectionLength() const { return 0; }
  // Replaces runs of the text that do not overlap, given in any order, as one
  // edit that the editor's Undo takes back as a whole; the marks on the rest
  // of the text stay where they are.
  virtual void ReplaceRanges(const std::vector<TextReplacement>& edits);
  virtual bool ReadOnly() const { return false; }
  // Protects the text from editing (a document read with a password) or
  // lifts the protection (a new document). An editor without protection
  // ignores it.
  virtual void SetReadOnly(bool /*on*/) {}
  // Highlights travel with the text through the documents; an editor that
  // keeps none answers none and drops those it is given.
  virtual std::vector<TextHighlight> Highlights() const { return {}; }
  virtual void SetTextWithHighlights(const std::string& text, const std::vector<TextHighlight>& /*h*/) {
    SetText(text);
  }
  // The colouring of the text the compile just read (replaces the last one).
  virtual void ColourText(const std::vector<TextColourRun>& /*runs*/) {}
};

// Requests to show or hide windows (by window name).
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void ShowWindow(std::string_view /*name*/) {}
  virtual void HideWindow(std::string_view /*name*/) {}
  // Whether the window of a slot of the window table exists (optional
  // windows such as the plots are made on demand); headless: none.
  virtual bool WindowExists(int /*slot*/) { return false; }
};

// The Debug window's four pages.
enum DebugWindowMode : int {
  kDebugModeMissing = 0,      // missing or redundant equations
  kDebugModeConstrained = 1,  // variables at a limit, equations not solved to tolerance
  kDebugModeCheckUnits = 2,   // the unit problems of every equation
  kDebugModeTraceback = 3,    // the routine calls under way at an error
};
struct BlockRec;
// Opens the Debug window on a page; block is the set it diagnoses (nullptr:
// Main). Headless: nothing is shown.
class DebugWindowHost {
 public:
  virtual ~DebugWindowHost() = default;
  virtual void ShowDebugWindow(DebugWindowMode /*mode*/, BlockRec* /*block*/) {}
};
DebugWindowHost& DebugWindows();
void InstallDebugWindowHost(DebugWindowHost* h);  // nullptr: the headless default

// The clipboard as text.
class ClipboardHost {
 public:
  virtual ~ClipboardHost() = default;
  virtual std::string GetText() { return text_; }
  virtual void SetText(const std::string& t) { text_ = t; }
  // A picture as PNG bytes (the clipboard's image); the default keeps it.
  virtual void SetPicture(const std::vector<uint8_t>& png) { picture_ = png; }
  virtual std::vector<uint8_t> GetPicture() { return picture_; }
 private:
  std::string text_;
  std::vector<uint8_t> picture_;
};

// File dialogs: a file to open or a name to save under.
struct FileDialogRequest {
  bool Save = false;                  // a save dialog (else an open dialog)
  std::string Title;
  std::string Filter;                 // "Text files (.TXT)|*.TXT|..." pairs
  int FilterIndex = 1;                // 1-based entry of Filter shown first
  std::string DefaultExt;             // without the dot; "" none
  std::string InitialFile;            // name filled in
  std::string InitialFolder;          // folder shown first; "" the dialog's own choice
  bool MustExist = false;             // an open dialog accepts existing files only
  bool Multiple = false;              // an open dialog that takes several files at once
  int HelpContext = 0;                // the topic F1 opens over the dialog (0: the window's behind it)
};
// A file dialog's answer: the chosen full file name ("" for Cancel) and the
// 1-based Filter entry in effect when the user closed it.
struct FileDialogAnswer {
  std::string Path;
  int FilterIndex = 1;
  // A dialog that takes several files: every chosen file in order (Path is
  // the first); empty when the host gave only Path.
  std::vector<std::string> Paths;
  // A save dialog added the extension to a name typed without one: what the
  // dialog asked about the typed name says nothing of Path.
  bool ExtensionAdded = false;
};
class FileDialogHost {
 public:
  virtual ~FileDialogHost() = default;
  // The chosen full file name, "" for Cancel. Headless default: "" (every
  // dialog counts as cancelled, so a run never waits for a choice).
  virtual std::string AskForFile(const FileDialogRequest& /*request*/) { return {}; }
  // The same with the filter entry chosen (a save dialog whose entries pick a
  // file form). Default: AskForFile, with the filter entry proposed.
  virtual FileDialogAnswer Ask(const FileDialogRequest& request) {
    return {AskForFile(request), request.FilterIndex, {}};
  }
};

// The Compiling window: shown while the equations compile, with the line
// being compiled. Headless default: nothing shown.
class CompilingView {
 public:
  virtual ~CompilingView() = default;
  virtual void ShowCompiling() {}
  virtual void HideCompiling() {}
  virtual void ShowLine(int /*line*/) {}
};

// What a macro run needs of the screen: the MESSAGEDIALOG box, the event
// sounds, pending events between statements (so that Stop and Escape are
// seen) and the Macro window's line to select after an error. Headless (the
// console): the box answers its first button, PAUSE sleeps; the tests'
// ScriptedMacroHost answers from a script and never waits.
class MacroHost {
 public:
  virtual ~MacroHost() = default;
  // Shows text modally with up to three buttons: captions[0] in the left
  // place, captions[2] in the middle, captions[1] on the right; an empty
  // caption hides its button, and with an empty second caption the first
  // moves to the middle. Answers 1, 2 or 3 for the button pressed (the
  // window's close key answers 2).
  virtual int ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions);
  // Event sound of slot 1..5 (the sound the user chose for it); 0 the error
  // beep.
  virtual void PlayEventSound(int slot);
  virtual void ProcessEvents() {}
  virtual void SelectMacroLine(int /*line*/) {}
  // Waits a slice of the PAUSE command (milliseconds), keeping the screen
  // alive. The default sleeps.
  virtual void Wait(int milliseconds);
};

// A headless macro host that records what the run asked of the screen.
class ScriptedMacroHost : public MacroHost {
 public:
  int ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions) override;
  void PlayEventSound(int slot) override { sounds.push_back(slot); }
  void Wait(int milliseconds) override { waited += milliseconds; }
  std::vector<int> answers;  // answered in turn; 1 when used up
  std::vector<std::string> texts;
  std::vector<std::array<std::string, 3>> shown;  // the captions of each box
  std::vector<int> sounds;
  long waited = 0;
};

// Installed services; never null (headless defaults until replaced).
AlertHost& Alerts();
ProgressHost& Progress();
WarningHost& Warnings();
EditorHost& Editor();
WindowHost& Windows();
ClipboardHost& Clipboard();
FileDialogHost& FileDialogs();
CompilingView& CompilingViewHost();
MacroHost& MacroScreen();

void InstallAlertHost(AlertHost* h);
void InstallProgressHost(ProgressHost* h);
void InstallWarningHost(WarningHost* h);
void InstallEditorHost(EditorHost* h);
void InstallWindowHost(WindowHost* h);
void InstallClipboardHost(ClipboardHost* h);
void InstallFileDialogHost(FileDialogHost* h);
// A command's own answer to the file dialog it runs (a macro's MERGE names
// its file): while the scope lives, every file dialog answers through it,
// also where nobody is there to answer.
class FileDialogAnswerScope {
 public:
  explicit FileDialogAnswerScope(FileDialogHost& answer);
  ~FileDialogAnswerScope();
  FileDialogAnswerScope(const FileDialogAnswerScope&) = delete;
  FileDialogAnswerScope& operator=(const FileDialogAnswerScope&) = delete;

 private:
  FileDialogHost* held_;
};
void InstallCompilingView(CompilingView* v);
void InstallMacroHost(MacroHost* h);  // nullptr: the headless default

// A plain text buffer standing for the Equations editor in headless runs.
// It keeps the highlights a document brings, so that reading and saving a
// document headless loses none; a rewrite keeps those before its first change.
// The text held as the compile reads it: CR LF is one line break.
class TextBufferEditor : public EditorHost {
 public:
  std::string Text() const override { return text_; }
  void SetText(const std::string& t) override;
  void Select(int s, int e) override { selStart_ = s; selEnd_ = e; }
  int SelectionStart() const override { return selStart_ < selEnd_ ? selStart_ : selEnd_; }
  int SelectionLength() const override { return selStart_ < selEnd_ ? selEnd_ - selStart_ : selStart_ - selEnd_; }
  std::vector<TextHighlight> Highlights() const override { return highlights_; }
  void SetTextWithHighlights(const std::string& t, const std::vector<TextHighlight>& h) override;
  int SelStart() const { return selStart_; }
  int SelEnd() const { return selEnd_; }
 private:
  std::string text_;
  std::vector<TextHighlight> highlights_;
  int selStart_ = 0, selEnd_ = 0;
};

// Headless alerts: remember the last message and answer a scripted or default
// result without blocking (OK for OK kinds, Yes for Yes/No kinds unless set).
class HeadlessAlertHost : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int helpContext) override;
  std::string last_text;
  int last_kind = -1;
  int count = 0;
  int answer = 0;  // 0 = default answer of the kind
  // The write question: Yes unless set (engine tests write into their own
  // temporary folders); the last question asked.
  int AskToAllowWriting(const std::string& question) override {
    last_write_question = question;
    return write_answer;
  }
  int write_answer = 6;
  std::string last_write_question;
};

// Headless file dialogs answered by a function (tests); Cancel without one.
class ScriptedFileDialogHost : public FileDialogHost {
 public:
  std::string AskForFile(const FileDialogRequest& request) override {
    ++count;
    last = request;
    return answer ? answer(request) : std::string();
  }
  FileDialogAnswer Ask(const FileDialogRequest& request) override {
    if (request.Multiple && answerMany) {
      ++count;
      last = request;
      std::vector<std::string> paths = answerMany(request);
      std::string first = paths.empty() ? std::string() : paths.front();
      return {std::move(first), answerFilter > 0 ? answerFilter : request.FilterIndex, std::move(paths)};
    }
    std::string path = AskForFile(request);
    return {std::move(path), answerFilter > 0 ? answerFilter : request.FilterIndex, {}};
  }
  std::function<std::string(const FileDialogRequest&)> answer;
  // The files chosen in a dialog that takes several (none: answer's one file).
  std::function<std::vector<std::string>(const FileDialogRequest&)> answerMany;
  int answerFilter = 0;  // filter entry chosen; 0 keeps the one proposed
  FileDialogRequest last;
  int count = 0;
};

// Headless warnings: collected in order.
class CollectingWarningHost : public WarningHost {
 public:
  void AddWarning(const std::string& text) override { items.push_back(text); }
  std::vector<std::string> items;
};

}  // namespace zor
