/*
 * Converts the plot section of a document between its stored bytes and a list of tabs, in the
 * layouts of many file versions. On reading, a tab goes through curves, texts, objects and
 * settings in stream order, and older records are brought to the present meaning of their fields
 * as they pass; the tab joins the list only once all of its parts are read. Writing follows the
 * same order, in a sized layout or an older one that cuts records to a prefix and splits long
 * texts. Reader and writer must agree on record counts, size fields and the padding of absent
 * arrays, because nothing in the stream marks where a part begins. The limit check counts records
 * with the same functions as the writer, so it should be asked before writing.
 */
#include "plots/model/plot_section.h"

#include <algorithm>

#include "core/binio.h"
#include "core/display_style.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/substances.h"
#include "core/message_ids.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Files from this version on carry text and object record sizes.
constexpr double kSizedRecordsVersion = 9.37;
// Largest picture stream taken from a file.
constexpr int32_t kMaxPictureBytes = 64 * 1024 * 1024;

// Colour index of old records as a stored colour (red in the low byte).
uint32_t StoredColorOfIndex(int index) {
  // Swaps the outer bytes and keeps green in place: 0x112233 becomes 0x332211.
  const uint32_t rgb = FGColorByIndex(index);
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Reads one tab from a stream shared with the other tabs. The methods return false once Fail has
// stored a reason and code, and callers pass that straight up, so the first failure ends the tab
// and its text survives.
struct TabReader {
  ByteReader& r;
  const PlotSectionOptions& opt;
  std::string reason;
  int code = 0;
  bool oldPlotNotRead = false;

  double V() const { return opt.Version; }
  bool OldArrays() const { return V() < 3.91 || !opt.HasModeChar; }

  bool Fail(const std::string& why, int c = kMsgBodyCorrupt) {
    reason = why;
    code = c;
    return false;
  }

  // A record size field: the size to read (at most `full`) and what to skip.
  bool Size(int full, int& size, size_t& excess, const char* what) {
    // A record longer than this code knows is read up to `full` and the rest skipped; a shorter
    // one is read as it is, and the decoder takes its missing tail as zero. For a curve, 600
    // stored gives size 524 and excess 76, while 400 gives size 400 and excess 0.
    int32_t n = r.I32();
    if (!r.ok()) return Fail(std::string("truncated ") + what);
    if (n < 0) return Fail(std::string("negative record size of ") + what);
    size = std::min<int32_t>(n, full);
    excess = static_cast<size_t>(n - size);
    return true;
  }

  bool Image(std::vector<uint8_t>& img, int size, size_t excess, const char* what) {
    // The length is compared with what is left before anything is allocated or read, so a damaged
    // size field ends in a failure message.
    if (static_cast<size_t>(size) + excess > r.remaining()) return Fail(std::string("truncated ") + what);
    img.assign(static_cast<size_t>(size), 0);
    r.Bytes(img.data(), img.size());
    r.Skip(excess);
    return r.ok() || Fail(std::string("truncated ") + what);
  }

  // Bytes per stored value: an extended, or in the old form a 6-byte real
  // plus 4 bytes that are skipped.
  static constexpr size_t ValueBytes() { return 10; }

  bool Array(int npts, std::vector<double>& out, const char* what) {
    // npts must not be negative here, since the cast would turn it into a huge count; Curves
    // rejects such records first.
    const size_t bytes = static_cast<size_t>(npts) * ValueBytes();
    if (bytes > r.remaining()) return Fail(std::string("truncated ") + what);
    out.resize(static_cast<size_t>(npts));
    if (OldArrays()) {
      // In the old form the reals stand together and the unused bytes follow them as one run: 100
      // points are 600 bytes of reals, then 400 bytes skipped. That is 1000 bytes, as in the
      // extended form.
      for (double& v : out) v = r.Real48();
      r.Skip(static_cast<size_t>(npts) * 4);
    } else {
      for (double& v : out) v = r.Extended();
    }
    return r.ok() || Fail(std::string("truncated ") + what);
  }

  // Steps over the array of an axis without uncertainty; its place in the stream is filled even
  // though the data is absent.
  bool SkipArray(int npts, const char* what) {
    const size_t bytes = static_cast<size_t>(npts) * ValueBytes();
    if (bytes > r.remaining()) return Fail(std::string("truncated ") + what);
    r.Skip(bytes);
    return true;
  }

  // One uncertainty block into arrays whose presence the curve record gave.
  bool Uncertainty(int size, size_t excess, int npts, const std::array<bool, 2>& present,
                   std::array<std::optional<std::vector<double>>, 2>& out) {
    // The block opens with a curve record of its own. It is read only to get past it; the point
    // count and the presence flags come from the curve before it.
    std::vector<uint8_t> scratch;
    if (!Image(scratch, size, excess, "plot uncertainty record")) return false;
    for (size_t k = 0; k < 2; ++k) {
      if (present[k]) {
        std::vector<double> a;
        if (!Array(npts, a, "plot uncertainty data")) return false;
        out[k] = std::move(a);
      } else if (!SkipArray(npts, "plot uncertainty data")) {
        return false;
      }
    }
    return true;
  }

  // The fields an older curve record lacks or held in another sense.
  void ConvertCurve(PlotCurve& c, CurvePresence& has, bool firstOfTab) {
    // Conversions are cumulative: a file of version 3.1 passes through every test below that names
    // a later version. Changes to `has` matter beyond the fields, because Curves uses it to decide
    // which blocks follow in the stream.
    if (V() < 4.896) {
      c.SymbolSize = 6;
      c.SymbolShowEvery = 1;
    }
    if (V() < 5.5) {
      // Without a stored table ID, curves of table kinds 1 and 2 get table 1 if such a table
      // exists; the others get 0.
      c.PlotTableID = (c.TableNo == 1 || c.TableNo == 2) && TableCount(c.TableNo) > 0 ? 1 : 0;
      c.ContourVarAxisName.clear();
      c.XScale = 1;
      c.ContourVarNo = 0;
      c.PlotAllRowsinTable = false;
      c.IdenticalUpperandLowerUncertainty = true;
      c.BarOffset = 0;
      c.ExtraB = {};
    }
    if (V() < 6.572) {
      // Clearing the presence keeps Curves from looking for a second uncertainty block, whatever
      // the record holds in those slots.
      has.MUncertainty = {};
      c.IdenticalUpperandLowerUncertainty = true;
      c.ErrorBarButtonNo = {};
      c.UncertValueConst = {};
      c.ErrorBarTableNo = {};
      c.ErrorBarColumnNo = {};
      c.ErrorBarTableIDNo = {};
    }
    if (V() < 8.665) c.AxisUnits = {};
    if (V() < 6.04) {
      c.XScale = 1;
      c.ContourVarNo = 0;
      // The interval is derived from the stored range and tick count: 0 to 10 with 5 major ticks
      // gives 2. With no ticks it is 1, which avoids dividing by zero.
      for (size_t k = 0; k < 2; ++k)
        c.Interval[k] = c.MajorTicks[k] != 0 ? (c.MaxV[k] - c.MinV[k]) / c.MajorTicks[k] : 1.0;
    } else {
      c.PlotTableID = CheckedPlotTableID(c);
    }
    // The first curve of a tab goes on Y scale 1 and the later ones on scale 2.
    if (V() < 3.41) c.YScale = firstOfTab ? 1 : 2;
    if (V() < 3.2) {
      c.TableNo = 1;
      const BlockRec& main = MainBlock();
      for (size_t k = 0; k < 2; ++k) {
        const int var = c.AxisVar[k];
        // Variable numbers count from 1. A number outside the main block leaves the stored axis
        // name as it is.
        if (var >= 1 && var <= static_cast<int>(main.Variable.size())) {
          std::string name = main.Variable[static_cast<size_t>(var - 1)].Name;
          if (name.size() > 30) name.resize(30);
          c.AxisName[k] = name;
        }
      }
    }
    if (V() < 4.04) {
      const uint8_t minus9999[6] = {0x8A, 0x9A, 0x99, 0x99, 0xF9, 0xF9};
      c.ConstValue = Real48Value(minus9999);
    }
    if (V() < 4.64) {
      // Also stops Curves from expecting an uncertainty block after the data.
      has.Uncertainty = {};
      c.DoUncertainty = {};
    }
    // Arrays curves find their columns by title in the current Arrays table.
    if (c.TableNo == 3)
      if (const TableRec* t = CurrentTable(3))
        for (size_t k = 0; k < 2; ++k)
          for (int col = 1; col <= t->ColumnCount(); ++col) {
            // Only the part of the title before the first carriage return is compared, so a title
            // of "Temp\rC" matches the axis name "Temp". The first matching column wins, and
            // without a match the stored number stays.
            const std::string& title = t->Col(col)->Title;
            if (title.substr(0, title.find('\r')) == c.AxisName[k]) {
              c.AxisVar[k] = static_cast<int16_t>(col);
              break;
            }
          }
  }

  // C counts stored records, not curves: the uncertainty blocks of a curve are included. A curve
  // with both blocks uses three of them, so C = 3 may describe a single curve.
  bool Curves(int C, PlotTab& tab) {
    bool firstHadUncertainty = false;
    for (int i = 1; i <= C; ++i) {
      int size = 0;
      size_t excess = 0;
      // Before version 5.5 the record has no size field and its length follows from the version
      // alone.
      if (V() < 3.0) size = 509;
      else if (V() < 5.5) size = 180;
      else if (!Size(kPlotCurveRecSize, size, excess, "plot curve")) return false;
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot curve")) return false;
      PlotCurve c = DecodePlotCurve(img.data(), img.size());
      CurvePresence has = DecodeCurvePresence(img.data(), img.size());
      // Also shuts out negative counts, on which the array sizes below depend. Files before 3.0
      // may have a curve with 0 points, as their curves are dropped afterwards.
      if (c.NPts < (V() < 3.0 ? 0 : 1)) return Fail("plot curve without points");
      // Must run before the arrays are read, since it corrects the presence flags and the table
      // number that decide what comes next.
      ConvertCurve(c, has, tab.Curves.empty());
      if (!Array(c.NPts, c.X, "plot curve data") || !Array(c.NPts, c.Y, "plot curve data")) return false;
      for (size_t k = 0; k < 2; ++k)
        if (c.ErrorBarButtonNo[k] == -9999) has.Uncertainty[k] = false;
      const bool lookForUncertainty = c.TableNo == 1 || V() >= 6.572;
      bool hadUncertainty = false;
      // One set flag is enough for the block to exist; it then has room for both axes.
      if (lookForUncertainty && (has.Uncertainty[0] || has.Uncertainty[1])) {
        hadUncertainty = true;
        int usize = size;
        size_t uexcess = excess;
        // A block after a curve of table kind 1 has no size field of its own and takes the size
        // and excess of the curve record. WriteTab leaves the field out in the same case.
        if (c.TableNo != 1 && !Size(kPlotCurveRecSize, usize, uexcess, "plot uncertainty record")) return false;
        if (!Uncertainty(usize, uexcess, c.NPts, has.Uncertainty, c.Uncertainty)) return false;
        // The block was one of the C records, so the loop counter has to move past it, and once
        // more for the second block.
        ++i;
        if (has.MUncertainty[0] || has.MUncertainty[1]) {
          // The second block has a size field for every table kind, unlike the first.
          if (!Size(kPlotCurveRecSize, usize, uexcess, "plot uncertainty record")) return false;
          if (!Uncertainty(usize, uexcess, c.NPts, has.MUncertainty, c.MUncertainty)) return false;
          ++i;
        }
      }
      // Tested before the curve is added, so it records the state of the first curve only.
      if (tab.Curves.empty()) firstHadUncertainty = hadUncertainty;
      tab.Curves.push_back(std::move(c));
    }
    // Banded plots of older files: the legend settings in Y values 12..16.
    if (!tab.Curves.empty() && !firstHadUncertainty && V() < 7.649) {
      // The index is 0-based: Y[11] to Y[15] are values 12 to 16, hence the need for at least 16
      // points.
      PlotCurve& f = tab.Curves.front();
      if (f.PlotType == static_cast<uint8_t>(PlotKind::BandedPlot) && f.Y.size() >= 16) {
        const double legend[5] = {-5, 10, 60, 3, 1};
        for (size_t k = 0; k < 5; ++k) f.Y[11 + k] = legend[k];
      }
    }
    return true;
  }

  // Items of a file without mode character sit at fixed places by position.
  static void PlaceOldText(PlotText& t, int position) {
    t.SizeNo = 12;
    t.ColorNo = 1;
    t.StyleNo = 1;
    t.theRect.Right = 999;
    t.theRect.Bottom = 999;
    // The first three places are fixed and later items run down a diagonal: position 4 starts at
    // 200, 160 and position 5 at 225, 185.
    switch (position) {
      case 1: t.theRect.Left = 240, t.theRect.Top = 280; break;
      case 2: t.theRect.Left = 40, t.theRect.Top = 140; break;
      case 3: t.theRect.Left = 440, t.theRect.Top = 140; break;
      default:
        t.theRect.Left = static_cast<int16_t>(25 * position + 100);
        t.theRect.Top = static_cast<int16_t>(25 * position + 60);
    }
  }

  // Besides filling the text list, this picks up the caption record of older layouts and leaves
  // its variable numbers in tab.Settings, from where Settings takes them before it overwrites the
  // rest.
  bool Texts(PlotTab& tab, bool& captionRecord) {
    int16_t T = r.I16();
    if (!r.ok()) return Fail("truncated plot texts");
    int size = V() < 5.5 ? 122 : kPlotTextOldRecSize;
    size_t excess = 0;
    if (V() >= kSizedRecordsVersion && !Size(kPlotTextRecSize, size, excess, "plot text")) return false;
    if (T < 0) return Fail("negative plot text count");
    // The size field is given once for all items, so the whole block can be checked before the
    // first is read. The product is formed in 64 bits.
    if (static_cast<uint64_t>(T) * (static_cast<uint64_t>(size) + excess) > r.remaining())
      return Fail("truncated plot texts");
    for (int i = 0; i < T; ++i) {
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot text")) return false;
      std::string text80;
      PlotText t = DecodePlotText(img.data(), img.size(), &text80);
      // These records end before the full text, so the 80-byte field is the only source.
      if (V() < kSizedRecordsVersion || size < 153) t.theText = text80;
      if (V() < 6.527) t.isAppend = false;
      // The number -99 marks the caption record, whose rectangles and style fields are carriers
      // for twelve variable numbers. It has to be taken out before the steps below, which would
      // shift those numbers as if they were coordinates.
      if (t.LegendPlotNo == -99) {
        captionRecord = true;
        tab.UserCaption = t.theText.substr(0, std::min<size_t>(t.theText.size(), 80));
        std::array<int16_t, 12>& m = tab.Settings.MinMaxVarNo;
        m = {t.theRect.Left, t.theRect.Top, t.theRect.Right, t.theRect.Bottom, t.myCopyRect.Left,
             t.myCopyRect.Top, t.myCopyRect.Right, t.myCopyRect.Bottom, t.ColorNo, t.SizeNo, t.FontNo, t.StyleNo};
        continue;
      }
      // A continuation piece extends the text before it and is no item itself; with no text before
      // it, it is dropped. Joining is done in code page 1252 so that the limit of 255 counts
      // stored characters and the cut can't split a UTF-8 sequence.
      if (t.isAppend) {
        if (!tab.Texts.empty()) {
          std::string joined = Utf8ToCp1252(tab.Texts.back().theText) + Utf8ToCp1252(text80);
          if (joined.size() > 255) joined.resize(255);
          tab.Texts.back().theText = Cp1252ToUtf8(joined);
        }
        continue;
      }
      if (V() < 5.5) {
        t.IsAxisTitle = t.HoldWidth = t.AnimateOrder = t.PointNo = t.PointOffsetX = t.PointOffsetY = 0;
        t.ExtraI = {};
        t.isAppend = t.isPolarLabel = t.PolarMoved = false;
        t.ExtraBPT = {};
      }
      if (V() < 6.005) {
        t.VarNo = 0;
        t.ShowVarName = true;
        t.ShowVarUnits = true;
        t.AutoVarUpdate = false;
      }
      // The position is that of the record in the file, counted from 1, not the index in
      // tab.Texts.
      if (!opt.HasModeChar) PlaceOldText(t, i + 1);
      t.Selected = false;
      t.AlignB = false;
      if (i == 2 && t.theRect.Left > tab.Settings.PlotClipRect.Right) t.Opaque = false;
      // Older files get the height of the tab strip added to vertical coordinates: with a strip of
      // 20, a top of 140 becomes 160. Objects and the clip rectangle are moved by the same amount,
      // so the parts keep their places relative to each other.
      if (V() < 5.507) {
        t.theRect.Top = static_cast<int16_t>(t.theRect.Top + opt.TabStripHeight);
        t.theRect.Bottom = static_cast<int16_t>(t.theRect.Bottom + opt.TabStripHeight);
      }
      tab.Texts.push_back(std::move(t));
    }
    return true;
  }

  bool Objects(PlotTab& tab) {
    // Such files have no object block at all, not even a count, so nothing may be read here.
    if (V() < 4.015) return true;
    int16_t O = r.I16();
    if (!r.ok()) return Fail("truncated plot objects");
    int size = V() < 5.5 ? 67 : kPlotObjectOldRecSize;
    size_t excess = 0;
    if (V() >= kSizedRecordsVersion && !Size(kPlotObjectRecSize, size, excess, "plot object")) return false;
    if (O < 0) return Fail("negative plot object count");
    for (int i = 0; i < O; ++i) {
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot object")) return false;
      // The bytes of the object, including any data after its record, are used up before it can be
      // dropped below; the next record would otherwise be read from the wrong place.
      PlotObject o = DecodePlotObject(img.data(), img.size());
      o.Selected = false;
      o.HasMembers = false;  // plot objects have no member lists
      const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
      if (kind == PlotObjectKind::PolyLine) {
        int32_t n = r.I32();
        if (!r.ok()) return Fail("truncated plot polyline");
        if (n < 0 || static_cast<size_t>(n) > r.remaining()) return Fail("bad plot polyline size");
        // The block in memory has a fixed length. With 2400 stored bytes the last 1600 stay zero;
        // with 4800 the last 800 are skipped.
        o.Points.assign(kPolylinePointBytes, 0);
        const size_t keep = std::min<size_t>(static_cast<size_t>(n), kPolylinePointBytes);
        r.Bytes(o.Points.data(), keep);
        r.Skip(static_cast<size_t>(n) - keep);
      } else if (kind == PlotObjectKind::Meta) {
        int32_t n = r.I32();
        if (!r.ok()) return Fail("truncated plot picture");
        if (n < 1) {
          // A picture without a stream becomes a Null object, which keeps its place in the list
          // and its record fields.
          o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Null);
        } else {
          if (static_cast<size_t>(n) > r.remaining() || n > kMaxPictureBytes) return Fail("bad plot picture size");
          o.Picture.resize(static_cast<size_t>(n));
          r.Bytes(o.Picture.data(), o.Picture.size());
          // The length in front of the stream overrides the size kept in the record.
          o.aMetaSize = n;
        }
      }
      if (kind == PlotObjectKind::Line) {
        if (V() < 5.014) {
          o.Curvature = 3;
          o.SingleArrow = true;
        } else if (o.Curvature < 1 || o.Curvature > 10) {
          o.Curvature = 3;
        }
        // A line whose ends coincide is made 10 units wide so that it has an extent.
        if (o.theRect.Left == o.theRect.Right && o.theRect.Top == o.theRect.Bottom)
          o.theRect.Right = static_cast<int16_t>(o.theRect.Left + 10);
      }
      if (V() < 5.042) {
        // In these files the angle slot held the index of the fill colour. It must be converted
        // before Angle is cleared, and the same holds for the line colour in oldColorNo.
        o.FillColor = StoredColorOfIndex(o.Angle);
        o.Angle = 0;
        o.LineColor = StoredColorOfIndex(o.oldColorNo);
        o.oldColorNo = 0;
      }
      if (V() < 5.5) {
        o.NormalizeH = o.NormalizeV = o.isTransparent = o.AutoSizeRTF = o.AnimateSkip = false;
        o.HideVarNo = 0;
        o.Hide = false;
        o.VarNo = {};
        o.IsZoomPlotObj = o.Smooth = false;
        o.AnimateOrder = 0;
        // Not 0, which is what the zero-filled tail of a short record would give.
        o.AspectRatio = 1.0f;
      }
      if (V() < 5.507) {
        o.theRect.Top = static_cast<int16_t>(o.theRect.Top + opt.TabStripHeight);
        o.theRect.Bottom = static_cast<int16_t>(o.theRect.Bottom + opt.TabStripHeight);
      }
      if (V() < 7.613) o.IsZoomPlotObj = o.Smooth = false;
      // Drops objects that lie wholly to the left of or above the origin. The test follows the
      // strip shift and the reset of IsZoomPlotObj because it depends on both.
      if (o.theRect.Right < 0 || (o.theRect.Bottom < 0 && !o.IsZoomPlotObj)) continue;
      tab.Objects.push_back(std::move(o));
    }
    return true;
  }

  bool Settings(PlotTab& tab, bool captionRecord) {
    // 79 bytes is the fixed length before version 5.5; later records give their own size.
    int size = 79;
    size_t excess = 0;
    if (V() >= 5.5 && !Size(kPlotSettingsRecSize, size, excess, "plot settings")) return false;
    std::vector<uint8_t> img;
    if (!Image(img, size, excess, "plot settings")) return false;
    // The caption record (older layouts) gave the caption and the variable
    // numbers that lie beyond a short settings record.
    const std::array<int16_t, 12> minMax = tab.Settings.MinMaxVarNo;
    PlotSettings& s = tab.Settings;
    s = DecodePlotSettings(img.data(), img.size());
    // A record this short does not reach the caption and the variable numbers, so those from the
    // caption record are put back. The older layout written here has 423 bytes and takes this way.
    // With no caption record in such a file, the default "Plot n" is cleared, which lets a caption
    // be built from the first curve below version 5.5.
    if (size <= 447) {
      s.MinMaxVarNo = minMax;
      if (V() < kSizedRecordsVersion && !captionRecord) tab.UserCaption.clear();
    } else {
      tab.UserCaption = s.UserCaption;
    }
    if (V() < 6.807) {
      s.Animate = 0;
      s.AnimatePanelLeft = s.AnimatePanelTop = 0;
      s.AnimateInterval = 50;
    }
    if (V() < 7.765) s.ReverseScale = {};
    if (V() < 7.448) s.Angle = {};
    if (V() < 6.516) s.TabColor = kButtonFaceColor;
    if (V() < 6.511) s.Description.clear();
    // Older files take the window background from the colour number of the lower X axis.
    if (V() < 6.04) s.PlotWindowBackgroundColor = s.AxisColorNo[1];
    if (V() < 5.507) {
      s.PlotClipRect.Top = static_cast<int16_t>(s.PlotClipRect.Top + opt.TabStripHeight);
      s.PlotClipRect.Bottom = static_cast<int16_t>(s.PlotClipRect.Bottom + opt.TabStripHeight);
    }
    // The tool bar is placed from the clip rectangle, so this must come after the rectangle was
    // shifted.
    if (V() < 4.882) {
      s.ShowToolBar = true;
      s.ToolBar_Left = static_cast<int16_t>(s.PlotClipRect.Right + 50);
      s.ToolBar_Top = s.PlotClipRect.Top;
    }
    if (V() < 5.182) s.AutoAxisScaling = {};
    if (V() < 8.865) s.ScaleAxisBy = {};
    if (V() < 5.5) {
      s.PrintSelected = s.HoldPrintSelected = false;
      s.ID = 0;
      s.ShiftAxis = {};
      s.ExtraB = {};
      s.SidebySideBars = false;
      s.ReverseScale = {};
      s.PlotWindowWidth = 400;
      s.PlotWindowHeight = 300;
      s.ExtraInt = {};
      s.Angle = {};
      s.AnimateInterval = s.AnimatePanelLeft = s.AnimatePanelTop = 0;
      // The caption comes from the first curve: a substance name followed by "property plot" if
      // the curve belongs to no table, otherwise the Y name, "vs" and the X name.
      if (tab.UserCaption.empty() && !tab.Curves.empty()) {
        const PlotCurve& f = tab.Curves.front();
        if (f.TableNo < 1 && s.SubstanceNo > 0) {
          const auto& subs = SubstanceTable();
          if (static_cast<size_t>(s.SubstanceNo) < subs.size()) {
            std::string cap = subs[static_cast<size_t>(s.SubstanceNo)].Name + " property plot";
            if (cap.size() > 44) cap.resize(44);
            tab.UserCaption = cap;
          }
        } else if (f.TableNo >= 1) {
          tab.UserCaption = f.AxisName[1] + " vs " + f.AxisName[0];
        }
      }
    }
    if (tab.UserCaption.size() > 80) tab.UserCaption.resize(80);
    // Must stay below the caption step, which still needs the stored substance number.
    if (V() < 4.04) s.SubstanceNo = -1;
    // The caption is held both in the tab and in its settings; from here on the two agree.
    s.UserCaption = tab.UserCaption;
    AlignCurveScales(tab.Curves);
    return true;
  }

  // Adds at most one tab. A failure returns before the tab is added, so the list holds no
  // half-read tabs, and window numbers follow the list, not the position in the file.
  bool Tab(std::vector<PlotTab>& tabs) {
    PlotTab tab;
    tab.UserCaption = "Plot " + std::to_string(tabs.size() + 1);
    int C = 1;
    if (V() >= 3.0) {
      C = r.I16();
      if (!r.ok()) return Fail("truncated plot");
      if (C < 0) return Fail("negative plot record count");
      // A tab without curve records consists of this count alone and is left out, so the list can
      // be shorter than the stored plot count.
      if (C == 0) return true;
    }
    if (!Curves(C, tab)) return false;
    if (V() < 3.0) {
      // Too old to convert: the tab keeps a new plot's settings and no curves.
      tab = NewPlotTabRecord(opt.TabStripHeight, false);
      tab.UserCaption = "Plot " + std::to_string(tabs.size() + 1);
      oldPlotNotRead = true;
      tab.PlotWindowNo = static_cast<int32_t>(tabs.size() + 1);
      tabs.push_back(std::move(tab));
      return true;
    }
    bool captionRecord = false;
    if (!Texts(tab, captionRecord) || !Objects(tab) || !Settings(tab, captionRecord)) return false;
    // The frame is taken only now because Settings has just read and shifted the clip rectangle.
    // V0 is its bottom edge and VMax its top.
    const SmallRect& clip = tab.Settings.PlotClipRect;
    tab.H0 = clip.Left;
    tab.VMax = clip.Top;
    tab.HMax = clip.Right;
    tab.V0 = clip.Bottom;
    // The undo copy is made after all conversions, so undoing leads back to the converted
    // settings.
    tab.UndoSettings = tab.Settings;
    tab.PlotWindowNo = static_cast<int32_t>(tabs.size() + 1);
    tabs.push_back(std::move(tab));
    return true;
  }
};

