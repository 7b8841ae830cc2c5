/*
 * Carries out the macro statements that solve a Parametric table, draw contour and property plots,
 * change a plot axis, save a plot as a picture and propagate uncertainties. Each handler checks
 * its keyword, marks the statement handled, and collects the arguments in a request, a model or a
 * rebuilt line before passing them on. Problems travel through the global ErrorState, which ends
 * the reading loops and is tested before the work starts. Handlers share the plot list: its tabs
 * are numbered from 1, while Select and Current count from 0. Solving and uncertainty run inside
 * RunMacroCalculation.
 */
#include "macros/macro_plot_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <vector>
#include <optional>

#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "core/model.h"
#include "equations/vartable.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/message_ids.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "macros/macro_arguments.h"
#include "plots/dialogs/contour_setup.h"
#include "plots/dialogs/modify_axis.h"
#include "plots/dialogs/propplot.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// Message id with its first two placeholders filled, made into the macro error.
void MacroMessageError(int id, const std::string& a, const std::string& b = {}) {
  // Both placeholders are filled before LoadMessage, whose text becomes the error. The second is
  // set even when b is empty, so text from an earlier message can not linger there.
  SetPlaceholder(1, a);
  SetPlaceholder(2, b);
  SetMacroError(LoadMessage(id));
}

// The name goes into error messages. Any kind not listed, the Integral one included, answers
// "Integral", so the result is never null.
const char* TableKindShortName(int kind) {
  switch (kind) {
    case kTableParametric: return "Parametric";
    case kTableLookup: return "Lookup";
    case kTableArrays: return "Arrays";
    default: return "Integral";
  }
}

