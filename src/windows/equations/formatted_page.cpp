/*
 * Lays out the typeset page of the document on a canvas, for the screen or the printer, and
 * answers the mouse, selection, jump and copy requests from what the last pass left behind.
 * DrawFormatEqns walks routines and modules in definition order, then Main, while printPos_
 * carries the vertical position from one object to the next and a forward-only cursor merges the
 * comments in by text position. Drawn equations and headers leave records, comments keep their own
 * Box; these boxes exclude the drag offset, which drawing and hit tests add. MaxVPos 0 forces a
 * full layout on the next pass.
 */
#include "windows/equations/formatted_page.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "core/arith.h"
#include "core/charsets.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/report.h"
#include "equations/routines.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor {

using typeset::Item;
using typeset::ItemList;
using typeset::Rect;
using typeset::Typesetter;

namespace {

// Green is for the names of included files, silver for the statements that were not compiled,
// black for the rest; comments take their colours from the format settings.
constexpr uint32_t kBlack = 0x000000, kGreen = 0x008000, kSilver = 0xC0C0C0;

// All four edges belong to the box, so a point on the shared edge of two touching boxes lies in
// both, and the caller's search order decides.
bool Contains(const Rect& r, PagePoint p) {
  return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom;
}

// Works on a copy, so the stored box stays free of the drag offset.
Rect Moved(Rect r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  return r;
}

// Grows each side: {10, 20, 50, 40} by 3 and 1 becomes {7, 19, 53, 41}.
Rect Inflated(Rect r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
  return r;
}

// Holds drag offsets within 2^28 (268435456) either way, so that adding page coordinates to them
// stays far from the 32-bit limit. Routine headers and comments use it; equations and modules have
// 16-bit offsets.
int32_t Clamp32(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, -(1 << 28), 1 << 28)); }

// Screen comment styles (0 plain, 1 italic, 2 bold, 3 underline) and printer
// ones (0 plain, 1 bold, 2 italic, 3 underline) as canvas styles.
int CanvasCommentStyle(int no, bool printing) {
  switch (no) {
    case 1: return printing ? typeset::kStyleBold : typeset::kStyleItalic;
    case 2: return printing ? typeset::kStyleItalic : typeset::kStyleBold;
    case 3: return typeset::kStyleUnderline;
    // Style 0 and any number outside 1 to 3 are drawn plain.
    default: return typeset::kStylePlain;
  }
}

// The cast matters: a byte above 127 may be a negative char, which isalpha and isdigit must not be
// given.
bool IsLetter(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; }
bool IsDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }

// Every equation record of the document: Main, modules, subprograms and the
// bodies of user routines.
template <class F>
void ForEveryEquation(F f) {
  // Empty slots are skipped here and below. Routine numbers run from 1 to RoutineCount()
  // inclusive.
  for (const auto& b : Blocks().blocks)
    if (b)
      for (const auto& e : b->Equations)
        if (e) f(*e);
  for (int i = 1; i <= RoutineCount(); ++i)
    if (FuncProcRec* r = Routine(i))
      for (const auto& e : r->Eqns)
        if (e) f(*e);
}

BlockRec* BlockByTag(int tag) {
  // Answers nullptr for a tag that no block has, for example one kept from an earlier state of the
  // document, so each caller has to check.
  for (const auto& b : Blocks().blocks)
    if (b && b->Tag == tag) return b.get();
  return nullptr;
}

}  // namespace

void RecordingPageCanvas::SetTextColor(uint32_t rgb) {
  char b[32];
  // The mask leaves at most six hex digits, so the text fits the buffer: green is recorded as
  // "color 008000".
  std::snprintf(b, sizeof b, "color %06X", rgb & 0xFFFFFFu);
  rec.calls.emplace_back(b);
}

// Puts a caret between a unit and its exponent, but only inside square brackets: "[m2]" becomes
// "[m^2]" and "[s-1]" becomes "[s^-1]", while "x2" outside brackets stays. A unit that already has
// its caret is left alone, because the letter is then followed by '^' and not by a digit or minus.
std::string RaiseBracketedUnits(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '[') ++depth;
    // A stray closing bracket does not take the depth below zero, so a later "[" still opens a
    // unit.
    if (ch == ']' && depth > 0) --depth;
    out += ch;
    if (depth == 0 || !IsLetter(ch) || i + 1 >= text.size()) continue;
    const char n = text[i + 1];
    const bool digit = IsDigit(n) || n == DecimalSeparator;
    const bool minus = n == '-' && i + 2 < text.size() && IsDigit(text[i + 2]);
    // A digit followed by a letter is part of a name and not an exponent, so "[R2a]" is unchanged;
    // in "[m10]" the next character is a digit and the result is "[m^10]".
    if (digit && (i + 2 >= text.size() || !IsLetter(text[i + 2]))) out += '^';
    else if (minus) out += '^';
  }
  return out;
}

// ---- one pass ----------------------------------------------------------------

struct FormattedPageModel::Pass {
  // The state of one pass, alive only while DrawFormatEqns runs: it holds references to the canvas
  // and the pass settings, and the typesetter draws on that same canvas.
  Pass(PageCanvas& canvas, const PagePass& pass) : c(canvas), ts(canvas), p(pass) {}
  PageCanvas& c;
  Typesetter ts;
  const PagePass& p;
  Rect display;
  // When set, every equation is laid out again, also those outside the display area.
  bool drawAll = false;
  // Set by a failed layout or a stopped print job. The drawing loops test it and leave, so nothing
  // is drawn after the place of the failure.
  bool stop = false;
  bool doColor = true;
  // Tag of the module being drawn, 0 in Main and in routine bodies; it goes into the records and
  // decides the indent.
  int blockTag = 0;
  // The last equation drawn: its record, the end of its text (1-based), its
  // text line, its box on the page and the top of its row.
  EquationRec* lastEqn = nullptr;
  // -1 until an equation was handled, which tells CommentsUpTo that no line precedes the comment.
  int lastEnd = -1;
  // -1 means there is no row to share. EquationList resets it, so the first equation of a body
  // does not join the row of the body before.
  int rememberedLine = -1;
  Rect lastEqnBox;
  int rowTop = 0;
  bool pending = false;     // a row was drawn; the next object starts below it
  // Set when the last comment was placed on the row of an equation; no extra rows are then added
  // after it.
  bool sameLineComment = false;
  // Right edge of a comment drawn at the start of the next equation's row.
  int commentBeforeRight = -1;
  std::vector<size_t> bookmarkOrder;  // BookmarkList indexes by LineNo
};

