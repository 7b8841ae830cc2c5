// The page layout of the Solution window: the top lines, the variable listing
// of the selected tab in columns, the routine, subprogram, module, key and
// uncertainty sections and the notes, as a display list.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/display_style.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/formatted_names.h"
#include "core/greek_names.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/uncertainty_amount.h"
#include "core/warning_list.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "solver/solver_state.h"
#include "units/check/unitcheck.h"
#include "units/unitexpr.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// Colours are written 0xRRGGBB, so kRed has its byte on top and kBlue at the bottom.
constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x008000,
                   kGrey = 0x808080, kPurple = 0x800080, kAltUnitsColor = 0x723838;

// std::lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(double x) { return static_cast<int>(std::lround(x)); }

// The empty test must come first, since back() on an empty string is undefined.
bool IsArrayElementName(const std::string& name) { return !name.empty() && name.back() == ']'; }

// Checks the equations still marked unchecked and counts those with problems.
int CountUnitProblems(std::vector<std::unique_ptr<EquationRec>>& eqns, int routineNo, bool dropModuleCalls) {
  // Held until the function returns, so all CheckUnits calls of the loop run within one pass
  // scope.
  const UnitCheckPassScope pass;
  // CheckUnits reports through the global error state and message text. Both are put back at the
  // end, with the placeholders, so that drawing the page does not alter an error raised elsewhere.
  const int savedError = ErrorState;
  const std::string savedText = StoredMessageText;
  std::string savedPh[5];
  for (int k = 0; k < 5; ++k) savedPh[k] = Placeholder[k];
  int n = 0;
  for (auto& e : eqns) {
    if (!e) continue;
    // -9 marks an equation as not checked yet. The result replaces it in the record, so laying the
    // page out again counts from the stored value and does not check the equation a second time.
    if (e->UnitsOK == -9) {
      // Cleared for each equation; otherwise the error of one equation would be taken for a
      // problem in the next.
      ErrorState = 0;
      CheckUnits(e.get(), 0, routineNo, false);
      // A positive error code is kept as the problem; zero and negative codes are both stored as
      // 0, meaning no problem.
      e->UnitsOK = static_cast<int16_t>(ErrorState > 0 ? ErrorState : 0);
    }
    // This changes the stored result and not just the count: an equation containing '@' stays at 0
    // for later calls too, even those with dropModuleCalls false, until its UnitsOK is set anew.
    if (e->UnitsOK > 0 && dropModuleCalls && e->PEqn.find('@') != std::string::npos) e->UnitsOK = 0;
    if (e->UnitsOK > 0) ++n;
  }
  ErrorState = savedError;
  StoredMessageText = savedText;
  for (int k = 0; k < 5; ++k) Placeholder[k] = savedPh[k];
  return n;
}

// The time comes in milliseconds and is shown in seconds, so 1500 is passed on as 1.5. Counts of 0
// and 1 take the singular "call", 2 and more take "calls".
std::string CallCountText(int calls, double ms) {
  return " (" + std::to_string(calls) + " call" + (calls < 2 ? ", " : "s, ") +
         FixedNotation(ms / 1000.0, 2) + " sec)";
}

}  // namespace

// ---- The state of one page being laid out ----

struct SolutionWindowModel::Page {
  // The model and the options are held by reference, and so is the text measure the options point
  // to. All three must outlive the Page, and opts.measure must not be null.
  SolutionWindowModel& w;
  const PageOptions& o;
  const TextMeasure& m;
  bool printing, copying;
  // colUnit, textH and lineH are pixels. leftCol counts character columns of colUnit pixels, while
  // leftMargin is in pixels and is added on top.
  int colUnit, textH, lineH, selH, leftCol, leftMargin, top;
  double pr;
  int line = -1;
  DisplayList dl;
  // The y and the pixel width of the text last written by WriteStr or WriteAt. The notes build
  // their click boxes from them, so a box must be computed before anything else is written.
  int YW = 0, SWidth = 0;
  std::string tabName;
  int tabObject = 0;
  bool keyTab = false;
  // Set by the listing when it skips array elements; the notes read it to tell the user where
  // those went.
  bool arraysLeftOut = false;
  bool hasAutoSetUnits = false;
  // Holds at most six names, each followed by two blanks; autoSetCount keeps the limit.
  std::string autoSetNames;
  int autoSetCount = 0;
  // Width of the header lines in characters; Layout multiplies it by colUnit to get pixels.
  int pageWidthCols = 0;
  int maxListWidth = 0;  // pixels: columns x pitch of the widest listing
  bool invalidate = false;
  bool allDoneFlag = false;
  bool writeRects = true;  // only the screen page records where variables are

  Page(SolutionWindowModel& model, const PageOptions& opts)
      : w(model), o(opts), m(*opts.measure),
        printing(opts.target == PageTarget::Print), copying(opts.target == PageTarget::Copy) {
    writeRects = opts.target == PageTarget::Screen;
    // A measure that answers 0 is raised to 1, because colUnit is a divisor throughout the layout.
    colUnit = std::max(1, m.CharWidth());
    textH = std::max(1, m.TextHeight());
    // Device pixels per layout pixel: small offsets such as the 2 pixels above an item are
    // multiplied by it, so they keep their size on a finer printer.
    pr = printing ? opts.scale : 1.0;
    if (printing && opts.lineHeight > 0) {
      lineH = opts.lineHeight;
      // The item rectangle is 2 scaled pixels lower than the line, then grows by a third for
      // superscripts. With lineH 60 and pr 3 it is 54, or 72 with superscripts.
      selH = lineH - Round(2 * pr);
      if (w.hasSuperscripts_) selH = selH * 4 / 3;
    } else {
      // A text height of 15 gives lines of 17, or 20 with superscripts. Printing without a given
      // line height comes here too.
      lineH = w.hasSuperscripts_ ? textH * 4 / 3 : textH + 2;
      selH = lineH;
    }
    // Print pages are set in by the margin in pixels, the other targets by two character columns.
    leftCol = printing ? 0 : 2;
    leftMargin = printing ? opts.leftMargin : 0;
    top = opts.topMargin;
    dl.lineHeight = lineH;
    dl.columnUnit = colUnit;
    dl.topMargin = top;
  }

  int Y(int l) const { return l * lineH + top; }
  int Y() const { return Y(line); }
  // Only moves the position. It is called for lines outside the visible part as well, since the
  // page height and the y of everything below depend on the count.
  void NewLine() { ++line; }
  // Callers advance the line first and then ask this, so hidden lines take up room without
  // producing drawing operations. One extra line above the visible top is accepted, because a line
  // starting there can still reach into view.
  bool Visible() const {
    if (printing || copying) return true;
    // Computed in 64 bits so that subtracting lineH from an extreme visibleTop cannot overflow.
    const int64_t y = Y();
    return y >= static_cast<int64_t>(o.visibleTop) - lineH && o.visibleBottom >= y;
  }
  // With colour switched off, everything that passes through here turns black.
  uint32_t Color(uint32_t c) const { return o.color ? c : kBlack; }

  void Text(int x, int y, int font, uint32_t color, const std::string& text) {
    // An empty text adds no operation, so callers need not test for it.
    if (text.empty()) return;
    DisplayOp op;
    op.kind = DisplayOp::Text;
    op.x = x;
    op.y = y;
    op.font = font;
    op.color = Color(color);
    op.text = text;
    op.line = line;
    dl.ops.push_back(std::move(op));
  }
  void Shape(DisplayOp::Kind kind, PageRect r, uint32_t color = kBlack) {
    DisplayOp op;
    op.kind = kind;
    op.rect = r;
    // A fill keeps the colour it is given. Passed through Color() it would turn black on a page
    // without colour and cover the text on it.
    op.color = kind == DisplayOp::Fill ? color : Color(color);
    op.line = line;
    dl.ops.push_back(std::move(op));
  }
  void LineOp(int x1, int y1, int x2, int y2, uint32_t color = kBlack) {
    DisplayOp op;
    op.kind = DisplayOp::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = Color(color);
    op.line = line;
    dl.ops.push_back(std::move(op));
  }

