// The state one drawing of a plot carries: the output scale and the printing
// and export switches, the text justification, and the rounding every pixel
// count goes through. It is passed along the drawing calls; nothing of it is
// global, so two drawings (a screen paint and an export) never share it.
#pragma once
#include <cstdint>

namespace zor {

class PlotCanvas;

// Pixel coordinates stay within this range so 16-bit device calls never wrap.
inline constexpr int kPixelLimit = 32600;

// The nearest whole number, halves to the even one, of v after reducing v to
// single precision (what every pixel count of the plot drawing takes).
double RoundSingleEven(double v);
// RoundSingleEven as a pixel: 0 when v is not a finite single-precision
// number, and clamped to -32600 ... 32600.
int SafeRound(double v);
// Short name for the pixel rounding used throughout.
inline int PixelRound(double v) { return SafeRound(v); }

struct DrawContext {
  double PlotScale = 1.0;     // output scale: 1 on the screen
  bool Printing = false;      // a print job is running
  bool PrintColor = true;     // the document prints plots in colour
  bool Exporting = false;     // a picture for a file or the clipboard
  bool CopyInColor = true;    // the document copies and exports in colour
  bool DoingBitmap = false;   // rendering into a bitmap
  bool PrintCanvasMode = false;  // no clip regions: segments are clipped one by one
  bool ToClip = false;        // copying: every plain X scale number is written
  int TextJustifyH = 1, TextJustifyV = 1;  // 1 left/top, 2 centre, 3 right/bottom

  // Colour index 0 replaces the given one when printing without colour or
  // exporting without colour.
  bool BlackOutput() const { return (Printing && !PrintColor) || (Exporting && !CopyInColor); }
  int OutputColorIndex(int colorIndex) const { return BlackOutput() ? 0 : colorIndex; }
};

}  // namespace zor
