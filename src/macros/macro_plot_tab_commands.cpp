/*
 * Runs the macro statements that create, overlay, copy, rename, resize, annotate and delete plot
 * tabs. Each handler takes words off the front of a copy of its statement, and returns with
 * ctx.handled untouched when the command word is not its own. A curve statement goes further: it
 * picks or makes a tab, fills a PlotSetupModel with defaults, lets the arguments override them,
 * and then has the model add the curve. Plot numbers are 1-based here while Plots().Current and
 * Select() count from 0, which explains the many + 1 and - 1 steps. Failures travel through the
 * shared error state rather than return values, and reading a Main variable can also throw.
 */
#include "macros/macro_plot_tab_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "macros/macro_engine.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_section.h"
#include "plots/output/plot_output.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/plot_geometry.h"
#include "plots/window/tab_ops.h"
#include "tables/table_model.h"

namespace zor {

namespace {

const char* KindShortName(int kind) {
  switch (kind) {
    case kTableParametric: return "Parametric";
    case kTableLookup: return "Lookup";
    case kTableArrays: return "Arrays";
    default: return "Integral";
  }
}

// Both placeholders are written before the message is loaded, so leaving out `b` also clears
// whatever an earlier message put in the second one.
std::string MessageText(int id, const std::string& a, const std::string& b = {}) {
  SetPlaceholder(1, a);
  SetPlaceholder(2, b);
  return LoadMessage(id);
}

void NameNotFound(const std::string& what) {
  SetPlaceholder(1, what);
  SetError(kMsgNameNotFound);
}

// A sign does not count as the start of a number: "7" and ".5" pass, while "-3" is treated by the
// callers as a name to look up.
bool StartsNumber(const std::string& s) {
  return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.');
}

// The rounded value of a Main variable a statement of the macro set; nullopt
// for any other name. A value of the equations is read only while it stands.
std::optional<int> MacroVariableValue(const std::string& name) {
  BlockRec& main = MainBlock();
  const int k = VariableIndexByName(main, UpperCase(name).substr(0, 30));
  if (k < 1 || k > main.NVars() || main.Var(k).InUse >= 0) return std::nullopt;
  // This leaves by exception, not by nullopt, so callers must hold nothing that needs manual
  // undoing; CurveStatement::Run relies on a destructor for that reason.
  if (!ValueStands(main.Var(k))) throw MacroValueNotStanding{k};
  const double v = main.Var(k).Value;
  // The 1e9 limit keeps the rounded value inside an int, whose largest value is about 2.1e9.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
  return static_cast<int>(std::lround(v));
}

// A caption word: a string variable (not quoted, holding "$"), else the word
// without its quotes. False with message 256 for a missing variable.
bool CaptionWord(const std::string& word, std::string& out) {
  if (!word.empty() && word[0] != '\'' && word.find('$') != std::string::npos) {
    if (!MainStringVariable(word, out)) {
      NameNotFound("String variable " + word);
      return false;
    }
    return true;
  }
  out = word;
  StripQuotes(out);
  // An error that was already pending makes this false too, not just one from the quotes.
  return ErrorState == 0;
}

// The 1-based tab whose caption is `caption` (any case), 0 when none.
int TabByCaption(const std::string& caption) {
  // Captions need not be unique; the lowest-numbered tab with a matching caption is returned.
  const std::string want = UpperCase(caption);
  for (int n = 1; n <= Plots().Count(); ++n)
    if (UpperCase(PlotTabCaption(Plots(), n)) == want) return n;
  return 0;
}

void SetCaption(int number, const std::string& caption) {
  PlotTab* tab = Plots().Tab(number);
  if (tab == nullptr) return;
  // The caption is held both on the tab and in its settings, and the two copies must stay equal.
  // Text past 80 characters is cut, and a number without a tab is ignored by the test above.
  tab->UserCaption = caption.substr(0, 80);
  tab->Settings.UserCaption = tab->UserCaption;
}

// The statement is logged before anything is checked, so a rename that is refused still appears in
// the log. With no plots at all it ends without an error, and an empty new name leaves the caption
// as it was.
void RenamePlot(std::string& rest, const std::string& statement, MacroCommandContext& ctx) {
  LogMacroStatement(statement, ctx);
  if (Plots().Count() == 0) return;
  std::string word, name;
  NextToken(rest, word);
  const int number = PlotNumberByReference(word);
  if (number < 1 || number > Plots().Count()) {
    NameNotFound("Plot " + word);
    return;
  }
  NextToken(rest, name);
  name = ResolveMacroString(name);
  if (ErrorState == 0 && !name.empty()) SetCaption(number, name);
}

void DuplicatePlot(std::string& rest, MacroCommandContext& ctx) {
  LogMacroStatement("DUPLICATEPLOT " + rest, ctx);
  if (Plots().Count() == 0) return;
  std::string word, source, caption;
  NextToken(rest, word);
  // NAME is an optional keyword here, so the source is the word after it when it is present.
  if (UpperCase(word) == "NAME") NextToken(rest, word);
  if (!CaptionWord(word, source)) return;
  NextToken(rest, word);
  if (!word.empty() && !CaptionWord(word, caption)) return;
  int number = TabByCaption(source);
  // A plot no tab is captioned as may be named by its number, as SAVEPLOT
  // and the other plot commands name it (a caption such as '2' wins).
  if (number < 1 && !source.empty() && source.size() <= 6 &&
      std::all_of(source.begin(), source.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // The six-digit limit above means the largest value is 999999, so stoi cannot overflow or
    // throw.
    const int n = std::stoi(source);
    if (n >= 1 && n <= Plots().Count()) number = n;
  }
  if (number < 1) {
    NameNotFound("Plot " + source);
    return;
  }
  // The shown plot's latest state goes into its own record first; no other
  // plot's record is touched.
  if (number == Plots().Current + 1) Plots().Freshen(number);
  // The result is a 0-based index, which Select() takes as it is, while SetCaption() needs index +
  // 1. A negative index means there is no copy to show or name.
  const int index = DuplicateTab(Plots(), number, false);
  if (index < 0) return;
  Plots().Select(index);
  if (!caption.empty()) SetCaption(index + 1, caption);
}

// The curve a NEWPLOT or OVERLAYPLOT statement makes, read into the New Plot
// Setup model as the dialog's user would fill it.
class CurveStatement {
 public:
  CurveStatement(std::string rest, const std::string& statement, bool overlay, MacroCommandContext& ctx)
      : rest_(std::move(rest)), statement_(statement), overlay_(overlay), ctx_(ctx) {}

  // Order matters: the tab is chosen first because Defaults looks at its curves, the defaults come
  // before the arguments that override them, and Finish needs the table, axes and rows that the
  // arguments settled. The room check comes before CreateTab, so a refusal there leaves nothing to
  // remove.
  void Run() {
    if (overlay_) {
      if (!PrepareOverlay()) return;
    } else {
      if (!RoomForAnotherPlot(Plots())) {
        ended_ = true;
        return;
      }
      Plots().CreateTab();
      Plots().Select(Plots().Count() - 1);
      made_ = Plots().Count();
    }
    plot_ = Plots().Current + 1;
    m_.MacroRunning = true;
    m_.IsOverlay = overlay_;
    m_.isNewPlot = !overlay_;
    m_.TN = kTableParametric;
    m_.Offset = 0;
    m_.PlotNumber = plot_;
    // A plot that was refused (an error, a question answered No, an
    // argument the macro may not read) leaves no empty tab behind, however
    // the statement ends.
    struct DropEmptyTab {
      int made;
      // A tab that received a curve is kept, as is any overlaid plot, for which `made` is 0. The
      // null test covers a tab that Finish has already deleted.
      ~DropEmptyTab() {
        const PlotTab* tab = made > 0 ? Plots().Tab(made) : nullptr;
        if (tab == nullptr || !tab->Curves.empty()) return;
        const int show = DeleteTab(Plots(), made);
        if (show >= 0) Plots().Select(show);
      }
    } drop{made_};
    // The guard is in place before any argument is read, so an exception thrown while reading a
    // variable also removes the empty tab as it unwinds.
    Defaults();
    ReadArguments();
    if (!ended_) Finish();
  }

 private:
  bool PrepareOverlay() {
    std::string word;
    NextToken(rest_, word);
    if (UpperCase(word) == "NAME") NextToken(rest_, word);
    int number = PlotNumberByReference(word);
    // A reference that resolves to 0 means the current plot; with Current at 2 that is plot 3. The
    // range test below then also catches the case of no plot being open.
    if (number == 0) number = Plots().Current + 1;
    if (number < 1 || number > Plots().Count()) {
      SetMacroError(MessageText(kMsgPlotWindowMissing, word));
      return false;
    }
    // Run takes its plot number from Plots().Current, so the target has to be selected before
    // returning.
    Plots().Select(number - 1);
    return true;
  }

  void Defaults() {
    PlotCurve& c = m_.aPlotInfo;
    c = PlotCurve{};
    const PlotTab* tab = Plots().Tab(plot_);
    // An overlay is numbered after the curves already there: on a plot with three curves the new
    // one is number 4. A curve on a new plot is number 1.
    c.PlotNo = static_cast<int16_t>(overlay_ && tab != nullptr ? static_cast<int>(tab->Curves.size()) + 1 : 1);
    c.LineNo = c.SymbolNo = c.ColorNo = 1;
    c.SymbolSize = 6;
    c.XScale = c.YScale = 1;
    c.TableNo = 1;
    c.MinorTicks = {1, 1};
    c.Style = {DecStyle::Auto, DecStyle::Auto};
    c.PlotDigits = {3, 3};
    // An overlay shares the axes of the plot it joins, so it takes the log or linear setting and
    // the tick interval of the first curve.
    if (overlay_ && tab != nullptr && !tab->Curves.empty()) {
      c.LogLinear = tab->Curves.front().LogLinear;
      c.Interval = tab->Curves.front().Interval;
    }
    // The model keeps its own copy of the log flags, which must agree with the curve's before the
    // scales are worked out.
    for (size_t a = 0; a < 2; ++a) m_.Log[a] = c.LogLinear[a] != 0;
  }

  int RowCount() const {
    const TableRec* t = CurrentTable(m_.TN);
    return t != nullptr ? t->NR : 0;
  }

  // Sets the error through SetMacroError and ends the statement.
  void Fail(const std::string& text) {
    SetMacroError(text);
    ended_ = true;
  }

  // Settles the table kind and number, then makes that table current. X, Y and row ranges are read
  // against the table in force at that moment, so TABLE has to come before them in the statement.
  void ReadTable(std::string value) {
    value = UpperCase(value);
    if (!value.empty() && value[0] != '\'' &&
        (value.back() == '$' || value.find("$[") != std::string::npos)) {
      std::string text;
      if (!MainStringVariable(value, text)) {
        NameNotFound("String variable " + value);
        ended_ = true;
        return;
      }
      // The variable's text is put in quotes so that the branch below treats it as a caption;
      // without them a table titled "PAR2" would be read as Parametric table 2.
      value = "'" + text + "'";
    }
    int kind = 0, id = 0;
    if (!value.empty() && value[0] == '\'') {
      std::string caption = value;
      StripQuotes(caption);
      // The kinds are searched in this order and the first caption that matches wins. Integral
      // tables are not reached by caption, only by the INT form.
      for (int k : {kTableParametric, kTableLookup, kTableArrays}) {
        if (TableCount(k) == 0) continue;
        if (const int found = ExistingName(k, caption); found > 0) {
          kind = k;
          id = found;
          break;
        }
      }
      if (kind == 0) return Fail(MessageText(kMsgNameNotFound, "Table " + caption));
    } else {
      auto tail = [&](size_t from) { return value.substr(std::min(from, value.size())); };
      if (value.rfind("PAR", 0) == 0) {
        kind = kTableParametric;
        id = tail(3).empty() ? 1 : MacroIntegerArgument(tail(3));
      } else if (value.rfind("LOOK", 0) == 0) {
        kind = kTableLookup;
        id = tail(4).empty() ? 1 : MacroIntegerArgument(tail(4));
      } else if (value.rfind("ARR", 0) == 0) {
        kind = kTableArrays;
        const std::string n = tail(3);
        // Whatever follows ARR counts only if it starts with a digit from 1 to 9: "ARR2" gives
        // table 2, while "ARRAYS" leaves "AYS" and gives table 1.
        id = n.empty() || n[0] < '1' || n[0] > '9' ? 1 : MacroIntegerArgument(n);
      } else if (value.rfind("INT", 0) == 0) {
        kind = kTableIntegral;
        int n = 1;
        bool ok = false;
        TryParseInteger(RemoveDigitGrouping(tail(3)), n, ok);
        id = ok ? n : 1;
      } else {
        return Fail(MessageText(kMsgUnrecognizedPlotOption, statement_));
      }
    }
    m_.TN = kind;
    // The model's tab index counts from 0, so table 3 becomes 2, and an id of 0 or below becomes
    // 0. The selection below uses the unadjusted id and is skipped when that is below 1.
    m_.TableTab = std::max(id, 1) - 1;
    if (TableCount(kind) > 0 && id >= 1) SelectTable(kind, id);
    // The rows restart at the whole of the new table, which discards a range read earlier in the
    // statement.
    firstRow_ = 1;
    lastRow_ = RowCount();
  }

  // The axis variable of the curve: a Parametric or Integral column by its
  // variable, a Lookup or Arrays column by its title; 0 when none.
  bool ReadAxis(int axis, const std::string& value) {
    const size_t a = static_cast<size_t>(axis - 1);
    const TableRec* t = CurrentTable(m_.TN);
    PlotCurve& c = m_.aPlotInfo;
    const std::string want = UpperCase(value).substr(0, 30);
    for (const PlotColumnItem& it : TableColumnItems(m_.TN, t)) {
      if (UpperCase(it.Name) != want) continue;
      const TDataLink* col = t->Col(it.Column);
      if (col == nullptr) continue;
      // The stored number has two meanings: a variable number for Parametric and Integral tables,
      // a column number for the others. It can be read back correctly only together with the table
      // kind.
      const bool byVariable = m_.TN == kTableParametric || m_.TN == kTableIntegral;
      c.AxisVar[a] = static_cast<int16_t>(byVariable ? col->VarNo : col->Column);
      c.AxisName[a] = it.Name.substr(0, 30);
      return c.AxisVar[a] >= 1;
    }
    return false;
  }

  // LINE, SYMBOL: a whole number, or a variable the macro set.
  bool ReadStyleNumber(const std::string& value, int16_t& field) {
    if (StartsNumber(value)) {
      int n = 0;
      bool ok = false;
      // Text that starts like a number but does not parse as an integer leaves the field at its
      // earlier value and still counts as success. Values that do parse are clamped to the 16-bit
      // range of the field.
      TryParseInteger(value, n, ok);
      if (ok) field = static_cast<int16_t>(std::clamp(n, -32768, 32767));
      return true;
    }
    if (const auto v = MacroVariableValue(value)) {
      field = static_cast<int16_t>(std::clamp(*v, -32768, 32767));
      return true;
    }
    SetPlaceholder(1, value);
    SetError(kMsgNotDefined);
    return false;
  }

  void ReadArguments() {
    PlotCurve& c = m_.aPlotInfo;
    std::string word, value;
    // The word is left in the shared `value` as well as returned, and the X and Y branch uses that
    // to name the missing column in its message.
    auto next = [&] {
      NextToken(rest_, value);
      return value;
    };
    // A word that matches no branch is skipped without an error, and options may repeat, with the
    // later one normally replacing the earlier.
    while (!rest_.empty() && ErrorState == 0 && !ended_) {
      NextToken(rest_, word);
      const std::string key = UpperCase(word);
      if (key == "NAME") {
        std::string caption;
        if (!CaptionWord(next(), caption)) {
          ended_ = true;
          return;
        }
        caption_ = caption;
      } else if (key == "TABLE") {
        ReadTable(next());
      } else if (key == "X" || key == "Y") {
        const int axis = key == "X" ? 1 : 2;
        if (ReadAxis(axis, next())) continue;
        const std::string text = MessageText(kMsgNotInTable, value, KindShortName(m_.TN));
        if (axis == 1) return Fail(text);
        // A Y that the table lacks: the new tab goes again and the macro
        // goes on.
        LogMacroStatement(text, ctx_);
        ended_ = true;
        return;
      } else if (word.find("..") != std::string::npos) {
        // Each end of the range is accepted on its own. After a TABLE with 10 rows, "5..12" sets
        // the first row to 5, but 12 is outside the table, so the last row stays 10.
        const size_t dots = word.find("..");
        const double a = MacroNumberArgument(Trim(word.substr(0, dots)).substr(0, 30));
        const double b = MacroNumberArgument(Trim(word.substr(dots + 2)).substr(0, 30));
        if (a == kUndefined || b == kUndefined) return Fail(MessageText(kMsgUnrecognizedPlotOption, ""));
        const int rows = RowCount();
        const long first = std::lround(a), last = std::lround(b);
        if (first >= 1 && first <= rows) firstRow_ = first;
        if (last >= 1 && last <= rows) lastRow_ = last;
      } else if (key == "LINE") {
        if (!ReadStyleNumber(next(), c.LineNo)) break;
      } else if (key == "SYMBOL") {
        if (!ReadStyleNumber(next(), c.SymbolNo)) break;
      } else if (key == "SYMBOLSIZE") {
        const std::string v = Trim(next());
        int n = 0;
        bool ok = false;
        TryParseInteger(v, n, ok);
        // A literal outside 4 to 18 is ignored, whereas a variable is clamped: a literal 30 keeps
        // the default size of 6, and a variable holding 30 gives 18.
        if (ok) {
          if (n >= 4 && n <= 18) c.SymbolSize = static_cast<int16_t>(n);
        } else if (const auto mv = MacroVariableValue(v)) {
          c.SymbolSize = static_cast<int16_t>(std::clamp(*mv, 4, 18));
        } else {
          SetPlaceholder(1, v);
          SetError(kMsgNotDefined);
          break;
        }
      } else if (key == "COLOR") {
        const std::string v = UpperCase(next());
        // A variable set by the macro is tried before the colour names, so one named RED decides
        // the colour by its value. Only a name that is no such variable is looked up as a colour.
        if (StartsNumber(v)) c.ColorNo = static_cast<int16_t>(ColorIndexByName(v));
        else if (const auto mv = MacroVariableValue(v)) c.ColorNo = static_cast<int16_t>(*mv);
        else c.ColorNo = static_cast<int16_t>(ColorIndexByName(v));
      } else if (key == "RIGHT") {
        // The right-hand axis applies to overlays only; on a new plot the word has no effect.
        if (overlay_) c.YScale = 2;
      } else if (key == "LEGEND") {
        legend_ = true;
      }
    }
  }

  void AddCurveLegend(const PlotCurve& c) {
    PlotTab* tab = Plots().Tab(plot_);
    if (tab == nullptr) return;
    const FormatInfoRec& f = FormatInfo();
    std::string text = c.AxisName[1];
    // The first "_@" in the axis name becomes a backslash followed by the letter n, two characters
    // rather than a real line break.
    if (const size_t p = text.find("_@"); p != std::string::npos) text.replace(p, 2, "\\n");
    tab->Texts.push_back(Plots().NewText(-999, text, 0, c.PlotNo, f.AxisFontNo[0],
                                         static_cast<int16_t>(f.AxisSizeNo[0] - 1), 0, 0, true));
    PlotText& t = tab->Texts.back();
    // Legends stack downward from the top edge by curve number: curve 1 sits 18 units below VMax
    // and curve 2 sits 36 below, so they do not start at the same height.
    t.theRect = {static_cast<int16_t>(tab->H0 + 50), static_cast<int16_t>(tab->VMax + 18 * c.PlotNo), 999, 999};
    t.myCopyRect = t.theRect;
  }

  void Finish() {
    PlotCurve& c = m_.aPlotInfo;
    if (TableCount(m_.TN) == 0 || CurrentTable(m_.TN) == nullptr) {
      SetMacroError(MessageText(kMsgPlotNoTable, KindShortName(m_.TN)));
      return;
    }
    const PlotTab* tab = Plots().Tab(plot_);
    // Rows and scales are prepared only when both axes were found; otherwise the curve goes to
    // NewPlotLine without them.
    if (c.AxisVar[0] >= 1 && c.AxisVar[1] >= 1) {
      // Row 0 means that neither a TABLE nor an accepted first row was given, so the whole current
      // table is plotted.
      if (firstRow_ == 0) {
        firstRow_ = 1;
        lastRow_ = RowCount();
      }
      // The curve keeps its rows in 16-bit fields: rows past them are
      // refused, never wrapped.
      if (lastRow_ > kMaxPlotPoints || firstRow_ > kMaxPlotPoints) {
        SetMacroError(LoadMessage(kMsgTooManyPlotPoints));
        if (made_ > 0) {
          const int show = DeleteTab(Plots(), made_);
          if (show >= 0) Plots().Select(show);
        }
        return;
      }
      c.FirstRun = static_cast<int16_t>(firstRow_);
      c.LastRun = static_cast<int16_t>(lastRow_);
      c.SymbolShowEvery = 1;
      // The first curve on the right-hand axis, whose scale an overlay there
      // shares.
      const PlotCurve* right = nullptr;
      if (overlay_ && tab != nullptr)
        for (const PlotCurve& k : tab->Curves)
          if (k.YScale == 2) {
            right = &k;
            break;
          }
      for (int axis = 1; axis <= 2; ++axis) {
        const size_t a = static_cast<size_t>(axis - 1);
        // The tick count and the tMinV and tMaxV limits are read from the model only after MinMax
        // has run for the same axis.
        m_.MinMax(axis);
        c.MajorTicks[a] = static_cast<int16_t>(m_.MajorTicksMacro);
        const PlotCurve* from = overlay_ && tab != nullptr && !tab->Curves.empty() ? &tab->Curves.front() : nullptr;
        // A curve on the right-hand axis must not take the left axis's limits. It follows the
        // first curve already on the right or, if there is none, gets a scale of its own.
        if (overlay_ && axis == 2 && c.YScale == 2) from = right;
        if (from != nullptr) {
          c.MinV[a] = from->MinV[a];
          c.MaxV[a] = from->MaxV[a];
        } else {
          c.MinV[a] = m_.tMinV[a];
          c.MaxV[a] = m_.tMaxV[a];
          // A scale of its own divides into its major ticks.
          if (c.MajorTicks[a] > 0) c.Interval[a] = (c.MaxV[a] - c.MinV[a]) / c.MajorTicks[a];
        }
      }
    }
    // This field receives the table kind, not the table's number, and replaces the 1 set in
    // Defaults.
    c.TableNo = static_cast<int16_t>(m_.TN);
    // On a refusal nothing is captioned or marked as changed, and a tab made for this statement is
    // removed by the guard in Run if it is still empty.
    if (!m_.NewPlotLine(plot_)) return;
    if (legend_) AddCurveLegend(Plots().Tab(plot_)->Curves.back());
    Plots().Select(plot_ - 1);
    // However the run was started (the Macro window, a file, the socket).
    if (!caption_.empty()) SetCaption(plot_, caption_);
    MarkDocumentChanged();
  }

  std::string rest_;
  // Held by reference, so the caller's string must outlive this object; `rest_` is a copy because
  // reading the arguments consumes it.
  const std::string& statement_;
  bool overlay_;
  MacroCommandContext& ctx_;
  PlotSetupModel m_;
  int plot_ = 0;
  int made_ = 0;  // the tab this statement made (0 an overlay)
  long firstRow_ = 0, lastRow_ = 0;  // the table rows plotted (0: all)
  bool ended_ = false;
  bool legend_ = false;
  std::string caption_;
};

}  // namespace

void MacroNewPlotCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, word;
  NextToken(rest, word);
  const std::string command = UpperCase(word);
  if (command == "RENAMEPLOT") {
    ctx.handled = true;
    RenamePlot(rest, statement, ctx);
    return;
  }
  if (command == "DUPLICATEPLOT") {
    ctx.handled = true;
    DuplicatePlot(rest, ctx);
    return;
  }
  // Leaving `handled` alone here lets the engine see that the statement was not one of these
  // commands.
  if (command != "NEWPLOT" && command != "NEWXYPLOT" && command != "OVERLAYPLOT") return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  CurveStatement(rest, statement, command == "OVERLAYPLOT", ctx).Run();
}

void MacroModifyPlotCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "MODIFYPLOT") return;
  ctx.handled = true;
  int plot = Plots().Current + 1;
  // NAME and a reference, or a reference that is not used, or at once the
  // first setting (the current plot).
  std::string reference = rest, probe;
  NextToken(reference, probe);
  // This is only for the error text below, which then shows the current plot's number when the
  // statement names no plot.
  reference = std::to_string(plot);
  if (probe != "WIDTH" && probe != "HEIGHT" && probe != "GRIDCOLOR") {
    NextToken(rest, reference);
    if (reference == "NAME") {
      NextToken(rest, reference);
      plot = PlotNumberByReference(reference);
    }
  }
  if (plot < 1 || plot > Plots().Count()) {
    SetMacroError("PLOT " + reference + " is not defined");
    return;
  }
  Plots().Select(plot - 1);
  // Lengths in inches; a side not named keeps its length.
  std::optional<double> width, height;
  std::optional<int> gridColor;
  while (!rest.empty()) {
    NextToken(rest, word);
    if (word == "WIDTH" || word == "HEIGHT") {
      std::string value, unit;
      NextToken(rest, value);
      double v = 0;
      if (!TryParseReal(Trim(value), v)) {
        SetMacroError(std::string(word == "WIDTH" ? "Unrecognized Width " : "Unrecognized Height ") + value);
        return;
      }
      // A word after each length is always consumed as its unit, so leaving the unit out would
      // swallow the next keyword. CM is converted, 12.7 giving 5 inches, and any other word means
      // inches.
      NextToken(rest, unit);
      (word == "WIDTH" ? width : height) = unit == "CM" ? v / 2.54 : v;
    } else if (word == "GRIDCOLOR") {
      std::string value;
      NextToken(rest, value);
      value = Trim(value);
      // A colour name that matches none of the 14 leaves the grid colour as it is, without an
      // error.
      for (int i = 1; i <= 14; ++i)
        if (UpperCase(ColorNameByIndex(i)) == value) gridColor = i;
    }
  }
  PlotTab& tab = *Plots().Tab(plot);
  SmallRect& r = tab.Settings.PlotClipRect;
  // This copy must be taken before the sides move, because `r` refers to the live rectangle and
  // the mapping of texts and objects below needs the old one.
  const CanvasRect old = ToCanvas(r);
  auto pixels = [](double inches) {
    return static_cast<int16_t>(std::clamp<long>(std::lround(inches * kMacroPlotPixelsPerInch), -32768, 32767));
  };
  if (width || height) {
    tab.oldRight = r.Right;
    tab.oldBottom = r.Bottom;
    // The left and top edges stay put and only the far sides move: with Left at 50, a width of 5
    // inches is 480 pixels and puts Right at 530. The sum is clamped to fit the 16-bit field.
    if (width) r.Right = static_cast<int16_t>(std::clamp(r.Left + pixels(*width), -32768, 32767));
    if (height) r.Bottom = static_cast<int16_t>(std::clamp(r.Top + pixels(*height), -32768, 32767));
    MapPlotText(tab, old, false);
    MapObjects(tab, old);
    // The tab's axis positions repeat the rectangle's sides and must follow them. VMax is the top
    // and V0 the bottom, since screen coordinates grow downward.
    tab.H0 = r.Left;
    tab.HMax = r.Right;
    tab.VMax = r.Top;
    tab.V0 = r.Bottom;
  }
  if (gridColor) tab.Settings.GridLineColorNo = static_cast<int16_t>(*gridColor);
  LogMacroStatement(upper, ctx);
  Plots().Freshen(plot);
  MarkDocumentChanged();
}

void MacroAddPlotTextCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, word;
  NextToken(rest, word);
  if (UpperCase(word) != "ADDPLOTTEXT") return;
  ctx.handled = true;
  LogMacroStatement("ADDPLOTTEXT", ctx);
  NextToken(rest, word);
  const int plot = PlotNumberByReference(word);
  if (plot < 1 || plot > Plots().Count()) {
    SetMacroError(MessageText(kMsgPlotWindowMissing, word));
    return;
  }
  Plots().Select(plot - 1);
  std::string xs, ys, text, size, style, colour;
  NextToken(rest, xs);
  NextToken(rest, ys);
  double x = 0, y = 0;
  // A position that is not a plain number ends the command without an error and without adding
  // text; the plot stays selected.
  if (!TryParseReal(xs, x) || !TryParseReal(ys, y)) return;
  NextToken(rest, text);
  // Quoted text is used literally, an unquoted word with a "$" must be an existing string
  // variable, and any other word is taken as written.
  if (!text.empty() && text[0] == '\'') {
    StripQuotes(text);
  } else if (text.find('$') != std::string::npos) {
    std::string value;
    if (!MainStringVariable(text, value)) {
      NameNotFound("String variable " + text);
      return;
    }
    text = value;
  }
  NextToken(rest, size);
  int points = 16;
  if (!size.empty()) {
    if (std::isdigit(static_cast<unsigned char>(size[0]))) {
      points = MacroIntegerArgument(size);
    } else {
      const double v = MacroNumberArgument(size);
      // A size that is undefined or beyond 10000 in magnitude falls back to 16 points, and the
      // limit keeps the rounded value within 16 bits.
      points = v == kUndefined || std::fabs(v) > 1e4 ? 16 : static_cast<int>(std::lround(v));
    }
  }
  NextToken(rest, style);
  const int styleNo = UpperCase(style) == "BOLD" ? 1 : UpperCase(style) == "ITALIC" ? 2 : 0;
  NextToken(rest, colour);
  if (!colour.empty() && colour.back() == '$') {
    std::string value;
    // If the variable does not exist, the word itself goes on to the colour lookup and no error is
    // raised.
    if (MainStringVariable(colour, value)) colour = value;
  }
  StripQuotes(colour);
  const int colourNo = colour.empty() ? 0 : ColorIndexByName(colour);
  PlotTab& tab = *Plots().Tab(plot);
  tab.Texts.push_back(Plots().NewText(-999, text, 0, 0, 0, static_cast<int16_t>(points),
                                      static_cast<int16_t>(styleNo), static_cast<int16_t>(colourNo), false));
  PlotText& t = tab.Texts.back();
  const long left = tab.H0 + std::lround((tab.HMax - tab.H0) * x);
  // VMax is less than V0, so a larger y moves the text up, and subtracting the point size lifts it
  // further. With V0 at 400, VMax at 100, y at 0.5 and 16 points, the top is 400 - 150 - 16 = 234.
  const long top = tab.V0 + std::lround((tab.VMax - tab.V0) * y) - points;
  t.theRect = {static_cast<int16_t>(std::clamp<long>(left, -32768, 32767)),
               static_cast<int16_t>(std::clamp<long>(top, -32768, 32767)), 999, 999};
  t.myCopyRect = t.theRect;
  MarkDocumentChanged();
}

