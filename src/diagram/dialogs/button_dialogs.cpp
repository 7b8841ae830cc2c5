/*
 * Edits one diagram button's properties as text and choices, checks them, and writes them back
 * only once confirmed. EditButtonThroughModel turns the caller's fields into a record, loads the
 * model for that kind and lets RunModel activate it, run the view, store it and copy the result
 * out. The order matters: load or presets, Activate, edits, Ok, then StoreInto, because Activate
 * derives the name and list entries from the loaded data, and Ok fills the parsed place_ that
 * StoreInto reads. Ok also changes variables of the Main block, so it is more than a check.
 */
#include "diagram/dialogs/button_dialogs.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "diagram/dialogs/hot_area.h"
#include "equations/vartable.h"
#include "plots/dialogs/object_props.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"

namespace zor {

namespace {

// Variable numbers count from 1, so the 0 that BindName writes for an unbound slot fails this
// test.
bool ValidMainVar(int k) { return k >= 1 && k <= MainBlock().NVars(); }

// The order of the tests decides: GlyphInd 3 wins over a file name, and a file name wins over
// HasGlyph. Other GlyphInd values are not consulted, so a record with GlyphInd 0 and a file name
// still reads as Picture.
GlyphChoice ChoiceOf(const DiagramButtonRec& b) {
  if (b.GlyphInd == 3) return GlyphChoice::Transparent;
  if (!b.GlyphFileName.empty()) return GlyphChoice::Picture;
  return b.HasGlyph ? GlyphChoice::Standard : GlyphChoice::Plain;
}

}  // namespace

// ---- The family ----

void ButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonCaption = b.Caption;
  GlyphFileName = b.GlyphFileName;
  Glyph = ChoiceOf(b);
  Left = std::to_string(b.HoldLeft);
  Top = std::to_string(b.HoldTop);
  Width = std::to_string(b.Width);
  Height = std::to_string(b.Height);
  VarNo = b.VarNo;
  HideVarNo = b.HideVarNo;
  Hidden = b.Hidden;
}

// The place comes from place_, not from the edits, so a successful Ok must come first; before that
// place_ is all zeros.
void ButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  b.Caption = ButtonCaption;
  b.GlyphFileName = Glyph == GlyphChoice::Picture ? GlyphFileName : std::string();
  // Transparent leaves HasGlyph false and is recognised on reload only by GlyphInd 3, which relies
  // on the enum's numeric values staying as they are.
  b.HasGlyph = Glyph == GlyphChoice::Standard || Glyph == GlyphChoice::Picture;
  b.GlyphInd = static_cast<uint8_t>(Glyph);
  // Left and top are held at 0 or more, so -5 is stored as 0; width and height go in as typed.
  b.HoldLeft = std::max(0, place_[0]);
  b.HoldTop = std::max(0, place_[1]);
  b.Width = place_[2];
  b.Height = place_[3];
  b.VarNo = VarNo;
  b.HideVarNo = HideVarNo;
  b.Hidden = Hidden;
}

// Must run before Ok on a loaded button: BindName takes an empty Name as a request to unbind, so
// without the name recovered here a bound button would lose its variables.
void ButtonDialogModel::Activate() {
  if (ValidMainVar(VarNo[0])) Name = NameFromBoundVariable(MainBlock().Var(VarNo[0]).Name, ".LEFT");
  if (Glyph == GlyphChoice::Picture) ButtonCaption = GlyphFileName;
  lastGlyph_ = Glyph;
}

void ButtonDialogModel::ChooseGlyph(GlyphChoice g) {
  // lastGlyph_ is the choice at the last Activate or ChooseGlyph, so leaving Picture is noticed
  // even if Glyph itself was assigned in between. The edit is emptied because it was showing the
  // file name, which would otherwise become the button's caption.
  if (lastGlyph_ == GlyphChoice::Picture && g != GlyphChoice::Picture) ButtonCaption.clear();
  Glyph = g;
  if (g == GlyphChoice::Picture) ButtonCaption = GlyphFileName;
  lastGlyph_ = g;
}