// A TABLE value: a quoted caption or a string variable (Parametric tables
// first, then Lookup tables), or PARn, LOOKn, ARRn, INTn. Sets the macro
// error and answers nullopt when it names no table.
std::optional<std::pair<int, int>> ContourTable(const std::string& word, const std::string& statement) {
  std::string w = word;
  // A closing $ or a "$[" marks a string variable, which is resolved to a caption. Any other
  // unquoted word is tried against the short heads below.
  const bool variable = (!w.empty() && w.back() == '$') || w.find("$[") != std::string::npos;
  if (variable || (!w.empty() && w.front() == '\'')) {
    const std::string caption = variable ? ResolveMacroText(w) : ResolveMacroString(w);
    if (ErrorState > 0) return std::nullopt;
    // Kinds are searched in this order, so a caption found in both gives the Parametric table.
    // Arrays and Integral tables can be reached only by their short heads.
    for (int kind : {kTableParametric, kTableLookup})
      if (const int id = ExistingName(kind, caption); id > 0) return std::make_pair(kind, id);
    MacroMessageError(kMsgNameNotFound, caption);
    return std::nullopt;
  }
  static constexpr std::pair<const char*, int> kHeads[] = {
      {"PAR", kTableParametric}, {"LOOK", kTableLookup}, {"ARR", kTableArrays}, {"INT", kTableIntegral}};
  for (const auto& [head, kind] : kHeads) {
    const std::string h = head;
    if (w.rfind(h, 0) != 0) continue;
    const std::string digits = w.substr(h.size());
    // LOOK2 gives Lookup table 2, and a bare PAR gives table 1. Whether that table exists is not
    // checked here; the caller finds out when TableByID returns null.
    const int id = digits.empty() ? 1 : MacroIntegerArgument(digits);
    return std::make_pair(kind, id);
  }
  MacroMessageError(kMsgUnrecognizedPlotOption, statement);
  return std::nullopt;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Works in two stages. The words are first read in any order into separate texts, then written out
// again as one line in fixed order for ReplayContourLine. Options left empty are not written.
void MacroNewContourPlotCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "NEWCONTOURPLOT") return;
  ctx.handled = true;
  LogMacroStatement(upper, ctx);
  std::string caption, x, y, z, type, legend, resolution;
  std::pair<int, int> table{kTableParametric, 1};  // the first Parametric table unless named
  // XMIN ... ZINT in the order the recorded line writes them.
  static constexpr const char* kLimitWords[] = {"XMIN", "XMAX", "XINT", "YMIN", "YMAX",
                                                "YINT", "ZMIN", "ZMAX", "ZINT"};
  // The slots run parallel to kLimitWords, so both must keep the same length and order. YMIN is at
  // index 3 and fills limits[3].
  std::string limits[9];
  while (!rest.empty() && ErrorState == 0) {
    NextToken(rest, word);
    std::string value;
    // Takes the token after the current word as its value and also leaves it in value for the
    // branch to test. Only known words call it, so an unknown word is skipped without swallowing
    // the one after it.
    auto next = [&] {
      NextToken(rest, value);
      return value;
    };
    const auto limit = std::find_if(std::begin(kLimitWords), std::end(kLimitWords),
                                    [&](const char* k) { return word == k; });
    if (word == "NAME") {
      caption = next();
      StripQuotes(caption);
    } else if (word == "TABLE") {
      // When no table is named by the word, the error is already set and the loop condition ends
      // the reading.
      if (const auto named = ContourTable(next(), upper)) table = *named;
    } else if (limit != std::end(kLimitWords)) {
      limits[limit - std::begin(kLimitWords)] = next().substr(0, 30);
    } else if (word == "X") {
      x = next();
    } else if (word == "Y") {
      y = next();
    } else if (word == "Z") {
      z = next();
    } else if (word == "TYPE") {
      next();
      // A type that matches none of these leaves type as it was, so it adds nothing to the line.
      if (value == "ISOMETRIC") type = "Isometric";
      else if (value.rfind("COLOR", 0) == 0) type = "ColorBands";
      else if (value == "GRADIENT") type = "Gradient";
      else if (value == "3DSURFACE") type = "3DSurface";
      else if (value == "3DPOINTS") type = "3DPoints";
    } else if (word == "LEGEND") {
      next();
      if (value == "YES" || value == "NO") legend = value;
    } else if (word == "RESOLUTION") {
      next();
      int r = -1;
      bool ok = false;
      TryParseInteger(Trim(value), r, ok);
      // Only whole numbers from 0 to 100 are kept; anything else is ignored without an error.
      // Writing the number afresh drops leading zeros, so 050 becomes 50.
      if (ok && r >= 0 && r <= 100) resolution = std::to_string(r);
    }
  }
  if (ErrorState > 0) return;
  const std::pair<int, int> chosen = table;
  // This covers a table number that is out of range as well as a document without Parametric
  // tables when TABLE was not given.
  TableRec* t = TableByID(chosen.first, chosen.second);
  if (t == nullptr) {
    MacroMessageError(kMsgPlotNoTable, TableKindShortName(chosen.first));
    return;
  }
  if (x.empty() || y.empty()) {
    SetMacroError("NEWCONTOURPLOT needs both X and Y.");
    return;
  }
  // The line the X-Y-Z setup records, replayed through its model.
  std::string line = "NEWCONTOURPLOT  TABLE=" + Quoted(t->Name) + "  X=" + x + "  Y=" + y;
  if (!z.empty()) line += "  Z=" + z;
  if (!type.empty()) line += "  TYPE=" + type;
  if (!legend.empty()) line += "  LEGEND=" + legend;
  if (!resolution.empty()) line += "  RESOLUTION=" + resolution;
  for (int i = 0; i < 9; ++i)
    if (!limits[i].empty()) line += std::string("  ") + kLimitWords[i] + "=" + limits[i];
  // The count before the replay shows afterwards whether a plot was really added, so the caption
  // can not land on an older plot.
  const int before = Plots().Count();
  if (!ReplayContourLine(line)) {
    // An error raised by the replay stands. If it failed without one, the message names the
    // requested variables as missing from the table.
    if (ErrorState == 0) {
      const std::string missing = x + ", " + y + (z.empty() ? "" : ", " + z);
      MacroMessageError(kMsgNotInTable, missing, TableKindShortName(chosen.first));
    }
    return;
  }
  if (!caption.empty() && Plots().Count() > before) {
    // The new plot is taken to be the last tab, and its number equals the count because tabs are
    // numbered from 1.
    if (PlotTab* tab = Plots().Tab(Plots().Count())) tab->UserCaption = caption;
  }
}

