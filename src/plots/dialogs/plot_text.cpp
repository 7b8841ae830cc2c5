/*
 * Holds the state behind a dialog that creates or edits text items on a plot. Activate loads one
 * entry of tab_.Texts into the dialog fields, the Choose, Toggle and Step methods change only
 * those fields, and Ok or Apply write them back through StoreInto. Activate has to run first,
 * because it fills variables_, NPlots and Backup, on which the other methods rely. Items are
 * addressed by index, since adding or erasing entries can move them in memory. An item shows plain
 * text, a variable or a curve integral, told apart by VarNo being zero, positive or negative.
 */
#include "plots/dialogs/plot_text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/errors.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "plots/dialogs/curve_settings.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_math.h"
#include "plots/tools/plot_tools.h"

namespace zor {

namespace {

// The Main block's variables in alphabetical order.
std::vector<int> AlphabeticalVariables() {
  // AlphaVar is used only when its length matches Variable; otherwise the order is built here by
  // sorting on UCName. Variable numbers are 1-based, hence the k - 1 when indexing.
  const BlockRec& b = MainBlock();
  std::vector<int> out;
  const int n = static_cast<int>(b.Variable.size());
  if (static_cast<int>(b.AlphaVar.size()) == n) {
    for (int16_t k : b.AlphaVar)
      if (k >= 1 && k <= n) out.push_back(k);
    return out;
  }
  for (int k = 1; k <= n; ++k)
    if (!b.Variable[static_cast<size_t>(k - 1)].Name.empty()) out.push_back(k);
  // A stable sort keeps variables with equal UCName in number order.
  std::stable_sort(out.begin(), out.end(), [&b](int x, int y) {
    return b.Variable[static_cast<size_t>(x - 1)].UCName < b.Variable[static_cast<size_t>(y - 1)].UCName;
  });
  return out;
}

// Takes a 1-based variable number and gives an empty string when it is out of range.
std::string VariableUnits(int varNo) {
  const BlockRec& b = MainBlock();
  if (varNo < 1 || varNo > static_cast<int>(b.Variable.size())) return {};
  return b.Variable[static_cast<size_t>(varNo - 1)].Units;
}

// Curves with this TableNo take their units from the Main block's variables instead of their own
// AxisUnits, see BuildIntegralText.
constexpr int kParametricTable = 1;

// Style numbers: bold 1, italic 2, underline 4.
int StyleCode(bool bold, bool italic, bool underline) { return (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0); }

}  // namespace

// Returns null when TextItemNo is out of range. The pointer goes into a vector, so fetch it again
// after anything that adds or erases items.
PlotText* PlotTextDialogModel::Item() {
  if (TextItemNo < 0 || TextItemNo >= static_cast<int>(tab_.Texts.size())) return nullptr;
  return &tab_.Texts[static_cast<size_t>(TextItemNo)];
}

// LinkCurve is 1-based and 0 means no link, which gives 0 points here.
int PlotTextDialogModel::PointMax() const {
  if (LinkCurve < 1 || LinkCurve > static_cast<int>(tab_.Curves.size())) return 0;
  return tab_.Curves[static_cast<size_t>(LinkCurve - 1)].NPts;
}

// Rows are in the order ValueIndex counts: positions in variables_ for a variable, zero-based
// curves for an integral. Plain text has no values to list.
std::vector<std::string> PlotTextDialogModel::ValueList() const {
  std::vector<std::string> out;
  if (Kind == TextItemKind::Variable) {
    for (int k : variables_) out.push_back(MainBlock().Variable[static_cast<size_t>(k - 1)].Name);
  } else if (Kind == TextItemKind::Integral) {
    for (const PlotCurve& c : tab_.Curves) out.push_back(MakeCurveLegend(&c));
  }
  return out;
}

// The leading "not linked" row makes the row number equal to LinkCurve: row 0 is no link, row 1
// the first curve.
std::vector<std::string> PlotTextDialogModel::CurveList() const {
  std::vector<std::string> out{"not linked"};
  for (const PlotCurve& c : tab_.Curves) out.push_back(MakeCurveLegend(&c));
  return out;
}

// Appends an item and returns its index. With three or more items present, the new one takes font,
// size, style and colour from the last.
int PlotTextDialogModel::NewTextItem() {
  const FormatInfoRec& f = FormatInfo();
  int16_t font = f.AxisFontNo[1], size = 16, style = 0, color = 0;
  if (tab_.Texts.size() > 2) {
    const PlotText& last = tab_.Texts.back();
    font = last.FontNo;
    size = last.SizeNo;
    style = last.StyleNo;
    color = last.ColorNo;
  }
  PlotText t = Plots().NewText(-999, "New Text", 0, 0, font, size, style, color, false);
  if (PlaceNew) {
    // The clamp keeps the position within what int16_t can hold.
    t.theRect.Left = static_cast<int16_t>(std::clamp(NewLeft, 0, 32000));
    t.theRect.Top = static_cast<int16_t>(std::clamp(NewTop, 0, 32000));
    t.myCopyRect = t.theRect;
  }
  t.MarkIt = -1;
  tab_.Texts.push_back(t);
  return static_cast<int>(tab_.Texts.size()) - 1;
}

bool PlotTextDialogModel::Activate() {
  NPlots = static_cast<int>(tab_.Curves.size());
  // The point-link list numbers the curves in their order.
  for (int i = 0; i < NPlots; ++i) tab_.Curves[static_cast<size_t>(i)].PlotNo = static_cast<int16_t>(i + 1);
  variables_ = AlphabeticalVariables();
  if (isNew) {
    Count = 0;
    TextItemNo = NewTextItem();
  } else {
    Count = NTextItemsSelected(tab_);
  }
  // Fetched only now, because NewTextItem above may have reallocated the vector.
  PlotText* it = Item();
  if (it == nullptr) return false;
  // Cancel erases from this index onward for a new item, and Apply does not store again below it.
  FirstNewTextItemNo = TextItemNo;
  LinkCurve = 0;
  PointNo = OffsetX = OffsetY = 0;
  // A point link is kept as a curve number in LegendPlotNo together with a PointNo of at least 1.
  // LegendPlotNo -2 with PointNo 5 loads as curve 2, point 5.
  if (!isNew && it->PointNo >= 1 && std::abs(it->LegendPlotNo) >= 1 && std::abs(it->LegendPlotNo) <= NPlots) {
    LinkCurve = std::abs(it->LegendPlotNo);
    PointNo = it->PointNo;
    OffsetX = it->PointOffsetX;
    OffsetY = it->PointOffsetY;
  }
  // Copied before any edit. Cancel restores from it, and StoreInto compares with it to find which
  // attributes were changed.
  Backup = *it;
  LastFontNo = it->FontNo;
  LastFontSize = it->SizeNo;
  LastColorNo = it->ColorNo;
  BoldOn = (it->StyleNo & 1) != 0;
  ItalicOn = (it->StyleNo & 2) != 0;
  UnderlineOn = (it->StyleNo & 4) != 0;

  // With several items the size field is a relative change starting at 0, and a style box starts
  // on if either the style bit or its markup code is present.
  if (Several()) {
    SizeText = "0";
    ChgSize = 0;
    auto has = [&](const char* code, bool flag) { return flag || it->theText.find(code) != std::string::npos; };
    BoldCB = has("\\b", BoldOn);
    ItalicCB = has("\\i", ItalicOn);
    UnderlineCB = has("\\-", UnderlineOn);
    Text = it->theText;
  } else {
    SizeText = std::to_string(it->SizeNo);
    // Plain text gets its style bits turned into markup, so styles can be edited per selection and
    // StoreInto can save StyleNo as 0.
    Text = it->VarNo == 0 ? StyleToMarkup(it->theText, it->StyleNo) : it->theText;
  }

  ValueIndex = -1;
  ShowName = it->ShowVarName;
  ShowUnits = it->ShowVarUnits;
  AutoUpdate = it->AutoVarUpdate;
  if (it->VarNo == 0) {
    Kind = TextItemKind::Text;
  } else if (it->VarNo < 0) {
    Kind = TextItemKind::Integral;
    // Integrals store the curve as a negative number: VarNo -3 gives ValueIndex 2, the third
    // curve. A curve that no longer exists gives -1.
    ValueIndex = -it->VarNo - 1;
    if (ValueIndex >= NPlots) ValueIndex = -1;
    // For integrals the name and units choices are read back from the text itself.
    ShowName = it->theText.find('=') != std::string::npos;
    ShowUnits = it->theText.find('[') != std::string::npos;
  } else {
    Kind = TextItemKind::Variable;
    const auto at = std::find(variables_.begin(), variables_.end(), it->VarNo);
    ValueIndex = at == variables_.end() ? -1 : static_cast<int>(at - variables_.begin());
  }
  // Kind is already set, so ChooseKind keeps a valid ValueIndex, falls back to the first entry
  // otherwise, and rebuilds an integral's text.
  if (Kind != TextItemKind::Text) ChooseKind(Kind);

  FontIndex = std::clamp<int>(it->FontNo, 0, 7);
  ColorIndex = std::clamp<int>(it->ColorNo, 0, 16);
  Orientation = std::clamp<int>(it->Orientation, 0, 2);
  Angle = Orientation == kTextInclined && std::abs(it->Angle) <= 90 ? it->Angle : 0;
  // The sign of AnimateOrder carries FrameEqual and its magnitude the frame: -4 loads as frame 4
  // with FrameEqual off.
  FrameNo = isNew ? 0 : std::abs(it->AnimateOrder);
  FrameEqual = !isNew && it->AnimateOrder > 0;
  Opaque = it->Opaque;
  Frame = it->Box;
  // LegendPlotNo serves either a legend or a point link, so a linked item shows no legend curve.
  LegendIndex = LinkCurve > 0 ? 0 : std::clamp(std::abs(static_cast<int>(it->LegendPlotNo)), 0, NPlots);
  Applied = false;
  HasError = false;
  const InclinedCheck c = CheckInclined(Text, Orientation);
  Orientation = c.Orientation;
  InclinedEnabled = c.InclinedEnabled;
  return true;
}

// Clearing Applied marks the blank item left by Apply as edited, so Ok stores it instead of
// erasing it.
void PlotTextDialogModel::TextChanged() {
  Applied = false;
  const InclinedCheck c = CheckInclined(Text, Orientation);
  Orientation = c.Orientation;
  InclinedEnabled = c.InclinedEnabled;
}

void PlotTextDialogModel::ChooseKind(TextItemKind k) {
  // The old index counted rows of a different list, so it is dropped when the kind changes.
  if (k != Kind) ValueIndex = -1;
  Kind = k;
  if (k == TextItemKind::Variable) {
    Text = "~";
    if (ValueIndex < 0 || ValueIndex >= static_cast<int>(variables_.size())) {
      ValueIndex = variables_.empty() ? -1 : 0;
      ShowName = ShowUnits = true;
      AutoUpdate = false;
    }
  } else if (k == TextItemKind::Integral) {
    if (ValueIndex < 0 || ValueIndex >= NPlots) {
      ValueIndex = NPlots > 0 ? 0 : -1;
      AutoUpdate = false;
    }
    BuildIntegralText();
  }
  TextChanged();
}

// Only integrals need new text here; a variable item keeps "~" and is identified by its number.
void PlotTextDialogModel::ChooseValue(int index) {
  ValueIndex = index;
  if (Kind == TextItemKind::Integral) BuildIntegralText();
}

void PlotTextDialogModel::NameUnitsChanged() {
  if (Kind == TextItemKind::Integral) BuildIntegralText();
}

void PlotTextDialogModel::BuildIntegralText() {
  // An index outside the curves leaves Text as it was.
  if (ValueIndex < 0 || ValueIndex >= NPlots) return;
  const PlotCurve& c = tab_.Curves[static_cast<size_t>(ValueIndex)];
  std::string yUnits = c.AxisUnits[1], xUnits = c.AxisUnits[0];
  if (c.TableNo == kParametricTable) {
    yUnits = VariableUnits(c.AxisVar[1]);
    xUnits = VariableUnits(c.AxisVar[0]);
  }
  Text = IntegralItemText(c.AxisName[1], c.AxisName[0], CurveIntegral(c), yUnits, xUnits, ShowName, ShowUnits);
}

void PlotTextDialogModel::ChooseLink(int curve) {
  LinkCurve = std::clamp(curve, 0, NPlots);
  if (LinkCurve == 0) {
    PointNo = 0;
    return;
  }
  // The point is kept if the curve has it. Point 40 on a curve of 25 points becomes 25, and a
  // curve without points still gives 1.
  PointNo = std::clamp(PointNo, 1, std::max(1, PointMax()));
  OffsetX = OffsetY = 0;
  LegendIndex = 0;
}

void PlotTextDialogModel::ChooseFont(int index, MarkupEdit& sel) {
  // A partial selection gets font markup while the item's own font stays, so FontIndex returns to
  // LastFontNo. Otherwise the choice becomes the item's font.
  if (Kind == TextItemKind::Text && !Several() && IsPartialSelection(sel)) {
    sel = ApplyFontToSelection(sel, index, LastFontNo);
    Text = sel.Text;
    FontIndex = LastFontNo;
    TextChanged();
  } else {
    FontIndex = LastFontNo = index;
  }
  ChooseLink(0);
}

void PlotTextDialogModel::ChooseColor(int index, MarkupEdit& sel) {
  // Works as in ChooseFont: markup for a partial selection, the item's colour otherwise.
  if (Kind == TextItemKind::Text && !Several() && IsPartialSelection(sel)) {
    sel = ApplyColorToSelection(sel, index, LastColorNo);
    Text = sel.Text;
    ColorIndex = LastColorNo;
    TextChanged();
  } else {
    ColorIndex = LastColorNo = index;
  }
}

void PlotTextDialogModel::SizeLeft(MarkupEdit& sel) {
  if (Several()) return;
  const std::optional<int32_t> n = GroupedStrToInt(Trim(SizeText));
  // Unreadable input is passed over here; StoreInto reports it when the item is saved.
  if (!n) return;
  if (Kind == TextItemKind::Text && IsPartialSelection(sel)) {
    sel = ApplySizeToSelection(sel, *n, LastFontSize);
    Text = sel.Text;
    SizeText = std::to_string(LastFontSize);
    TextChanged();
  } else {
    LastFontSize = *n;
  }
}

void PlotTextDialogModel::StepSize(int step) {
  // Both fields must agree, because StoreInto reads SizeText for the edited item and ChgSize for
  // the other selected ones.
  ChgSize = std::clamp(step, -5, 15);
  SizeText = std::to_string(ChgSize);
}

// The style goes to one of three places: the check boxes for several items, the style flags for a
// variable or integral, or markup in the text. A code other than 'b' or 'i' counts as underline.
void PlotTextDialogModel::ToggleStyle(char code, MarkupEdit& sel) {
  if (Several()) {
    (code == 'b' ? BoldCB : code == 'i' ? ItalicCB : UnderlineCB) ^= true;
    return;
  }
  if (Kind != TextItemKind::Text) {
    (code == 'b' ? BoldOn : code == 'i' ? ItalicOn : UnderlineOn) ^= true;
    return;
  }
  sel = ToggleStyleCode(sel, code);
  Text = sel.Text;
  TextChanged();
}

// Builds a copy from the current fields and leaves tab_ unchanged.
PlotText PlotTextDialogModel::PreviewItem(int left, int top) const {
  PlotText t = TextItemNo >= 0 && TextItemNo < static_cast<int>(tab_.Texts.size())
                   ? tab_.Texts[static_cast<size_t>(TextItemNo)]
                   : PlotText{};
  t.theText = Kind == TextItemKind::Variable ? "~" : Text;
  t.VarNo = 0;
  if (Kind == TextItemKind::Variable && ValueIndex >= 0 && ValueIndex < static_cast<int>(variables_.size()))
    t.VarNo = static_cast<int16_t>(variables_[static_cast<size_t>(ValueIndex)]);
  if (Kind == TextItemKind::Integral && ValueIndex >= 0) t.VarNo = static_cast<int16_t>(-(ValueIndex + 1));
  t.ShowVarName = ShowName;
  t.ShowVarUnits = ShowUnits;
  t.AutoVarUpdate = AutoUpdate;
  t.StyleNo = static_cast<int16_t>(Several()                      ? StyleCode(BoldCB, ItalicCB, UnderlineCB)
                                   : Kind == TextItemKind::Text ? 0
                                                                : StyleCode(BoldOn, ItalicOn, UnderlineOn));
  t.ColorNo = static_cast<int16_t>(ColorIndex);
  t.FontNo = static_cast<int16_t>(FontIndex);
  const std::optional<int32_t> size = GroupedStrToInt(Trim(SizeText));
  // The change applies to the item's stored size: 8 with a step of -5 gives 3, which is raised to
  // 5. A single item previews at 12 when its size is unreadable or outside 5 to 199.
  if (Several())
    t.SizeNo = static_cast<int16_t>(std::clamp(t.SizeNo + ChgSize, 5, 99));
  else
    t.SizeNo = static_cast<int16_t>(size && *size >= 5 && *size < 200 ? *size : 12);
  t.LegendPlotNo = static_cast<int16_t>(LinkCurve > 0 ? 0 : LegendIndex);
  t.Opaque = Opaque;
  t.Box = Frame;
  t.Orientation = static_cast<uint8_t>(Orientation);
  t.Angle = static_cast<int16_t>(Orientation == kTextInclined ? Angle : 0);
  t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
  t.MarkIt = 0;
  t.Selected = false;
  return t;
}

// Apply uses this to give the next blank item the same kind and value as the one just stored.
void PlotTextDialogModel::GiveKind(PlotText& t) const {
  switch (Kind) {
    case TextItemKind::Text: t.VarNo = 0; break;
    case TextItemKind::Integral:
      t.VarNo = static_cast<int16_t>(-(ValueIndex + 1));
      t.ShowVarName = t.ShowVarUnits = true;
      t.AutoVarUpdate = AutoUpdate;
      break;
    case TextItemKind::Variable:
      t.theText = "~";
      if (ValueIndex >= 0) t.VarNo = static_cast<int16_t>(variables_[static_cast<size_t>(ValueIndex)]);
      t.ShowVarName = ShowName;
      t.ShowVarUnits = ShowUnits;
      t.AutoVarUpdate = AutoUpdate;
      break;
  }
}

bool PlotTextDialogModel::StoreInto(int index) {
  if (index < 0 || index >= static_cast<int>(tab_.Texts.size())) return false;
  // The size is checked before anything is stored.
  const std::optional<int32_t> size = GroupedStrToInt(Trim(SizeText));
  if (!size) {
    HasError = true;
    PlaySound(FormatInfo().Sounds[0]);
    return false;
  }
  PlotText& t = tab_.Texts[static_cast<size_t>(index)];
  // With several items selected, text and value stay as they are; only appearance is stored.
  if (!Several()) {
    switch (Kind) {
      case TextItemKind::Text:
        t.theText = Text.substr(0, 255);
        t.VarNo = 0;
        break;
      case TextItemKind::Integral:
        t.theText = Text.substr(0, 255);
        t.VarNo = static_cast<int16_t>(-(ValueIndex + 1));
        t.ShowVarName = ShowName;
        t.ShowVarUnits = ShowUnits;
        t.AutoVarUpdate = AutoUpdate;
        break;
      case TextItemKind::Variable:
        t.theText = "~";
        t.VarNo = ValueIndex >= 0 ? static_cast<int16_t>(variables_[static_cast<size_t>(ValueIndex)]) : 0;
        t.ShowVarName = ShowName;
        t.ShowVarUnits = ShowUnits;
        t.AutoVarUpdate = AutoUpdate;
        break;
    }
  }
  t.ColorNo = static_cast<int16_t>(ColorIndex);
  // For several items the entry is added to the stored size, in long long so a huge entry cannot
  // overflow before the clamp.
  t.SizeNo = static_cast<int16_t>(std::clamp<long long>(Several() ? t.SizeNo + static_cast<long long>(*size) : *size,
                                                        1, 32767));
  t.FontNo = static_cast<int16_t>(FontIndex);
  // Inverse of the decoding in Activate: the sign holds FrameEqual, and frame 0 is stored as 0
  // either way.
  const int16_t order = static_cast<int16_t>(FrameEqual ? std::abs(FrameNo) : -std::abs(FrameNo));
  if (TimeSeriesShown()) t.AnimateOrder = order;
  t.Orientation = static_cast<uint8_t>(Orientation);
  if (Orientation == kTextInclined) {
    t.Angle = static_cast<int16_t>(std::clamp(Angle, -90, 90));
    t.theText = RemoveNewLineCodes(t.theText);
  }
  if (!Several() && LinkCurve == 0) t.LegendPlotNo = static_cast<int16_t>(LegendIndex);
  t.Opaque = Opaque;
  t.Box = Frame;
  // Plain text carries its styles as markup, so its bits are cleared; Activate would otherwise
  // convert them to markup again.
  t.StyleNo = static_cast<int16_t>(
      Several() ? StyleCode(BoldCB, ItalicCB, UnderlineCB)
                : (Kind == TextItemKind::Text && t.VarNo == 0 ? 0 : StyleCode(BoldOn, ItalicOn, UnderlineOn)));
  // Other selected items receive only attributes that now differ from Backup, so a change of
  // colour alone leaves their fonts untouched. This has to follow the assignments to t above. Size
  // is relative, so a ChgSize of 0 keeps it.
  if (Several()) {
    for (size_t i = 0; i < tab_.Texts.size(); ++i) {
      PlotText& o = tab_.Texts[i];
      if (static_cast<int>(i) == index || !o.Selected) continue;
      if (t.ColorNo != Backup.ColorNo) o.ColorNo = t.ColorNo;
      if (t.FontNo != Backup.FontNo) o.FontNo = t.FontNo;
      if (t.StyleNo != Backup.StyleNo) o.StyleNo = t.StyleNo;
      if (t.Orientation != Backup.Orientation) o.Orientation = t.Orientation;
      if (t.Box != Backup.Box) o.Box = t.Box;
      if (t.Opaque != Backup.Opaque) o.Opaque = t.Opaque;
      if (t.Angle != Backup.Angle) o.Angle = t.Angle;
      o.SizeNo = static_cast<int16_t>(std::clamp(o.SizeNo + ChgSize, 1, 32767));
      o.theRect.Bottom = 999;
      if (TimeSeriesShown()) o.AnimateOrder = order;
    }
  }
  t.theRect.Right = t.theRect.Bottom = 999;
  t.MarkIt = 0;
  // Runs last because it overrides LegendPlotNo. A link is written as the negative curve number,
  // so curve 2 becomes -2.
  if (PointLinkShown() && LinkCurve > 0) {
    t.LegendPlotNo = static_cast<int16_t>(-LinkCurve);
    t.PointNo = static_cast<int16_t>(PointNo);
    t.PointOffsetX = static_cast<int16_t>(OffsetX);
    t.PointOffsetY = static_cast<int16_t>(OffsetY);
    t.theRect.Left = 999;
  } else if (PointLinkShown()) {
    // A PointNo of 0 keeps Activate from reading LegendPlotNo as a point link.
    t.PointNo = t.PointOffsetX = t.PointOffsetY = 0;
    t.LegendPlotNo = static_cast<int16_t>(LegendIndex);
  }
  return true;
}

bool PlotTextDialogModel::Ok() {
  HasError = false;
  if (Applied) {
    // The blank item of the last Apply was never edited.
    if (PlotText* it = Item(); it != nullptr) tab_.Texts.erase(tab_.Texts.begin() + TextItemNo);
    return true;
  }
  return StoreInto(TextItemNo);
}

// Stores the item, then appends a blank one for the next entry. Called again before the text is
// edited, it stores into the item before the blank one: with items 0 to 3 present, a new item 4 is
// followed by blank 5, and the second call stores into 4.
bool PlotTextDialogModel::Apply() {
  if (Applied) {
    Applied = false;
    if (tab_.Texts.size() >= 2) {
      const int before = static_cast<int>(tab_.Texts.size()) - 2;
      if (before >= FirstNewTextItemNo && !StoreInto(before)) return false;
      TextItemNo = static_cast<int>(tab_.Texts.size()) - 1;
      Applied = true;
    }
    return true;
  }
  HasError = false;
  if (!StoreInto(TextItemNo)) return false;
  // Copied by value, since NewTextItem may reallocate the vector.
  const int16_t top = tab_.Texts[static_cast<size_t>(TextItemNo)].theRect.Top;
  const int next = NewTextItem();
  PlotText& t = tab_.Texts[static_cast<size_t>(next)];
  t.theRect.Top = static_cast<int16_t>(std::min(top + 20, 32767));
  t.theRect.Bottom = 999;
  GiveKind(t);
  TextItemNo = next;
  Applied = true;
  LegendIndex = 0;
  return true;
}

// For a new item, removes everything from the first added entry to the end, including items
// already stored by Apply.
void PlotTextDialogModel::Cancel() {
  if (isNew) {
    if (FirstNewTextItemNo >= 0 && FirstNewTextItemNo < static_cast<int>(tab_.Texts.size()))
      tab_.Texts.erase(tab_.Texts.begin() + FirstNewTextItemNo, tab_.Texts.end());
  } else if (Count <= 1) {
    if (PlotText* it = Item()) *it = Backup;
  }
}

// TextItemNo is not adjusted, so afterwards it names the following item or lies past the end,
// where Item returns null.
void PlotTextDialogModel::Delete() {
  if (Item() != nullptr) tab_.Texts.erase(tab_.Texts.begin() + TextItemNo);
}

}  // namespace zor
