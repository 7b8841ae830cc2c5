/*
 * Backs the diagram's control dialogs with plain models that work without a window. The check box,
 * radio and movie models are filled from a stored item by LoadFrom or reset by ActivateNew, edited
 * as text and flags, and checked by Ok, which turns the text into numbers and variable numbers
 * held in the model. StoreTo then copies those results without checking them, so it has to follow
 * an accepted Ok. Names typed for a control are bound to main-block variables during Ok, before
 * the item itself is touched. The frame-saving model shares one file type with the rest of the
 * program for the length of the run.
 */
#include "diagram/control_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "diagram/film_format.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// The frame file type chosen last: kept for the whole run, as the animation
// that saves frames reads it.
FrameFileType g_frameType = FrameFileType::Emf;

// Variable numbers start at 1, so 0 can mean "no variable", and a stored number beyond the table
// is treated the same way.
bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }

// Binds name's .left, .top, .hide (and .color) variables; the hide
// variable's guess and value become 0. False (nothing bound) when refused.
bool BindName(const std::string& name, bool color, DiagramNameBinding& out) {
  DiagramBindRequest req;
  req.Color = color;
  if (!BindDiagramName(name, req, out)) return false;
  // A control is hidden when its hide variable is above 0.99, so 0 keeps a newly named one
  // visible. This runs on each accepted name, so a value the variable held before is lost.
  if (ValidMain(out.Hide)) {
    VariableRec& h = MainBlock().Var(out.Hide);
    h.Guess = 0;
    h.Value = 0;
  }
  return true;
}

// Counts bytes of the string, not letters as shown.
std::string Clip30(const std::string& s) { return s.size() > 30 ? s.substr(0, 30) : s; }

}  // namespace

// On failure value keeps what it had, so the model holds on to the last accepted number. "1000"
// gives 1000; "-5" is a number but is refused for its sign.
bool ReadLocation(const std::string& text, int& value) {
  const std::optional<int32_t> v = GroupedStrToInt(Trim(text));
  if (!v || *v < 0) return false;
  value = *v;
  return true;
}

// Searches an upper-cased copy but cuts the original, so the user's spelling survives; this needs
// both strings to have the same positions. An invalid number or a name without ".LEFT" gives an
// empty string.
std::string NameFromLeftVariable(int leftVarNo) {
  if (!ValidMain(leftVarNo)) return {};
  const std::string& name = MainBlock().Var(leftVarNo).Name;
  const std::string up = UpperCase(name);
  // The indexed form is tried first, as plain ".LEFT" would match it too and lose the index. For
  // "S.left[2]", p is 1, giving "S" + "[2]".
  size_t p = up.find(".LEFT[");
  if (p != std::string::npos) return name.substr(0, p) + name.substr(name.find('[', p));
  p = up.find(".LEFT");
  return p == std::string::npos ? std::string() : name.substr(0, p);
}

// ---- Check box --------------------------------------------------------------------

void CheckBoxDialogModel::ActivateNew() { *this = CheckBoxDialogModel{}; }

// theLeft and theTop are not loaded here: Ok fills them from the texts, and StoreTo writes those
// numbers rather than the texts.
void CheckBoxDialogModel::LoadFrom(const DiagramCheckBoxRec& c) {
  isNew = false;
  Caption = c.Caption;
  Left = std::to_string(c.HoldLeft);
  Top = std::to_string(c.HoldTop);
  FontColor = c.FontColor;
  // A record without a usable size opens with the dialog's default.
  FontSize = c.FontSize > 0 ? c.FontSize : 12;
  // Bit 1 of the style is bold and bit 2 italic; StoreTo packs them the same way.
  Bold = (c.FontStyle & 1) != 0;
  Italic = (c.FontStyle & 2) != 0;
  Hide = c.Hidden;
  ExecuteonChange = c.ExecuteonChange;
  Unchecked = c.DowhenNotChecked;
  Checked = c.DoWhenChecked;
  for (int i = 0; i < 4; ++i) VarNo[static_cast<size_t>(i)] = c.VarNo[static_cast<size_t>(i)];
  HideVarNo = c.HideVarNo;
  // The name is worked out from the bound left variable, so a box without one opens with an empty
  // name.
  Name = NameFromLeftVariable(VarNo[0]);
}

