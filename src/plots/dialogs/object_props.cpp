/*
 * Loads one drawn object into editable control values and writes the accepted values back to its
 * owner. Activate copies the object out of the owner's list, has the owner take an undo copy and
 * remembers the values as shown. Ok relies on that state, so Activate must have returned true
 * first. Ok checks the entries before it changes the copy, then puts the copy into a fresh list,
 * passes part of its look to the other selected objects and hands the list to Store. Delete also
 * ends in Store, with a list that leaves objects out.
 */
#include "plots/dialogs/object_props.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "plots/tools/plot_tools.h"

namespace zor {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The kind tests take the raw byte held in ObjectType, and their shared signature lets Find and
// DeleteSelected receive them as function pointers.
bool IsLine(uint8_t k) { return k == static_cast<uint8_t>(PlotObjectKind::Line); }
bool IsPolyline(uint8_t k) { return k == static_cast<uint8_t>(PlotObjectKind::PolyLine); }
bool IsArea(uint8_t k) {
  return k == static_cast<uint8_t>(PlotObjectKind::Box) || k == static_cast<uint8_t>(PlotObjectKind::Circle) ||
         k == static_cast<uint8_t>(PlotObjectKind::Meta) || k == static_cast<uint8_t>(PlotObjectKind::RichText);
}

// Saturates instead of wrapping, so 40000 becomes 32767. The wide parameter lets a caller pass a
// sum that would not fit an int.
int16_t Clamp16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

// A point box of the line dialog: digits and grouping characters only.
std::optional<int> PointValue(const std::string& text, int cap) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // A minus sign is refused here, so the result needs only an upper limit. With a cap of 1910,
  // "5000" gives 1910 and "-5" gives no value.
  for (char c : t)
    if (!(c >= '0' && c <= '9') && c != DigitGroupingChar) return std::nullopt;
  const std::optional<int32_t> v = GroupedStrToInt(t);
  if (!v) return std::nullopt;
  return std::min(*v, cap);
}

// A location box of the polyline dialog: digits and the decimal separator
// only, a whole number, limited to 0 .. cap.
std::optional<int> LocationValue(const std::string& text, int cap) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (!(c >= '0' && c <= '9') && c != DecimalSeparator) return std::nullopt;
  double v = 0;
  // The range test must come before the cast, because converting a double that does not fit an int
  // is undefined. With "." as the separator "12.0" passes as 12, while "12.5" is refused.
  if (!TryParseReal(t, v) || v != std::floor(v) || v > 2147483647.0) return std::nullopt;
  return std::clamp(static_cast<int>(v), 0, cap);
}

}  // namespace

// Returns a reference, so a caller can both read and set the variable number of a field.
int16_t& BoundFieldRef(PlotObject& o, BoundField f) {
  switch (f) {
    case BoundField::Left: return o.VarNo[0];
    case BoundField::Top: return o.VarNo[1];
    case BoundField::Width: return o.VarNo[2];
    case BoundField::Height: return o.VarNo[3];
    case BoundField::LineColor: return o.LineColorVarNo;
    case BoundField::FillColor: return o.FillColorVarNo;
    case BoundField::Hide: return o.HideVarNo;
    case BoundField::LineType: return o.LineVarNo;
    case BoundField::FillType: return o.FillStyleVarNo;
    case BoundField::Angle: return o.AngleVarNo;
    case BoundField::Transparent: return o.TransparentVarNo;
  }
  // Reached only by a value outside the enum; it gives every path a return.
  return o.VarNo[0];
}

IndexedName SplitIndexedName(const std::string& name) {
  const size_t b = name.find('[');
  if (b == std::string::npos) return {name, ""};
  return {name.substr(0, b), name.substr(b)};
}

