// The "Calculate Button Characteristics" dialog without its window: the
// fields the caller fills and reads back, the state of the dialog's controls
// (which the Qt view shows), and the checks of OK. While a model exists the
// program's AutoSave does not save.
//
// How to use it:
//   CalcButtonDialogModel d;
//   d.FillFrom(ButtonFields(button));      // caption, action, table, place...
//   d.Activate(ParametricTableCaptions(), currentTab);
//   d.ChooseAction(3);                     // the user's clicks
//   if (d.OK()) ... d.theAction, d.TableID, d.VarNo ... ; else the dialog stays open
#pragma once
#include <array>
#include <string>
#include <vector>

#include "diagram/buttons.h"

namespace zor {

inline constexpr int kCalcActionCount = 6;
// Captions of the six actions (0 Solve .. 5 Uncertainty Table).
const char* CalcActionCaption(int action);

class CalcButtonDialogModel {
 public:
  CalcButtonDialogModel();
  ~CalcButtonDialogModel();
  CalcButtonDialogModel(const CalcButtonDialogModel&) = delete;
  CalcButtonDialogModel& operator=(const CalcButtonDialogModel&) = delete;

  // Fields the caller fills and reads.
  std::string theCaption = "Calculate";
  int theAction = 0;
  bool SkipConfirms = false;
  int TableID = 0;
  int LB = 25, TB = 25, WB = 75, HB = kButtonHeight;
  int HideVarNo = 0;
  std::array<int16_t, 4> VarNo{};
  bool isHidden = false;
  std::string GlyphFileName;
  int Face = kFaceIcon;

  void FillFrom(const ButtonDialogFields& f);
  void StoreTo(ButtonDialogFields& f) const;

  // The controls.
  std::string CaptionText;                   // Edit1
  std::string CaptionLabel = "Caption:";     // Label1
  std::array<bool, kCalcActionCount> actionButton{};
  std::vector<std::string> TableEntries;     // TableIDBox
  int TableIndex = 0;
  bool TableEnabled = false, TableVisible = false;
  int TableBeside = -1;                      // the action whose radio button the box sits by
  bool SkipEnabled = true, SkipChecked = false;
  std::string LeftText, TopText, WidthText, HeightText, NameText;
  bool HideChecked = false;
  bool activating = true;

  // Fills the controls from the fields. tableCaptions: the Parametric
  // tables' tab captions (none: no table); currentTab 0-based.
  void Activate(const std::vector<std::string>& tableCaptions, int currentTab);
  // A click on action a's radio button.
  void ChooseAction(int a);
  // The face entry changed; the picture file comes from the caller's dialog
  // ("" when cancelled or not the picture face).
  void ChooseFace(int face, const std::string& pictureFile, int pictureWidth, int pictureHeight);
  // Whether the name box holds a name (the bound labels are underlined).
  bool NameBound() const;
  // OK: takes the controls into the fields and binds the name. False when
  // the name is refused (the dialog stays open, nothing registered).
  bool OK();
  // Delete: caption "Calculate" and action 0; the caller deletes the button.
  void Delete();

 private:
  int lastFace_ = kFaceIcon;
  bool heldDialogActive_ = false;
  void FixCaption();
};

// The name of a button whose first position variable is varNo: "B1" for
// B1.left, "B[2]" for B.left[2]; "" when varNo names no variable.
std::string DiagramButtonName(int varNo);

}  // namespace zor
