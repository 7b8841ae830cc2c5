#include "plots/model/plot_section.h"

#include <algorithm>

#include "core/binio.h"
#include "core/message_ids.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Files from this version on carry text and object record sizes.
constexpr double kSizedRecordsVersion = 9.37;
// Largest picture stream taken from a file.
constexpr int32_t kMaxPictureBytes = 64 * 1024 * 1024;

struct TabReader {
  ByteReader& r;
  double V;
  std::string reason;
  int code = 0;

  bool Fail(const std::string& why, int c = kMsgBodyCorrupt) {
    reason = why;
    code = c;
    return false;
  }

  // A record size field: the size to read (at most `full`) and what to skip.
  bool Size(int full, int& size, size_t& excess, const char* what) {
    int32_t n = r.I32();
    if (!r.ok()) return Fail(std::string("truncated ") + what);
    if (n < 0) return Fail(std::string("negative record size of ") + what);
    size = std::min<int32_t>(n, full);
    excess = static_cast<size_t>(n - size);
    return true;
  }

  bool Image(std::vector<uint8_t>& img, int size, size_t excess, const char* what) {
    if (static_cast<size_t>(size) + excess > r.remaining()) return Fail(std::string("truncated ") + what);
    img.assign(static_cast<size_t>(size), 0);
    r.Bytes(img.data(), img.size());
    r.Skip(excess);
    return r.ok() || Fail(std::string("truncated ") + what);
  }

  bool Array(int npts, std::vector<double>& out, const char* what) {
    const size_t bytes = static_cast<size_t>(npts) * 10;
    if (bytes > r.remaining()) return Fail(std::string("truncated ") + what);
    out.resize(static_cast<size_t>(npts));
    for (double& v : out) v = r.Extended();
    return r.ok() || Fail(std::string("truncated ") + what);
  }

  bool SkipArray(int npts, const char* what) {
    const size_t bytes = static_cast<size_t>(npts) * 10;
    if (bytes > r.remaining()) return Fail(std::string("truncated ") + what);
    r.Skip(bytes);
    return true;
  }

