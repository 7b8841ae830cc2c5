// The arithmetic of the "Display of All Plots" window: how many cells fit,
// at which scale a thumbnail JPEG is decoded, how a picture fits a cell, and
// the bilinear resampling of a 24-bit picture.
#pragma once
#include <string>

#include "plots/draw/plot_canvas.h"
#include "plots/output/pixel_writers.h"

namespace zor {

// Columns for `plots` cells of cellSize (+2) pixels in a window of
// `requestedWidth`: the most that fit, at least 1, at most `plots`.
int ThumbnailColumns(int requestedWidth, int cellSize, int plots);
// Rows for `plots` cells in `columns` columns, at least 1.
int ThumbnailRows(int plots, int columns);
// The scale denominator (1, 2, 4 or 8) a JPEG of w x h is decoded at for a
// cell of cw x ch.
int ThumbnailDecodeDenominator(int w, int h, int cw, int ch);
// The size (0, 0, a, b) of a picture a x b fitted into the box, keeping its
// aspect ratio; a picture that fits is left as it is; a or b not positive
// gives (0, 0, a, b) unchanged.
CanvasRect FitRectToBox(const CanvasRect& box, int a, int b);
// Bilinear scaling of a 24-bit picture to w x h. A picture one pixel wide or
// tall is stretched from its one column or row.
PixelBuffer ResampleBilinear(const PixelBuffer& src, int w, int h);
// The status bar texts: " Plot No: n" and " caption: description".
std::string ThumbnailNumberText(int n);
std::string ThumbnailInfoText(const std::string& caption, const std::string& description);

}  // namespace zor
