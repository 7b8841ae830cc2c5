// The File menu's commands without a screen: New, Open, Save, Save As, Merge,
// the recent files, Exit, and the AutoSave backup beside the document. They
// decide when the document reader and writer (documents/doc_io.h) run, under
// which name and in which form, and keep what surrounds them: the recent-file
// list, the application title and the main window's caption, the question
// "has changed.  Save?" and the backup copy. The Qt menus and dialogs
// (shell/ui/file_menu.h) only call these; tests drive them with the headless
// hosts (alerts, file dialogs, window table).
//
// Not here: the document formats (documents/), loading libraries and making a
// distributable program (their own commands), printing.
//
// How to use it:
//   RegisterFileCommands(Commands());      // at start-up
//   if (CanClear()) ...                     // before anything discards the document
//   OpenRecentFile(0);                      // the newest entry of the list
//   switch (AutoSaveDecision()) { ... }     // each tick of the AutoSave timer
//
// No work is lost: CanClear answers true after "Yes" only when the document
// was really saved, a failed or declined save leaves the document bound to its
// old name, and a document that cannot be read leaves the open one as it was.
#pragma once
#include "app/shell_state.h"
#include "app/userlib/textbook.h"
#include <string>
#include <vector>

namespace zor {

class CommandRegistry;

// ---- Rules over values ----

// The recent-file list is kept oldest first. A name of more than 3
// characters is moved (or appended) to the end; the oldest entries are then
// dropped until at most `limit` remain (a limit below 0 counts as 0).
void AddRecentFile(std::vector<std::string>& list, const std::string& name, int limit);
// Appends a name that is not in the list yet (more than 3 characters), as
// Save As does, and trims the list to `limit`; a listed name stays where it is.
void AppendRecentFileIfNew(std::vector<std::string>& list, const std::string& name, int limit);
// Removes every entry equal to name.
void RemoveRecentFile(std::vector<std::string>& list, const std::string& name);
// The menu captions, newest first: "1. newest", "2. ..."; at most `visible`
// (the preference NFileList) of them.
std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& list, int visible);
// The list position (oldest first) of the n-th caption (0 = "1. "); -1 when
// there is none.
int RecentFileIndexOfCaption(const std::vector<std::string>& list, int n);

// The application title after a save: the file name without its folder, cut
// to 30 characters, without a final ".ZOR" (any case).
std::string ApplicationTitleFor(const std::string& fileName);
// The main window's caption: the program's title, ":  " and the file name,
// " - " and " (Complex Mode)" in complex mode; just the title for an untitled
// document.
std::string MainWindowCaption(const std::string& programTitle, const std::string& fileName, bool complexMode);

// The AutoSave backup of a document: its folder, "~" and its file name.
std::string AutoSaveBackupName(const std::string& fileName);

// The Save As filter entry preselected for a file name: 1 ZOR (2 after a
// backward-compatible save), 3 LIB, 4 XPT, 5 TXT, 6 ZOZ.
int SaveAsFilterIndex(const std::string& fileName, int lastSaveForm);
// The name a Save As writes: a name without an extension gets the one of the
// chosen filter entry.
std::string NameForSaveForm(const std::string& chosen, int form);

// The dialogs' titles and filters (the texts the user knows).
extern const char* const kOpenDialogTitle;
extern const char* const kOpenDialogFilter;
extern const char* const kSaveAsDialogFilter;
extern const char* const kMergeDialogTitle;
extern const char* const kMergeDialogFilter;
// The topics F1 opens over the Open (and Merge) and Save As dialogs.
inline constexpr int kOpenHelpContext = 13;
inline constexpr int kSaveAsHelpContext = 17;

// ---- State ----


// ---- Commands ----

// Whether a command may start: false (with error 58 set) while a calculation
// runs.
bool FileCommandMayRun();

// Whether the document may be discarded: the one guard of app/discard_guard.h
// (MayDiscardDocument). Asks "has changed.  Save?" when it holds the user's
// unsaved work, also while a macro runs: Yes saves and answers whether the
// save succeeded, No answers true, Cancel (or nobody to ask) false.
bool CanClear();

// New: an empty, untitled document (after CanClear agrees). Answers whether
// the document was replaced.
bool New1Click();
// Open: asks for a file and opens it. Answers whether a document was opened.
bool Open1Click();
// Reads a document, compiles it and applies its unit-check exemptions (the
// Ctrl key held skips the compile). A file that cannot be read is reported
// and leaves the open document as it was.
bool OpenFileName(const std::string& fileName);
// Reads a document and puts it at the top of the recent-file list.
bool ReadaFile(const std::string& fileName);
// Opens entry `index` of the recent-file list (oldest first). A file that no
// longer exists gives message 515 and leaves the list.
bool OpenFileItem(int index);
// Save: under the document's name, or Save As for an untitled one. Answers
// whether the document was written.
bool Save1Click();
// Save As: asks for a name and form. Answers whether the document was
// written; otherwise the document keeps its name.
bool SaveAs1Click();
// Merge: the equations of a chosen file go into the open document.
bool Merge1Click();
// The unit-check exemptions the document brought ({$NC$ line numbers}): the
// equations on those lines are not checked for units.
void FixNoUnitCheckInfo();
// Exit's work before the main window closes: the save question, the
// preferences with the recent-file list, the document reset and the backup
// removed. Answers whether the program may end. While a run goes on (a
// calculation, a macro) Exit only tells it to stop and sets ExitAfterRun;
// the main window calls Exit again once the run has ended.
bool Exit1Click();

// ---- AutoSave ----

enum class AutoSaveStep { Nothing, AskForName, WriteBackup };
// What a tick of the AutoSave timer does: nothing while a macro runs or is
// recorded, in a distributable program, while a dialog or a calculation is
// up, or when the document has no unsaved changes; an untitled document asks
// for a name; a named one gets its backup.
AutoSaveStep AutoSaveDecision();
// Writes the backup of the named document (in the backward-compatible form
// when the document was last written in it). Answers its path, "" when none
// was written.
std::string WriteAutoSaveBackup();
// Deletes the backup of the open document (New, Open, Exit) and forgets it.
void DeleteAutoSaveBackup();
// Before a document is opened: a "~" backup beside it that is newer than the
// document and differs from it was left by a run that did not end normally.
// It is renamed to a name neither AutoSave nor a save replaces, and the user
// is told where it went. Answers the new name, "" when there was none.
std::string KeepForeignBackup(const std::string& documentPath);

// Adds New, Open, Save, SaveAs, Merge, LoadLibrary and MakeDistributable
// (disabled here: the windowed program replaces it with the one that opens
// its setup dialog) to a registry. Exit is the main window's.
void RegisterFileCommands(CommandRegistry& registry);

// ---- Textbook problems ----

enum class TextbookOpenResult { Opened, HelpOnly, Missing, Kept };
// Opens the chosen problem's document as a document (never run): "-" shows
// only its help; a missing document gives message 374; the current
// document must be allowed to go. Unless Ctrl is held the equations are
// compiled.
TextbookOpenResult OpenTextbookProblem(const std::string& indexPath, const TextbookProblem& p);


// ---- Check for Update ----

// After the version file was fetched: message 688 when it names the own
// version; message 687 asks when it names a newer one, and on Yes a document
// with unsaved changes is saved first. Answers true when the program is to
// open the update page and exit (Yes, and the document is saved).
bool AnswerUpdateCheck(const std::string& versionFile, const std::string& ownVersion);
// The fetch failed: message 689.
void ReportUpdateSiteUnreachable();

}  // namespace zor
