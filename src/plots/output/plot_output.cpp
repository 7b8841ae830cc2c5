/*
 * Produces pictures of plot tabs: it picks the format and resolution, brings a tab to output size
 * and passes a request to whichever picture service is installed. ExportPlotDirective works
 * through the export list and calls WritePlotTabPicture, which refreshes the tab, checks the
 * format and calls the service. ScaledPlotTab rewrites the coordinates of the live tab and
 * restores them in its destructor, so it must exist only while the picture is drawn. Until a
 * service is installed, a built-in one answers requests for pictures with a reason for failure.
 */
#include "plots/output/plot_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/commands.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "documents/doc_model.h"
#include "equations/directives.h"
#include "equations/services.h"
#include "plots/draw/plot_objects.h"
#include "plots/model/hot_wire.h"

namespace zor {

namespace {

// A dot counts only after the last slash, so "runs.v2/plot" has no extension while "Run.TIF" gives
// "tif".
std::string LowerExtension(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string e(path.substr(dot + 1));
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Coordinates are stored in 16 bits; without the clamp a large scale would wrap them to the
// opposite side.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32000, 32000)); }

// The first curve decides the kind of the whole tab; a tab without curves is of no kind.
bool IsTabKind(const PlotTab& t, PlotKind k) {
  return !t.Curves.empty() && t.Curves[0].PlotType == static_cast<uint8_t>(k);
}

}  // namespace

PictureFormat PictureFormatFromPath(std::string_view path) {
  const std::string e = LowerExtension(path);
  if (e == "jpg" || e == "jpeg") return PictureFormat::Jpeg;
  if (e == "gif") return PictureFormat::Gif;
  if (e == "bmp") return PictureFormat::Bmp;
  if (e == "tif" || e == "tiff") return PictureFormat::Tiff;
  if (e == "png") return PictureFormat::Png;
  if (e == "emf") return PictureFormat::Emf;
  if (e == "wmf") return PictureFormat::Wmf;
  if (e == "svg") return PictureFormat::Svg;
  if (e == "pdf") return PictureFormat::Pdf;
  return PictureFormat::Unknown;
}

const char* PictureFormatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Emf: return "EMF";
    case PictureFormat::Wmf: return "WMF";
    case PictureFormat::Svg: return "SVG";
    case PictureFormat::Pdf: return "PDF";
    default: return "unknown";
  }
}

// WritePlotTabPicture refuses these formats for 3-D plots.
bool IsVectorFormat(PictureFormat f) {
  return f == PictureFormat::Emf || f == PictureFormat::Wmf || f == PictureFormat::Svg || f == PictureFormat::Pdf;
}

// Turns a choice number into dots per inch. 0 stands for the screen's own size, which
// OutputPlotScale turns into a scale of 1. A choice outside 1 to 4 takes the default for the kind
// of format.
int ResolutionDpi(int choice, bool vector) {
  switch (choice) {
    case 1: return 0;
    case 2: return 300;
    case 3: return 600;
    case 4: return 1200;
    default: return vector ? 600 : 300;
  }
}

// Choice 2 on a 96 dpi screen gives 300 / 96 = 3.125. The negated comparison also catches a NaN
// screen resolution.
double OutputPlotScale(int choice, bool vector, double screenDpi) {
  const int dpi = ResolutionDpi(choice, vector);
  if (dpi == 0 || !(screenDpi > 0)) return 1.0;
  return dpi / screenDpi;
}

// An empty string means the size is acceptable.
std::string PlotPictureSizeProblem(long long width, long long height) {
  // Dividing the limit avoids the product width * height, which could overflow. The tests for
  // positive sizes come first and keep the division from meeting a zero height.
  if (width > 0 && height > 0 && width <= kMaxPlotPicturePixels / height) return {};
  return "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the " + std::to_string(kMaxPlotPicturePixels / 1000000) +
         " megapixels a plot picture may have (choose a lower resolution, or bring the plot's texts and objects "
         "nearer to it)";
}