  // One uncertainty block into arrays whose presence the curve record gave.
  bool Uncertainty(int size, size_t excess, int npts, const std::array<bool, 2>& present,
                   std::array<std::optional<std::vector<double>>, 2>& out) {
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

  bool Curves(int C, PlotTab& tab) {
    for (int i = 1; i <= C; ++i) {
      int size = 0;
      size_t excess = 0;
      if (!Size(kPlotCurveRecSize, size, excess, "plot curve")) return false;
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot curve")) return false;
      PlotCurve c = DecodePlotCurve(img.data(), img.size());
      CurvePresence has = DecodeCurvePresence(img.data(), img.size());
      if (c.NPts < 1) return Fail("plot curve without points");
      c.PlotTableID = CheckedPlotTableID(c);
      if (!Array(c.NPts, c.X, "plot curve data") || !Array(c.NPts, c.Y, "plot curve data")) return false;
      for (size_t k = 0; k < 2; ++k)
        if (c.ErrorBarButtonNo[k] == -9999) has.Uncertainty[k] = false;
      if (has.Uncertainty[0] || has.Uncertainty[1]) {
        int usize = size;
        size_t uexcess = excess;
        if (c.TableNo != 1 && !Size(kPlotCurveRecSize, usize, uexcess, "plot uncertainty record")) return false;
        if (c.TableNo == 1) uexcess = excess;
        if (!Uncertainty(usize, uexcess, c.NPts, has.Uncertainty, c.Uncertainty)) return false;
        ++i;
        if (has.MUncertainty[0] || has.MUncertainty[1]) {
          if (!Size(kPlotCurveRecSize, usize, uexcess, "plot uncertainty record")) return false;
          if (!Uncertainty(usize, uexcess, c.NPts, has.MUncertainty, c.MUncertainty)) return false;
          ++i;
        }
      }
      tab.Curves.push_back(std::move(c));
    }
    return true;
  }

  bool Texts(PlotTab& tab) {
    int16_t T = r.I16();
    if (!r.ok()) return Fail("truncated plot texts");
    int size = kPlotTextOldRecSize;
    size_t excess = 0;
    if (V >= kSizedRecordsVersion && !Size(kPlotTextRecSize, size, excess, "plot text")) return false;
    if (T < 0) return Fail("negative plot text count");
    if (static_cast<uint64_t>(T) * (static_cast<uint64_t>(size) + excess) > r.remaining())
      return Fail("truncated plot texts");
    for (int i = 0; i < T; ++i) {
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot text")) return false;
      std::string text80;
      PlotText t = DecodePlotText(img.data(), img.size(), &text80);
      if (size < 153) t.theText = text80;  // records without the long text
      if (t.LegendPlotNo == -99) {
        tab.UserCaption = t.theText.substr(0, std::min<size_t>(t.theText.size(), 80));
        std::array<int16_t, 12>& m = tab.Settings.MinMaxVarNo;
        m = {t.theRect.Left, t.theRect.Top, t.theRect.Right, t.theRect.Bottom, t.myCopyRect.Left,
             t.myCopyRect.Top, t.myCopyRect.Right, t.myCopyRect.Bottom, t.ColorNo, t.SizeNo, t.FontNo, t.StyleNo};
        continue;
      }
      if (t.isAppend) {
        if (!tab.Texts.empty()) {
          std::string joined = Utf8ToCp1252(tab.Texts.back().theText) + Utf8ToCp1252(text80);
          if (joined.size() > 255) joined.resize(255);
          tab.Texts.back().theText = Cp1252ToUtf8(joined);
        }
        continue;
      }
      t.Selected = false;
      t.AlignB = false;
      if (i == 2 && t.theRect.Left > tab.Settings.PlotClipRect.Right) t.Opaque = false;
      tab.Texts.push_back(std::move(t));
    }
    return true;
  }

  bool Objects(PlotTab& tab) {
    int16_t O = r.I16();
    if (!r.ok()) return Fail("truncated plot objects");
    int size = kPlotObjectOldRecSize;
    size_t excess = 0;
    if (V >= kSizedRecordsVersion && !Size(kPlotObjectRecSize, size, excess, "plot object")) return false;
    if (O < 0) return Fail("negative plot object count");
    for (int i = 0; i < O; ++i) {
      std::vector<uint8_t> img;
      if (!Image(img, size, excess, "plot object")) return false;
      PlotObject o = DecodePlotObject(img.data(), img.size());
      o.Selected = false;
      o.HasMembers = false;  // plot objects have no member lists
      const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
      if (kind == PlotObjectKind::PolyLine) {
        int32_t n = r.I32();
        if (!r.ok()) return Fail("truncated plot polyline");
        if (n < 0 || static_cast<size_t>(n) > r.remaining()) return Fail("bad plot polyline size");
        o.Points.assign(kPolylinePointBytes, 0);
        const size_t keep = std::min<size_t>(static_cast<size_t>(n), kPolylinePointBytes);
        r.Bytes(o.Points.data(), keep);
        r.Skip(static_cast<size_t>(n) - keep);
      } else if (kind == PlotObjectKind::Meta) {
        int32_t n = r.I32();
        if (!r.ok()) return Fail("truncated plot picture");
        if (n < 1) {
          o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Null);
        } else {
          if (static_cast<size_t>(n) > r.remaining() || n > kMaxPictureBytes) return Fail("bad plot picture size");
          o.Picture.resize(static_cast<size_t>(n));
          r.Bytes(o.Picture.data(), o.Picture.size());
          o.aMetaSize = n;
        }
      }
      if (kind == PlotObjectKind::Line) {
        if (o.Curvature < 1 || o.Curvature > 10) o.Curvature = 3;
        if (o.theRect.Left == o.theRect.Right && o.theRect.Top == o.theRect.Bottom)
          o.theRect.Right = static_cast<int16_t>(o.theRect.Left + 10);
      }
      if (o.theRect.Right < 0 || (o.theRect.Bottom < 0 && !o.IsZoomPlotObj)) continue;
      tab.Objects.push_back(std::move(o));
    }
    return true;
  }

