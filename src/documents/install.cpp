/*
 * Answers special names from the open document's file name and the program folder, and installs
 * that answerer as the service at start-up.
 */
#include "documents/install.h"

#include "core/paths.h"
#include "documents/constants_file.h"
#include "documents/doc_model.h"
#include "equations/special_names.h"

namespace zor {
namespace {

class OpenDocumentNames final : public SpecialNameService {
 public:
  std::string Text(const std::string& uc) override {
    // The file name is read during the call, so a document saved under a new name answers with it.
    const std::string& file = OpenDocument().FileName;
    if (uc == "ZORFILEDIR$") return FolderPart(file);
    if (uc == "ZORFILENAME$") return FileNamePart(file);
    if (uc == "ZORPROGRAMDIR$") return ProgramFolder();
    return SpecialNameService::Text(uc);
  }
};

OpenDocumentNames g_names;

}  // namespace

SpecialNameService& DocumentSpecialNames() { return g_names; }

void InstallDocuments() {
  LoadConstantsFile(ProgramFolder());
  InstallSpecialNameService(&g_names);
}

}  // namespace zor
