// The plot kinds drawn instead of an ordinary curve line: contour segments,
// banded (coloured level) plots with gradient arrows and their legend, and
// polar plots with their circular background.
#pragma once
#include <cstdint>
#include <string>

#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct SpecialPlotDraw {
  PlotTab& tab;
  PlotCanvas& canvas;
  DrawContext& ctx;
  bool clipsSegments = false;      // copies and print-canvas mode clip each segment
  CanvasRect* extent = nullptr;    // widened by legends (nullptr: not kept)
  int stdLineHeight = 16, stdCharWidth = 7;  // the standard font's metrics
};

// Number of bands between Lmin and Lmax at interval dL; 0 when dL is 0 or
// the values are not finite (nothing is banded then).
int BandCount(double lmin, double lmax, double dl);
// Colour 0xRRGGBB of ramp value 0..255: rainbow (blue, green, yellow, red)
// or blue to red.
uint32_t BandColorRamp(int a, bool rainbow);
// Colour of band 0..nb+1 of nb bands.
uint32_t BandColor(const DrawContext& ctx, int band, int nb, bool rainbow);

void DrawContourSegments(SpecialPlotDraw& d, const PlotCurve& c);
void DrawBandedPlot(SpecialPlotDraw& d, const PlotCurve& c);

// Polar plots: the background (before the curves) and one curve.
void DrawPolarGrid(SpecialPlotDraw& d);
void DrawPolarCurve(SpecialPlotDraw& d, const PlotCurve& c);
// The label of a radial line at data angle a (radians) of nLines lines: in
// degrees "120°", in radians with "p" for pi ("2p/3").
std::string PolarAngleText(double a, int nLines, bool degrees);

}  // namespace zor
