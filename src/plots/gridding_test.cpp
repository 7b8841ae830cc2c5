// Gridding of scattered samples and the contour, band and 3-D curves made
// from a grid, on small data sets whose answers are known exactly.
#include "plots/gridding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/host.h"
#include "plots/model/curve_layouts.h"

namespace zor {
namespace {

const GridRect kUnit{0, 1, 0, 1};

// A fixed pseudo-random sequence in [0, 1).
struct Lcg {
  uint32_t s = 12345;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  }
};

class CountingProgress : public ProgressHost {
 public:
  explicit CountingProgress(int abortAfter = -1) : abortAfter_(abortAfter) {}
  bool AbortRequested() override { return abortAfter_ >= 0 && ++polls_ > abortAfter_; }
  void ShowProgress(std::string_view, double f) override {
    EXPECT_GE(f, last_ - 0.2);  // never runs far backwards
    last_ = f;
    ++shown;
  }
  int shown = 0;

 private:
  int abortAfter_, polls_ = 0;
  double last_ = 0;
};

TEST(Gridding, RadialBasisPassesThroughSamplesOnNodes) {
  // 36 samples on every tenth node of a 50-interval grid, no smoothing.
  SamplePoints s;
  for (int i = 0; i <= 50; i += 10)
    for (int j = 0; j <= 50; j += 10) {
      s.X.push_back(i / 50.0);
      s.Y.push_back(j / 50.0);
      s.Z.push_back(std::sin(3.0 * i / 50) + std::cos(2.0 * j / 50) * j / 50.0);
    }
  const SamplePoints original = s;
  ZGrid g;
  g.Resize(50, false);
  CountingProgress progress;
  ASSERT_EQ(GridByRadialBasis(s, kUnit, 0, g, &progress), GridOutcome::Done);
  EXPECT_GT(progress.shown, 50);
  for (int k = 0; k < original.Count(); ++k) {
    const int i = static_cast<int>(std::lround(original.X[static_cast<size_t>(k)] * 50));
    const int j = static_cast<int>(std::lround(original.Y[static_cast<size_t>(k)] * 50));
    EXPECT_NEAR(g.At(i, j), original.Z[static_cast<size_t>(k)], 1e-9) << i << "," << j;
  }
}

TEST(Gridding, BiquadraticReproducesAQuadraticEverywhere) {
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 4 * x * x + 5 * y * y + 6 * x * y; };
  // Scattered over a rectangle other than the unit square, with a colour
  // variable that is the same quadratic.
  const GridRect r{-2, 3, 10, 12};
  SamplePoints s;
  Lcg rng;
  for (int k = 0; k < 120; ++k) {
    const double x = r.XMin + rng.Next() * (r.XMax - r.XMin), y = r.YMin + rng.Next() * (r.YMax - r.YMin);
    s.X.push_back(x);
    s.Y.push_back(y);
    s.Z.push_back(f(x, y));
    s.C.push_back(f(x, y) / 100);
  }
  ZGrid g;
  g.Resize(50, true);
  ASSERT_EQ(GridByBiquadratic(s, r, g, nullptr), GridOutcome::Done);
  double worst = 0;
  for (int i = 0; i <= 50; ++i)
    for (int j = 0; j <= 50; ++j) {
      const double x = r.XMin + i / 50.0 * (r.XMax - r.XMin), y = r.YMin + j / 50.0 * (r.YMax - r.YMin);
      worst = std::max(worst, std::fabs(g.At(i, j) - f(x, y)) / std::max(1.0, std::fabs(f(x, y))));
      EXPECT_NEAR(g.C[g.Index(i, j)], f(x, y) / 100, 1e-8);
    }
  EXPECT_LT(worst, 1e-8);
}

TEST(Gridding, FailuresAndAbort) {
  // One sample without smoothing: a 1 x 1 matrix of 0.
  SamplePoints one{{0.5}, {0.5}, {2.0}, {}};
  ZGrid g;
  g.Resize(50, false);
  EXPECT_EQ(GridByRadialBasis(one, kUnit, 0, g, nullptr), GridOutcome::Singular);
  // Too few points for a quadratic.
  EXPECT_EQ(GridByBiquadratic(SamplePoints{{0.1, 0.2}, {0.1, 0.3}, {1, 2}, {}}, kUnit, g, nullptr),
            GridOutcome::Singular);
  // Abort: the radial basis decomposition and the bi-quadratic columns stop.
  SamplePoints many;
  Lcg rng;
  for (int k = 0; k < 300; ++k) {
    many.X.push_back(rng.Next());
    many.Y.push_back(rng.Next());
    many.Z.push_back(rng.Next());
  }
  SamplePoints copy = many;
  CountingProgress stop(5);
  EXPECT_EQ(GridByRadialBasis(copy, kUnit, 0.02, g, &stop), GridOutcome::Aborted);
  CountingProgress stop2(3);
  EXPECT_EQ(GridByBiquadratic(many, kUnit, g, &stop2), GridOutcome::Aborted);
}

