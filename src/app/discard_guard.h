// Nothing of the user's work is discarded without asking. Every way the open
// document is emptied or replaced asks here first: the File menu's New, Open
// and recent files, a textbook problem, Exit and the end of the session, a
// Diagram link to another document, a document link in the Equations window,
// and the macro statements NEW, OPEN, LOAD #n and QUIT (from any macro: the
// Macro window's, a document's Diagram button, a file named on the command
// line, the command socket's statements, PLAY and RUN).
//
// The question "has changed.  Save?" is about the user's work
// (core/document_state.h): what the running macro changed itself is its own
// to discard, as its statements say; anything else unsaved (typed, made in a
// dialog, left by an earlier run) is asked about, also while a macro runs,
// and is kept when nobody can be asked.
//
// How to use it:
//   if (!MayDiscardDocument()) return false;   // the document stays as it is
//   ResetDocument(); ...
#pragma once

namespace zor {

// Whether the open document may be emptied or replaced now. True at once
// when nothing unsaved is the user's (also in a distributable program, whose
// documents are its own and which has no Save, and while a library is read).
// Otherwise the person at the screen is asked (AlertHost::AskToSaveChanges):
// Yes saves through the Save command and answers whether the document was
// written; No answers true; Cancel answers false. When nobody can be asked
// the answer is false. A false while a macro runs is the statement's error,
// with its reason: the run stops there and the work stays.
bool MayDiscardDocument();

// An editor whose text is kept in a file of its own, not in the document
// (the Macro window). Whatever ends the program asks every such editor
// before it ends, as it asks about the document.
class SeparateFileEditor {
 public:
  virtual ~SeparateFileEditor() = default;
  // Asks about text not saved yet: Yes saves it, No lets it go, Cancel (or
  // nobody to ask) keeps it. True when the program may end.
  virtual bool MayEndProgram() = 0;
};
// An editor joins the list while it exists and leaves it when it goes.
void AddSeparateFileEditor(SeparateFileEditor* e);
void RemoveSeparateFileEditor(SeparateFileEditor* e);
// Asks every editor of the list in turn; false at the first that keeps its
// text (the program then stays).
bool SeparateFileEditorsMayEndProgram();

}  // namespace zor
