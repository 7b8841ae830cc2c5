#include "core/options.h"

#include <algorithm>

#include "core/binio.h"
#include "core/prefs.h"

namespace zor {

namespace {
FormatInfoRec g_formatInfo, g_defFormatInfo;
StopCriteriaRec g_stopCriteria, g_defStopCriteria;
UnitInfoRec g_unitInfo, g_defUnitInfo;
DefaultVarArray g_defaultVarInfo, g_userDefaultVarInfo;
}  // namespace

FormatInfoRec& FormatInfo() { return g_formatInfo; }
FormatInfoRec& DefaultFormatInfo() { return g_defFormatInfo; }
StopCriteriaRec& StopCriteria() { return g_stopCriteria; }
StopCriteriaRec& DefaultStopCriteria() { return g_defStopCriteria; }
UnitInfoRec& UnitInfo() { return g_unitInfo; }
UnitInfoRec& DefaultUnitInfo() { return g_defUnitInfo; }
DefaultVarArray& DefaultVarInfo() { return g_defaultVarInfo; }
DefaultVarArray& UserDefaultVarInfo() { return g_userDefaultVarInfo; }

DefaultVarInfoRec& DefaultVarInfoFor(std::string_view name) {
  int k = 0;
  if (!name.empty()) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') k = c - 'A';
  }
  return g_defaultVarInfo[k];
}

void ResetDefaultVarInfo(DefaultVarArray& a) {
  for (auto& r : a) r = DefaultVarInfoRec{};
}

void SetFactoryDefaults() {
  // Every field with a factory value takes it; the few fields without one
  // (HiliteComments, ReservedFlag, ReservedCount) keep what they hold.
  FormatInfoRec& f = g_defFormatInfo;
  FormatInfoRec fresh;
  fresh.HiliteComments = f.HiliteComments;
  fresh.ReservedFlag = f.ReservedFlag;
  fresh.ReservedCount = f.ReservedCount;
  f = fresh;
  g_formatInfo = g_defFormatInfo;

  g_defStopCriteria = StopCriteriaRec{};
  g_stopCriteria = g_defStopCriteria;

  UnitInfoRec& u = g_defUnitInfo;
  u.Units = UnitType::SI;
  u.Specific = SpecificType::Mass;
  u.TUnits = TUnitType::CF;
  u.PUnits = PUnitType::kP;
  u.Trig = TrigType::Degrees;
  u.EUnits = EnergyType::kJoule;
  // Keep the angle factor in step with Trig, which just became Degrees.
  u.RDConv = kDegreesToRadians;
  g_unitInfo = g_defUnitInfo;
}

void CopyDefaultsToInEffect() {
  g_formatInfo = g_defFormatInfo;
  g_stopCriteria = g_defStopCriteria;
  g_unitInfo = g_defUnitInfo;
  g_defaultVarInfo = g_userDefaultVarInfo;
}

// ---------------------------------------------------------------------------
// Codecs. Each writer appends the fields at their stored offsets, in order.