int FormattedPageModel::LineOf(int pos) const {
  // lineStarts_ holds the 0-based start of each line; pos is 0-based.
  if (pos < 0) return -1;
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

// Moves the page position down by dy. When printing, a step that would cross the page bottom is
// made on a new page in full, so a row is not split: with bottom 1000, position 990 and step 20, a
// new page starting at 50 gives 70. OneEquation notices a page change by the position getting
// smaller.
void FormattedPageModel::Advance(Pass& s, int dy) {
  if (s.p.printing && s.p.breaks != nullptr && printPos_ + dy > s.p.pageBottom) {
    printPos_ = s.p.breaks->NewPage() + dy;
    return;
  }
  printPos_ += dy;
}

void FormattedPageModel::DrawFormatEqns(PageCanvas& canvas, const PagePass& pass, const Rect& display) {
  // Layout reports failure through the global ErrorState, so the pass works with it cleared and
  // settles it at the end. The current block is borrowed in the same way. An early return from
  // this method would have to restore both.
  const int savedError = ErrorState;
  Pass s(canvas, pass);
  s.display = display;
  Typesetter& ts = s.ts;
  ts.SetupFonts(pass.points);
  ts.ResetPage();
  ts.ShowVariableUnits = Display.ShowVariableUnits;
  ts.ShowConstantUnits = Display.ShowConstantUnits;
  ts.SingleEquationView = single_.on;
  // The multiplications come before the division to keep the integer result close: font size 26
  // gives 546 / 13 = 42.
  ts.IndentIf = 3 * ts.FontSize * 7 / 13;
  // At least 200, so that a very narrow window or large margins still leave the typesetter a
  // usable width: a client width of 150 gives 200 and not 130.
  ts.WindowWidth = pass.printing ? std::max(200, pass.pageWidth - pass.leftMargin - pass.rightMargin)
                                 : std::max(200, pass.clientWidth - 20);
  lineUnit_ = ts.LineUnit;
  startX_ = pass.printing ? pass.leftMargin : 10;
  text_ = CompileText;
  lineStarts_.assign(1, 0);
  // CR, LF and CR LF each end one line. In "a\r\nb" the CR adds start 2, and the LF after it moves
  // that start to 3, so the pair does not count twice.
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\r' || (text_[i] == '\n' && (i == 0 || text_[i - 1] != '\r')))
      lineStarts_.push_back(static_cast<int>(i) + 1);
    else if (text_[i] == '\n')
      lineStarts_.back() = static_cast<int>(i) + 1;

  printPos_ = pass.startY;
  maxXPos_ = 0;
  records_.clear();
  // Both cursors restart with the pass and then only move forward, which relies on the objects
  // being handled in about the order of the text.
  bookmarkCursor_ = 0;
  commentCursor_ = 0;
  // Stands for "no comment yet": its right edge 0 keeps a first comment from being pushed aside.
  lastCommentBox_ = {9999, 9999, 0, 0};
  failedError_ = 0;
  s.bookmarkOrder.resize(BookmarkList.size());
  // Indexes are sorted rather than the list itself, because the records store a bookmark's place
  // in BookmarkList. The stable sort keeps bookmarks of the same line in list order.
  std::iota(s.bookmarkOrder.begin(), s.bookmarkOrder.end(), size_t{0});
  std::stable_sort(s.bookmarkOrder.begin(), s.bookmarkOrder.end(),
                   [](size_t a, size_t b) { return BookmarkList[a].LineNo < BookmarkList[b].LineNo; });
  ErrorState = 0;
  Advance(s, lineUnit_);
  // MaxVPos is both the page height and a flag: 0 means the remembered equation places are no
  // longer valid. Whoever changes what the page shows must set it to 0, as Clear and the
  // single-equation view do; otherwise equations off screen keep their old places.
  s.drawAll = pass.printing || MaxVPos == 0 || pass.ctrlHeld || DoSelectAll;
  s.lastEqnBox = {startX_, printPos_, startX_, printPos_};
  // With Shift held, or when printing without colour, comments are drawn in black.
  s.doColor = !(pass.shiftHeld || (pass.printing && !FormatInfo().PrintColor));
  BlockRec* const holdBlock = &CurrentBlock();

  if (single_.on) {
    // The Debug window's equation alone, if it still belongs to the document.
    bool present = false;
    // The address is only compared, not followed, until it is found in the document, since the
    // equation may be gone after a new compile. If it is not found, the page stays empty.
    ForEveryEquation([&](EquationRec& e) { present = present || &e == single_.eqn; });
    BlockRec* b = BlockByTag(single_.blockTag);
    if (present && b != nullptr) {
      SetCurrentBlock(b);
      s.blockTag = b->Tag;
      canvas.SetTextColor(kBlack);
      // The const is cast away because a screen pass writes the equation's box back into its
      // record.
      EquationList(s, {const_cast<EquationRec*>(single_.eqn)}, single_.routineNo);
    }
  } else {
    canvas.SetTextColor(kGreen);
    for (const auto& inc : IncludeList) {
      // A row is reserved first and the text goes at its top, lineUnit_ above the new position.
      // The headers follow the same order, which keeps text and row on one page when Advance
      // starts a new one.
      Advance(s, lineUnit_);
      canvas.Text(startX_, printPos_ - lineUnit_, inc.first, ts.FontSize, typeset::kStylePlain, false);
      maxXPos_ = std::max(maxXPos_, startX_ + canvas.TextWidth(inc.first, ts.FontSize, typeset::kStylePlain));
    }
    canvas.SetTextColor(kBlack);
    for (const std::string& entry : RoutineState().DefinitionOrder) {
      if (s.stop) break;
      const size_t blank = entry.find(' ');
      // "F 3" is routine 3; an entry with another first letter names a block by its tag. Without a
      // blank the number is 0, which the block branch skips.
      const int n = blank == std::string::npos ? 0 : std::atoi(entry.c_str() + blank + 1);
      if (!entry.empty() && entry[0] == 'F') {
        FuncProcRec* r = Routine(n);
        if (r == nullptr) continue;
        // Comments standing before the header in the text are drawn before it; this must come
        // ahead of the row reserved for the header.
        CommentsUpTo(s, s.lastEnd, r->HeaderStart);
        Advance(s, lineUnit_);
        FuncHeader(s, false, n);
        ts.ResetPage();
        Advance(s, lineUnit_);
        // The position already stands below the header, so the first equation must not step down
        // once more.
        s.pending = false;
        std::vector<EquationRec*> eqns;
        for (const auto& e : r->Eqns)
          if (e) eqns.push_back(e.get());
        s.blockTag = 0;
        EquationList(s, eqns, n);
        // Leaves before the footer is drawn; the shared clean-up after the loop still runs.
        if (s.stop) break;
        Advance(s, lineUnit_);
        FuncHeader(s, true, n);
        Advance(s, 2 * lineUnit_);
        s.pending = false;
      } else {
        BlockRec* b = BlockByTag(n);
        if (b == nullptr || n == 0) continue;
        Advance(s, lineUnit_);
        // The limit is the first equation and not the header, so comments between the header line
        // and that equation also appear above the header.
        if (!b->Equations.empty() && b->Equations.front())
          CommentsUpTo(s, s.lastEnd, b->Equations.front()->SelBeg - 1);
        // Must precede the header and the equations, because EquationList reads its complex mode
        // from the current block.
        SetCurrentBlock(b);
        s.blockTag = b->Tag;
        BlockHeader(s, false, *b);
        Advance(s, lineUnit_);
        s.pending = false;
        std::vector<EquationRec*> eqns;
        for (const auto& e : b->Equations)
          if (e) eqns.push_back(e.get());
        EquationList(s, eqns, 0);
        if (s.stop) break;
        Advance(s, lineUnit_);
        if (!b->Equations.empty() && b->Equations.back())
          CommentsUpTo(s, s.lastEnd, b->Equations.back()->SelEnd);
        BlockHeader(s, true, *b);
        Advance(s, 2 * lineUnit_);
        s.pending = false;
        SetCurrentBlock(nullptr);
      }
    }
    // Main is drawn last, wherever its equations stand in the text.
    if (!s.stop) {
      SetCurrentBlock(nullptr);
      s.blockTag = 0;
      std::vector<EquationRec*> eqns;
      for (const auto& e : MainBlock().Equations)
        if (e) eqns.push_back(e.get());
      EquationList(s, eqns, 0);
    }
    // 999999 stands for the end of the text: the comments after the last equation follow here.
    if (!s.stop && s.lastEqn != nullptr) CommentsUpTo(s, s.lastEnd, 999999);
    if (!s.stop) {
      Advance(s, lineUnit_);
      if (!SkippedStatements.empty()) {
        canvas.SetTextColor(kBlack);
        const std::string head = "Uncompiled equations within $IF conditional statements";
        canvas.Text(startX_, printPos_, head, ts.FontSize, typeset::kStyleUnderline, false);
        maxXPos_ = std::max(maxXPos_, startX_ + canvas.TextWidth(head, ts.FontSize, typeset::kStyleUnderline));
        canvas.SetTextColor(kSilver);
        for (const std::string& t : SkippedStatements) {
          // One and a half rows for each statement, so the silver lines stand apart.
          Advance(s, lineUnit_ * 3 / 2);
          canvas.Text(startX_, printPos_, t, ts.FontSize, typeset::kStylePlain, false);
          maxXPos_ = std::max(maxXPos_, startX_ + canvas.TextWidth(t, ts.FontSize, typeset::kStylePlain));
        }
        Advance(s, lineUnit_ * 2);
        canvas.SetTextColor(kBlack);
      }
    }
  }
  // SetCurrentBlock takes nullptr for Main, hence the comparison. It also undoes the switch when a
  // stop left the loop inside a module.
  SetCurrentBlock(holdBlock == &MainBlock() ? nullptr : holdBlock);
  maxXPos_ = std::max(maxXPos_, ts.MaxXPos);
  // A print pass leaves this alone, as its positions start anew on every page and would be wrong
  // for the screen. After a screen pass the nonzero value allows the next one to skip what is off
  // screen.
  if (!pass.printing) MaxVPos = printPos_;
  // A failed layout is kept in failedError_ for ReportLayoutFailure; otherwise the error state
  // from before the pass returns.
  ErrorState = failedError_ != 0 ? 0 : savedError;
}

// Draws the equations of one body, each after the comments that precede it in the text. The caller
// must have set the current block and s.blockTag; routineNo is 0 outside routines.
void FormattedPageModel::EquationList(Pass& s, std::vector<EquationRec*> eqns, int routineNo) {
  s.rememberedLine = -1;
  const bool complexMode = CurrentBlock().doComplex;
  for (EquationRec* e : eqns) {
    if (s.stop) return;
    // Asked before each equation, so a cancelled print job ends between two of them.
    if (s.p.breaks != nullptr && s.p.breaks->Stopped()) {
      s.stop = true;
      return;
    }
    // Skipped equations do not change s.lastEnd, so a comment after them is still placed relative
    // to the last equation handled.
    if (e->EHide || e->isDiagramEqn || e->isArrayAssignment > 1) continue;
    // In a complex block the imaginary part is shown only when ImagonLeft is set.
    if (complexMode && e->EType == RealImagType::imagPart && !e->ImagonLeft) continue;
    // Comes before the equation because a comment at the start of its line sets
    // commentBeforeRight, which moves the equation to the right.
    if (!single_.on) CommentsUpTo(s, s.lastEnd, e->SelBeg - 1);
    OneEquation(s, *e, routineNo);
  }
  // Closes the last row, so that whatever follows the list starts on a free one.
  if (s.pending) {
    Advance(s, lineUnit_);
    s.pending = false;
  }
}

void FormattedPageModel::OneEquation(Pass& s, EquationRec& e, int routineNo) {
  Typesetter& ts = s.ts;
  // Kept so that a line that shows nothing can be taken back completely further down.
  const int entryPos = printPos_, entryRowTop = s.rowTop;
  const bool entryPending = s.pending;
  // Equations written on one text line share a row on the page.
  bool sameRow = s.lastEqn != nullptr && s.rememberedLine >= 0 && e.LineNo == s.rememberedLine;
  if (sameRow) {
    // The position was already moved below the row by the equation before, so it returns to the
    // row's top.
    printPos_ = s.rowTop;
  } else {
    if (s.pending) Advance(s, lineUnit_);
    s.pending = false;
    s.rowTop = printPos_;
  }
  const int32_t* fr = e.FormatEqnRect;
  // The four numbers are left, top, right and bottom from the last screen pass; a bottom of 0
  // means the equation was not laid out yet.
  const bool laidOut = fr[3] > 0;
  // Equations in routine bodies are laid out in every pass; the others only when their old box
  // touches the display area or a full pass is asked for.
  const bool visible = s.drawAll || !laidOut || routineNo > 0 ||
                       (fr[1] <= s.display.Bottom && fr[3] >= s.display.Top);
  if (!visible) {
    // Off screen: it keeps its place from the last pass.
    printPos_ = fr[1];
    if (!sameRow) s.rowTop = printPos_;
    s.lastEqnBox = {fr[0], fr[1], fr[2], fr[3]};
    printPos_ = std::max(printPos_, fr[3]);
    s.pending = true;
    s.lastEqn = &e;
    s.lastEnd = e.SelEnd;
    s.rememberedLine = e.LineNo;
    s.commentBeforeRight = -1;
    return;
  }
  ErrorState = 0;
  std::optional<ItemList> items = ts.Layout(e, printPos_, routineNo);
  if (ErrorState != 0) {
    // The failure is only noted here, with its place in the text, and the pass stops.
    // ReportLayoutFailure tells the user later, outside the drawing.
    failedError_ = ErrorState;
    failedStart_ = e.SelBeg;
    failedEnd_ = e.SelEnd;
    failedLine_ = std::max(1, e.LineNo);
    ErrorState = 0;
    s.stop = true;
    return;
  }
  if (!items || items->empty()) {
    // The line shows nothing (an expanded copy inside a DUPLICATE block, an
    // output of a CALL before its last): the page goes on below what the row
    // already holds. The row stays the one of the last equation drawn, so
    // the equation that shows this line (the CALL at its last output) starts
    // a row of its own unless it shares the line of that drawn equation.
    ErrorState = 0;
    printPos_ = entryPos;
    s.rowTop = entryRowTop;
    s.pending = entryPending;
    // The text position still moves on, so comments that follow are placed after this line
    // although nothing was drawn for it.
    s.lastEnd = e.SelEnd;
    return;
  }
  ItemList& list = *items;
  // The first item of a list carries the box of the whole equation; the other items move with it
  // to the current position.
  Typesetter::ShiftV(list, printPos_ - list[0].Box.Top);
  // Bodies of routines and modules are indented by 15 units plus the IF indent; equations of Main
  // start at the left edge.
  int x = (routineNo > 0 || s.blockTag > 0) ? startX_ + 15 * ts.HUnit + list[0].IFIndent : startX_;
  if (sameRow) {
    x = s.lastEqnBox.Right + 10 * ts.HUnit;
    const int width = list[0].Box.Right - list[0].Box.Left;
    // Only paper has a fixed right edge; on the screen a shared row may run on beyond the window.
    if (s.p.printing && x + width > s.p.pageWidth - s.p.rightMargin) {
      // It does not fit beside the last one: a new row at the left margin.
      printPos_ = std::max(printPos_, s.lastEqnBox.Bottom);
      Advance(s, lineUnit_);
      Typesetter::ShiftV(list, printPos_ - list[0].Box.Top);
      s.rowTop = printPos_;
      x = startX_;
      sameRow = false;
    } else if (list[0].Box.Bottom < s.lastEqnBox.Bottom) {
      // Bottoms aligned.
      Typesetter::ShiftV(list, s.lastEqnBox.Bottom - list[0].Box.Bottom);
    }
  } else if (s.commentBeforeRight >= 0) {
    // A comment drawn at the start of this line keeps its place, and the equation begins 10 units
    // after it.
    x = std::max(x, s.commentBeforeRight + 10 * ts.HUnit);
  }
  s.commentBeforeRight = -1;
  // From here on x is a distance to move the items by, no longer the wanted left edge.
  x -= list[0].Box.Left;
  const int top = list[0].Box.Top;
  int right = list[0].Box.Right;
  // Single items may reach beyond the box of the first one.
  for (const Item& it : list) right = std::max(right, it.Box.Right);
  // Measured from the top of the row, since an equation lowered to align its bottom begins further
  // down.
  const int height = std::max(list[0].Box.Bottom, top + ts.GetHeight(list)) - s.rowTop;
  const int before = printPos_;
  // The step starts again at the row's top, so Advance judges the full height when it decides on a
  // new page. At least 1 keeps the position moving.
  printPos_ = s.rowTop;
  Advance(s, std::max(height, 1));
  if (s.p.printing && printPos_ < before) {
    // The row went to a new page.
    Typesetter::ShiftV(list, printPos_ - height - s.rowTop);
    s.rowTop = printPos_ - height;
  }
  // The box leaves out the drag offset, so dragging one equation does not move the layout of its
  // neighbours.
  const Rect box{list[0].Box.Left + x, list[0].Box.Top, right + x, s.rowTop + height};
  const int ox = e.OffsetX, oy = e.OffsetY;
  if (s.p.printing) {
    PrintPieces(s, list, x + ox, oy, list[0].Box.Bottom - list[0].Box.Top);
    if (s.stop) return;
  } else {
    int parens = 0;
    ts.Draw(list, x + ox, oy, parens);
    // Only the screen pass stores the box; printer positions would make the next screen pass skip
    // or misplace equations.
    e.FormatEqnRect[0] = box.Left;
    e.FormatEqnRect[1] = box.Top;
    e.FormatEqnRect[2] = box.Right;
    e.FormatEqnRect[3] = box.Bottom;
  }
  s.pending = true;
  FormatRec r;
  // The slightly larger box makes the object easier to hit and is also the area inverted when it
  // is selected.
  r.theBox = Inflated(box, 3, 1);
  r.theEqn = &e;
  r.FuncNo = routineNo;
  r.BlockNo = s.blockTag;
  AddRecord(s, r, e.LineNo, true);
  if (e.FormatEqnSelected && !s.p.printing) s.c.InvertRect(Moved(records_.back().theBox, ox, oy));
  s.lastEqnBox = box;
  maxXPos_ = std::max(maxXPos_, box.Right + ox);
  s.lastEqn = &e;
  s.lastEnd = e.SelEnd;
  s.rememberedLine = e.LineNo;
}

void FormattedPageModel::PrintPieces(Pass& s, ItemList& list, int x, int oy, int height) {
  Typesetter& ts = s.ts;
  // A printed equation may use half of the right margin: page width 1000 with margin 100 gives
  // 950.
  const int avail = s.p.pageWidth - s.p.rightMargin / 2;
  const int listTop = list[0].Box.Top;
  int parens = 0;
  // Draws the items from `from` up to but not including `to`, with the left edge of the first at
  // atX. Every part begins with the list's head item, and the count of open parentheses carries on
  // from part to part.
  auto drawPart = [&](size_t from, size_t to, int atX, int dy) {
    ItemList part;
    part.push_back(list[0]);
    for (size_t i = from; i < to; ++i) part.push_back(list[i]);
    ts.Draw(part, atX - list[from].Box.Left, dy, parens);
  };
  if (list.size() < 2 || x + list[0].Box.Left + ts.GetWidth(list) - list[0].Box.Left <= avail) {
    ts.Draw(list, x, oy, parens);
    return;
  }
  size_t from = 1;
  int curX = x + list[1].Box.Left;
  int dy = oy;
  int right = 0;
  for (const Item& it : list) right = std::max(right, it.Box.Right);
  for (;;) {
    if (s.p.breaks != nullptr && s.p.breaks->Stopped()) {
      s.stop = true;
      return;
    }
    std::vector<size_t> cuts;
    // A break may come before an operator or before the last item. Each cut lies after `from`, so
    // every round draws at least one item and the loop ends.
    for (size_t i = from + 1; i < list.size(); ++i)
      if (list[i].SpecialChar == typeset::special::OperatorText || i + 1 == list.size()) cuts.push_back(i);
    // The rest fits, or there is no place left to break it; in the second case it is drawn even if
    // it is too wide.
    if (curX + (right - list[from].Box.Left) <= avail || cuts.empty()) {
      drawPart(from, list.size(), curX, dy);
      return;
    }
    size_t cut = cuts.front();
    // Takes the last cut that still fits. When none does, the first one stays, so the part is as
    // short as it can be.
    for (size_t c : cuts)
      if (curX + (list[c].Box.Left - list[from].Box.Left) <= avail) cut = c;
    drawPart(from, cut, curX, dy);
    // The next piece gets a row of 1.2 times the height: 30 gives 36, a gap of 6.
    const int extra = static_cast<int>(std::lround(1.2 * height));
    Advance(s, extra);
    // The position is now the bottom of the new row, and this distance puts the items' top at one
    // height above it. It also holds when Advance has gone to a new page.
    dy = printPos_ - height - listTop + oy;
    // Continued pieces are set in by a third of the left margin, for example from 60 to 80.
    curX = s.p.leftMargin * 4 / 3;
    from = cut;
  }
}

void FormattedPageModel::AddRecord(Pass& s, FormatRec r, int lineNo, bool equation) {
  if (bookmarkCursor_ < s.bookmarkOrder.size()) {
    BookMarkRec& b = BookmarkList[s.bookmarkOrder[bookmarkCursor_]];
    if (b.LineNo <= lineNo) {
      // The bookmark jumps to the top of the object before, so that one stays in view above it; 1
      // is used when there is none.
      b.VPos = records_.empty() ? 1 : records_.back().theBox.Top;
      r.BookMark = static_cast<int>(s.bookmarkOrder[bookmarkCursor_]);
      ++bookmarkCursor_;
    }
  }
  (void)equation;
  records_.push_back(r);
}

// ---- headers -------------------------------------------------------------------

namespace {

// Draws a routine, module or parameter name in the typeset form at the
// typesetter's pen, and brings the pen back to the line.
void DrawName(Typesetter& ts, const std::string& name, int style, int lineY) {
  std::string n = name;
  bool greek = false;
  GreekName(n, 30, greek);
  ts.DrawUnderScoreString(n, ts.FontSize, greek ? typeset::kStyleSymbol : style, 0, true, greek, false, false,
                          false);
  ts.YPos = lineY;
}

// "(ins : outs)" of a header line at the pen, on the line at lineY.
void DrawParameterList(Typesetter& ts, PageCanvas& c, const std::vector<std::string>& ins,
                       const std::vector<std::string>& outs, const std::string& open, const std::string& outSep,
                       int lineY) {
  // Draws a text and moves the pen past it, so that names and plain pieces can alternate.
  auto plain = [&](const std::string& t) {
    c.Text(ts.XPos, lineY, t, ts.FontSize, typeset::kStylePlain, false);
    ts.XPos += c.TextWidth(t, ts.FontSize, typeset::kStylePlain);
  };
  const std::string sep = std::string(1, ListSeparator) + " ";
  auto names = [&](const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      DrawName(ts, list[i], typeset::kStylePlain, lineY);
      if (i + 1 < list.size()) plain(sep);
    }
  };
  plain(open);
  names(ins);
  // Without outputs the separator is left out too, which gives "(a, b)" and not "(a, b : )" when
  // the list separator is a comma.
  if (!outs.empty()) {
    plain(outSep);
    names(outs);
  }
  plain(")");
}

}  // namespace