// With ".X1" as the word, "T.X1[3]" gives "T[3]": the text before the word plus the index after
// it. Other text after the word is dropped, and a word at the very start gives an empty name. The
// position found in the upper-case copy cuts the original text, so both must have the same length.
std::string NameFromBoundVariable(const std::string& varName, const std::string& firstWord) {
  const std::string up = UpperCase(varName), word = UpperCase(firstWord);
  const size_t at = up.find(word);
  if (at == std::string::npos || at == 0) return {};
  std::string name = varName.substr(0, at);
  const std::string rest = varName.substr(at + word.size());
  if (!rest.empty() && rest.front() == '[') name += rest;
  return name;
}

void PlotObjectOwner::Store(std::vector<PlotObject> objects, int /*edited*/, const NameBinding& /*binding*/) {
  tab_.Objects = std::move(objects);
  // Must follow the assignment, because the incoming objects still carry the Selected flags they
  // had in the dialog. The binding goes unused since this owner leaves NamesApply at false.
  UnselectAllItems(tab_);
  MarkDocumentChanged();
}

// 5 gives frame 5 with Equal set, -5 gives frame 5 without it, and 0 counts as not Equal.
FrameChoice FrameOf(int16_t animateOrder) {
  return {std::abs(animateOrder), animateOrder > 0};
}

int16_t AnimateOrderOf(const FrameChoice& f) {
  // The limit keeps the cast below in range for either sign: frame 40000 is stored as 32767 or
  // -32767.
  const int n = std::clamp(std::abs(f.Frame), 0, 32767);
  return static_cast<int16_t>(f.Equal ? n : -n);
}

// ---- Shared ----

bool ObjectDialogBase::Find(bool (*kinds)(uint8_t), bool lastWhenNone) {
  const std::vector<PlotObject>& list = owner_.Objects();
  edited_ = -1;
  // Counts selected objects of every kind, not just the dialog's own, so a line selected together
  // with a box counts as two and turns off the single-object controls.
  nSelected_ = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Selected && owner_.InWindow(list[i])) ++nSelected_;
  // The preferred index wins without a look at its selection or window; only its range and kind
  // are tested.
  if (Prefer >= 0 && Prefer < static_cast<int>(list.size()) && kinds(list[static_cast<size_t>(Prefer)].ObjectType))
    edited_ = Prefer;
  // The edited_ test in the loop condition stops at the first match and skips the search when
  // Prefer was taken.
  for (size_t i = 0; i < list.size() && edited_ < 0; ++i)
    if (list[i].Selected && owner_.InWindow(list[i]) && kinds(list[i].ObjectType)) edited_ = static_cast<int>(i);
  if (edited_ < 0 && lastWhenNone && !list.empty() && kinds(list.back().ObjectType))
    edited_ = static_cast<int>(list.size()) - 1;
  if (edited_ < 0) return false;
  // The dialog works on a copy, so the owner's list stays as it is until Store. The undo copy is
  // requested only once an object has been found.
  object_ = list[static_cast<size_t>(edited_)];
  owner_.MakeUndoCopy();
  return true;
}

// LineType is left to each Activate, because the dialogs accept different ranges for it.
// timeShown_ and nameShown_ are fixed here for the life of the dialog, while HideShown asks the
// owner each time.
void ObjectDialogBase::FillShared() {
  LineColor = object_.LineColor;
  Locked = object_.Locked;
  Hide = object_.Hide;
  timeShown_ = owner_.TimeSequence();
  Frame = FrameOf(object_.AnimateOrder);
  // A name belongs to one object, so it is not offered when several are selected.
  nameShown_ = owner_.NamesApply() && nSelected_ <= 1;
}

bool ObjectDialogBase::NameAccepted() const {
  // A name that is not shown cannot be corrected by the user, so it must not block OK.
  if (!nameShown_) return true;
  const std::string n = Trim(Name);
  if (n.empty()) return true;
  if (n.find('.') != std::string::npos) return false;
  if (n.back() == ']' && n.find('[') == std::string::npos) return false;
  return owner_.NameIsValid(n);
}

// Apply tells two cases apart: left false, the owner is not to touch the binding; true with an
// empty Name, the object is to be unbound.
ObjectDialogOwner::NameBinding ObjectDialogBase::Binding(const std::vector<PropertyWord>& words) const {
  ObjectDialogOwner::NameBinding b;
  if (!nameShown_) return b;
  b.Apply = true;
  b.Name = Trim(Name);
  b.Words = words;
  return b;
}

