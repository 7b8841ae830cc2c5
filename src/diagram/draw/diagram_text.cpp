/*
 * Composes the wording of the Diagram's labels, inputs and outputs from variable values and draws
 * it with subscripts, superscripts, Greek letters and accents. DrawDiagramTextItems walks one
 * window's items and hands each to DrawDiagramTextItem, which takes its wording from
 * DiagramItemText and sends horizontal text with codes or grey parts through the Markup class.
 * Variable data comes in through the vars and values functions; MainBlockVars builds the first of
 * these from the main block. Drawing also writes to the item: its rectangle, name width and units
 * width are updated, and the selection frame is placed from that stored rectangle.
 */
#include "diagram/draw/diagram_text.h"

#include <algorithm>
#include <cmath>

#include "core/greek_names.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "diagram/modes.h"
#include "equations/diagram_inputs.h"
#include "equations/solution_state.h"
#include "plots/draw/plot_objects.h"

namespace zor {
namespace {

constexpr int kSymbolFont = 4;
constexpr uint32_t kGrey = 0x808080;

// With the default rounding mode a half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives
// 4.
int RoundI(double v) { return static_cast<int>(std::nearbyint(v)); }

// Bytes of the UTF-8 character starting at s[i] (1 for a stray byte).
size_t CharLen(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (b >= 0x80 && b < 0xC0) n = 1;
  // A sequence cut off by the end of the text, or broken by a byte that is no continuation, counts
  // as one byte. The caller thus still advances and does not read past the end.
  for (size_t k = 1; k < n; ++k)
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// The markup interpreter's state while it walks a text.
class Markup {
 public:
  // The base font must be set before the height is measured, because h_ sets how far scripts are
  // raised or lowered. Small text is 2 below a base size under 16 and three quarters of a larger
  // one, with 1 as the floor: 12 gives 10, 20 gives 15.
  Markup(PlotCanvas& c, int x, int top, const CanvasFont& font, bool printing, double scale, bool draw)
      : c_(c), base_(font), top_(top), x_(x), left_(x), wordStart_(x), printing_(printing), scale_(scale), draw_(draw) {
    c_.SetFont(base_);
    h_ = c_.TextHeight("Hg");
    small_ = base_;
    small_.size = base_.size < 16 ? base_.size - 2 : std::floor(3 * base_.size / 4);
    if (small_.size < 1) small_.size = 1;
  }

  // Walks the text one character or code at a time, with x_ as the pen position. Grey toggles work
  // with and without formatting and take no width; the other codes are read only when formatted is
  // set. The result holds the final pen position and the width up to the value, which stays 0 if
  // no "=" was met.
  MarkupResult Run(const std::string& s, bool formatted) {
    for (size_t i = 0; i < s.size();) {
      const char ch = s[i];
      if (ch == kGreyToggle) {
        grey_ = !grey_;
        ++i;
        continue;
      }
      if (!formatted) {
        const size_t n = CharLen(s, i);
        Put(s.substr(i, n));
        i += n;
        continue;
      }
      if (ch == '\\') {
        i = Backslash(s, i);
        continue;
      }
      if (ch == '_') {
        i = Underscore(s, i);
        continue;
      }
      if (ch == '^' || ch == '|') {
        StartSuper(Mode::Super);
        ++i;
        continue;
      }
      // Whole UTF-8 characters are stepped over at once, so a 165 seen here is not the tail of a
      // valid one. It is drawn in the Symbol font for this one character, and the former font
      // state is then put back.
      if (static_cast<unsigned char>(ch) == 165) {
        const bool was = symbol_;
        symbol_ = true;
        Put(std::string(1, ch));
        symbol_ = was;
        ++i;
        continue;
      }
      const size_t n = CharLen(s, i);
      const std::string one = s.substr(i, n);
      // These characters end a subscript or superscript before they are drawn, so they stand at
      // normal height. The next accent will reach back no further than the position after them.
      if (ch == ' ' || ch == '/' || ch == ']') {
        EndSmall();
        Put(one);
        wordStart_ = x_;
      } else if (ch == '-' || one == "\xC2\xB7") {
        if (mode_ == Mode::DSub) EndSmall();
        // A minus or middle dot ends a superscript that already holds something: in "m^2-K" the
        // minus and the K return to normal height. In "x^-2" nothing is raised yet, so the minus
        // stays up, and in "e^(-x)" it stays up because it follows the bracket. A subscript begun
        // with "_" runs on through both characters.
        const bool keep = ch == '-' && i > 1 && (s[i - 1] == 'u' || s[i - 1] == '(');
        if (IsSuper() && smallChars_ > 0 && !keep) EndSmall();
        Put(one);
      } else if (ch == '=') {
        const bool wasSuper = IsSuper();
        EndSmall();
        // A small gap keeps the equals sign clear of the raised text before it.
        if (wasSuper) x_ += RoundI(2 * scale_);
        Put(one);
        // The first "=" closes the name part, and later ones leave the width alone. The "=" is
        // already counted in x_, and one blank is added, so the width reaches to where the value
        // starts in "name = value".
        if (!nameDone_) {
          nameDone_ = true;
          varNameWidth_ = x_ + Width(" ") - left_;
        }
        wordStart_ = x_;
      } else {
        Put(one);
      }
      i += n;
    }
    return {x_, varNameWidth_};
  }

 private:
  enum class Mode { Normal, Sub, Super, DSub, USuper };
  bool IsSuper() const { return mode_ == Mode::Super || mode_ == Mode::USuper; }
  bool IsSmall() const { return mode_ != Mode::Normal; }

  CanvasFont CurrentFont() const {
    CanvasFont f = IsSmall() ? small_ : base_;
    if (symbol_) f.fontIndex = kSymbolFont;
    if (grey_) f.rgb = kGrey;
    return f;
  }
  // Leaves the current font set on the canvas, which does no harm because Put sets its font again
  // before each piece.
  int Width(const std::string& t) {
    c_.SetFont(CurrentFont());
    return c_.TextWidth(t);
  }
  // With a text height of 16 a subscript sits 6 lower, and a superscript sits 2 higher, from -6 +
  // 4.
  int CurrentTop() const {
    if (mode_ == Mode::Sub || mode_ == Mode::DSub) return top_ + 3 * h_ / 8;
    if (IsSuper()) return top_ - 3 * h_ / 8 + h_ / 4;
    return top_;
  }
  // The pen advances even when draw_ is false, so the same walk can serve for measuring alone. In
  // print each grey piece becomes one "*", and the pen moves by the width of that star, not of the
  // hidden text.
  void Put(const std::string& t) {
    std::string shown = t;
    if (grey_ && printing_) shown = "*";
    c_.SetFont(CurrentFont());
    if (draw_) c_.Text(x_, CurrentTop(), shown, false);
    x_ += c_.TextWidth(shown);
    if (IsSmall()) ++smallChars_;
  }
  void StartSuper(Mode m) {
    EndSmall();
    mode_ = m;
    superStart_ = x_;
    smallChars_ = 0;
  }
  // With a superscript from 40 to 52, the subscript starts again at 40. If it ends at 46, EndSmall
  // moves the pen on to 52, so the text that follows clears both.
  void StartSub(Mode m) {
    // After a superscript the subscript starts under its first character.
    if (IsSuper()) {
      superEnd_ = x_;
      x_ = superStart_;
    }
    mode_ = m;
    smallChars_ = 0;
  }
  void EndSmall() {
    if (mode_ == Mode::Normal) return;
    mode_ = Mode::Normal;
    x_ = std::max(x_, superEnd_);
    superEnd_ = 0;
  }

  size_t Underscore(const std::string& s, size_t i) {
    if (i + 1 < s.size() && s[i + 1] == '@') {
      EndSmall();
      return i + 2;
    }
    // This is tested before the comma rule below, so the word becomes the infinity sign even
    // inside a subscript. Any letter case matches, and the mode stays on, so further characters
    // are subscripts too.
    if (UpperCase(s.substr(i, 9)) == "_INFINITY") {
      StartSub(Mode::Sub);
      const bool was = symbol_;
      symbol_ = true;
      Put(std::string(1, static_cast<char>(165)));
      symbol_ = was;
      return i + 9;
    }
    // A second "_" inside a subscript separates indices: "T_1_2" shows T with "1,2" below it.
    if (mode_ == Mode::Sub) {
      Put(",");
      return i + 1;
    }
    StartSub(Mode::Sub);
    return i + 1;
  }

  size_t Backslash(const std::string& s, size_t i) {
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (next) {
      case 'u':
        StartSuper(Mode::USuper);
        return i + 2;
      case 'd':
        // Ending the superscript first puts the pen behind it, so a \d subscript follows it
        // instead of lying under it as one begun with "_" does.
        EndSmall();
        StartSub(Mode::DSub);
        return i + 2;
      case 's':
        symbol_ = true;
        return i + 2;
      case '_':
      case '^':
      case '~':
      case '.':
      case ':':
        Accent(next);
        return i + 2;
      default: break;
    }
    // A backslash without a known code closes the innermost open state: the Symbol font first,
    // then a \d subscript or a superscript. With none of these open it is printed as itself. The
    // character after it is left for the main loop.
    if (symbol_) symbol_ = false;
    else if (mode_ == Mode::DSub || IsSuper()) EndSmall();
    else Put("\\");
    return i + 1;
  }

  // A mark over the text since the start or the last space, "/" or "]".
  void Accent(char kind) {
    // Accents do not move the pen, so a measuring walk can skip them.
    if (!draw_) return;
    const int l = wordStart_, r = x_;
    const int mid = (l + r) / 2;
    const int y = top_ + std::max(1, h_ / 8);
    CanvasPen pen;
    pen.rgb = grey_ ? kGrey : base_.rgb;
    pen.width = std::max(1, RoundI(scale_));
    c_.SetPen(pen);
    const int dot = std::max(1, RoundI(base_.size * scale_ / 10));
    switch (kind) {
      case '_': c_.Line({l, y}, {r, y}); break;
      case '^': c_.Polyline({{mid - 3, y + 2}, {mid, y - 1}, {mid + 4, y + 3}}); break;
      case '~': {
        CanvasFont f = base_;
        // The canvas font changes here, even inside small or Symbol text; the next Put sets the
        // right one again.
        c_.SetFont(f);
        c_.Text(mid - c_.TextWidth("~") / 2, y - h_ / 2, "~", false);
        break;
      }
      case '.':
        c_.FillRect({mid - dot / 2, y - dot / 2, mid - dot / 2 + dot, y - dot / 2 + dot}, pen.rgb);
        break;
      // The offsets leave the two dots at equal distance from the middle: with a dot of 2 they
      // cover -4 to -2 and 2 to 4.
      case ':':
        for (int dx : {-2 * dot, dot})
          c_.FillRect({mid + dx, y - dot / 2, mid + dx + dot, y - dot / 2 + dot}, pen.rgb);
        break;
      default: break;
    }
  }

  PlotCanvas& c_;
  CanvasFont base_, small_;
  // left_ keeps the start of the whole text for the name width, while wordStart_ moves along as
  // words end.
  int top_, x_, left_, wordStart_;
  int h_ = 0;
  bool printing_;
  double scale_;
  bool draw_;
  Mode mode_ = Mode::Normal;
  bool symbol_ = false, grey_ = false, nameDone_ = false;
  // superEnd_ is nonzero only while a subscript lies under a superscript; EndSmall clears it so
  // that it cannot push later text to the right.
  int superStart_ = 0, superEnd_ = 0, smallChars_ = 0, varNameWidth_ = 0;
};

// Variable numbers start at 1, and a lower one means none is bound. The range is tested first, so
// values is not asked about such a number.
bool Counts(int varNo, const DiagramValueFn& values) { return varNo >= 1 && values(varNo).has_value(); }

// Whether S holds codes the markup path draws.
bool HasMarkup(const std::string& s, bool greekName) {
  return s.find_first_of("_|^\\") != std::string::npos || UpperCase(s).rfind("DELTA", 0) == 0 || greekName;
}

}  // namespace

bool AnimatedRunFrame() {
  const RunContext& run = ActiveRun();
  return run.DiagramAnimating && run.TableRunsBusy && run.TableRunNumber > 0;
}

// The returned function captures nothing and looks up the main block at each call, so it shows the
// state at drawing time. A number out of range gives a default view, which callers recognise by
// exists.
DiagramVarFn MainBlockVars() {
  return [](int n) {
    DiagramVarView v;
    BlockRec& b = MainBlock();
    if (n < 1 || n > b.NVars()) return v;
    v.exists = true;
    v.hasValueOrHold = MainVariableHasValueOrHold(n);
    const VariableRec& r = b.Var(n);
    v.inUse = r.InUse != -9;
    v.isString = r.isStringVar;
    // A cleared or unset number is left out, so callers see an empty value instead of a marker
    // number.
    if (r.Value != kCleared && !IsNotSet(r.Value)) v.value = r.Value;
    if (r.HoldValue != kCleared && !IsNotSet(r.HoldValue)) v.hold = r.HoldValue;
    v.directCurrent = DirectValueCurrent(r);
    v.gone = OutputVariableGone(r);
    // directCurrent must be filled in before this line, which uses it. A value that is current by
    // itself, or a frame of an animated table run, does not count as waiting for a result.
    v.noResultYet = NoResultYet(r) && !v.directCurrent && !AnimatedRunFrame();
    v.stale = v.noResultYet || (r.InUse != 0 && !ValueStands(r) && !v.directCurrent);
    // Strings get no input text, so an input item bound to one falls back on its own stored text.
    if (!r.isStringVar) v.inputText = FormatNumberUngrouped(DiagramInputValue(r), r.DisplayF);
    v.name = r.Name;
    if (!r.Units.empty() && r.Units != "-") v.units = ResolveUnitString(r.Units, 0, false);
    // The format is copied into the function, which may be called after the record reference is
    // gone.
    const DecForm f = r.DisplayF;
    v.format = [f](double x) { return FormatNumber(x, f); };
    return v;
  };
}

// With draw false nothing reaches the canvas, but the returned end position and name width are
// still worked out.
MarkupResult DrawDiagramMarkup(PlotCanvas& c, int x, int top, const std::string& s, const CanvasFont& font,
                               bool formatted, bool printing, double outputScale, bool draw) {
  Markup m(c, x, top, font, printing, outputScale, draw);
  return m.Run(s, formatted);
}

// Gives the plain wording with its codes still in it; the drawing step interprets them. An output
// without a variable gives an empty text, unless the item is marked as unbound. Selection,
// position and colour play no part here.
std::string DiagramItemText(const DiagramTextRec& t, const DiagramTextContext& ctx, const DiagramVarFn& vars,
                            const DiagramValueFn& values) {
  const auto type = static_cast<DiagTextType>(t.TextType);
  const bool run = !ctx.draw.editMode;
  if (type == DiagTextType::outputvar) {
    const DiagramVarView v = vars(t.VarNo);
    if (!v.exists) return ItemUnbound(t) ? t.VarName + " = " + kUnboundInputText : std::string();
    // A variable the equations no longer have: its last value is no result.
    if (v.gone) return v.name + " = " + kUnboundInputText;
    OutputItemState s;
    // Before the first solve the values are the document's, which no
    // calculation of this session gave: the item shows none.
    if (v.noResultYet) return OutputItemText(s, v.format, ctx.formattedNames);
    s.hasValueOrHold = v.hasValueOrHold;
    s.inUse = v.inUse;
    s.solutionCurrent = ctx.solutionCurrent || v.directCurrent;
    s.value = v.value;
    s.hold = v.hold;
    s.name = v.name;
    s.units = v.units;
    s.withUnits = t.WithUnits;
    s.showVar = t.ShowVar;
    const auto fmt = v.format ? v.format : [](double x) { return FormatNumber(x, DecForm{}); };
    return OutputItemText(s, fmt, ctx.formattedNames);
  }
  if (type == DiagTextType::inputvar) {
    const DiagramVarView v = vars(t.VarNo);
    // The chosen entry is drawn apart from this text. Without a name the result is one blank and
    // not an empty text, because the drawing step passes over empty text and would leave out the
    // drop-down's frame with it.
    if (t.DropDown) return t.ShowVar && v.exists ? v.name + "= " : " ";
    std::string s = v.inputText ? *v.inputText : t.theText;
    if (t.Slider && v.exists && v.value && v.format) s = v.format(*v.value);
    if (t.WithUnits && !v.units.empty()) s += "  [" + FormatUnitsCode(v.units, ctx.formattedNames) + "]";
    if (t.ShowVar && v.exists) s = v.name + " = " + s;
    return s;
  }
  std::string s = t.theText;
  // In run mode a label with both a left-position variable and a valued VarNo shows a string
  // variable's text: the rounded value is the index of the string. If the variable is stale or not
  // in use, the stored text stays.
  if (run && t.VarNo_Left > 0 && Counts(t.VarNo, values)) {
    const DiagramVarView v = vars(t.VarNo);
    // A string result that does not stand is not shown as the item's text.
    if (v.exists && v.inUse && !v.stale)
      if (const auto k = RoundedValue(values(t.VarNo))) s = StringByIndex(*k);
  }
  return s;
}

// Returns false when the item was passed over, and in that case leaves its record untouched.
// Otherwise it works on a copy of the rectangle, moves and measures it, draws, and then writes the
// result back to the item.
bool DrawDiagramTextItem(PlotCanvas& c, const DiagramModel& m, DiagramTextRec& t, const DiagramTextContext& ctx,
                         const DiagramVarFn& vars, const DiagramValueFn& values, CanvasRect* extent) {
  if (t.theText == "new text") return false;
  const bool run = !ctx.draw.editMode;
  if (run && TextItemHidden(m, t)) return false;
  const auto type = static_cast<DiagTextType>(t.TextType);
  if (type == DiagTextType::outputvar && !vars(t.VarNo).exists && !ItemUnbound(t)) return false;
  const double scale = ctx.draw.outputScale;

  // The rectangle, moved by its position variables in run mode.
  CanvasRect r{t.theRect.Left, t.theRect.Top, t.theRect.Right, t.theRect.Bottom};
  if (run) {
    if (const auto left = Counts(t.VarNo_Left, values) ? RoundedValue(values(t.VarNo_Left)) : std::nullopt) {
      // The width is kept when the left edge moves: 10 to 60 with a value of 100 becomes 100 to
      // 150. An unmeasured edge keeps its marker, so that the sizing step below still replaces it.
      if (r.right != kUnmeasuredEdge) r.right = *left + (r.right - r.left);
      r.left = *left;
    }
    if (const auto top = Counts(t.VarNo_Top, values) ? RoundedValue(values(t.VarNo_Top)) : std::nullopt) {
      if (r.bottom != kUnmeasuredEdge) r.bottom = *top + (r.bottom - r.top);
      r.top = *top;
    }
  }
  // Cleared on each drawing, so a name that is no longer shown leaves no offset in front of the
  // value.
  t.VarNameWidth = 0;

  uint32_t colour = StoredToRGB(t.TextColor);
  if (run && Counts(t.ColorVarNo, values))
    if (const auto v = RoundedValue(values(t.ColorVarNo))) colour = StoredToRGB(static_cast<uint32_t>(*v));
  CanvasFont font;
  font.fontIndex = t.FontNo;
  font.size = t.SizeNo > 0 ? t.SizeNo : 10;
  font.scale = scale;
  font.style = t.StyleNo;
  // An item whose variable is gone, or that the equations no longer have.
  const bool gone = ItemUnbound(t) || (type == DiagTextType::outputvar && vars(t.VarNo).gone);
  font.rgb = gone ? kGrey : colour;
  const bool vertical = t.Orientation != static_cast<uint8_t>(OrientationType::Horizontal);
  if (t.Orientation == static_cast<uint8_t>(OrientationType::Vertical)) font.angle = 90;
  else if (t.Orientation == static_cast<uint8_t>(OrientationType::Inclined)) font.angle = t.Angle;
  // All measuring below depends on this font, so it has to be set before any width is taken.
  c.SetFont(font);

  std::string s = DiagramItemText(t, ctx, vars, values);
  const DiagramVarView var = type == DiagTextType::justtext ? DiagramVarView{} : vars(t.VarNo);
  const bool input = type == DiagTextType::inputvar;
  const bool dropDown = input && t.DropDown.has_value();
  int valueWidth = 0;
  if (input && !dropDown) {
    std::string value = var.inputText ? *var.inputText : t.theText;
    if (t.Slider && var.value && var.format) value = var.format(*var.value);
    // This width sets the frame around the value later, so it leaves out the name and the units.
    valueWidth = c.TextWidth(var.isString ? value : PrintedGreyText(value));
    t.UnitsWidth = 0;
    if (t.WithUnits && !var.units.empty())
      t.UnitsWidth = static_cast<int16_t>(c.TextWidth("  [" + FormatUnitsCode(var.units, ctx.formattedNames) + "]"));
    if (t.ShowVar && var.exists) {
      std::string name = var.name;
      bool greek = false;
      if (ctx.formattedNames) GreekName(name, 255, greek);
      t.VarNameWidth = static_cast<int16_t>(c.TextWidth(name + " = "));
    }
  }
  // The chosen entry of a drop-down, drawn in a frame after the name.
  std::string entry;
  int shownEntry = dropDown ? t.DropDownIndex : -1;
  // A printed form shows the entry the calculation used: the equations may
  // have given the variable another of the list's entries than the one the
  // control shows (a run that did not take the Diagram's inputs).
  if (dropDown && ctx.draw.printing && ctx.solutionCurrent && var.isString && var.value && !var.stale) {
    const std::string used = StringByIndex(static_cast<int>(std::lround(*var.value)));
    for (size_t k = 0; k < t.DropDown->Items.size(); ++k) {
      const std::string& item = t.DropDown->Items[k];
      // An entry may carry a part after "//" that is not shown, so the used string may match
      // either the whole entry or the part before the mark. The first match wins.
      if (item == used || item.substr(0, item.find("//")) == used) {
        shownEntry = static_cast<int>(k);
        break;
      }
    }
  }
  // An index of -1 or one beyond the list leaves the entry empty, and the frame is then drawn
  // without text.
  if (dropDown && shownEntry >= 0 && static_cast<size_t>(shownEntry) < t.DropDown->Items.size()) {
    entry = t.DropDown->Items[static_cast<size_t>(shownEntry)];
    if (const size_t cut = entry.find("//"); cut != std::string::npos) entry.erase(cut);
  }
  const int pad = RoundI(6 * scale);
  // A drop-down is as wide as its widest entry and the arrow, as its control
  // on the screen, and at least as high as the control.
  int entryWidth = 0;
  if (dropDown) {
    entryWidth = std::max(t.DropDownWidth, c.TextWidth(entry) + 2 * pad);
    for (std::string e : t.DropDown->Items) {
      if (const size_t cut = e.find("//"); cut != std::string::npos) e.erase(cut);
      entryWidth = std::max(entryWidth, c.TextWidth(e) + RoundI(28 * scale));
    }
    entryWidth = std::max(entryWidth, RoundI(kDropDownMinWidth * scale));
  }

  // Size.
  int w = std::max(5, c.TextWidth(PrintedGreyText(s)));
  int h = c.TextHeight("Hg");
  // Upright text takes its width from the font height and its height from the text length.
  // Inclined text keeps the unturned size.
  if (vertical && t.Orientation == static_cast<uint8_t>(OrientationType::Vertical)) std::swap(w, h);
  if (input) r.right = r.left + w + entryWidth;
  // An edge above 9998 counts as not yet measured and is replaced by the text size plus 2.
  if (r.right > 9998) r.right = r.left + w + 2 + entryWidth;
  if (r.bottom > 9998) r.bottom = r.top + h + 2;
  // The background goes down before any text, or it would cover it. A drop-down fills its own
  // frame instead.
  if (t.Opaque && !dropDown) c.FillRect(r, StoredToRGB(t.FillColor));

  if (ctx.formattedNames) s = IndexAsSubscript(s);
  // A leading Greek letter name draws in the Symbol font.
  int prefix = 0;
  bool greek = false;
  std::string nameCode;
  if (ctx.formattedNames && !dropDown && !var.isString) {
    // The name ends at the first "=" or "_". If one is missing, find gives the largest size value,
    // so min picks the other, and both missing means the whole text is the name.
    const size_t cut = std::min(s.find('='), s.find('_'));
    std::string name = s.substr(0, cut == std::string::npos ? s.size() : cut);
    const size_t trailing = name.find_last_not_of(' ');
    const std::string blanks = trailing == std::string::npos ? std::string() : name.substr(trailing + 1);
    name = trailing == std::string::npos ? std::string() : name.substr(0, trailing + 1);
    nameCode = name;
    if (!name.empty()) GreekName(nameCode, 255, greek);
    if (greek) {
      // What follows "_@" in the converted name belongs to the normal font, so just the part
      // before it is drawn as Symbol.
      const size_t mark = nameCode.find("_@");
      const std::string head = mark == std::string::npos ? nameCode : nameCode.substr(0, mark);
      std::string rest = mark == std::string::npos ? std::string() : nameCode.substr(mark + 2);
      CanvasFont sym = font;
      sym.fontIndex = kSymbolFont;
      c.SetFont(sym);
      if (!vertical) c.Text(r.left, r.top, head, false);
      prefix = c.TextWidth(head);
      c.SetFont(font);
      // The name is cut from the text because its Greek part is handled above. For "beta = 3" the
      // name takes 4 characters and the blanks 1, which leaves "= 3" behind the blank put back
      // here.
      s = rest + blanks + s.substr(name.size() + blanks.size());
    }
  }
  const bool grey = s.find(kGreyToggle) != std::string::npos;
  // String values do not take this path, so an underscore in one is shown as typed.
  const bool markup = !dropDown && !var.isString && ctx.formattedNames && HasMarkup(s, greek);
  if (markup) {
    ConvertNameSuffixCodes(s);
    PrimeSuffixToQuotes(s, -1);
  }

  // Grey text without codes also goes through the markup walk, with formatting off, because that
  // walk reads the toggles and changes the colour.
  if (!vertical && (markup || grey)) {
    const MarkupResult res = DrawDiagramMarkup(c, r.left + prefix, r.top, s, font, markup, ctx.draw.printing, scale);
    r.right = std::max(res.right, r.left + 5);
    // An input's frame and edit box start where its value is drawn.
    if (res.varNameWidth > 0 && (!input || (t.ShowVar && var.exists)))
      t.VarNameWidth = static_cast<int16_t>(res.varNameWidth + prefix);
  } else if (!s.empty()) {
    const std::string& shown = s;
    if (!vertical) {
      c.Text(r.left + prefix, r.top, shown, false);
      r.right = r.left + prefix + c.TextWidth(shown);
      if (input && !dropDown && t.ShowVar && var.exists)
        if (const size_t eq = shown.find('='); eq != std::string::npos)
          t.VarNameWidth = static_cast<int16_t>(prefix + c.TextWidth(shown.substr(0, eq + 2)));
      if (ctx.draw.printing && s == " ") r.right = r.left + RoundI(9 * scale);
      r.bottom = r.top + c.TextHeight(shown);
      if (dropDown) {
        // The frame where the control lies on the screen: after the name,
        // from the item's top, its height the control's.
        const int fx = r.right + RoundI(2 * scale);
        // The frame grows with the font but does not get lower than the control; the entry is then
        // centred in that height.
        const int fh = std::max(h + RoundI(4 * scale), RoundI(kDropDownHeight * scale));
        const CanvasRect frame{fx, r.top, fx + entryWidth, r.top + fh};
        // When real controls lie over the drawing, the frame and entry are not painted, but the
        // name width and rectangle below are still updated.
        if (!ctx.liveControls) {
          c.FillRect(frame, StoredToRGB(t.FillColor));
          c.Text(fx + pad / 2, r.top + (fh - h) / 2, entry, false);
          CanvasPen black;
          c.SetPen(black);
          c.SetBrush({BrushKind::Clear, 0});
          c.Rectangle(frame);
        }
        t.VarNameWidth = static_cast<int16_t>(fx - r.left);
        r.right = frame.right;
        r.bottom = frame.bottom;
      }
    } else {
      // Vertical and inclined text turns about the item's corner.
      const int tw = c.TextWidth(shown);
      const int th = c.TextHeight(shown);
      if (t.Orientation == static_cast<uint8_t>(OrientationType::Vertical)) {
        c.Text(r.left, r.bottom - prefix, shown, false);
        // Upright text runs upwards from the bottom edge, so the bottom stays fixed and the top
        // follows from the text length.
        r.top = r.bottom - prefix - tw;
        r.right = r.left + th;
      } else {
        c.Text(r.left, r.top, shown, false);
      }
    }
  }

  // The frame around an input's value.
  if (input && !dropDown && !t.Slider) {
    const int g = RoundI(3 * scale);
    const int fl = r.left + t.VarNameWidth;
    CanvasPen black;
    c.SetPen(black);
    c.SetBrush({BrushKind::Clear, 0});
    // At scale 1 the frame stands 3 pixels off the value at the sides and 1 above and below. An
    // empty value still gets a frame 5 wide plus the margins.
    c.Rectangle({fl - g, r.top - g / 2, fl + std::max(valueWidth, 5) + g, r.top + h + g / 2});
  }
  // The stored rectangle is tested, not the one just measured. An item drawn for the first time
  // therefore gets its box at the next drawing, once its size has been stored.
  if (t.Box && t.theRect.Right != kUnmeasuredEdge && t.theRect.Bottom != kUnmeasuredEdge) {
    const int g = RoundI(2 * scale);
    CanvasPen pen;
    pen.rgb = colour;
    c.SetPen(pen);
    c.SetBrush({BrushKind::Clear, 0});
    c.Rectangle({r.left - g, r.top - g, r.right + g, r.bottom + g});
  }
  // Printing and clipboard drawings leave the extent as it is, so it follows just the screen
  // layout.
  if (extent && !ctx.draw.printing && !ctx.draw.toClip) {
    extent->left = std::min(extent->left, r.left);
    extent->top = std::min(extent->top, r.top);
    extent->right = std::max(extent->right, r.right);
    extent->bottom = std::max(extent->bottom, r.bottom);
  }
  // Edit mode keeps the drawn rectangle; run mode only its size, so that
  // position variables never move the stored place.
  if (!run) {
    t.theRect = {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                 static_cast<int16_t>(r.bottom)};
  } else {
    // An item stored at 10 and drawn from 100 to 150 gets a right edge of 60: the new width at the
    // old place.
    t.theRect.Right = static_cast<int16_t>(t.theRect.Left + (r.right - r.left));
    t.theRect.Bottom = static_cast<int16_t>(t.theRect.Top + (r.bottom - r.top));
  }
  return true;
}

// Items are drawn in list order, so a later one covers an earlier one. An item that was passed
// over gets no selection frame either.
void DrawDiagramTextItems(PlotCanvas& c, DiagramModel& m, int windowNo, const DiagramTextContext& ctx,
                          const DiagramVarFn& vars, const DiagramValueFn& values, CanvasRect* extent) {
  for (DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != windowNo) continue;
    if (!DrawDiagramTextItem(c, m, t, ctx, vars, values, extent)) continue;
    if (!t.Selected || ctx.draw.printing || ctx.draw.toClip || t.Slider) continue;
    CanvasPen pen;
    pen.kind = PenKind::Dot;
    // A selected member of a group is framed in green, and an item on its own in red.
    pen.rgb = t.inGroup >= 0 ? 0x008000 : 0xFF0000;
    c.SetPen(pen);
    c.SetBrush({BrushKind::Clear, 0});
    c.Rectangle({t.theRect.Left - 2, t.theRect.Top - 2, t.theRect.Right + 2, t.theRect.Bottom + 2});
  }
}

}  // namespace zor
