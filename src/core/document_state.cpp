#include "core/document_state.h"

namespace zor {
namespace {

bool g_saved = true;

}  // namespace

bool DocumentSaved() { return g_saved; }
void MarkDocumentChanged() { g_saved = false; }
void MarkDocumentSaved() { g_saved = true; }

}  // namespace zor
