// The property dialogs of the Diagram's buttons as headless models over one
// base: plot buttons (and plots drawn in the Diagram), help, print, link and
// load/save buttons. Each model is loaded from a button (or a new button's
// presets), edited through its fields, checked by Ok and stored back into a
// button record; a name binds the button's left, top and hide to Main
// variables, an empty name unbinds them.
//
// How to use it:
//   LinkButtonDialogModel d(TheDiagram());
//   d.LoadFrom(button);                 // or d.NewButton()
//   ... the view shows and edits d's fields ...
//   if (d.Ok() == ButtonField::None) d.StoreInto(button);
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

enum class ButtonField : uint8_t { None, Left, Top, Width, Height, Name, FileName };

// The picture choices of the family ("Transparent button" in the link dialog only).
enum class GlyphChoice : uint8_t { Plain = 0, Standard = 1, Picture = 2, Transparent = 3 };

inline constexpr int kButtonDialogOk = 1;
inline constexpr int kButtonDialogCancel = 2;

class ButtonDialogModel {
 public:
  explicit ButtonDialogModel(DiagramModel& m) : m_(m) {}
  virtual ~ButtonDialogModel() = default;
  virtual std::string Caption() const = 0;
  virtual int HelpContext() const = 0;
  virtual int DeleteResult() const { return 3; }

  // Fields shared by the family.
  std::string ButtonCaption;  // the caption edit ("Caption:" or "Picture:")
  std::string GlyphFileName;
  GlyphChoice Glyph = GlyphChoice::Standard;
  std::string Left, Top, Width, Height;
  std::array<int16_t, 4> VarNo{};
  int32_t HideVarNo = 0;
  bool Hidden = false;
  std::string Name;
  bool HideShown = true;

  // Copies a button's shared fields in (LoadFrom) or back (StoreInto).
  virtual void LoadFrom(const DiagramButtonRec& b);
  virtual void StoreInto(DiagramButtonRec& b) const;
  // What activation does after loading: the name from the left variable.
  virtual void Activate();
  std::string CaptionLabel() const { return Glyph == GlyphChoice::Picture ? "Picture:" : "Caption:"; }
  // The picture list: leaving "Button with picture" empties the caption edit.
  virtual void ChooseGlyph(GlyphChoice g);
  // A picture file was chosen, with its size in pixels when it could be read.
  void PictureChosen(const std::string& path, std::optional<std::pair<int, int>> size);
  // The labels a name binds are underlined while it holds text.
  bool NameUnderlines() const;
  virtual ButtonField Ok();

 protected:
  // The whole numbers of the four edits; nullopt entry names the refused one.
  ButtonField ReadPlace(std::array<int, 4>& out) const;
  // Binds or unbinds left, top and hide; false when the name is refused.
  bool BindName(bool hideValueToo);
  DiagramModel& m_;
  std::array<int, 4> place_{};
  GlyphChoice lastGlyph_ = GlyphChoice::Standard;
};

// A plot's tab as the plot dialog lists it.
struct PlotChoice {
  std::string Caption;  // "n. caption"
  int Width = 0, Height = 0;
};

class PlotButtonDialogModel : public ButtonDialogModel {
 public:
  using ButtonDialogModel::ButtonDialogModel;
  std::string Caption() const override { return "Show Plot Window Button"; }
  static constexpr int kHelpContext = 246;
  int HelpContext() const override { return kHelpContext; }
  int DeleteResult() const override { return 6; }
  int PlotWindowNo = -1;
  bool IsButton = true, IsNew = false, MaintainAspect = false;
  double Aspect = 1;
  int PlotIndex = 0;  // list entry chosen
  int ShownIndex = -1;  // the entry Activate chose (-1 before)
  std::vector<PlotChoice> Plots() const;
  // A new button: no plot, 75 x 25 at (10, 10).
  void NewButton();
  // A plot drawn in the Diagram (a picture object showing plot DiagPlotWindowNo).
  void LoadFromPicture(const PlotObject& o);
  void StoreIntoPicture(PlotObject& o) const;
  void LoadFrom(const DiagramButtonRec& b) override;
  void StoreInto(DiagramButtonRec& b) const override;
  void Activate() override;
  bool DeleteShown() const { return deleteShown_; }
  bool KindsEnabled() const { return IsNew; }
  // "Add button to link to Plot window" / "Show plot in Diagram window".
  void ChooseButtonKind(bool button);
  void ChoosePlot(int index);
  void WidthLeft();
  void HeightLeft();
  ButtonField Ok() override;

