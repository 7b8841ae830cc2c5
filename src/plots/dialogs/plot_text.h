// The plot text dialog ("Format Text Item") as a headless model: it creates
// and edits the text items of one plot tab (free text with markup, a live
// variable, the integral of a curve, legend entries, a link to a data point,
// the time-sequence frame) and formats several selected items at once. The
// Qt view (plots/dialogs/ui/plot_text_dlg.*) copies its controls into the
// public fields and calls the handlers; the markup actions on a selection
// are in text_markup.h.
//
// How to use it:
//   PlotTextDialogModel m(tab);
//   m.isNew = true;             // or TextItemNo = index of the item to edit
//   m.Activate();
//   m.Text = "x_1";  m.TextChanged();
//   if (!m.Ok()) { /* HasError: the size box is refused */ }
//   m.Cancel();                 // instead of Ok: the tab as it was
#pragma once
#include <string>
#include <vector>

#include "plots/dialogs/text_markup.h"
#include "plots/model/plot_list.h"

namespace zor {

enum class TextItemKind : uint8_t { Text, Variable, Integral };

class PlotTextDialogModel {
 public:
  explicit PlotTextDialogModel(PlotTab& tab) : tab_(tab) {}

  // Set by the opener.
  bool isNew = false;
  int TextItemNo = -1;
  bool is3DPointsPlot = false;
  // A new item starts here (its top left corner) when set, else at the
  // top of the plot.
  bool PlaceNew = false;
  int NewLeft = 0, NewTop = 0;

  // State of an opening.
  int Count = 0;  // selected items when editing (0 for a new item)
  int FirstNewTextItemNo = -1;
  int NPlots = 0;
  bool Applied = false, HasError = false;
  int LastFontNo = 0, LastFontSize = 16, LastColorNo = 0;
  bool BoldOn = false, ItalicOn = false, UnderlineOn = false;
  int ChgSize = 0;
  PlotText Backup;

  // The controls.
  std::string Text;
  TextItemKind Kind = TextItemKind::Text;
  int ValueIndex = -1;  // position in the variable or curve list
  bool ShowName = false, ShowUnits = false, AutoUpdate = false;
  int FontIndex = 0, ColorIndex = 0;
  std::string SizeText;
  int Orientation = kTextHorizontal;
  int Angle = 0;
  bool InclinedEnabled = true;
  bool Opaque = false, Frame = false;
  int LegendIndex = 0;  // 0 none, k curve k
  int LinkCurve = 0;    // 0 not linked, k the k-th curve
  int PointNo = 0, OffsetX = 0, OffsetY = 0;
  int FrameNo = 0;
  bool FrameEqual = false;  // " =" (else ">=")
  bool BoldCB = false, ItalicCB = false, UnderlineCB = false;  // several items

  bool Several() const { return Count > 1; }
  bool TimeSeriesShown() const { return tab_.Settings.Animate != 0; }
  bool PointLinkShown() const { return !Several(); }
  // The highest point number of the linked curve (0 when not linked).
  int PointMax() const;
  // The entries of the value list: variable names (alphabetical) or curve legends.
  std::vector<std::string> ValueList() const;
  // The point-link list: "not linked" and one legend per curve.
  std::vector<std::string> CurveList() const;
  const PlotTab& Tab() const { return tab_; }
  // The item being edited (nullptr when there is none).
  PlotText* Item();

  // Fills the controls from the item (a new one made first).
  bool Activate();
  // Handlers.
  void TextChanged();
  void ChooseKind(TextItemKind k);
  void ChooseValue(int index);
  void NameUnitsChanged();  // Show name / Show units / Auto update
  void ChooseLink(int curve);
  // Font, colour and size chosen with the text box's selection: markup for a
  // partial selection, else the item's base value.
  void ChooseFont(int index, MarkupEdit& sel);
  void ChooseColor(int index, MarkupEdit& sel);
  void SizeLeft(MarkupEdit& sel);
  void StepSize(int step);  // the up-down control of several items
  // The style buttons: markup for plain text, flags for value items.
  void ToggleStyle(char code, MarkupEdit& sel);

  // The item the preview draws: the controls over the item, at (left, top).
  PlotText PreviewItem(int left, int top) const;

  // OK: false keeps the dialog open (HasError: the size box).
  bool Ok();
  // Apply (new items): stores the item and starts the next blank one.
  bool Apply();
  void Cancel();
  void Delete();

 private:
  int NewTextItem();  // index of the new item
  void BuildIntegralText();
  // The OK steps 2..9 into item `index`; false on a refused size.
  bool StoreInto(int index);
  void GiveKind(PlotText& t) const;

  PlotTab& tab_;
  std::vector<int> variables_;  // variable numbers in the list's order
};

}  // namespace zor
