// The rules of the Diagram's item controls, without a screen: sliders,
// drop-down lists (entries from a file, switching outputs into inputs, the
// stored text form, formatted entries as runs of text), and the clicks on
// check boxes and radio groups. The Qt controls call these and draw what
// they answer.
//
// How to use it:
//   double v = SliderValue(pos, 0, 10, false);        // pos in -100..100
//   DropDownChanged(TheDiagram(), item, newIndex);    // a new entry chosen
//   for (const EntryRun& r : FormattedEntryRuns("T_1_2", {})) paint(r);
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formatted_names.h"
#include "diagram/diagram_model.h"

namespace zor {

// What the controls need of the program: the Diagram update (compile and
// solve for the Diagram), the windows asked for after a calculation, and a
// redraw of every Diagram window. Default: nothing (no program around).
class DiagramControlHost {
 public:
  virtual ~DiagramControlHost() = default;
  virtual void DiagramUpdate() {}
  virtual void CheckShowWindow() {}
  virtual void RedrawAll() {}
};
DiagramControlHost& DiagramControls();
void InstallDiagramControlHost(DiagramControlHost* host);  // nullptr: the default

// An input of the Diagram changed the equations (a check box, a radio
// group, a slider, a drop-down entry with statements): the Diagram update
// recompiles and solves what single equations give. Every variable still
// unknown afterwards shows the result of the last calculation again, greyed
// as stale as after a typed input, rather than the guess the compile left.
void UpdateAfterDiagramInput();

// Whether a check box or radio group is hidden in run mode: by its Hidden
// field or by its hide variable holding a value above 0.99.
bool DiagramControlHidden(const DiagramControlRec& c);

// ---- Sliders -------------------------------------------------------------------

inline constexpr int kSliderMin = -100, kSliderMax = 100;
// The value at thumb position pos: lower at -100, upper at 100, rounded to a
// whole number when integersOnly.
double SliderValue(int pos, double lower, double upper, bool integersOnly);
// The thumb position that shows value (clamped to the track).
int SliderPosition(double value, double lower, double upper);
// The thumb of input item `item` moved to pos: the limits follow their
// variables, the variable takes the value. Answers the hint text ("" when
// the item shows its value above the slider, or has no variable).
std::string SliderMoved(DiagramModel& m, int item, int pos);
// The limits of the item's variable now (following LowerVarNo/UpperVarNo).
bool SliderLimits(const DiagramModel& m, int item, double& lower, double& upper);

// ---- Drop-down lists ------------------------------------------------------------

// The entries of an entries file's text: one per non-empty line, a line
// quoted with single quotes (longer than one character) loses them.
std::vector<std::string> ParseEntriesText(std::string_view text);
// Reads the entries file of a drop-down item (FileNo above 0) when the file's
// time differs from the one read last; a missing file clears FileNo and keeps
// the entries. With no entry chosen the first is chosen. Answers whether the
// entries were read.
bool RefreshDropDownEntries(DiagramTextRec& t);

// The stored text form of a list: the string-constant number of each entry
// followed by one blank; and back.
std::string DropDownTextForm(const std::vector<std::string>& entries);
std::vector<std::string> DropDownEntriesFromTextForm(std::string_view text);

// The text after "//" of an entry applied on entering (outputs of the named
// variables become inputs) or leaving (back to outputs), in the drop-down's
// own window. Answers the items changed.
int SwitchDropDownInputs(DiagramModel& m, int windowNo, std::string_view statements, bool enter);

// A new entry chosen in the drop-down of input item `item`. Entries with
// "//" switch inputs and run the Diagram update; between plain entries only
// the variable's string value changes.
void DropDownChanged(DiagramModel& m, int item, int newIndex);
// What a drop-down's list shows of an entry: the part before "//" (the
// statements the entry runs), trailing blanks removed; the whole entry
// stays the variable's value.
std::string DropDownCaption(std::string_view entry);

// ---- Formatted entries ------------------------------------------------------------

// One run of a formatted entry: text drawn in one face and size at one
// baseline, with an accent over it.
struct EntryRun {
  std::string text;      // UTF-8 (Symbol letters already Unicode)
  bool symbol = false;   // drawn in the Symbol face
  double size = 10;      // font size
  double rise = 0;       // baseline shift: up positive, down negative
  AccentKind accent = AccentKind::None;
  bool operator==(const EntryRun&) const = default;
};
struct EntryRunOptions {
  double size = 10;
  bool formattedNames = true;  // a leading Greek letter name becomes the letter
};
std::vector<EntryRun> FormattedEntryRuns(std::string_view entry, const EntryRunOptions& o = {});
// The runs' text joined (what a plain list would show).
std::string EntryRunsText(const std::vector<EntryRun>& runs);

// ---- Check boxes and radio groups --------------------------------------------------

// A click on check box `index`: run mode inverts it and runs the Diagram
// update; edit mode changes nothing. Answers whether the state changed.
bool CheckBoxClicked(DiagramModel& m, int index, bool editMode);
// Button `button` of radio group `index` clicked: run mode takes it and runs
// the update; edit mode keeps the previously checked button.
bool RadioGroupClicked(DiagramModel& m, int index, int button, bool editMode);
// A radio group's properties: `captions` become its buttons (2 to 8; more
// are refused) with `statements[i]` each. False when refused.
bool SetRadioButtons(DiagramRadioGroupRec& g, const std::vector<std::string>& captions,
                     const std::vector<std::vector<std::string>>& statements);

}  // namespace zor