// Returns the first field refused, in the order left, top, caption, name. The document counts as
// changed even when a field is then refused. Binding comes last because it can add variables: a
// bad location or caption leaves the variable table alone.
DialogField CheckBoxDialogModel::Ok() {
  MarkDocumentChanged();
  if (!ReadLocation(Left, theLeft)) return DialogField::Left;
  if (!ReadLocation(Top, theTop)) return DialogField::Top;
  if (Caption.empty()) return DialogField::Caption;
  Name = Clip30(Name);
  const std::string name = Trim(Name);
  if (!name.empty()) {
    DiagramNameBinding b;
    if (!BindName(name, false, b)) return DialogField::Name;
    VarNo[0] = b.Left;
    VarNo[1] = b.Top;
    HideVarNo = b.Hide;
  }
  return DialogField::None;
}

void CheckBoxDialogModel::StoreTo(DiagramCheckBoxRec& c) const {
  c.Caption = Caption;
  c.HoldLeft = static_cast<int16_t>(theLeft);
  c.HoldTop = static_cast<int16_t>(theTop);
  c.FontColor = FontColor;
  c.FontSize = static_cast<int16_t>(FontSize);
  // Replaces the two low bits and keeps the others: a stored 7 with just Italic set becomes 4 | 2
  // = 6.
  c.FontStyle = static_cast<uint8_t>((c.FontStyle & ~3) | (Bold ? 1 : 0) | (Italic ? 2 : 0));
  c.Hidden = Hide;
  c.ExecuteonChange = ExecuteonChange;
  c.DowhenNotChecked = Unchecked;
  c.DoWhenChecked = Checked;
  for (size_t i = 0; i < 4; ++i) c.VarNo[i] = static_cast<int16_t>(VarNo[i]);
  c.HideVarNo = static_cast<int16_t>(HideVarNo);
}

// ---- Radio group --------------------------------------------------------------------

std::string RadioStatementHint(int buttonNo) {
  // SelectButton compares the memo with this exact text to tell an untouched hint from real
  // statements, so both must come from here. The number is 1-based.
  return "{add ZOR commands that will be executed when button " + std::to_string(buttonNo) + " is clicked}";
}

void RadioDialogModel::ActivateNew() {
  *this = RadioDialogModel{};
  Buttons = {"Button 1", "Button 2", "Button 3"};
  // LastButtonNo is 0 in a fresh model, so this call saves nothing and just shows the first
  // button's hint.
  SelectButton(0);
}

void RadioDialogModel::LoadFrom(const DiagramRadioGroupRec& g) {
  isNew = false;
  Caption = g.Caption;
  Left = std::to_string(g.HoldLeft);
  Top = std::to_string(g.HoldTop);
  Width = g.Width > 0 ? g.Width : 457;
  Height = g.Height > 0 ? g.Height : 100;
  FontColor = g.FontColor;
  BackColor = g.Color;
  FontSize = g.FontSize > 0 ? g.FontSize : 10;
  Bold = (g.FontStyle & 1) != 0;
  Italic = (g.FontStyle & 2) != 0;
  Hide = g.Hidden;
  ExecuteonChange = g.ExecuteonChange;
  // At least 1, because PreviewHeight divides by it.
  Columns = std::clamp<int>(g.Columns, 1, 8);
  Buttons = g.Items;
  // Statements has room for kMaxRadioButtons lists and is indexed by button, so further buttons
  // are dropped.
  if (Buttons.size() > static_cast<size_t>(kMaxRadioButtons)) Buttons.resize(kMaxRadioButtons);
  for (auto& s : Statements) s.clear();
  // Either side may be the shorter one; buttons without a stored list keep the empty one set
  // above.
  for (size_t i = 0; i < g.DowhenChecked.size() && i < Statements.size(); ++i) Statements[i] = g.DowhenChecked[i];
  for (size_t i = 0; i < 4; ++i) VarNo[i] = g.VarNo[i];
  HideVarNo = g.HideVarNo;
  FillColorVarNo = g.FillColorVarNo;
  Name = NameFromLeftVariable(VarNo[0]);
  // The preview opens on the group's checked button, with its statements.
  LastButtonNo = 0;
  // An index of -1 (nothing checked) or one past the end opens on the first button.
  const int checked = g.ItemIndex >= 0 && static_cast<size_t>(g.ItemIndex) < Buttons.size() ? g.ItemIndex : 0;
  // LastButtonNo must be 0 by now, or the memo of an earlier use would be saved over the
  // statements just loaded.
  SelectButton(checked);
  // StoreTo compares against this and not against ItemIndex. A group with ItemIndex -1 opens on
  // button 0 with LoadedSelected 0, so an unchanged OK leaves it at -1.
  LoadedSelected = checked;
}