// The edited object is excluded even when selected, because it is stored whole rather than given
// part of its own look.
bool ObjectDialogBase::OthersSelected(size_t i) const {
  const PlotObject& o = owner_.Objects()[i];
  return static_cast<int>(i) != edited_ && o.Selected && owner_.InWindow(o);
}

void ObjectDialogBase::DeleteSelected(bool (*kinds)(uint8_t)) {
  std::vector<PlotObject> kept;
  for (const PlotObject& o : owner_.Objects())
    if (!(o.Selected && owner_.InWindow(o) && kinds(o.ObjectType))) kept.push_back(o);
  // No object is edited by a delete, hence the index -1 and a binding whose Apply is false.
  owner_.Store(std::move(kept), -1, {});
}

// ---- Line ----

ObjectDialogBase::SharedValues ObjectDialogBase::Shared() const {
  // The frame goes in as its two members, because the tuples are compared with == and FrameChoice
  // has no such operator.
  return {LineColor, LineType, Locked, Hide, Frame.Frame, Frame.Equal, Name};
}

// The order must match ControlValues. A control missing from this list would let Ok take a change
// to it for no change and skip the store.
LineDialogModel::ControlValues LineDialogModel::Controls() const {
  return {Shared(), ArrowHead, DoubleArrow, ArrowSize, X1, Y1, X2, Y2};
}

BoxDialogModel::ControlValues BoxDialogModel::Controls() const {
  return {Shared(), FillColor, FillStyle, Transparent, Corner,   Left,     Top,        Width,
          Height,   Angle,     FixAspect, FlipHoriz,   FlipVert, AutoSizeRTF};
}

PolylineDialogModel::ControlValues PolylineDialogModel::Controls() const {
  return {Shared(), Smooth, FillColor, FillStyle, Transparent, Left, Top};
}

bool LineDialogModel::Activate() {
  if (!Find(IsLine, false)) return false;
  FillShared();
  // A line keeps its arrow size in Curvature, the field that holds the corner rounding of a
  // rectangle.
  ArrowSize = std::clamp<int>(object_.Curvature, 1, 10);
  DoubleArrow = !object_.SingleArrow;
  ArrowHead = std::clamp<int>(object_.ArrowHead, 0, 4);
  // LineNo counts from 1 and the list from 0: 3 shows as index 2, and an out-of-range 12 shows as
  // 7.
  LineType = std::clamp<int>(object_.LineNo, 1, 8) - 1;
  X1 = std::to_string(object_.theRect.Left);
  Y1 = std::to_string(object_.theRect.Top);
  X2 = std::to_string(object_.theRect.Right);
  Y2 = std::to_string(object_.theRect.Bottom);
  if (nameShown_ && object_.VarNo[0] != 0) Name = owner_.BoundName(object_, ".X1");
  // Taken last, after the limits and the name are in place, so that it equals what the user first
  // sees.
  loaded_ = Controls();
  return true;
}

// y 50 falls in row 2; a click above or below the samples goes to the first or last row.
int LineDialogModel::ArrowKindAt(int y) { return std::clamp(y / 22, 0, 4); }

// The point guesses come from object_, so Ok must set theRect before it calls this. Colour and
// line type come from the controls. Only the hide variable also gets its value set.
std::vector<PropertyWord> LineDialogModel::Words() const {
  const SmallRect& r = object_.theRect;
  return {{".X1", BoundField::Left, true, static_cast<double>(r.Left)},
          {".Y1", BoundField::Top, true, static_cast<double>(r.Top)},
          {".X2", BoundField::Width, true, static_cast<double>(r.Right)},
          {".Y2", BoundField::Height, true, static_cast<double>(r.Bottom)},
          {".Color", BoundField::LineColor, true, static_cast<double>(LineColor)},
          {".Hide", BoundField::Hide, true, 0, true},
          {".Linetype", BoundField::LineType, true, static_cast<double>(LineType + 1)}};
}

