// Whether the open document holds changes that are not saved. Every model of
// the document (the tables now; later the plots and the Diagram) marks it
// changed when it is edited, and the document code marks it saved after a
// read, a save or a reset. The flag lives below every model so that each can
// mark it without knowing the document code.
#pragma once

namespace zor {

// True for a new document and after a read or a save.
bool DocumentSaved();
// The open document changed: a save is needed to keep the change.
void MarkDocumentChanged();
// The open document is as its file holds it (after a read, save or reset).
void MarkDocumentSaved();

}  // namespace zor