 private:
  bool deleteShown_ = false;
};

class HelpButtonDialogModel : public ButtonDialogModel {
 public:
  using ButtonDialogModel::ButtonDialogModel;
  std::string Caption() const override { return "Help Button Information"; }
  static constexpr int kHelpContext = 312;
  int HelpContext() const override { return kHelpContext; }
  std::string FileName;
  bool OkEnabled() const;
  void NewButton();
  void LoadFrom(const DiagramButtonRec& b) override;
  void StoreInto(DiagramButtonRec& b) const override;
  ButtonField Ok() override;
};

class PrintButtonDialogModel : public ButtonDialogModel {
 public:
  using ButtonDialogModel::ButtonDialogModel;
  std::string Caption() const override { return "Print Button Characteristics"; }
  static constexpr int kHelpContext = 339;
  int HelpContext() const override { return kHelpContext; }
  int Action = 0;  // 0 print at once, 1 the print dialog
  void NewButton();
  void LoadFrom(const DiagramButtonRec& b) override;
  void StoreInto(DiagramButtonRec& b) const override;
  // Delete: caption "Print", action 0; answers the delete result.
  int Delete();
};

// Link kinds.
enum class LinkKind : int { Program = 1, Document = 2, Distributable = 3, ChildWindow = 4, Macro = 5, Lookup = 6 };

class LinkButtonDialogModel : public ButtonDialogModel {
 public:
  using ButtonDialogModel::ButtonDialogModel;
  std::string Caption() const override { return "Link Button Properties"; }
  static constexpr int kHelpContext = 320;
  int HelpContext() const override { return kHelpContext; }
  int DeleteResult() const override { return 6; }
  int ButtonNo = -1;  // link kind; outside 0..10 a new button
  int BitMapNo = 2;   // standard picture 0..35
  std::string ProgramFile, DocumentFile = "*.ZOR", MacroFile = "*.ZMF : Par1, Par2, ....";
  int DistributableNo = 1;
  int WindowIndex = 0;  // entry of Windows()
  int LookupIndex = 0;  // "*.LKT", "*.TXT", "*.CSV", "*.*"
  bool DeleteShown() const { return deleteShown_; }
  bool ChildWindowEnabled() const { return !m_.HotAreaList.empty(); }
  // "Main Diagram Window" (0) and every hot area's window.
  std::vector<std::pair<std::string, int>> Windows() const;
  void NewButton();
  void LoadFrom(const DiagramButtonRec& b) override;
  void StoreInto(DiagramButtonRec& b) const override;
  void Activate() override;
  void ChooseGlyph(GlyphChoice g) override;
  // The target stored for the chosen kind.
  std::string FileName() const;
  ButtonField Ok() override;

 private:
  std::string stored_;
  bool deleteShown_ = false;
};

class LoadSaveButtonDialogModel : public ButtonDialogModel {
 public:
  using ButtonDialogModel::ButtonDialogModel;
  std::string Caption() const override {
    return ButtonType == 2 ? "Save Button Information" : "Load Button Information";
  }
  static constexpr int kHelpContext = 308;
  int HelpContext() const override { return kHelpContext; }
  int ButtonType = 1;  // 1 load, 2 save
  int32_t FileNameVarNo = 0;
  std::string LinkButtonFileName;
  void NewButton(bool save);
  void LoadFrom(const DiagramButtonRec& b) override;
  void StoreInto(DiagramButtonRec& b) const override;
  ButtonField Ok() override;
};

}  // namespace zor

#include <functional>

#include "diagram/buttons.h"

namespace zor {

// The properties of a plot, help, print, link, load or save button, edited
// through that kind's dialog model: the model is loaded from f (a new
// button's presets when f.IsNew), `show` runs the view over it and answers
// kButtonDialogOk, anything else for Cancel, or the model's DeleteResult();
// what was confirmed goes back into f. Answers kModalOk, kModalCancel or
// kButtonDelete, as DiagramButtonDialogs::EditButton does; kModalNone for
// a kind without such a model.
int EditButtonThroughModel(DiagramModel& m, TButtonType t, ButtonDialogFields& f,
                           const std::function<int(ButtonDialogModel&)>& show);

}  // namespace zor