// Writes the first n bytes of a full record. The older layouts are prefixes of the present ones,
// so n must not exceed the length of rec.
void PutSized(ByteWriter& w, const std::vector<uint8_t>& rec, size_t n) { w.Bytes(rec.data(), n); }

void WriteArray(ByteWriter& w, const std::vector<double>& a, int npts) {
  // A short array is filled up with 0.0, as the reader expects exactly npts values.
  for (int i = 0; i < npts; ++i) w.Extended(static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : 0.0);
}

// The curve as written: -9999 drops an axis's uncertainty array; the arrays
// are cut or padded to NPts.
PlotCurve CurveAsWritten(const PlotCurve& c) {
  PlotCurve w = c;
  for (size_t k = 0; k < 2; ++k)
    if (w.ErrorBarButtonNo[k] == -9999) w.Uncertainty[k].reset();
  // The second block can only follow a first one, so without uncertainties the other arrays go
  // too. Since records are encoded from this copy, their presence slots agree with the blocks that
  // follow.
  if (!w.Uncertainty[0] && !w.Uncertainty[1]) w.MUncertainty = {};
  w.PlotTableID = CheckedPlotTableID(w);
  return w;
}

void WriteUncertaintyBlock(ByteWriter& w, const PlotCurve& c,
                           const std::array<std::optional<std::vector<double>>, 2>& arrays) {
  // The block's record is a copy of the curve with line and symbol set to 0 and the plot number
  // negated, so plot 2 is stored as -2.
  PlotCurve u = c;
  u.LineNo = 0;
  u.SymbolNo = 0;
  u.PlotNo = static_cast<int16_t>(-u.PlotNo);
  w.Bytes(EncodePlotCurve(u).data(), kPlotCurveRecSize);
  for (size_t k = 0; k < 2; ++k) {
    if (arrays[k]) WriteArray(w, *arrays[k], c.NPts);
    else w.Zeros(static_cast<size_t>(c.NPts) * 10);
  }
}

