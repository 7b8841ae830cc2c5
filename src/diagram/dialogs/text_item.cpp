/*
 * Runs the editing of a diagram's text items: Activate picks or creates an item and copies it into
 * control values, Ok or Apply checks these and writes them back, and Cancel restores the list
 * copied at the start. The edited record stays in the model's list throughout and is found by its
 * index item_, so code that inserts, erases or moves records must keep that index right. Slider
 * bounds live in the bound variable, not in the item. With several items selected, Ok changes only
 * what differs from the item shown.
 */
#include "diagram/dialogs/text_item.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "core/values.h"
#include "diagram/editing.h"
#include "equations/diagram_inputs.h"
#include "equations/vartable.h"
#include "plots/dialogs/object_props.h"

namespace zor {

namespace {

constexpr uint8_t kText = static_cast<uint8_t>(DiagTextType::justtext);
constexpr uint8_t kInput = static_cast<uint8_t>(DiagTextType::inputvar);
constexpr uint8_t kOutput = static_cast<uint8_t>(DiagTextType::outputvar);

// Variable numbers start at 1, so 0 stands for no variable and fails here.
bool ValidMainVar(int k) { return k >= 1 && k <= MainBlock().NVars(); }

bool IsStringVar(int k) {
  if (!ValidMainVar(k)) return false;
  const VariableRec& v = MainBlock().Var(k);
  return v.isStringVar || EndsWith(v.Name, "$");
}

std::optional<int32_t> WholeNumber(const std::string& text) { return GroupedStrToInt(Trim(text)); }

// Saturates instead of wrapping: 40000 becomes 32767, not a negative coordinate.
int16_t I16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

// The point size an item is drawn in: a size of 0 (never set) draws at 10.
int DrawnSize(const DiagramTextRec& t) { return t.SizeNo > 0 ? t.SizeNo : 10; }

}  // namespace

// Replaces the first occurrence of each code, in table order and in any letter case: "x_dot"
// becomes "x\.". The search runs on an upper-case copy, made afresh each time because the previous
// replacement has shifted the positions.
std::string ConvertSuffixCodes(const std::string& text) {
  static const struct {
    const char* code;
    const char* markup;
  } kCodes[] = {{"_DOT", "\\."},   {"|STAR", "*"},  {"_DDOT", "\\:"}, {"|PLUS", "+"},
                {"|MINUS", "\xE2\x80\x93"}, {"_BAR", "\\_"}, {"_HAT", "\\^"}, {"_TILDE", "\\~"}};
  std::string s = text;
  for (const auto& c : kCodes) {
    const size_t at = UpperCase(s).find(c.code);
    if (at != std::string::npos) s.replace(at, std::string(c.code).size(), c.markup);
  }
  return s;
}

// Appends a provisional item and returns its index. Its looks come from the last item of the same
// kind in this window, else from the last item in the list, else from fixed defaults; everything
// that ties the copied item to a variable, file, group or list is then cleared.
int NewDiagramText(DiagramModel& m, const std::string& text, DiagTextType kind, int windowNo) {
  const uint8_t k = static_cast<uint8_t>(kind);
  const DiagramTextRec* last = nullptr;
  const DiagramTextRec* same = nullptr;
  for (const DiagramTextRec& t : m.TextList) {
    last = &t;
    if (t.TextType == k && t.WindowNo == windowNo) same = &t;
  }
  DiagramTextRec r;
  if (same) {
    r = *same;
    r.theRect.Left = last->theRect.Left;
    // Two drawn sizes further down: with the last item at 50 and a size of 12, the new one starts
    // at 74.
    r.theRect.Top = I16(last->theRect.Top + 2 * DrawnSize(*same));
  } else if (last) {
    r = *last;
    if (last->WindowNo == windowNo) {
      r.theRect.Top = I16(last->theRect.Top + 2 * DrawnSize(*last));
    } else {
      // The last item lies in another window, so its position means nothing here and the default
      // corner is used.
      r.theRect.Left = 25;
      r.theRect.Top = 50;
    }
  } else {
    r.theRect = {25, 50, kUnmeasuredEdge, kUnmeasuredEdge};
    r.SizeNo = 12;
    r.Opaque = true;
    r.WithUnits = r.ShowVar = r.SliderShowValue = true;
    r.TextColor = 0;
    r.FillColor = kDiagramWhite;
  }
  // The new text has another extent than the copied one, so both edges are marked as not yet
  // measured.
  r.theRect.Right = r.theRect.Bottom = kUnmeasuredEdge;
  if (!same && !last) r.CopyRect = r.theRect;
  r.theText = text;
  r.TextType = k;
  r.VarNo = r.FileNo = r.HideVarNo = r.ColorVarNo = 0;
  r.VarName.clear();  // the item copied for its looks is bound to nothing yet
  r.inGroup = -1;
  r.Locked = false;
  r.WindowNo = static_cast<int16_t>(windowNo);
  r.DropDown.reset();
  r.Slider.reset();
  r.DropDownIndex = 0;
  r.Selected = false;
  r.Hidden = true;  // not drawn while the dialog is open
  m.TextList.push_back(std::move(r));
  return static_cast<int>(m.TextList.size()) - 1;
}

// Numbers are tried first, so a text is looked up as a variable name only when it does not read as
// a number. Empty text and unknown names return with Ok false; the lookup adds no variable.
SliderBound ReadSliderBound(const std::string& text) {
  SliderBound b;
  const std::string t = Trim(text);
  if (t.empty()) return b;
  double v = 0;
  if (TryParseReal(t, v)) {
    b.Ok = true;
    b.IsNumber = true;
    b.Number = v;
    return b;
  }
  b.VarNo = VariableIndexByName(MainBlock(), t);
  b.Ok = b.VarNo > 0;
  return b;
}

TextItemDialogModel::TextItemDialogModel(DiagramModel& m, int windowNo) : m_(m), window_(windowNo) {
  MakeBackup(m_, window_);
}

std::string TextItemDialogModel::Caption() const {
  if (multi_) return "Change Selected Diagram Text Items";
  return isNew_ ? "Add Diagram Text Item" : "Modify Diagram Text Item";
}

// Falls back from an item index out of range to the first selected item of the window, and from
// there to a new item. Returns false only when a new item is needed and the diagram has no room
// for it.
bool TextItemDialogModel::Activate(int item) {
  // Copied before a provisional item is added or a field is repaired, so that Cancel undoes both.
  backupList_ = m_.TextList;
  int selected = 0, firstSelected = -1;
  for (size_t i = 0; i < m_.TextList.size(); ++i) {
    const DiagramTextRec& t = m_.TextList[i];
    if (t.WindowNo != window_ || !t.Selected) continue;
    ++selected;
    if (firstSelected < 0) firstSelected = static_cast<int>(i);
  }
  if (item < 0 || static_cast<size_t>(item) >= m_.TextList.size()) item = firstSelected;
  // Two selected items are enough for this mode, even when the caller named a particular item;
  // that item then supplies the values shown and the basis that MultiOk compares with.
  multi_ = selected >= 2 && item >= 0;
  if (item < 0) {
    if (!RoomInDiagram(m_, 1, 0)) return false;
    item = NewDiagramText(m_, kNewTextCaption, DiagTextType::justtext, window_);
    isNew_ = true;
  }
  item_ = item;
  DiagramTextRec& t = Rec();
  // Taken before the repairs below, so an OK without changes can put back even the fields they
  // alter.
  backup_ = t;

  outputEnabled_ = MainBlock().NVars() > 0;
  // Without variables there is nothing an input or output could be bound to, so the item is shown
  // as plain text.
  if (!outputEnabled_) t.TextType = kText;

  const int n = MainBlock().NVars();
  if (t.VarNo_Left < 1 || t.VarNo_Left > n) t.VarNo_Left = 0;
  // A top binding counts only together with a left one; a left number out of range therefore drops
  // both.
  if (t.VarNo_Top < 0 || t.VarNo_Top > n || t.VarNo_Left == 0) t.VarNo_Top = 0;
  Left = std::to_string(t.theRect.Left);
  Top = std::to_string(t.theRect.Top);
  // The name is worked out from the variable bound to the left edge; an item without that binding
  // leaves Name as it was.
  if (!isNew_ && t.VarNo_Left > 0) Name = NameFromBoundVariable(MainBlock().Var(t.VarNo_Left).Name, ".LEFT");
  // Plain text gets its variable through its name in ApplyName, so without a name binding a
  // leftover number is dropped.
  if (t.TextType == kText && t.VarNo_Left == 0) t.VarNo = 0;
  TextColor = t.TextColor;
  Size = std::to_string(DrawnSize(t));
  FontNo = std::clamp<int>(t.FontNo, 0, 7);
  // The style is a bit mask: 1 bold, 2 italic, 4 underline, so bold and underlined is 5. SingleOk
  // and MultiOk build it the same way.
  Bold = (t.StyleNo & 1) != 0;
  Italic = (t.StyleNo & 2) != 0;
  Underline = (t.StyleNo & 4) != 0;
  Background = t.Opaque;
  FillColor = t.FillColor;
  Frame = t.Box;
  Hide = isNew_ ? false : t.Hidden;
  Kind = static_cast<TextItemKind>(std::min<uint8_t>(t.TextType, 2));
  if (t.TextType == kText) {
    Text = t.theText;
    Vertical = t.Orientation == static_cast<uint8_t>(OrientationType::Vertical);
    WithUnits = ShowVar = true;
  } else {
    VarNo = t.VarNo;
    WithUnits = t.WithUnits;
    ShowVar = t.ShowVar;
    FormatDisplay = t.Justification > 0;
    // SliderShowValue serves two controls: the file browsing choice of a string input and the
    // value display of a slider, read below. Ok writes it according to which of them applies.
    BrowseFile = t.SliderShowValue;
    if (Kind == TextItemKind::Input) {
      // The held position lets ApplyTabPosition tell a position the user changed from the one
      // first shown.
      TabPos = holdTabPosition_ = TabPositionOf(item_);
      Slider = t.Slider.has_value();
      if (t.Slider) {
        ShowValue = t.SliderShowValue;
        SliderWidth = std::clamp(t.Slider->Width, 50, 200);
        IntegersOnly = t.Slider->IntegerOnly;
      }
      ShowSliderBounds();
    }
  }
  // The snapshot has to follow all loading above, since Ok takes any difference from it as a
  // change by the user.
  loaded_ = Controls();
  return true;
}

// Gathers the controls by position for the comparison in Ok. A new control must be added here as
// well, or changing it alone would count as no change and be discarded.
TextItemDialogModel::ControlValues TextItemDialogModel::Controls() const {
  // The tab position counts for inputs only, where its box is shown.
  return {Kind,     Text,       VarNo,   WithUnits, ShowVar, FormatDisplay, BrowseFile, FontNo,    Size,      Bold,
          Italic,   Underline,  TextColor, FillColor, Background, Frame,   Vertical,   Hide,      Left,      Top,
          Name,     HideArrays, TabShown() ? TabPos : 0, Slider,    Minimum, Maximum,       SliderWidth, ShowValue, IntegersOnly};
}

// A bound tied to a valid variable shows that variable's name, any other its number in the
// variable's display format. An invalid VarNo leaves the boxes as they are.
void TextItemDialogModel::ShowSliderBounds() {
  if (!ValidMainVar(VarNo)) return;
  const VariableRec& v = MainBlock().Var(VarNo);
  Minimum = ValidMainVar(v.LowerVarNo) ? MainBlock().Var(v.LowerVarNo).Name : FormatNumber(v.Lower, v.DisplayF);
  Maximum = ValidMainVar(v.UpperVarNo) ? MainBlock().Var(v.UpperVarNo).Name : FormatNumber(v.Upper, v.DisplayF);
}

// Clears applied_, so that the provisional item left by Apply is stored by the next OK like any
// edited item.
void TextItemDialogModel::ChooseKind(TextItemKind k) {
  applied_ = false;
  Kind = k;
  if (k == TextItemKind::Text || k == TextItemKind::Formatted) return;
  Rec().TextType = static_cast<uint8_t>(k);
  // Kind must already be set here, because the list depends on it: an input's list ends with the
  // entry for a new string variable and so is not empty.
  const std::vector<VariableEntry> list = Variables();
  const bool listed = std::any_of(list.begin(), list.end(), [&](const VariableEntry& e) { return e.VarNo == VarNo; });
  // A variable that is still listed stays chosen; otherwise the first entry is taken.
  if (!listed || VarNo == 0) VarNo = list.empty() ? 0 : list.front().VarNo;
  if (k == TextItemKind::Input) {
    TabPos = TabPositionOf(item_);
    ShowSliderBounds();
  }
}

// For an input this replaces whatever was typed in the bound boxes with the new variable's bounds.
void TextItemDialogModel::ChooseVariable(int varNo) {
  VarNo = varNo;
  applied_ = false;
  if (Kind == TextItemKind::Input) ShowSliderBounds();
}

// Builds the list afresh on each call: visible variables sorted by name, then additions that are
// appended unsorted.
std::vector<VariableEntry> TextItemDialogModel::Variables() const {
  std::vector<VariableEntry> list;
  auto fill = [&](bool hideArrays) {
    list.clear();
    const BlockRec& b = MainBlock();
    for (int k = 1; k <= b.NVars(); ++k) {
      const VariableRec& v = b.Var(k);
      if (StartsWith(v.Name, "@") || v.InUse == -9) continue;
      if (hideArrays && EndsWith(v.Name, "]")) continue;
      list.push_back({v.Name, k});
    }
    std::sort(list.begin(), list.end(),
              [](const VariableEntry& a, const VariableEntry& b) { return UpperCase(a.Name) < UpperCase(b.Name); });
    // Variables bound to items with a drop-down are offered even when the filters above left them
    // out, each once.
    for (const DiagramTextRec& t : m_.TextList) {
      if (!t.DropDown || !ValidMainVar(t.VarNo)) continue;
      if (std::none_of(list.begin(), list.end(), [&](const VariableEntry& e) { return e.VarNo == t.VarNo; }))
        list.push_back({b.Var(t.VarNo).Name, t.VarNo});
    }
  };
  fill(HideArrays);
  // If hiding array elements leaves nothing to choose from, they are shown after all.
  if (list.empty() && HideArrays) fill(false);
  if (Kind == TextItemKind::Input) list.push_back({kNewStringVariableCaption, kNewStringVariableEntry});
  return list;
}

bool TextItemDialogModel::StringVariable() const { return IsStringVar(VarNo); }

bool TextItemDialogModel::UnitsShown() const {
  if (multi_ || Kind == TextItemKind::Text || Kind == TextItemKind::Formatted) return false;
  return !(Kind == TextItemKind::Output && StringVariable());
}

// One check box, WithUnits, has two meanings: for a string input it turns the string list on,
// otherwise it adds the units. StringEditShown and BrowseShown split on the same flag.
std::string TextItemDialogModel::UnitsCaption() const {
  return Kind == TextItemKind::Input && StringVariable() ? "Use string list" : "Include units";
}

bool TextItemDialogModel::StringEditShown() const {
  return Kind == TextItemKind::Input && StringVariable() && WithUnits;
}

bool TextItemDialogModel::BrowseShown() const {
  return Kind == TextItemKind::Input && StringVariable() && !WithUnits;
}

bool TextItemDialogModel::SliderShown() const { return Kind == TextItemKind::Input && !StringVariable() && !multi_; }

// The tab order is the order of the inputs in the list. The item itself is counted even while its
// record is not yet an input: with inputs at 0 and 3, a text at 2 gets position 2.
int TextItemDialogModel::TabPositionOf(int item) const {
  int rank = 0;
  for (int i = 0; i <= item && static_cast<size_t>(i) < m_.TextList.size(); ++i) {
    const DiagramTextRec& t = m_.TextList[static_cast<size_t>(i)];
    if (t.WindowNo == window_ && (t.TextType == kInput || i == item)) ++rank;
  }
  return rank;
}

// Counts the edited item whatever its stored type, as TabPositionOf does, so its position cannot
// exceed the count.
int TextItemDialogModel::TabCount() const {
  int n = 0;
  for (size_t i = 0; i < m_.TextList.size(); ++i) {
    const DiagramTextRec& t = m_.TextList[i];
    if (t.WindowNo == window_ && (t.TextType == kInput || static_cast<int>(i) == item_)) ++n;
  }
  return n;
}

// Returns a message for a name already taken, else an empty string. An empty answer also returns
// no message, but leaves VarNo on the new-variable entry, which Ok refuses.
std::string TextItemDialogModel::NewStringVariable(const std::string& answer) {
  VarNo = kNewStringVariableEntry;
  // The cut comes before the "$" is added, so 30 characters typed without one make a name of 31; "
  // name " becomes "name$".
  std::string name = TrimLeft(answer.substr(0, std::min<size_t>(answer.size(), 30)));
  if (Trim(name).empty()) return {};
  name = TrimRight(name);
  if (name.back() != '$') name += '$';
  SetCurrentBlock(nullptr);
  const int before = MainBlock().NVars();
  const int k = FindOrAddVariable(name);
  // An added variable gets a number above the old count; a lower one means the search found an
  // existing variable.
  if (k <= before) return "Variable " + name + " is already in use";
  MainBlock().Var(k).isStringVar = true;
  VarNo = k;
  Rec().Justification = 1;
  FormatDisplay = true;
  BrowseFile = false;
  Rec().SliderShowValue = false;
  return {};
}

// Works in a fixed order: unchanged item, size, input and slider checks, several items, untouched
// item after Apply, and last the full store in SingleOk. A refusal names the field in the result;
// a refused size is only reported and does not stop the rest.
TextOkResult TextItemDialogModel::Ok() {
  TextOkResult r;
  // An existing item whose controls (and strings) are as they were shown
  // keeps every field: nothing is read back, so that what the dialog does
  // not show, or shows rounded, is not lost.
  if (!isNew_ && !multi_ && !applied_ && Controls() == loaded_ && Rec().DropDown == backup_.DropDown) {
    // Also undoes what Activate and ChooseKind wrote into the record while the dialog was open.
    Rec() = backup_;
    r.Stored = true;
    return r;
  }
  DiagramTextRec& t = Rec();
  // The size box: 6..99, anything else keeps the size (and OK goes on).
  if (std::optional<int32_t> s = WholeNumber(Size); s && *s >= 6 && *s <= 99) {
    t.SizeNo = static_cast<int16_t>(*s);
  } else {
    r.SizeRefused = true;
  }
  // Size and font may change the extent, so the measured edges are given up.
  t.theRect.Right = t.theRect.Bottom = kUnmeasuredEdge;

  if (Kind == TextItemKind::Input && !multi_) {
    if (VarNo == 0) return {false, TextField::NoSelection, r.SizeRefused};
    if (VarNo == kNewStringVariableEntry) return {false, TextField::Variable, r.SizeRefused};
    if (SliderShown() && Slider && ValidMainVar(VarNo)) {
      // A bound that reads as a number (a sign included) is a number and
      // frees the bound from any variable; other text names a variable.
      const SliderBound lo = ReadSliderBound(Minimum), hi = ReadSliderBound(Maximum);
      // Both bounds are checked before either is written, so a bad maximum does not leave a new
      // minimum behind.
      if (!lo.Ok) return {false, TextField::Minimum, r.SizeRefused};
      if (!hi.Ok) return {false, TextField::Maximum, r.SizeRefused};
      VariableRec& v = MainBlock().Var(VarNo);
      if (lo.IsNumber) {
        v.Lower = lo.Number;
        v.LowerVarNo = 0;
      } else {
        // The number in Lower stays, but ShowSliderBounds prefers a valid variable over it; that
        // is why the numeric branch has to set the variable number to 0.
        v.LowerVarNo = static_cast<int16_t>(lo.VarNo);
      }
      if (hi.IsNumber) {
        v.Upper = hi.Number;
        v.UpperVarNo = 0;
      } else {
        v.UpperVarNo = static_cast<int16_t>(hi.VarNo);
      }
    } else {
      // A drop-down keeps the string chosen in it.
      if (!t.DropDown) t.DropDownIndex = 0;
      t.Slider.reset();
      t.SliderShowValue = BrowseShown() && BrowseFile;
    }
  }
  if (multi_) {
    MultiOk();
    MarkDocumentChanged();
    return {true, TextField::None, r.SizeRefused};
  }
  if (applied_) {
    // The controls were not turned to the provisional item after Apply, so one still reading "New
    // text", in any letter case, is removed instead of being left in the diagram.
    if (UpperCase(t.theText) == "NEW TEXT") m_.TextList.erase(m_.TextList.begin() + item_);
    return {true, TextField::None, r.SizeRefused};
  }
  if (!SingleOk(r)) return r;
  r.Stored = true;
  MarkDocumentChanged();
  return r;
}

// Writes the controls into the record step by step and returns false at the first refusal with
// r.Field set. Fields written before that keep their new values; Cancel puts the old records back.
bool TextItemDialogModel::SingleOk(TextOkResult& r) {
  DiagramTextRec& t = Rec();
  t.Hidden = Hide;
  t.TextColor = TextColor;
  t.Opaque = Background;
  t.FillColor = Background ? FillColor : kDiagramWhite;
  t.Box = Frame;
  t.FontNo = static_cast<int16_t>(FontNo);
  t.StyleNo = static_cast<int16_t>((Bold ? 1 : 0) | (Italic ? 2 : 0) | (Underline ? 4 : 0));
  t.Orientation = static_cast<uint8_t>(Kind == TextItemKind::Text && Vertical ? OrientationType::Vertical
                                                                             : OrientationType::Horizontal);
  const std::optional<int32_t> left = WholeNumber(Left);
  if (!left) return r.Field = TextField::Left, false;
  const std::optional<int32_t> top = WholeNumber(Top);
  if (!top) return r.Field = TextField::Top, false;
  if (*left != t.theRect.Left || *top != t.theRect.Top) t.theRect.Right = t.theRect.Bottom = kUnmeasuredEdge;
  t.theRect.Left = I16(*left);
  t.theRect.Top = I16(*top);
  // Must come before ApplyName, which sets this number for a named item but does not clear it for
  // an empty name.
  t.HideVarNo = 0;
  // Formatted text has no stored type of its own here and is kept as plain text; OkFormatted is
  // the way to a rich text object.
  t.TextType = static_cast<uint8_t>(Kind == TextItemKind::Formatted ? TextItemKind::Text : Kind);
  if (!ApplyName()) return r.Field = TextField::Name, false;

  if (Kind == TextItemKind::Input || Kind == TextItemKind::Output) {
    if (VarNo == 0) return r.Field = TextField::SelectVariable, false;
    if (!ValidMainVar(VarNo)) return r.Field = TextField::Variable, false;
    // Set before StringListOk, which finds the variable to assign through the record's number.
    t.VarNo = static_cast<int16_t>(VarNo);
    t.WithUnits = WithUnits;
    t.ShowVar = ShowVar;
    VariableRec& v = MainBlock().Var(VarNo);
    // The record names the variable it is bound to: reopening binds by it.
    t.VarName = v.Name;
    const bool isString = StringVariable();
    // A string variable's value is an index into the string table. One that is not set or lies
    // past the end, such as 40 in a table of 12, is put on the first entry.
    if (isString && (IsNotSet(v.Value) || v.Value > StringTableCount())) {
      v.Value = 1;
      t.Value = 1;
    }
    if (isString && Kind == TextItemKind::Input) StringListOk(t);
    if (Kind != TextItemKind::Input) {
      t.DropDown.reset();
      t.Slider.reset();
    }
    // The display format choice applies to a drop-down; without one it is stored as off.
    if (!t.DropDown) t.Justification = 0;
    // The value the next calculation takes: the variable's, the one a
    // compile set aside, else its guess (never the cleared mark a compile
    // leaves).
    const double shown = DiagramInputValue(v);
    t.theText = FormatNumber(shown, v.DisplayF);
    // For a string the item's value was already settled above or in StringListOk, so it is not
    // overwritten.
    if (!isString) t.Value = shown;
    if (SliderShown() && Slider) {
      t.Slider = DiagramSlider{std::clamp(SliderWidth, 50, 200), IntegersOnly};
      t.SliderShowValue = ShowValue;
    } else if (!isString) {
      t.Slider.reset();
    }
    // Must stay the last step: it can move the record within the list, after which the reference t
    // no longer denotes this item.
    if (Kind == TextItemKind::Input) ApplyTabPosition();
  } else {
    t.DropDown.reset();
    t.Slider.reset();
    // Each markup is shorter than its code, so text cut to 255 first does not grow past that in
    // the conversion.
    t.theText = ConvertSuffixCodes(CutUtf8(Text, 255));
  }
  return true;
}

// Without the string list the drop-down goes; with it, the slider goes, and EditStrings is called
// only when the drop-down has just been created. An existing list is left alone.
void TextItemDialogModel::StringListOk(DiagramTextRec& t) {
  if (!WithUnits) {
    t.DropDown.reset();
    return;
  }
  t.Justification = FormatDisplay ? 1 : 0;
  t.Slider.reset();
  if (!t.DropDown) {
    t.DropDown = DiagramDropDown{};
    if (EditStrings) EditStrings(t);
    if (!t.DropDown->Items.empty()) {
      // An index of 4 with three strings becomes 2. The string picked is interned, and its table
      // number becomes the value of both the variable and the item.
      const int i = std::clamp<int>(t.DropDownIndex, 0, static_cast<int>(t.DropDown->Items.size()) - 1);
      const int s = InternString(t.DropDown->Items[static_cast<size_t>(i)]);
      MainBlock().Var(t.VarNo).Value = s;
      t.Value = s;
    }
  }
}

// Ties the item's position, color and visibility to variables derived from its name, or frees
// position and color when the name is empty. Returns false when the name cannot be bound, before
// any field of the record is changed.
bool TextItemDialogModel::ApplyName() {
  DiagramTextRec& t = Rec();
  const std::string name = Trim(Name);
  const bool plain = Kind == TextItemKind::Text || Kind == TextItemKind::Formatted;
  if (name.empty()) {
    t.VarNo_Left = t.VarNo_Top = t.ColorVarNo = 0;
    if (plain) t.VarNo = 0;
    return true;
  }
  DiagramNameBinding b;
  if (!BindDiagramName(name, {true, plain, false}, b)) return false;
  t.VarNo_Left = static_cast<int16_t>(b.Left);
  t.VarNo_Top = static_cast<int16_t>(b.Top);
  t.ColorVarNo = static_cast<int16_t>(b.Color);
  t.HideVarNo = static_cast<int16_t>(b.Hide);
  VariableRec& hide = MainBlock().Var(b.Hide);
  hide.Value = hide.Guess = 0;
  // Only plain text takes its variable from the name; inputs and outputs use the one chosen in the
  // list, which SingleOk stores.
  if (plain) t.VarNo = static_cast<int16_t>(b.Text);
  return true;
}

// Moves the record to the place of the input that now has the wanted rank. SingleOk has already
// stored the input type, so the item itself takes part in the count.
void TextItemDialogModel::ApplyTabPosition() {
  if (TabPos == holdTabPosition_ || TabPos < 1) return;
  int rank = 0, target = -1;
  for (size_t i = 0; i < m_.TextList.size(); ++i) {
    const DiagramTextRec& t = m_.TextList[i];
    if (t.WindowNo != window_ || t.TextType != kInput) continue;
    if (++rank == TabPos) {
      target = static_cast<int>(i);
      break;
    }
  }
  // A position beyond the number of inputs finds no target and leaves the order as it is.
  if (target < 0 || target == item_) return;
  DiagramTextRec moved = std::move(m_.TextList[static_cast<size_t>(item_)]);
  m_.TextList.erase(m_.TextList.begin() + item_);
  // Erasing shifts later records down by one, which makes the same index right in both directions.
  // With inputs at 0, 2 and 5, moving the first to position 3 inserts it at 5, behind the former
  // third, now at 4.
  m_.TextList.insert(m_.TextList.begin() + target, std::move(moved));
  item_ = target;
  holdTabPosition_ = TabPos;
}

// Compares each control with backup_, the item shown, and passes only the differences on to the
// selected items of this window, so their other settings stay as they differ.
void TextItemDialogModel::MultiOk() {
  const int16_t style = static_cast<int16_t>((Bold ? 1 : 0) | (Italic ? 2 : 0) | (Underline ? 4 : 0));
  const std::optional<int32_t> size = WholeNumber(Size);
  for (DiagramTextRec& t : m_.TextList) {
    if (t.WindowNo != window_ || !t.Selected) continue;
    if (FontNo != backup_.FontNo) {
      t.FontNo = static_cast<int16_t>(FontNo);
      if (t.TextType != kInput) {
        t.DropDown.reset();
        t.Slider.reset();
      }
    }
    // Compared with the drawn size, as that is what the box showed: an item stored with 0 shows
    // 10, and leaving that alone is no change.
    if (size && *size >= 6 && *size <= 99 && *size != DrawnSize(backup_)) t.SizeNo = static_cast<int16_t>(*size);
    if (TextColor != backup_.TextColor) t.TextColor = TextColor;
    if (Background && FillColor != backup_.FillColor) {
      t.FillColor = FillColor;
      t.Opaque = true;
    }
    // The style is passed on as a whole: turning on bold for a plain item shown gives 1, and a
    // selected italic item with 2 loses its italics.
    if (style != backup_.StyleNo) t.StyleNo = style;
    if (Background != backup_.Opaque) {
      t.Opaque = Background;
      if (!Background) t.FillColor = kDiagramWhite;
    }
    if (Frame != backup_.Box) t.Box = Frame;
    t.theRect.Right = t.theRect.Bottom = kUnmeasuredEdge;
  }
}

// Stores the current item through Ok and then goes on with a fresh provisional one of the same
// kind, keeping the other control values for it.
TextOkResult TextItemDialogModel::Apply() {
  const TextItemKind kind = Kind;
  // The next provisional item must fit as well: else nothing is stored and
  // OK stays the way to keep this one.
  if (!RoomInDiagram(m_, 1, 0)) return {};
  TextOkResult r = Ok();
  if (!r.Stored) return r;
  const int next = NewDiagramText(m_, kNewTextCaption, kind == TextItemKind::Formatted
                                                          ? DiagTextType::justtext
                                                          : static_cast<DiagTextType>(kind),
                                  window_);
  // The new record was appended, so the index must move on before anything below uses it.
  item_ = next;
  Text = kNewTextCaption;
  // Places the next item 25 lower, from 50 to 75 for instance, so it does not cover the one just
  // stored.
  if (std::optional<int32_t> top = WholeNumber(Top)) Top = std::to_string(*top + 25);
  if (Kind == TextItemKind::Input) holdTabPosition_ = TabPos = TabPositionOf(item_);
  // Marks the new item as untouched; ChooseKind and ChooseVariable take the mark back.
  applied_ = true;
  return r;
}

// Moves a rectangle down, keeping its size and horizontal place, until it overlaps no input,
// button, check box or radio group of the window. Plain text and outputs are not considered.
SmallRect ClearOfRunModeItems(const DiagramModel& m, int window, SmallRect r) {
  std::vector<SmallRect> items;
  for (const DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != window || t.TextType != static_cast<uint8_t>(DiagTextType::inputvar)) continue;
    // An item not yet measured is taken at a typical input's size.
    const int right = t.theRect.Right == kUnmeasuredEdge ? t.theRect.Left + 100 : t.theRect.Right;
    const int bottom = t.theRect.Bottom == kUnmeasuredEdge ? t.theRect.Top + 20 : t.theRect.Bottom;
    // An input with a slider is taken 40 taller.
    items.push_back({t.theRect.Left, t.theRect.Top, I16(right), I16(bottom + (t.Slider ? 40 : 0))});
  }
  for (const DiagramButtonRec& b : m.ButtonList)
    if (b.WindowNo == window)
      items.push_back({I16(b.HoldLeft), I16(b.HoldTop), I16(b.HoldLeft + b.Width), I16(b.HoldTop + b.Height)});
  auto control = [&](const DiagramControlRec& c) {
    if (c.WindowNo == window)
      items.push_back({c.HoldLeft, c.HoldTop, I16(c.HoldLeft + std::max<int>(c.Width, 20)),
                       I16(c.HoldTop + std::max<int>(c.Height, 20))});
  };
  for (const DiagramCheckBoxRec& c : m.CheckButtonList) control(c);
  for (const DiagramRadioGroupRec& g : m.RadioGroupList) control(g);
  const int height = r.Bottom - r.Top;
  // Each step lands below one item, so it ends within as many steps as items.
  for (size_t step = 0; step <= items.size(); ++step) {
    const SmallRect* hit = nullptr;
    // Of all overlapping items the one reaching lowest is chosen; edges that only touch do not
    // count as overlap.
    for (const SmallRect& i : items)
      if (i.Left < r.Right && r.Left < i.Right && i.Top < r.Bottom && r.Top < i.Bottom &&
          (hit == nullptr || i.Bottom > hit->Bottom))
        hit = &i;
    if (hit == nullptr) break;
    // A rectangle from 50 to 150 that hits an item ending at 80 moves to 90 and ends at 190.
    r.Top = I16(hit->Bottom + 10);
    r.Bottom = I16(r.Top + height);
  }
  return r;
}

