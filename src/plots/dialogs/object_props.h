// The property dialogs of drawn objects (lines and arrows; rectangles,
// ellipses, pictures and rich-text blocks; polylines and polygons) as
// headless models over an owner: the plot tab that holds the objects, or a
// Diagram window. The owner says which objects are edited, how big the
// screen is, which of names, hide, angle, flips and the time-sequence frame
// apply, and stores what the dialog made. The models check every field
// before anything is stored: a refused field leaves the owner untouched.
//
// How to use it:
//   PlotObjectOwner owner(tab, screen);          // or a Diagram's owner
//   LineDialogModel m(owner);
//   if (!m.Activate()) return;                   // no line to edit
//   ... the view fills its controls from m and writes them back ...
//   ObjectOkResult r = m.Ok();                   // r.Field names a refused box
//   m.Cancel();                                  // or this, when cancelled
//
// The Qt views are in plots/dialogs/ui/object_dlgs.*.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

struct ScreenSize {
  int Width = 1920, Height = 1080;
};

// A field of the object that a name binds to a variable.
enum class BoundField : uint8_t {
  Left, Top, Width, Height,  // VarNo entries 1..4 (a line's X1, Y1, X2, Y2)
  LineColor, FillColor, Hide, LineType, FillType, Angle, Transparent
};
int16_t& BoundFieldRef(PlotObject& o, BoundField f);

// One variable a name makes: name + Word + index, bound to Field; when
// SetGuess its guess becomes Guess (and its value too when SetValue).
struct PropertyWord {
  std::string Word;
  BoundField Field = BoundField::Left;
  bool SetGuess = false;
  double Guess = 0;
  bool SetValue = false;
};

// A name split into its base and an index suffix from its first "[" ("T[3]"
// gives "T" and "[3]").
struct IndexedName {
  std::string Base, Index;
};
IndexedName SplitIndexedName(const std::string& name);
// The name shown for an object whose first bound variable is `varName` and
// whose first property word is `firstWord` (".X1", ".LEFT"): the part before
// the word, compared in upper case, with an index after it put back; empty
// when the variable does not hold the word.
std::string NameFromBoundVariable(const std::string& varName, const std::string& firstWord);

class ObjectDialogOwner {
 public:
  virtual ~ObjectDialogOwner() = default;
  // The owner's object list; the dialogs edit its selected objects that
  // belong to the window (InWindow).
  virtual const std::vector<PlotObject>& Objects() const = 0;
  virtual bool InWindow(const PlotObject& /*o*/) const { return true; }
  // The screen the dialog is on; points and locations are capped by it.
  virtual ScreenSize Screen() const = 0;
  // What the owner offers beyond the plot's fields.
  virtual bool NamesApply() const { return false; }
  virtual bool HideApplies() const { return false; }
  virtual bool AngleApplies() const { return false; }
  virtual bool FlipsApply() const { return false; }
  virtual bool RichTextApplies() const { return false; }
  // The plot is in time-sequence display: the frame number applies.
  virtual bool TimeSequence() const { return false; }
  // The name an object is bound under (NamesApply only).
  virtual std::string BoundName(const PlotObject& /*o*/, const std::string& /*firstWord*/) const { return {}; }
  // Whether a name is a good variable name (NamesApply only; the models
  // refuse a "." and an index without "[" themselves).
  virtual bool NameIsValid(const std::string& /*name*/) const { return true; }
  // The one-level undo copy taken when the dialog opens and dropped by Cancel.
  virtual void MakeUndoCopy() {}
  virtual void DropUndoCopy() {}
  // Stores the edited list (same objects, some removed by Delete). With
  // `name` (NamesApply only) the object at `edited` is bound to it through
  // `words`; an empty name unbinds it. Called once per OK, after every
  // field was accepted.
  struct NameBinding {
    bool Apply = false;
    std::string Name;
    std::vector<PropertyWord> Words;
  };
  virtual void Store(std::vector<PlotObject> objects, int edited, const NameBinding& binding) = 0;
};

// The owner for the current plot tab: the tab's objects, the time-sequence
// frame when the tab is animated; storing clears the tab's selection and
// marks the document changed. The Plot window keeps its own undo copy.
class PlotObjectOwner : public ObjectDialogOwner {
 public:
  PlotObjectOwner(PlotTab& tab, ScreenSize screen) : tab_(tab), screen_(screen) {}
  const std::vector<PlotObject>& Objects() const override { return tab_.Objects; }
  ScreenSize Screen() const override { return screen_; }
  bool TimeSequence() const override { return tab_.Settings.Animate != 0; }
  void Store(std::vector<PlotObject> objects, int edited, const NameBinding& binding) override;

 private:
  PlotTab& tab_;
  ScreenSize screen_;
};

// Which box refused OK (None: stored).
enum class ObjectField : uint8_t { None, X1, Y1, X2, Y2, Left, Top, Width, Height, Angle, Name };
struct ObjectOkResult {
  bool Stored = false;
  ObjectField Field = ObjectField::None;
};

// The time-sequence frame: AnimateOrder n shows as |n| with " =" for a
// positive n, ">=" otherwise; back again.
struct FrameChoice {
  int Frame = 0;
  bool Equal = false;  // " ="
};
FrameChoice FrameOf(int16_t animateOrder);
int16_t AnimateOrderOf(const FrameChoice& f);

// Shared part of the three models: the owner, the edited object, the number
// of selected objects and the fields every dialog has.
class ObjectDialogBase {
 public:
  explicit ObjectDialogBase(ObjectDialogOwner& owner) : owner_(owner) {}
  ObjectDialogOwner& Owner() const { return owner_; }
  int Edited() const { return edited_; }
  const PlotObject& Object() const { return object_; }
  int NSelected() const { return nSelected_; }
  bool NameShown() const { return nameShown_; }
  bool HideShown() const { return owner_.HideApplies(); }
  bool TimeShown() const { return timeShown_; }
  // The object the opener names (its index), taken when it is of the
  // dialog's kind; otherwise the first selected one is.
  int Prefer = -1;