// Texts that are empty or have no width or height are not stored. Counting and writing both ask
// this function, so the count matches the records.
bool TextWritten(const PlotText& t) {
  return !t.theText.empty() && t.theRect.Right != t.theRect.Left && t.theRect.Bottom != t.theRect.Top;
}

// The curve records of a tab: each curve with points, and one more for each
// of its uncertainty blocks.
long CurveRecordCount(const std::vector<PlotCurve>& written) {
  // Must mirror the way Curves advances its counter: a curve counts 1, with uncertainties 2, and
  // with both blocks 3.
  long C = 0;
  for (const PlotCurve& k : written) {
    ++C;
    if (k.Uncertainty[0] || k.Uncertainty[1]) {
      ++C;
      if (k.MUncertainty[0] || k.MUncertainty[1]) ++C;
    }
  }
  return C;
}

std::vector<PlotCurve> CurvesAsWritten(const PlotTab& tab) {
  std::vector<PlotCurve> curves;
  // Curves without points are left out, since the reader fails on them.
  for (const PlotCurve& c : tab.Curves)
    if (c.NPts >= 1) curves.push_back(CurveAsWritten(c));
  return curves;
}

// The text records of a tab: the older layout splits long texts into pieces
// of 80 characters and adds the caption record.
long TextRecordCount(const PlotTab& tab, bool old) {
  long T = old ? 1 : 0;
  for (const PlotText& t : tab.Texts) {
    if (!TextWritten(t)) continue;
    // The length is taken in code page 1252, in which the pieces are cut. In the older layout,
    // texts of 100 and 10 characters make 2 + 1 records, and the caption brings the total to 4.
    const size_t len = Utf8ToCp1252(t.theText).size();
    T += old ? (len > 160 ? 3 : len > 80 ? 2 : 1) : 1;
  }
  return T;
}

