// Metafiles of a plot: the drawing is recorded on a canvas that measures text
// with a real font (the measuring canvas the caller gives), then written as an
// enhanced metafile (with the description "ZOR", NUL, the caption and the
// comment record) or as a placeable Windows metafile, through libuemf.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plots/draw/plot_canvas.h"

namespace zor {

struct MetafileInfo {
  int Width = 0, Height = 0;  // picture size in output pixels
  int Dpi = 600;              // output pixels per inch
  std::string Caption;        // the tab's caption (description)
  std::string Comment;        // written as a comment record (EMF only)
};

class EmfPlotCanvas : public RecordingCanvas {
 public:
  EmfPlotCanvas(PlotCanvas& measure, MetafileInfo info);
  void SetFont(const CanvasFont& font) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  bool IsRaster() const override { return false; }

  // The enhanced metafile of what was drawn; empty with `reason` on failure.
  std::vector<uint8_t> Finish(std::string& reason);
  // The placeable Windows metafile (key D7 CD C6 9A) of what was drawn.
  std::vector<uint8_t> FinishWmf(std::string& reason);

 private:
  PlotCanvas& measure_;
  MetafileInfo info_;
};

// The text of a metafile's description ("ZOR", NUL, caption, NUL, NUL) read
// back from its header; empty when the bytes are no enhanced metafile.
std::string EmfDescription(const std::vector<uint8_t>& emf);
// The text of the first comment record of an enhanced metafile.
std::string EmfComment(const std::vector<uint8_t>& emf);

}  // namespace zor