// Takes over the picture's pixel size as the button's size, but leaves Glyph alone; unless Glyph
// is Picture, the next Ok drops the file name again.
void ButtonDialogModel::PictureChosen(const std::string& path, std::optional<std::pair<int, int>> size) {
  if (!size) return;  // an unreadable picture changes nothing
  GlyphFileName = path;
  ButtonCaption = path;
  Width = std::to_string(size->first);
  Height = std::to_string(size->second);
}

bool ButtonDialogModel::NameUnderlines() const { return !Trim(Name).empty(); }

// Stops at the first edit that is not a whole number and names it, checking left, top, width,
// height in that order. Entries of out before the refused one are already written, which is why
// callers pass a local array and copy it to place_ only on success.
ButtonField ButtonDialogModel::ReadPlace(std::array<int, 4>& out) const {
  const std::string* edits[] = {&Left, &Top, &Width, &Height};
  const ButtonField fields[] = {ButtonField::Left, ButtonField::Top, ButtonField::Width, ButtonField::Height};
  for (int i = 0; i < 4; ++i) {
    const std::optional<int32_t> v = GroupedStrToInt(Trim(*edits[i]));
    if (!v) return fields[i];
    out[static_cast<size_t>(i)] = *v;
  }
  return ButtonField::None;
}

bool ButtonDialogModel::BindName(bool hideValueToo) {
  const std::string name = Trim(Name);
  if (name.empty()) {
    // No name: the button no longer follows variables.
    VarNo[0] = VarNo[1] = 0;
    HideVarNo = 0;
    return true;
  }
  DiagramNameBinding b;
  // A refused name returns before any member is written, so the earlier bindings stay in place.
  if (!BindDiagramName(name, {}, b)) return false;
  VarNo[0] = static_cast<int16_t>(b.Left);
  VarNo[1] = static_cast<int16_t>(b.Top);
  HideVarNo = b.Hide;
  VariableRec& hide = MainBlock().Var(b.Hide);
  // The guess is always reset to 0 on binding; the current value is reset only for callers that
  // ask for it, as the link dialog does.
  hide.Guess = 0;
  if (hideValueToo) hide.Value = 0;
  return true;
}

// The numbers are checked before the name because BindName changes variables: a mistyped width is
// reported with the Main block still untouched. place_ is replaced only when all four edits parse.
ButtonField ButtonDialogModel::Ok() {
  if (Glyph != GlyphChoice::Picture) GlyphFileName.clear();
  std::array<int, 4> place{};
  if (const ButtonField f = ReadPlace(place); f != ButtonField::None) return f;
  place_ = place;
  if (!BindName(false)) return ButtonField::Name;
  return ButtonField::None;
}

// ---- Plot buttons and drawn plots ----

std::vector<PlotChoice> PlotButtonDialogModel::Plots() const {
  std::vector<PlotChoice> list;
  PlotList& plots = zor::Plots();
  for (int n = 1; n <= plots.Count(); ++n) {
    const PlotTab& t = *plots.Tab(n);
    list.push_back({std::to_string(n) + ". " + PlotTabCaption(plots, n), t.HMax - t.H0, t.V0 - t.VMax});
  }
  return list;
}

// IsNew has two later effects: Activate sets the default caption, and Ok always takes the plot
// number from the list entry.
void PlotButtonDialogModel::NewButton() {
  PlotWindowNo = -1;
  Left = Top = "10";
  Width = "75";
  Height = "25";
  IsNew = IsButton = true;
  Glyph = GlyphChoice::Plain;
}

void PlotButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonDialogModel::LoadFrom(b);
  PlotWindowNo = b.Tag;
  IsButton = true;
  IsNew = false;
}

void PlotButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  ButtonDialogModel::StoreInto(b);
  b.ButtonType = TButtonType::PlotBButton;
  b.Tag = PlotWindowNo;
  b.LinkButtonNo = -1;
}

// Used in place of LoadFrom for a drawn plot, so caption and glyph keep their defaults. The
// rectangle's corners become a size: Left 10 and Right 110 give a width of 100.
void PlotButtonDialogModel::LoadFromPicture(const PlotObject& o) {
  PlotWindowNo = o.DiagPlotWindowNo;
  IsButton = IsNew = false;
  Left = std::to_string(o.theRect.Left);
  Top = std::to_string(o.theRect.Top);
  Width = std::to_string(o.theRect.Right - o.theRect.Left);
  Height = std::to_string(o.theRect.Bottom - o.theRect.Top);
  MaintainAspect = o.SingleArrow;
  HideVarNo = o.HideVarNo;
  Hidden = o.Hide;
  VarNo = o.VarNo;
}