// Writes what TabReader reads, in the same order. The older layout leaves out the size fields of
// texts and objects but keeps those of curves and settings. Counts are cast to 16 bits, so they
// must be within the limit that PlotStoreProblem checks.
void WriteTab(ByteWriter& w, const PlotTab& tab, int tabCount, bool old) {
  const std::vector<PlotCurve> curves = CurvesAsWritten(tab);
  const long C = CurveRecordCount(curves);
  w.I16(static_cast<int16_t>(C));
  // The reader stops after a count of 0 too; texts, objects and settings of such a tab are not
  // stored.
  if (C == 0) return;
  for (const PlotCurve& c : curves) {
    w.I32(kPlotCurveRecSize);
    w.Bytes(EncodePlotCurve(c).data(), kPlotCurveRecSize);
    WriteArray(w, c.X, c.NPts);
    WriteArray(w, c.Y, c.NPts);
    if (c.Uncertainty[0] || c.Uncertainty[1]) {
      // Left out for table kind 1, where the reader reuses the size of the curve record.
      if (c.TableNo != 1) w.I32(kPlotCurveRecSize);
      WriteUncertaintyBlock(w, c, c.Uncertainty);
      if (c.MUncertainty[0] || c.MUncertainty[1]) {
        w.I32(kPlotCurveRecSize);
        WriteUncertaintyBlock(w, c, c.MUncertainty);
      }
    }
  }
  // Texts.
  std::vector<const PlotText*> texts;
  for (const PlotText& t : tab.Texts)
    if (TextWritten(t)) texts.push_back(&t);
  w.I16(static_cast<int16_t>(TextRecordCount(tab, old)));
  const size_t textSize = old ? kPlotTextOldRecSize : kPlotTextRecSize;
  if (!old) w.I32(kPlotTextRecSize);
  for (const PlotText* t : texts) {
    const std::string raw = Utf8ToCp1252(t->theText);
    // Cuts 80 stored characters starting at `from`: a text of 200 gives pieces of 80, 80 and 40.
    // The start is held within the text because substr throws beyond its end.
    auto piece = [&](size_t from) { return Cp1252ToUtf8(raw.substr(std::min(from, raw.size()), 80)); };
    PlotText rec = *t;
    rec.isAppend = false;
    PutSized(w, EncodePlotText(rec, piece(0)), textSize);
    if (old) {
      // The flag makes the reader join this piece to the text before it, so the pieces must follow
      // their first record directly.
      rec.isAppend = true;
      if (raw.size() > 80) PutSized(w, EncodePlotText(rec, piece(80)), textSize);
      if (raw.size() > 160) PutSized(w, EncodePlotText(rec, piece(160)), textSize);
    }
  }
  if (old) {
    PlotText cap;
    const std::array<int16_t, 12>& m = tab.Settings.MinMaxVarNo;
    // Packs the twelve variable numbers into the fields from which Texts unpacks them; both orders
    // have to change together. The older settings record is too short to hold them.
    cap.theRect = {m[0], m[1], m[2], m[3]};
    cap.myCopyRect = {m[4], m[5], m[6], m[7]};
    cap.LegendPlotNo = -99;
    cap.ColorNo = m[8];
    cap.SizeNo = m[9];
    cap.FontNo = m[10];
    cap.StyleNo = m[11];
    PutSized(w, EncodePlotText(cap, tab.UserCaption), textSize);
  }
  // Objects.
  w.I16(static_cast<int16_t>(tab.Objects.size()));
  if (!old) w.I32(kPlotObjectRecSize);
  for (const PlotObject& o : tab.Objects) {
    PlotObject rec = o;
    rec.HasMembers = false;
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    if (kind == PlotObjectKind::Meta) {
      // A reference to a plot number beyond the last tab is written as 0.
      if (rec.DiagPlotWindowNo > tabCount) rec.DiagPlotWindowNo = 0;
      // The size in the record is set from the stream itself, so it equals the length written in
      // front of the picture.
      rec.aMetaSize = static_cast<int32_t>(o.Picture.size());
    }
    PutSized(w, EncodePlotObject(rec), old ? kPlotObjectOldRecSize : kPlotObjectRecSize);
    if (kind == PlotObjectKind::PolyLine) {
      w.I32(kPolylinePointBytes);
      std::vector<uint8_t> pts = o.Points;
      // Brings the block to its fixed length, so the size written before it holds even for an
      // object without points.
      pts.resize(kPolylinePointBytes, 0);
      w.Bytes(pts.data(), pts.size());
    } else if (kind == PlotObjectKind::Meta) {
      w.I32(static_cast<int32_t>(o.Picture.size()));
      if (!o.Picture.empty()) w.Bytes(o.Picture.data(), o.Picture.size());
    }
  }
  // Settings.
  PlotSettings s = tab.Settings;
  s.UserCaption = tab.UserCaption;
  const int settingsSize = old ? kPlotSettingsOldRecSize : kPlotSettingsRecSize;
  w.I32(settingsSize);
  PutSized(w, EncodePlotSettings(s), static_cast<size_t>(settingsSize));
}

}  // namespace