void FormattedPageModel::FuncHeader(Pass& s, bool footer, int slot) {
  FuncProcRec* r = Routine(slot);
  if (r == nullptr) return;
  Typesetter& ts = s.ts;
  const int dx = footer ? r->FooterOffsetX : r->HeaderOffsetX;
  const int dy = footer ? r->FooterOffsetY : r->HeaderOffsetY;
  // The header fills the row that ends at the current position, so the caller must advance by one
  // line unit before calling.
  const int line = printPos_ - lineUnit_;
  ts.XPos = startX_ + dx;
  ts.YPos = line + dy;
  const int startPen = ts.XPos;
  s.c.SetTextColor(kBlack);
  const std::string word = footer ? "End" : (r->IsFunction() ? "Function" : "Procedure");
  s.c.Text(ts.XPos, ts.YPos, word, ts.FontSize, typeset::kStylePlain, false);
  ts.XPos += s.c.TextWidth(word, ts.FontSize, typeset::kStylePlain) + 10 * ts.HUnit;
  DrawName(ts, r->Name, typeset::kStyleBold, line + dy);
  int right = ts.XPos;
  int bottom = line + ts.FontHeight;
  if (!footer) {
    std::vector<std::string> ins, outs;
    typeset::RoutineHeaderNames(slot, ins, outs);
    DrawParameterList(ts, s.c, ins, outs, " (", " : ", line + dy);
    right = ts.XPos;
    if (!r->CommonPars.empty()) {
      const std::string sep = std::string(1, ListSeparator) + " ";
      // The $Common names take a second row, for which this method advances by itself; the caller
      // only reserves the first.
      Advance(s, ts.FontHeight);
      ts.XPos = startX_ + dx;
      const int cl = line + ts.FontHeight + dy;
      s.c.Text(ts.XPos, cl, "$Common ", ts.FontSize, typeset::kStylePlain, false);
      ts.XPos += s.c.TextWidth("$Common ", ts.FontSize, typeset::kStylePlain);
      const std::vector<std::string> common = typeset::CommonNames(slot);
      for (size_t i = 0; i < common.size(); ++i) {
        ts.YPos = cl;
        DrawName(ts, common[i], typeset::kStylePlain, cl);
        if (i + 1 < common.size()) {
          s.c.Text(ts.XPos, cl, sep, ts.FontSize, typeset::kStylePlain, false);
          ts.XPos += s.c.TextWidth(sep, ts.FontSize, typeset::kStylePlain);
        }
      }
      right = std::max(right, ts.XPos);
      Advance(s, lineUnit_);
      // The offset is taken out again, because the record's box must not contain it.
      bottom = cl - dy + ts.FontHeight;
    }
  }
  maxXPos_ = std::max(maxXPos_, right);
  FormatRec rec;
  // The pen started with the offset, so it is subtracted on both sides. With startX_ 10 and offset
  // 25 the pen begins at 35, but the box begins at 10 - 3 = 7, and the hit test adds the 25 again.
  rec.theBox = Inflated({startPen - dx, line, right - dx, bottom}, 3, 4);
  // A negative number marks the footer. The selection, offset and copy methods all read the sign
  // this way.
  rec.FuncNo = footer ? -slot : slot;
  AddRecord(s, rec, r->HeaderLineNo, false);
  const bool selected = footer ? r->FormatFooterSelected : r->FormatHeaderSelected;
  if (selected && !s.p.printing) s.c.InvertRect(Moved(rec.theBox, dx, dy));
  s.pending = false;
}