void PlotButtonDialogModel::StoreIntoPicture(PlotObject& o) const {
  // Saturates instead of wrapping, and the corner sums are made in long long so that they cannot
  // overflow int first. Left 30000 with width 5000 gives 35000, stored as 32767.
  auto i16 = [](long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); };
  o.theRect = {i16(place_[0]), i16(place_[1]), i16(static_cast<long long>(place_[0]) + place_[2]),
               i16(static_cast<long long>(place_[1]) + place_[3])};
  o.SingleArrow = MaintainAspect;
  o.HideVarNo = static_cast<int16_t>(HideVarNo);
  o.VarNo = VarNo;
  o.Hide = Hidden;
  o.myCopyRect = o.theRect;
  // The ratio is height over width, as in Aspect, and uses the typed size rather than the clamped
  // rectangle. A zero width gives 1 to avoid the division.
  o.AspectRatio = place_[2] != 0 ? static_cast<float>(place_[3]) / static_cast<float>(place_[2]) : 1.0f;
  o.DiagPlotWindowNo = static_cast<int16_t>(PlotWindowNo);
}

void PlotButtonDialogModel::Activate() {
  ButtonDialogModel::Activate();
  const int count = zor::Plots().Count();
  if (!IsButton && !IsNew) {
    const std::optional<int32_t> w = GroupedStrToInt(Width), h = GroupedStrToInt(Height);
    // An existing drawn plot keeps its own proportions, not those of the plot window: 300 by 150
    // gives 0.5. Unreadable edits or a zero width fall back to 1.
    Aspect = w && h && *w != 0 ? static_cast<double>(*h) / *w : 1;
  }
  // Plot numbers run from 1 to count, so both -1 for no plot and the number of a plot that is gone
  // land here. Entry 0 is then only displayed; PlotWindowNo itself is left for Ok to decide on.
  if (PlotWindowNo < 1 || PlotWindowNo > count) {
    deleteShown_ = false;
    if (IsNew || ButtonCaption.empty()) ButtonCaption = "Show plot";
    PlotIndex = 0;
  } else {
    deleteShown_ = true;
    PlotIndex = PlotWindowNo - 1;
  }
  // Remembered so that Ok can tell a choice made by the user from the entry shown by default.
  ShownIndex = PlotIndex;
}

void PlotButtonDialogModel::ChooseButtonKind(bool button) {
  IsButton = button;
  if (button) {
    Width = "75";
    Height = "25";
  } else {
    // A drawn plot starts at the size of the selected plot, which ChoosePlot fills in now that
    // IsButton is false.
    ChoosePlot(PlotIndex);
  }
}

void PlotButtonDialogModel::ChoosePlot(int index) {
  PlotIndex = index;
  // A button's size does not depend on its plot, so only the index is recorded. For a drawn plot
  // the size and Aspect follow the plot, and Aspect keeps its old value when the plot's width is
  // 0.
  if (IsButton) return;
  const std::vector<PlotChoice> list = Plots();
  if (list.empty()) return;
  const PlotChoice& p = list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
  Width = std::to_string(p.Width);
  Height = std::to_string(p.Height);
  if (p.Width != 0) Aspect = static_cast<double>(p.Height) / p.Width;
}

// Called when the width edit is left: with Aspect 0.5, a width of 200 sets the height to 100. Text
// that is not a number leaves the height as it was.
void PlotButtonDialogModel::WidthLeft() {
  if (IsButton || !MaintainAspect) return;
  if (const std::optional<int32_t> w = GroupedStrToInt(Trim(Width)))
    Height = std::to_string(static_cast<long>(std::lround(*w * Aspect)));
}

