// The 3-D view of a plot tab as an engine model: the surface sampled from the
// first curve's grid of heights and colour values, up to three point sets
// with their lines, three grid planes, nine flat texts, and an orbit camera.
// The software renderer (render3d.h) draws it onto any plot canvas, so the
// screen, printing, pictures and tests show the same scene.
//
// Data coordinates: the surface spans -1..1 along x and y with heights -1..1;
// world coordinates put the height up: world (x, height, y).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct Vec3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

// The three states of the Color box: unticked grey scale, grayed two colours
// (blue to red), ticked rainbow.
enum class SurfaceColoring : uint8_t { Gray = 0, Rainbow = 1, TwoColor = 2 };

struct ColorF {
  double r = 0, g = 0, b = 0;
};

// Ranges of the panel's track bars.
inline constexpr int kColorBarMin = 200, kColorBarMax = 1000, kColorBarStart = 500;
inline constexpr int kGridPositionMax = 500;  // -500..500
inline constexpr int kScaleBarMax = 10;       // -10..10
inline constexpr int kResolutionStart = 60;
inline constexpr int kFocalLengthStart = 100;

// Camera presets.
inline constexpr Vec3 kCameraFront{8.6, 0, 1.008608};
inline constexpr Vec3 kCameraSide{0.00029, 0, 9.608};
inline constexpr Vec3 kCameraTop{0, 8.608521, 1.008608};
inline constexpr Vec3 kCameraIsometric{5.54, 3.6, 6.5};

// The colour of colour value v at colour-bar position bar.
ColorF SurfaceColor(double v, int bar, SurfaceColoring mode);

// One sample of the surface at (x, y) in -1..1: the height (-100, out of
// sight, for a point set or a curve without data) and the colour.
struct SurfaceSample {
  double z = -100;
  ColorF color;
  int node = -1;  // 0-based array index read, -1 when none
};
SurfaceSample SampleSurface(const PlotCurve& first, double x, double y, int colorBar, SurfaceColoring mode);

// One of the three point sets of a points plot.
struct ScenePointSet {
  bool used = false;
  int pointSize = 1;
  bool round = false;
  uint32_t rgb = 0;
  std::vector<Vec3> points;
  bool lines = false;
  int lineWidth = 1;
  std::vector<Vec3> lineNodes;
  std::vector<int> shown;  // 1-based numbers of the points shown (tests)
};
// The point sets of every point-set curve of the tab (PlotNo above 3 draws
// into set 1).
std::array<ScenePointSet, 3> BuildPointSets(const PlotTab& tab);

// The values written beside the eleven colour steps of the legend.
std::vector<double> LegendValues(double zmin, double zmax, int colorBar);
// The legend: white box, eleven colour steps and their values. It stands
// below any of `texts` (drawn before it, so measured) that it would cover.
void Draw3DLegend(PlotCanvas& c, const PlotCurve& first, int colorBar, SurfaceColoring mode, double scale = 1,
                  const std::vector<PlotText>* texts = nullptr);

// Track-bar mappings.
double ScaleOfBar(int position);             // 10^(position / 10)
int BarOfScale(double scale);                // the inverse, limited to -10..10
double SamplingStep(int resolution);         // 0.025 at 0 .. 0.005 at 100
double FocalLength(int position, bool perspective);
// The Up and Down keys over the 3-D view: the focal length times 105/100 or
// 100/105, rounded to a whole number.
int SteppedFocalLength(int focalLength, bool up);
double GridOrigin(int position);             // position / 500
// The axis value a grid-position bar stands for (lo..hi of the axis), as
// 10^v on a logarithmic axis.
double GridPositionValue(int position, double lo, double hi, bool logAxis);
// The bar position of a typed axis value.
int GridPositionOfValue(double v, double lo, double hi);
// The scale-limits dialog: shown limits of a sampling range and the range
// of typed limits (lo, hi: the axis limits).
struct Range {
  double min = -1, max = 1;
};
Range ScaleLimitsShown(Range sampling, double lo, double hi);
Range SamplingOfLimits(Range typed, double lo, double hi);

// The window's 3-D view state, as the panel shows it.
struct View3DState {
  bool gridX = false, gridY = false, gridZ = false;  // the three grid planes
  bool axisScales = false, axisNames = false;
  bool perspective = false;
  int axes = 1;  // 0 off, 1 axes and legend, 2 axes only
  bool legend = false;
  bool gridLinesX = false, gridLinesY = false;
  SurfaceColoring coloring = SurfaceColoring::Rainbow;
  std::array<int, 3> gridPosition{};  // -500..500
  int focalLength = kFocalLengthStart;
  int resolution = kResolutionStart;
  int colorBar = kColorBarStart;
  Vec3 camera{3, 4, 8};
  Vec3 scaling{1, 1, 1};
  Range samplingX, samplingY;
  // How far the grid planes' lines reach along each scene axis (the grid
  // limits); -1..1 spans the surface. Kept while the tab shows.
  std::array<Range, 3> gridSpan;
  int mx = 0, my = 0;
};
View3DState ViewOfTab(const PlotTab& tab);
Plot3DView StoredViewOf(const View3DState& v, const PlotTab& tab);

// The camera moved around the origin by a pitch and a turn in degrees.
Vec3 OrbitCamera(Vec3 camera, double pitchDegrees, double turnDegrees);

// The coordinate read-out of the grid planes' crossing on the surface;
// `unchanged` when the crossing lies outside the grid.
std::string Do3DCoordinates(const PlotCurve& first, const View3DState& v, const std::string& unchanged);

// The nine flat texts: axis-end values and axis names, with their world
// positions.
struct SceneText {
  std::string text;
  Vec3 at;
};
struct SceneTexts {
  SceneText XText1, XText2, YText1, YText2, ZText1, ZText2, XName, YName, ZName;
};
SceneTexts TextsOf(const PlotCurve& first, const View3DState& v);

}  // namespace zor