ObjectOkResult LineDialogModel::Ok() {
  // One object whose controls are as they were shown keeps every field.
  if (nSelected_ <= 1 && Controls() == loaded_) {
    // Reports success without calling Store. This also protects values the controls cannot show: a
    // LineNo of 12 is displayed as type 8 but stays 12 in the object.
    owner_.DropUndoCopy();
    return {true, ObjectField::None};
  }
  const ScreenSize s = owner_.Screen();
  // The first point is held 10 short of the screen's edge while the second may reach it: on a
  // width of 1920 the caps are 1910 and 1920.
  const std::optional<int> x1 = PointValue(X1, s.Width - 10), y1 = PointValue(Y1, s.Height - 10);
  const std::optional<int> x2 = PointValue(X2, s.Width), y2 = PointValue(Y2, s.Height);
  if (!x1) return {false, ObjectField::X1};
  if (!y1) return {false, ObjectField::Y1};
  if (!x2) return {false, ObjectField::X2};
  if (!y2) return {false, ObjectField::Y2};
  if (!NameAccepted()) return {false, ObjectField::Name};

  // Nothing can be refused from here on. The reference changes object_ itself, which Words reads
  // below.
  PlotObject& o = object_;
  o.ArrowHead = static_cast<uint8_t>(ArrowHead);
  o.LineColor = LineColor;
  o.Curvature = static_cast<int16_t>(std::clamp(ArrowSize, 1, 10));
  o.SingleArrow = !DoubleArrow;
  o.LineNo = static_cast<int16_t>(LineType + 1);
  o.Locked = Locked;
  if (HideShown()) o.Hide = Hide;
  o.theRect = {Clamp16(*x1), Clamp16(*y1), Clamp16(*x2), Clamp16(*y2)};
  if (timeShown_) o.AnimateOrder = AnimateOrderOf(Frame);

  StoreWithLineLook(o, Words());
  return {true, ObjectField::None};
}

// edited_ is still the index found by Activate, so the owner's list must not be reordered or
// shortened while the dialog is open.
void ObjectDialogBase::StoreWithLineLook(const PlotObject& o, const std::vector<PropertyWord>& words) {
  std::vector<PlotObject> list = owner_.Objects();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!OthersSelected(i)) continue;
    PlotObject& p = list[i];
    p.LineNo = o.LineNo;
    p.oldColorNo = o.oldColorNo;
    p.LineColor = o.LineColor;
    p.ArrowHead = o.ArrowHead;
    p.Locked = o.Locked;
    p.Curvature = o.Curvature;
    if (HideShown()) p.Hide = o.Hide;
    if (timeShown_) p.AnimateOrder = o.AnimateOrder;
  }
  list[static_cast<size_t>(edited_)] = o;
  owner_.Store(std::move(list), edited_, Binding(words));
}

void LineDialogModel::Delete() { DeleteSelected(IsLine); }

// ---- Box, ellipse, picture, rich text ----

bool BoxDialogModel::Activate() {
  if (!Find(IsArea, false)) return false;
  FillShared();
  // A rectangle drawn right to left or bottom to top is shown the right way round.
  SmallRect& r = object_.theRect;
  // Only the copy is turned round, so OK with untouched controls on a single object leaves the
  // stored corners as drawn. Left 300 and Right 100 show as left 100, width 200.
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  Left = std::to_string(r.Left);
  Top = std::to_string(r.Top);
  Width = std::to_string(r.Right - r.Left);
  Height = std::to_string(r.Bottom - r.Top);
  Angle = owner_.AngleApplies() && object_.Angle >= -360 && object_.Angle <= 360 ? std::to_string(object_.Angle) : "0";
  // Only types 1 to 4 are offered here, and anything else falls back to the first: LineNo 6 shows
  // as index 0, not as the last entry.
  LineType = object_.LineNo >= 1 && object_.LineNo <= 4 ? object_.LineNo - 1 : 0;
  FillColor = object_.FillColor;
  FillStyle = std::clamp<int>(object_.FillStyleNo, 0, 7);
  Transparent = object_.isTransparent;
  Corner = Kind() == PlotObjectKind::Box ? std::clamp<int>(object_.Curvature, 0, 100) : 0;
  FlipHoriz = object_.FlipHoriz;
  FlipVert = object_.FlipVert;
  AutoSizeRTF = object_.AutoSizeRTF;
  if (nameShown_ && object_.VarNo[0] != 0) Name = owner_.BoundName(object_, ".LEFT");
  // Gives the fixed aspect ratio a base before any size box has been entered.
  holdWidth_ = Width;
  holdHeight_ = Height;
  loaded_ = Controls();
  return true;
}

