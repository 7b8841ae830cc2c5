/*
 * Carries the settings of one calculate button from its record to the dialog's controls and back.
 * FillFrom copies the record into plain fields, Activate turns those into texts and check states,
 * OK reads the controls back, and StoreTo writes the fields out again. Most edits reach the fields
 * in OK, so StoreTo belongs after an OK that returned true; ChooseFace is the exception and
 * changes Face and the picture file at once. The former shell dialog flag is held for the model's
 * lifetime.
 */
#include "diagram/calc_button_model.h"

#include "app/shell_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace zor {
namespace {

// Text that gives no number yields the fallback; OK passes the present field, so an unreadable box
// leaves that side of the button as it was.
int ReadInt(const std::string& text, int fallback) {
  const auto n = GroupedStrToInt(Trim(text));
  return n ? static_cast<int>(*n) : fallback;
}

bool TableAction(int a) { return a == 1 || a == 3 || a == 5; }

}  // namespace

const char* CalcActionCaption(int action) {
  static const char* const kCaptions[kCalcActionCount] = {"Solve",        "Solve Table", "Min/Max",
                                                          "Min/Max Table", "Uncertainty", "Uncert.Table"};
  return action >= 0 && action < kCalcActionCount ? kCaptions[action] : "";
}

// The dialog is modal: while it exists the shell's dialog flag keeps AutoSave
// from writing a backup behind it.
CalcButtonDialogModel::CalcButtonDialogModel() : heldDialogActive_(Shell().DialogActive) {
  Shell().DialogActive = true;
}

// Puts back the value found at construction rather than false, so a dialog opened inside another
// leaves the outer one's flag set.
CalcButtonDialogModel::~CalcButtonDialogModel() { Shell().DialogActive = heldDialogActive_; }

void CalcButtonDialogModel::FillFrom(const ButtonDialogFields& f) {
  theCaption = f.Caption;
  theAction = f.Action;
  SkipConfirms = f.SkipConfirms;
  TableID = f.TableID;
  LB = f.Left;
  TB = f.Top;
  WB = f.Width;
  HB = f.Height;
  HideVarNo = f.HideVarNo;
  VarNo = f.VarNo;
  isHidden = f.Hidden;
  GlyphFileName = f.GlyphFileName;
  // A transparent face is held as plain, and StoreTo then hands back plain.
  Face = f.Face == kFaceTransparent ? kFacePlain : f.Face;
}

void CalcButtonDialogModel::StoreTo(ButtonDialogFields& f) const {
  f.Caption = theCaption;
  f.Action = theAction;
  f.SkipConfirms = SkipConfirms;
  f.TableID = TableID;
  f.Left = LB;
  f.Top = TB;
  f.Width = WB;
  f.Height = HB;
  f.HideVarNo = HideVarNo;
  f.VarNo = VarNo;
  f.Hidden = isHidden;
  f.GlyphFileName = GlyphFileName;
  f.Face = Face;
}

void CalcButtonDialogModel::FixCaption() {
  if (Face == kFacePicture) {
    CaptionText = GlyphFileName;
    CaptionLabel = "Picture:";
  } else {
    CaptionLabel = "Caption:";
  }
}

void CalcButtonDialogModel::Activate(const std::vector<std::string>& tableCaptions, int currentTab) {
  activating = true;
  CaptionText = theCaption;
  LeftText = std::to_string(LB);
  TopText = std::to_string(TB);
  WidthText = std::to_string(WB);
  HeightText = std::to_string(HB);
  // Must follow the caption text above, because the picture face replaces it with the file name.
  FixCaption();
  lastFace_ = Face;
  SkipChecked = SkipConfirms;
  TableEntries.clear();
  if (!tableCaptions.empty()) {
    TableEntries.push_back("All Parametric Tables");
    TableEntries.insert(TableEntries.end(), tableCaptions.begin(), tableCaptions.end());
    // Entry 0 stands for all tables, so the 0-based tab 0 is entry 1.
    TableIndex = currentTab + 1;
  } else {
    TableEntries.push_back("No Parametric Table");
    TableIndex = 0;
  }
  // One table makes two entries and leaves the box disabled; two tables make three and enable it.
  TableEnabled = TableEntries.size() > 2;
  ChooseAction(theAction < 0 || theAction >= kCalcActionCount ? 0 : theAction);
  // A table action prefers its stored table to the current tab. With two tables the entries are 0
  // to 2, so a stored 3 falls back to 0.
  if (TableAction(theAction)) TableIndex = TableID < static_cast<int>(TableEntries.size()) ? TableID : 0;
  SkipChecked = theAction >= 4 ? false : SkipConfirms;
  HideChecked = isHidden;
  NameText = VarNo[0] > 0 ? DiagramButtonName(VarNo[0]) : std::string();
  activating = false;
}