// Memo is a working copy of one button's statements. The save half runs even when i is out of
// range, so a call with the current button brings Statements up to date.
void RadioDialogModel::SelectButton(int i) {
  if (LastButtonNo >= 1 && LastButtonNo <= kMaxRadioButtons) {
    std::vector<std::string> kept = Memo;
    // An untouched hint counts as no statements; otherwise it would be stored as if the user had
    // typed it.
    if (kept.size() == 1 && kept[0] == RadioStatementHint(LastButtonNo)) kept.clear();
    Statements[static_cast<size_t>(LastButtonNo - 1)] = kept;
  }
  if (i < 0 || static_cast<size_t>(i) >= Buttons.size()) return;
  Selected = i;
  Memo = Statements[static_cast<size_t>(i)];
  if (Memo.empty()) Memo = {RadioStatementHint(i + 1)};
  LastButtonNo = i + 1;
}

// Statements of removed buttons stay in the model, so raising the count again brings them back,
// though their captions restart as "Button n". StoreTo leaves out those beyond the count.
void RadioDialogModel::SetButtonCount(int n) {
  n = std::clamp(n, 2, kMaxRadioButtons);
  while (static_cast<int>(Buttons.size()) > n) Buttons.pop_back();
  while (static_cast<int>(Buttons.size()) < n) Buttons.push_back("Button " + std::to_string(Buttons.size() + 1));
  // Moves a selection that fell off the end to the last button; the memo of the removed button is
  // saved on the way.
  if (Selected >= n) SelectButton(n - 1);
  // Replaces a height loaded from the group, so changing the spins gives up a custom one.
  Height = PreviewHeight();
}

// Goes through SetButtonCount for the new height; that call also raises a group of fewer than two
// buttons to two.
void RadioDialogModel::SetColumns(int c) {
  Columns = std::clamp(c, 1, 8);
  SetButtonCount(static_cast<int>(Buttons.size()));
}

int RadioDialogModel::PreviewHeight() const {
  const int n = static_cast<int>(Buttons.size());
  // The whole-number division comes before the multiplication. Eight buttons in one column at size
  // 10 give 9 * (5 + 18) + 20 = 227, which is capped at 203.
  return std::min((n + 1) / Columns * (FontSize / 2 + 18) + 20, 203);
}

DialogField RadioDialogModel::Ok() {
  MarkDocumentChanged();
  if (!ReadLocation(Left, theLeft)) return DialogField::Left;
  if (!ReadLocation(Top, theTop)) return DialogField::Top;
  // Reselecting the current button saves its memo. Without this the statements being edited would
  // be missing, as StoreTo reads Statements and not Memo.
  SelectButton(Selected);
  const std::string name = Trim(Clip30(Name));
  if (!name.empty()) {
    DiagramNameBinding b;
    if (!BindName(name, true, b)) return DialogField::Name;
    // The name binds position, hiding and fill colour; the last two slots stay 0.
    VarNo = {b.Left, b.Top, 0, 0};
    HideVarNo = b.Hide;
    FillColorVarNo = b.Color;
  } else {
    // Clearing the name unbinds the group. The variables themselves are not removed here.
    VarNo = {0, 0, 0, 0};
    HideVarNo = 0;
    FillColorVarNo = 0;
  }
  return DialogField::None;
}

