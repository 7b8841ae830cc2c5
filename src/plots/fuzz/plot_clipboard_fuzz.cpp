// libFuzzer entry: feeds arbitrary bytes to the readers of the clipboard
// formats of plots and Diagrams (objects, plot texts, Diagram items, texts
// and buttons), pastes what they accept and writes it back out. Build with
// -DZOR_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagram/clip_streams.h"
#include "diagram/grouping.h"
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

  // The Diagram's streams, pasted into a window and copied back.
  zor::DiagramModel m;
  zor::DiagramSelection sel;
  zor::DiagramWindowRef w{m, sel, 0, true};
  zor::DiagramClipItems items;
  if (auto texts = zor::DecodeDiagramTextStream(data, size)) items.Texts = std::move(*texts);
  if (auto buttons = zor::DecodeDiagramButtonStream(data, size)) items.Buttons = std::move(*buttons);
  if (auto objects = zor::DecodeDiagramObjectStream(data, size)) items.Objects = std::move(*objects);
  zor::SettlePastedItems(items);
  zor::PasteItems(w, std::move(items));
  // The same bytes as the item stream (groups, pictures' parts, rich text,
  // controls), beside the texts and buttons it may link its groups to.
  zor::DiagramClipStreams streams;
  streams.Items.emplace(data, data + size);
  const zor::DiagramClipItems copied = zor::CopySelection(m, 0);
  if (!copied.Texts.empty()) streams.Texts = zor::EncodeDiagramTextStream(copied.Texts);
  if (!copied.Buttons.empty()) streams.Buttons = zor::EncodeDiagramButtonStream(copied.Buttons);
  zor::DiagramClipItems linked;
  std::string error;
  if (zor::DecodeDiagramClipStreams(streams, linked, error)) {
    zor::PasteItems(w, std::move(linked));
    zor::SetGroupSelected(m, static_cast<int>(m.ObjectList.size()) - 1, true);
    zor::UngroupSelection(w);
  }
  const zor::DiagramClipItems back = zor::CopySelection(m, 0);
  zor::EncodeDiagramClipStreams(back);
  return 0;
}