  // The font and colour of a look code.
  static int LookFont(int look) {
    switch (look) {
      case 5: case 7: return kFontSymbol;
      case 6: case 33: return kFontBold;
      default: return kFontNormal;
    }
  }
  static uint32_t LookColor(int look) {
    // Codes 5, 6 and 7 differ from the default in their font and are drawn black. Code 33 is
    // listed in both functions: bold there and blue here.
    switch (look) {
      case 2: return kRed;
      case 3: case 33: return kBlue;
      case 4: return kGreen;
      case 8: return kGrey;
      case 9: return kPurple;
      case 11: return kAltUnitsColor;
      default: return kBlack;
    }
  }
  // Draws text at column x (pixel x for look 11) of the current line; answers
  // the pixel x after it (less the print margin).
  int WriteStr(int x, int look, int fc, const std::string& text, int fontOverride = -1) {
    // The default of -1 leaves the font to the look code; 0 and above choose a font directly.
    const int font = fontOverride >= 0 ? fontOverride : LookFont(look);
    uint32_t color = LookColor(look);
    // A positive colour index wins over the colour of the look; 0 means the look decides.
    if (fc > 0) color = FGColorByIndex(fc);
    // Column 2 with a colUnit of 8 starts at pixel 16 plus the margin. Look 11 takes pixels
    // because text in alternative units follows directly on other text and need not start on a
    // column.
    const int px = (look == 11 ? x : x * colUnit) + leftMargin;
    YW = Y();
    SWidth = m.TextWidth(font, text);
    Text(px, YW, font, color, text);
    // The margin is taken off again, so the answer can go straight into WriteAt, DrawUnits or a
    // look 11 call, which add it themselves.
    return px + SWidth - leftMargin;
  }

  // Text at pixel x (less the print margin) of the current line; answers the
  // pixel x after it.
  int WriteAt(int x, int font, uint32_t color, const std::string& text) {
    YW = Y();
    SWidth = m.TextWidth(font, text);
    Text(x + leftMargin, YW, font, color, text);
    return x + SWidth;
  }

  // A name typeset at column col; answers the pixel width drawn.
  int DrawName(int col, const std::string& name, int look, int fc) {
    NameLayoutParams np{lineH, w.hasSuperscripts_, FormatInfo().ShowSubscripts, pr, printing};
    // The pieces and accents come back with offsets from the start of the name, so they are placed
    // by adding x0 and y.
    const TypesetText t = TypesetName(name, m, np);
    const int x0 = col * colUnit + leftMargin;
    const int y = Y();
    uint32_t color = LookColor(look);
    if (fc > 0) color = FGColorByIndex(fc);
    for (const auto& piece : t.pieces) {
      // kLookFont marks a piece that follows the look of the item, for example bold; other pieces
      // name their own font.
      const int font = piece.font == kLookFont ? LookFont(look) : piece.font;
      Text(x0 + piece.dx, y + piece.dy, font, color, piece.text);
    }
    for (const auto& a : t.accents) {
      DisplayOp op;
      op.line = line;
      op.color = Color(color);
      switch (a.kind) {
        case AccentKind::Bar:
        case AccentKind::Hat:
          op.kind = a.kind == AccentKind::Bar ? DisplayOp::BarAccent : DisplayOp::HatAccent;
          op.x = x0;
          op.y = y;
          // For a bar or hat, x2 carries the width of the accent and not an end coordinate. The
          // base text and its font go along for whoever draws the operation.
          op.x2 = a.width;
          op.text = a.base;
          op.font = a.baseFont == kLookFont ? LookFont(look) : a.baseFont;
          dl.ops.push_back(op);
          break;
        case AccentKind::Tilde:
          Text(x0, y + a.dy, kFontNormal, color, "~");
          break;
        case AccentKind::Dot:
        case AccentKind::DoubleDot: {
          op.kind = DisplayOp::Dot;
          op.x = x0 + a.dx;
          op.y = y;
          // For a dot, x2 carries the radius. Dots are black whatever the colour of the name.
          op.x2 = a.radius;
          op.color = kBlack;
          dl.ops.push_back(op);
          // push_back has stored a copy, so the same operation can be moved on for the second dot.
          // With radius 2 and pr 1 it lies 6 pixels to the right of the first.
          if (a.kind == AccentKind::DoubleDot) {
            op.x += 2 * a.radius + 2 * Round(pr);
            dl.ops.push_back(op);
          }
          break;
        }
        case AccentKind::None:
          break;
      }
    }
    return t.width;
  }

  // Units in brackets at column col (formatted or plain); answers the pixel
  // x after them (less the print margin). Empty units leave x as it is.
  int DrawUnits(int col, const std::string& bracketed, bool isAlt, bool isAuto, int xPixels = -1) {
    // A non-negative xPixels replaces the column, which lets units follow text that ended between
    // two columns.
    const int x0 = (xPixels >= 0 ? xPixels : col * colUnit) + leftMargin;
    if (bracketed.empty()) return x0 - leftMargin;
    // Alternative units take their own colour even when isAuto is set as well.
    const uint32_t color = isAlt ? kAltUnitsColor : isAuto ? kPurple : kBlue;
    if (!FormatInfo().ShowSubscripts) {
      Text(x0, Y(), kFontNormal, color, bracketed);
      return x0 + m.TextWidth(kFontNormal, bracketed) - leftMargin;
    }
    const TypesetText t = TypesetUnits(bracketed, m, pr);
    for (const auto& piece : t.pieces) Text(x0 + piece.dx, Y() + piece.dy, piece.font, color, piece.text);
    return x0 + t.width - leftMargin;
  }

  PageRect ItemRect(int startCol, int reachedCol, int extraWidth) const {
    PageRect r;
    // The rectangle extends 3 pixels past the item on both sides. From column 2 to 10 with colUnit
    // 8, extraWidth 20 and no margin, the item covers 16 to 100 and the rectangle 13 to 103.
    r.left = startCol * colUnit + leftMargin - 3;
    r.right = r.left + (reachedCol - startCol) * colUnit + extraWidth + 6;
    r.top = Y() - Round(2 * pr);
    r.bottom = r.top + selH;
    // With superscripts the whole rectangle moves up by one scaled pixel; its height stays selH.
    if (w.hasSuperscripts_) {
      r.top -= Round(pr);
      r.bottom -= Round(pr);
    }
    return r;
  }

  // The rectangle is passed by reference because bold widens it, from 90 pixels to 100 for
  // instance. The caller uses the widened one for hits and selection.
  void Hilite(PageRect& r, int hilite) {
    if (hilite == kHiliteUnderline) LineOp(r.left, r.bottom - 2, r.right, r.bottom - 2);
    if (hilite == kHiliteBold) r.right = r.left + (r.right - r.left) * 10 / 9;
    if (hilite == kHiliteBox) Shape(DisplayOp::Frame, r);
  }

  // Draws ops made by draw() over a background fill of the rectangle it sets.
  template <class F>
  PageRect WithBackground(int background, F draw) {
    // The rectangle is known only after the item has been laid out, yet the fill has to lie under
    // it. So the position is remembered, the item drawn, and the fill inserted there: if the item
    // became operations 10 to 12, the fill becomes 10 and the item moves to 11 to 13.
    const size_t first = dl.ops.size();
    PageRect r = draw();
    if (background != 0 && background != kNoBackground) {
      DisplayOp fill;
      fill.kind = DisplayOp::Fill;
      fill.rect = r;
      // Without colour the background is white, so black text stays readable on it.
      fill.color = o.color ? BGColorByIndex(background) : 0xFFFFFF;
      fill.line = line;
      dl.ops.insert(dl.ops.begin() + static_cast<std::ptrdiff_t>(first), fill);
    }
    return r;
  }