void FormattedPageModel::BlockHeader(Pass& s, bool footer, BlockRec& b) {
  Typesetter& ts = s.ts;
  const int dx = footer ? b.FooterOffsetX : b.HeaderOffsetX;
  const int dy = footer ? b.FooterOffsetY : b.HeaderOffsetY;
  // As in FuncHeader, the caller has reserved the row beforehand. Here the header always takes a
  // single row.
  const int line = printPos_ - lineUnit_;
  ts.XPos = startX_ + dx;
  ts.YPos = line + dy;
  const int startPen = ts.XPos;
  s.c.SetTextColor(kBlack);
  const std::string word = footer ? "END" : (b.isSubProgram ? "SUBPROGRAM" : "MODULE");
  s.c.Text(ts.XPos, ts.YPos, word, ts.FontSize, typeset::kStylePlain, false);
  ts.XPos += s.c.TextWidth(word, ts.FontSize, typeset::kStylePlain) + 10 * ts.HUnit;
  DrawName(ts, b.Name, typeset::kStyleBold, line + dy);
  if (!footer) {
    std::vector<std::string> ins, outs;
    typeset::BlockHeaderNames(b, ins, outs);
    // A header written without a colon shows its outputs after a plain list separator, as further
    // arguments.
    DrawParameterList(ts, s.c, ins, outs, "(", b.HasColon ? " : " : std::string(1, ListSeparator) + " ", line + dy);
  }
  const int right = ts.XPos;
  maxXPos_ = std::max(maxXPos_, right);
  FormatRec rec;
  rec.theBox = Inflated({startPen - dx, line, right - dx, line + ts.FontHeight}, 3, 4);
  rec.BlockNo = footer ? -b.Tag : b.Tag;
  // StartPos counts from 1 and LineOf from 0, hence the step down before and up after; the result
  // is a line number from 1.
  AddRecord(s, rec, LineOf(b.StartPos - 1) + 1, false);
  const bool selected = footer ? b.FormatFooterSelected : b.FormatHeaderSelected;
  if (selected && !s.p.printing) s.c.InvertRect(Moved(rec.theBox, dx, dy));
  s.pending = false;
}

