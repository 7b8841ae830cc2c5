// What the windowed program does for a run nobody watches and for a long
// run: modal dialogs closed unanswered, and objects let go of freed between
// statements.
//
// How to use it:
//   InstallUnattendedDialogGuard();   // once, with the program's screen
//   ReleaseLater(oldWindow);          // instead of oldWindow->deleteLater()
#pragma once

class QObject;

namespace zor {

// Closes, as cancelled, every modal dialog that opens while nobody is there
// to answer it (NobodyToAnswer, core/unattended.h: an unattended macro run,
// a command sent through the socket, a Diagram button's macro), and writes
// to the macro log which dialog it was: such a run never waits on a dialog,
// whichever command opened it. Idempotent.
void InstallUnattendedDialogGuard();
// Lets go of a window, widget or menu that the program no longer shows, as
// deleteLater does. A macro run goes on inside one event of the loop, so
// what its statements let go of would wait for the run's end: while a run
// goes on, FreeReleasedObjects frees it at the next statement instead. Only
// for objects that no caller of the run can be in (never a button whose
// click started the run).
void ReleaseLater(QObject* o);
// Frees what ReleaseLater was given during a run (between two statements).
void FreeReleasedObjects();

}  // namespace zor