void PlotButtonDialogModel::HeightLeft() {
  // Aspect is the divisor in this direction, so a zero value, possible when the height was 0, has
  // to be turned away.
  if (IsButton || !MaintainAspect || Aspect == 0) return;
  if (const std::optional<int32_t> h = GroupedStrToInt(Trim(Height)))
    Width = std::to_string(static_cast<long>(std::lround(*h / Aspect)));
}

ButtonField PlotButtonDialogModel::Ok() {
  const ButtonField f = ButtonDialogModel::Ok();
  if (f != ButtonField::None) return f;
  // A plot number the list cannot show (no such plot now) stays unless the
  // user chose a plot.
  const bool listed = PlotWindowNo >= 1 && PlotWindowNo <= zor::Plots().Count();
  // With 3 plots and PlotWindowNo 7, Activate shows entry 0; left alone, the 7 survives, while
  // choosing entry 2 stores 3.
  if (IsNew || listed || PlotIndex != ShownIndex) PlotWindowNo = PlotIndex + 1;
  // Reached only after the base checks pass, so a refused edit does not mark the document as
  // changed.
  MarkDocumentChanged();
  return ButtonField::None;
}

// ---- Help buttons ----

void HelpButtonDialogModel::NewButton() {
  ButtonCaption = "Help";
  Glyph = GlyphChoice::Standard;
  Left = Top = "10";
  Width = "75";
  Height = "25";
}

void HelpButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonDialogModel::LoadFrom(b);
  FileName = b.LinkButtonFileName;
}

void HelpButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  ButtonDialogModel::StoreInto(b);
  b.ButtonType = TButtonType::HelpBButton;
  // A blank name does not overwrite the record's file name; TakeRecord therefore reads this field
  // from the model instead.
  if (!Trim(FileName).empty()) b.LinkButtonFileName = Trim(FileName);
}

bool HelpButtonDialogModel::OkEnabled() const { return !FileName.empty(); }

ButtonField HelpButtonDialogModel::Ok() {
  if (!OkEnabled()) return ButtonField::FileName;
  const ButtonField f = ButtonDialogModel::Ok();
  if (f != ButtonField::None) return f;
  // BindName sets only the first two slots, so a named button drops whatever the other two
  // referred to here. Without a name they are kept.
  if (!Trim(Name).empty()) VarNo[2] = VarNo[3] = 0;
  return ButtonField::None;
}

// ---- Print buttons ----

void PrintButtonDialogModel::NewButton() {
  ButtonCaption = "Print";
  Glyph = GlyphChoice::Standard;
  Left = Top = "10";
  Width = "75";
  Height = "25";
}

void PrintButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonDialogModel::LoadFrom(b);
  // Any stored number other than 1 reads as 0, so Action is always one of the two valid values
  // after loading.
  Action = b.LinkButtonNo == 1 ? 1 : 0;
}

void PrintButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  ButtonDialogModel::StoreInto(b);
  b.ButtonType = TButtonType::PrintBButton;
  b.LinkButtonNo = Action;
}

// Resets the model and returns the code that RunModel compares with DeleteResult, so a view can
// pass it on as its own result.
int PrintButtonDialogModel::Delete() {
  ButtonCaption = "Print";
  Action = 0;
  return DeleteResult();
}

// ---- Link buttons ----

namespace {
// LookupIndex is a position in this array. Activate compares upper-cased text with the entries, so
// they must be in capitals, and its loop bound and the clamp in FileName both assume four entries.
const char* const kLookupKinds[] = {"*.LKT", "*.TXT", "*.CSV", "*.*"};
}

std::vector<std::pair<std::string, int>> LinkButtonDialogModel::Windows() const {
  std::vector<std::pair<std::string, int>> list;
  // Without hot areas even the main window is left out, which matches ChildWindowEnabled answering
  // false.
  if (m_.HotAreaList.empty()) return list;
  list.emplace_back("Main Diagram Window", 0);
  for (size_t i = 0; i < m_.HotAreaList.size(); ++i)
    list.emplace_back(m_.HotAreaList[i].Name, HotAreaWindowNo(m_, static_cast<int>(i)));
  return list;
}