// ---- comments ------------------------------------------------------------------

void FormattedPageModel::CommentsUpTo(Pass& s, int lastEnd, int stop) {
  // Draws the comments that start at or before `stop` and have not been reached yet. The cursor
  // does not go back, so each comment is handled once in a pass and the calls must come in text
  // order.
  if (!Display.ShowComments) return;
  // p is the line where the last equation ends and n the line of the object to come; comparing a
  // comment's line with them decides where it is drawn.
  const int p = lastEnd >= 1 ? LineOf(lastEnd - 1) : -1;
  const int n = stop >= 999999 ? 999999 : LineOf(std::max(0, stop));
  const FormatInfoRec& fi = FormatInfo();
  bool drew = false;
  while (commentCursor_ < CommentList.size() && CommentList[commentCursor_].Start - 1 <= stop) {
    CommentInfoRec& c = CommentList[commentCursor_++];
    if (!c.ShowinFormat) continue;
    drew = true;
    // Held to 0 or 1, because it is the index into the colour and style settings.
    const int type = std::clamp(c.CommentTypeNo, 0, 1);
    s.c.SetTextColor(s.doColor ? ColorRGBByIndex(fi.CommentColorNo[type]) : kBlack);
    // Start counts from 1 and Stop is the last character, so 5 to 9 takes the five characters at 4
    // to 8.
    const int b = std::max(0, c.Start - 1), e = std::min(static_cast<int>(text_.size()), c.Stop);
    std::string text = e > b ? text_.substr(b, e - b) : std::string();
    if (!text.empty() && (text.back() == '"' || text.back() == '}')) text.pop_back();
    if (type == 1 && !text.empty()) text.erase(0, 1);
    const int cl = LineOf(b);
    int x = startX_, y = printPos_;
    // Three cases: a comment on the line of the last equation goes to its right at about
    // mid-height, one on the line of the next equation goes at the start of that row, and any
    // other gets rows of its own.
    if (cl == p && s.lastEqn != nullptr) {
      x = s.lastEqnBox.Right + 10 * s.ts.HUnit;
      y = (s.lastEqnBox.Top + s.lastEqnBox.Bottom) / 2 - s.ts.FontHeight / 4 - s.ts.VUnit - 3;
      s.sameLineComment = true;
    } else if (cl >= n) {
      // The row of the last equation must be closed before printPos_ is read, or the comment would
      // be drawn over it.
      if (s.pending) Advance(s, lineUnit_);
      s.pending = false;
      y = printPos_;
      s.sameLineComment = true;
    } else {
      if (s.pending) Advance(s, lineUnit_);
      s.pending = false;
      y = printPos_;
      s.sameLineComment = false;
    }
    const bool advanced = [&] {
      // A comment of several lines moves the position itself; only one that did not, and stands
      // alone, gets its two rows afterwards.
      const int before = printPos_;
      DrawCommentText(s, c, text, x, y);
      return printPos_ != before;
    }();
    // Tells the next equation to begin to the right of this comment.
    if (cl >= n && cl != p) s.commentBeforeRight = c.Box[2];
    if (!advanced && !s.sameLineComment) Advance(s, 2 * lineUnit_);
    if (c.FormatSelected && !s.p.printing)
      s.c.InvertRect(Moved({c.Box[0], c.Box[1], c.Box[2], c.Box[3]}, c.OffsetX, c.OffsetY));
  }
  if (drew) s.c.SetTextColor(kBlack);
}