void MacroPropPlotCommand(std::string& upper, MacroCommandContext& ctx) {
  if (upper.rfind("PROPPLOT", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(upper, ctx);
  std::string rest = TrimLeft(upper.substr(8));
  // The next text up to a blank; nullopt when no blank follows.
  auto upToBlank = [&]() -> std::optional<std::string> {
    // The words up to the end of the first list are read this way, so a statement that breaks off
    // within them returns without drawing.
    const size_t p = rest.find(' ');
    if (p == std::string::npos) return std::nullopt;
    std::string w = Trim(rest.substr(0, p));
    rest = TrimLeft(rest.substr(p + 1));
    return w;
  };
  PropPlotMacroRequest r;
  const auto substance = upToBlank();
  if (!substance) return;
  r.Substance = ResolveMacroString(*substance).substr(0, 30);
  const auto diagram = upToBlank();
  if (!diagram) return;
  static constexpr const char* kKinds[] = {"TS", "TV", "PV", "PH", "PSY", "HS", "TH"};
  // The kind last set in the dialog's settings stands in when the diagram word is not one of the
  // list.
  r.Kind = PropPlotSettings().Kind;
  // The index is cast straight to PropPlotKind, so kKinds must keep the order of that enumeration.
  for (int i = 0; i < 7; ++i)
    if (*diagram == kKinds[i]) r.Kind = static_cast<PropPlotKind>(i);
  const auto nText = upToBlank();
  if (!nText) return;
  const int n = MacroIntegerArgument(*nText);
  // The count is checked before the values are read. A count of 0 or less passes, and its loop
  // simply reads nothing.
  if (n > kPropPlotListLimit) {
    SetMacroError("PROPPLOT takes at most " + std::to_string(kPropPlotListLimit) + " values in a list.");
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto v = upToBlank();
    if (!v) return;
    r.FirstTexts.push_back(*v);
  }
  std::string word;
  NextToken(rest, word);
  const int m = MacroIntegerArgument(word);
  if (m > kPropPlotListLimit) {
    SetMacroError("PROPPLOT takes at most " + std::to_string(kPropPlotListLimit) + " values in a list.");
    return;
  }
  for (int i = 0; i < m; ++i) {
    if (Trim(rest).empty()) return;
    // Unlike the first list, the last value here may end the statement: with no blank left, the
    // whole rest is taken and rest becomes empty. Too few values still end the command without a
    // plot.
    const size_t p = rest.find(' ');
    r.SecondTexts.push_back(Trim(rest.substr(0, p)));
    rest = p == std::string::npos ? std::string() : TrimLeft(rest.substr(p + 1));
  }
  NextToken(rest, word);
  // The words after the lists depend on the kind. For Psy, P is followed by a pressure and then
  // perhaps a word containing MOLLIER; without P neither is read. For the other kinds only
  // DOQLINES counts.
  if (r.Kind == PropPlotKind::Psy) {
    if (word == "P") {
      NextToken(rest, r.Pressure);
      NextToken(rest, word);
      r.Mollier = word.find("MOLLIER") != std::string::npos;
    }
  } else {
    r.QualityLines = word == "DOQLINES";
  }
  RunPropPlotMacro(r);
}

// Reads the whole statement before touching a plot. Each option becomes a small function in
// settings, so a bad word found on the way returns with the plot and its axis unchanged.
void MacroModifyAxisCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "MODIFYAXIS") return;
  ctx.handled = true;
  NextToken(rest, word);
  // The loop below reuses word, so the axis name is kept for the message about a refused setting.
  const std::string axisWord = word;
  const int axisNo = AxisNoFromWord(word);
  if (axisNo < 0) {
    SetMacroError("Unrecognized AXIS=" + word);
    return;
  }
  // Without NAME or PLOT the current plot is changed.
  int plot = Plots().Current + 1;
  // The settings read, applied to the dialog's fields once the plot is known.
  std::vector<std::function<void(ModifyAxisModel&)>> settings;
  while (!rest.empty() && ErrorState == 0) {
    NextToken(rest, word);
    std::string value;
    auto next = [&] {
      NextToken(rest, value);
      return value;
    };
    double number = 0;
    if (word == "NAME") {
      plot = PlotNumberByReference(next());
      if (plot < 1 || plot > Plots().Count()) {
        SetPlaceholder(1, "Plot " + value);
        SetError(kMsgNameNotFound);
        return;
      }
    } else if (word == "PLOT") {
      next();
      int n = 0;
      bool ok = false;
      TryParseInteger(RemoveDigitGrouping(Trim(value)), n, ok);
      if (!ok || n < 1 || n > Plots().Count()) {
        SetMacroError("PLOT " + value + " is not defined.");
        return;
      }
      plot = n;
    } else if (word == "AUTOSCALE") {
      settings.push_back([](ModifyAxisModel& m) { m.AutoScaling = true; });
    } else if (word == "MIN" || word == "MAX" || word == "INT") {
      next();
      // The number is parsed only to check it. The dialog field takes the text as written, so the
      // text is what gets stored.
      if (!TryParseReal(value, number)) {
        SetMacroError("Illegal " + word + "=" + value);
        return;
      }
      // Word and value are captured by copy because both have moved on by the time the function
      // runs. An explicit limit turns automatic scaling off, and as settings run in written order,
      // a later AUTOSCALE turns it on again.
      settings.push_back([word, value](ModifyAxisModel& m) {
        (word == "MIN" ? m.MinText : word == "MAX" ? m.MaxText : m.IntervalText) = value;
        m.AutoScaling = false;
      });
    } else if (word == "GRIDS") {
      const bool on = next() == "ON";
      settings.push_back([on](ModifyAxisModel& m) { m.GridLines = on; });
    } else if (word == "SHOWSCALE") {
      const bool on = next() == "ON";
      settings.push_back([on](ModifyAxisModel& m) { m.ShowScale = on; });
    } else if (word == "LINEAR") {
      settings.push_back([](ModifyAxisModel& m) { m.ChooseLinear(); });
    } else if (word == "LOG") {
      settings.push_back([](ModifyAxisModel& m) { m.ChooseLog(); });
    } else if (word == "TICKS239") {
      const bool on = next() == "ON";
      settings.push_back([on](ModifyAxisModel& m) { m.Ticks239 = on; });
    } else if (word == "SIZE") {
      int n = 0;
      bool ok = false;
      TryParseInteger(next(), n, ok);
      // A size that is not a whole number is ignored and the present size stays.
      if (ok) settings.push_back([value](ModifyAxisModel& m) { m.SizeText = value; });
    } else if (word == "COLOR") {
      const int colour = ColorIndexByName(next());
      settings.push_back([colour](ModifyAxisModel& m) { m.ColorNo = colour; });
    } else if (word == "FORMAT") {
      next();
      // E4 gives letter E with 4 digits, and a bare F changes the letter but keeps the digits. Any
      // other first letter becomes A. Text after the letter that is not a whole number, as in FX,
      // gives 3 digits.
      const char letter = !value.empty() && (value[0] == 'E' || value[0] == 'F') ? value[0] : 'A';
      std::optional<int> digits;
      if (value.size() > 1) {
        int n = 0;
        bool ok = false;
        TryParseInteger(value.substr(1), n, ok);
        digits = ok ? n : 3;
      }
      settings.push_back([letter, digits](ModifyAxisModel& m) {
        m.StyleLetter = letter;
        if (digits) m.Digits = *digits;
      });
    } else if (word == "STYLE") {
      next();
      const bool bold = value == "BOLD" || value == "BOLDITALIC" || value == "BOLDITALICS";
      const bool italic = value == "ITALIC" || value == "ITALICS" || value == "BOLDITALIC" || value == "BOLDITALICS";
      // NONE clears both bold and italic. An unknown style word adds no setting, so the present
      // style remains.
      if (bold || italic || value == "NONE")
        settings.push_back([bold, italic](ModifyAxisModel& m) {
          m.Bold = bold;
          m.Italic = italic;
        });
    }
  }
  if (ErrorState > 0) return;
  if (plot < 1 || plot > Plots().Count()) {
    SetMacroError("PLOT " + std::to_string(plot) + " is not defined.");
    return;
  }
  // Select counts from 0, while plot counts from 1. The model receives the plot list rather than a
  // plot number, so the selection has to come first. The plot stays selected even when a step
  // below fails.
  Plots().Select(plot - 1);
  ModifyAxisModel m(Plots());
  if (!m.Activate(axisNo)) {
    SetMacroError("PLOT " + std::to_string(plot) + " has no axes to modify.");
    return;
  }
  for (const auto& set : settings) set(m);
  // Ok answers the field it refused, or None when the changes were accepted.
  if (const AxisField refused = m.Ok(); refused != AxisField::None) {
    SetMacroError("MODIFYAXIS: a setting of the " + axisWord + " axis was refused.");
    return;
  }
  // The statement is logged only once the change has succeeded, so a failed one leaves just its
  // error.
  LogMacroStatement(upper, ctx);
}