// The area a plot takes on the screen, unscaled, with margins, texts and objects. Without curves
// the result is inverted (left 10000, right 0), which the picture constructor of ScaledPlotTab
// checks for.
CanvasRect PlotScreenExtent(const PlotTab& tab) {
  CanvasRect r{10000, 10000, 0, 0};
  if (tab.Curves.empty()) return r;
  const SmallRect& c = tab.Settings.PlotClipRect;
  // Vertical values grow downwards, so `vmax`, the top of the plot, is the smaller number.
  const int h0 = c.Left, hmax = c.Right, vmax = c.Top, v0 = c.Bottom;
  auto take = [&r](int x, int y) {
    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
    r.right = std::max(r.right, x), r.bottom = std::max(r.bottom, y);
  };
  // A polar plot is as high as it is wide, with the width rounded down to even: from 100 to 501
  // across with top 50, the bottom is 400 + 50 = 450.
  if (IsTabKind(tab, PlotKind::PolarPlot)) r.bottom = ((hmax - h0) / 2) * 2 + vmax;
  take(h0 - 25, vmax - 25);
  take(hmax + 20, v0 + 25);
  take(hmax + 25, vmax - 25);
  for (const PlotText& t : tab.Texts) {
    take(t.theRect.Left, t.theRect.Top);
    // 999 marks a text not measured yet; only its upper left corner is known then.
    if (t.theRect.Right != 999 && t.theRect.Bottom != 999) take(t.theRect.Right, t.theRect.Bottom);
  }
  for (const PlotObject& o : tab.Objects) {
    take(o.theRect.Left, o.theRect.Top);
    take(o.theRect.Right, o.theRect.Bottom);
  }
  return r;
}

// Prepares a tab for a picture of its own. The order matters: Keep saves the old state and sets
// the plot rectangle, the extent gives Map its fixed corner, the Take calls find the bounds of
// everything mapped, and only then does Apply overwrite coordinates. The initializers save H0 and
// its companions before Keep changes them. A scale that is not positive and finite becomes 1.
ScaledPlotTab::ScaledPlotTab(PlotTab& tab, double scale)
    : tab_(tab), scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0), h0_(tab.H0), hmax_(tab.HMax),
      v0_(tab.V0), vmax_(tab.VMax), clip_(tab.Settings.PlotClipRect) {
  Keep();
  extent_ = PlotScreenExtent(tab_);
  // An inverted extent comes from a tab without curves; the bare plot rectangle is used instead.
  if (extent_.left > extent_.right) extent_ = {tab_.H0, tab_.VMax, tab_.HMax, tab_.V0};
  const bool polar = IsTabKind(tab_, PlotKind::PolarPlot);
  // The margins round the plot, at the output scale.
  Take(Map(tab_.H0 - 40, tab_.V0 + 40));
  CanvasPoint far = Map(tab_.HMax + 40, tab_.VMax - 40);
  // For a polar plot this corner gives the bottom edge, not the top: the top plus the plot's width
  // plus 80. The margin above is added through `top` further down.
  if (polar) far.y = Map(0, tab_.HMax + tab_.VMax - tab_.H0 + 80).y;
  // A banded plot gets 120 units on its right instead of 40.
  if (IsTabKind(tab_, PlotKind::BandedPlot)) far.x = Map(tab_.HMax + 120, 0).x;
  Take(far);
  Take(Map(tab_.H0, tab_.VMax));
  Take(Map(tab_.HMax, tab_.V0));
  for (const PlotText& t : tab_.Texts) {
    Take(Map(t.theRect.Left, t.theRect.Top));
    if (t.theRect.Right != 999 && t.theRect.Bottom != 999) Take(Map(t.theRect.Right, t.theRect.Bottom));
  }
  for (const PlotObject& o : tab_.Objects) {
    Take(Map(o.theRect.Left, o.theRect.Top));
    Take(Map(o.theRect.Right, o.theRect.Bottom));
  }
  // Everything is shifted to the picture's origin, with 40 pixels of white
  // on every side of what was measured (texts above the plot included).
  const int top = 40 + (polar ? static_cast<int>(std::lround(40 * scale_)) : 0);
  // Moves the left bound to x = 40. With bounds from 230 to 1030 the shift is -190 and the picture
  // is 800 + 80 = 880 wide. The fixed offset in Map is part of the bounds too, so it cancels out
  // here.
  Apply(40 - bound_.left, top - bound_.top);
  width_ = std::max(bound_.right - bound_.left + 80, 1);
  height_ = std::max(bound_.bottom - bound_.top + 40 + top, 1);
}