  // Controls shared by the dialogs.
  uint32_t LineColor = 0;
  int LineType = 0;  // list index (LineNo - 1)
  bool Locked = false, Hide = false;
  FrameChoice Frame;
  std::string Name;

  // The owner's one-level undo copy is dropped; nothing was stored.
  void Cancel() { owner_.DropUndoCopy(); }

 protected:
  // Finds the first selected object of the window whose kind passes `kinds`
  // (or, with `lastWhenNone`, the last object of the list).
  bool Find(bool (*kinds)(uint8_t), bool lastWhenNone);
  void FillShared();
  // The name field is good: empty, or a valid name without "." whose "]"
  // has a "[" before it.
  bool NameAccepted() const;
  ObjectDialogOwner::NameBinding Binding(const std::vector<PropertyWord>& words) const;
  // Removes the selected objects of the window whose kind passes `kinds`.
  void DeleteSelected(bool (*kinds)(uint8_t));
  bool OthersSelected(size_t i) const;
  // Stores the edited object; the other selected objects take its line look
  // (type, colour, head, lock, curvature, hide, frame), not its points.
  void StoreWithLineLook(const PlotObject& o, const std::vector<PropertyWord>& words);

  // The shared controls' values, to tell whether the user changed any.
  using SharedValues = std::tuple<uint32_t, int, bool, bool, int, bool, std::string>;
  SharedValues Shared() const;

  ObjectDialogOwner& owner_;
  PlotObject object_;
  int edited_ = -1;
  int nSelected_ = 0;
  bool nameShown_ = false, timeShown_ = false;
};

// The line and arrow dialog.
class LineDialogModel : public ObjectDialogBase {
 public:
  using ObjectDialogBase::ObjectDialogBase;
  // Takes the first selected line; false when there is none.
  bool Activate();
  int ArrowHead = 0;  // 0 none, 1 Filled, 2 Open, 3 Simple, 4 Stick
  bool DoubleArrow = false;
  int ArrowSize = 1;  // 1..10
  std::string X1, Y1, X2, Y2;
  bool PointsEnabled() const { return nSelected_ <= 1; }
  // The arrow kind of a click on the samples at y (rows 22 pixels apart).
  static int ArrowKindAt(int y);
  // The variables a name binds, with the line's current values as guesses.
  std::vector<PropertyWord> Words() const;
  ObjectOkResult Ok();
  void Delete();

 private:
  using ControlValues = std::tuple<SharedValues, int, bool, int, std::string, std::string, std::string, std::string>;
  ControlValues Controls() const;
  ControlValues loaded_;  // as Activate showed them
};

// The rectangle, ellipse, picture and rich-text dialog.
class BoxDialogModel : public ObjectDialogBase {
 public:
  using ObjectDialogBase::ObjectDialogBase;
  bool Activate();
  PlotObjectKind Kind() const { return static_cast<PlotObjectKind>(object_.ObjectType); }
  uint32_t FillColor = 0xFFFFFF;
  int FillStyle = 0;  // 0 None, 1 Solid, 2.. hatches
  bool Transparent = false;
  int Corner = 0;  // 0..100, rectangles
  std::string Left, Top, Width, Height, Angle;
  bool FixAspect = true;
  bool FlipHoriz = false, FlipVert = false, AutoSizeRTF = false;
  bool LocationEnabled() const { return nSelected_ <= 1; }
  bool AngleShown() const { return owner_.AngleApplies() && Kind() != PlotObjectKind::RichText; }
  bool FlipsShown() const { return owner_.FlipsApply() && nSelected_ <= 1 && Kind() == PlotObjectKind::Meta; }
  bool StyleShown() const { return Kind() != PlotObjectKind::Meta && Kind() != PlotObjectKind::RichText; }
  // Fill rules: None makes the fill white; a colour other than white while
  // None switches to Solid.
  void ChooseFillStyle(int style);
  void ChooseFillColor(uint32_t color);
  // Fixed aspect ratio: entering a size box remembers both sizes; a changed
  // width or height sets the other from them.
  void SizeEntered();
  void WidthChanged();
  void HeightChanged();
  std::vector<PropertyWord> Words() const;
  ObjectOkResult Ok();
  void Delete();

 private:
  using ControlValues = std::tuple<SharedValues, uint32_t, int, bool, int, std::string, std::string, std::string,
                                   std::string, std::string, bool, bool, bool, bool>;
  ControlValues Controls() const;
  ControlValues loaded_;  // as Activate showed them
  std::string holdWidth_, holdHeight_;
};

// The polyline and polygon dialog.
class PolylineDialogModel : public ObjectDialogBase {
 public:
  using ObjectDialogBase::ObjectDialogBase;
  bool Activate();
  bool Polygon() const { return !object_.SingleArrow; }
  bool Smooth = false;
  uint32_t FillColor = 0xFFFFFF;
  int FillStyle = 0;
  bool Transparent = false;
  std::string Left, Top;
  bool LocationShown() const { return nSelected_ <= 1; }
  void ChooseFillColor(uint32_t color);
  std::vector<PropertyWord> Words() const;
  ObjectOkResult Ok();
  void Delete();

 private:
  using ControlValues = std::tuple<SharedValues, bool, uint32_t, int, bool, std::string, std::string>;
  ControlValues Controls() const;
  ControlValues loaded_;  // as Activate showed them
  int holdLeft_ = 0, holdTop_ = 0;
};

}  // namespace zor