void LinkButtonDialogModel::NewButton() {
  // A kind of -1 makes Activate treat the button as new: it hides Delete and starts with kind 1.
  ButtonNo = -1;
  BitMapNo = 2;
  stored_.clear();
  ButtonCaption = "Link";
  Glyph = GlyphChoice::Standard;
  Left = Top = "10";
  Width = "60";
  Height = "25";
  VarNo = {};
  HideVarNo = 0;
  Hidden = false;
}

void LinkButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonDialogModel::LoadFrom(b);
  ButtonNo = b.LinkButtonNo;
  BitMapNo = b.LinkBitmapNo;
  // The target is kept as raw text because its meaning depends on the kind; Activate sorts it into
  // the matching field.
  stored_ = b.LinkButtonFileName;
}

void LinkButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  ButtonDialogModel::StoreInto(b);
  b.ButtonType = TButtonType::LinkBButton;
  b.LinkButtonNo = ButtonNo;
  b.LinkButtonFileName = FileName();
  b.LinkBitmapNo = BitMapNo;
}

void LinkButtonDialogModel::Activate() {
  ButtonDialogModel::Activate();
  LookupIndex = 0;
  WindowIndex = 0;
  // Kinds 0 and 7 to 10 pass this test but have no case below. They stay as they are, and FileName
  // hands their stored text back unchanged.
  if (ButtonNo < 0 || ButtonNo > 10) {
    deleteShown_ = false;
    ButtonNo = 1;
    ButtonCaption = "Link";
  } else {
    deleteShown_ = true;
    switch (static_cast<LinkKind>(ButtonNo)) {
      case LinkKind::Program: ProgramFile = stored_; break;
      case LinkKind::Document: DocumentFile = stored_; break;
      case LinkKind::Distributable:
        // Text that is not a number becomes 1 and the rest is held to 1..100, so "250" gives 100.
        DistributableNo = std::clamp(GroupedStrToInt(Trim(stored_)).value_or(1), 1, 100);
        break;
      case LinkKind::ChildWindow: {
        // The stored text is a window number, not a list position, so it is searched for in
        // Windows(). An unknown or unreadable number leaves entry 0, the main diagram window.
        const std::optional<int32_t> w = GroupedStrToInt(Trim(stored_));
        const auto list = Windows();
        for (size_t i = 0; w && i < list.size(); ++i)
          if (list[i].second == *w) WindowIndex = static_cast<int>(i);
        break;
      }
      case LinkKind::Macro: MacroFile = stored_; break;
      case LinkKind::Lookup:
        for (int i = 0; i < 4; ++i)
          if (UpperCase(Trim(stored_)) == kLookupKinds[i]) LookupIndex = i;
        break;
    }
  }
  // A child window link cannot be shown once the diagram has no hot areas, so the kind falls back
  // to Program.
  if (ButtonNo == static_cast<int>(LinkKind::ChildWindow) && !ChildWindowEnabled()) ButtonNo = 1;
  if (BitMapNo < 0 || BitMapNo > 35) BitMapNo = 0;
  HideShown = Glyph != GlyphChoice::Transparent;
}

void LinkButtonDialogModel::ChooseGlyph(GlyphChoice g) {
  // The previous choice has to be saved first, as the base call overwrites Glyph.
  const GlyphChoice before = Glyph;
  ButtonDialogModel::ChooseGlyph(g);
  // Choosing Transparent forces Hidden on and withdraws the hide option; leaving it turns both
  // back. Changes among the other faces do not touch Hidden.
  if (g == GlyphChoice::Transparent) {
    Hidden = true;
    HideShown = false;
  } else if (before == GlyphChoice::Transparent) {
    Hidden = false;
    HideShown = true;
  }
}

// The inverse of the sorting in Activate: it turns the chosen kind's field back into the one text
// a record holds. For a child window that is the window number of the selected entry, or "0" when
// the list is empty.
std::string LinkButtonDialogModel::FileName() const {
  switch (static_cast<LinkKind>(ButtonNo)) {
    case LinkKind::Program: return ProgramFile;
    case LinkKind::Document: return DocumentFile;
    case LinkKind::Distributable: return std::to_string(DistributableNo);
    case LinkKind::ChildWindow: {
      const auto list = Windows();
      if (list.empty()) return "0";
      return std::to_string(list[static_cast<size_t>(std::clamp(WindowIndex, 0, static_cast<int>(list.size()) - 1))].second);
    }
    case LinkKind::Macro: return MacroFile;
    case LinkKind::Lookup: return kLookupKinds[std::clamp(LookupIndex, 0, 3)];
  }
  return stored_;
}