void WriteFormatInfo(ByteWriter& w, const FormatInfoRec& r) {
  w.U8(r.HiliteTable);
  w.U8(r.HiliteComments);
  w.U8(r.BoldFunctions);
  w.Bool(r.SameCase);
  w.U8(r.PrintExactly);
  w.Bool(r.AllowEqual);
  w.U8(r.BoldKeywords);
  w.Bool(r.HideSolution);
  w.I16(r.PFontNo);
  w.I16(r.PFontSizeNo);
  w.I16(r.LineSpaceInd);
  w.Bool(r.UseArrayWindow);
  w.Bool(r.ShowLocal);
  w.Bool(r.ShowSum);
  w.Bool(r.ShowSubscripts);
  w.Bool(r.RichardsonExtrap);
  w.Bool(r.ShowWarnings);
  w.Bool(r.WordWrap);
  w.Bool(r.ShowLineBreaks);
  w.Bool(r.PrintIndentEquations);
  w.Bool(r.DoAutoSetUnits);
  w.Bool(r.DoThousandsSeparator);
  w.I16(r.SFontNo);
  w.I16(r.SFontSizeNo);
  w.U8(r.TabWidthUnit);
  w.U8(r.PlotWidthUnit);
  w.I16(r.NFileList);
  w.I16(r.PlotWidth);
  w.I16(r.PlotHeight);
  w.I16(r.PlotLeft);
  w.I16(r.PlotTop);
  for (int16_t v : r.AxisColorNo) w.I16(v);
  for (int16_t v : r.AxisStyleNo) w.I16(v);
  for (int16_t v : r.AxisFontNo) w.I16(v);
  for (int16_t v : r.AxisSizeNo) w.I16(v);
  w.I16(r.BorderColorNo);
  w.Bool(r.BorderPenThick);
  w.I16(r.GridLineNo);
  w.I16(r.GridLineColorNo);
  w.I16(r.MajorTickSize);
  w.I16(r.MinorTickSize);
  w.Extended(r.IntegralMinStep);
  w.Extended(r.IntegralMaxStep);
  w.Extended(r.IntegralHalve);
  w.Extended(r.IntegralDouble);
  for (int16_t v : r.CommentColorNo) w.I16(v);
  for (int16_t v : r.CommentStyleNo) w.I16(v);
  for (int16_t v : r.PrintCommentStyleNo) w.I16(v);
  for (int16_t v : r.HiliteTableColorNo) w.I16(v);
  for (int16_t v : r.HiliteTableStyleNo) w.I16(v);
  w.Bool(r.PrintColor);
  w.Bool(r.HideSpeedbar);
  w.Bool(r.doComplex);
  w.Bool(r.Usingj);
  w.Bool(r.ReservedFlag);
  w.Bool(r.CopyPlotInColor);
  w.U8(r.doBitmapPlotCopy);
  w.Bool(r.doPlotCopyPrompt);
  w.Bool(r.AutoCheckUnits);
  w.Bool(r.DontEnhanceConvergence);
  for (int16_t v : r.PrintHiliteTable) w.I16(v);
  w.I16(r.PlotCopyRes);
  w.I16(r.IntegralCutEveryNSteps);
  w.I16(r.AutoSaveMinutes);
  w.I16(r.ExtraIF);
  w.I16(r.ConditionNumberMaxExp);
  w.I16(r.KeyVarColorNo);
  w.I16(r.KeyVarStyleNo);
  w.I16(r.ReservedCount);
  w.Extended(r.IntegralFixedStep);
  for (int32_t v : r.TabWidth) w.I32(v);
  for (int16_t v : r.Sounds) w.I16(v);
  for (double v : r.ExtraE) w.Extended(v);
}