void RadioDialogModel::StoreTo(DiagramRadioGroupRec& g) const {
  g.Caption = Caption;
  g.HoldLeft = static_cast<int16_t>(theLeft);
  g.HoldTop = static_cast<int16_t>(theTop);
  g.Width = static_cast<int16_t>(Width);
  g.Height = static_cast<int16_t>(Height);
  g.FontColor = FontColor;
  g.Color = BackColor;
  g.FontSize = static_cast<int16_t>(FontSize);
  g.FontStyle = static_cast<uint8_t>((g.FontStyle & ~3) | (Bold ? 1 : 0) | (Italic ? 2 : 0));
  g.Hidden = Hide;
  g.ExecuteonChange = ExecuteonChange;
  g.Columns = static_cast<int16_t>(Columns);
  g.Items = Buttons;
  // One list for each button, so an index means the same button in Items and DowhenChecked.
  g.DowhenChecked.assign(Buttons.size(), {});
  for (size_t i = 0; i < Buttons.size(); ++i) g.DowhenChecked[i] = Statements[i];
  // The checked button changes only when the user picked another one, so
  // that an OK without changes leaves the group as it was.
  if (isNew || Selected != LoadedSelected) {
    // Set together, because RadioGroupClicked puts ItemIndex back to LastButtonChecked in edit
    // mode and would otherwise undo this choice at the next click.
    g.ItemIndex = Selected;
    g.LastButtonChecked = Selected;
  }
  for (size_t i = 0; i < 4; ++i) g.VarNo[i] = static_cast<int16_t>(VarNo[i]);
  g.HideVarNo = static_cast<int16_t>(HideVarNo);
  g.FillColorVarNo = static_cast<int16_t>(FillColorVarNo);
}

// ---- Movie button ---------------------------------------------------------------------

bool ReadPositionField(const std::string& text, int largest, int& varNo, int& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  // These characters refuse the text before it is read as anything, so "12 5", "-5" and a
  // comma-grouped "1,000" all fail here, although GroupedStrToInt is used further down.
  const std::string kOperators = " =+-*/^(){},:;\"\r" + std::string(1, static_cast<char>(192));
  if (t.find_first_of(kOperators) != std::string::npos) return false;
  const unsigned char first = static_cast<unsigned char>(t[0]);
  varNo = 0;
  if (!std::isdigit(first) && t[0] != '.' && t[0] != ',') {
    // A number above this count tells that FindOrAddVariable added the variable rather than found
    // it.
    const int before = MainBlock().NVars();
    const int held = ErrorState;
    // ErrorState is shared. It is cleared so that an older error is not taken for a refusal of
    // this name, and put back afterwards so the attempt leaves no trace.
    ErrorState = 0;
    const int n = FindOrAddVariable(t);
    const bool refused = ErrorState != 0;
    ErrorState = held;
    if (!refused && ValidMain(n)) {
      // Just a new variable takes the incoming value; an existing one keeps its own. largest must
      // be 0 or more, as std::clamp needs its limits in order.
      if (n > before) MainBlock().Var(n).Value = std::clamp(value, 0, largest);
      varNo = n;
      return true;
    }
  }
  const std::optional<int32_t> v = GroupedStrToInt(t);
  if (!v) return false;
  value = *v;
  return true;
}

bool ReadFilmFormat(MovieDialogModel& d, const std::string& file) {
  const std::optional<std::string> path = LocateFile(file);
  if (!path) return false;
  // The fallback goes in before the format is read, so a false return for an unreadable film still
  // leaves 352 x 240 and the lock disabled. A missing file returns earlier and changes nothing.
  d.NativeW = 352;
  d.NativeH = 240;
  d.LockAspectEnabled = false;
  const std::optional<FilmSize> s = ReadFilmFrameSize(*path);
  if (!s) return false;
  d.NativeW = s->width;
  d.NativeH = s->height;
  d.LockAspectEnabled = true;
  return true;
}

void MovieDialogModel::ActivateNew() { *this = MovieDialogModel{}; }

void MovieDialogModel::LoadFrom(const DiagramButtonRec& b) {
  isNew = false;
  FileName = b.LinkButtonFileName;
  WithSound = b.WithSound;
  AutoRepeat = b.AutoRepeat;
  LockAspect = b.LockAspect;
  ShowButtons = b.ShowButtons;
  NativeW = b.NativeW;
  NativeH = b.NativeH;
  // Stored numbers outside the table become 0, so the lookups below are in range.
  for (size_t i = 0; i < 4; ++i) VarNo[i] = ValidMain(b.VarNo[i]) ? b.VarNo[i] : 0;
  Values = {b.HoldLeft, b.HoldTop, b.Width, b.Height};
  // A bound position shows its variable's name, which Ok resolves to the same variable again.
  Left = VarNo[0] > 0 ? MainBlock().Var(VarNo[0]).Name : std::to_string(b.HoldLeft);
  Top = VarNo[1] > 0 ? MainBlock().Var(VarNo[1]).Name : std::to_string(b.HoldTop);
  Width = b.Width > 0 ? std::to_string(b.Width) : "0";
  Height = b.Height > 0 ? std::to_string(b.Height) : "0";
  // Width and Height open as numbers, so their variable slots are cleared to match until Ok reads
  // a name there.
  VarNo[2] = VarNo[3] = 0;
}