// Returns the curve's table ID if the table kind is 1 to 4 and a table with this ID exists,
// otherwise 0. Reading and writing both use it, so an ID without a table is not carried along.
int CheckedPlotTableID(const PlotCurve& c) {
  if (c.TableNo < 1 || c.TableNo > 4) return 0;
  return TableByID(c.TableNo, c.PlotTableID) ? c.PlotTableID : 0;
}

// Curves on the same scale must share its range, interval, digits and style; the first curve on a
// scale sets them for the later ones. X and Y are handled apart, so a curve can lead one scale and
// follow on the other. Scale numbers outside 1 to 2 become 1 first, since they serve as array
// indices.
void AlignCurveScales(std::vector<PlotCurve>& curves) {
  std::array<const PlotCurve*, 2> firstX{}, firstY{};
  for (PlotCurve& c : curves) {
    if (c.XScale < 1 || c.XScale > 2) c.XScale = 1;
    if (c.YScale < 1 || c.YScale > 2) c.YScale = 1;
    const PlotCurve*& fx = firstX[static_cast<size_t>(c.XScale - 1)];
    if (!fx) {
      // The pointer refers into the vector, so no curves may be added or removed during the loop.
      fx = &c;
    } else {
      c.MinV[0] = fx->MinV[0];
      c.MaxV[0] = fx->MaxV[0];
      c.Interval[0] = fx->Interval[0];
      c.PlotDigits[0] = fx->PlotDigits[0];
      c.Style[0] = fx->Style[0];
    }
    const PlotCurve*& fy = firstY[static_cast<size_t>(c.YScale - 1)];
    if (!fy) {
      fy = &c;
    } else {
      c.MinV[1] = fy->MinV[1];
      c.MaxV[1] = fy->MaxV[1];
      c.Interval[1] = fy->Interval[1];
      c.PlotDigits[1] = fy->PlotDigits[1];
      c.Style[1] = fy->Style[1];
    }
  }
}

