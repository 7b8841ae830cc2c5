// The records of a plot as the document stores them: one curve (524 bytes),
// one text item (408), the settings of a tab (1160) and one drawn object (165,
// shared with the Diagram's graphic objects). Each is a plain C++ type with a
// field-by-field little-endian codec. Slots that held run-time pointers are
// written 0 and ignored when read, except the two uncertainty presence slots
// of a curve, which are written 1 when the arrays exist. Short strings are
// written with zero-filled tails whatever the file held after the text.
//
// Texts are UTF-8 in memory and code page 1252 in the file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zor {

inline constexpr int kPlotCurveRecSize = 524;
inline constexpr int kPlotTextRecSize = 408;
inline constexpr int kPlotTextOldRecSize = 152;
inline constexpr int kPlotSettingsRecSize = 1160;
inline constexpr int kPlotSettingsOldRecSize = 423;
inline constexpr int kPlotObjectRecSize = 165;
inline constexpr int kPlotObjectOldRecSize = 115;
inline constexpr int kPolylinePointBytes = 4000;  // 500 points of two int32
// Longest curve a record can describe (NPts is a 16-bit count).
inline constexpr int kMaxPlotPoints = 32767;

struct SmallRect {
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const SmallRect&) const = default;
};

struct PlotPoint32 {
  int32_t X = 0, Y = 0;
  bool operator==(const PlotPoint32&) const = default;
};

enum class PlotKind : uint8_t {
  Both = 0, Lines, Symbols, Bars, ContourPlot, BandedPlot, Plot3D, Constructing, PolarPlot
};

enum class PlotObjectKind : uint8_t {
  Line = 0, Box, Circle, Meta, TextSeparator, RichText, Null, CheckBox, RadioGroup, PolyLine, PolyBox, Group
};

// One curve (PlotInfoRec). Arrays of two are indexed 0 for X and 1 for Y.
struct PlotCurve {
  int16_t NPts = 0;
  uint8_t PlotType = 0;  // PlotKind
  uint8_t DoSpline = 0;
  std::array<uint8_t, 2> LogLinear{};
  std::array<bool, 2> GridLines{};
  std::array<double, 2> MinV{}, MaxV{};
  int16_t FirstRun = 0, LastRun = 0;
  std::array<int16_t, 2> AxisVar{}, MajorTicks{};
  std::array<std::string, 2> AxisName;
  double ConstValue = 0;  // stored as a 6-byte real
  uint8_t CanSmooth = 0;
  std::array<uint8_t, 2> Ticksat239{};
  std::array<bool, 2> DoUncertainty{};
  int16_t TableNo = 0, YScale = 0, PlotNo = 0;
  std::array<int16_t, 2> PlotDigits{};
  std::array<uint8_t, 2> Style{};
  std::array<int16_t, 2> MinorTicks{};
  int16_t SymbolSize = 0, SymbolShowEvery = 0, LineNo = 0, SymbolNo = 0, ColorNo = 0;
  bool HotWire = false;
  std::array<uint8_t, 4> ZeroLine{};
  int32_t PlotTableID = 0;
  bool PlotAllRowsinTable = false;
  bool IdenticalUpperandLowerUncertainty = false;
  int16_t BarOffset = 0;
  std::array<uint8_t, 12> ExtraB{};
  int16_t XScale = 0, ContourVarNo = 0;
  std::array<double, 2> Interval{};
  int16_t ContourColorVarNo = 0, AnimateOrder = 0;
  std::array<int16_t, 4> ErrorBarButtonNo{};
  std::array<int16_t, 4> ErrorBarTableNo{}, ErrorBarColumnNo{};
  std::string ContourVarAxisName, ContourColorVarName;
  std::array<double, 4> UncertValueConst{};
  std::array<int16_t, 4> ErrorBarTableIDNo{};
  std::array<std::string, 2> AxisUnits;

  // The data: X and Y, NPts values each; uncertainties per axis, present or not.
  std::vector<double> X, Y;
  std::array<std::optional<std::vector<double>>, 2> Uncertainty, MUncertainty;
  // Run time only: the name of the table the curve was last refreshed from.
  std::string FormerTableName;

  bool operator==(const PlotCurve&) const = default;
};

// One text item (PlotTextRec). theText80 is not kept: the writer makes it
// from the text.
struct PlotText {
  SmallRect theRect, myCopyRect;
  int16_t LegendPlotNo = 0, ColorNo = 0, SizeNo = 0, FontNo = 0;
  float MarkIt = 0;
  int16_t StyleNo = 0;
  bool Opaque = false, Box = false;
  uint8_t Orientation = 0;
  int16_t Angle = 0;
  bool Selected = false, AlignB = false, isAppend = false, isPolarLabel = false, PolarMoved = false;
  std::array<uint8_t, 2> ExtraBPT{};
  bool ShowVarName = false, ShowVarUnits = false, AutoVarUpdate = false;
  int16_t VarNo = 0, IsAxisTitle = 0, HoldWidth = 0, AnimateOrder = 0, PointNo = 0;
  std::array<uint8_t, 8> ExtraI{};
  int16_t PointOffsetX = 0, PointOffsetY = 0;
  std::string theText;

  bool operator==(const PlotText&) const = default;
};