bool ReadFormatInfo(ByteReader& rd, FormatInfoRec& r) {
  if (rd.remaining() < static_cast<size_t>(kFormatInfoRecSize)) {
    rd.Fail();
    return false;
  }
  FormatInfoRec t;
  t.HiliteTable = rd.U8();
  t.HiliteComments = rd.U8();
  t.BoldFunctions = rd.U8();
  t.SameCase = rd.Bool();
  t.PrintExactly = rd.U8();
  t.AllowEqual = rd.Bool();
  t.BoldKeywords = rd.U8();
  t.HideSolution = rd.Bool();
  t.PFontNo = rd.I16();
  t.PFontSizeNo = rd.I16();
  t.LineSpaceInd = rd.I16();
  t.UseArrayWindow = rd.Bool();
  t.ShowLocal = rd.Bool();
  t.ShowSum = rd.Bool();
  t.ShowSubscripts = rd.Bool();
  t.RichardsonExtrap = rd.Bool();
  t.ShowWarnings = rd.Bool();
  t.WordWrap = rd.Bool();
  t.ShowLineBreaks = rd.Bool();
  t.PrintIndentEquations = rd.Bool();
  t.DoAutoSetUnits = rd.Bool();
  t.DoThousandsSeparator = rd.Bool();
  t.SFontNo = rd.I16();
  t.SFontSizeNo = rd.I16();
  t.TabWidthUnit = rd.U8();
  t.PlotWidthUnit = rd.U8();
  t.NFileList = rd.I16();
  t.PlotWidth = rd.I16();
  t.PlotHeight = rd.I16();
  t.PlotLeft = rd.I16();
  t.PlotTop = rd.I16();
  for (auto& v : t.AxisColorNo) v = rd.I16();
  for (auto& v : t.AxisStyleNo) v = rd.I16();
  for (auto& v : t.AxisFontNo) v = rd.I16();
  for (auto& v : t.AxisSizeNo) v = rd.I16();
  t.BorderColorNo = rd.I16();
  t.BorderPenThick = rd.Bool();
  t.GridLineNo = rd.I16();
  t.GridLineColorNo = rd.I16();
  t.MajorTickSize = rd.I16();
  t.MinorTickSize = rd.I16();
  t.IntegralMinStep = rd.Extended();
  t.IntegralMaxStep = rd.Extended();
  t.IntegralHalve = rd.Extended();
  t.IntegralDouble = rd.Extended();
  for (auto& v : t.CommentColorNo) v = rd.I16();
  for (auto& v : t.CommentStyleNo) v = rd.I16();
  for (auto& v : t.PrintCommentStyleNo) v = rd.I16();
  for (auto& v : t.HiliteTableColorNo) v = rd.I16();
  for (auto& v : t.HiliteTableStyleNo) v = rd.I16();
  t.PrintColor = rd.Bool();
  t.HideSpeedbar = rd.Bool();
  t.doComplex = rd.Bool();
  t.Usingj = rd.Bool();
  t.ReservedFlag = rd.Bool();
  t.CopyPlotInColor = rd.Bool();
  t.doBitmapPlotCopy = rd.U8();
  t.doPlotCopyPrompt = rd.Bool();
  t.AutoCheckUnits = rd.Bool();
  t.DontEnhanceConvergence = rd.Bool();
  for (auto& v : t.PrintHiliteTable) v = rd.I16();
  t.PlotCopyRes = rd.I16();
  t.IntegralCutEveryNSteps = rd.I16();
  t.AutoSaveMinutes = rd.I16();
  t.ExtraIF = rd.I16();
  t.ConditionNumberMaxExp = rd.I16();
  t.KeyVarColorNo = rd.I16();
  t.KeyVarStyleNo = rd.I16();
  t.ReservedCount = rd.I16();
  t.IntegralFixedStep = rd.Extended();
  for (auto& v : t.TabWidth) v = rd.I32();
  for (auto& v : t.Sounds) v = rd.I16();
  for (auto& v : t.ExtraE) v = rd.Extended();
  if (!rd.ok()) return false;
  r = t;
  return true;
}

void WriteStopCriteria(ByteWriter& w, const StopCriteriaRec& r) {
  w.Extended(r.ResidTol);
  w.Extended(r.VarChangeTol);
  w.I16(r.Iterations);
  w.I16(r.logMaxConditionNumber);
  w.I32(r.Time);
}

bool ReadStopCriteria(ByteReader& rd, StopCriteriaRec& r) {
  StopCriteriaRec t;
  t.ResidTol = rd.Extended();
  t.VarChangeTol = rd.Extended();
  t.Iterations = rd.I16();
  t.logMaxConditionNumber = rd.I16();
  t.Time = rd.I32();
  if (!rd.ok()) return false;
  r = t;
  return true;
}

void WriteUnitInfo(ByteWriter& w, const UnitInfoRec& r) {
  w.U8(static_cast<uint8_t>(r.Units));
  w.U8(static_cast<uint8_t>(r.Specific));
  w.U8(static_cast<uint8_t>(r.TUnits));
  w.U8(static_cast<uint8_t>(r.PUnits));
  w.U8(static_cast<uint8_t>(r.Trig));
  w.U8(static_cast<uint8_t>(r.EUnits));
  w.Extended(r.RDConv);
  w.Bytes(r.ExtraU.data(), r.ExtraU.size());
}

