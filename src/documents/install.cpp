#include "documents/install.h"

#include <ctime>

#include "core/paths.h"
#include "documents/constants_file.h"
#include "documents/doc_model.h"
#include "equations/compiler.h"

namespace zor {

void InstallDocuments() {
  LoadConstantsFile(ProgramFolder());
  if (!SpecialNameText) {
    SpecialNameText = [](const std::string& uc) -> std::string {
      const std::string& file = OpenDocument().FileName;
      if (uc == "ZORFILEDIR$") return FolderPart(file);
      if (uc == "ZORFILENAME$") return FileNamePart(file);
      if (uc == "ZORPROGRAMDIR$") return ProgramFolder();
      std::time_t now = std::time(nullptr);
      char buf[64] = {};
      std::tm tmv{};
      localtime_r(&now, &tmv);
      std::strftime(buf, sizeof buf, uc == "DATE$" ? "%x" : "%X", &tmv);
      return buf;
    };
  }
}

}  // namespace zor
