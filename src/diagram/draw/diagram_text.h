// The Diagram's text items on any PlotCanvas: plain texts, inputs and
// outputs of Main variables, with the small markup of their texts (greyed
// parts, sub- and superscripts, the Symbol font, accents over names), their
// units and names, opaque fills, boxes and value frames. Drawing an item also
// measures it: its rectangle and name and units widths are written back.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "diagram/diagram_draw_rules.h"
#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

// What a text item reads of one Main variable.
// A frame of an animated table run is drawn: the Main values are those of
// the run just solved, current for the frame whatever the last command left.
bool AnimatedRunFrame();

struct DiagramVarView {
  bool exists = false;          // a variable of the Main block
  bool hasValueOrHold = false;  // a value, or a held value
  bool inUse = true;
  bool isString = false;
  std::optional<double> value;  // nothing when not set
  std::optional<double> hold;   // the held value, nothing when none
  // Nothing was solved yet and the value does not stand: a result item shows
  // no value of it.
  bool noResultYet = false;
  // The value is no solution of the equations as they now stand (nor one
  // given from outside): a result shown of it is stale.
  bool stale = false;
  // The value was given directly by its equation in the last Diagram update
  // and nothing changed since: a result shown of it is current.
  bool directCurrent = false;
  // The equations compiled last do not have the variable: an output of it
  // shows no value and is drawn as unbound.
  bool gone = false;
  // For a number variable: the value the next calculation takes from an input
  // item of it, as the item shows it; nothing for a string variable.
  std::optional<std::string> inputText;
  std::string name;
  std::string units;            // resolved; empty for none or "-"
  std::function<std::string(double)> format;  // the variable's display format
};
using DiagramVarFn = std::function<DiagramVarView(int varNo)>;
// Reads the Main block.
DiagramVarFn MainBlockVars();

struct DiagramTextContext {
  DiagramDrawContext draw;
  bool formattedNames = true;   // the ShowSubscripts option
  bool solutionCurrent = true;  // the values belong to the last calculation
  // The window shows each drop-down as a control of its own: the drawing
  // measures the control's place but leaves it to the control (pictures and
  // prints draw it).
  bool liveControls = false;
};

// The markup interpreter: draws `s` with its top-left at (x, top) in `font`
// (draw false only measures) and answers the pen position after the last
// character. Grey parts are toggled by kGreyToggle (printed as "*"); with
// `formatted` the sub- and superscript, Symbol font and accent codes apply,
// else only the grey toggles do. varNameWidth, when given, receives the
// distance from x to the end of "= " after the first "=".
struct MarkupResult {
  int right = 0;
  int varNameWidth = 0;
};
MarkupResult DrawDiagramMarkup(PlotCanvas& c, int x, int top, const std::string& s, const CanvasFont& font,
                               bool formatted, bool printing, double outputScale, bool draw = true);

// The text S an item shows before markup (plain text, output value with its
// units and name, input value with units and name); `valueWidth` left to the
// caller. Empty for an output whose variable does not exist.
std::string DiagramItemText(const DiagramTextRec& t, const DiagramTextContext& ctx, const DiagramVarFn& vars,
                            const DiagramValueFn& values);

// Draws one text item (nothing for "new text", hidden items in run mode, or
// an output whose variable does not exist) and answers whether it drew.
// Writes theRect (in run mode only its size moves with the drawn text),
// VarNameWidth and UnitsWidth; widens `extent` when given.
bool DrawDiagramTextItem(PlotCanvas& c, const DiagramModel& m, DiagramTextRec& t, const DiagramTextContext& ctx,
                         const DiagramVarFn& vars, const DiagramValueFn& values, CanvasRect* extent = nullptr);

// Every text item of window `windowNo` in list order, with selection frames
// in edit mode (green for grouped items, red otherwise).
void DrawDiagramTextItems(PlotCanvas& c, DiagramModel& m, int windowNo, const DiagramTextContext& ctx,
                          const DiagramVarFn& vars, const DiagramValueFn& values, CanvasRect* extent = nullptr);

}  // namespace zor
