// The Format Table Column dialog's model: the display settings of one column
// of a table window (or the number format of several selected columns):
// style and digits, units and alternate units, the title of a Lookup column,
// the background colour, the width, the column's position and, for an Arrays
// table, hiding it; it also shows the column's statistics. The table window
// fills FormatColumnFields, opens the dialog and applies what comes back;
// the model itself changes nothing in the table.
//
// How to use it (the Qt view tables/ui/format_table_dlg.h does this; tests
// drive the model directly):
//   FormatColumnFields f;
//   f.TN = kTableParametric; f.ColNo = 2; f.Form = col->LForm; ...
//   FormatColumnModel m(f, table, showUncertainty);
//   m.ChooseStyle(DecStyle::FixedDecimal); m.ChooseDigits(2);
//   ColumnStatistics s = m.Statistics();           // "6.00", ...
//   if (m.Ok("m", "ft", "", true)) apply(m.Fields());   // false: stay open
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "tables/table_model.h"

namespace zor {

inline constexpr int kFormatColumnHelpContext = 171;
// Not-set value of V: the example then shows this number.
inline constexpr double kFormatColumnExample = 987.654321;
inline constexpr int kMinColumnWidth = 20, kMaxColumnWidth = 240;

// What the table window fills before showing the dialog and reads back.
struct FormatColumnFields {
  int TN = kTableParametric;  // 1 Parametric, 2 Lookup, 3 Arrays, 4 Integral
  int ColNo = 1;              // the column; on return the column to move it to
  int BackColorIndex = 0;     // 0..7 (TableBackColor)
  int ColWidth = 90;
  std::string TitleStr, UnitStr, AltUnitStr;
  DecForm Form{3, 3};
  double V = kNotSet;         // a value of the column for the example
  int SelLeft = 0, SelRight = 0;  // the selected columns (Left < Right: several)
  bool ShowAltUnits = false;
};

// Background colours of table columns by index: name and 0xRRGGBB colour
// (0 White, 1 Aqua, 2 Gray, 3 Yellow, 4 Teal, 5 Fuchsia, 6 Lime, 7 Buff).
inline constexpr int kTableBackColors = 8;
const char* TableBackColorName(int index);
uint32_t TableBackColor(int index);

// One entry of the Style menu.
struct ColumnStyleEntry {
  const char* caption;
  int style;
  bool enabled;
  bool ticked;
};

// The statistics texts; an empty text is a field left blank.
struct ColumnStatistics {
  std::string sum, average, stdDev, minimum, maximum;
};

// How a dialog that closes with OK left: Ok (apply the fields), Delete (the
// table window takes an undo copy and deletes the column), Cancel.
enum class FormatColumnResult { Ok, Delete, Cancel };

class FormatColumnModel {
 public:
  // table: the table the column belongs to (may be null: no statistics);
  // showUncertainty: the table window shows uncertainties; lastColumn: the
  // last data column a move may go to (0: the table's column count).
  FormatColumnModel(const FormatColumnFields& fields, const TableRec* table, bool showUncertainty = false,
                    int lastColumn = 0);

  const FormatColumnFields& Fields() const { return f_; }
  // The format the dialog opened with.
  DecForm HoldForm() const { return hold_; }

  // ---- What the dialog shows on opening ----
  std::string Caption() const;
  bool TitleEnabled() const { return f_.TN == kTableLookup; }
  bool DeleteShown() const;
  bool MultipleColumns() const { return f_.SelLeft < f_.SelRight; }
  // The alternate-units controls are hidden in complex mode and while the
  // window shows uncertainties (the edit then starts empty).
  bool AltUnitsShown() const { return altShown_; }
  const std::string& InitialAltUnits() const { return initialAlt_; }
  bool InitialAltChecked() const { return initialAltChecked_; }

  // ---- Format ----
  std::vector<ColumnStyleEntry> StyleMenu() const;
  void ChooseStyle(int style);
  void ChooseDigits(int digits);
  // "Exponential", "Fixed decimal", ... as the Style box shows the style.
  std::string StyleText() const;
  // The Digits box: the number, or "M" / "S" for Time.
  std::string DigitsText() const;
  // Which controls are enabled by the style.
  bool StyleBoxEnabled() const;
  bool DigitsEnabled() const;
  // Hidden: the Format group turns into the note with the buttons.
  bool HiddenStyle() const { return f_.Form.Style == 2; }
  // "Delete Column", "Format" (String) or "Format: " + the example value.
  std::string GroupTitle() const;
  static const char* HiddenNote();

  // ---- Statistics of the column, in the dialog's format ----
  ColumnStatistics Statistics() const;

  // ---- Position, width, colour ----
  int Position() const { return position_; }
  // Clamped to 1..the last column.
  void SetPosition(int column);
  int LastColumn() const { return lastColumn_; }
  void SetWidth(int pixels);  // clamped to 20..240
  void SetBackColor(int index);

  // OK: the fields take the edits. Alternate units that do not convert from
  // the units leave the error state clear, answer false and change nothing:
  // the view beeps and selects the alternate-units field.
  bool Ok(const std::string& units, const std::string& altUnits, const std::string& title, bool showAltUnits);

 private:
  FormatColumnFields f_;
  DecForm hold_;
  const TableRec* table_;
  bool showUncertainty_;
  int lastColumn_;
  int position_;
  bool altShown_ = true;
  std::string initialAlt_;
  bool initialAltChecked_ = false;
};

}  // namespace zor