void BoxDialogModel::ChooseFillStyle(int style) {
  FillStyle = std::clamp(style, 0, 7);
  if (FillStyle == 0) FillColor = kWhite;
}

void BoxDialogModel::ChooseFillColor(uint32_t color) {
  FillColor = color;
  if (color != kWhite && FillStyle == 0) FillStyle = 1;
}

void BoxDialogModel::SizeEntered() {
  holdWidth_ = Width;
  holdHeight_ = Height;
}

namespace {
// The other side of a fixed-aspect box: value / heldThis * heldOther, rounded, at least 1.
std::optional<std::string> Scaled(const std::string& value, const std::string& heldThis,
                                  const std::string& heldOther) {
  const std::optional<int32_t> v = GroupedStrToInt(value), a = GroupedStrToInt(heldThis),
                               b = GroupedStrToInt(heldOther);
  // Text that does not convert, or a held size of 0, gives no value, and the other box then keeps
  // its text.
  if (!v || !a || !b || *a == 0) return std::nullopt;
  // With 200 by 100 held, a width of 50 gives 50 / 200 * 100 = 25. A value below 1 counts as 1,
  // and the quotient is taken as a double to keep its fraction.
  const double r = std::max(1, *v) / static_cast<double>(*a) * *b;
  return std::to_string(std::max(1, static_cast<int>(std::lround(r))));
}
}  // namespace

// Scales from the held sizes rather than the current ones, so rounding does not build up while the
// user types. The view should call SizeEntered when a size box is entered, to renew that base.
void BoxDialogModel::WidthChanged() {
  if (!FixAspect) return;
  if (std::optional<std::string> h = Scaled(Width, holdWidth_, holdHeight_)) Height = *h;
}

void BoxDialogModel::HeightChanged() {
  if (!FixAspect) return;
  if (std::optional<std::string> w = Scaled(Height, holdHeight_, holdWidth_)) Width = *w;
}

// Apart from hide, which gets guess and value 0, these words only bind: SetGuess stays false for
// them.
std::vector<PropertyWord> BoxDialogModel::Words() const {
  return {{".left", BoundField::Left},         {".top", BoundField::Top},
          {".width", BoundField::Width},       {".height", BoundField::Height},
          {".angle", BoundField::Angle},       {".fillColor", BoundField::FillColor},
          {".lineColor", BoundField::LineColor}, {".FillType", BoundField::FillType},
          {".LineType", BoundField::LineType}, {".Transparent", BoundField::Transparent},
          {".hide", BoundField::Hide, true, 0, true}};
}

