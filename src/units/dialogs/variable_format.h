// The "Specify Format and Units" dialog's model: how one variable of an
// equation set, or one parameter or local of a user routine, is shown (style
// and digits, units and alternate units, hilite, text and background colour,
// complex display) and whether a Main variable is a key variable with a
// description. Apply also carries what the user changed to every variable
// (or routine local) selected with it in the Solution window.
//
// The Solution window's part (its current tab, the undo list of the last
// format change, the refresh after OK) is reached through VariableFormatHost,
// which the window installs; the default keeps no undo list and says the
// tab is "Main".
//
// How to use it (units/ui/format_soln_dlg.h does this; tests drive it):
//   VariableFormatRequest r; r.block = 0; r.varNo = k;
//   VariableFormatModel m(r);                      // the dialog opens
//   m.ChooseStyle(DecStyle::FixedDecimal); m.ChooseDigits(2);
//   if (!m.Apply("kJ kg", "", false, "")) { beep; focus the alternate units; }
#pragma once
#include <cstdint>
#include <string>

#include "core/model.h"

namespace zor {

struct FuncProcRec;
struct ParRec;

inline constexpr int kVariableFormatHelpContext = 170;
inline constexpr int kMaxKeyDescription = 1024;  // characters of the memo

// One undo entry: what a variable or routine local held before the change.
struct FormatUndoEntry {
  BlockRec* block = nullptr;  // null for a routine local
  int routineNo = 0;          // 0 for a block variable
  int itemNo = 0;             // variable number; for a local its index in the routine's list
  int16_t show = 1;           // magnitude of the style word
  DecForm displayF;
  std::string units;
  bool autoSetUnits = false;
  int16_t keyVarNo = 0;
  std::string altUnits;
};

class VariableFormatHost {
 public:
  virtual ~VariableFormatHost() = default;
  // Caption of the Solution window's current tab ("Main", "Key Variables",
  // a routine's name).
  virtual std::string CurrentTab() { return "Main"; }
  // The undo list of the last format change: emptied, then filled.
  virtual void ClearUndo() {}
  virtual void AddUndo(const FormatUndoEntry& /*entry*/) {}
  // Key-variable descriptions of the Main variables (lines joined by "|").
  virtual std::string KeyDescription(int varNo);
  virtual void SetKeyDescription(int varNo, const std::string& text);
  // After OK: the window is rebuilt and redrawn.
  virtual void Refresh() {}
};
VariableFormatHost& VariableFormatWindow();
void InstallVariableFormatHost(VariableFormatHost* host);  // nullptr: the default

// What the dialog is opened for.
struct VariableFormatRequest {
  int block = 0;          // position of the variable's set in the block list
  int varNo = 0;          // variable number (routine: 0)
  int routine = 0;        // routine number of a parameter or local (0: a variable)
  int local = -1;         // index of the parameter in the routine's list
  std::string caption;    // replaces the caption when not empty
  bool hideHilite = false;     // no hilite or colour controls
  bool fromEqnWindow = false;  // opened from the Equations window
};

// Units as they are stored: blanks at the ends trimmed, inner blanks
// replaced by the middle dot, at most 30 characters.
std::string StoredUnitsText(std::string_view typed);

class VariableFormatModel {
 public:
  // The dialog opening (FormActivate). A request naming no variable or
  // parameter gives a model that is not Valid.
  explicit VariableFormatModel(const VariableFormatRequest& request);
  bool Valid() const { return valid_; }

  // ---- What the dialog shows ----
  std::string Caption() const;
  bool ForRoutine() const { return request_.routine != 0; }
  bool HiliteVisible() const { return !request_.hideHilite; }
  bool KeyVisible() const { return keyVisible_; }
  bool KeyChecked() const { return keyChecked_; }
  // The description memo: shown while Key Variable is checked; line breaks
  // where the stored text has "|".
  bool MemoVisible() const { return keyChecked_; }
  const std::string& Memo() const { return memo_; }
  bool AltUnitsVisible() const { return !complex_; }
  bool ComplexVisible() const { return complex_ && !ForRoutine(); }
  const std::string& InitialUnits() const { return units_; }
  const std::string& InitialAltUnits() const { return altUnits_; }

  // ---- The working fields ----
  DecForm Form() const { return form_; }
  int FC() const { return fc_; }
  int BC() const { return bc_; }
  int CS() const { return cs_; }
  int Hilite() const { return hilite_; }
  bool IsString() const { return form_.Style == 4; }

  // ---- Menus ----
  void ChooseStyle(int style);    // Time moves the digits into 1..2
  void ChooseDigits(int digits);  // 0..9; for Time 1 "Hr:Min", 2 "Hr:Min:Sec"
  void ChooseHilite(int hilite);
  void ChooseComplex(int style);
  void SetFC(int index);
  void SetBC(int index);
  // Key Variable checked or unchecked: checking shows the description.
  void SetKeyVariable(bool checked);

  // ---- Box texts and what is enabled ----
  std::string StyleText() const;   // "Auto format", ..., "String Var"
  std::string DigitsText() const;  // the digits, or "Hr:Min" / "Hr:Min:Sec"
  std::string HiliteText() const;
  std::string ComplexText() const;
  bool StyleEnabled() const;
  bool DigitsEnabled() const;
  bool ComplexEnabled() const;

  // OK: applies the fields to the item and to every item selected with it,
  // marks the document changed and refreshes the window. False, with the
  // error state clear and nothing changed, when the alternate units do not
  // convert from the units: the view beeps and focuses the alternate units.
  bool Apply(std::string_view units, std::string_view altUnits, bool keyChecked, std::string_view memo);

 private:
  BlockRec* Block() const;
  ParRec* Parameter() const;
  void ApplyToRoutine(const std::string& units, const std::string& alt);
  void ApplyToVariables(const std::string& units, const std::string& alt, bool keyChecked, std::string_view memo);

  VariableFormatRequest request_;
  bool valid_ = false;
  bool complex_ = false;
  bool keyVisible_ = false, keyChecked_ = false;
  std::string memo_;
  std::string units_, altUnits_;
  DecForm form_{3, 4};
  int fc_ = 0, bc_ = 0, cs_ = 0, hilite_ = 1;
  VariableRec selVar_;  // the variable as it was when the dialog opened
  bool mainTab_ = true;
};

}  // namespace zor