// Replaces the contents of `tabs`. After a failure the tabs read so far stay in it, and the result
// describes the first tab that failed.
PlotSectionResult ReadPlotSection(const uint8_t* p, size_t n, const PlotSectionOptions& opt,
                                  std::vector<PlotTab>& tabs) {
  tabs.clear();
  PlotSectionResult res;
  ByteReader r(p, n);
  int count = 1;  // files before 3.9 and without mode character hold one tab
  if (opt.Version >= 3.9 && opt.HasModeChar) {
    count = r.I16();
    if (!r.ok() || count < 0) {
      res.Ok = false;
      res.FailedTab = 1;
      res.ErrorCode = kMsgBodyCorrupt;
      res.Reason = r.ok() ? "negative plot count" : "truncated plot section";
      return res;
    }
  }
  for (int t = 1; t <= count; ++t) {
    // Reason and code start fresh for each tab, while the stream position carries on in r.
    TabReader tr{r, opt, {}, 0, false};
    const bool ok = tr.Tab(tabs);
    res.OldPlotNotRead = res.OldPlotNotRead || tr.oldPlotNotRead;
    if (tr.oldPlotNotRead) break;  // nothing of such a section follows its curves
    if (ok) continue;
    // Only the first failure is reported, even if reading goes on and later tabs fail as well.
    if (res.Ok) {
      res.Ok = false;
      res.FailedTab = t;
      res.ErrorCode = tr.code;
      res.Reason = tr.reason;
    }
    // A failed tab leaves the stream at an unknown place in its block when it
    // ran out of bytes; going on makes sense only while bytes remain.
    if (!opt.GoOnAfterBadTab || !r.ok()) break;
  }
  res.Consumed = r.pos();
  return res;
}

