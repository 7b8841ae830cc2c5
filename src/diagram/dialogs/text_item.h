// The text item dialog as a headless model: it adds and changes the Diagram's
// text items (plain text, inputs, outputs) and prepares formatted-text
// blocks; one item's name binds its position, colour, visibility and text to
// Main variables; several selected items change font, size, colours and
// style together. The model edits the live item (as the dialog's controls
// do) and keeps a copy of the whole text list, which Cancel puts back.
//
// How to use it:
//   TextItemDialogModel d(TheDiagram(), windowNo);
//   d.Activate(itemIndex);              // -1: the selected item, else a new one
//   ... the view shows d's fields, the user edits them ...
//   TextOkResult r = d.Ok();            // r.Field names a refused control
//   d.Cancel();                         // or this, when cancelled
//   d.Close();                          // always, when the dialog goes
//
// The drop-down strings of string inputs are edited by strings_dialog.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// The kinds the dialog offers; Formatted makes a rich-text object.
enum class TextItemKind : uint8_t { Text = 0, Input = 1, Output = 2, Formatted = 3 };

// The variable-list entry that asks for a new string variable.
inline constexpr int kNewStringVariableEntry = -999;
inline constexpr char kNewStringVariableCaption[] = "*** New String Variable ***";
inline constexpr char kNewTextCaption[] = "new text";

struct VariableEntry {
  std::string Name;
  int VarNo = 0;
};

// Which control refused OK. NoSelection: an input item without a chosen
// variable (the dialog simply stays open); SelectVariable: the message
// "Please select a variable from the list." is due.
enum class TextField : uint8_t {
  None, Variable, NoSelection, SelectVariable, Minimum, Maximum, Left, Top, Name
};
struct TextOkResult {
  bool Stored = false;
  TextField Field = TextField::None;
  // The size box did not hold 6..99: the error sound, OK went on.
  bool SizeRefused = false;
};

// The first occurrence of each suffix code ("_DOT", "|STAR", "_DDOT", "|PLUS",
// "|MINUS", "_BAR", "_HAT", "_TILDE"; letter case ignored) replaced by its markup.
std::string ConvertSuffixCodes(const std::string& text);

// Appends a new item of `kind` to window `windowNo` (copying the last item of
// that kind in the window, else the last item of the list, else the
// defaults), hidden, and answers its index.
int NewDiagramText(DiagramModel& m, const std::string& text, DiagTextType kind, int windowNo);

// A slider bound as typed: a number (sign included) or a Main variable name.
struct SliderBound {
  bool Ok = false;
  bool IsNumber = false;
  double Number = 0;
  int VarNo = 0;
};
SliderBound ReadSliderBound(const std::string& text);

class TextItemDialogModel {
 public:
  TextItemDialogModel(DiagramModel& m, int windowNo);

  // Fixes the mode: `item` (or the window's first selected text item) is
  // modified; without one a new hidden "new text" item is made. Two or more
  // selected text items: multi-item mode. False (said so) when a new item
  // would not fit the Diagram: the dialog does not open.
  bool Activate(int item = -1);

  bool IsNew() const { return isNew_; }
  bool MultiSelected() const { return multi_; }
  bool ApplyShown() const { return isNew_ && !multi_; }
  bool DeleteShown() const { return !isNew_ && !multi_; }
  bool FormattedEnabled() const { return isNew_ && !multi_; }
  bool OutputEnabled() const { return outputEnabled_; }
  int Item() const { return item_; }
  std::string Caption() const;
  static constexpr int kHelpContext = 245;
  int HelpContext() const { return kHelpContext; }

  // Controls.
  TextItemKind Kind = TextItemKind::Text;
  std::string Text;
  int VarNo = 0;
  bool WithUnits = true, ShowVar = true;  // WithUnits: "Use string list" for string inputs
  bool FormatDisplay = false;             // string list drawn formatted
  bool BrowseFile = false;                // string input without list: browse for a file name
  int FontNo = 0;
  std::string Size = "12";
  bool Bold = false, Italic = false, Underline = false;
  uint32_t TextColor = 0, FillColor = kDiagramWhite;
  bool Background = true, Frame = false, Vertical = false, Hide = false;
  std::string Left, Top, Name;
  bool HideArrays = false;
  int TabPos = 0;
  bool Slider = false;
  std::string Minimum, Maximum;
  int SliderWidth = 100;
  bool ShowValue = true, IntegersOnly = false;

  // Kind radios and the variable list.
  void ChooseKind(TextItemKind k);
  void ChooseVariable(int varNo);
  // The list for the current kind (Main variables A..Z, the drop-downs'
  // variables, for an input the new-string-variable entry).
  std::vector<VariableEntry> Variables() const;
  // Whether the chosen variable is a string variable.
  bool StringVariable() const;
  // Visibility of the kind-dependent controls.
  bool UnitsShown() const;
  std::string UnitsCaption() const;
  bool StringEditShown() const;
  bool BrowseShown() const;
  bool SliderShown() const;
  bool TabShown() const { return Kind == TextItemKind::Input && !multi_; }
  int TabCount() const;
  // The slider bounds of the chosen variable as the edits show them.
  void ShowSliderBounds();

  // "*** New String Variable ***" answered with `answer`: empty when made (or
  // nothing asked), else the message to show.
  std::string NewStringVariable(const std::string& answer);

  // Runs the strings dialog for the edited item (whose drop-down exists);
  // the view installs it; unset, the drop-down keeps its strings.
  std::function<void(DiagramTextRec&)> EditStrings;

  TextOkResult Ok();
  // "New": OK, then the next provisional item of the same kind.
  TextOkResult Apply();
  // Formatted text: OK with the editor's RTF in the rectangle it was shown
  // in, moved down below any item it would cover that acts in run mode.
  // False (said so) when the object would not fit the Diagram.
  bool OkFormatted(const std::string& rtf, const SmallRect& rect);
  void Delete();
  void Cancel();
  // The dialog goes: negative positions are pulled in, everything unselected.
  void Close();

  DiagramTextRec& Rec() { return m_.TextList[static_cast<size_t>(item_)]; }

 private:
  bool SingleOk(TextOkResult& r);
  void MultiOk();
  bool ApplyName();
  void ApplyTabPosition();
  void StringListOk(DiagramTextRec& t);
  int TabPositionOf(int item) const;

  // The controls' values, to tell whether the user changed any.
  using ControlValues =
      std::tuple<TextItemKind, std::string, int, bool, bool, bool, bool, int, std::string, bool, bool, bool, uint32_t,
                 uint32_t, bool, bool, bool, bool, std::string, std::string, std::string, bool, int, bool, std::string,
                 std::string, int, bool, bool>;
  ControlValues Controls() const;

  DiagramModel& m_;
  ControlValues loaded_;  // as Activate showed them
  int window_;
  int item_ = -1;
  bool isNew_ = false, multi_ = false, applied_ = false, outputEnabled_ = true;
  int holdTabPosition_ = -1;
  DiagramTextRec backup_;
  std::vector<DiagramTextRec> backupList_;
};

// The rectangle r moved straight down, as little as needed, so that it
// covers none of the items of window `window` that act in run mode (inputs,
// buttons, check boxes, radio groups): a block laid over them would take
// their clicks.
SmallRect ClearOfRunModeItems(const DiagramModel& m, int window, SmallRect r);

}  // namespace zor