ObjectOkResult BoxDialogModel::Ok() {
  // One object whose controls are as they were shown keeps every field.
  if (nSelected_ <= 1 && Controls() == loaded_) {
    owner_.DropUndoCopy();
    return {true, ObjectField::None};
  }
  // Unlike the points of a line, these entries are not capped by the screen; only the 16-bit range
  // limits them below.
  const std::optional<int32_t> left = GroupedStrToInt(Trim(Left)), top = GroupedStrToInt(Trim(Top));
  const std::optional<int32_t> width = GroupedStrToInt(Trim(Width)), height = GroupedStrToInt(Trim(Height));
  if (!left) return {false, ObjectField::Left};
  if (!top) return {false, ObjectField::Top};
  if (!width) return {false, ObjectField::Width};
  if (!height) return {false, ObjectField::Height};
  // The angle: empty is 0, a number is reduced below 361, other text keeps
  // the object's angle; a number that does not convert is refused.
  int16_t angle = object_.Angle;
  // With several objects selected the Angle box is ignored and the edited object keeps its own
  // angle.
  const bool oneObject = nSelected_ <= 1;
  if (AngleShown() && oneObject) {
    const std::string a = Trim(Angle);
    if (a.empty()) {
      angle = 0;
    } else if (a[0] == '-' || (a[0] >= '0' && a[0] <= '9')) {
      std::optional<int32_t> v = GroupedStrToInt(a);
      if (!v) return {false, ObjectField::Angle};
      // 725 becomes 365 and then 5, while 360 itself stays.
      int d = *v;
      while (d > 360) d -= 360;
      angle = Clamp16(d);
    }
  }
  if (!NameAccepted()) return {false, ObjectField::Name};

  PlotObject& o = object_;
  o.ArrowHead = 0;
  o.oldColorNo = 0;
  o.LineColor = LineColor;
  o.LineNo = static_cast<int16_t>(LineType + 1);
  o.Locked = Locked;
  if (HideShown()) o.Hide = Hide;
  o.FillColor = FillColor;
  o.FillStyleNo = static_cast<int16_t>(FillStyle);
  o.isTransparent = Transparent;
  // Kinds other than the rectangle have no corners to round, so their Curvature is reset to 0.
  o.Curvature = static_cast<int16_t>(Kind() == PlotObjectKind::Box ? std::clamp(Corner, 0, 100) : 0);
  // The rectangle stores corners, not sizes. The sum is made in long long so it cannot overflow an
  // int: left 32000 plus width 1000 is 33000, stored as 32767.
  o.theRect = {Clamp16(*left), Clamp16(*top), Clamp16(static_cast<long long>(*left) + *width),
               Clamp16(static_cast<long long>(*top) + *height)};
  if (Kind() == PlotObjectKind::RichText) o.AutoSizeRTF = AutoSizeRTF;
  o.Angle = angle;
  if (FlipsShown()) {
    o.FlipHoriz = FlipHoriz;
    o.FlipVert = FlipVert;
  }
  if (timeShown_) o.AnimateOrder = AnimateOrderOf(Frame);

  std::vector<PlotObject> list = owner_.Objects();
  // The other selected objects take over colours, line and fill style, lock, hide and frame, but
  // keep their own place, size and angle.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!OthersSelected(i)) continue;
    PlotObject& p = list[i];
    p.LineNo = o.LineNo;
    p.LineColor = o.LineColor;
    p.oldColorNo = o.oldColorNo;
    p.FillColor = o.FillColor;
    p.FillStyleNo = o.FillStyleNo;
    p.Locked = o.Locked;
    if (HideShown()) p.Hide = o.Hide;
    if (timeShown_) p.AnimateOrder = o.AnimateOrder;
    // A selected line is passed over because its ArrowHead and Curvature hold its arrow kind and
    // size, which these assignments would wipe out.
    if (!IsLine(p.ObjectType)) {
      p.ArrowHead = 0;
      // Rounded corners go from a rectangle to the others; an ellipse squares them.
      if (Kind() == PlotObjectKind::Box) p.Curvature = o.Curvature;
      if (Kind() == PlotObjectKind::Circle) p.Curvature = 0;
    }
  }
  list[static_cast<size_t>(edited_)] = o;
  owner_.Store(std::move(list), edited_, Binding(Words()));
  return {true, ObjectField::None};
}

void BoxDialogModel::Delete() {
  // Rich-text blocks count as deletable only when the owner supports them; otherwise they stay
  // even when selected. That extra condition is why DeleteSelected is not used here.
  const bool rich = owner_.RichTextApplies();
  std::vector<PlotObject> kept;
  for (const PlotObject& o : owner_.Objects()) {
    const bool area = IsArea(o.ObjectType) && (rich || o.ObjectType != static_cast<uint8_t>(PlotObjectKind::RichText));
    if (!(o.Selected && owner_.InWindow(o) && area)) kept.push_back(o);
  }
  owner_.Store(std::move(kept), -1, {});
}