  bool Settings(PlotTab& tab) {
    int size = 0;
    size_t excess = 0;
    if (!Size(kPlotSettingsRecSize, size, excess, "plot settings")) return false;
    std::vector<uint8_t> img;
    if (!Image(img, size, excess, "plot settings")) return false;
    // The caption record (older layout) gave the caption and the variable
    // numbers that lie beyond a short settings record.
    std::array<int16_t, 12> minMax = tab.Settings.MinMaxVarNo;
    tab.Settings = DecodePlotSettings(img.data(), img.size());
    if (size <= 447) {
      tab.Settings.MinMaxVarNo = minMax;
      tab.Settings.UserCaption = tab.UserCaption;
    }
    tab.UserCaption = tab.Settings.UserCaption;
    AlignCurveScales(tab.Curves);
    return true;
  }

  bool Tab(std::vector<PlotTab>& tabs) {
    int16_t C = r.I16();
    if (!r.ok()) return Fail("truncated plot");
    if (C < 0) return Fail("negative plot record count");
    if (C == 0) return true;
    PlotTab tab;
    tab.UserCaption = "Plot " + std::to_string(tabs.size() + 1);
    if (!Curves(C, tab) || !Texts(tab) || !Objects(tab)) return false;
    // Objects pointing at a tab beyond the list point at none.
    if (!Settings(tab)) return false;
    const SmallRect& clip = tab.Settings.PlotClipRect;
    tab.H0 = clip.Left;
    tab.VMax = clip.Top;
    tab.HMax = clip.Right;
    tab.V0 = clip.Bottom;
    tab.UndoSettings = tab.Settings;
    tab.PlotWindowNo = static_cast<int32_t>(tabs.size() + 1);
    tabs.push_back(std::move(tab));
    return true;
  }
};

void PutSized(ByteWriter& w, const std::vector<uint8_t>& rec, size_t n) { w.Bytes(rec.data(), n); }

void WriteArray(ByteWriter& w, const std::vector<double>& a, int npts) {
  for (int i = 0; i < npts; ++i) w.Extended(static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : 0.0);
}

// The curve as written: -9999 drops an axis's uncertainty array; the arrays
// are cut or padded to NPts.
PlotCurve CurveAsWritten(const PlotCurve& c) {
  PlotCurve w = c;
  for (size_t k = 0; k < 2; ++k)
    if (w.ErrorBarButtonNo[k] == -9999) w.Uncertainty[k].reset();
  if (!w.Uncertainty[0] && !w.Uncertainty[1]) w.MUncertainty = {};
  w.PlotTableID = CheckedPlotTableID(w);
  return w;
}

