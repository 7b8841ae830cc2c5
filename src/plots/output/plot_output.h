// Plot tabs as pictures: the format a file name asks for, the resolution of
// the copy, the scaling of a tab to the output resolution (and putting it
// back exactly), the picture service that renders a tab into a file or onto
// the clipboard, and the $EXPORTPLOT items carried out after a solution.
//
// How to use it:
//   PictureRequest r;                      // a file
//   r.Path = "out/p.png";
//   r.Format = PictureFormatFromPath(r.Path);
//   r.Resolution = 2;                      // 300 dots per inch
//   std::string why;
//   if (!PlotPictures().WritePicture(tab, r, why)) ... why says what failed
//
// The windowed program and zor-cli install the picture service; without it
// every request fails with a reason.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

enum class PictureFormat : uint8_t { Unknown, Bmp, Jpeg, Gif, Tiff, Png, Emf, Wmf, Svg, Pdf };

// By the file's real extension (any case): jpg/jpeg, gif, bmp, tif/tiff,
// png, emf, wmf, svg, pdf; anything else is Unknown.
PictureFormat PictureFormatFromPath(std::string_view path);
const char* PictureFormatName(PictureFormat f);
// Formats drawn as vectors (metafiles, SVG, PDF); the rest are pixel images.
bool IsVectorFormat(PictureFormat f);

// Dots per inch of the resolution choice (1 screen, 2 300, 3 600, 4 1200);
// any other choice: 600 for vector pictures and the clipboard's metafile,
// 300 for pixel images. 0 means the screen's own resolution.
int ResolutionDpi(int choice, bool vector);
// The output scale: dots per inch over the screen's pixels per inch, 1 at
// screen resolution.
double OutputPlotScale(int choice, bool vector, double screenDpi);

// The extent of the plot on the screen: the plot rectangle widened by the
// room of its scale numbers and titles, and every text item and object;
// (10000, 10000, 0, 0) for a tab without curves.
CanvasRect PlotScreenExtent(const PlotTab& tab);

// The most pixels a picture of a plot tab may have. A tab whose texts or
// objects lie far from the plot (a damaged document) would otherwise ask for
// a bitmap of many gigabytes at a high resolution.
inline constexpr long long kMaxPlotPicturePixels = 100'000'000;
// "" when a picture of width x height output pixels may be made, else why
// not (a text that goes after "was not written: ").
std::string PlotPictureSizeProblem(long long width, long long height);

// A tab scaled for a picture: every position (the plot rectangle, the clip
// rectangle, text items, objects and polyline points) is mapped to output
// pixels with a margin of 40, text items are measured again at the output
// size (a vertical one at its window length times the scale), and the
// destructor puts every position and length back as it was, on every path.
class ScaledPlotTab {
 public:
  ScaledPlotTab(PlotTab& tab, double scale);
  // Placed on a page: a window point (x, y) goes to (round((x - L) x scale) +
  // left, round((y - T) x scale) + top), L and T the extent's left and top.
  ScaledPlotTab(PlotTab& tab, double scale, const CanvasRect& extent, int left, int top);
  ~ScaledPlotTab();
  ScaledPlotTab(const ScaledPlotTab&) = delete;
  ScaledPlotTab& operator=(const ScaledPlotTab&) = delete;

  // Size of the picture in output pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  double Scale() const { return scale_; }
  // PlotPictureSizeProblem of the picture's size: "" when it may be made.
  std::string SizeProblem() const { return PlotPictureSizeProblem(width_, height_); }

 private:
  CanvasPoint Map(int x, int y) const;
  void Take(CanvasPoint p);
  void Keep();
  void Apply(int dx, int dy);

  bool page_ = false;
  int pageLeft_ = 0, pageTop_ = 0;

  PlotTab& tab_;
  double scale_;
  CanvasRect extent_{}, bound_{10000, 10000, 0, 0};
  int width_ = 0, height_ = 0;
  int16_t h0_, hmax_, v0_, vmax_;
  SmallRect clip_;
  std::vector<SmallRect> textRects_, objectRects_;
  std::vector<int16_t> holdWidths_;
  std::vector<std::vector<uint8_t>> points_;
};

