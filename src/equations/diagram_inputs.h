// Inputs of the Diagram window turned into statements of the compilation:
// input boxes give NAME=value, string inputs fix a string variable, check
// boxes and radio groups contribute the statements attached to their state,
// and buttons that load a file give NAME='file'. The Diagram window keeps its
// items in DiagramInputs(); CollectDiagramInputs builds the statements once
// at the start of each compilation.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zor {

enum class TButtonType : int {
  PlotBButton = 0,
  LinkBButton = 1,
  PrintBButton = 2,
  MovieBButton = 3,
  CalcBButton = 4,
  HelpBButton = 5,
  SaveBButton = 6,
  LoadBButton = 7
};

struct DiagramButton {
  TButtonType ButtonType = TButtonType::PlotBButton;
  int LinkButtonNo = 0;
  std::string LinkButtonFileName;
  std::string Caption;
};

// Visibility shared by check boxes, radio groups and input items.
struct DiagramItemVisibility {
  int HideVarNo = 0;  // Main variable whose value hides the item (0 none)
  bool Hidden = false;
  int inGroup = 0;    // group number (1-based into GroupVisibilityVars), 0 none
};

struct DiagramCheckBox : DiagramItemVisibility {
  bool Checked = false;
  std::vector<std::string> CheckedStatements, UncheckedStatements;
  bool UpdateFlag = false;  // takes part in a Diagram update
};

struct DiagramRadioGroup : DiagramItemVisibility {
  int ItemIndex = -1;
  std::vector<std::vector<std::string>> ItemStatements;  // one list per item
  bool UpdateFlag = false;
};

inline constexpr int kInputVarText = 1;  // TextType of an input item

struct DiagramTextItem : DiagramItemVisibility {
  int TextType = kInputVarText;
  int VarNo = 0;                     // Main variable
  bool DropDown = false;
  std::vector<std::string> Choices;  // drop-down items
  int Selected = -1;                 // selected drop-down item
  double Value = 0;
  std::string theText;
  int WindowNo = 0;                  // hot area (child Diagram window), < 1 Main
};

struct DiagramInputModel {
  bool IsVisible = false;
  // The current command takes Diagram inputs (the calculation commands).
  bool TakesInputs = false;
  // The main window's Diagram update is running.
  bool UpdateRunning = false;
  std::vector<DiagramButton> ButtonList;
  std::vector<DiagramCheckBox> CheckButtonList;
  std::vector<DiagramRadioGroup> RadioGroupList;
  std::vector<DiagramTextItem> TextList;
  std::vector<std::string> HotAreaNames;
  std::vector<int> GroupVisibilityVars;  // Main variable number of each group
  // Diagram input file named on the command line: its lines ("" none).
  std::vector<std::string> InputFileLines;
  bool HideRequested = false;            // set when the input file hid the window
};
DiagramInputModel& DiagramInputs();

// String-input statements for the Solution window, with the variable number.
extern std::vector<std::pair<std::string, int>> DiagramStringInputs;

// Builds DiagramInputStatements (compile state) from the model. On error
// ErrorState, Placeholder1 and StoredMessageText are left set.
void CollectDiagramInputs();
// Adds a statement with its controlling Main variable (-1 none).
void AddDiagramStatement(const std::string& text, int controlling);
// The value a numeric input item gives its variable at the next compilation:
// the value it holds; when a compilation cleared it, the value held before;
// when neither is set, its guess. The input boxes show this value.
struct VariableRec;
double DiagramInputValue(const VariableRec& v);
// Whether Main variable n holds a value above 0 (a hidden item / group).
bool VisibilityVariableSet(int n);

}  // namespace zor
