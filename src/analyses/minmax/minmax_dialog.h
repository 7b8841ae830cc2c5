// The "Find Minimum or Maximum" dialog as a headless model: the candidate
// variables (those the equations leave undetermined), the objective and the
// free variables chosen among them, the method and its settings, the log
// file and, for Min/Max Table, the runs. Ok() checks and stores everything
// in the document's settings, opens the log and records the macro line; it
// runs nothing: the table form's runs are TableRequest(). The Qt dialog
// (ui/minmax_dialog_view.h) shows these fields.
//
// How to use it:
//   MinMaxDialogModel m;
//   m.Activate(false);             // after CheckFreeVariables
//   m.ClickObjective(0);
//   m.SetFreeSelected(1, true);
//   if (m.Ok()) RunMinMax();       // else m.Rejected names the bad edit
#pragma once
#include <string>
#include <vector>

#include "analyses/solve_table.h"
#include "equations/varinfo_directive.h"

namespace zor {

// The saved state of the "Show array variables" boxes.
bool& MinMaxShowArrayVariables();
// The log settings of the next run: mode 0 none, 1 every point, 2 best
// points, and the file's name.
int& MinMaxLogModeSetting();
std::string& MinMaxLogFileName();

class MinMaxDialogModel {
 public:
  // Fills every field from the settings and the compiled Main set
  // (DegreesOfFreedom as CheckFreeVariables left it). No candidate: message
  // 694 as a warning.
  void Activate(bool table);

  bool Table = false;
  int Degrees = 1;
  std::string Caption = "Find Minimum or Maximum";
  std::string TableCaption;  // " " + the table's tab caption

  // Candidates sorted by name; the lists show them (array elements only
  // with the box checked). Entries are Main variable numbers.
  std::vector<int> Candidates;
  // Of the variables, those that can be free: the second list offers them.
  std::vector<int> FreeCandidates;
  bool ShowArrays1 = true, ShowArrays2 = true;
  std::vector<int> List1, List2;
  std::string ItemText(int varNo) const;
  int Objective = 0;             // variable number, 0 none
  std::vector<bool> FreeChosen;  // per List2 item

  bool Maximize = false;
  int Method = 2;  // 1..5
  std::string MethodCaption(int code) const;
  bool MethodOffered(int code) const { return Degrees > 1 || code <= 2; }
  std::string SelectText() const { return "Select " + std::to_string(Degrees); }
  std::string FreeLabel() const { return Degrees > 1 ? "independent variables" : "independent variable"; }

  std::string MaxCalls = "200", Tolerance = "1.000E-04";
  // Set by the view when the user types into the call limit field,
  // whatever the text then is.
  bool MaxCallsEdited = false;
  // Set by Ok(): the call limit binds the run. Always for the local
  // searches and DIRECT; for the genetic search, whose field is hidden,
  // when a limit was typed (the field edited, or its text differs from the
  // one shown at first).
  bool CallLimitGiven = false;
  bool StopIfError = false;
  // Genetic settings: slider positions, or the typed values when the edit
  // is shown in place of the slider.
  int IndividualsPos = 4, GenerationsPos = 3, MutationPos = 3;
  bool IndEditShown = false, GenEditShown = false, MutEditShown = false;
  std::string IndEdit, GenEdit, MutEdit;
  void IndPanelClick();
  void GenPanelClick();
  void MutPanelClick();
  static int IndividualsOf(int pos) { return 1 << pos; }
  static int GenerationsOf(int pos) { return 8 << pos; }
  static double MutationRateOf(int pos) { return 0.7 * pos / 8; }

  int LogState = 0;  // 0 unchecked, 1 checked (all points), 2 grayed (best points)
  std::string LogFile;
  std::string LogCaption() const;

  int FirstRun = 1, LastRun = 1;
  bool UpdateGuesses = false, Backwards = false;

  // The lists' clicks; false when a choice was refused (the error sound
  // played and the item was unselected).
  bool ClickObjective(int list1Index);
  bool SetFreeSelected(int list2Index, bool selected, int caretIndex = -1);
  void SetShowArrays1(bool on);
  void SetShowArrays2(bool on);

  // The edit Ok() rejected (focus and select it).
  enum class Field { None, MaxCalls, Tolerance, Individuals, Generations, Mutation };
  Field Rejected = Field::None;
  // Checks, stores and opens the log; false when the dialog stays open.
  // boundsDialog opens the bounds editor when the user asks for it.
  bool Ok();
  void Cancel();
  // The table form's runs as the dialog shows them, one optimisation each.
  SolveTableRequest TableRequest() const;
  // Opens the bounds editor for the chosen free variables until their
  // guesses fit their limits; false when nothing is chosen.
  bool EditBounds();
  // Set by Ok(): the guesses and limits of the variables the bounds editor
  // changed, as the run is to have them (the command holds them over the
  // text's $VarInfo lines while it runs).
  std::vector<RunVariableLimits> BoundsEdits;

  // The macro line that repeats the command (what Ok() records).
  std::string MacroLine() const;

 private:
  void BuildCandidates();
  void FillList1();
  void FillList2(const std::vector<int>& keep);
  std::vector<int> ChosenFree() const;
  std::string shownMaxCalls_;
  std::vector<int> boundsEdited_;  // variables the bounds editor changed
  bool CheckBounds();
};

// Reads a recorded MINIMIZE / MAXIMIZE / MINIMIZETABLE / MAXIMIZETABLE line
// into a request; false when it is none of them. A lone "/DIRECT" option is
// the DIRECT method.
struct MinimizeRequest;
bool MinimizeRequestFromMacroLine(const std::string& line, MinimizeRequest& request);
// The method a macro's /METHOD word chooses (upper case, tested on its
// beginning: VARIABLE 2, DIRECT 1, QUADRATIC 2, GOLDEN 1, GENETIC 3, NELDER
// 4); `current` for any other word.
int MinMaxMethodFromMacroWord(const std::string& word, int current);

}  // namespace zor
