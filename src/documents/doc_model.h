// Everything a document file carries, as one value: the Equations text and the
// directives that travel inside it, the option records, the variables of Main
// and of the subprograms, the min/max options block, the window placement,
// the uncertainty settings, the custom colours, the routine parameter
// information, the string values and the variable-information lists, and the
// sections whose models live in other subsystems (tables, plots, the Diagram,
// its objects), which are kept as the exact bytes of their stored form so that
// no document loses anything.
//
// A reader fills a fresh DocumentData and the open document is changed only
// when the whole file was read (CommitDocument); a writer captures the open
// document into a DocumentData (CaptureDocument) and encodes it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/startup.h"
#include "core/window_slots.h"
#include "documents/section_codec.h"
#include "tables/table_model.h"

namespace zor {

// Version text of the document format this program writes, and the version
// text of the backward-compatible save.
inline constexpr const char* kDocumentProgramVersion = kProgramVersion;
inline constexpr const char* kOldFormatVersion = "9.369";
// A version text read as a number, plus 0.0001 (every version gate compares such
// numbers, so a gate of 9.37 admits a file whose version text is 9.370).
double VersionNumberOf(const std::string& text);
double ProgramDocumentVersion();  // 9.457 + 0.0001
inline constexpr double kOldFormatNumber = 9.369;  // DocumentVersion of the old-format save

// Stored record sizes.
inline constexpr int kVariableRecSize = 338;
inline constexpr int kOldVariableRecSize = 122;
inline constexpr int kOptionsBlockSize = 512;
inline constexpr int kOldOptionsBlockSize = 43;
inline constexpr int kWindowPlacementRecSize = 19;
inline constexpr int kBlockHeadSize = 133;
inline constexpr int kParRecSize = 296;
inline constexpr int kOldParRecSize = 170;
inline constexpr int kUncertaintySlots = 200;

// One window's placement (19 bytes stored), kept as data for the windows.
struct WindowPlacementRec {
  int16_t Left = 20, Top = 20, Right = 40, Bottom = 40;
  bool Shown = false;
  int16_t A = 0, B = 0;
  int16_t Stack = 0;  // stacking position, 1 front; 0 not shown
  int16_t C = 0, D = 0;
  bool operator==(const WindowPlacementRec&) const = default;
};

struct WindowPlacementData {
  std::vector<WindowPlacementRec> Slots;  // slot 1 first; at most 12 kept
  int16_t ActiveWindow = 1;               // negative: maximised
  bool operator==(const WindowPlacementData&) const = default;
};

// Settings of the uncertainty dialog (arrays of 201 entries in memory; the
// file holds m + 1 of them, and 31 extended slots).
struct UncertaintySettingsRec {
  uint8_t Flag1 = 0, Flag2 = 0;
  int32_t CalculatedCount = 0, MeasuredCount = 0, Value1 = 0, Value2 = 0;
  std::array<int32_t, 201> Measured;
  std::array<double, 201> Uncertainties{};
  std::array<int16_t, 201> MeasuredSources{};
  std::array<int16_t, 201> Calculated{};
  std::array<uint8_t, 201> Flags{};
  UncertaintySettingsRec() { Measured.fill(-1); }
  bool operator==(const UncertaintySettingsRec&) const = default;
};

// A block of the subprogram section: its 133-byte head as stored (Name at 0,
// HasColon at 33, AppendtoMain at 34; the rest kept as it stands) and its
// variables.
struct SubprogramData {
  std::string Name;
  std::array<uint8_t, kBlockHeadSize> Head{};
  std::vector<VariableRec> Variables;
};

// Variable-information equation list of one block (section 21).
struct VarInfoListData {
  int32_t LineCount = 0;
  std::string BlockName;  // upper case
  std::string Text;       // lines separated by CR LF, no terminating zero
  bool operator==(const VarInfoListData&) const = default;
};

// The tables of the four kinds (1 Parametric, 2 Lookup, 3 Arrays, 4 Integral),
// index kind - 1, with the 1-based position of each kind's current table.
struct TablesData {
  std::array<std::vector<std::shared_ptr<const TableRec>>, 4> Lists;
  std::array<int32_t, 4> Current{1, 1, 1, 1};
  bool Empty() const {
    for (const auto& l : Lists)
      if (!l.empty()) return false;
    return true;
  }
};

// The sections kept as stored bytes, with the version whose layout they have
// (see section_codec.h). A section without bytes is written in its empty form.
struct OpaqueSections {
  double FormatVersion = 0;  // 0: none held (the empty forms are written)
  bool HasModeChar = true;   // the file's header carried a mode character
  std::vector<uint8_t> Plots;
  std::vector<uint8_t> Diagram;
  std::vector<uint8_t> StringList;
  std::vector<uint8_t> DiagramObjects;
  bool Empty() const { return FormatVersion == 0; }
  std::vector<uint8_t>& Bytes(DocumentSection s) {
    switch (s) {
      case DocumentSection::Plots: return Plots;
      case DocumentSection::Diagram: return Diagram;
      case DocumentSection::StringList: return StringList;
      case DocumentSection::DiagramObjects: break;
    }
    return DiagramObjects;
  }
  bool operator==(const OpaqueSections&) const = default;
};

struct DocumentData {
  // Header.
  bool Complex = false, Usingj = false;
  char FileDecimalSeparator = '.';
  // Equations text as the editor holds it (UTF-8), without the directives.
  std::string Equations;
  // Highlights on the Equations text (byte positions of Equations).
  std::vector<TextHighlight> Highlights;
  // Directives that travel inside the text.
  std::string Password;                    // {$PW$ }: protection; never shown or logged
  std::string WorkingFolder;               // {$WD$ }: kept as data only, never applied
  std::vector<std::string> NoUnitCheck;    // {$NC$ }: equations exempt from unit checking