void FormattedPageModel::DrawCommentText(Pass& s, CommentInfoRec& c, std::string text, int x, int y) {
  Typesetter& ts = s.ts;
  PageCanvas& cv = s.c;
  const bool printing = s.p.printing;
  // Draws one comment with its small markup: '_' lowers, '^' raises, a bracket after a word makes
  // an index, and codes such as "_bar" set accents. Characters gather in `run` and are drawn
  // together whenever position, size or line changes.
  const int tab = 20 * ts.HUnit;
  const int lower = static_cast<int>(std::lround(ts.VUnit * ts.FontSize * 5.0 / 12));
  const int raise = static_cast<int>(std::lround(ts.FontSize * ts.VUnit / 5.0));
  const int lineEnd = printing ? s.p.pageWidth - s.p.rightMargin : s.p.clientWidth - 40;
  // Screen lines stand wider apart than printed ones: a line unit of 24 gives a step of 34.
  const int step = printing ? lineUnit_ : lineUnit_ * 4 / 3 + 2;
  const int type = std::clamp(c.CommentTypeNo, 0, 1);
  const int style = CanvasCommentStyle(
      printing ? FormatInfo().PrintCommentStyleNo[type] : FormatInfo().CommentStyleNo[type], printing);
  const int full = ts.FontSize, small = ts.FontSize * 7 / 8;
  // Two comments on one row: the second goes right of the first.
  if (y == lastCommentBox_.Top && lastCommentBox_.Right >= x) x = lastCommentBox_.Right + 13;
  const int ox = c.OffsetX, oy = c.OffsetY;
  // As with the records, the box is stored without the drag offset.
  c.Box[0] = x;
  c.Box[1] = y;
  lastCommentBox_.Left = x;
  lastCommentBox_.Top = y;
  text = RaiseBracketedUnits(text);
  // With variable units shown, a unit at the start of the comment is cut: "[m/s] speed" leaves
  // "speed". If the bracket is not closed, nothing is left.
  if (Display.ShowVariableUnits && !text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    text = close == std::string::npos ? std::string() : text.substr(close + 1);
    while (!text.empty() && text[0] == ' ') text.erase(0, 1);
  }
  if (text.empty()) {
    // An empty comment gets a box without height, which MouseDown skips.
    c.Box[2] = x;
    c.Box[3] = y;
    return;
  }
  int penX = x, penY = y, widest = x, lines = 1;
  int part = 0;  // 0 on the line, 1 raised, -1 lowered
  int parens = 0;
  bool literalBracket = false;
  // Where the current word begins on the page; accents are centred on or drawn across the stretch
  // from here to the pen.
  int wordStart = penX;
  std::string run;
  auto size = [&] { return part == 0 ? full : small; };
  // Has to run before `part` or the pen changes, since the run is drawn with the values of that
  // moment.
  auto flush = [&] {
    if (run.empty()) return;
    const int yy = penY + (part > 0 ? -raise : part < 0 ? lower : 0);
    cv.Text(penX + ox, yy + oy, run, size(), style, false);
    penX += cv.TextWidth(run, size(), style);
    widest = std::max(widest, penX);
    run.clear();
  };
  auto endPart = [&] {
    flush();
    part = 0;
  };
  auto newLine = [&](int left) {
    flush();
    part = 0;
    penY += step;
    penX = left;
    wordStart = penX;
    ++lines;
  };
  auto accent = [&](std::string_view code) {
    // Draws the word first, so the pen marks its end: a word from 100 to 120 gets its dot at 110.
    flush();
    const int mid = (wordStart + penX) / 2 + ox;
    const int top = penY + oy;
    const int r = std::max(1, ts.HUnit);
    if (code == "_dot") {
      cv.FilledDot(mid, top, r);
    } else if (code == "_ddot") {
      cv.FilledDot(mid - 2 * r, top, r);
      cv.FilledDot(mid + 2 * r, top, r);
    } else if (code == "_bar") {
      cv.Line(wordStart + ox, top, penX + ox, top);
    } else if (code == "_hat") {
      cv.Line(mid - 3, top + 2, mid, top - 1);
      cv.Line(mid, top - 1, mid + 3, top + 2);
    } else {
      cv.Text(wordStart + ox, top - 3 - ts.FontHeight / 2, "~", size(), style, false);
    }
  };
  // Wrapped lines of a comment at the left edge continue there; for one further right they are set
  // in by startX_.
  const int continueX = x == startX_ ? startX_ : x + startX_;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      // The CR of a CR LF pair has already made the new line.
      if (ch == '\n' && i > 0 && text[i - 1] == '\r') continue;
      newLine(startX_);
      continue;
    }
    // Word wrap near the right edge.
    if (ch == ' ' && penX + cv.TextWidth(run, size(), style) > lineEnd - 40) {
      // The blank at the break is dropped. If only blanks remain before the line's end, no new row
      // is started, which would otherwise stay empty.
      size_t j = i + 1;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      if (j < text.size() && text[j] != '\r' && text[j] != '\n') newLine(continueX);
      continue;
    }
    if (ch == '\t') {
      endPart();
      // Goes to the next tab stop even from one it stands on: with tab 20 and start 10, a pen at
      // 35 moves to 50.
      penX = startX_ + ((penX - startX_) / tab + 1) * tab;
      wordStart = penX;
      continue;
    }
    if (part != 0 && (ch == ']' || ch == typeset::kMiddleDot)) {
      endPart();
      // The bracket that closes an index such as "x[1]" is not shown. It is shown when its opening
      // one was, as in "[m^2]", where it also ends the raised part.
      if (ch == typeset::kMiddleDot || literalBracket) run += ch;
      literalBracket = false;
      continue;
    }
    if (ch == '[') {
      // A bracket at the start or after a blank is ordinary text; after a word it opens a lowered
      // index.
      if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t') {
        run += ch;
        literalBracket = true;
      } else if (part != 0) {
        run += ',';
      } else {
        flush();
        part = -1;
      }
      continue;
    }
    if (ch == '_') {
      static constexpr std::string_view kCodes[] = {"_ddot", "_dot", "_bar", "_hat", "_tilde"};
      bool done = false;
      for (std::string_view code : kCodes)
        if (text.compare(i, code.size(), code) == 0) {
          accent(code);
          // Stops on the last character of the code; the loop's own step then goes past it.
          i += code.size() - 1;
          done = true;
          break;
        }
      if (done) continue;
      // A second mark inside a part becomes a comma: "x_a_b" shows x with the index "a,b".
      if (part != 0) run += ',';
      else {
        flush();
        part = -1;
      }
      continue;
    }
    if (ch == '^') {
      if (part != 0) run += ',';
      else {
        flush();
        part = 1;
      }
      continue;
    }
    if (ch == '(') ++parens;
    if (ch == ')' && parens > 0) --parens;
    const bool ender = ch == ' ' || ch == ')' || ch == '*' || ch == '+' || ch == '-' || ch == '/' || ch == '=';
    if (ender) {
      const bool minusAfterCaret = ch == '-' && i > 0 && text[i - 1] == '^';
      // A blank always ends the raised or lowered part, an operator only outside parentheses. A
      // minus right after the caret belongs to the exponent, as in "s^-1".
      if (part != 0 && !minusAfterCaret && (ch == ' ' || parens == 0)) endPart();
      run += ch;
      flush();
      wordStart = penX;
      continue;
    }
    run += ch;
  }
  flush();
  maxXPos_ = std::max(maxXPos_, widest + ox);
  c.Box[2] = widest;
  c.Box[3] = std::max(penY + lineUnit_ + 2, y + lineUnit_ + 2);
  lastCommentBox_.Right = c.Box[2];
  lastCommentBox_.Bottom = c.Box[3];
  if (lines > 1) {
    // The text took rows of its own: the page goes on below it.
    const int below = penY + step;
    if (below > printPos_) Advance(s, below - printPos_);
  }
}

// ---- failures ------------------------------------------------------------------

void FormattedPageModel::ReportLayoutFailure() {
  // To be called after the pass that failed; without a noted failure it does nothing.
  if (failedError_ == 0) return;
  int error = failedError_;
  // Cleared before the report, so that a second call finds nothing to repeat.
  failedError_ = 0;
  ErrorState = error;
  ReportEquationError(error, failedStart_, failedEnd_, failedLine_);
  ErrorState = 0;
  // The stopped pass left part of the equations without valid places, so the next one lays out
  // everything.
  MaxVPos = 0;
  Windows().ShowWindow("Equations");
}

// ---- selection and dragging ------------------------------------------------------