// Replaces the edited text item with a rich text object. Room is checked first, so a refusal
// leaves the text item in place.
bool TextItemDialogModel::OkFormatted(const std::string& rtf, const SmallRect& rect0) {
  if (!RoomInDiagram(m_, 0, 1)) return false;
  const SmallRect rect = ClearOfRunModeItems(m_, window_, rect0);
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  o.Rec.WindowNo = static_cast<int16_t>(window_);
  o.Rec.theRect = rect;
  o.Rec.myCopyRect = rect;
  o.Rec.AspectRatio = 1.0f;
  o.RichText.assign(rtf.begin(), rtf.end());
  m_.ObjectList.push_back(std::move(o));
  m_.TextList.erase(m_.TextList.begin() + item_);
  // No record is being edited any more, so Activate must run again before item_ is used as an
  // index.
  item_ = -1;
  MarkDocumentChanged();
  return true;
}

void TextItemDialogModel::Delete() {
  m_.TextList.erase(m_.TextList.begin() + item_);
  item_ = -1;
  MarkDocumentChanged();
}

void TextItemDialogModel::Cancel() {
  // Drops added items and undoes edits, moves and deletions in one step. Only the text list is
  // covered by this copy; changes to variables are not.
  m_.TextList = std::move(backupList_);
  backupList_.clear();
  item_ = -1;
  DisposeBackup(m_);
}

// Clears the selection in all windows, but pulls back only this window's items that start left of
// or above the edge.
void TextItemDialogModel::Close() {
  for (DiagramTextRec& t : m_.TextList) {
    t.Selected = false;
    if (t.WindowNo != window_) continue;
    auto pull = [](int16_t& low, int16_t& high) {
      if (low >= 0) return;
      // Both edges move by the same amount to keep the extent: -20 to 30 becomes 5 to 55. An
      // unmeasured edge is a marker, not a coordinate, and must not be shifted.
      const int by = 5 - low;
      low = 5;
      if (high != kUnmeasuredEdge) high = I16(high + by);
    };
    pull(t.theRect.Left, t.theRect.Right);
    pull(t.theRect.Top, t.theRect.Bottom);
  }
  for (DiagramObject& o : m_.ObjectList) o.Rec.Selected = false;
}

}  // namespace zor