// Repeats the base steps instead of calling them because BindName is needed with true here, which
// also sets the hide variable's value to 0.
ButtonField LinkButtonDialogModel::Ok() {
  if (Glyph == GlyphChoice::Plain) BitMapNo = 0;
  if (Glyph != GlyphChoice::Picture) GlyphFileName.clear();
  std::array<int, 4> place{};
  if (const ButtonField f = ReadPlace(place); f != ButtonField::None) return f;
  place_ = place;
  if (!BindName(true)) return ButtonField::Name;
  return ButtonField::None;
}

// ---- Load and save buttons ----

void LoadSaveButtonDialogModel::NewButton(bool save) {
  ButtonType = save ? 2 : 1;
  ButtonCaption = save ? "Save" : "Load";
  Glyph = GlyphChoice::Standard;
  Left = Top = "10";
  Width = "75";
  Height = "25";
}

void LoadSaveButtonDialogModel::LoadFrom(const DiagramButtonRec& b) {
  ButtonDialogModel::LoadFrom(b);
  // Every type other than LoadBButton reads as save.
  ButtonType = b.ButtonType == TButtonType::LoadBButton ? 1 : 2;
  FileNameVarNo = b.LinkButtonNo;
  LinkButtonFileName = b.LinkButtonFileName;
}

void LoadSaveButtonDialogModel::StoreInto(DiagramButtonRec& b) const {
  ButtonDialogModel::StoreInto(b);
  b.ButtonType = ButtonType == 1 ? TButtonType::LoadBButton : TButtonType::SaveBButton;
  b.LinkButtonNo = FileNameVarNo;
  // The numbered picture is set only when the face uses no picture file; otherwise the record's
  // LinkBitmapNo is left alone.
  if (b.HasGlyph && b.GlyphFileName.empty()) b.LinkBitmapNo = ButtonType == 1 ? 30 : 31;
}

ButtonField LoadSaveButtonDialogModel::Ok() {
  const ButtonField f = ButtonDialogModel::Ok();
  if (f != ButtonField::None) return f;
  const std::string name = Trim(Name);
  // A name also ties the button to a variable with the suffix .filename$, which is created if it
  // does not exist. An empty name leaves FileNameVarNo unchanged, although the base Ok has unbound
  // left, top and hide.
  if (!name.empty()) {
    VarNo[2] = VarNo[3] = 0;
    SetCurrentBlock(nullptr);
    FileNameVarNo = FindOrAddVariable(DiagramSuffixedName(name, ".filename$"));
  }
  return ButtonField::None;
}


// ---- The push-button properties through the models ----