bool FormattedPageModel::ObjectSelected(const FormatRec& r) const {
  // The order of the tests matters: equation records also carry FuncNo and BlockNo, so theEqn must
  // be looked at first. The flag lives on the document's object and not on the record, so it
  // outlasts the records of one pass.
  if (r.theEqn != nullptr) return r.theEqn->FormatEqnSelected;
  if (r.FuncNo != 0) {
    const FuncProcRec* f = Routine(std::abs(r.FuncNo));
    return f != nullptr && (r.FuncNo > 0 ? f->FormatHeaderSelected : f->FormatFooterSelected);
  }
  const BlockRec* b = BlockByTag(std::abs(r.BlockNo));
  return b != nullptr && r.BlockNo != 0 && (r.BlockNo > 0 ? b->FormatHeaderSelected : b->FormatFooterSelected);
}

void FormattedPageModel::SetObjectSelected(const FormatRec& r, bool on) {
  if (r.theEqn != nullptr) {
    r.theEqn->FormatEqnSelected = on;
  } else if (r.FuncNo != 0) {
    if (FuncProcRec* f = Routine(std::abs(r.FuncNo))) (r.FuncNo > 0 ? f->FormatHeaderSelected : f->FormatFooterSelected) = on;
  } else if (r.BlockNo != 0) {
    if (BlockRec* b = BlockByTag(std::abs(r.BlockNo)))
      (r.BlockNo > 0 ? b->FormatHeaderSelected : b->FormatFooterSelected) = on;
  }
}

// The offset is read from the object each time, so a drag takes effect for hit tests before the
// next pass.
PagePoint FormattedPageModel::ObjectOffset(const FormatRec& r) const {
  if (r.theEqn != nullptr) return {r.theEqn->OffsetX, r.theEqn->OffsetY};
  if (r.FuncNo != 0) {
    const FuncProcRec* f = Routine(std::abs(r.FuncNo));
    if (f == nullptr) return {};
    return r.FuncNo > 0 ? PagePoint{f->HeaderOffsetX, f->HeaderOffsetY}
                        : PagePoint{f->FooterOffsetX, f->FooterOffsetY};
  }
  const BlockRec* b = BlockByTag(std::abs(r.BlockNo));
  if (b == nullptr || r.BlockNo == 0) return {};
  return r.BlockNo > 0 ? PagePoint{b->HeaderOffsetX, b->HeaderOffsetY} : PagePoint{b->FooterOffsetX, b->FooterOffsetY};
}

void FormattedPageModel::AddObjectOffset(const FormatRec& r, int dx, int dy) {
  if (r.theEqn != nullptr) {
    // The sum is formed in a wider type before it is brought back to the 16 bits of the field.
    r.theEqn->OffsetX = SaturateInt16(long{r.theEqn->OffsetX} + dx);
    r.theEqn->OffsetY = SaturateInt16(long{r.theEqn->OffsetY} + dy);
  } else if (r.FuncNo != 0) {
    FuncProcRec* f = Routine(std::abs(r.FuncNo));
    if (f == nullptr) return;
    // The references pick the header's or the footer's fields by the sign, so the addition is
    // written only once.
    int32_t& x = r.FuncNo > 0 ? f->HeaderOffsetX : f->FooterOffsetX;
    int32_t& y = r.FuncNo > 0 ? f->HeaderOffsetY : f->FooterOffsetY;
    x = Clamp32(static_cast<long long>(x) + dx);
    y = Clamp32(static_cast<long long>(y) + dy);
  } else if (r.BlockNo != 0) {
    BlockRec* b = BlockByTag(std::abs(r.BlockNo));
    if (b == nullptr) return;
    int16_t& x = r.BlockNo > 0 ? b->HeaderOffsetX : b->FooterOffsetX;
    int16_t& y = r.BlockNo > 0 ? b->HeaderOffsetY : b->FooterOffsetY;
    x = SaturateInt16(long{x} + dx);
    y = SaturateInt16(long{y} + dy);
  }
}

void FormattedPageModel::UnselectAll() {
  // Goes through the document and not the records, so objects that were off screen in the last
  // pass lose their mark too.
  ForEveryEquation([](EquationRec& e) { e.FormatEqnSelected = false; });
  for (const auto& b : Blocks().blocks)
    if (b) b->FormatHeaderSelected = b->FormatFooterSelected = false;
  for (int i = 1; i <= RoutineCount(); ++i)
    if (FuncProcRec* f = Routine(i)) f->FormatHeaderSelected = f->FormatFooterSelected = false;
  for (CommentInfoRec& c : CommentList) c.FormatSelected = false;
}

void FormattedPageModel::MarkAllSelected() {
  UnselectAll();
  // Reaches only objects with a record, so a full pass, as DoSelectAll asks for, must come first.
  // Comments are not marked.
  for (const FormatRec& r : records_) SetObjectSelected(r, true);
}

bool FormattedPageModel::IsSelected(bool onlyEqns) const {
  for (const FormatRec& r : records_)
    if (ObjectSelected(r)) return true;
  // With onlyEqns the comments are left out, but a selected header or footer still counts.
  if (onlyEqns) return false;
  for (const CommentInfoRec& c : CommentList)
    if (c.ShowinFormat && c.FormatSelected) return true;
  return false;
}

// Starts a possible drag on the first object under the point, records before comments. A press on
// an empty place clears the selection.
void FormattedPageModel::MouseDown(PagePoint p) {
  movingEquation_ = movingComment_ = false;
  hitRecord_ = hitComment_ = -1;
  for (size_t i = 0; i < records_.size(); ++i) {
    const PagePoint o = ObjectOffset(records_[i]);
    if (Contains(Moved(records_[i].theBox, o.x, o.y), p)) {
      movingEquation_ = true;
      hitRecord_ = static_cast<int>(i);
      // Both points start equal, so the drag outline first lies exactly on the object.
      hitPt_ = lastPt_ = p;
      return;
    }
  }
  if (Display.ShowComments)
    for (size_t i = 0; i < CommentList.size(); ++i) {
      const CommentInfoRec& c = CommentList[i];
      if (!c.ShowinFormat || c.Box[3] <= c.Box[1]) continue;
      if (Contains(Moved({c.Box[0], c.Box[1], c.Box[2], c.Box[3]}, c.OffsetX, c.OffsetY), p)) {
        movingComment_ = true;
        hitComment_ = static_cast<int>(i);
        hitPt_ = lastPt_ = p;
        return;
      }
    }
  UnselectAll();
}

void FormattedPageModel::MouseMove(PagePoint p) {
  if (Dragging()) lastPt_ = p;
}

typeset::Rect FormattedPageModel::DragOutline() const {
  const int dx = lastPt_.x - hitPt_.x, dy = lastPt_.y - hitPt_.y;
  // The index is checked again because a pass during the drag may have rebuilt the records.
  // Without a drag the result is an empty box.
  if (movingEquation_ && hitRecord_ >= 0 && hitRecord_ < static_cast<int>(records_.size())) {
    const FormatRec& r = records_[static_cast<size_t>(hitRecord_)];
    const PagePoint o = ObjectOffset(r);
    return Moved(r.theBox, o.x + dx, o.y + dy);
  }
  if (movingComment_ && hitComment_ >= 0 && hitComment_ < static_cast<int>(CommentList.size())) {
    const CommentInfoRec& c = CommentList[static_cast<size_t>(hitComment_)];
    return Moved({c.Box[0], c.Box[1], c.Box[2], c.Box[3]}, c.OffsetX + dx, c.OffsetY + dy);
  }
  return {};
}