void MovieDialogModel::FileNameChanged() {
  // Names that do not yet lead to a file, such as half-typed ones, leave the size alone.
  if (!FileExistsOnPath(FileName)) return;
  // Set before the film is read: an AVI with an unreadable header keeps 352 x 240, while a
  // readable one overwrites it below.
  if (UpperCase(FileName).ends_with(".AVI")) {
    Width = "352";
    Height = "240";
  }
  if (ReadFilmFormat(*this, FileName)) {
    Width = std::to_string(NativeW);
    Height = std::to_string(NativeH);
  }
}

bool MovieDialogModel::WidthExit() {
  if (!LockAspect) return true;
  const std::optional<int32_t> w = GroupedStrToInt(Trim(Width));
  if (!w) return false;
  if (NativeW <= 0) NativeW = 352;
  // The cast makes the product and the division floating point, which avoids integer overflow and
  // truncation; lround then gives whole pixels.
  Height = std::to_string(std::lround(static_cast<double>(NativeH) * *w / NativeW));
  return true;
}

bool MovieDialogModel::HeightExit() {
  if (!LockAspect) return true;
  const std::optional<int32_t> h = GroupedStrToInt(Trim(Height));
  // A native height of 0, as a sound file has, is refused here rather than divided by.
  if (!h || NativeH <= 0) return false;
  Width = std::to_string(std::lround(static_cast<double>(NativeW) * *h / NativeH));
  return true;
}

// When the lock is ticked the width wins and the height is recalculated. A width that is not a
// number is ignored without a refusal.
void MovieDialogModel::LockAspectExit() {
  if (!LockAspect) return;
  const std::optional<int32_t> w = GroupedStrToInt(Trim(Width));
  if (!w || NativeW <= 0) return;
  Height = std::to_string(std::lround(static_cast<double>(NativeH) * *w / NativeW));
}

DialogField MovieDialogModel::Ok(int screenWidth, int screenHeight) {
  if (!FileExistsOnPath(FileName)) return DialogField::FileName;
  // The arrays run in parallel with VarNo and Values: index i means the same field in all of them.
  const std::array<std::string*, 4> fields{&Left, &Top, &Width, &Height};
  // These limits apply to the starting value of a newly added variable, not to numbers typed
  // directly.
  const std::array<int, 4> largest{screenWidth - 10, screenHeight - 10, screenWidth, screenHeight};
  const std::array<DialogField, 4> ids{DialogField::Left, DialogField::Top, DialogField::Width, DialogField::Height};
  for (size_t i = 0; i < 4; ++i) {
    int var = 0, value = Values[i];
    // Fields before the refused one have already been taken over, and variables added for them
    // remain.
    if (!ReadPositionField(*fields[i], largest[i], var, value)) return ids[i];
    VarNo[i] = var;
    Values[i] = value;
  }
  // A size below 1 would show nothing, so it becomes 25.
  if (Values[2] < 1) Values[2] = 25;
  if (Values[3] < 1) Values[3] = 25;
  // Looks at the last four characters; the size test keeps the subtraction from wrapping on
  // shorter names. A sound file has no frame, so its native size is 0 x 0.
  if (UpperCase(FileName.substr(FileName.size() >= 4 ? FileName.size() - 4 : 0)) == ".WAV") {
    NativeW = NativeH = 0;
  } else if (NativeW < 1 || NativeH < 1) {
    NativeW = 352;
    NativeH = 240;
  }
  return DialogField::None;
}

void MovieDialogModel::StoreTo(DiagramButtonRec& b) const {
  // Set on each store, so the record becomes a movie button whatever it was before.
  b.ButtonType = TButtonType::MovieBButton;
  b.LinkButtonFileName = FileName;
  b.WithSound = WithSound;
  b.AutoRepeat = AutoRepeat;
  b.LockAspect = LockAspect;
  b.ShowButtons = ShowButtons;
  b.NativeW = static_cast<int16_t>(NativeW);
  b.NativeH = static_cast<int16_t>(NativeH);
  b.HoldLeft = Values[0];
  b.HoldTop = Values[1];
  b.Width = Values[2];
  b.Height = Values[3];
  for (size_t i = 0; i < 4; ++i) b.VarNo[i] = static_cast<int16_t>(VarNo[i]);
}