// Places the plot on a larger page, with its extent's corner at `left`, `top`. The caller supplies
// the extent, so nothing is measured and no margin is added.
ScaledPlotTab::ScaledPlotTab(PlotTab& tab, double scale, const CanvasRect& extent, int left, int top)
    : page_(true), pageLeft_(left), pageTop_(top), tab_(tab),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0), h0_(tab.H0), hmax_(tab.HMax), v0_(tab.V0),
      vmax_(tab.VMax), clip_(tab.Settings.PlotClipRect) {
  Keep();
  extent_ = extent;
  // No shift is needed, since in page mode Map already adds the page position.
  Apply(0, 0);
  width_ = static_cast<int>(std::lround((extent.right - extent.left) * scale_));
  height_ = static_cast<int>(std::lround((extent.bottom - extent.top) * scale_));
}

// Saves what Apply is about to overwrite, so it must run first and just once. The lists get one
// entry per text or object in tab order, because the destructor restores by index.
void ScaledPlotTab::Keep() {
  // The plot rectangle is the clip rectangle's.
  tab_.H0 = clip_.Left, tab_.HMax = clip_.Right, tab_.VMax = clip_.Top, tab_.V0 = clip_.Bottom;
  // A vertical item is drawn at its window length times the scale: that
  // length is its rectangle's on the screen, whatever length the item last
  // stored (a value from an older file, or from a picture drawn before);
  // an item the window has not measured yet is measured at the output size.
  for (PlotText& t : tab_.Texts) {
    textRects_.push_back(t.theRect);
    holdWidths_.push_back(t.HoldWidth);
    if (t.Orientation != 1) continue;
    const SmallRect& r = t.theRect;
    const bool measured = r.Left != 999 && r.Right != 999 && r.Bottom != 999 && r.Bottom > r.Top;
    // A text from 120 down to 300 gets the length 180; zero means not measured yet.
    t.HoldWidth = measured ? static_cast<int16_t>(r.Bottom - r.Top) : int16_t{0};
  }
  for (const PlotObject& o : tab_.Objects) {
    objectRects_.push_back(o.theRect);
    points_.push_back(o.Points);
  }
}

// Maps every coordinate of the tab and adds the shift. Map relies only on members of this class,
// not on the tab, so its results stay the same while the tab is being rewritten.
void ScaledPlotTab::Apply(int dx, int dy) {
  // `x` and `y` are taken by value, so the same field can be both input and output in the calls
  // below.
  auto put = [&](int x, int y, int16_t& ox, int16_t& oy) {
    const CanvasPoint p = Map(x, y);
    ox = Clamp16(p.x + dx), oy = Clamp16(p.y + dy);
  };
  const int h0 = tab_.H0, vmax = tab_.VMax, hmax = tab_.HMax, v0 = tab_.V0;
  put(h0, vmax, tab_.H0, tab_.VMax);
  put(hmax, v0, tab_.HMax, tab_.V0);
  // The clip rectangle must stay equal to the plot rectangle, the rule that Keep sets up.
  tab_.Settings.PlotClipRect = {tab_.H0, tab_.VMax, tab_.HMax, tab_.V0};
  for (PlotText& t : tab_.Texts) {
    SmallRect& r = t.theRect;
    put(r.Left, r.Top, r.Left, r.Top);
    r.Right = r.Bottom = 999;  // measured again at the output size
  }
  for (PlotObject& o : tab_.Objects) {
    SmallRect& r = o.theRect;
    put(r.Left, r.Top, r.Left, r.Top);
    put(r.Right, r.Bottom, r.Right, r.Bottom);
    // The points are raw bytes, two 32-bit integers for each point, copied with memcpy because the
    // bytes need not be aligned. An incomplete point at the end is left alone: 20 bytes hold two
    // points and four bytes that are not touched.
    for (size_t k = 0; k + 8 <= o.Points.size(); k += 8) {
      int32_t x, y;
      std::memcpy(&x, &o.Points[k], 4);
      std::memcpy(&y, &o.Points[k + 4], 4);
      const CanvasPoint p = Map(x, y);
      x = std::clamp(p.x + dx, -32000, 32000), y = std::clamp(p.y + dy, -32000, 32000);
      std::memcpy(&o.Points[k], &x, 4);
      std::memcpy(&o.Points[k + 4], &y, 4);
    }
  }
}