void FormattedPageModel::MouseUp(PagePoint p) {
  const int dx = p.x - hitPt_.x, dy = p.y - hitPt_.y;
  // A movement of up to one pixel in each direction is still a click and toggles the selection;
  // from two pixels on it is a drag and is added to the offset.
  const bool click = std::abs(dx) <= 1 && std::abs(dy) <= 1;
  if (movingComment_ && hitComment_ >= 0 && hitComment_ < static_cast<int>(CommentList.size())) {
    CommentInfoRec& c = CommentList[static_cast<size_t>(hitComment_)];
    if (click) {
      c.FormatSelected = !c.FormatSelected;
    } else {
      c.OffsetX = Clamp32(static_cast<long long>(c.OffsetX) + dx);
      c.OffsetY = Clamp32(static_cast<long long>(c.OffsetY) + dy);
    }
  } else if (movingEquation_ && hitRecord_ >= 0 && hitRecord_ < static_cast<int>(records_.size())) {
    const FormatRec& r = records_[static_cast<size_t>(hitRecord_)];
    if (click) SetObjectSelected(r, !ObjectSelected(r));
    else AddObjectOffset(r, dx, dy);
  }
  movingComment_ = movingEquation_ = false;
  hitRecord_ = hitComment_ = -1;
}

// ---- jumps -------------------------------------------------------------------

EquationRec* FormattedPageModel::EquationAt(PagePoint p) const {
  // Headers and footers are passed over; a point on none of the equations gives nullptr.
  for (const FormatRec& r : records_)
    if (r.theEqn != nullptr && Contains(r.theBox, p)) return r.theEqn;
  return nullptr;
}

void FormattedPageModel::JumpToEquation(EquationRec* e) {
  // Set also for nullptr, which clears the current equation and still brings up the window.
  CurrentEquation = e;
  Windows().ShowWindow("Equations");
  if (e == nullptr) return;
  const int n = static_cast<int>(Editor().Text().size());
  // Equation positions refer to the compiled text and count from 1; EditorPlace turns them into
  // editor places. The limits keep the selection inside the text and its end at or after its
  // start.
  const int s = std::clamp(EditorPlace(e->SelBeg - 1), 0, n);
  Editor().Select(s, std::clamp(EditorPlace(e->SelEnd - 1), s, n));
}

int FormattedPageModel::PositionForCaret(int caret) const {
  int pos = 0;
  for (const auto& e : MainBlock().Equations) {
    if (!e || e->EHide || e->isDiagramEqn) continue;
    // Relies on Main's equations standing in text order: the last one that begins at or before the
    // caret and has been laid out gives the position, or 0 if there is none.
    if (EditorPlace(e->SelBeg - 1) > caret) break;
    if (e->FormatEqnRect[3] > 0) pos = e->FormatEqnRect[1];
  }
  return pos;
}

int FormattedPageModel::BookmarkPosition(int lineNo) const {
  // VPos was filled in by AddRecord during a pass; -1 means no bookmark has this line.
  for (const BookMarkRec& b : BookmarkList)
    if (b.LineNo == lineNo) return b.VPos;
  return -1;
}

// ---- copies -------------------------------------------------------------------

namespace {

// A header line of the text, cut at its first comment.
std::string HeaderText(int from, int to) {
  const int n = static_cast<int>(CompileText.size());
  // The limits make any range harmless, so the caller may pass the rest of the whole text as `to`.
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  std::string t = CompileText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  // Each stop cuts what the ones before left over, so the earliest in the text wins: a header
  // followed by a quoted comment keeps only the part before the quote.
  for (char stop : {'"', '{', '\r', '\n'}) {
    const size_t p = t.find(stop);
    if (p != std::string::npos) t.erase(p);
  }
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(0, 1);
  return t;
}

}  // namespace

// Collects the selected objects in page order and removes their marks on the way, so a second call
// gives nothing until something is selected again.
std::vector<FormattedPageModel::CopyPiece> FormattedPageModel::TakeSelectedPieces() {
  std::vector<CopyPiece> out;
  for (const FormatRec& r : records_) {
    if (!ObjectSelected(r)) continue;
    CopyPiece piece;
    if (r.theEqn != nullptr) {
      piece.eqn = r.theEqn;
      piece.routineNo = std::abs(r.FuncNo);
      piece.blockTag = std::abs(r.BlockNo);
    } else if (r.FuncNo != 0) {
      const FuncProcRec* f = Routine(std::abs(r.FuncNo));
      if (f == nullptr) continue;
      // HeaderStart counts from 1. The footer text is limited to 34 characters: "End " and up to
      // 30 of the name.
      piece.text = r.FuncNo > 0 ? HeaderText(f->HeaderStart - 1, f->HeaderEnd) : ("End " + f->Name).substr(0, 34);
    } else {
      const BlockRec* b = BlockByTag(std::abs(r.BlockNo));
      if (b == nullptr) continue;
      // The end of the header is not known here, so the rest of the text is passed and HeaderText
      // cuts it at the first comment or line end.
      piece.text = r.BlockNo > 0 ? HeaderText(b->StartPos - 1, static_cast<int>(CompileText.size())) : "end " + b->Name;
    }
    SetObjectSelected(r, false);
    out.push_back(piece);
  }
  return out;
}

typeset::Rect FormattedPageModel::DrawEquationAlone(PageCanvas& canvas, EquationRec& e, int routineNo, int blockTag,
                                                    int x, int y, int points) {
  // Uses a typesetter of its own, so the page's records and position stay as they are.
  Typesetter ts(canvas);
  ts.SetupFonts(points);
  ts.ResetPage();
  ts.ShowVariableUnits = Display.ShowVariableUnits;
  ts.ShowConstantUnits = Display.ShowConstantUnits;
  BlockRec* const hold = &CurrentBlock();
  // The layout has to run in the equation's own block; an unknown tag leaves the current one in
  // place.
  if (BlockRec* b = BlockByTag(blockTag)) SetCurrentBlock(b == &MainBlock() ? nullptr : b);
  const int savedError = ErrorState;
  ErrorState = 0;
  std::optional<ItemList> items = ts.Layout(e, 0, routineNo);
  Rect box{};
  if (ErrorState == 0 && items && !items->empty()) {
    ItemList& list = *items;
    Typesetter::ShiftV(list, -list[0].Box.Top);
    int right = list[0].Box.Right;
    for (const Item& it : list) right = std::max(right, it.Box.Right);
    // The box answered is that of the equation before placing, with top 0 and without the drag
    // offset. It stays empty if the layout fails or shows nothing.
    box = {list[0].Box.Left, 0, right, list[0].Box.Bottom};
    canvas.SetTextColor(kBlack);
    int parens = 0;
    ts.Draw(list, x - box.Left + e.OffsetX, y + e.OffsetY, parens);
  }
  // A failed layout was reported by the page pass that showed it.
  ErrorState = savedError;
  SetCurrentBlock(hold == &MainBlock() ? nullptr : hold);
  return box;
}

// ---- the single-equation view --------------------------------------------------

void FormattedPageModel::BeginSingleEquationView(const EquationRec& e, int routineNo, int blockTag) {
  // The settings are saved only on the first entry. Going from one equation to another inside the
  // view would otherwise save the changed settings and lose the user's own.
  if (!single_.on) single_.saved = Display;
  single_.on = true;
  // The equation is not owned here; DrawFormatEqns looks it up in the document before using it.
  single_.eqn = &e;
  single_.routineNo = routineNo;
  single_.blockTag = blockTag;
  Display.ShowComments = false;
  Display.ShowConstantUnits = true;
  Display.ShowVariableUnits = true;
  MaxVPos = 0;
}

bool FormattedPageModel::EndSingleEquationView() {
  if (!single_.on) return false;
  Display = single_.saved;
  single_.on = false;
  single_.eqn = nullptr;
  // Forces a full layout, as the view left no places for the other equations.
  MaxVPos = 0;
  return true;
}

void FormattedPageModel::Clear() {
  // The records hold plain pointers to equations, so they must be dropped before those equations
  // go away.
  records_.clear();
  movingEquation_ = movingComment_ = false;
  hitRecord_ = hitComment_ = -1;
  failedError_ = 0;
  MaxVPos = 0;
  // Brings the saved display settings back; without this they would stay as the view had set them.
  if (single_.on) EndSingleEquationView();
}

FormattedPageModel& FormattedEquationsPage() {
  // Created at the first call and shared by all callers for the rest of the run.
  static FormattedPageModel model;
  return model;
}

}  // namespace zor
