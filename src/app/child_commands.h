// The Edit and Search commands of the child windows, and the questions the
// main window's menus ask them. The Edit and Search menus, the tool bar's
// Cut/Copy/Paste buttons and the Windows menu talk to whatever window is in
// front only through this interface; each window kind implements it and
// installs itself under its window number when it is made.
//
// How to use it:
//   class MyTableCommands : public ChildWindowCommands { ... };
//   InstallChildCommands(kSlotParametric, &myCommands);   // window made
//   InstallChildCommands(kSlotParametric, nullptr);       // window freed
//   if (ChildWindowCommands* c = ChildCommands(ChildWindows().ActiveChild())) c->Copy(false);
//
// The Calculator window is not a child window; it installs itself under
// kCalculatorCommands and answers CalculatorActive() while it is the window
// in front.
#pragma once
#include <string>
#include <vector>

namespace zor {

// Extra keys of the registry of command targets.
inline constexpr int kCalculatorCommands = -1;
inline constexpr int kMacroWindowTag = 99;
inline constexpr int kThumbnailsTag = 15;

// A table grid's selected rectangle (columns and rows from 0; row 0 and
// column 0 are the headers) and its size.
struct GridSelection {
  int left = 0, top = 0, right = -1, bottom = -1;
  int colCount = 0, rowCount = 0;
  bool focused = false;      // the grid has the keyboard focus
  bool cellEditing = false;  // a cell editor is open
  std::string editText;      // the open cell editor's text
};

// What the menus ask a window. Each kind fills the fields that concern it.
struct ChildEditQueries {
  bool hasSelection = false;  // editor text / residuals / report / formatted equation selected
  bool canUndo = false;
  bool canRedo = false;
  GridSelection grid;         // tables
  // Diagram
  int diagramTexts = 0, diagramObjects = 0, diagramButtons = 0, diagramCheckBoxes = 0, diagramRadioGroups = 0;
  bool diagramHasItems = false;          // any text, object, radio group or check box
  bool singleRichTextSelected = false;   // exactly one object selected and it is rich text
  bool richTextHasSelection = false;     // that object's editor has selected text
  bool diagramEditMode = false;          // its tool bar is visible
  bool diagramEditBoxFocused = false;    // the in-place edit has the focus
  int diagramFindCount = 0, diagramFindIndex = 0;
  // Plot
  int plotTexts = 0, plotObjects = 0;
  bool plotClipboardList = false;        // the plot's own list of copied items exists
  int plotType = 0;                      // the current plot's first curve (PlotType)
  bool plotHas3DPoints = false;
  bool plotToolBarVisible = false;
};

class ChildWindowCommands {
 public:
  virtual ~ChildWindowCommands() = default;
  virtual ChildEditQueries Queries() const = 0;
  virtual void Cut() {}
  // withHeaders: the Ctrl+H command (tables: with headers; Formatted
  // Equations: for the equation editor; Diagram: save as a picture).
  virtual void Copy(bool /*withHeaders*/) {}
  virtual void Paste() {}
  virtual void Delete() {}
  virtual void Undo() {}
  virtual void Redo() {}
  virtual void SelectAll() {}
  virtual void Find() {}
  virtual void FindNext() {}
  // Goes to a bookmark's line (from 1).
  virtual void GoToBookmark(int /*line*/) {}
  // The window's tabs (tables, plots), for the Windows menu; -1: none current.
  virtual std::vector<std::string> TabCaptions() const { return {}; }
  virtual int CurrentTab() const { return -1; }
  virtual void SelectTab(int /*index*/) {}
};

// nullptr removes the window's commands.
void InstallChildCommands(int tag, ChildWindowCommands* commands);
ChildWindowCommands* ChildCommands(int tag);
// Whether the Calculator window is the window in front now (set by it).
bool& CalculatorActive();

}  // namespace zor