// An action out of range leaves no button pressed, and OK then keeps the former action. Passing
// through action 4 or 5 clears the skip check, which going back does not restore.
void CalcButtonDialogModel::ChooseAction(int a) {
  actionButton.fill(false);
  if (a < 0 || a >= kCalcActionCount) return;
  actionButton[static_cast<size_t>(a)] = true;
  TableVisible = TableAction(a);
  TableBeside = TableVisible ? a : -1;
  SkipEnabled = a <= 3;
  if (!SkipEnabled) SkipChecked = false;
}

void CalcButtonDialogModel::ChooseFace(int face, const std::string& pictureFile, int pictureWidth, int pictureHeight) {
  Face = face;
  FixCaption();
  if (face == kFacePicture && !pictureFile.empty()) {
    GlyphFileName = pictureFile;
    WidthText = std::to_string(pictureWidth);
    HeightText = std::to_string(pictureHeight);
    CaptionText = pictureFile;
  }
  // The box held a file name, which is no caption for the newly chosen face.
  if (lastFace_ == kFacePicture && face != lastFace_) CaptionText.clear();
  lastFace_ = face;
}

bool CalcButtonDialogModel::NameBound() const { return !TrimLeft(NameText).empty(); }

bool CalcButtonDialogModel::OK() {
  // The name first: a refused name keeps the dialog open with nothing taken.
  const std::string name = Trim(NameText);
  DiagramNameBinding bound;
  if (!name.empty()) {
    ErrorState = 0;
    BlockRec* held = &CurrentBlock();
    SetCurrentBlock(nullptr);
    const bool ok = BindDiagramName(name, {}, bound);
    // Restored before the result is tested, so that a refusal also leaves the current block as it
    // was.
    SetCurrentBlock(held);
    if (!ok) {
      ErrorBeep();
      return false;
    }
  }
  theCaption = CaptionText;
  // Dropped as late as this, so switching faces back and forth in the open dialog keeps the file.
  if (Face != kFacePicture) GlyphFileName.clear();
  SkipConfirms = SkipChecked;
  TableID = TableIndex;
  LB = ReadInt(LeftText, LB);
  TB = ReadInt(TopText, TB);
  WB = ReadInt(WidthText, WB);
  HB = ReadInt(HeightText, HB);
  for (int a = 0; a < kCalcActionCount; ++a)
    if (actionButton[static_cast<size_t>(a)]) theAction = a;
  isHidden = HideChecked;
  // An empty name box leaves the earlier position and hide variables in place.
  if (!name.empty()) {
    VarNo = {static_cast<int16_t>(bound.Left), static_cast<int16_t>(bound.Top), 0, 0};
    HideVarNo = bound.Hide;
    BlockRec& main = MainBlock();
    if (bound.Hide >= 1 && bound.Hide <= main.NVars()) main.Var(bound.Hide).Guess = 0;
  }
  return true;
}

void CalcButtonDialogModel::Delete() {
  theCaption = "Calculate";
  theAction = 0;
}

std::string DiagramButtonName(int varNo) {
  const BlockRec& main = MainBlock();
  if (varNo < 1 || varNo > main.NVars()) return {};
  const std::string& name = main.Var(varNo).Name.empty() ? main.Var(varNo).UCName : main.Var(varNo).Name;
  const std::string upper = UpperCase(name);
  // The position found in the upper-case copy cuts the original, so both must agree byte for byte.
  // For "B.left[2]" it is 1, which gives "B", and the index "[2]" is appended.
  const size_t at = upper.find(".LEFT");
  if (at == std::string::npos) return name;
  std::string result = name.substr(0, at);
  if (upper.find(".LEFT[") != std::string::npos) result += name.substr(name.find('[', at));
  return result;
}

}  // namespace zor