  // Comment of a key variable at column col: split at "|", each part
  // word-wrapped at the right edge; answers after its last line.
  void KeyComment(int col, const std::string& comment) {
    // Without a comment neither a line nor the underline is added.
    if (comment.empty()) return;
    const int font = FormatInfo().KeyVarStyleNo == 1 ? kFontItalic
                     : FormatInfo().KeyVarStyleNo == 2 ? kFontBold
                                                        : kFontNormal;
    const uint32_t color = FormatInfo().KeyVarColorNo > 0 ? ColorRGBByIndex(FormatInfo().KeyVarColorNo) : kGrey;
    const int x0 = col * colUnit + leftMargin;
    // A clipRight of INT_MAX means there is no clipping edge, and the page width in columns serves
    // instead. 32 pixels stay free at the right.
    const int right = (o.clipRight == INT_MAX ? (o.widthColumns * colUnit) : o.clipRight) - 32 - leftMargin;
    // At least one column is kept, so a comment that starts beyond the right edge still has a
    // positive width to wrap to.
    const int room = std::max(colUnit, right - x0);
    size_t start = 0;
    bool firstLine = true;
    while (true) {
      const size_t bar = comment.find('|', start);
      std::string part = comment.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      // Word wrap: the longest leading part ending before a blank that fits.
      while (true) {
        // The first piece stays on the line of the variable; each later piece, whether from
        // wrapping or from a "|", opens a new one. The text "a||b" takes three lines, the middle
        // one blank.
        if (!firstLine) NewLine();
        firstLine = false;
        std::string piece = part;
        // If "red green blue" is too wide but "red green" fits, the piece is "red green" and
        // "blue" is left for the next round. When not even the first word fits, cut stays npos and
        // the whole part is drawn unbroken, which also ends the loop.
        if (m.TextWidth(font, part) >= room) {
          size_t cut = std::string::npos;
          for (size_t p = part.find(' '); p != std::string::npos; p = part.find(' ', p + 1)) {
            if (m.TextWidth(font, part.substr(0, p)) < room) cut = p;
            else break;
          }
          if (cut != std::string::npos) piece = part.substr(0, cut);
        }
        if (Visible()) Text(x0, Y(), font, color, piece);
        part = part.substr(std::min(piece.size(), part.size()));
        const size_t nb = part.find_first_not_of(' ');
        // Blanks at the break are dropped so that the next line starts with a word; a rest made up
        // of blanks counts as finished.
        part = nb == std::string::npos ? std::string() : part.substr(nb);
        if (part.empty()) break;
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    if (w.underlineKeyComments) {
      // The underline follows the last line of the comment, at nine tenths of its height: 18
      // pixels down in a line of 20.
      const int y = Y() + lineH * 9 / 10;
      LineOp(x0, y, right, y, color);
    }
  }
};

// ---- Value texts ----

namespace {

std::string UncertaintyTextOf(const BlockRec& main, int v, bool shown) {
  if (!shown) return {};
  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  // Variable numbers start at 1; a number outside the block gives an empty text, and so does a
  // string variable.
  if (u == nullptr || v < 1 || v > main.NVars()) return {};
  const VariableRec& var = main.Var(v);
  if (var.isStringVar) return {};
  double unc = var.Uncertainty;
  // A measured variable may take its uncertainty from another variable. The value of that variable
  // then replaces the stored Uncertainty. The lists run in parallel by k, and the second may be
  // shorter.
  for (size_t k = 0; k < u->measured.size(); ++k)
    if (u->measured[k] == v && k < u->uncertaintyVariable.size() && u->uncertaintyVariable[k] > 0 &&
        u->uncertaintyVariable[k] <= main.NVars())
      unc = main.Var(u->uncertaintyVariable[k]).Value;
  unc = UncertaintyAmount(unc, var.RelativeUC, var.Value);
  std::string text = "\u00B1" + FormatNumber(unc, var.DisplayF);
  const bool calculated = std::find(u->calculated.begin(), u->calculated.end(), v) != u->calculated.end();
  const TableRunView run = AnalysisResults().TableRun();
  // The integral's uncertainty is added on the last run of the table only, for calculated
  // variables, and only when there is a result for v.
  if (u->overTableRuns && u->integralComputed && calculated && run.run > 0 && run.run == run.lastRun &&
      FormatInfo().ShowSum) {
    if (auto sum = AnalysisResults().IntegralUncertainty(v))
      text += " (\u00B1" + FormatNumber(*sum, var.DisplayF) + " for integral)";
  }
  return text;
}

}  // namespace

// ---- The variable listing ----

void SolutionWindowModel::ListBlockVariables(Page& pg, BlockRec& b, int blockIndex, int callNo, bool& listed) {
  BlockRec& main = MainBlock();
  const bool isMain = &b == &main;
  // The work goes in two passes. The first chooses the variables and finds the widest one, which
  // sets the number of columns; the second draws them. The same order serves both.
  const std::vector<int> order = pg.keyTab ? KeyVariableList() : ListingOrder(b);
  // Uncertainties belong to the main block, so in other blocks this stays false and the values are
  // listed plainly.
  const bool uncertainty = showUncertainty_ && isMain && AnalysisResults().Uncertainty() != nullptr;
  const UncertaintyResultsView* u = uncertainty ? AnalysisResults().Uncertainty() : nullptr;
  const bool useArrays = b.UseArrayTable && !showUncertainty_ && blockIndex == 0 && !pg.keyTab;

  // Pass 1: which variables take part, and the widest item.
  std::vector<int> items;
  int widest = 0;
  bool widestAlt = false;
  for (int v : order) {
    // The order list may hold 0 or numbers past the end of the block; these are skipped before
    // Var(v) is called.
    if (v <= 0 || v > b.NVars()) continue;
    VariableRec& var = b.Var(v);
    if (pg.keyTab && var.KeyVarNo == 0) continue;
    // Names starting with '@' belong to one call of a module. They appear only while exactly that
    // block and call are listed, and never in the main listing, where blockIndex is 0. Ordinary
    // names in turn are left out while a call is listed.
    if (!var.Name.empty() && var.Name[0] == '@') {
      int blk = 0, call = 0;
      if (!ShowLocal() || blockIndex == 0 || callNo == 0 || !SplitCallVariableName(var.Name, blk, call) ||
          blk != blockIndex || call != callNo)
        continue;
    } else if (callNo > 0) {
      continue;
    }
    // With uncertainties shown, a variable takes part only if it is among the calculated or the
    // measured ones.
    if (u != nullptr && std::find(u->calculated.begin(), u->calculated.end(), v) == u->calculated.end() &&
        std::find(u->measured.begin(), u->measured.end(), v) == u->measured.end())
      continue;
    if (var.InUse == -9) continue;
    const DisplayStyle st = UnpackDisplayStyle(var.Show);
    // A Show of 0 or a highlight of 0 or less hides the variable.
    if (var.Show == 0 || st.hilite <= 0) continue;
    // Tested after the hiding rules, so hidden array elements alone do not bring up the note about
    // arrays.
    if (useArrays && IsArrayElementName(var.Name)) {
      pg.arraysLeftOut = true;
      continue;
    }
    if (b.doComplex && var.EType != RealImagType::realPart && var.PVarNo > 0) {
      // The partner in use already shows this part of the complex number, so the part gets no item
      // of its own.
      if (var.PVarNo <= b.NVars() && b.Var(var.PVarNo).InUse != 0) continue;
      // The partner is missing or not in use: the link is cut in the record itself, and the
      // variable is listed alone from here on.
      var.PVarNo = 0;
    }
    if (var.AutoSetUnits && FormatInfo().DoAutoSetUnits && !var.isStringVar) {
      pg.hasAutoSetUnits = true;
      // String names ending in '$' are not collected, and six names are enough for the note.
      if (var.Name[0] != '@' && var.Name.back() != '$' && pg.autoSetCount < 6) {
        pg.autoSetNames += var.Name + "  ";
        ++pg.autoSetCount;
      }
    }
    // Measured as it is drawn: a complex number shows both parts under its
    // whole name.
    std::string shown = var.Name + " = " + FormatNumber(var.Value, var.DisplayF);
    if (b.doComplex && !var.isStringVar && var.EType != RealImagType::realOnly) {
      const VariableRec* partner = var.PVarNo > 0 && var.PVarNo <= b.NVars() && b.Var(var.PVarNo).InUse != 0
                                       ? &b.Var(var.PVarNo)
                                       : nullptr;
      std::string name = var.Name;
      // The last two characters tell the parts apart, so "z_r" is shown as "z". Names of one or
      // two characters are kept, as nothing would be left of them.
      if (partner != nullptr && name.size() > 2) name.resize(name.size() - 2);
      shown = name + " = " + ComplexValueText(var, partner, UnpackDisplayStyle(var.Show).complexStyle);
    }
    std::string text = shown + " " + BracketedUnits(var.Units);
    const bool alt = !var.AltUnits.empty() && !uncertainty;
    if (uncertainty) text += UncertaintyTextOf(main, v, true);
    // The unconverted number is used for the width, which avoids a unit conversion for each
    // variable in this pass.
    if (alt) text += "  (" + FormatNumber(var.Value, var.DisplayF) + " " + BracketedUnits(var.AltUnits) + ")";
    const int width = NameDisplayWidth(text, pg.colUnit);
    // widestAlt belongs to the widest item and not to the listing as a whole; it chooses the gap
    // between columns below.
    if (width > widest) {
      widest = width;
      widestAlt = alt;
    }
    items.push_back(v);
  }
  // Tells the caller whether anything was drawn. With no items the line does not move either, and
  // the loop over module calls uses this to find its end.
  listed = !items.empty();
  if (items.empty()) return;

  // The header of a subprogram or module listing.
  if (blockIndex > 0 && blockIndex < static_cast<int>(Blocks().blocks.size())) {
    const BlockRec& hb = *Blocks().blocks[static_cast<size_t>(blockIndex)];
    std::string h = "Local variables in ";
    if (hb.isSubProgram) {
      if (hb.doComplex) h += "(Complex) ";
      h += "Subprogram " + hb.Name + CallCountText(hb.NCalls, hb.AccumulatedTime);
    } else {
      h += "Module " + hb.Name;
    }
    if (callNo > 0) h += "\\" + std::to_string(callNo);
    // The cast matters where char is signed: character 255 would otherwise compare as -1 and never
    // match.
    for (char& c : h)
      if (static_cast<unsigned char>(c) == 255) c = '.';
    pg.NewLine();
    if (pg.Visible()) pg.WriteStr(pg.leftCol, 6, 0, h);
    pg.NewLine();
  }

  // Columns: (widest + 20) div unit, + 10 with alternative units.
  const int colWidth = std::max(1, (widest + Round(pg.pr) * (widestAlt ? 10 : 20)) / pg.colUnit);
  int cols = pg.o.widthColumns / colWidth;
  cols = std::min(cols, static_cast<int>(order.size()));
  int pitch = 1;
  // The item is wider than the page. One column is used, and pitch does not matter because index %
  // 1 is 0.
  if (cols < 1) {
    cols = 1;
  } else {
    pitch = std::max(1, pg.o.widthColumns / cols);
  }
  // The comment of a key variable and the uncertainty text need the rest of the line, so these
  // listings hold one variable per line.
  if (pg.keyTab || uncertainty) {
    cols = 1;
    pitch = std::max(1, pg.o.widthColumns);
  }
  if (cols != lastNCols_ && callNo <= 0) pg.invalidate = true;
  if (callNo <= 0) lastNCols_ = cols;
  pg.maxListWidth = std::max(pg.maxListWidth, pg.colUnit * cols * pitch);

  const int failed = LastSolveReport().failedBlock;
  const int bi = blockIndex;
  int index = 0;
  for (int v : items) {
    VariableRec& var = b.Var(v);
    // Items fill the page row by row: with 3 columns, items 0 to 2 share a line and item 3 opens
    // the next. index also counts items out of view, which keeps the positions independent of
    // scrolling.
    if (index % cols == 0) pg.NewLine();
    const int col = (index % cols) * pitch + pg.leftCol;
    ++index;
    if (!pg.Visible()) continue;
    if (pg.o.selectAll) {
      // A negative Show marks the variable as selected. Taking -abs keeps one that is selected
      // already from being switched back.
      var.Show = static_cast<int16_t>(-std::abs(var.Show));
      lastSelVarNo_ = v;
      lastActiveBlockTag_ = b.Tag;
    }
    const DisplayStyle st = UnpackDisplayStyle(var.Show);
    const int look = st.hilite == kHiliteBold ? 6 : 1;
    int fc = st.textColor;
    // Variables solved in or after the block that failed get colour index 6 in place of their own.
    // If block 4 failed, this holds for DebugBlock 4 and 5 but not 3. Notes() adds the line that
    // explains it.
    if (isMain && failed > 0 && var.DebugBlock >= failed) fc = 6;
    // The same test for a partner as in the first pass; if the two differed, the drawn text would
    // no longer match the measured width.
    const VariableRec* partner = nullptr;
    if (b.doComplex && var.PVarNo > 0 && var.PVarNo <= b.NVars() && b.Var(var.PVarNo).InUse != 0)
      partner = &b.Var(var.PVarNo);

    PageRect r = pg.WithBackground(st.background, [&] {
      std::string name = var.Name;
      // A variable of one call of a module: the header names the call.
      if (callNo > 0 && !name.empty() && name[0] == '@' && name.find('.') != std::string::npos)
        name = name.substr(name.find('.') + 1);
      if (partner != nullptr && name.size() > 2) name.resize(name.size() - 2);
      const int e = pg.DrawName(col, name, look, fc);
      // Converts the pixel width of the name to whole columns, rounding up but forgiving one
      // pixel. With colUnit 8, 17 pixels count as 2 columns and 18 as 3.
      int c = col + (pg.colUnit + e - 2) / pg.colUnit;
      std::string value;
      if (var.isStringVar) {
        // A string variable stores the index of its text in Value, as a floating number that has
        // to be rounded.
        value = "'" + StringByIndex(static_cast<int>(std::lround(var.Value))) + "'";
      } else if (b.doComplex && (partner != nullptr || var.EType != RealImagType::realOnly) &&
                 var.EType != RealImagType::realOnly) {
        value = ComplexValueText(var, partner, st.complexStyle);
      } else {
        value = FormatNumber(var.Value, var.DisplayF) + UncertaintyTextOf(main, v, uncertainty);
      }
      const std::string item = " = " + value + " ";
      // In the formatted value '<' separates magnitude and angle. It is replaced by the angle
      // sign, which needs the symbol font, so the value is drawn in three pieces, each starting
      // where the one before ended.
      const size_t angle = value.find('<');
      if (b.doComplex && st.complexStyle > 0 && angle != std::string::npos) {
        const std::string head = " = " + value.substr(0, angle);
        const uint32_t color = fc > 0 ? FGColorByIndex(fc) : kBlack;
        int x = pg.WriteStr(c, look, fc, head);
        x = pg.WriteAt(x, kFontSymbol, color, "\u2220");
        pg.WriteAt(x, Page::LookFont(look), color, value.substr(angle + 1) + " ");
      } else {
        pg.WriteStr(c, look, fc, item);
      }
      const int itemWidth = pg.m.TextWidth(Page::LookFont(look), item);
      // Rounded up to whole columns: 41 pixels with colUnit 8 take 6. The width is that of the
      // plain item even when the angle sign was drawn instead of '<'.
      c += (itemWidth + pg.colUnit - 1) / pg.colUnit;
      int extra = 0;
      if (!var.isStringVar) {
        const std::string units = BracketedUnits(var.Units);
        const int after = pg.DrawUnits(c, units, false, var.AutoSetUnits && FormatInfo().DoAutoSetUnits);
        extra = pg.m.TextWidth(kFontNormal, units);
        // The value in alternative units, when it converts (never without units).
        const std::optional<double> conv =
            !uncertainty && !var.AltUnits.empty() && !var.Units.empty() && ErrorState == 0
                ? TryConvertValue(ResolveUnitString(var.Units, 0, true), ResolveUnitString(var.AltUnits, 0, true),
                                  var.Value)
                : std::nullopt;
        // The value in braces starts one column width after the units and is chained by pixels.
        // extra is not increased for it, so the item's rectangle is measured up to the first
        // units.
        if (conv) {
          int x = after + pg.colUnit;
          x = pg.WriteStr(x, 11, 0, "{" + FormatNumber(*conv, var.DisplayF) + " ");
          x = pg.DrawUnits(0, BracketedUnits(var.AltUnits), true, false, x);
          pg.WriteStr(x, 11, 0, "}");
        }
      } else {
        extra = pg.m.TextWidth(kFontNormal, value);
      }
      PageRect rr = pg.ItemRect(col, c, extra);
      pg.Hilite(rr, st.hilite);
      return rr;
    });
    if (pg.keyTab) {
      const std::string comment =
          v < static_cast<int>(VariableComments.size()) ? VariableComments[static_cast<size_t>(v)] : "";
      pg.KeyComment(widest / pg.colUnit + 4, comment);
      // A key variable can be clicked anywhere on its line, up to the right edge.
      r.right = std::max(r.right, pg.o.clipRight == INT_MAX ? pg.o.widthColumns * pg.colUnit : pg.o.clipRight);
      r.bottom = (pg.line + 1) * pg.lineH + pg.top;
    }
    if (pg.writeRects) {
      var.SolnRect[0] = r.left;
      var.SolnRect[1] = r.top;
      var.SolnRect[2] = r.right;
      var.SolnRect[3] = r.bottom;
    }
    // Added after the item's own operations, because inverting has to act on what is already
    // painted. Print and copy pages do not show the selection.
    if (!pg.printing && !pg.copying && var.Show < 0) pg.Shape(DisplayOp::Invert, r);
    pg.dl.hits.push_back(HitArea{HitArea::Variable, r, bi == 0 ? b.Tag : bi, v, 0});
  }
}

// ---- Routine locals ----

void SolutionWindowModel::ListRoutineLocals(Page& pg, int routineNo) {
  FuncProcRec* r = Routine(routineNo);
  if (r == nullptr) return;
  int problems = 0;
  if (FormatInfo().AutoCheckUnits) problems = CountUnitProblems(r->Eqns, routineNo, false);
  // Entry 0 of Pars is listed for functions and passed over for procedures.
  const size_t first = r->IsFunction() ? 0 : 1;
  std::vector<size_t> locals;
  int widest = 0;
  bool widestAlt = false;
  bool arrays = false;
  for (size_t i = first; i < r->Pars.size(); ++i) {
    ParRec& p = r->Pars[i];
    // Locals that have no value yet, or are hidden, are left out before anything is measured.
    if (p.Value == kNotSet || p.Value == kUndefined || p.Show == 0) continue;
    if (r->UseArrayTable && IsArrayElementName(p.Name)) {
      arrays = true;
      continue;
    }
    std::string text = p.Name + " = " + FormatNumber(p.Value, p.DisplayF);
    if (!p.Units.empty()) text += " [" + ResolveUnitString(p.Units, routineNo, true) + "]";
    if (!p.AltUnits.empty()) text += " " + FormatNumber(p.Value, p.DisplayF) + " (" + p.AltUnits + ")";
    const int wdt = NameDisplayWidth(text, pg.colUnit);
    if (wdt > widest) {
      widest = wdt;
      widestAlt = !p.AltUnits.empty();
    }
    if (p.AutoSetUnits && FormatInfo().DoAutoSetUnits) pg.hasAutoSetUnits = true;
    locals.push_back(i);
  }
  // Indices are sorted and not the records, since Pars must keep its order and the hit areas refer
  // to it. Equal names keep their relative order.
  std::stable_sort(locals.begin(), locals.end(), [&](size_t a, size_t c) {
    return CompareVariableNameStrings(r->Pars[a].Name, r->Pars[c].Name) < 0;
  });
  const int colWidth = std::max(1, (widest + Round(pg.pr) * (widestAlt ? 10 : 20)) / pg.colUnit);
  int cols = std::min(pg.o.widthColumns / colWidth, static_cast<int>(locals.size()));
  int pitch = 1;
  // Without locals the count is 0; it must become 1, as cols is a divisor below.
  if (cols < 1) cols = 1;
  else pitch = std::max(1, pg.o.widthColumns / cols);
  pg.maxListWidth = std::max(pg.maxListWidth, pg.colUnit * cols * pitch);

  pg.NewLine();
  if (pg.Visible())
    pg.WriteStr(pg.leftCol, 6, 0,
                "Local variables in " + std::string(r->IsFunction() ? "Function " : "Procedure ") + r->Name +
                    CallCountText(r->NCalls, r->AccumulatedTime));
  // The first item calls NewLine() itself, so this one leaves a blank line under the heading.
  pg.NewLine();
  int index = 0;
  for (size_t i : locals) {
    ParRec& p = r->Pars[i];
    if (p.ParVarNo < 0) continue;
    if (index % cols == 0) pg.NewLine();
    const int col = (index % cols) * pitch + pg.leftCol;
    ++index;
    if (!pg.Visible()) continue;
    // A local keeps its selection in a flag of its own, unlike a variable, where the sign of Show
    // holds it.
    if (pg.o.selectAll) p.Selected = true;
    const DisplayStyle st = UnpackDisplayStyle(p.Show);
    const int look = st.hilite == kHiliteBold ? 6 : 1;
    const int fc = st.textColor;
    PageRect rr = pg.WithBackground(st.background, [&] {
      const int e = pg.DrawName(col, p.Name, look, fc);
      int c = col + (pg.colUnit + e - 2) / pg.colUnit;
      const std::string value =
          p.IsStringVar ? "'" + StringByIndex(static_cast<int>(std::lround(p.Value))) + "'"
                        : FormatNumber(p.Value, p.DisplayF);
      const std::string item = "=" + value;
      pg.WriteStr(c, look, fc, item);
      const int w = pg.m.TextWidth(Page::LookFont(look), item);
      c += (w + pg.colUnit - 1) / pg.colUnit;
      int extra = 0;
      if (!p.IsStringVar && !p.Units.empty()) {
        const int over = c * pg.colUnit - (col * pg.colUnit + e + w);
        const int ucol = c + (over > pg.colUnit / 2 ? 2 : 1) - 1;
        const std::string units = "[" + ResolveUnitString(p.Units, routineNo, true) + "]";
        const int after = pg.DrawUnits(ucol, units, false, p.AutoSetUnits && FormatInfo().DoAutoSetUnits);
        // Taken from where the units really end and not from their width alone, so the rectangle
        // also covers the gap before them.
        extra = after - c * pg.colUnit;
        const std::optional<double> conv =
            !p.AltUnits.empty() && ErrorState == 0
                ? TryConvertValue(ResolveUnitString(p.Units, routineNo, true), p.AltUnits, p.Value)
                : std::nullopt;
        if (conv) {
          int x = after + pg.colUnit;
          x = pg.WriteStr(x, 11, 0, "{" + FormatNumber(*conv, p.DisplayF) + " ");
          x = pg.DrawUnits(0, "[" + p.AltUnits + "]", true, false, x);
          pg.WriteStr(x, 11, 0, "}");
        }
      }
      PageRect r2 = pg.ItemRect(col, c, std::max(0, extra));
      pg.Hilite(r2, st.hilite);
      return r2;
    });
    if (pg.writeRects) {
      p.SolnRect[0] = rr.left;
      p.SolnRect[1] = rr.top;
      p.SolnRect[2] = rr.right;
      p.SolnRect[3] = rr.bottom;
    }
    if (!pg.printing && !pg.copying && p.Selected) pg.Shape(DisplayOp::Invert, rr);
    // The hit carries the index into Pars and the routine number, which together lead back to the
    // local.
    pg.dl.hits.push_back(HitArea{HitArea::Local, rr, 0, static_cast<int>(i), routineNo});
  }
  pg.NewLine();
  checkUnitsShown_ = false;
  if (problems > 0) {
    // The placeholders are global and belong to the message text, so they are set before
    // LoadMessage is called.
    SetPlaceholder(1, std::to_string(problems));
    // The plural sits in the placeholder: 1 gives " was", and 3 gives "s were".
    SetPlaceholder(2, problems == 1 ? " was" : "s were");
    SetPlaceholder(3, r->IsFunction() ? "Function" : "Procedure");
    if (pg.Visible()) {
      // Red on the screen, black on paper.
      const int x = pg.WriteStr(pg.leftCol, pg.printing ? 1 : 2, 0, LoadMessage(459));
      checkUnitsShown_ = !pg.printing && !pg.copying;
      // Offered on the screen only, and only when the message was drawn. Its position is 35 pixels
      // after the text, at mid height of the line.
      checkUnitsX_ = x + 35;
      checkUnitsY_ = pg.Y() + pg.lineH / 2;
    }
  }
  if (pg.hasAutoSetUnits) {
    pg.NewLine();
    SetPlaceholder(1, "some variables");
    if (pg.Visible()) pg.WriteStr(pg.leftCol, 9, 0, LoadMessage(457));
    pg.NewLine();
    // Cleared once the note is written, so it is not given a second time for this page.
    pg.hasAutoSetUnits = false;
  }
  arraysBox_ = PageRect{};
  if (arrays && !pg.printing) {
    pg.NewLine();
    if (pg.Visible()) {
      pg.WriteStr(pg.leftCol, 3, 0, LoadMessage(784));
      // YW and SWidth still describe the message written just before; a write in between would put
      // the box in the wrong place.
      arraysBox_ = PageRect{pg.leftCol * pg.colUnit, pg.YW - 5, pg.leftCol * pg.colUnit + pg.SWidth, pg.YW + 24};
      pg.dl.hits.push_back(HitArea{HitArea::Arrays, arraysBox_, 0, 0, 0});
    }
  }
}

// ---- Subprogram and module tabs ----

void SolutionWindowModel::ListSubprogramTab(Page& pg, int s) {
  BlockRec& b = *Blocks().blocks[static_cast<size_t>(s)];
  bool listed = false;
  arraysBox_ = PageRect{};
  auto arraysNote = [&] {
    if (!pg.arraysLeftOut || pg.printing) return;
    pg.NewLine();
    if (pg.Visible()) {
      pg.WriteStr(pg.leftCol, 3, 0, LoadMessage(784));
      arraysBox_ = PageRect{pg.leftCol * pg.colUnit, pg.YW - 5, pg.leftCol * pg.colUnit + pg.SWidth, pg.YW + 24};
      pg.dl.hits.push_back(HitArea{HitArea::Arrays, arraysBox_, 0, 0, 0});
    }
  };
  // The variables of such a module stand in the main block under names that carry the block and
  // call number. So the main block is listed once per call, starting from 1, until a call yields
  // nothing. With two calls the third round ends the loop.
  if (b.AppendtoMain && !b.isSubProgram) {
    for (int call = 1; call < 10000; ++call) {
      ListBlockVariables(pg, MainBlock(), s, call, listed);
      if (!listed) break;
      pg.NewLine();
    }
    arraysNote();
    pg.allDoneFlag = true;
    return;
  }
  // A block that keeps its own variables is listed directly, with call number 0.
  ListBlockVariables(pg, b, s, 0, listed);
  int problems = 0;
  if (FormatInfo().AutoCheckUnits) problems = CountUnitProblems(b.Equations, 0, false);
  if (pg.arraysLeftOut) pg.NewLine();
  arraysNote();
  pg.NewLine();
  checkUnitsShown_ = false;
  if (problems > 0) {
    SetPlaceholder(1, std::to_string(problems));
    SetPlaceholder(2, problems == 1 ? " was" : "s were");
    SetPlaceholder(3, "Subprogram");
    if (pg.Visible()) {
      const int x = pg.WriteStr(pg.leftCol, pg.printing ? 1 : 2, 0, LoadMessage(459));
      checkUnitsShown_ = !pg.printing && !pg.copying;
      checkUnitsX_ = x + 35;
      checkUnitsY_ = pg.Y() + pg.lineH / 2;
    }
  }
  pg.allDoneFlag = !pg.printing;
}

// ---- Uncertainty Results ----

void SolutionWindowModel::ListUncertaintyTable(Page& pg) {
  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  BlockRec& main = MainBlock();
  if (u == nullptr) return;
  auto valid = [&](int v) { return v >= 1 && v <= main.NVars(); };
  // Used both for measuring the first column and for drawing it, so the two cannot drift apart.
  auto itemText = [&](int v) {
    const VariableRec& var = main.Var(v);
    return " = " + FormatNumber(var.Value, var.DisplayF) + UncertaintyTextOf(main, v, true) + " ";
  };
  pg.NewLine();
  // Least widths in pixels of the variable and the derivative columns; both loops below can only
  // raise them.
  int w1 = 5, w2 = 125;
  for (const auto* list : {&u->calculated, &u->measured})
    for (int v : *list)
      if (valid(v))
        w1 = std::max(w1, 5 + NameDisplayWidth(main.Var(v).Name + itemText(v) + BracketedUnits(main.Var(v).Units),
                                               pg.colUnit));
  for (size_t ci = 0; ci < u->calculated.size(); ++ci)
    for (size_t mi = 0; mi < u->measured.size(); ++mi) {
      const int c = u->calculated[ci], mv = u->measured[mi];
      if (!valid(c) || !valid(mv)) continue;
      // A derivative missing from the result is taken as 0, here and where the line is drawn.
      const double d = ci < u->partials.size() && mi < u->partials[ci].size() ? u->partials[ci][mi] : 0.0;
      const std::string t = "d" + main.Var(c).Name + "/d" + main.Var(mv).Name + " = " +
                            FormatNumber(d, main.Var(mv).DisplayF) + " ";
      w2 = std::max(w2, 5 + NameDisplayWidth(t, pg.colUnit));
    }
  // Here pixels become character columns, with 10 columns of room added to the first and 5 to the
  // second. With colUnit 8, a w1 of 125 gives (80 + 125) / 8 = 25.
  int c1 = (pg.colUnit * 10 + w1) / pg.colUnit;
  int c2 = (pg.colUnit * 5 + w2) / pg.colUnit;
  const TableRunView run = AnalysisResults().TableRun();
  if (run.run > 0 && !run.tableName.empty()) {
    if (pg.Visible()) pg.WriteStr(pg.leftCol, 6, 0, "(" + run.tableName + ", Run " + std::to_string(run.run) + ")");
    pg.NewLine();
  }
  const std::string h1 = "Variable\u00B1Uncertainty", h2 = "Partial derivative", h3 = "% of uncertainty";
  // Each heading is as wide as its column at least, in the page's own
  // measure (a printer's is finer than the screen's): none runs into the next.
  const int h1Cols = pg.m.TextWidth(kFontBold, h1) / pg.colUnit;
  // If the heading takes 22 columns, a c1 of 25 is below 27 and is raised to 28.
  if (c1 < h1Cols + 5) c1 = h1Cols + 6;
  const int h2Cols = pg.m.TextWidth(kFontBold, h2) / pg.colUnit;
  if (c2 < h2Cols + 2) c2 = h2Cols + 3;
  if (pg.Visible()) {
    pg.WriteStr(pg.leftCol, 6, 0, h1);
    pg.WriteStr(c1 + 5, 6, 0, h2);
    pg.WriteStr(c1 + c2 + 5, 6, 0, h3);
  }
  pg.maxListWidth = std::max(pg.maxListWidth, (c1 + c2 + 8) * pg.colUnit + pg.m.TextWidth(kFontBold, h3));
  // One listed line of a variable (name, value with uncertainty, units).
  auto drawVariable = [&](int v, int col, bool recordRect) {
    // Serves calculated and measured variables alike. The measured ones are repeated under every
    // calculated one, so recordRect lets only one of the places be stored as the variable's
    // position and be clicked.
    VariableRec& var = main.Var(v);
    const DisplayStyle st = UnpackDisplayStyle(var.Show);
    const int look = st.hilite == kHiliteBold ? 6 : 1;
    PageRect r = pg.WithBackground(st.background, [&] {
      const int e = pg.DrawName(col, var.Name, look, st.textColor);
      int c = col + (pg.colUnit + e - 2) / pg.colUnit;
      const std::string item = itemText(v);
      pg.WriteStr(c, look, st.textColor, item);
      c += (pg.m.TextWidth(Page::LookFont(look), item) + pg.colUnit - 1) / pg.colUnit;
      const std::string units = BracketedUnits(var.Units);
      pg.DrawUnits(c, units, false, var.AutoSetUnits && FormatInfo().DoAutoSetUnits);
      PageRect rr = pg.ItemRect(col, c, pg.m.TextWidth(kFontNormal, units));
      if (hasSuperscripts_) {
        // ItemRect has already moved the rectangle up by one scaled pixel; this brings the shift
        // to five in all.
        rr.top -= Round(5 * pg.pr) - Round(pg.pr);
        rr.bottom -= Round(5 * pg.pr) - Round(pg.pr);
      }
      return rr;
    });
    if (recordRect && pg.writeRects) {
      var.SolnRect[0] = r.left;
      var.SolnRect[1] = r.top;
      var.SolnRect[2] = r.right;
      var.SolnRect[3] = r.bottom;
    }
    if (recordRect) {
      pg.dl.hits.push_back(HitArea{HitArea::Variable, r, 0, v, 0});
    }
    return r;
  };
  bool firstGroup = true;
  for (size_t ci = 0; ci < u->calculated.size(); ++ci) {
    const int c = u->calculated[ci];
    // Hiding a calculated variable leaves out its whole group, including the lines of the measured
    // variables.
    if (!valid(c) || UnpackDisplayStyle(main.Var(c).Show).hilite <= 0) continue;
    // A blank line separates the groups; the first one needs none.
    if (!firstGroup) pg.NewLine();
    pg.NewLine();
    VariableRec& cv = main.Var(c);
    if (pg.o.selectAll) {
      cv.Show = static_cast<int16_t>(-std::abs(cv.Show));
      lastSelVarNo_ = c;
    }
    if (pg.Visible()) {
      PageRect r = drawVariable(c, pg.leftCol, true);
      pg.LineOp(r.left, r.bottom - 2, r.right, r.bottom - 2);
      if (!pg.printing && !pg.copying && cv.Show < 0) pg.Shape(DisplayOp::Invert, r);
    }
    const double U = cv.Uncertainty;
    for (size_t mi = 0; mi < u->measured.size(); ++mi) {
      const int mv = u->measured[mi];
      if (!valid(mv)) continue;
      pg.NewLine();
      if (!pg.Visible()) continue;
      VariableRec& var = main.Var(mv);
      // Measured variables are recorded and shown as selected in the first drawn group only.
      PageRect r = drawVariable(mv, 2, firstGroup);
      if (!pg.printing && !pg.copying && var.Show < 0 && firstGroup) pg.Shape(DisplayOp::Invert, r);
      const double d = ci < u->partials.size() && mi < u->partials[ci].size() ? u->partials[ci][mi] : 0.0;
      int x = pg.WriteStr(c1 + 5, 7, 0, "\u2202", kFontSymbol);
      x = pg.WriteAt(x, kFontNormal, kBlack, cv.Name + "/");
      x = pg.WriteAt(x, kFontSymbol, kBlack, "\u2202");
      pg.WriteAt(x, kFontNormal, kBlack, var.Name + " = " + FormatNumber(d, var.DisplayF) + " ");
      // As in UncertaintyTextOf, the value of an assigned variable replaces the measured
      // variable's own uncertainty.
      double unc = var.Uncertainty;
      if (mi < u->uncertaintyVariable.size() && valid(u->uncertaintyVariable[mi]))
        unc = main.Var(u->uncertaintyVariable[mi]).Value;
      unc = UncertaintyAmount(unc, var.RelativeUC, var.Value);
      // The share is the square of derivative times uncertainty over the square of the total. With
      // d = 2, unc = 0.5 and U = 2 it is 100 * 1 / 4 = 25. A total of 0 or one that is not finite
      // gives 0 and avoids the division.
      const double share = (U == 0 || !std::isfinite(U)) ? 0.0 : 100.0 * (d * unc) * (d * unc) / (U * U);
      const std::string ptext = FixedNotation(share, 2) + " %";
      // Centres the percentage under its heading. For a heading of 128 pixels, colUnit 8 and a
      // text of 7 characters, (128 - 64) / 2 = 32 pixels are added, which is 4 columns.
      const int pcol = ((pg.m.TextWidth(kFontBold, h3) - static_cast<int>(ptext.size() + 1) * pg.colUnit) / 2 +
                        (c1 + c2 + 7) * pg.colUnit) / pg.colUnit;
      pg.WriteStr(pcol, 1, 0, ptext);
    }
    // Reached only by groups that were listed, so hidden ones at the start do not use up the first
    // place.
    firstGroup = false;
  }
}

// ---- The notes below the Main, Key Variables and uncertainty pages ----

void SolutionWindowModel::Notes(Page& pg) {
  int t = 0;
  // A copied page carries no unit check, and its equations are not checked for it either.
  const bool checking = FormatInfo().AutoCheckUnits && !pg.copying;
  checkUnitsShown_ = false;
  if (checking) {
    // The routines are checked for the sake of the results stored in their equations; their counts
    // are not added to t, which covers the blocks alone.
    if (ShowLocal())
      for (int n = 1; n <= RoutineCount(); ++n)
        if (FuncProcRec* r = Routine(n); r != nullptr && !r->FromLibrary && r->NCalls > 0)
          CountUnitProblems(r->Eqns, n, false);
    BlockList& bl = Blocks();
    for (size_t i = 0; i < bl.blocks.size(); ++i) {
      BlockRec* b = bl.blocks[i].get();
      if (b == nullptr) continue;
      // Block 0, the main one, is counted regardless. Others count only if local variables are
      // shown, the block is in use and it is not external.
      if (i > 0 && (!ShowLocal() || b->isExternal || !b->inUse)) continue;
      // Without local variables on display, equations containing '@' are dropped from the count.
      t += CountUnitProblems(b->Equations, 0, !ShowLocal());
    }
    pg.NewLine();
    pg.NewLine();
  } else if (pg.arraysLeftOut && !pg.keyTab && !pg.printing) {
    pg.NewLine();  // the note goes below the listing
  }
  if (!pg.keyTab) {
    arraysBox_ = PageRect{};
    if (pg.arraysLeftOut && !pg.printing) {
      if (pg.Visible()) {
        pg.WriteStr(pg.leftCol, 3, 0, LoadMessage(784));
        arraysBox_ = PageRect{pg.leftCol * pg.colUnit, pg.YW - 5, pg.leftCol * pg.colUnit + pg.SWidth, pg.YW + 24};
        pg.dl.hits.push_back(HitArea{HitArea::Arrays, arraysBox_, 0, 0, 0});
      }
      pg.NewLine();
      pg.NewLine();
    }
    if (checking) {
      if (t > 0) {
        SetPlaceholder(1, std::to_string(t));
        SetPlaceholder(2, t == 1 ? " was" : "s were");
        if (pg.Visible()) {
          const int x = pg.WriteStr(pg.leftCol, 2, 0, LoadMessage(460));
          // Only on the main page, or when there are no pages for local variables at all.
          checkUnitsShown_ = !pg.printing && (pg.tabObject == kMainTabObject || !ShowLocal());
          checkUnitsX_ = x + 25;
          checkUnitsY_ = pg.Y() + pg.lineH / 2;
        }
      } else if (pg.Visible()) {
        pg.WriteStr(pg.leftCol, 4, 0, LoadMessage(461));
      }
      pg.NewLine();
    }
    // The names were collected while listing, so this must run after ListBlockVariables.
    if (pg.tabObject == kMainTabObject && pg.hasAutoSetUnits && !pg.autoSetNames.empty()) {
      std::string names = pg.autoSetNames;
      while (!names.empty() && names.back() == ' ') names.pop_back();
      SetPlaceholder(1, names);
      if (pg.Visible()) pg.WriteStr(pg.leftCol, 9, 0, LoadMessage(457));
      pg.NewLine();
    }
  }
  warningBox_ = PageRect{};
  if (!pg.printing && !pg.copying && !pg.keyTab) {
    pg.NewLine();
    // Makes up for a line that the unit check message would have taken.
    if (!FormatInfo().AutoCheckUnits) pg.NewLine();
    // The time of a solve run in this session; a solution read with its
    // document has none.
    const bool timed = CompileStartTick > 0 && CalculationEndTick >= CompileStartTick;
    if (pg.Visible() && timed) pg.WriteStr(pg.leftCol, 4, 0, CalculationTimeText(LastCalculationMs()));
    const int n = WarningsModel().Count();
    if (n > 0 && pg.Visible()) {
      // Places the warning count two columns after the last text, whose width is still in SWidth.
      // With 200 pixels, colUnit 8 and leftCol 2 it starts at column 25 + 2 + 2 = 29.
      const int col = Round(static_cast<double>(pg.SWidth) / pg.colUnit) + pg.leftCol + 2;
      pg.WriteStr(col, 9, 0, std::to_string(n) + " warning" + (n > 1 ? "s" : "") + "  (Click to show)");
      warningBox_ = PageRect{col * pg.colUnit - 5, pg.YW - 5, col * pg.colUnit + 185, pg.YW + 24};
      pg.dl.hits.push_back(HitArea{HitArea::Warnings, warningBox_, 0, 0, 0});
    }
    // Explains the colour that the listing gave to variables from the failed block onwards.
    if (LastSolveReport().failedBlock > 0) {
      pg.NewLine();
      if (pg.Visible())
        pg.WriteStr(pg.leftCol, 8, 0, "Variables in gray type may not have been correctly evaluated.");
    }
  }
}

// ---- The page ----

DisplayList SolutionWindowModel::Layout(const PageOptions& o) {
  Page pg(*this, o);
  lastLineHeight_ = pg.lineH;
  if (pg.writeRects) {
    // Only what this page draws can be hit.
    for (auto& b : Blocks().blocks)
      if (b)
        for (auto& v : b->Variable) std::fill(std::begin(v.SolnRect), std::end(v.SolnRect), 0);
    for (int n = 1; n <= RoutineCount(); ++n)
      if (FuncProcRec* r = Routine(n))
        for (auto& p : r->Pars) std::fill(std::begin(p.SolnRect), std::end(p.SolnRect), 0);
  }
  warningBox_ = arraysBox_ = PageRect{};
  checkUnitsShown_ = false;
  // No tab chosen yet: the first becomes the selected one, and this stays so after the layout.
  if (selected_ < 0 && !tabs_.empty()) selected_ = 0;
  const bool tabsVisible = TabStripVisible();
  pg.tabName = SelectedCaption();
  // Without a tab strip the page is the main one, whatever tab was selected before.
  pg.tabObject = tabsVisible ? SelectedObject() : kMainTabObject;
  pg.keyTab = pg.tabObject == kKeyVariablesTabObject;
  if (pg.printing) {
    if (pg.tabObject == kMainTabObject) {
      pg.NewLine();
      pg.WriteStr(0, 6, 0, "SOLUTION");
    } else if (pg.keyTab) {
      pg.NewLine();
      if (!FormatInfo().AutoCheckUnits) pg.NewLine();
      pg.WriteStr(0, 6, 0, "KEY VARIABLES");
    }
  }
  // The settings line heads the first tab only, or the single page when there are no tabs, and is
  // left out of copies.
  if ((!tabsVisible || selected_ == 0) && !pg.copying) {
    pg.NewLine();
    const std::string s = HeaderSettingsLine(MainBlock().doComplex);
    if (pg.Visible()) pg.WriteStr(pg.leftCol, 33, 0, s);
    pg.pageWidthCols = static_cast<int>(s.size());
  }
  if (const MinMaxSummary* mm = AnalysisResults().MinMax()) {
    pg.NewLine();
    const std::string s = MinMaxSummaryLine(*mm);
    if (pg.Visible()) pg.WriteStr(pg.leftCol, 4, 0, s);
    pg.pageWidthCols = std::max(pg.pageWidthCols, static_cast<int>(s.size()));
  }
  // True means that there are no local pages to lay out. Printing starts with false even then, but
  // the next test asks ShowLocal() again.
  pg.allDoneFlag = pg.printing ? false : !ShowLocal();
  if (ShowLocal() && !pg.allDoneFlag && tabsVisible) {
    // Routines have negative tab objects: -3 stands for routine 3. Positive ones are block
    // indices, apart from the two special pages excluded below.
    if (pg.tabObject < 0) {
      ListRoutineLocals(pg, -pg.tabObject);
      pg.allDoneFlag = true;
    } else if (pg.tabObject > 0 && pg.tabObject < static_cast<int>(Blocks().blocks.size()) &&
               pg.tabObject != kKeyVariablesTabObject && pg.tabObject != kUncertaintyTabObject) {
      ListSubprogramTab(pg, pg.tabObject);
    }
  }
  if (pg.tabObject == kMainTabObject || pg.keyTab || pg.tabObject == kUncertaintyTabObject || !tabsVisible) {
    // If uncertainties are switched off while their tab is selected, the ordinary listing is shown
    // instead.
    if (pg.tabObject == kUncertaintyTabObject && showUncertainty_) {
      ListUncertaintyTable(pg);
    } else {
      const TableRunView run = AnalysisResults().TableRun();
      if (Blocks().blocks.size() > 1 && ShowLocal() && run.run > 0 && !run.tableName.empty()) {
        pg.NewLine();
        if (pg.Visible()) pg.WriteStr(pg.leftCol, 6, 0, "(" + run.tableName + ", Run " + std::to_string(run.run) + ")");
      }
      bool listed = false;
      ListBlockVariables(pg, MainBlock(), 0, 0, listed);
    }
    Notes(pg);
  }
  pg.YW = std::max(0, (pg.line + 2) * pg.lineH + pg.lineH / 2);
  pg.dl.height = pg.YW;
  int width = std::max({pg.pageWidthCols * pg.colUnit, pg.maxListWidth, 250});
  // Leaves 100 pixels, and a gap of 5, beyond the place next to the unit check message.
  if (checkUnitsShown_) width = std::max(width, checkUnitsX_ + 5 + 100);
  // The columns are only an estimate of the width, so the page is widened for text that runs past
  // them, plus 10 pixels.
  for (const auto& op : pg.dl.ops)
    if (op.kind == DisplayOp::Text) width = std::max(width, op.x + pg.m.TextWidth(op.font, op.text) + 10);
  pg.dl.width = width;
  pg.dl.lines = pg.line + 1;
  // dl is a member of pg and not a local variable, so without std::move the return would copy the
  // whole list.
  return std::move(pg.dl);
}

}  // namespace zor