// Puts the tab back as the constructor found it. Both lengths are tested in case the lists changed
// size during drawing, but items must keep their order, as they are matched by index.
ScaledPlotTab::~ScaledPlotTab() {
  for (size_t i = 0; i < tab_.Texts.size() && i < textRects_.size(); ++i) {
    tab_.Texts[i].theRect = textRects_[i];
    tab_.Texts[i].HoldWidth = holdWidths_[i];
  }
  for (size_t i = 0; i < tab_.Objects.size() && i < objectRects_.size(); ++i) {
    tab_.Objects[i].theRect = objectRects_[i];
    tab_.Objects[i].Points = std::move(points_[i]);
  }
  tab_.Settings.PlotClipRect = clip_;
  // These are the values from before Keep, which may differ from the clip rectangle.
  tab_.H0 = h0_, tab_.HMax = hmax_, tab_.V0 = v0_, tab_.VMax = vmax_;
}

// Scales a point about the upper left corner of the extent. Page mode rounds and adds the page
// position; picture mode truncates and adds a fixed offset that the constructor later shifts away.
CanvasPoint ScaledPlotTab::Map(int x, int y) const {
  if (page_) {
    const double px = std::lround((x - extent_.left) * scale_) + pageLeft_;
    const double py = std::lround((y - extent_.top) * scale_) + pageTop_;
    // The clamp is done on doubles, because converting one that is out of range for an int is
    // undefined.
    return {static_cast<int>(std::clamp(px, -1e6, 1e6)), static_cast<int>(std::clamp(py, -1e6, 1e6))};
  }
  // Points left of the corner work as well: with left 100 and scale 3.125, x = 75 gives 100 - 78 +
  // 250 = 272.
  const double mx = extent_.left + std::trunc((x - extent_.left) * scale_) + 250;
  const double my = extent_.top + std::trunc((y - extent_.top) * scale_) + 250;
  return {static_cast<int>(std::clamp(mx, -1e6, 1e6)), static_cast<int>(std::clamp(my, -1e6, 1e6))};
}

// Widens the bounds to include the point. Only the picture constructor measures this way.
void ScaledPlotTab::Take(CanvasPoint p) {
  bound_.left = std::min(bound_.left, p.x), bound_.top = std::min(bound_.top, p.y);
  bound_.right = std::max(bound_.right, p.x), bound_.bottom = std::max(bound_.bottom, p.y);
}

// ---- The picture service ----

bool PlotPictureService::WritePicture(PlotTab&, const PictureRequest&, std::string& reason) {
  // The base class is a working stand-by: its methods fail with a reason or return nothing, so
  // callers need no special case for a program without a renderer.
  reason = "this program draws no plot pictures";
  return false;
}
bool PlotPictureService::CopyPicture(PlotTab&, const PictureRequest&, std::string& reason) {
  reason = "this program has no clipboard for pictures";
  return false;
}

bool PlotPictureService::PictureBytes(PlotTab&, const PictureRequest&, std::vector<uint8_t>&, std::string& reason) {
  reason = "this program draws no plot pictures";
  return false;
}

bool PlotPictureService::ReportPicture(PlotTab&, const PictureRequest&, zor::ReportPicture&, std::string& reason) {
  reason = "no plot picture renderer is installed";
  return false;
}
std::vector<uint8_t> PlotPictureService::Thumbnail(PlotTab&, bool) { return {}; }

// Brings hot-wired curves up to date before the tab is drawn, and calls Freshen only if the
// refresh reports true. 3-D tabs skip this. The result is null when there is no such tab, so
// callers must test it.
PlotTab* PlotTabForPicture(int number) {
  PlotTab* tab = Plots().Tab(number);
  if (tab != nullptr && !tab->Is3D() && RefreshHotWiredCurves(*tab)) Plots().Freshen(number);
  return tab;
}

// Returns an empty vector on failure, with `reason` filled in by the service. Unlike
// PlotTabForPicture it ignores the result of the refresh and does not call Freshen.
std::vector<uint8_t> DiagramPlotPicture(PlotTab& tab, std::string& reason) {
  RefreshHotWiredCurves(tab);
  PictureRequest rq;
  rq.Format = PictureFormat::Emf;
  rq.Resolution = 1;  // the screen's size: the Diagram scales it to the object
  rq.Caption = kDiagramPlotCaption;
  std::vector<uint8_t> bytes;
  if (!PlotPictures().PictureBytes(tab, rq, bytes, reason)) return {};
  return bytes;
}

namespace {
PlotPictureService g_noPictures;
// Never null: it starts at the stand-by service and InstallPlotPictureService falls back to that
// one.
PlotPictureService* g_pictures = &g_noPictures;
}  // namespace