// Returns a message for the first limit exceeded, or an empty string if the tabs can be stored.
// The layout matters because the older one needs more text records for the same texts.
std::string PlotStoreProblem(const std::vector<PlotTab>& tabs, bool oldLayout) {
  auto over = [](long n, const std::string& what) {
    return std::to_string(n) + " " + what + "; a document stores at most " + std::to_string(kMaxPlotRecords) + ".";
  };
  if (static_cast<long>(tabs.size()) > kMaxPlotRecords) return over(static_cast<long>(tabs.size()), "plots");
  for (size_t i = 0; i < tabs.size(); ++i) {
    const PlotTab& t = tabs[i];
    const std::string where = " in plot " + std::to_string(i + 1);
    // Counts the curves as they would be written, without those lacking points and with dropped
    // uncertainties left out.
    const long C = CurveRecordCount(CurvesAsWritten(t));
    if (C == 0) continue;  // a tab without curves is written as its count alone
    if (C > kMaxPlotRecords) return over(C, "curve records" + where);
    const long T = TextRecordCount(t, oldLayout);
    if (T > kMaxPlotRecords) return over(T, "text records" + where);
    if (static_cast<long>(t.Objects.size()) > kMaxPlotRecords)
      return over(static_cast<long>(t.Objects.size()), "objects" + where);
  }
  return {};
}

