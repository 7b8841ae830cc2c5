/*
 * Converts the four plot records (curve, text, settings, object) between structs and their stored
 * bytes. Each record has one template that lists its fields by byte offset. Run with FieldIn it
 * fills a struct, run with FieldOut it fills a buffer, so both directions share the same offsets.
 * Decoding accepts a record shorter than the full layout, and encoding produces the full length.
 * The presence marks of a curve's uncertainties and the short text of a text record are handled
 * outside the lists.
 */
#include "plots/model/plot_records.h"

#include <algorithm>
#include <cstring>

#include "core/binio.h"

namespace zor {
namespace {

// Reads fields from a zero-filled copy of the stored record.
class FieldIn {
 public:
  // Bytes past n read as zero, so a field that a short record lacks becomes 0, false or empty and
  // does not keep the struct's default. A 180-byte curve record, for example, gives PlotTableID
  // (offset 184) as 0. Bytes past `full` are ignored. The accessors below do no bounds check:
  // every offset plus its width must fit in `full`.
  FieldIn(const uint8_t* p, size_t n, size_t full) : b_(full, 0) {
    if (n) std::memcpy(b_.data(), p, std::min(n, full));
  }
  void U8(size_t o, uint8_t& v) { v = b_[o]; }
  void Bool(size_t o, bool& v) { v = b_[o] != 0; }
  // Low byte first. The bytes widen to int, and the cast back restores the sign: FF FF gives 65535
  // and then -1.
  void I16(size_t o, int16_t& v) { v = static_cast<int16_t>(b_[o] | (b_[o + 1] << 8)); }
  void U32(size_t o, uint32_t& v) {
    // Each byte becomes unsigned before the shift, because shifting a top byte of 0x80 or more by
    // 24 would run into the sign bit of int.
    v = static_cast<uint32_t>(b_[o]) | static_cast<uint32_t>(b_[o + 1]) << 8 |
        static_cast<uint32_t>(b_[o + 2]) << 16 | static_cast<uint32_t>(b_[o + 3]) << 24;
  }
  void I32(size_t o, int32_t& v) {
    uint32_t u = 0;
    U32(o, u);
    v = static_cast<int32_t>(u);
  }
  void F32(size_t o, float& v) {
    uint32_t u = 0;
    U32(o, u);
    // Copies the bit pattern; reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&v, &u, 4);
  }
  void Ext(size_t o, double& v) { v = ExtendedToDouble(&b_[o]); }
  void Real48(size_t o, double& v) { v = Real48Value(&b_[o]); }
  // string[maxLen]; a length byte beyond the room is taken as the room.
  void Str(size_t o, int maxLen, std::string& v) {
    // The field takes maxLen + 1 bytes, the length first: at offset 68 with maxLen 30 the text is
    // 69..98 and the next field starts at 99. The result is UTF-8 and can be longer in bytes than
    // maxLen.
    const int len = std::min<int>(b_[o], maxLen);
    v = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b_[o + 1]), static_cast<size_t>(len)));
  }
  // A 4-byte slot whose content is ignored, since an address means nothing once stored. Naming it
  // in the field lists still accounts for its bytes.
  void Pointer(size_t) {}
  void Presence(size_t o, bool& v) {
    uint32_t u = 0;
    U32(o, u);
    // Whatever nonzero value the slot holds counts as present.
    v = u != 0;
  }
  template <size_t N>
  void U8s(size_t o, std::array<uint8_t, N>& v) {
    for (size_t i = 0; i < N; ++i) U8(o + i, v[i]);
  }
  template <size_t N>
  void Bools(size_t o, std::array<bool, N>& v) {
    for (size_t i = 0; i < N; ++i) Bool(o + i, v[i]);
  }
  template <size_t N>
  void I16s(size_t o, std::array<int16_t, N>& v) {
    for (size_t i = 0; i < N; ++i) I16(o + 2 * i, v[i]);
  }
  template <size_t N>
  void I32s(size_t o, std::array<int32_t, N>& v) {
    for (size_t i = 0; i < N; ++i) I32(o + 4 * i, v[i]);
  }
  template <size_t N>
  void Exts(size_t o, std::array<double, N>& v) {
    // A stored extended value is 10 bytes wide, which is the step here and in the writer.
    for (size_t i = 0; i < N; ++i) Ext(o + 10 * i, v[i]);
  }
  void Rect(size_t o, SmallRect& r) {
    I16(o, r.Left);
    I16(o + 2, r.Top);
    I16(o + 4, r.Right);
    I16(o + 6, r.Bottom);
  }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// Writes fields into a zero-filled record of full size.