TEST(Gridding, CoincidentSamplesGridAsTheirMergedPoint) {
  SamplePoints twice{{0.1, 0.5, 0.9, 0.5, 0.3}, {0.2, 0.5, 0.7, 0.5, 0.9}, {1, 1, 4, 3, 0}, {0.2, 0.4, 0.6, 0.8, 1}};
  SamplePoints merged{{0.1, 0.5, 0.9, 0.3}, {0.2, 0.5, 0.7, 0.9}, {1, 2, 4, 0}, {0.2, 0.6, 0.6, 1}};
  EXPECT_EQ(MergeCoincidentPoints(twice), 1);
  ASSERT_EQ(twice.Count(), 4);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(twice.X[k], merged.X[k]);
    EXPECT_DOUBLE_EQ(twice.Z[k], merged.Z[k]);
    EXPECT_DOUBLE_EQ(twice.C[k], merged.C[k]);
  }
  ZGrid a, b;
  a.Resize(50, true);
  b.Resize(50, true);
  ASSERT_EQ(GridByRadialBasis(twice, kUnit, 0.02, a, nullptr), GridOutcome::Done);
  ASSERT_EQ(GridByRadialBasis(merged, kUnit, 0.02, b, nullptr), GridOutcome::Done);
  // The same system up to the rounding of the mean colour.
  for (size_t k = 0; k < a.Z.size(); ++k) {
    EXPECT_NEAR(a.Z[k], b.Z[k], 1e-12);
    EXPECT_NEAR(a.C[k], b.C[k], 1e-12);
  }
}

TEST(Gridding, ThinningKeepsOnePointPerCellAndTheUpperLimit) {
  SamplePoints s;
  // First a point on the upper X limit, then 2499 scattered ones.
  s.X.push_back(1.0);
  s.Y.push_back(0.55);
  s.Z.push_back(-7);
  Lcg rng;
  for (int k = 0; k < 2499; ++k) {
    s.X.push_back(rng.Next());
    s.Y.push_back(rng.Next());
    s.Z.push_back(k);
  }
  s.X.push_back(1.5);  // outside: dropped
  s.Y.push_back(0.5);
  s.Z.push_back(0);
  ASSERT_TRUE(ThinScatteredPoints(s, kUnit, 50));
  EXPECT_LE(s.Count(), 2500);
  EXPECT_GT(s.Count(), 1000);
  std::set<std::pair<int, int>> cells;
  bool upperKept = false;
  for (int k = 0; k < s.Count(); ++k) {
    const size_t i = static_cast<size_t>(k);
    const int a = std::min(49, static_cast<int>(s.X[i] * 50)), b = std::min(49, static_cast<int>(s.Y[i] * 50));
    EXPECT_TRUE(cells.insert({a, b}).second) << "two points in cell " << a << "," << b;
    EXPECT_LE(s.X[i], 1.0);
    if (s.Z[i] == -7) upperKept = true;
  }
  EXPECT_TRUE(upperKept);
  // Below the threshold (t^2 - 6) nothing changes.
  SamplePoints few{{0.1, 0.1, 2.0}, {0.1, 0.1, 0.1}, {1, 2, 3}, {}};
  EXPECT_TRUE(ThinScatteredPoints(few, kUnit, 50));
  EXPECT_EQ(few.Count(), 3);
}

