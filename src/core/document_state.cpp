#include "core/document_state.h"

#include "core/unattended.h"

namespace zor {
namespace {

bool g_saved = true;
// Some of the unsaved changes are the user's (see UsersWorkUnsaved).
bool g_usersWork = false;

}  // namespace

bool DocumentSaved() { return g_saved; }

void MarkDocumentChanged() {
  g_saved = false;
  if (!MacroStatementRunning()) g_usersWork = true;
}

void MarkDocumentSaved() {
  g_saved = true;
  g_usersWork = false;
}

bool UsersWorkUnsaved() { return !g_saved && g_usersWork; }

void AdoptRunChanges() {
  if (!g_saved) g_usersWork = true;
}

}  // namespace zor