  UnitInfoRec Units;
  StopCriteriaRec Stop;
  DefaultVarArray DefaultVars;
  std::vector<VariableRec> MainVariables;
  TablesData Tables;
  OpaqueSections Opaque;
  std::array<uint8_t, kOptionsBlockSize> OptionsBlock{};
  WindowPlacementData Windows;
  std::vector<SubprogramData> Subprograms;
  UncertaintySettingsRec Uncertainty;
  // $INTEGRALAUTOSTEP settings; they travel in spare slots of the uncertainty section.
  IntegralStepSettingsRec Integral;
  std::vector<std::string> CustomColors;  // "ColorA=FFFFFF" ...
  std::vector<std::array<uint8_t, kParRecSize>> RoutineParameters;
  bool HasStringValues = false;
  std::vector<std::string> StringValues;  // one line per Main variable
  std::vector<VarInfoListData> VarInfoLists;
  // The file's version number (set by the reader).
  double Version = 0;
  // A text document carries no settings: it takes the user's defaults as they
  // stand once the previous document has ended (TakeDefaultSettings).
  bool TakesDefaultSettings = false;
  // Something read cannot be written back: the reader stopped before the end
  // of the sections at the user's request, or a Diagram of a layout older than
  // the backward-compatible one was left out. A save would drop it.
  bool Incomplete = false;
};

// ---- Document state owned by this subsystem (the engine half) ----

// The open document's records that no other subsystem holds yet.
struct OpenDocumentState {
  std::string FileName;  // (whether it is saved: core/document_state.h)
  double DocumentVersion = 0;  // 0 until the first read, write or reset
  std::string Password;
  std::string WorkingFolder;
  // (the no-unit-check list is the compiler's: NoUnitCheckList, equations/directives.h)
  std::array<uint8_t, kOptionsBlockSize> OptionsBlock{};
  WindowPlacementData Windows;
  UncertaintySettingsRec Uncertainty;
  std::vector<std::string> CustomColors;
  bool HasStringValues = false;
  std::vector<std::string> StringValues;
  // Stored heads of the subprogram blocks read, by upper-case block name.
  std::vector<std::pair<std::string, std::array<uint8_t, kBlockHeadSize>>> SubprogramHeads;
  OpaqueSections Opaque;
  bool Incomplete = false;
  int LastActiveWindow = 1;
  char FileDecimalSeparator = '.';
  // A text file and the parts of the document it leaves out that the user
  // agreed to lose in a save there: the next save of the same asks no more.
  std::string TextFormAgreed;
};
OpenDocumentState& OpenDocument();

// The open document's Equations password is checked against; never logged.
const std::string& EquationsPassword();

// Default min/max options block (the values New restores).
std::array<uint8_t, kOptionsBlockSize> DefaultOptionsBlock();
// The 16 default custom colours ("ColorA=FFFFFF" .. "ColorP=FFFFFF").
std::vector<std::string> DefaultCustomColors();

// Open document (engine state) -> DocumentData.
DocumentData CaptureDocument();
// DocumentData -> open document (editor text, option records, blocks, kept
// records). Nothing is validated here: the reader validated it.
void CommitDocument(DocumentData&& d);

}  // namespace zor