bool RoomForAnotherPlot(const PlotList& plots) {
  if (plots.Count() < kMaxPlotRecords) return true;
  // The limit is set as the first placeholder before the refusal is issued.
  SetPlaceholder(1, std::to_string(kMaxPlotRecords));
  RefuseRequest(kMsgPlotsFull);
  return false;
}

// The number of tabs is written as 16 bits, so the list should have passed PlotStoreProblem for
// the same layout.
std::vector<uint8_t> WritePlotSection(const std::vector<PlotTab>& tabs, bool oldLayout) {
  ByteWriter w;
  // The curves' points are most of the section: room for them at once.
  size_t points = 0;
  for (const PlotTab& t : tabs)
    for (const PlotCurve& c : t.Curves) {
      size_t arrays = 2;
      for (int a = 0; a < 2; ++a) arrays += (c.Uncertainty[a] ? 1 : 0) + (c.MUncertainty[a] ? 1 : 0);
      points += arrays * static_cast<size_t>(std::max<int>(c.NPts, 0));
    }
  // An estimate only: 10 bytes per stored value and 4096 per tab for the rest. A curve of 1000
  // points with one uncertainty array reserves 30000 bytes for its data.
  w.Reserve(10 * points + 4096 * tabs.size());
  w.I16(static_cast<int16_t>(tabs.size()));
  for (const PlotTab& t : tabs) WriteTab(w, t, static_cast<int>(tabs.size()), oldLayout);
  return std::move(w.data());
}

}  // namespace zor