void WriteUncertaintyBlock(ByteWriter& w, const PlotCurve& c,
                           const std::array<std::optional<std::vector<double>>, 2>& arrays) {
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

bool TextWritten(const PlotText& t) {
  return !t.theText.empty() && t.theRect.Right != t.theRect.Left && t.theRect.Bottom != t.theRect.Top;
}

void WriteTab(ByteWriter& w, const PlotTab& tab, int tabCount, bool old) {
  std::vector<PlotCurve> curves;
  int C = 0;
  for (const PlotCurve& c : tab.Curves) {
    if (c.NPts < 1) continue;
    curves.push_back(CurveAsWritten(c));
    const PlotCurve& k = curves.back();
    ++C;
    if (k.Uncertainty[0] || k.Uncertainty[1]) {
      ++C;
      if (k.MUncertainty[0] || k.MUncertainty[1]) ++C;
    }
  }
  w.I16(static_cast<int16_t>(C));
  if (C == 0) return;
  for (const PlotCurve& c : curves) {
    w.I32(kPlotCurveRecSize);
    w.Bytes(EncodePlotCurve(c).data(), kPlotCurveRecSize);
    WriteArray(w, c.X, c.NPts);
    WriteArray(w, c.Y, c.NPts);
    if (c.Uncertainty[0] || c.Uncertainty[1]) {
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
  int T = old ? 1 : 0;
  for (const PlotText& t : tab.Texts) {
    if (!TextWritten(t)) continue;
    texts.push_back(&t);
    const size_t len = Utf8ToCp1252(t.theText).size();
    T += old ? (len > 160 ? 3 : len > 80 ? 2 : 1) : 1;
  }
  w.I16(static_cast<int16_t>(T));
  const size_t textSize = old ? kPlotTextOldRecSize : kPlotTextRecSize;
  if (!old) w.I32(kPlotTextRecSize);
  for (const PlotText* t : texts) {
    const std::string raw = Utf8ToCp1252(t->theText);
    auto piece = [&](size_t from) { return Cp1252ToUtf8(raw.substr(std::min(from, raw.size()), 80)); };
    PlotText rec = *t;
    rec.isAppend = false;
    PutSized(w, EncodePlotText(rec, piece(0)), textSize);
    if (old) {
      rec.isAppend = true;
      if (raw.size() > 80) PutSized(w, EncodePlotText(rec, piece(80)), textSize);
      if (raw.size() > 160) PutSized(w, EncodePlotText(rec, piece(160)), textSize);
    }
  }
  if (old) {
    PlotText cap;
    const std::array<int16_t, 12>& m = tab.Settings.MinMaxVarNo;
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
      if (rec.DiagPlotWindowNo > tabCount) rec.DiagPlotWindowNo = 0;
      rec.aMetaSize = static_cast<int32_t>(o.Picture.size());
    }
    PutSized(w, EncodePlotObject(rec), old ? kPlotObjectOldRecSize : kPlotObjectRecSize);
    if (kind == PlotObjectKind::PolyLine) {
      w.I32(kPolylinePointBytes);
      std::vector<uint8_t> pts = o.Points;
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

int CheckedPlotTableID(const PlotCurve& c) {
  if (c.TableNo < 1 || c.TableNo > 4) return 0;
  return TableByID(c.TableNo, c.PlotTableID) ? c.PlotTableID : 0;
}

void AlignCurveScales(std::vector<PlotCurve>& curves) {
  std::array<const PlotCurve*, 2> firstX{}, firstY{};
  for (PlotCurve& c : curves) {
    if (c.XScale < 1 || c.XScale > 2) c.XScale = 1;
    if (c.YScale < 1 || c.YScale > 2) c.YScale = 1;
    const PlotCurve*& fx = firstX[static_cast<size_t>(c.XScale - 1)];
    if (!fx) {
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

PlotSectionResult ReadPlotSection(const uint8_t* p, size_t n, const PlotSectionOptions& opt,
                                  std::vector<PlotTab>& tabs) {
  tabs.clear();
  PlotSectionResult res;
  ByteReader r(p, n);
  int16_t count = r.I16();
  if (!r.ok() || count < 0) {
    res.Ok = false;
    res.FailedTab = 1;
    res.ErrorCode = kMsgBodyCorrupt;
    res.Reason = r.ok() ? "negative plot count" : "truncated plot section";
    return res;
  }
  for (int t = 1; t <= count; ++t) {
    TabReader tr{r, opt.Version, {}, 0};
    if (tr.Tab(tabs)) continue;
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

std::vector<uint8_t> WritePlotSection(const std::vector<PlotTab>& tabs, bool oldLayout) {
  ByteWriter w;
  w.I16(static_cast<int16_t>(tabs.size()));
  for (const PlotTab& t : tabs) WriteTab(w, t, static_cast<int>(tabs.size()), oldLayout);
  return std::move(w.data());
}

}  // namespace zor