// ---- Polyline and polygon ----

bool PolylineDialogModel::Activate() {
  // Unlike the other two dialogs, this one opens without a selection when the last object in the
  // list is a polyline.
  if (!Find(IsPolyline, true)) return false;
  FillShared();
  // The starting corner is kept as numbers, because Ok moves the object by the difference from it.
  holdLeft_ = object_.theRect.Left;
  holdTop_ = object_.theRect.Top;
  Left = std::to_string(holdLeft_);
  Top = std::to_string(holdTop_);
  Smooth = Polygon() ? false : object_.Smooth;
  LineType = std::clamp<int>(object_.LineNo, 1, 8) - 1;
  FillColor = object_.FillColor;
  FillStyle = std::clamp<int>(object_.FillStyleNo, 0, 7);
  Transparent = object_.isTransparent;
  if (nameShown_ && object_.VarNo[0] != 0) Name = owner_.BoundName(object_, ".LEFT");
  loaded_ = Controls();
  return true;
}

void PolylineDialogModel::ChooseFillColor(uint32_t color) {
  FillColor = color;
  if (color != kWhite && FillStyle == 0) FillStyle = 1;
}

// Left and top set the variable's value as well as its guess. They are read from object_, so Ok
// calls this after the move.
std::vector<PropertyWord> PolylineDialogModel::Words() const {
  return {{".Left", BoundField::Left, true, static_cast<double>(object_.theRect.Left), true},
          {".top", BoundField::Top, true, static_cast<double>(object_.theRect.Top), true},
          {".LineColor", BoundField::LineColor, true, static_cast<double>(LineColor)},
          {".LineType", BoundField::LineType, true, static_cast<double>(LineType + 1)},
          {".FillColor", BoundField::FillColor, true, static_cast<double>(FillColor)},
          {".Hide", BoundField::Hide, true, 0},
          {".Transparent", BoundField::Transparent, true, 0},
          {".FillType", BoundField::FillType, true, static_cast<double>(FillStyle)}};
}

ObjectOkResult PolylineDialogModel::Ok() {
  // One object whose controls are as they were shown keeps every field.
  if (nSelected_ <= 1 && Controls() == loaded_) {
    owner_.DropUndoCopy();
    return {true, ObjectField::None};
  }
  const ScreenSize s = owner_.Screen();
  // With several objects selected the location boxes are not read, so text in them cannot cause a
  // refusal.
  std::optional<int> left = holdLeft_, top = holdTop_;
  if (LocationShown()) {
    left = LocationValue(Left, s.Width - 10);
    if (!left) return {false, ObjectField::Left};
    top = LocationValue(Top, s.Height - 10);
    if (!top) return {false, ObjectField::Top};
  }
  if (!NameAccepted()) return {false, ObjectField::Name};

  PlotObject& o = object_;
  o.LineColor = LineColor;
  o.Curvature = 0;
  o.LineNo = static_cast<int16_t>(LineType + 1);
  o.Locked = Locked;
  o.Smooth = Polygon() ? false : Smooth;
  if (HideShown()) o.Hide = Hide;
  // The fill controls apply to polygons only; an open polyline keeps the fill fields it had.
  if (Polygon()) {
    o.FillColor = FillColor;
    o.FillStyleNo = static_cast<int16_t>(FillStyle);
    o.isTransparent = Transparent;
  }
  // The entry becomes a shift of the whole object: from a held left of 100, entering 130 moves it
  // by 30.
  if (LocationShown()) OffsetPlotObject(o, *left - holdLeft_, *top - holdTop_);
  if (timeShown_) o.AnimateOrder = AnimateOrderOf(Frame);

  StoreWithLineLook(o, Words());
  return {true, ObjectField::None};
}

void PolylineDialogModel::Delete() { DeleteSelected(IsPolyline); }

}  // namespace zor