class FieldOut {
 public:
  // Whatever the field lists do not write, such as gaps and pointer slots, stays zero in the
  // stored record.
  explicit FieldOut(size_t full) : b_(full, 0) {}
  void U8(size_t o, const uint8_t& v) { b_[o] = v; }
  void Bool(size_t o, const bool& v) { b_[o] = v ? 1 : 0; }
  void I16(size_t o, const int16_t& v) {
    b_[o] = static_cast<uint8_t>(v & 0xFF);
    // The shift works on the unsigned value, so a negative number gives its two's complement
    // bytes: -2 is FE FF.
    b_[o + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  }
  void U32(size_t o, const uint32_t& v) {
    for (int i = 0; i < 4; ++i) b_[o + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void I32(size_t o, const int32_t& v) { U32(o, static_cast<uint32_t>(v)); }
  void F32(size_t o, const float& v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    U32(o, u);
  }
  void Ext(size_t o, const double& v) {
    auto e = DoubleToExtended(v);
    std::copy(e.begin(), e.end(), b_.begin() + static_cast<std::ptrdiff_t>(o));
  }
  void Real48(size_t o, const double& v) {
    auto e = Real48Bytes(v);
    std::copy(e.begin(), e.end(), b_.begin() + static_cast<std::ptrdiff_t>(o));
  }
  void Str(size_t o, int maxLen, const std::string& v) {
    std::string s = Utf8ToCp1252(v);
    // The cut comes after the conversion to a one-byte code page, so it cannot split a character
    // as it could in UTF-8. Text beyond maxLen is lost; a shorter text leaves the rest of the
    // field zero.
    if (static_cast<int>(s.size()) > maxLen) s.resize(static_cast<size_t>(maxLen));
    b_[o] = static_cast<uint8_t>(s.size());
    std::memcpy(&b_[o + 1], s.data(), s.size());
  }
  void Pointer(size_t) {}
  // Writes 1 as a mark and never an address; the reader only asks whether the slot is zero.
  void Presence(size_t o, const bool& v) { U32(o, v ? 1u : 0u); }
  template <size_t N>
  void U8s(size_t o, const std::array<uint8_t, N>& v) {
    for (size_t i = 0; i < N; ++i) U8(o + i, v[i]);
  }
  template <size_t N>
  void Bools(size_t o, const std::array<bool, N>& v) {
    for (size_t i = 0; i < N; ++i) Bool(o + i, v[i]);
  }
  template <size_t N>
  void I16s(size_t o, const std::array<int16_t, N>& v) {
    for (size_t i = 0; i < N; ++i) I16(o + 2 * i, v[i]);
  }
  template <size_t N>
  void I32s(size_t o, const std::array<int32_t, N>& v) {
    for (size_t i = 0; i < N; ++i) I32(o + 4 * i, v[i]);
  }
  template <size_t N>
  void Exts(size_t o, const std::array<double, N>& v) {
    for (size_t i = 0; i < N; ++i) Ext(o + 10 * i, v[i]);
  }
  void Rect(size_t o, const SmallRect& r) {
    I16(o, r.Left);
    I16(o + 2, r.Top);
    I16(o + 4, r.Right);
    I16(o + 6, r.Bottom);
  }
  // Not const, so that the encoders can move the buffer out.
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// One field list per record serves both directions (C is the record type,
// const for writing).
template <class IO, class C>
void CurveFields(IO& io, C& c) {
  // Each call names its own offset, so the order of calls does not matter, but offsets and widths
  // have to agree: MinV at 16 holds two 10-byte values and MaxV therefore starts at 36. A change
  // to a line here alters reading and writing together.
  io.I16(0, c.NPts);
  io.Pointer(2);
  io.Pointer(6);
  io.U8(10, c.PlotType);
  io.U8(11, c.DoSpline);
  io.U8s(12, c.LogLinear);
  io.Bools(14, c.GridLines);
  io.Exts(16, c.MinV);
  io.Exts(36, c.MaxV);
  io.I16(56, c.FirstRun);
  io.I16(58, c.LastRun);
  io.I16s(60, c.AxisVar);
  io.I16s(64, c.MajorTicks);
  io.Str(68, 30, c.AxisName[0]);
  io.Str(99, 30, c.AxisName[1]);
  // A 6-byte real, unlike the 10-byte limits above: 130 + 6 = 136, the next field.
  io.Real48(130, c.ConstValue);
  io.U8(136, c.CanSmooth);
  io.U8s(137, c.Ticksat239);
  io.Bools(139, c.DoUncertainty);
  // 141, 145: Uncertainty presence (the section codec handles them)
  io.I16(149, c.TableNo);
  io.I16(151, c.YScale);
  io.I16(153, c.PlotNo);
  io.I16s(155, c.PlotDigits);
  io.U8s(159, c.Style);
  io.I16s(161, c.MinorTicks);
  io.I16(165, c.SymbolSize);
  io.I16(167, c.SymbolShowEvery);
  io.I16(169, c.LineNo);
  io.I16(171, c.SymbolNo);
  io.I16(173, c.ColorNo);
  io.Bool(175, c.HotWire);
  io.U8s(176, c.ZeroLine);
  // The shortest curve records end here at 180 bytes, so all fields from this point on decode as
  // zero for them.
  io.Pointer(180);
  io.I32(184, c.PlotTableID);
  io.Bool(188, c.PlotAllRowsinTable);
  io.Bool(189, c.IdenticalUpperandLowerUncertainty);
  io.I16(190, c.BarOffset);
  io.U8s(192, c.ExtraB);
  io.Pointer(204);
  io.I16(208, c.XScale);
  io.I16(210, c.ContourVarNo);
  io.Exts(212, c.Interval);
  io.I16(232, c.ContourColorVarNo);
  io.I16(234, c.AnimateOrder);
  io.I16s(236, c.ErrorBarButtonNo);
  // 244, 248: MUncertainty presence
  io.I16s(252, c.ErrorBarTableNo);
  io.I16s(260, c.ErrorBarColumnNo);
  io.Str(268, 30, c.ContourVarAxisName);
  io.Str(299, 30, c.ContourColorVarName);
  io.Exts(330, c.UncertValueConst);
  io.I16s(370, c.ErrorBarTableIDNo);
  io.Str(378, 30, c.AxisUnits[0]);
  io.Str(409, 30, c.AxisUnits[1]);
  // 440: XtraString, emptied on reading and written empty
}

template <class IO, class T>
void TextFields(IO& io, T& t) {
  // 0: theText80, by the caller
  io.Rect(81, t.theRect);
  io.Pointer(89);
  io.Rect(93, t.myCopyRect);
  io.I16(101, t.LegendPlotNo);
  io.I16(103, t.ColorNo);
  io.I16(105, t.SizeNo);
  io.I16(107, t.FontNo);
  io.F32(109, t.MarkIt);
  io.I16(113, t.StyleNo);
  io.Bool(115, t.Opaque);
  io.Bool(116, t.Box);
  io.U8(117, t.Orientation);
  io.I16(118, t.Angle);
  io.Bool(120, t.Selected);
  io.Bool(121, t.AlignB);
  io.Bool(122, t.isAppend);
  io.Bool(123, t.isPolarLabel);
  io.Bool(124, t.PolarMoved);
  io.U8s(125, t.ExtraBPT);
  io.Bool(127, t.ShowVarName);
  io.Bool(128, t.ShowVarUnits);
  io.Bool(129, t.AutoVarUpdate);
  io.I16(130, t.VarNo);
  io.I16(132, t.IsAxisTitle);
  io.I16(134, t.HoldWidth);
  io.I16(136, t.AnimateOrder);
  io.I16(138, t.PointNo);
  io.U8s(140, t.ExtraI);
  io.I16(148, t.PointOffsetX);
  io.I16(150, t.PointOffsetY);
  // The long text ends the record: 152 + 1 + 255 = 408 bytes.
  io.Str(152, 255, t.theText);
}

template <class IO, class S>
void SettingsFields(IO& io, S& s) {
  io.Rect(0, s.PlotClipRect);
  io.I16(8, s.XDotsinInch);
  io.I16(10, s.YDotsinInch);
  io.I16(12, s.SubstanceNo);
  io.Bools(14, s.AutoAxisScaling);
  io.I16(18, s.PlotWindowBackgroundColor);
  io.I16s(20, s.AxisColorNo);
  io.I16s(28, s.AxisStyleNo);
  io.I16s(36, s.AxisFontNo);
  io.I16s(44, s.AxisSizeNo);
  io.I16(52, s.BorderColorNo);
  io.Bool(54, s.BorderPenThick);
  // The layout is packed without alignment, so a 16-bit field may start at an odd offset. That is
  // why fields are placed by offset and the struct is not copied as a whole.
  io.I16(55, s.TickWidth);
  io.I16(57, s.MajorTickSize);
  io.I16(59, s.MinorTickSize);
  io.I16(61, s.GridLineNo);
  io.I16(63, s.GridLineColorNo);
  io.I16(65, s.ToolBar_Left);
  io.I16(67, s.ToolBar_Top);
  io.U8(69, s.UnitSettings);
  io.Bool(70, s.ShowDescriptionHint);
  io.Bool(71, s.PrintDescription);
  io.Bool(72, s.UnUsed);
  io.Pointer(73);
  io.Bool(77, s.BandedLegend);
  io.Bool(78, s.ShowToolBar);
  io.Bool(79, s.PrintSelected);
  io.Bool(80, s.HoldPrintSelected);
  io.Str(81, 255, s.Description);
  io.I32(337, s.ID);
  io.U8s(341, s.ExtraB);
  io.Bool(351, s.SidebySideBars);
  io.Bools(352, s.ReverseScale);
  io.U8(356, s.Animate);
  io.I16(357, s.PlotWindowHeight);
  io.I16(359, s.PlotWindowWidth);
  io.I16s(361, s.ShiftAxis);
  io.I32s(369, s.ExtraInt);
  io.I16s(397, s.ScaleAxisBy);
  io.I16s(405, s.Angle);
  io.I16(413, s.AnimateInterval);
  io.I16(415, s.AnimatePanelLeft);
  io.I16(417, s.AnimatePanelTop);
  io.U32(419, s.TabColor);
  io.I16s(423, s.MinMaxVarNo);
  io.Str(447, 80, s.UserCaption);
  io.I32s(528, s.XXInts);
  io.Bools(624, s.XXBools);
  io.Str(648, 255, s.XXStr1);
  // The last field, ending at 904 + 256 = 1160.
  io.Str(904, 255, s.XXStr2);
}

template <class IO, class O>
void ObjectFields(IO& io, O& o) {
  io.U8(0, o.ObjectType);
  io.I16(1, o.LineNo);
  io.I16(3, o.oldColorNo);
  io.Rect(5, o.theRect);
  io.U32(13, o.LineColor);
  io.U32(17, o.FillColor);
  io.I16(21, o.LineColorVarNo);
  io.I16(23, o.FillColorVarNo);
  io.I16(25, o.Angle);
  io.I16(27, o.AngleVarNo);
  io.I16(29, o.NPts);
  io.I16(31, o.SelectedPt);
  io.Pointer(33);
  io.I16(37, o.LineVarNo);
  io.I16(39, o.TransparentVarNo);
  io.Bool(41, o.FlipHoriz);
  io.Bool(42, o.FlipVert);
  io.I16s(43, o.ExtraPORSI);
  io.I16(51, o.DiagPlotWindowNo);
  io.U8(53, o.ArrowHead);
  io.Bool(54, o.Selected);
  io.Bool(55, o.Locked);
  io.Bool(56, o.SingleArrow);
  io.I16(57, o.WindowNo);
  io.I16(59, o.Curvature);
  io.I16(61, o.AlignID);
  io.I16(63, o.FillStyleVarNo);
  io.I16(65, o.FillStyleNo);
  io.Rect(67, o.myCopyRect);
  io.Bool(75, o.NormalizeH);
  io.Bool(76, o.NormalizeV);
  io.Bool(77, o.isTransparent);
  io.Bool(78, o.AutoSizeRTF);
  io.Bool(79, o.AnimateSkip);
  io.I16(80, o.HideVarNo);
  io.Bool(82, o.Hide);
  io.I16s(83, o.VarNo);
  io.I16(91, o.AnimateOrder);
  io.Bool(93, o.IsZoomPlotObj);
  io.Bool(94, o.Smooth);
  io.F32(95, o.AspectRatio);
  io.Pointer(99);
  // Only whether the slot is zero survives; the members themselves are not part of this record.
  io.Presence(103, o.HasMembers);
  io.I32(107, o.aMetaSize);
  io.Pointer(111);
  io.Pointer(115);
  // Five points as pairs of 32-bit numbers, 8 bytes apart. For i = 4 the X is at 151 and the Y at
  // 155, which ends at 159 where the next slot begins.
  for (size_t i = 0; i < 5; ++i) {
    io.I32(119 + 8 * i, o.RotatedRect[i].X);
    io.I32(123 + 8 * i, o.RotatedRect[i].Y);
  }
  io.Pointer(159);
  io.Bool(163, o.HoldLocked);
  io.Bool(164, o.HoldHidden);
}

}  // namespace

// No length is passed, so b must point to at least six readable bytes.
double Real48Value(const uint8_t* b) { return Real48ToDouble(b); }
std::array<uint8_t, 6> Real48Bytes(double v) { return DoubleToReal48(v); }

// Leaves Uncertainty and MUncertainty as the struct creates them, since the field list passes over
// their slots. DecodeCurvePresence reads those from the same bytes.
PlotCurve DecodePlotCurve(const uint8_t* p, size_t n) {
  FieldIn in(p, n, kPlotCurveRecSize);
  PlotCurve c;
  CurveFields(in, c);
  return c;
}

// Reads just the four presence marks. A record too short to contain a slot reports it as absent.
CurvePresence DecodeCurvePresence(const uint8_t* p, size_t n) {
  FieldIn in(p, n, kPlotCurveRecSize);
  CurvePresence r;
  in.Presence(141, r.Uncertainty[0]);
  in.Presence(145, r.Uncertainty[1]);
  in.Presence(244, r.MUncertainty[0]);
  in.Presence(248, r.MUncertainty[1]);
  return r;
}

std::vector<uint8_t> EncodePlotCurve(const PlotCurve& c) {
  FieldOut out(kPlotCurveRecSize);
  CurveFields(out, c);
  for (int k = 0; k < 2; ++k) {
    // For k = 1 the slots are 145 and 248, the same ones DecodeCurvePresence reads. Only the
    // presence is written, not the values.
    out.Presence(141 + 4 * static_cast<size_t>(k), c.Uncertainty[k].has_value());
    out.Presence(244 + 4 * static_cast<size_t>(k), c.MUncertainty[k].has_value());
  }
  // bytes() returns a reference to a member, so without the move the buffer would be copied.
  return std::move(out.bytes());
}

PlotText DecodePlotText(const uint8_t* p, size_t n, std::string* text80) {
  FieldIn in(p, n, kPlotTextRecSize);
  PlotText t;
  TextFields(in, t);
  // The short text is separate from theText, which the field list fills from offset 152. A caller
  // that does not need it passes null.
  if (text80) in.Str(0, 80, *text80);
  return t;
}

// Stores both texts: text80 at offset 0, cut to 80 bytes, and t.theText at 152. The two are not
// compared or matched here.
std::vector<uint8_t> EncodePlotText(const PlotText& t, const std::string& text80) {
  FieldOut out(kPlotTextRecSize);
  TextFields(out, t);
  out.Str(0, 80, text80);
  return std::move(out.bytes());
}

// With a 79-byte record of an older file, everything from PrintSelected at offset 79 on comes back
// zero, so defaults for later fields have to be set after this call.
PlotSettings DecodePlotSettings(const uint8_t* p, size_t n) {
  FieldIn in(p, n, kPlotSettingsRecSize);
  PlotSettings s;
  SettingsFields(in, s);
  return s;
}

std::vector<uint8_t> EncodePlotSettings(const PlotSettings& s) {
  FieldOut out(kPlotSettingsRecSize);
  SettingsFields(out, s);
  return std::move(out.bytes());
}

// A 67-byte record ends just before myCopyRect, so that rectangle and the fields after it decode
// as zero.
PlotObject DecodePlotObject(const uint8_t* p, size_t n) {
  FieldIn in(p, n, kPlotObjectRecSize);
  PlotObject o;
  ObjectFields(in, o);
  return o;
}

std::vector<uint8_t> EncodePlotObject(const PlotObject& o) {
  FieldOut out(kPlotObjectRecSize);
  ObjectFields(out, o);
  return std::move(out.bytes());
}

}  // namespace zor