void MacroDeletePlotCommand(std::string& upper, MacroCommandContext& ctx) {
  if (upper.rfind("DELETEPLOT", 0) != 0) return;
  ctx.handled = true;
  // The command word is 10 letters long and only a prefix is tested, so "DELETEPLOT3" works the
  // same as "DELETEPLOT 3".
  std::string rest = upper.substr(10), reference;
  NextToken(rest, reference);
  if (reference == "NAME") NextToken(rest, reference);
  reference = reference.substr(0, 30);
  const int number = PlotNumberByReference(reference);
  if (number < 1 || number > Plots().Count()) {
    // Nothing to delete is no error: the log says so and the macro goes on.
    LogMacroStatement("DELETEPLOT " + reference + " failed.  Plot not found", ctx);
    return;
  }
  const int show = DeleteTab(Plots(), number);
  // A negative result means that there is no tab to show next, so the selection is left alone.
  if (show >= 0) Plots().Select(show);
  LogMacroStatement("DELETEPLOT " + reference, ctx);
}

// The first handler serves five command words and sorts them out itself; the other three serve one
// word each.
void RegisterMacroPlotTabCommands() {
  RegisterMacroCommand(33, MacroNewPlotCommand);
  RegisterMacroCommand(36, MacroModifyPlotCommand);
  RegisterMacroCommand(38, MacroAddPlotTextCommand);
  RegisterMacroCommand(39, MacroDeletePlotCommand);
}

}  // namespace zor
