// libFuzzer entry: feeds arbitrary bytes to the reader of the plot clipboard
// formats, pastes what it accepts into a tab and writes it back out. Build
// with -DZOR_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>

#include "plots/tools/plot_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::PlotTab tab;
  if (auto texts = zor::DecodePlotClipboardTexts(data, size)) zor::PasteTextItems(tab, std::move(*texts), true);
  if (auto objects = zor::DecodePlotClipboardObjects(data, size))
    zor::PasteObjectItems(tab, std::move(*objects), true, 1);
  for (zor::PlotText& t : tab.Texts) t.Selected = true;
  for (zor::PlotObject& o : tab.Objects) o.Selected = true;
  zor::DoAlign(tab, 4, 3, {zor::PlotItemKind::Object, 0});
  zor::EncodePlotClipboard(zor::CopySelectedItems(tab));
  return 0;
}