PlotPictureService& PlotPictures() { return *g_pictures; }
// The pointer is kept but not owned, so the service must outlive its use. Passing null brings back
// the stand-by service.
void InstallPlotPictureService(PlotPictureService* s) { g_pictures = s != nullptr ? s : &g_noPictures; }

// Numbers count from 1 while the list counts from 0. A tab without a caption of its own is called
// "Plot 3" or the like; a number out of range gives an empty string.
std::string PlotTabCaption(const PlotList& list, int number) {
  if (number < 1 || number > list.Count()) return {};
  const PlotTab& t = list.Tabs[static_cast<size_t>(number - 1)];
  return t.UserCaption.empty() ? "Plot " + std::to_string(number) : t.UserCaption;
}

std::string SavePlotMacroLine(int number, const std::string& path) {
  return "SAVEPLOT " + std::to_string(number) + " '" + path + "'";
}

// `resolution` is a choice number as in ResolutionDpi, not dots per inch. The tab, the extension
// and the 3-D rule are checked before the service is asked, so those failures get a specific
// reason.
bool WritePlotTabPicture(int number, const std::string& path, int resolution, int quality, std::string& reason) {
  PlotList& list = Plots();
  PlotTab* tab = PlotTabForPicture(number);
  if (tab == nullptr) {
    reason = "there is no plot " + std::to_string(number);
    return false;
  }
  PictureRequest r;
  r.Path = path;
  r.Format = PictureFormatFromPath(path);
  if (r.Format == PictureFormat::Unknown) {
    reason = "the extension names no picture format (jpg, gif, bmp, tif, png, emf, wmf, svg, pdf)";
    return false;
  }
  if (tab->Is3D() && IsVectorFormat(r.Format)) {
    reason = "a 3-D plot is a picture of pixels only";
    return false;
  }
  r.Resolution = resolution;
  r.JpegQuality = std::clamp(quality, 1, 100);
  r.Color = FormatInfo().CopyPlotInColor;
  r.Caption = PlotTabCaption(list, number);
  r.DocumentPath = OpenDocument().FileName;
  return PlotPictures().WritePicture(*tab, r, reason);
}

std::string PlotMetafileComment(const std::string& version, const std::string& document,
                                const std::string& dateTime, const std::string& user) {
  std::string head = "ZOR|V" + version;
  // "ZOR|V" takes five characters, so at most 15 of the version remain. The cut is made before the
  // other fields are joined on and leaves them whole.
  if (head.size() > 20) head.resize(20);
  return head + "|" + document + "|" + dateTime + "|" + user + "|";
}

namespace {

// Only adds a message, so an export list carries on after it.
void WarnPicture(const std::string& file, const std::string& reason) {
  AddMessageWarning(kMsgPlotPictureNotWritten, {file, reason, ""});
}

// The value of string variable `name` (ending in "$") of the Main block;
// false when there is none.
bool StringVariableValue(const std::string& name, std::string& value) {
  if (name.size() < 2 || name.back() != '$') return false;
  const int k = VariableIndexByName(MainBlock(), name);
  if (k <= 0) return false;
  const VariableRec& v = MainBlock().Var(k);
  // A string variable stores the index of its text as a number. The value must be finite before it
  // can be rounded to an index.
  if (!v.isStringVar || !std::isfinite(v.Value)) return false;
  value = StringByIndex(static_cast<int>(std::lround(v.Value)));
  return true;
}

}  // namespace