namespace {

// The button a dialog model is loaded from: what f says, as a record.
DiagramButtonRec RecordOf(TButtonType t, const ButtonDialogFields& f) {
  DiagramButtonRec b = NewDiagramButton(t, f.WindowNo);
  b.Caption = f.Caption;
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  b.Width = f.Width;
  b.Height = f.Height;
  b.VarNo = f.VarNo;
  b.HideVarNo = f.HideVarNo;
  b.Hidden = f.Hidden;
  SetButtonFace(b, f.Face);
  // The file name is copied only for the picture face, because ChoiceOf takes a non-empty name as
  // Picture even when another opaque face was meant.
  if (f.Face == kFacePicture) b.GlyphFileName = f.GlyphFileName;
  // LinkButtonNo means something different for each type: the link kind, the print action or the
  // number of the file name variable. This switch and the one in TakeRecord must agree on that.
  switch (t) {
    case TButtonType::PlotBButton: b.Tag = f.PlotWindowNo; break;
    case TButtonType::LinkBButton:
      b.LinkButtonNo = f.LinkKind;
      b.LinkBitmapNo = f.BitmapNo;
      b.LinkButtonFileName = f.FileName;
      break;
    case TButtonType::PrintBButton: b.LinkButtonNo = f.Action; break;
    case TButtonType::HelpBButton: b.LinkButtonFileName = f.FileName; break;
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      b.LinkButtonNo = f.FileNameVarNo;
      b.LinkButtonFileName = f.FileName;
      break;
    default: break;
  }
  return b;
}

// What the confirmed model hands back: b is the record it was stored into.
void TakeRecord(const ButtonDialogModel& model, const DiagramButtonRec& b, ButtonDialogFields& f) {
  f.Caption = b.Caption;
  f.Face = static_cast<int>(model.Glyph);
  f.GlyphFileName = b.GlyphFileName;
  f.Left = b.HoldLeft;
  f.Top = b.HoldTop;
  f.Width = b.Width;
  f.Height = b.Height;
  f.VarNo = b.VarNo;
  f.HideVarNo = b.HideVarNo;
  f.Hidden = b.Hidden;
  switch (b.ButtonType) {
    case TButtonType::PlotBButton: {
      // The cast relies on b having been filled by this model's StoreInto: only the plot model
      // sets PlotBButton. The two flags have no place in the record, so they come from the model.
      const auto& plot = static_cast<const PlotButtonDialogModel&>(model);
      f.PlotWindowNo = b.Tag;
      f.IsButton = plot.IsButton;
      f.MaintainAspect = plot.MaintainAspect;
      break;
    }
    case TButtonType::LinkBButton:
      f.LinkKind = b.LinkButtonNo;
      f.BitmapNo = b.LinkBitmapNo;
      f.FileName = b.LinkButtonFileName;
      break;
    case TButtonType::PrintBButton: f.Action = b.LinkButtonNo; break;
    // Read from the model because its StoreInto skips a blank name, in which case b would still
    // carry the old one.
    case TButtonType::HelpBButton: f.FileName = Trim(static_cast<const HelpButtonDialogModel&>(model).FileName); break;
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      f.LoadSaveKind = b.ButtonType == TButtonType::LoadBButton ? 1 : 2;
      f.FileNameVarNo = b.LinkButtonNo;
      f.FileName = b.LinkButtonFileName;
      break;
    default: break;
  }
}

template <class Model>
int RunModel(Model& model, TButtonType t, ButtonDialogFields& f, const std::function<int(ButtonDialogModel&)>& show) {
  model.Activate();
  const int result = show(model);
  // The delete code differs between models, 3 by default and 6 for plot and link, so the model is
  // asked for it.
  if (result == model.DeleteResult()) return kButtonDelete;
  if (result != kButtonDialogOk) return kModalCancel;
  // Storing starts from a record rebuilt from f, so fields that a model does not write, such as
  // the file name of a load or save button, come back with their old values.
  DiagramButtonRec b = RecordOf(t, f);
  model.StoreInto(b);
  TakeRecord(model, b, f);
  return kModalOk;
}

}  // namespace

// Each model lives only inside its case, so show must not keep a reference to it after returning.
int EditButtonThroughModel(DiagramModel& m, TButtonType t, ButtonDialogFields& f,
                           const std::function<int(ButtonDialogModel&)>& show) {
  const DiagramButtonRec b = RecordOf(t, f);
  switch (t) {
    case TButtonType::PlotBButton: {
      PlotButtonDialogModel model(m);
      // Only the plot kind takes its presets from NewButton here; the other kinds are loaded from
      // f even when they are new.
      if (f.IsNew) model.NewButton();
      else model.LoadFrom(b);
      return RunModel(model, t, f, show);
    }
    case TButtonType::HelpBButton: {
      HelpButtonDialogModel model(m);
      model.LoadFrom(b);
      return RunModel(model, t, f, show);
    }
    case TButtonType::PrintBButton: {
      PrintButtonDialogModel model(m);
      model.LoadFrom(b);
      return RunModel(model, t, f, show);
    }
    case TButtonType::LinkBButton: {
      LinkButtonDialogModel model(m);
      model.LoadFrom(b);  // a kind outside 0..10 makes it a new button
      return RunModel(model, t, f, show);
    }
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton: {
      LoadSaveButtonDialogModel model(m);
      model.LoadFrom(b);
      return RunModel(model, t, f, show);
    }
    default: return kModalNone;
  }
}

}  // namespace zor