bool ReadUnitInfo(ByteReader& rd, UnitInfoRec& r) {
  UnitInfoRec t;
  uint8_t b[6];
  for (auto& x : b) x = rd.U8();
  t.RDConv = rd.Extended();
  rd.Bytes(t.ExtraU.data(), t.ExtraU.size());
  if (!rd.ok()) return false;
  // Enumerations out of range mark a damaged record.
  if (b[0] > 1 || b[1] > 1 || b[2] > 1 || b[3] > 3 || b[4] > 1 || b[5] > 1) {
    rd.Fail();
    return false;
  }
  t.Units = static_cast<UnitType>(b[0]);
  t.Specific = static_cast<SpecificType>(b[1]);
  t.TUnits = static_cast<TUnitType>(b[2]);
  t.PUnits = static_cast<PUnitType>(b[3]);
  t.Trig = static_cast<TrigType>(b[4]);
  t.EUnits = static_cast<EnergyType>(b[5]);
  r = t;
  return true;
}

void WriteDefaultVarInfo(ByteWriter& w, const DefaultVarInfoRec& r) {
  w.Extended(r.Guess);
  w.Extended(r.Lower);
  w.Extended(r.Upper);
  w.U8(r.DisplayF.Style);
  w.I16(r.DisplayF.Digits);
  w.ShortString(r.Units, kMaxNameLength);
}

bool ReadDefaultVarInfo(ByteReader& rd, DefaultVarInfoRec& r) {
  DefaultVarInfoRec t;
  t.Guess = rd.Extended();
  t.Lower = rd.Extended();
  t.Upper = rd.Extended();
  t.DisplayF.Style = rd.U8();
  t.DisplayF.Digits = rd.I16();
  t.Units = rd.ShortString(kMaxNameLength);
  if (!rd.ok()) return false;
  r = t;
  return true;
}

void WriteDefaultVarArray(ByteWriter& w, const DefaultVarArray& a) {
  for (const auto& r : a) WriteDefaultVarInfo(w, r);
}

bool ReadDefaultVarArray(ByteReader& rd, DefaultVarArray& a) {
  DefaultVarArray t;
  for (auto& r : t) {
    if (!ReadDefaultVarInfo(rd, r)) return false;
  }
  a = t;
  return true;
}

// ---------------------------------------------------------------------------
// Field-by-field combination.

namespace {

template <class Rec>
Rec MergeStored(const Rec& base, const Rec& mine, const Rec& other, void (*write)(ByteWriter&, const Rec&),
                bool (*read)(ByteReader&, Rec&)) {
  std::vector<size_t> ends;
  ByteWriter m;
  m.MarkItemEnds(&ends);
  write(m, mine);
  m.MarkItemEnds(nullptr);
  ByteWriter b, o;
  write(b, base);
  write(o, other);
  const std::vector<uint8_t>&mb = m.data(), &bb = b.data();
  std::vector<uint8_t> out = o.data();
  if (mb.size() != bb.size() || mb.size() != out.size()) return mine;
  size_t from = 0;
  for (size_t to : ends) {
    if (to <= from || to > out.size()) continue;
    if (!std::equal(mb.begin() + from, mb.begin() + to, bb.begin() + from))
      std::copy(mb.begin() + from, mb.begin() + to, out.begin() + from);
    from = to;
  }
  Rec r = other;
  ByteReader rd(out.data(), out.size());
  return read(rd, r) ? r : mine;
}

}  // namespace

FormatInfoRec MergeChangedFields(const FormatInfoRec& base, const FormatInfoRec& mine, const FormatInfoRec& other) {
  return MergeStored(base, mine, other, WriteFormatInfo, ReadFormatInfo);
}
StopCriteriaRec MergeChangedFields(const StopCriteriaRec& base, const StopCriteriaRec& mine,
                                   const StopCriteriaRec& other) {
  return MergeStored(base, mine, other, WriteStopCriteria, ReadStopCriteria);
}
UnitInfoRec MergeChangedFields(const UnitInfoRec& base, const UnitInfoRec& mine, const UnitInfoRec& other) {
  return MergeStored(base, mine, other, WriteUnitInfo, ReadUnitInfo);
}
DefaultVarArray MergeChangedFields(const DefaultVarArray& base, const DefaultVarArray& mine,
                                   const DefaultVarArray& other) {
  return MergeStored(base, mine, other, WriteDefaultVarArray, ReadDefaultVarArray);
}

}  // namespace zor