// The settings of one tab (PlotWInfoRec). Arrays of four are by axis
// position: 0 upper X, 1 lower X, 2 left Y, 3 right Y.
struct PlotSettings {
  SmallRect PlotClipRect;
  int16_t XDotsinInch = 0, YDotsinInch = 0, SubstanceNo = 0;
  std::array<bool, 4> AutoAxisScaling{};
  int16_t PlotWindowBackgroundColor = 0;
  std::array<int16_t, 4> AxisColorNo{}, AxisStyleNo{}, AxisFontNo{}, AxisSizeNo{};
  int16_t BorderColorNo = 0;
  bool BorderPenThick = false;
  int16_t TickWidth = 0, MajorTickSize = 0, MinorTickSize = 0, GridLineNo = 0, GridLineColorNo = 0;
  int16_t ToolBar_Left = 0, ToolBar_Top = 0;
  uint8_t UnitSettings = 0;
  bool ShowDescriptionHint = false, PrintDescription = false, UnUsed = false;
  bool BandedLegend = false, ShowToolBar = false, PrintSelected = false, HoldPrintSelected = false;
  std::string Description;
  int32_t ID = 0;
  std::array<uint8_t, 10> ExtraB{};  // a 3-D tab's view switches in 0..7
  bool SidebySideBars = false;
  std::array<bool, 4> ReverseScale{};
  uint8_t Animate = 0;
  int16_t PlotWindowHeight = 0, PlotWindowWidth = 0;
  std::array<int16_t, 4> ShiftAxis{};
  std::array<int32_t, 7> ExtraInt{};  // a 3-D tab's track bars in 0..5
  std::array<int16_t, 4> ScaleAxisBy{}, Angle{};
  int16_t AnimateInterval = 0, AnimatePanelLeft = 0, AnimatePanelTop = 0;
  uint32_t TabColor = 0;
  std::array<int16_t, 12> MinMaxVarNo{};
  std::string UserCaption;
  std::array<int32_t, 24> XXInts{};
  std::array<bool, 24> XXBools{};
  std::string XXStr1, XXStr2;

  bool operator==(const PlotSettings&) const = default;
};

// One drawn object (PlotObjectRec), with the data that follows it in a file:
// the point block of a polyline and the picture stream of a picture.
struct PlotObject {
  uint8_t ObjectType = 0;  // PlotObjectKind
  int16_t LineNo = 0, oldColorNo = 0;
  SmallRect theRect;
  uint32_t LineColor = 0, FillColor = 0;
  int16_t LineColorVarNo = 0, FillColorVarNo = 0, Angle = 0, AngleVarNo = 0, NPts = 0, SelectedPt = 0;
  int16_t LineVarNo = 0, TransparentVarNo = 0;
  bool FlipHoriz = false, FlipVert = false;
  std::array<int16_t, 4> ExtraPORSI{};
  int16_t DiagPlotWindowNo = 0;
  uint8_t ArrowHead = 0;
  bool Selected = false, Locked = false, SingleArrow = false;
  int16_t WindowNo = 0, Curvature = 0, AlignID = 0, FillStyleVarNo = 0, FillStyleNo = 0;
  SmallRect myCopyRect;
  bool NormalizeH = false, NormalizeV = false, isTransparent = false, AutoSizeRTF = false, AnimateSkip = false;
  int16_t HideVarNo = 0;
  bool Hide = false;
  std::array<int16_t, 4> VarNo{};
  int16_t AnimateOrder = 0;
  bool IsZoomPlotObj = false, Smooth = false;
  float AspectRatio = 0;
  bool HasMembers = false;  // the GroupList slot: member data follows (Diagram lists only)
  int32_t aMetaSize = 0;
  std::array<PlotPoint32, 5> RotatedRect{};
  bool HoldLocked = false, HoldHidden = false;

  std::vector<uint8_t> Points;   // a polyline's point block, kPolylinePointBytes when present
  std::vector<uint8_t> Picture;  // a picture's stream

  bool operator==(const PlotObject&) const = default;
};

// Record codecs. Decoders read `n` stored bytes (a shorter, older record is
// taken as zero-filled beyond n); encoders give the full record, which an older
// layout cuts to its length.
PlotCurve DecodePlotCurve(const uint8_t* p, size_t n);
std::vector<uint8_t> EncodePlotCurve(const PlotCurve& c);
// The presence slots of the stored record (Uncertainty, MUncertainty).
struct CurvePresence {
  std::array<bool, 2> Uncertainty{}, MUncertainty{};
};
CurvePresence DecodeCurvePresence(const uint8_t* p, size_t n);

PlotText DecodePlotText(const uint8_t* p, size_t n, std::string* text80 = nullptr);
// theText80 is the given text (cut to 80 bytes of code page 1252).
std::vector<uint8_t> EncodePlotText(const PlotText& t, const std::string& text80);

PlotSettings DecodePlotSettings(const uint8_t* p, size_t n);
std::vector<uint8_t> EncodePlotSettings(const PlotSettings& s);

PlotObject DecodePlotObject(const uint8_t* p, size_t n);
std::vector<uint8_t> EncodePlotObject(const PlotObject& o);

// The 6-byte real of old records, exact both ways for every value it holds.
double Real48Value(const uint8_t* b);
std::array<uint8_t, 6> Real48Bytes(double v);

}  // namespace zor