TEST(Contours, LevelsAndSegments) {
  // Levels from their index: 0 .. 0.3 by 0.1 are four levels.
  EXPECT_EQ(ContourLevels(0, 0.3, 0.1).size(), 4u);
  EXPECT_EQ(ContourLevels(0, 1, 0.4).size(), 3u);  // 0, 0.4, 0.8
  EXPECT_EQ(ContourLevelCount(0, 1, 0.01), 101);
  EXPECT_TRUE(ContourLevels(0, 1, 0).empty());
  // The plane z = x on a 50-interval grid.
  ZGrid g;
  g.Resize(50, false);
  for (int i = 0; i <= 50; ++i)
    for (int j = 0; j <= 50; ++j) g.Z[g.Index(i, j)] = i / 50.0;
  const GridRect r{0, 1, -1, 1};
  std::vector<double> xs, ys;
  TraceContourLevel(g, r, 0.51, xs, ys);
  ASSERT_GT(xs.size(), 2u);
  EXPECT_EQ(xs.size() % 2, 0u);
  for (double x : xs) EXPECT_NEAR(x, 0.51, 1e-12);
  for (double y : ys) EXPECT_TRUE(y >= -1 && y <= 1);
  // A level above every node meets no triangle.
  TraceContourLevel(g, r, 1.5, xs, ys);
  EXPECT_TRUE(xs.empty());
}

TEST(Contours, CurveRecordsReadBackThroughTheLayouts) {
  ZGrid g;
  g.Resize(50, true);
  for (size_t k = 0; k < g.Z.size(); ++k) {
    g.Z[k] = static_cast<double>(k % 51) / 10;
    g.C[k] = 0.25;
  }
  const GridRect r{0, 2, 5, 6};
  PlotCurve band;
  band.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  BuildBandedCurve(band, g, r, BandedSettings{0, 5, 0.5, true, {3, 4, 5, -1}}, false);
  EXPECT_EQ(band.NPts, 2604);
  auto bg = BandedGridOf(band);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->nx, 50);
  EXPECT_DOUBLE_EQ(bg->Lmax, 5);
  EXPECT_DOUBLE_EQ(bg->dL, 0.5);
  EXPECT_TRUE(bg->Rainbow);
  EXPECT_DOUBLE_EQ(*BandedZ(band, *bg, 7, 12), 1.2);
  EXPECT_EQ(band.Y[11], 5);  // gradient
  EXPECT_EQ(band.Y[12], 10);
  EXPECT_EQ(band.Y[15], 1);
  // An update keeps full spectrum off and the stored magnitude, and follows
  // the dialog's sign.
  band.Y[6] = 0;
  band.Y[11] = 7;
  band.Y[13] = 44;
  BuildBandedCurve(band, g, r, BandedSettings{0, 5, 0.5, false, {3, 4, 5, -1}}, true);
  EXPECT_EQ(band.Y[6], 0);
  EXPECT_EQ(band.Y[11], -7);
  EXPECT_EQ(band.Y[13], 44);

  PlotCurve surf;
  surf.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  surf.YScale = 1;
  BuildSurfaceCurve(surf, g, r, Surface3DSettings{0, 5, 0.5, false, true, -3, 3});
  EXPECT_EQ(surf.NPts, 51 * 51 + 20);
  auto s3 = Surface3DOf(surf);
  ASSERT_TRUE(s3);
  EXPECT_EQ(s3->n, 50);
  EXPECT_DOUBLE_EQ(s3->ZMax, 5);
  EXPECT_FALSE(s3->Legend);
  EXPECT_DOUBLE_EQ(*SurfaceHeight(surf, *s3, 3, 10), 1.0 / 5);
  EXPECT_DOUBLE_EQ(*SurfaceColor(surf, *s3, 3, 10), 0.25);

  PlotCurve pts;
  pts.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  pts.YScale = 2;
  SamplePoints p{{0, 1, 2, 9}, {5, 5.5, 6, 5}, {0, 1, 2, 1}, {}};
  BuildPointsCurve(pts, p, Box3D{0, 2, 5, 6, 0, 2}, Surface3DSettings{});
  ASSERT_EQ(PointSet3DCount(pts), 3);  // the last lies outside X
  EXPECT_EQ(pts.NPts, 26);
  const auto p0 = *PointSet3DPoint(pts, 0), p2 = *PointSet3DPoint(pts, 2);
  EXPECT_DOUBLE_EQ(p0.X, -1);  // on the limits: kept at -1 and 1
  EXPECT_DOUBLE_EQ(p2.Y, 1);
  EXPECT_DOUBLE_EQ(p2.Z, 1);
  BuildPointsCurve(pts, p, Box3D{10, 20, 10, 20, 10, 20}, Surface3DSettings{});
  EXPECT_EQ(pts.NPts, 20);
  EXPECT_EQ(PointSet3DCount(pts), 0);
}

}  // namespace
}  // namespace zor