// ---- Animation bar ---------------------------------------------------------------------

void AnimationDialogModel::Activate(const DiagramSettings& s, const std::vector<std::string>& tables,
                                    int currentTab) {
  LB = s.AnimationBarLeft;
  TB = s.AnimationBarTop;
  Left = std::to_string(LB);
  Top = std::to_string(TB);
  Entries.clear();
  // Entry 0 stands for all tables or for none, so the table with 0-based tab t sits at index t +
  // 1.
  Entries.push_back(tables.empty() ? "No Parametric Table" : "All Parametric Tables");
  for (const std::string& t : tables) Entries.push_back(t);
  TableID = currentTab >= 0 ? currentTab + 1 : 0;
  ListEnabled = Entries.size() > 2;
  // With fewer than two tables there is nothing to choose: the last entry is taken, index 1 for a
  // single table and 0 for none.
  if (!ListEnabled) TableID = static_cast<int>(Entries.size()) - 1;
  SetAction(s.AnimationAction == 1 ? 1 : 0);
  if (Action == 1) {
    // For Solve Table the stored choice wins over the current tab. It is range-checked, since the
    // list of tables may have changed: with three entries a stored 5 becomes 0.
    TableID = s.AnimationTable;
    if (TableID < 0 || TableID >= static_cast<int>(Entries.size())) TableID = 0;
    if (!ListEnabled) TableID = static_cast<int>(Entries.size()) - 1;
  }
}

// Keeps ListVisible in step with Action, so changes should come through here rather than set
// Action directly.
void AnimationDialogModel::SetAction(int action) {
  Action = action;
  ListVisible = action == 1 || action == 3;
}

bool AnimationDialogModel::Ok() {
  if (!ReadLocation(Left, LB) || !ReadLocation(Top, TB)) return false;
  return true;
}

void AnimationDialogModel::StoreTo(DiagramSettings& s) const {
  s.AnimationAction = static_cast<int16_t>(Action);
  s.AnimationTable = static_cast<int16_t>(TableID);
  s.AnimationBarLeft = static_cast<int16_t>(LB);
  s.AnimationBarTop = static_cast<int16_t>(TB);
}

// Works on the settings alone and needs no Ok; the stored position and table stay as they were.
void AnimationDialogModel::Delete(DiagramSettings& s) const {
  s.AnimationAction = 0;
  s.AnimationBarHidden = true;
}

// ---- Saving frames ---------------------------------------------------------------------

namespace {
// The words must have three letters, because TypeChanged replaces exactly three characters.
const char* TypeWord(FrameFileType t) {
  switch (t) {
    case FrameFileType::Emf: return "EMF";
    case FrameFileType::Jpg: return "JPG";
    case FrameFileType::Bmp: return "BMP";
  }
  return "emf";
}
}  // namespace

FrameFileType& FrameTypeSetting() { return g_frameType; }

void SaveMovieDialogModel::Activate() {
  Label =
      "Diagram window frames displayed in the animation will be saved in Frame_XX.emf files in the following "
      "directory:";
  // The label above starts with "emf"; this puts in the kept type's word.
  TypeChanged(g_frameType);
}

void SaveMovieDialogModel::TypeChanged(FrameFileType t) {
  Type = t;
  // The first dot is the one in "Frame_XX.emf", so new label text must not put another before it.
  // Ahead of Activate the label is empty and just Type changes.
  const size_t dot = Label.find('.');
  if (dot != std::string::npos && dot + 3 < Label.size()) Label.replace(dot + 1, 3, TypeWord(t));
}

// Until this call a new choice lives in the model alone, so leaving without it keeps the former
// type.
void SaveMovieDialogModel::Close() const { g_frameType = Type; }

std::string FrameFileName(const std::string& movieFile, int k, FrameFileType t) {
  // Takes the extension to be a dot and three letters. A name under four characters gives an empty
  // base, as in "_00001.emf".
  const std::string base = movieFile.size() >= 4 ? movieFile.substr(0, movieFile.size() - 4) : std::string();
  char digits[16];
  // Five digits are a minimum: frame 100000 prints all six, and the names then no longer sort by
  // number.
  std::snprintf(digits, sizeof digits, "%05d", k);
  const char* ext = t == FrameFileType::Emf ? ".emf" : t == FrameFileType::Jpg ? ".jpg" : ".bmp";
  return base + "_" + digits + ext;
}

}  // namespace zor