void MacroSavePlotCommand(std::string& statement, MacroCommandContext& ctx) {
  // The blank is part of the test, and the 9 characters cut off below are the keyword together
  // with that blank.
  if (UpperCase(statement).rfind("SAVEPLOT ", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  // The file name keeps its letter case: names of files are case-sensitive here.
  std::string rest = Trim(statement.substr(9)), reference, file;
  NextToken(rest, reference);
  const int number = PlotNumberByReference(reference);
  if (number < 1 || number > Plots().Count()) {
    std::string shown = UpperCase(reference);
    StripQuotes(shown);
    SetPlaceholder(1, "Plot " + shown);
    SetError(kMsgNameNotFound);
    return;
  }
  NextToken(rest, file);
  // This comes before the quotes are stripped, so a bare COST$ is looked up while 'COST$' in
  // quotes is a literal file name. When the lookup fails, the word is kept as the name.
  if (!file.empty() && file.back() == '$') {
    std::string value;
    if (MainStringVariable(file, value)) file = value;
  }
  StripQuotes(file);
  if (ErrorState > 0) return;
  // A relative name is placed as the other files a macro writes are; the
  // path judged is the one written.
  const std::optional<std::string> target = MacroWriteTarget(file);
  // The plot is selected only after the target has been accepted, so a refused path leaves the
  // current plot as it was.
  if (!target) return;
  Plots().Select(number - 1);
  std::string reason;
  bool written = false;
  const int resolution = FormatInfo().PlotCopyRes;
  const std::string& path = *target;
  // The extension of the name decides the writer. Both ways draw the same numbered tab at the same
  // resolution and give their reason when they fail.
  if (PictureFormatFromPath(file) != PictureFormat::Unknown) {
    written = WritePlotTabPicture(number, path, resolution, 99, reason);
  } else {
    // An extension that names no picture format is written as a metafile.
    PictureRequest r;
    r.Path = path;
    r.Format = PictureFormat::Emf;
    r.Resolution = resolution;
    r.Color = FormatInfo().CopyPlotInColor;
    r.Caption = PlotTabCaption(Plots(), number);
    written = PlotPictures().WritePicture(*PlotTabForPicture(number), r, reason);
  }
  if (!written) SetMacroError("SAVEPLOT could not write " + file + ": " + reason);
}

void MacroSolveTableCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "SOLVETABLE") return;
  ctx.handled = true;
  // A Parametric table must be current even when the statement names a different one. Its full row
  // count is the default range if it turns out to be the table solved.
  TableRec* current = ParametricTable();
  if (current == nullptr) {
    SetError(kMsgSolveTableNoTable);
    return;
  }
  int first = 1, last = current->NR;
  std::string name;
  NextToken(rest, name);
  StripQuotes(name);
  if (ErrorState > 0) return;
  if ((!name.empty() && name.back() == '$') || name.find("$[") != std::string::npos) {
    std::string value;
    if (MainStringVariable(name, value)) name = value;
  }
  const int id = ExistingName(kTableParametric, name);
  if (id < 1) {
    // An unknown table name is only logged; ErrorState is not set by this branch.
    LogMacroStatement("SOLVETABLE: no Parametric table is named '" + name + "'", ctx);
    return;
  }
  TableRec* t = TableByID(kTableParametric, id);
  if (t != current) {
    SelectTable(kTableParametric, id);
    // A table that was not current runs over its own remembered range.
    first = t->FirstR;
    // A remembered last run of 0 means none was set, so the range then goes to the table's last
    // row.
    last = t->LastR > 0 ? t->LastR : t->NR;
  }
  NextToken(rest, word);
  if (!word.empty()) {
    // The word ROWS or RUNS is optional, so ROWS 2..5, 2..5 and 2 5 all give runs 2 to 5.
    if (word.rfind("ROW", 0) == 0 || word.rfind("RUN", 0) == 0) NextToken(rest, word);
    std::string firstText = word, lastText;
    if (const size_t dots = word.find(".."); dots != std::string::npos) {
      firstText = word.substr(0, dots);
      lastText = TrimLeft(word.substr(dots + 2));
    } else {
      NextToken(rest, lastText);
    }
    auto take = [](const std::string& text, int& run) {
      const double v = MacroNumberArgument(text.substr(0, 30));
      // An undefined or huge value leaves the run at its default, and the size limit keeps the
      // cast within an int. Fractions are cut off rather than rounded: 3.7 gives run 3.
      if (v != kUndefined && std::abs(v) < 1e9) run = static_cast<int>(v);
    };
    take(firstText, first);
    // A first run given alone keeps the last run chosen above.
    if (!lastText.empty()) take(lastText, last);
    if (ErrorState > 0) return;
  }
  // The range is forced into the table: with 10 rows, 8..50 becomes 8..10. A reversed range
  // shrinks to its lower end, so 7..3 becomes 3..3. A table without rows gives 1..1.
  first = std::clamp(first, 1, std::max(t->NR, 1));
  last = std::clamp(last, 1, std::max(t->NR, 1));
  first = std::min(first, last);
  LogMacroStatement("Solving Table '" + t->Name + "'  Runs " + std::to_string(first) + ".." + std::to_string(last), ctx);
  SolveTableRequest r;
  r.FirstRun = first;
  r.LastRun = last;
  // The request is captured by reference and lives in this function, so the calculation has to run
  // before the function returns.
  RunMacroCalculation([&r] { SolveTable(r); });
}

