// The option records of a document and the user's defaults: display, editor,
// printing, plot and integration options (FormatInfoRec), the solver's stop
// criteria (StopCriteriaRec), the unit system (UnitInfoRec) and the default
// variable information by first letter (DefaultVarArray).
//
// Each record exists twice: the record in effect, the open document's, saved with it and set by its macros and
// directives, and the record of defaults, the user's (for the default variable information UserDefaultVarInfo,
// core/prefs.h), written only by the user's own acts (Preferences, Default Info, loading or storing preferences),
// held by ZOR.PRF, and copied whole into every record in effect whenever a document is opened or emptied.
//
// In memory the records are ordinary structs; on disk they are packed
// little-endian records of fixed size. The codecs below write and read them
// field by field at the stored offsets (the k...Size constants).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model.h"  // DecForm
#include "core/values.h"

namespace zor {

class ByteReader;
class ByteWriter;

// ---------------------------------------------------------------------------
// Stored sizes of the packed records.
inline constexpr int kFormatInfoRecSize = 254;
inline constexpr int kStopCriteriaRecSize = 28;
inline constexpr int kUnitInfoRecSize = 32;
inline constexpr int kDefaultVarInfoRecSize = 64;
inline constexpr int kDefaultVarLetters = 26;  // A..Z
inline constexpr int kDefaultVarArraySize = kDefaultVarInfoRecSize * kDefaultVarLetters;  // 1664

// ---------------------------------------------------------------------------
// Solver stop criteria (28 bytes stored).
struct StopCriteriaRec {
  double ResidTol = 1e-6;          // stop when the relative residuals are below this
  double VarChangeTol = 1e-9;      // stop when the change in the variables is below this
  int16_t Iterations = 250;        // stop after this many iterations
  int16_t logMaxConditionNumber = 12;  // log10 of the largest condition number accepted
  int32_t Time = 3600;             // stop after this many seconds of elapsed time
  bool operator==(const StopCriteriaRec&) const = default;
};

// The stop criteria in effect (the open document's) and the user's defaults.
StopCriteriaRec& StopCriteria();
StopCriteriaRec& DefaultStopCriteria();

// ---------------------------------------------------------------------------
// Unit system (32 bytes stored).
enum class UnitType : uint8_t { SI = 0, Eng = 1 };
enum class SpecificType : uint8_t { Mass = 0, Molar = 1 };
enum class TUnitType : uint8_t { CF = 0, KR = 1 };  // Celsius/Fahrenheit or Kelvin/Rankine
enum class PUnitType : uint8_t { kP = 0, baratm = 1, Pa = 2, MPa = 3 };
enum class TrigType : uint8_t { Degrees = 0, Radians = 1 };
enum class EnergyType : uint8_t { Joule = 0, kJoule = 1 };

inline constexpr double kDegreesToRadians = 0.017453293;

struct UnitInfoRec {
  UnitType Units = UnitType::SI;
  SpecificType Specific = SpecificType::Mass;
  TUnitType TUnits = TUnitType::CF;
  PUnitType PUnits = PUnitType::kP;
  TrigType Trig = TrigType::Degrees;
  EnergyType EUnits = EnergyType::kJoule;
  // Factor from the angle unit to radians; whoever changes Trig sets it.
  double RDConv = kDegreesToRadians;
  std::array<uint8_t, 16> ExtraU{};  // spare, stored and read back unchanged
  bool operator==(const UnitInfoRec&) const = default;
};

UnitInfoRec& UnitInfo();
UnitInfoRec& DefaultUnitInfo();

// ---------------------------------------------------------------------------
// Display, editor, printing, plot, integration and sound options (254 bytes).
struct FormatInfoRec {
  uint8_t HiliteTable = 1;
  uint8_t HiliteComments = 0;   // set: the Equations editor writes in blue
  uint8_t BoldFunctions = 0;    // function names: 0 as typed, 1 lower, 2 upper case
  bool SameCase = false;
  uint8_t PrintExactly = 4;     // 4 as on screen, 3 with this record's printer settings
  bool AllowEqual = true;
  uint8_t BoldKeywords = 0;     // keywords: 0 as typed, 1 lower, 2 upper case
  bool HideSolution = true;
  int16_t PFontNo = 1;
  int16_t PFontSizeNo = 2;
  int16_t LineSpaceInd = 0;     // 0 single, 1 one and a half, 2 double
  bool UseArrayWindow = true;
  bool ShowLocal = true;
  bool ShowSum = false;
  bool ShowSubscripts = true;
  bool RichardsonExtrap = false;
  bool ShowWarnings = true;
  bool WordWrap = true;
  bool ShowLineBreaks = true;
  bool PrintIndentEquations = false;
  bool DoAutoSetUnits = true;
  bool DoThousandsSeparator = false;
  int16_t SFontNo = 0;
  int16_t SFontSizeNo = 0;
  uint8_t TabWidthUnit = 0;     // 1 centimetres, otherwise inches
  uint8_t PlotWidthUnit = 0;
  int16_t NFileList = 8;
  int16_t PlotWidth = 535;
  int16_t PlotHeight = 356;
  int16_t PlotLeft = 120;
  int16_t PlotTop = 50;
  std::array<int16_t, 4> AxisColorNo{0, 0, 0, 0};
  std::array<int16_t, 4> AxisStyleNo{0, 0, 0, 0};
  std::array<int16_t, 4> AxisFontNo{0, 0, 0, 0};
  std::array<int16_t, 4> AxisSizeNo{18, 18, 18, 18};
  int16_t BorderColorNo = 0;
  bool BorderPenThick = false;
  int16_t GridLineNo = -1;      // negative: no grid lines
  int16_t GridLineColorNo = 9;
  int16_t MajorTickSize = 5;
  int16_t MinorTickSize = 3;
  double IntegralMinStep = 0.0005;
  double IntegralMaxStep = 0.02;
  double IntegralHalve = 0.001;     // relative error above which the step is reduced
  double IntegralDouble = 0.00001;  // relative error below which the step is increased
  std::array<int16_t, 2> CommentColorNo{1, 2};
  std::array<int16_t, 2> CommentStyleNo{0, 0};
  std::array<int16_t, 2> PrintCommentStyleNo{2, 1};
  std::array<int16_t, 2> HiliteTableColorNo{0, 1};
  std::array<int16_t, 2> HiliteTableStyleNo{0, 0};
  bool PrintColor = true;
  bool HideSpeedbar = false;
  bool doComplex = false;
  bool Usingj = true;
  bool ReservedFlag = false;    // stored and read back unchanged
  bool CopyPlotInColor = true;
  uint8_t doBitmapPlotCopy = 2;
  bool doPlotCopyPrompt = false;
  bool AutoCheckUnits = true;
  bool DontEnhanceConvergence = false;
  std::array<int16_t, 2> PrintHiliteTable{0, 2};
  int16_t PlotCopyRes = 0;
  int16_t IntegralCutEveryNSteps = -1;  // negative: not set
  int16_t AutoSaveMinutes = 0;          // 0: off
  int16_t ExtraIF = 0;
  int16_t ConditionNumberMaxExp = 12;
  int16_t KeyVarColorNo = 5;
  int16_t KeyVarStyleNo = 1;
  int16_t ReservedCount = 0;            // stored and read back unchanged
  double IntegralFixedStep = -0.004;    // negative: the step is not fixed
  std::array<int32_t, 5> TabWidth{1890, 28760, 0, 0, 0};  // hundredths of a pixel; 0 ends
  // Sound numbers of the events Error, Warning, Information, Completed, Unexpected.
  std::array<int16_t, 5> Sounds{9, 4, 11, 12, 3};
  std::array<double, 4> ExtraE{0, 0, 0, 0};
  bool operator==(const FormatInfoRec&) const = default;
};

FormatInfoRec& FormatInfo();
FormatInfoRec& DefaultFormatInfo();

// ---------------------------------------------------------------------------
// Default guess, limits, display format and units of a new variable, by the
// first letter of its name (64 bytes stored).
struct DefaultVarInfoRec {
  double Guess = 1.0;
  double Lower = kOpenLower;
  double Upper = kOpenUpper;
  DecForm DisplayF{3, 3};  // automatic style, 3 digits; stored as style byte + SmallInt digits
  std::string Units;       // at most 30 characters
  bool operator==(const DefaultVarInfoRec&) const = default;
};
using DefaultVarArray = std::array<DefaultVarInfoRec, kDefaultVarLetters>;

// The default variable information in effect: the open document's (26 entries, A..Z).
DefaultVarArray& DefaultVarInfo();
// Entry of the first letter of a name (A..Z, any case); names that do not
// start with a letter use entry A.
DefaultVarInfoRec& DefaultVarInfoFor(std::string_view name);
// Fills the array with the start-up values: guess 1, open limits, the default
// display format, no units.
void ResetDefaultVarInfo(DefaultVarArray& a);

// ---------------------------------------------------------------------------
// Factory defaults: writes the factory values into the three default records
// and copies each default record into its record in effect. HiliteComments,
// ReservedFlag, ReservedCount and ExtraU keep the values they had; RDConv is
// set to match Trig (Degrees).
void SetFactoryDefaults();
// Copies every default record, the user's default variable information too, whole into its record in effect.
void CopyDefaultsToInEffect();

// ---------------------------------------------------------------------------
// Packed little-endian codecs. Writers append exactly the record size; readers
// consume exactly the record size and return false (with the reader's error
// set) when the bytes run out. Values are not range-checked here beyond what
// the stored types imply; enumerations out of range are refused.
void WriteFormatInfo(ByteWriter& w, const FormatInfoRec& r);
bool ReadFormatInfo(ByteReader& rd, FormatInfoRec& r);
void WriteStopCriteria(ByteWriter& w, const StopCriteriaRec& r);
bool ReadStopCriteria(ByteReader& rd, StopCriteriaRec& r);
void WriteUnitInfo(ByteWriter& w, const UnitInfoRec& r);
bool ReadUnitInfo(ByteReader& rd, UnitInfoRec& r);
void WriteDefaultVarInfo(ByteWriter& w, const DefaultVarInfoRec& r);
bool ReadDefaultVarInfo(ByteReader& rd, DefaultVarInfoRec& r);
void WriteDefaultVarArray(ByteWriter& w, const DefaultVarArray& a);
bool ReadDefaultVarArray(ByteReader& rd, DefaultVarArray& a);

// Combines two changes of one record field by field: each field of `mine`
// that differs from `base` (the value mine started from), else the field of
// `other`. A field is an item of the stored form (a number, a flag, one entry
// of an array, a whole text), so a combined record holds no half of a value.
FormatInfoRec MergeChangedFields(const FormatInfoRec& base, const FormatInfoRec& mine, const FormatInfoRec& other);
StopCriteriaRec MergeChangedFields(const StopCriteriaRec& base, const StopCriteriaRec& mine,
                                   const StopCriteriaRec& other);
UnitInfoRec MergeChangedFields(const UnitInfoRec& base, const UnitInfoRec& mine, const UnitInfoRec& other);
DefaultVarArray MergeChangedFields(const DefaultVarArray& base, const DefaultVarArray& mine,
                                   const DefaultVarArray& other);

}  // namespace zor
