// The software renderer of the 3-D view: projects the scene of a 3-D tab
// through its orbit camera (orthographic or perspective) and paints it onto
// a plot canvas back to front: surface quads, grid planes, axes, point sets
// with their lines, then the flat texts. The tab's own texts and objects and
// the colour legend are drawn over the scene by the 2-D code.
#pragma once
#include <optional>

#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"
#include "plots/three_d/scene3d.h"

namespace zor {

struct Camera3D {
  Vec3 eye{3, 4, 8};
  Vec3 target{0, 0, 1};
  bool perspective = false;
  double focal = 10;  // FocalLength()
  CanvasRect viewport;
  // The pixel of a world point; nullopt behind a perspective camera.
  std::optional<CanvasPoint> Project(Vec3 world, double* depth = nullptr) const;
};
Camera3D CameraOf(const View3DState& v, const CanvasRect& viewport);

// World position of a data point (x, y in the surface's -1..1 frame, height).
Vec3 WorldOf(Vec3 data, const View3DState& v);

struct Render3DOptions {
  uint32_t background = 0xF0F0F0;  // the window colour
  int maxCells = 160;              // cap on surface cells per axis
};

// What one rendering drew (tests and the status of the view).
struct Render3DStats {
  int quads = 0, gridLines = 0, points = 0, lineSegments = 0, texts = 0;
};

Render3DStats RenderScene3D(const PlotTab& tab, const View3DState& v, PlotCanvas& c, const CanvasRect& viewport,
                            const Render3DOptions& opt = {});

// The whole view of a 3-D tab: the scene, then the tab's objects and texts,
// then the legend when it is shown.
Render3DStats DrawPlot3D(PlotTab& tab, const View3DState& v, PlotCanvas& c, const CanvasRect& viewport,
                         const DrawContext& ctx, const Render3DOptions& opt = {});

}  // namespace zor