// Sorts the names into calculated variables, whose uncertainty is wanted, and measured ones, each
// with its own uncertainty. Nothing is calculated until the whole statement has been read without
// error.
void MacroUncertaintyCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "UNCERTAINTY") return;
  ctx.handled = true;
  // The dialog's lists tell calculated from measured variables.
  UncertaintyDialogModel lists;
  lists.Activate(false);
  if (ErrorState > 0) return;
  auto listed = [](const std::vector<UncertaintyItem>& items, int k) {
    return std::any_of(items.begin(), items.end(), [k](const UncertaintyItem& i) { return i.VarNo == k; });
  };
  // A calculated variable that may be moved to the measured list is
  // measured when it is given an uncertainty.
  auto movable = [&lists](int k) {
    return std::any_of(lists.Calculated.begin(), lists.Calculated.end(),
                       [k](const UncertaintyItem& i) { return i.VarNo == k && i.Movable; });
  };
  std::vector<std::string> calc;
  std::vector<MeasuredSpec> meas;
  while (!rest.empty() && ErrorState == 0) {
    // Comparing this copy with what is left shows the exact text NextToken consumed, including
    // separators that the token itself does not contain.
    const std::string before = rest;
    NextToken(rest, word);
    if (word.empty()) continue;
    // Whether "=" followed the name: NAME=value gives it an uncertainty.
    const std::string taken = before.substr(0, before.size() - rest.size());
    // The search starts past the end of the name, so only an "=" that follows it counts.
    const bool valueGiven = taken.find('=', taken.find(word) + word.size()) != std::string::npos;
    const int k = UncertaintyVariableByName(word);
    if (k == 0) {
      SetPlaceholder(1, word);
      SetError(kMsgVariableMissing);
    } else if (listed(lists.Calculated, k) && !(valueGiven && movable(k))) {
      // Only a calculated variable that can not be moved gets here with a value. A movable one
      // with a value goes on to the measured branch instead.
      if (valueGiven) {
        // A calculated variable gets its uncertainty from the propagation.
        StoredMessageText = "UNCERTAINTY: " + word +
                            " is a calculated variable: its uncertainty is the result, it can not be given one.";
        SetError(kMsgStoredText);
      }
      calc.push_back(word);
    } else if (listed(lists.Measured, k) || listed(lists.Calculated, k)) {
      std::string value;
      NextToken(rest, value);
      MeasuredSpec m;
      m.Name = word;
      // The message shows the value as written (A0.1, R, a name...).
      const std::string written = value;
      // A leading A or R says whether the number is absolute or relative: R0.05 is relative 0.05
      // and A0.1 is absolute 0.1. Without a letter, Relative keeps its default. The cast is needed
      // because toupper is undefined for negative char values.
      const char kind = value.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
      if (kind == 'A' || kind == 'R') {
        m.Relative = kind == 'R';
        value.erase(0, 1);
      }
      if (written.empty()) {
        StoredMessageText = "UNCERTAINTY: no uncertainty is given for " + word + ".";
        SetError(kMsgStoredText);
      } else if (!TryParseReal(value, m.Uncertainty)) {
        SetPlaceholder(1, word);
        // A lone A or R is empty once its letter is removed, so the message then shows the text as
        // written.
        SetPlaceholder(2, value.empty() ? written : value);
        SetError(kMsgUncertaintySetFailed);
      }
      // A spec with a bad value is added too, but the error ends the loop and the check after it
      // returns before the list is used.
      meas.push_back(m);
    } else {
      SetPlaceholder(1, word);
      SetError(kMsgNotUncertaintyVariable);
    }
  }
  if (ErrorState > 0) return;
  LogMacroStatement(upper, ctx);
  // The lists are captured by reference, so this too must run before the function returns.
  RunMacroCalculation([&] { RunUncertaintyCommand(calc, meas); });
}

void RegisterMacroPlotCommands() {
  RegisterMacroCommand(6, MacroSolveTableCommand);
  RegisterMacroCommand(34, MacroNewContourPlotCommand);
  RegisterMacroCommand(35, MacroModifyAxisCommand);
  RegisterMacroCommand(37, MacroPropPlotCommand);
  RegisterMacroCommand(48, MacroUncertaintyCommand);
  RegisterMacroCommand(65, MacroSavePlotCommand);
}

}  // namespace zor
