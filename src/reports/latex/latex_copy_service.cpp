#include "reports/latex/latex_copy_service.h"

#include "reports/latex/latex_clipboard.h"
#include "windows/equations/latex_copy.h"

namespace zor {

namespace {

class ClipboardLatexCopier : public EquationsLatexCopier {
 public:
  bool CopyAsLatex(const std::string& equationsUtf8) override { return CopyEquationsAsLatex(equationsUtf8); }
};

}  // namespace

void InstallLatexCopyService() {
  // One writer for the process, as the other services of the start-up.
  static ClipboardLatexCopier copier;
  InstallLatexCopier(&copier);
}

}  // namespace zor