// Works through items of the form file, tab, /R=n. A file name that can not be resolved is an
// error and ends the list; a missing tab or a failed picture only skips that item with a warning.
void ExportPlotDirective() {
  const int held = FormatInfo().PlotCopyRes;
  // Lives outside the loop: "/R=" without a digit repeats the last digit given in the list, or 0
  // if there was none. An item without "/R=" uses the held setting instead.
  int lastDigit = 0;
  for (std::string item : ExportPlotList) {
    // "/R=n": the resolution of this item.
    int res = held;
    const size_t r = UpperCase(item).find("/R=");
    if (r != std::string::npos) {
      if (r + 3 < item.size() && std::isdigit(static_cast<unsigned char>(item[r + 3])))
        lastDigit = item[r + 3] - '0';
      res = lastDigit;
      // Removes the option so that it does not end up in the file or tab part. At the end of the
      // item "/R=" may be only three characters long, hence the minimum.
      item.erase(r, std::min<size_t>(4, item.size() - r));
      item = Trim(item);
    }
    item = TrimLeft(item);
    const size_t sep = SeparatorPos(item, ListSeparator);
    std::string filePart = item.substr(0, sep);
    // Without a separator the tab part is empty, and the item ends in the warning that no such tab
    // exists.
    std::string rest = sep < item.size() ? TrimLeft(item.substr(sep + 1)) : std::string();
    std::string file;
    if (!filePart.empty() && filePart[0] == '\'') {
      // For 'a.png' the closing quote is at 6, so five characters are taken. Without a closing
      // quote the rest of the part is the name.
      const size_t q = filePart.find('\'', 1);
      file = filePart.substr(1, q == std::string::npos ? std::string::npos : q - 1);
    } else if (!StringVariableValue(filePart, file)) {
      SetPlaceholder(1, filePart);
      SetPlaceholder(2, "$Export");
      SetError(kMsgInvalidFileName);
      // Leaves the loop rather than the function, so the resolution is still restored at the end.
      break;
    }
    // The tab part: a quoted caption, a string variable, or a tab number.
    const size_t sep2 = SeparatorPos(rest, ListSeparator);
    std::string tabPart = Trim(rest.substr(0, sep2));
    // Text that fits none of the forms below is itself taken as the caption.
    std::string caption = tabPart;
    if (!tabPart.empty() && tabPart[0] == '\'') {
      caption = DeleteQuotes(tabPart);
    } else if (!tabPart.empty() && tabPart.back() == '$') {
      if (!StringVariableValue(tabPart, caption)) caption.clear();
    } else if (!tabPart.empty() && tabPart[0] >= '1' && tabPart[0] <= '9') {
      char* end = nullptr;
      const long n = std::strtol(tabPart.c_str(), &end, 10);
      // The whole part must be a number: "2a" gives 0 and is then looked up as a caption.
      const int number = end != nullptr && *end == '\0' ? static_cast<int>(n) : 0;
      if (number >= 1 && number <= Plots().Count()) caption = PlotTabCaption(Plots(), number);
    }
    int found = 0;
    // Captions are compared without regard to case and the first match is used. An empty caption
    // skips the search, so it counts as not found.
    for (int i = 1; i <= Plots().Count() && !caption.empty(); ++i)
      if (UpperCase(PlotTabCaption(Plots(), i)) == UpperCase(caption)) {
        found = i;
        break;
      }
    if (found == 0) {
      WarnPicture(file, "no plot tab is named " + (tabPart.empty() ? std::string("''") : tabPart));
      continue;
    }
    // The path judged is the one written.
    const std::optional<std::string> target = DocumentWriteTarget(file, OpenDocument().FileName);
    // Without a permitted target the item is passed over, and no warning is added here.
    if (!target) continue;
    std::string reason;
    // The warning names the file as the list gave it, not the resolved target. 90 is the JPEG
    // quality.
    if (!WritePlotTabPicture(found, *target, res, 90, reason)) WarnPicture(file, reason);
  }
  // Also reached after the break above, so the setting leaves with the value it came in with.
  FormatInfo().PlotCopyRes = static_cast<int16_t>(held);
}

namespace {

// Lets the equations code start the export through its service interface without depending on the
// plot code.
class PlotExports : public PlotExportService {
 public:
  void ExportPlots() override { ExportPlotDirective(); }
};
PlotExports g_exports;

}  // namespace

// The object is static, so the pointer handed over stays good for the whole run.
void InstallPlotExport() { InstallPlotExportService(&g_exports); }

// Does nothing when there is no current tab or it has no curves. The macro line is recorded only
// after a successful copy; a failure adds a warning instead.
void CopyCurrentPlot() {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (tab == nullptr || tab->Curves.empty()) return;
  PictureRequest r;
  r.Resolution = FormatInfo().PlotCopyRes;
  r.Color = FormatInfo().CopyPlotInColor;
  r.BitmapCopy = FormatInfo().doBitmapPlotCopy;
  // Current counts from 0, while captions and macro lines count from 1.
  r.Caption = PlotTabCaption(list, list.Current + 1);
  r.DocumentPath = OpenDocument().FileName;
  std::string reason;
  if (!PlotPictures().CopyPicture(*tab, r, reason)) {
    AddMessageWarning(kMsgPlotPictureNotWritten, {"on the clipboard", reason, ""});
    return;
  }
  RecordMacroLine("Copy PlotWindow " + std::to_string(list.Current + 1));
}

}  // namespace zor
