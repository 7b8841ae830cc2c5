// The private clipboard formats of plot texts and objects, shared between
// Plot windows of one program and of two running copies.
//
// Both formats carry one stream: the text count and the object count (int32
// each), the text records (408 bytes each), then the object records (165
// bytes each), a polyline's record followed by its 4000-byte point block and a
// picture's record by its picture (aMetaSize bytes). The text format holds the
// counts and the texts only; the object format the whole stream.
//
// Reading is strict, since the bytes come from outside: counts from 0 to what
// the stream holds, a polyline's NPts from 0 to 500 with its whole point
// block, a picture's size within the stream, only the kinds a plot draws.
// Pointer and handle slots of the records are never trusted. A stream that
// breaks any rule gives nothing at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/edit_menu_rules.h"
#include "plots/tools/plot_tools.h"

namespace zor {

// Clipboard format numbers and the MIME types that carry them.
inline constexpr int kPlotTextsClipFormat = 770;
inline constexpr int kPlotObjectsClipFormat = 768;
inline constexpr const char* kPlotTextsMime = kMimePlotTexts;
inline constexpr const char* kPlotObjectsMime = kMimeObjects;

struct PlotClipboardBlocks {
  std::vector<uint8_t> Texts;    // format 770; empty when there are no texts
  std::vector<uint8_t> Objects;  // format 768; empty when there are no objects
};

// The two blocks for the items. Objects of kinds a plot does not draw, and
// pictures without bytes, are left out.
PlotClipboardBlocks EncodePlotClipboard(const PlotClipItems& items);

// The texts of a format-770 (or 768) block; nullopt when it is malformed.
std::optional<std::vector<PlotText>> DecodePlotClipboardTexts(const uint8_t* p, size_t n);
// The objects of a format-768 block (its texts checked and skipped); nullopt
// when it is malformed.
std::optional<std::vector<PlotObject>> DecodePlotClipboardObjects(const uint8_t* p, size_t n);

}  // namespace zor