// What to make of a tab.
struct PictureRequest {
  std::string Path;                       // the file; empty for the clipboard
  PictureFormat Format = PictureFormat::Unknown;
  int Resolution = 0;                     // PlotCopyRes choice
  int JpegQuality = 90;
  bool Color = true;                      // CopyPlotInColor
  int BitmapCopy = 2;                     // clipboard: 0 vectors, 1 bitmap, 2 both
  std::string Caption;                    // the tab's caption (metafile description)
  std::string DocumentPath;               // for the metafile comment
};

// The caption that marks a picture made for a plot embedded in the Diagram.
inline constexpr const char* kDiagramPlotCaption = "DIAGPLOT";
// That picture of a tab: an enhanced metafile at the screen's resolution,
// hot-wired curves brought up to date first. Empty (with `reason`) when it
// can not be made.
std::vector<uint8_t> DiagramPlotPicture(PlotTab& tab, std::string& reason);

// A tab's picture for the Report window: a PNG drawn at 0.785 of the normal
// scale (plots in a report are smaller than on the screen), its pixel size and
// the size it is shown at in twips.
struct ReportPicture {
  std::vector<uint8_t> Png;
  int Width = 0, Height = 0;
  int GoalWidth = 0, GoalHeight = 0;
};

// The pictures of plots: renders tabs. Default: no renderer is installed and
// every request fails with that reason.
class PlotPictureService {
 public:
  virtual ~PlotPictureService() = default;
  // Writes the tab into the request's file; false with `reason` set.
  virtual bool WritePicture(PlotTab& tab, const PictureRequest& request, std::string& reason);
  // Puts the tab on the clipboard; false with `reason` set.
  virtual bool CopyPicture(PlotTab& tab, const PictureRequest& request, std::string& reason);
  // The bytes WritePicture would write for the request (its Path unused);
  // false with `reason` set. The Diagram's embedded plot pictures are the
  // copy mode kDiagramPlotCaption: an enhanced metafile at screen size.
  virtual bool PictureBytes(PlotTab& tab, const PictureRequest& request, std::vector<uint8_t>& bytes,
                            std::string& reason);
  // The thumbnail JPEG of the tab (screen resolution, quality 60); empty when
  // it can not be made.
  virtual std::vector<uint8_t> Thumbnail(PlotTab& tab, bool color);
  // The Report's picture of the tab (the copy mode "@REPORTW"); false with
  // `reason` set.
  virtual bool ReportPicture(PlotTab& tab, const PictureRequest& request, ReportPicture& out, std::string& reason);
  // The screen's pixels per inch.
  virtual double ScreenDpi() const { return 96.0; }
};
PlotPictureService& PlotPictures();
void InstallPlotPictureService(PlotPictureService* s);

// Tab `number` (1-based) made ready to be drawn outside the Plot window (the
// Report, a file, the clipboard): its curves that follow their tables are
// brought up to date first, as the window does when it shows the tab, so
// that a picture made while the window is hidden shows the current tables.
// Nullptr when there is no such tab.
PlotTab* PlotTabForPicture(int number);

// The caption of tab `number` (1-based) as the tab strip shows it.
std::string PlotTabCaption(const PlotList& list, int number);

// Copies the current plot tab to the clipboard as the options say (vector
// formats, bitmap or both) and records the macro line; a warning when the
// picture service can not.
void CopyCurrentPlot();

// Writes tab `number` (1-based) of the document's plots to `path` at the
// resolution choice, in the format of the path's extension; JPEG at
// `quality`. False with `reason` when nothing was written.
bool WritePlotTabPicture(int number, const std::string& path, int resolution, int quality, std::string& reason);
// The macro line that writes tab `number` to `path` again, as a recorded
// Save Picture: SAVEPLOT n 'path'.
std::string SavePlotMacroLine(int number, const std::string& path);

// The metafile comment: "ZOR|V<version>|<document>|<date and time>|<user>|",
// the first two parts cut to 20 characters.
std::string PlotMetafileComment(const std::string& version, const std::string& document,
                                const std::string& dateTime, const std::string& user);

// Carries out the $EXPORTPLOT items recorded by the last compile: each item
// names a file and a tab; a tab that is not found or a picture that can not be
// written adds a warning naming the file and the reason; a file part that is
// no quoted name and no string variable sets message 566 and stops.
void ExportPlotDirective();
// Puts ExportPlotDirective in the post-solve work of the solve driver.
void InstallPlotExport();

}  // namespace zor
