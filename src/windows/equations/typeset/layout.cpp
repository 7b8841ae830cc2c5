// The layout half of the typesetter: operand items, box helpers and the
// arithmetic constructs replayed from the token code.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/property_object.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/tokens.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor::typeset {

namespace {

// NewItem cuts texts to this length. Code that must show more writes the full text into S
// afterwards and measures again, or puts it into LongS for Draw to wrap.
constexpr int kMaxItemText = 30;
// The constant drawn as the Greek pi: the twelve-digit literal and the value
// the name `pi` compiles to.
bool IsPiConstant(double x) { return x == kPi12Digits || x == std::numbers::pi; }
// Numbers above this stand for string constants (number - base - 1).
constexpr int kStringConstBase = 216005;
// The seed argument the compiler adds to Random and RandG written without one.
constexpr double kNoRandomSeed = 99999;
// The number an operand list stands for (a constant's text), or false.
bool OperandNumber(const ItemList& l, double& v);

bool Formatted() { return FormatInfo().ShowSubscripts; }

std::string ListSepBlank() { return std::string(1, ListSeparator) + " "; }

// The first match alone is replaced, and a text without a match stays as it is, so callers need
// not test for one.
void ReplaceFirst(std::string& s, std::string_view what, std::string_view with) {
  const size_t p = s.find(what);
  if (p != std::string::npos) s.replace(p, what.size(), with);
}

// Parenthesize makes either a text item "(" or an empty item with a SpecialChar that is drawn to
// size, so both forms count as an opening parenthesis.
bool IsOpen(const Item& it) {
  return it.S == "(" || it.SpecialChar == special::LeftParen || it.SpecialChar == special::LeftParen2;
}
bool IsClose(const Item& it) {
  return it.S == ")" || it.SpecialChar == special::RightParen || it.SpecialChar == special::RightParen2;
}

// Visits the items outside exponent groups.
template <class F>
void ForOutsideExponents(const ItemList& l, F f) {
  // Power marks the first item of an exponent kOpExpFirst and the last kOpExpLast. An exponent of
  // one item carries just kOpExpLast, so a kOpExpLast met outside a group is skipped alone and
  // opens nothing.
  bool inExp = false;
  for (const Item& it : l) {
    if (!inExp && (it.Operator == kOpExpFirst || it.Operator == kOpExpLast)) {
      inExp = it.Operator == kOpExpFirst;
      continue;
    }
    if (inExp) {
      if (it.Operator == kOpExpLast) inExp = false;
      continue;
    }
    f(it);
  }
}

// u must already hold a real box: a union with a fresh all-zero Rect would pull the extent to the
// origin. GetHeight and Midline therefore start from the first item that counts.
void Unite(Rect& u, const Rect& b) {
  u.Left = std::min(u.Left, b.Left);
  u.Top = std::min(u.Top, b.Top);
  u.Right = std::max(u.Right, b.Right);
  u.Bottom = std::max(u.Bottom, b.Bottom);
}

// Moves Right along with Left, so the box keeps its width. A changed Width field does not reach
// the box this way, hence the line Box.Right = Box.Left + Width after many calls.
void SetLeft(Item& it, int left) {
  it.Box.Right += left - it.Box.Left;
  it.Box.Left = left;
}

}  // namespace

// State of one replay of the postfix token code. st is the operand stack, one laid-out ItemList
// per operand; con, str, prop, sum, narg and fref are the next unread places in the equation's
// side arrays, so tokens must be taken strictly in order. noShow drops the line from the listing,
// stop ends the replay early with the stack as it stands.
struct Typesetter::Run {
  const EquationRec& e;
  int lineTop;
  int openRoutine;
  std::vector<ItemList> st;
  size_t pos = 0, con = 0, str = 0;
  size_t prop = 0, sum = 0, narg = 0, fref = 0;
  size_t end = static_cast<size_t>(-1);  // tokens from here on are not replayed
  bool noShow = false;
  bool stop = false;
};

// Points become pixels at 96 per inch: 10 points give 960 / 72 = 13. FontSize must be set before
// the heights are measured; with a FontHeight of 15, LineUnit is 11 + 1 = 12. The units are held
// at 1 or more because VUnit is later a divisor and both scale the gaps.
void Typesetter::SetupFonts(int points, int hUnit, int vUnit) {
  HUnit = std::max(1, hUnit);
  VUnit = std::max(1, vUnit);
  FontSize = std::clamp(points * 96 / 72, 6, 28);
  Select(FontSize, 0);
  FontHeight = c_.TextHeight("Hg", FontSize, 0);
  LineUnit = FontHeight * 3 / 4 + 1;
}

// Nesting depth, pending jump labels and gathered CALL outputs live on from one Layout call to the
// next, so equations have to be laid out in their written order. Clearing them here keeps an
// unfinished block or CALL from spilling into the next run.
void Typesetter::ResetPage() {
  ifDepth_ = dupDepth_ = elseLabel_ = repeatLabel_ = 0;
  outNames_.clear();
  blockOuts_.clear();
}

// Makes one text item with its box at the origin; callers move it to its place. Size -1 marks a
// head, an item that is not drawn and stands for the extent of a group: it is measured in FontSize
// but leaves the selected font alone.
Item Typesetter::NewItem(std::string_view text, int size, int style) {
  Item it;
  it.S = std::string(text.substr(0, kMaxItemText));
  int dashes = 0;
  // Minus signs become en dashes, each with 2 * HUnit of extra width. Texts that open with
  // kBlueOn, the units, keep their hyphens.
  if (it.S.empty() || it.S[0] != kBlueOn)
    for (char& ch : it.S)
      if (ch == '-') {
        ch = kEnDash;
        ++dashes;
      }
  PrimeSuffixToQuotes(it.S, kMaxItemText);
  it.Size = size;
  it.Style = style;
  const int sz = size > 0 ? size : FontSize;
  it.Height = c_.TextHeight("Hg", std::clamp(sz, 6, 28), style);
  // A measured 15 counts as 16 while FontHeight keeps 15; the difference stays under the limit of
  // 2 by which Parenthesize tells a single line.
  if (it.Height == 15) it.Height = 16;
  if (size != -1) Select(sz, style);
  it.Width = ItemTextWidth(it) + 2 * HUnit * dashes;
  it.Box = {0, 0, it.Width, it.Height};
  return it;
}

// Sums the widths character by character, close to the way DrawUnderScoreString will draw them:
// accents and marks take no room, sub- and superscripts count 8/9, text behind a | is left out. At
// 6 units a character and HUnit 1, T_12 gives 6 + 5 + 5 + 3 = 19, the last 3 being padding on the
// right.
int Typesetter::ItemTextWidth(const Item& it) {
  std::string s = it.S;
  for (const char* acc : {"\\.", "\\:", "\\*", "\\_", "\\^", "\\~"}) ReplaceFirst(s, acc, "");
  const int size = std::clamp(it.Size > 0 ? it.Size : FontSize, 6, 28);
  int sum = 0;
  bool small = false, index = false;
  for (char ch : s) {
    // Inside brackets the text is back at full size, as it is drawn. The closing bracket is
    // counted here because a ] without its [ takes no room further down.
    if (ch == '[') {
      small = false;
      index = true;
    } else if (ch == ']' && index) {
      small = index = false;
      sum += c_.TextWidth("]", size, it.Style);
      continue;
    }
    if (ch == kSupOn || ch == kLowOn || ch == '_') {
      small = true;
      continue;
    }
    if (ch == kSupOff || ch == kLowOff || ch == ']') {
      small = false;
      continue;
    }
    if (ch == kBlueOn || ch == kBlueOff) continue;
    if (ch == '|') break;
    const int w = c_.TextWidth(std::string_view(&ch, 1), size, it.Style);
    sum += small ? w * 8 / 9 : w;
  }
  return sum + 3 * HUnit;
}

// The right edge measured from x = 0, not the extent of the list: where a list starts elsewhere,
// callers subtract front().Box.Left. It reads Left + Width, so an item whose Width was changed
// counts even before its box is updated.
int Typesetter::GetWidth(const ItemList& l) const {
  int w = 0;
  for (const Item& it : l)
    if (it.Size > 0) w = std::max(w, it.Box.Left + it.Width);
  return w;
}

// Exponents are left out, so x^2 is as high as x and can still get parentheses of one line. A list
// without a drawn item outside exponents falls back on the first item's box; an empty list gives
// 0.
int Typesetter::GetHeight(const ItemList& l) const {
  if (l.empty()) return 0;
  bool any = false;
  Rect u;
  ForOutsideExponents(l, [&](const Item& it) {
    if (it.Size <= 0) return;
    if (!any) u = it.Box;
    else Unite(u, it.Box);
    any = true;
  });
  if (!any) u = l.front().Box;
  return u.Bottom - u.Top;
}

// The y by which neighbours are lined up. A fraction bar outside exponents wins over the boxes,
// the widest if there are several, so that an operator stands level with the bar and not with the
// middle of uneven halves. The list is not const because the chosen bar is marked MainBar.
int Typesetter::Midline(ItemList& l) const {
  if (l.empty()) return 0;
  if (l.size() == 1) return (l[0].Box.Top + l[0].Box.Bottom) / 2;
  bool any = false, inExp = false;
  Rect u;
  Item* bar = nullptr;
  for (Item& it : l) {
    if (!inExp && (it.Operator == kOpExpFirst || it.Operator == kOpExpLast)) {
      inExp = it.Operator == kOpExpFirst;
      continue;
    }
    if (inExp) {
      if (it.Operator == kOpExpLast) inExp = false;
      continue;
    }
    if (it.Width <= 0) continue;
    if (!any) u = it.Box;
    else Unite(u, it.Box);
    any = true;
    if ((it.SpecialChar == special::Bar || it.SpecialChar == special::MainBar) &&
        (!bar || it.Width > bar->Width))
      bar = &it;
  }
  if (bar) {
    bar->SpecialChar = special::MainBar;
    // This is where Draw puts the stroke, not the middle of the bar's own box.
    return bar->Box.Top + 9 * VUnit;
  }
  if (!any) u = l.front().Box;
  return (u.Top + u.Bottom) / 2;
}

// Moves b and leaves a in place. Chains of calls go left part, operator, right part, so that the
// part laid first fixes the line for the rest.
void Typesetter::CentreOn(ItemList& a, ItemList& b) const { ShiftV(b, Midline(a) - Midline(b)); }

void Typesetter::ShiftH(ItemList& l, int dx) {
  for (Item& it : l) {
    it.Box.Left += dx;
    it.Box.Right += dx;
  }
}

void Typesetter::ShiftV(ItemList& l, int dy) {
  for (Item& it : l) {
    it.Box.Top += dy;
    it.Box.Bottom += dy;
  }
}

// Builds the box that encloses the list from index `from` on. The first box goes in whatever its
// size, later items count when Size > 0. With from = 1 a placeholder at index 0 is kept out of the
// union.
Item Typesetter::NewHead(const ItemList& l, size_t from) {
  Item h = NewItem("", -1, 0);
  if (l.size() <= from) return h;
  Rect u = l[from].Box;
  for (size_t i = from; i < l.size(); ++i)
    if (l[i].Size > 0) Unite(u, l[i].Box);
  h.Box = u;
  return h;
}

// Afterwards front() is the head and front().Box the extent of the whole list, which the
// constructs below read as the operand's edges. An existing head is refreshed, not doubled; as its
// old box is part of the union, it can grow but not shrink.
void Typesetter::GroupList(ItemList& l) {
  if (l.empty()) return;
  Item h = NewHead(l);
  if (l.front().Size > 0) l.insert(l.begin(), std::move(h));
  else l.front().Box = h.Box;
}

void Typesetter::ClearSpacing(ItemList& l) {
  for (Item& it : l)
    if (it.SpecialChar == special::OperatorText) it.SpecialChar = 0;
}

// Scales the boxes by 7/8 about the origin, so the list also moves and the caller has to place it
// afterwards, as Power does. Heads with Size -1 keep their size; a size of 6 becomes 3, which
// Select raises to 6 again when drawing.
void Typesetter::ShrinkList(ItemList& l) {
  for (Item& it : l) {
    if (it.Size > 5) it.Size -= 3;
    it.Box = {it.Box.Left * 7 / 8, it.Box.Top * 7 / 8, it.Box.Right * 7 / 8, it.Box.Bottom * 7 / 8};
    it.Width = it.Box.Right - it.Box.Left;
  }
}

// Looks for an operator outside "(" and ")" items: a+b has one, (a+b) has none. The marks of an
// exponent use the same Operator field and are passed over, so x^2 counts as one operand.
bool Typesetter::HasTopLevelOperator(const ItemList& l) {
  int depth = 0;
  for (const Item& it : l) {
    if (it.S == "(") ++depth;
    else if (it.S == ")") --depth;
    else if (depth == 0 && it.Operator != 0 && it.Operator != kOpExpFirst && it.Operator != kOpExpLast)
      return true;
  }
  return false;
}

// True when a plus or minus is open to its neighbours. In (a+b) the pair opens at depth 0 before
// an operator is seen, so its closing sign takes the answer back to false; in (a+b)+c the second
// plus sets it again. A product alone does not count.
bool Typesetter::NeedsParens(const ItemList& l) {
  int depth = 0;
  bool enclosed = false, seenOp = false, answer = false;
  for (const Item& it : l) {
    if (it.Operator == kOpPlus || it.Operator == kOpMinus) {
      answer = true;
      seenOp = true;
    }
    if (IsOpen(it)) {
      if (depth == 0 && !seenOp) enclosed = true;
      ++depth;
    } else if (IsClose(it)) {
      --depth;
      if (depth == 0 && enclosed) {
        answer = false;
        enclosed = false;
      }
    }
  }
  return answer;
}

// Expects a list whose front() spans it, a head or a single item, because the places of both signs
// are taken from that box. An empty list stays empty.
void Typesetter::Parenthesize(ItemList& l) {
  if (l.empty()) return;
  const int h = GetHeight(l);
  Item lp, rp;
  ItemList one(1);
  // Within one unit of a text line the signs are ordinary characters; another height gets empty
  // items with a SpecialChar that Draw strokes to size. With FontHeight 15 a list of 16 takes
  // characters, a fraction of 35 the drawn signs. The unit bars of ConvertUnits exist just in the
  // drawn form.
  if (std::abs(h - FontHeight) < 2) {
    lp = NewItem("(", FontSize, 0);
    rp = NewItem(")", FontSize, 0);
    lp.Width += HUnit;
    rp.Width += HUnit;
    lp.Box.Right = lp.Box.Left + lp.Width;
    rp.Box.Right = rp.Box.Left + rp.Width;
    one[0] = std::move(lp);
    CentreOn(l, one);
    lp = std::move(one[0]);
    one[0] = std::move(rp);
    CentreOn(l, one);
    rp = std::move(one[0]);
  } else {
    const int code = doConvertBars ? special::UnitBar : 0;
    lp = NewItem("", h, 0);
    rp = NewItem("", h, 0);
    lp.SpecialChar = code ? code : special::LeftParen;
    rp.SpecialChar = code ? code : special::RightParen;
    for (Item* p : {&lp, &rp}) {
      p->Height = h;
      // A fifth of the height, at least 7 * HUnit: with HUnit 1, 50 high gives 10 wide and 30 high
      // gives 7.
      p->Width = std::max(h / 5, 7 * HUnit);
      p->Box.Bottom = l.front().Box.Bottom;
      p->Box.Top = p->Box.Bottom - h;
    }
  }
  // The left sign takes over the list's left edge, then the list moves right by the sign's width.
  // Not until then does front().Box.Right give the place for the right sign. The inserts come last
  // because they replace front().
  SetLeft(lp, l.front().Box.Left);
  lp.Box.Right = lp.Box.Left + lp.Width;
  ShiftH(l, lp.Width);
  SetLeft(rp, l.front().Box.Right + HUnit);
  rp.Box.Right = rp.Box.Left + rp.Width;
  l.insert(l.begin(), std::move(lp));
  l.push_back(std::move(rp));
  GroupList(l);
}

// Above a million in size the number goes to exponent form and the zeros before the E are
// stripped; otherwise the shortest of 2 to 8 significant digits that reads back to the same double
// is taken. 0.25 needs two digits; 1/3 does not read back even from eight and is shown with four.
std::string Typesetter::FormatConstantText(double x) const {
  std::string t;
  if (std::fabs(x) > 1000000) {
    t = FormatReal(DecForm{DecStyle::FloatDecimal, 5}, x);
    for (size_t p; (p = t.find("0E")) != std::string::npos;) t.erase(p, 1);
  } else {
    bool found = false;
    for (int d = 2; d <= 8 && !found; ++d) {
      t = FormatSignificant(x, d);
      bool ok = false;
      const double back = ParseRealOrInf(t, ok);
      found = ok && back == x;
    }
    if (!found) t = FormatSignificant(x, 4);
  }
  // Tidies the exponent: 1.5E+06 loses the zero and the plus and becomes 1.5E6, 5E+0 loses the
  // exponent altogether, and 2.E+6 also drops its bare point.
  ReplaceFirst(t, "E-0", "E-");
  const size_t p = t.find("E+0");
  if (p != std::string::npos) {
    if (p + 3 == t.size()) t.erase(p);
    else t.erase(p + 2, 1);
  }
  ReplaceFirst(t, ".E", "E");
  ReplaceFirst(t, "E+", "E");
  return t;
}

// Strips one outer pair of brackets and, when names are formatted, turns powers into superscript
// marks. Each ^ is overwritten by kSupOn, which is what lets the search loop end; kSupOff goes in
// where the exponent stops.
std::string Typesetter::FormatUnitText(std::string t) const {
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  if (!Formatted()) return t;
  t = TrimBlanks(t);
  for (size_t at; (at = t.find('^')) != std::string::npos;) {
    t[at] = kSupOn;
    // Parentheses around a plain exponent are dropped, so m^(2) shows a bare 2; with /, + or -
    // inside they stay.
    if (at + 1 < t.size() && t[at + 1] == '(' && t.back() == ')') {
      const std::string rest = t.substr(at + 1);
      if (rest.find_first_of("/+-") == std::string::npos) {
        t.pop_back();
        t.erase(at + 1, 1);
      }
    }
    int depth = 0;
    size_t i = at + 1;
    bool closed = false;
    for (; i < t.size(); ++i) {
      char& ch = t[i];
      if (ch == static_cast<char>(192)) ch = '-';
      if (ch == '(') ++depth;
      if (ch == ')') {
        --depth;
        continue;
      }
      // The first character after the mark cannot end the exponent, so s^-1 keeps its minus sign
      // and gets kSupOff at the end of the text. In m^2-K the - after the 2 ends it.
      if (depth <= 0 && i > at + 1 &&
          (ch == '\t' || ch == ' ' || ch == '(' || ch == '*' || ch == '-' || ch == '/' || ch == ']' ||
           ch == kMiddleDot)) {
        t.insert(i, 1, kSupOff);
        closed = true;
        break;
      }
    }
    if (!closed) t += kSupOff;
  }
  return t;
}

Item Typesetter::NameItem(std::string name, const EquationRec& e, bool) {
  // In complex mode the last two characters of a name are cut off, unless the equation has its
  // real or its imaginary part on the left. Names of one or two characters stay whole.
  if (TheBlock().doComplex && !e.RealonLeft && !e.ImagonLeft && name.size() > 2) name.resize(name.size() - 2);
  // An array element keeps its index in brackets after the formatted stem,
  // so that T[1] and the name T_1 never look alike.
  std::string index;
  if (Formatted() && !name.empty() && name.back() == ']') {
    const size_t b = name.find('[');
    if (b != std::string::npos && b > 0) {
      index = name.substr(b);
      name.resize(b);
    }
  }
  // Taken from the stem before Greek names are replaced. It lets DrawUnderScoreString keep an
  // operator inside the subscript instead of ending the subscript there.
  const bool opInSub = name.find_first_of("-+*/") != std::string::npos;
  bool greek = false, g1 = false, g2 = false;
  GreekNameU(name, greek);
  const size_t us = name.find('_');
  // Stem and subscripts are checked for Greek names one at a time, as each is drawn in its own
  // font: for T_alpha_beta the T stays plain, and IsGreek1 and IsGreek2 answer for the two parts.
  // A part that begins with @ is left for DrawUnderScoreString, which looks it up itself.
  if (Formatted() && us != std::string::npos && us + 1 < name.size()) {
    std::string part = name.substr(us + 1);
    std::string second;
    const size_t us2 = part.find('_');
    if (us2 != std::string::npos && us2 + 1 < part.size()) {
      second = part.substr(us2 + 1);
      part.resize(us2);
      GreekNameU(second, g2);
      second = "_" + second;
    }
    if (!part.empty() && part[0] != '@') GreekNameU(part, g1);
    name = name.substr(0, us + 1) + part + second;
  }
  name += index;
  Item it = NewItem(name, FontSize, greek ? kStyleSymbol : kStylePlain);
  it.IsGreek1 = g1;
  it.IsGreek2 = g2;
  it.OperatorisSubscript = opInSub;
  return it;
}


// ---- The token loop ----

std::optional<ItemList> Typesetter::Layout(const EquationRec& e, int lineTop, int openRoutine) {
  // A null result means that nothing is shown for the equation; whether that is an error is told
  // by ErrorState. Control lines such as End, Repeat and Else are built by this helper, ordinary
  // equations by replaying their tokens.
  auto oneLine = [&](const std::string& text, bool ifElse, int indent) {
    Item it = NewItem(text, FontSize, 0);
    it.IsIForELSE = ifElse;
    it.IFIndent = indent;
    ItemList l{std::move(it)};
    ShiftV(l, lineTop);
    return l;
  };
  // DuplicateInd tells the parts of a DUPLICATE block apart: -1 gives no line, 1 is the head, 2
  // the End.
  if (e.DuplicateInd == -1) return std::nullopt;
  if (e.DuplicateInd == 1) {
    // The head of a DUPLICATE block: its loop as written, else the loop
    // variable (the statement's target).
    const std::string text = DuplicateHead(e, openRoutine);
    ItemList l = oneLine(text, true, (ifDepth_ + dupDepth_) * IndentIf);
    if (l[0].S.size() < text.size()) {
      // Bounds written as long expressions: the whole head on its line.
      l[0].S = text;
      l[0].Width = ItemTextWidth(l[0]);
      l[0].Box.Right = l[0].Box.Left + l[0].Width;
    }
    // Raised after the head is laid out and lowered before the End line, so both stand at the same
    // indent with the loop's body one step further in.
    ++dupDepth_;
    return l;
  }
  if (e.DuplicateInd == 2) {
    dupDepth_ = std::max(0, dupDepth_ - 1);
    return oneLine("End", false, (ifDepth_ + dupDepth_) * IndentIf);
  }
  // A statement unrolled by DUPLICATE shows once, as written, with its loops;
  // an equation looked at alone shows the copy itself.
  if (e.IsLoopEqn && !SingleEquationView) {
    // Copies with LoopShownByFirst give no line. One that has the loop's own equation is laid out
    // by LoopLayout, which calls back into this method with LoopEqn; without it the copy goes on
    // below like another equation.
    if (e.LoopShownByFirst) return std::nullopt;
    if (e.LoopEqnInfo && e.LoopEqnInfo->LoopEqn) return LoopLayout(*e.LoopEqnInfo, lineTop, openRoutine);
  }
  if (e.isArrayAssignment == 1) {
    ItemList l = oneLine(e.ArrayAssignmentEqn.substr(0, kMaxItemText), false, 0);
    // S holds the first 30 characters for measuring; Draw takes LongS and wraps it to the window.
    l[0].SpecialChar = special::LongText;
    l[0].LongS = e.ArrayAssignmentEqn;
    return l;
  }
  Run r{e, lineTop, openRoutine, {}};
  ItemList labelItem;
  if (e.EqnLabel == 99999) return std::nullopt;
  if (IsRepeatLabel(e.EqnLabel)) {
    ItemList l = oneLine("Repeat", true, (ifDepth_ + dupDepth_) * IndentIf);
    // The body of the loop stands one step in; IfLine takes the step back when it meets the
    // matching UNTIL.
    ++ifDepth_;
    return l;
  }
  // Labels of IF blocks. A jump over the ELSE part leaves its target in elseLabel_, so an even
  // label inside a block closes it as EndIf, and another label met while a target is pending
  // starts the ELSE part. Without a pending target the depth drops and the statement itself is
  // laid out. Reaching the target clears it.
  if (IsLabelPairLabel(e.EqnLabel)) {
    if (e.EqnLabel == elseLabel_) elseLabel_ = 0;
    if (e.EqnLabel % 2 == 0 && ifDepth_ > 0) {
      --ifDepth_;
      return oneLine("EndIf", true, (ifDepth_ + dupDepth_) * IndentIf);
    }
    if (elseLabel_ != 0)
      return oneLine("Else", true, (ifDepth_ + dupDepth_) * IndentIf - IndentIf / 2);
    ifDepth_ = std::max(0, ifDepth_ - 1);
  } else if (e.EqnLabel >= 1) {
    Item it = NewItem(std::to_string(e.EqnLabel) + ":", FontSize, kStyleUnderline);
    it.Box.Top += lineTop;
    it.Box.Bottom += lineTop;
    labelItem.push_back(std::move(it));
  }
  // The last of the hidden equations that join a module's parameters to
  // the arguments of a CALL in Main stands for the whole CALL statement.
  if (e.CallBlockNo < 0) ModuleCallLine(r);
  else RunTokens(r);
  // An error can leave half-built operands on the stack, so it is tested before the stack is
  // looked at. noShow covers jumps and CALL outputs that are still being gathered.
  if (ErrorState != 0) return std::nullopt;
  if (r.noShow || r.st.empty()) return std::nullopt;
  // A complete equation folds into one operand. More than one left over means that an operator
  // between them was missing.
  if (r.st.size() > 1) {
    SetError(kMsgSyntaxMissingOperator);
    return std::nullopt;
  }
  ItemList result = std::move(r.st.back());
  if (!labelItem.empty()) {
    // The label stands at the left: the equation moves behind it, and the label is then centred on
    // the equation's line, which may lie lower than a single text line when there is a fraction.
    ShiftH(result, labelItem[0].Box.Right + 2 * HUnit);
    ItemList one = std::move(labelItem);
    CentreOn(result, one);
    result.insert(result.begin(), one.begin(), one.end());
    GroupList(result);
  }
  // Indents apply to routines alone. IfLine has already raised ifDepth_ for the block it opens, so
  // its own line takes one level off: the first If gets 1 - 1 = 0, its body 1.
  if (openRoutine > 0 && !result.empty()) {
    int levels = ifDepth_ + dupDepth_;
    if (result.front().IsIForELSE) --levels;
    result.front().IFIndent = levels * IndentIf;
  }
  return result;
}

// Lays out the statement as written with Block pointed at the names of the loop, since its
// variable numbers belong to that table. Block is put back right after the layout, also when there
// was nothing to show, because the other equations use the table that was there before.
std::optional<ItemList> Typesetter::LoopLayout(const LoopEqnRec& loop, int lineTop, int openRoutine) {
  BlockRec* const held = Block;
  Block = loop.Names.get();
  std::optional<ItemList> result = Layout(*loop.LoopEqn, lineTop, openRoutine);
  Block = held;
  if (!result || result->empty()) return result;
  // "for i = 1  to  n" after eight blanks at the right edge; a second loop
  // variable follows after the list separator.
  ItemList suffix;
  int x = GetWidth(*result);
  // Sets a text at x and moves x to its right edge, so the parts of the suffix line up in the
  // order of the calls.
  auto put = [&](const std::string& text, bool inLoop, int specialChar = 0) {
    Item it = NewItem(text, FontSize, kStylePlain);
    it.IsinDuplicate = inLoop;
    it.SpecialChar = specialChar;
    it.Box.Left = x;
    it.Box.Right = x + it.Width;
    it.Box.Top += lineTop;
    it.Box.Bottom += lineTop;
    x = it.Box.Right;
    suffix.push_back(std::move(it));
  };
  put("        ", true);
  bool first = true;
  for (const LoopIndexRec& level : loop.LoopIndexInfo) {
    // Levels without didInsert are left out. If none remains, the suffix with its eight blanks is
    // dropped and the statement returned as it is.
    if (!level.didInsert) continue;
    put(first ? std::string("for") : std::string(1, ListSeparator), true, special::OperatorText);
    put(" " + level.LoopVar, true);
    put(" = ", false);
    put(level.LowLoopS + "  to  ", true);
    put(level.HighLoopS, true);
    first = false;
  }
  if (first) return result;
  CentreOn(*result, suffix);
  result->insert(result->end(), suffix.begin(), suffix.end());
  GroupList(*result);
  return result;
}

// Sub-codes are compiled as ordinary constants, so by now the number is an item on the stack; its
// text is read back and the entry removed. For a one-argument function the stack ends in code,
// argument, and below is 1. After the call the arguments lie on top without a gap.
bool Typesetter::TakeSubCode(Run& r, int below, int& code) {
  // The sub-code operand stands `below` entries under the top.
  if (static_cast<int>(r.st.size()) <= below) {
    SetError(kMsgSyntax);
    return false;
  }
  const size_t at = r.st.size() - 1 - static_cast<size_t>(below);
  const ItemList& l = r.st[at];
  std::string text;
  for (const Item& it : l)
    if (it.Size > 0) text += it.S;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be a number; an operand with something behind the digits is refused.
  if (text.empty() || *end != '\0') {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  code = static_cast<int>(v);
  r.st.erase(r.st.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

// Runs to the end of the code or to r.end, which ModuleCallLine sets to leave the closing Equal
// unread. An error or r.stop also ends it. Step reads its token without a check of its own, so pos
// < end is needed here.
bool Typesetter::RunTokens(Run& r) {
  const auto& P = r.e.PolArray;
  const size_t end = std::min(P.size(), r.end);
  while (r.pos < end && ErrorState == 0 && !r.stop) Step(r);
  return ErrorState == 0;
}

// Handles one token of the postfix code: operands are pushed, operators and functions take their
// operands off the stack and push the combined layout. A failure sets ErrorState and returns, and
// the loop in RunTokens stops on it.
void Typesetter::Step(Run& r) {
  const EquationRec& e = r.e;
  const auto& P = e.PolArray;
  // Items are made at y = 0 and moved to the line here, so lists on the stack already stand at
  // their line and CentreOn has little left to correct.
  auto push = [&](Item it) {
    it.Box.Top += r.lineTop;
    it.Box.Bottom += r.lineTop;
    r.st.push_back(ItemList{std::move(it)});
  };
  // Reads the word that follows some tokens. It must be taken off even when nothing is shown, or
  // it would be read as the next token.
  auto argWord = [&](int32_t& v) {
    if (r.pos >= P.size()) {
      SetError(kMsgSyntax);
      return false;
    }
    v = P[r.pos++];
    return true;
  };
  {
    const int32_t t = P[r.pos++];
    int32_t v = 0;
    switch (t) {
      case tok::Const: {
        if (r.con >= e.ConArray.size()) {
          SetError(kMsgSyntax);
          break;
        }
        const double x = e.ConArray[r.con++];
        if (IsPiConstant(x)) {
          Item it = NewItem(std::string(1, kPiChar), FontSize, kStyleSymbol);
          it.SpecialChar = special::Pi;
          push(std::move(it));
          break;
        }
        std::string text = FormatConstantText(x);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
        Item it = NewItem(text, FontSize, 0);
        // Draw shows the E as x10 with a raised exponent, so the item is widened by that text less
        // the E: at 6 units a character and HUnit 1, 24 + 1 - 6 = 19. The box also grows by 2 *
        // VUnit above and below, and Draw adds the upper part back.
        if (text.find('E') != std::string::npos) {
          it.SpecialChar = special::ExpNumber;
          it.Width += c_.TextWidth("x10 ", FontSize, 0) + HUnit - c_.TextWidth("E", FontSize, 0);
          it.Box.Right = it.Box.Left + it.Width;
          it.Box.Top -= 2 * VUnit;
          it.Box.Bottom += 2 * VUnit;
        }
        push(std::move(it));
        // con has already moved on, so the units of this constant are at con - 1.
        const size_t ci = r.con - 1;
        if (ShowConstantUnits && ci < e.ConUnitsArray.size() && e.ConUnitsArray[ci] > 0)
          AppendUnits(r, StringByIndex(e.ConUnitsArray[ci]), " [");
        break;
      }
      case tok::Var:
      case tok::ImagVar: {
        if (!argWord(v)) break;
        // The imaginary part is shown when the equation asks for it; otherwise nothing is pushed,
        // but the argument word is already consumed.
        if (t == tok::ImagVar && !e.ImagonLeft) break;
        BlockRec& b = TheBlock();
        if (v < 1 || v > static_cast<int32_t>(b.Variable.size())) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        push(NameItem(b.Variable[static_cast<size_t>(v - 1)].Name, e, false));
        if (ShowVariableUnits) AppendUnits(r, b.Variable[static_cast<size_t>(v - 1)].Units, "[");
        break;
      }
      case tok::RoutineVar: {
        if (!argWord(v)) break;
        std::string name;
        // A negative number is variable -v of Main; others are parameters of the open routine,
        // looked up by ParVarNo first and by their place in Pars as a fallback. What is still
        // nameless shows as p and the number.
        if (v < 0) {
          BlockRec& m = MainBlock();
          if (-v <= static_cast<int32_t>(m.Variable.size())) name = m.Variable[static_cast<size_t>(-v - 1)].Name;
        } else if (FuncProcRec* rt = r.openRoutine > 0 ? Routine(r.openRoutine) : nullptr) {
          for (const ParRec& p : rt->Pars)
            if (p.ParVarNo == v) name = p.Name;
          if (name.empty() && v < static_cast<int32_t>(rt->Pars.size())) name = rt->Pars[static_cast<size_t>(v)].Name;
        }
        std::string units;
        if (v < 0) {
          BlockRec& m = MainBlock();
          if (-v <= static_cast<int32_t>(m.Variable.size())) units = m.Variable[static_cast<size_t>(-v - 1)].Units;
        } else if (FuncProcRec* rt = r.openRoutine > 0 ? Routine(r.openRoutine) : nullptr) {
          for (const ParRec& p : rt->Pars)
            if (p.ParVarNo == v) units = p.Units;
        }
        if (name.empty()) name = "p" + std::to_string(v);
        push(NameItem(name, e, true));
        if (ShowVariableUnits) AppendUnits(r, units, "[");
        break;
      }
      case tok::Jump:
        if (!argWord(v)) break;
        // Labels up to kMaxTextLabel are shown as GoTo with the number underlined. Larger ones
        // belong to IF blocks and loops: the line is hidden and the target kept, so that Layout
        // can tell an Else from an EndIf at a later label.
        if (v <= kMaxTextLabel) {
          Item w = NewItem("GoTo", FontSize, 0);
          Item n = NewItem(std::to_string(v), FontSize, kStyleUnderline);
          SetLeft(n, w.Box.Right + 6 * HUnit);
          ItemList l{std::move(w), std::move(n)};
          ShiftV(l, r.lineTop);
          GroupList(l);
          r.st.push_back(std::move(l));
        } else {
          if (IsLabelPairLabel(v)) elseLabel_ = v;
          else repeatLabel_ = v;
          r.noShow = true;
        }
        break;
      case tok::StrConst: {
        if (r.str >= e.StrArray.size()) {
          SetError(kMsgSyntax);
          break;
        }
        std::string text = "'" + StringByIndex(e.StrArray[r.str++]) + "'";
        // The first _DOT in the string becomes the dot accent, so 'm_dot' shows a dotted m. The
        // place found in the upper-case copy is used on the text itself.
        const size_t dot = UpperCase(text).find("_DOT");
        if (dot != std::string::npos) text.replace(dot, 4, "\\.");
        push(NewItem(text, FontSize, 0));
        break;
      }
      case tok::TableRunNo: push(NewItem("TableRun#", FontSize, 0)); break;
      case tok::TableName: push(NewItem("TableName$", FontSize, 0)); break;
      case tok::LoopNo: push(NewItem("Loop#", FontSize, 0)); break;
      case tok::PixelsPerInch: push(NewItem("PixelsperInch#", FontSize, 0)); break;
      case tok::ImagUnit: push(NewItem("i", FontSize, 0)); break;
      case tok::NamedConst: {
        // Shown by its value, not its name.
        if (!argWord(v)) break;
        const auto& list = ConstantList();
        if (v < 1 || v > static_cast<int32_t>(list.size())) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        const ConstantRec& c = list[static_cast<size_t>(v - 1)];
        // A constant whose name ends in $ is a text and is shown in quotes; others show their
        // value to six digits.
        if (!c.Name.empty() && c.Name.back() == '$') push(NewItem("'" + c.TextV[0] + "'", FontSize, 0));
        else push(NewItem(FormatSignificant(c.Value[0], 6), FontSize, 0));
        break;
      }
      case tok::DegSuffix:
      case tok::RadSuffix: {
        if (r.st.empty() || r.st.back().empty()) {
          SetError(kMsgSyntax);
          break;
        }
        // The suffix goes onto the last item of the operand on top, whose width and box grow by
        // the same text. It is no operand of its own, so the height of the stack does not change.
        Item& top = r.st.back().back();
        const std::string add = t == tok::DegSuffix ? std::string(1, kDegree) : std::string("rad");
        top.S += add;
        top.Width += c_.TextWidth(add, std::clamp(top.Size, 6, 28), top.Style);
        top.Box.Right = top.Box.Left + top.Width;
        break;
      }
      case tok::ArgSep: break;  // arguments stay separate entries for their function
      case tok::Plus:
      case tok::Minus:
      case tok::Equal:
      case tok::Times: Binary(r, t); break;
      case tok::Divide: Divide(r); break;
      case tok::Negate: Sign(r); break;
      case tok::Power: Power(r); break;
      case tok::IfTest: Compare(r); break;
      case tok::Sqrt: Root(r); break;
      case tok::Abs: AbsValue(r); break;
      case tok::Exp: OneArgFunction(r, "exp"); break;
      case tok::Log10: OneArgFunction(r, "log"); break;
      case tok::Ln: OneArgFunction(r, "ln"); break;
      case tok::Sin: OneArgFunction(r, "sin"); break;
      case tok::Cos: OneArgFunction(r, "cos"); break;
      case tok::Tan: OneArgFunction(r, "tan"); break;
      case tok::ArcSin: OneArgFunction(r, "arcsin"); break;
      case tok::ArcCos: OneArgFunction(r, "arccos"); break;
      case tok::ArcTan: OneArgFunction(r, "arctan"); break;
      case tok::Sinh: OneArgFunction(r, "sinh"); break;
      case tok::Cosh: OneArgFunction(r, "cosh"); break;
      case tok::Tanh: OneArgFunction(r, "tanh"); break;
      case tok::IfFunc:
      case tok::IfTexts: {
        if (r.st.size() < 5) {
          SetError(kMsgSyntax);
          break;
        }
        // Binary joins the two entries on top, so the five operands are taken off and put back one
        // at a time: the first is joined with the second, the result with the third, and so on.
        std::vector<ItemList> args(std::make_move_iterator(r.st.end() - 5), std::make_move_iterator(r.st.end()));
        r.st.resize(r.st.size() - 5);
        r.st.push_back(std::move(args[0]));
        for (size_t k = 1; k < 5 && ErrorState == 0; ++k) {
          r.st.push_back(std::move(args[k]));
          Binary(r, kOpList);
        }
        if (ErrorState == 0) PrefixName(r.st.back(), r.lineTop, "If ", kStyleBold, false, true);
        break;
      }
      case tok::BesselFamily: {
        static const char* kNames[] = {"I_0", "I_1", "J_0", "J_1", "K_0", "K_1", "Y_0", "Y_1"};
        int code = 0;
        if (!TakeSubCode(r, 1, code)) break;
        if (code < 1 || code > 8) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        OneArgFunction(r, kNames[code - 1]);
        break;
      }
      case tok::ComplexPart: {
        static const char* kNames[] = {"real", "imag", "magnitude", "angle", "angleDeg", "angleRad", "conj", "cis"};
        int code = 0;
        if (!TakeSubCode(r, 1, code)) break;
        if (code < 1 || code > 8) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        OneArgFunction(r, kNames[code - 1]);
        break;
      }
      case tok::OneArg: {
        // Indexed by the sub-code less 1. The empty entry keeps the later names at their places,
        // and its code 7 is refused below.
        static const char* kNames[] = {"Round", "Trunc", "arccosh", "arcsinh", "arctanh", "StringVal", "",
                                       "Erf", "Erfc", "Step", "lowercase$", "UPPERCASE$", "StringLen",
                                       "NLookupRows", "GAMMA", "FLOOR", "SIGN", "DIAGRAMWIDTH#",
                                       "DIAGRAMHEIGHT#", "NLookupColumns", "Factorial", "ShortFileName$",
                                       "UnitsOf$", "TRIM$", "CHR$", "Ceil", "NArrayColumns", "NArrayRows",
                                       "NFileRows", "UnitSystem$", "TimeStamp$", "TimeStamp", "FileExists",
                                       "LookupTabName$", "TableTabName$"};
        int code = 0;
        if (!TakeSubCode(r, 1, code)) break;
        if (code < 1 || code > 35 || code == 7) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        // The argument of UnitsOf$ is a variable's number on the stack; it is replaced by the name
        // before the function is put around it.
        if (code == 23) VariableNumberOperand(r, r.st.back(), r.openRoutine > 0);
        OneArgFunction(r, kNames[code - 1]);
        break;
      }
      case tok::TwoArg: {
        int code = 0;
        // Two arguments lie above the sub-code. A code without a name in the switch, 9 or 10 for
        // example, ends in an error.
        if (!TakeSubCode(r, 2, code)) break;
        const char* name = nullptr;
        switch (code) {
          case 1: name = "CONCAT$"; break;
          case 2: name = "STRINGPOS"; break;
          case 3: name = "INTEGRALVALUE"; break;
          case 4: name = "MOD"; break;
          case 5: name = "UncertaintyOf"; break;
          case 6: name = "LOOKUPCOLNAME$"; break;
          case 7: name = "CHI_SQUARE"; break;
          case 8: name = "STRING$"; break;
          case 11: name = "J"; break;
          case 12: name = "Y"; break;
          case 13: name = "I"; break;
          case 14: name = "K"; break;
        }
        if (!name) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        if (code == 3) VariableNumberOperand(r, r.st.back(), false);
        // The second operand of UncertaintyOf is not shown: it is popped and the rest laid out as
        // a function of one argument.
        if (code == 5) {
          r.st.pop_back();
          OneArgFunction(r, name);
        } else {
          MultiArgFunction(r, name, 2, true);
        }
        break;
      }
      case tok::ThreeArg: {
        static const char* kNames[] = {"COPY$", "ConvertTemp", "Random", "RGB", "RandG"};
        int code = 0;
        if (!TakeSubCode(r, 3, code)) break;
        if (code < 1 || code > 5) {
          SetError(kMsgSyntaxMissingOperator);
          break;
        }
        if (code == 2) {
          // ConvertTemp: the scales compile to their string numbers.
          for (size_t k = r.st.size() >= 3 ? r.st.size() - 3 : r.st.size(); k + 1 < r.st.size(); ++k) {
            double v = 0;
            // The loop covers the first two of the three operands and leaves the one on top alone.
            // Numbers above the base are strings: 216010 stands for string 216010 - 216005 - 1 =
            // 4.
            if (!OperandNumber(r.st[k], v) || v <= kStringConstBase) continue;
            ItemList l{NewItem(StringByIndex(static_cast<int>(v) - kStringConstBase - 1), FontSize, 0)};
            ShiftV(l, r.lineTop);
            r.st[k] = std::move(l);
          }
        }
        if ((code == 3 || code == 5) && !r.st.empty()) {
          // Random and RandG: the seed 99999 stands for none written.
          double seed = 0;
          if (OperandNumber(r.st.back(), seed) && seed == kNoRandomSeed) {
            r.st.pop_back();
            MultiArgFunction(r, kNames[code - 1], 2, true);
            break;
          }
        }
        MultiArgFunction(r, kNames[code - 1], 3, true);
        break;
      }
      case tok::SumMark:
      case tok::ProductMark: SumProduct(r, t == tok::ProductMark); break;
      case tok::NArgFunc: ArrayFunction(r); break;
      case tok::Integral: IntegralSign(r); break;
      case tok::UserFunction: UserCall(r); break;
      case tok::PolarToRect: PolarForm(r); break;
      case tok::UnitSystem: UnitSystemCall(r); break;
      case tok::ArrayElmt: ArrayElement(r); break;
      case tok::CallBlock: BlockCall(r); break;
      case tok::OutsideProcedure: OutsideProcedureCall(r); break;
      case tok::OutsideFunction: OutsideFunctionCall(r); break;
      case tok::ErrorWarning: ErrorWarningCall(r); break;
      case tok::Lookup:
      case tok::LookupCol:
      case tok::LookupRow:
      case tok::Interpolate:
      case tok::Interpolate2D:
      case tok::TableStats: TableFunction(r, t); break;
      case tok::Convert: ConvertUnits(r); break;
      case tok::TableValue: MultiArgFunction(r, "TableValue", 3, true); break;
      default:
        // Property functions go by a range of tokens. A token that fits no case is passed over
        // without an error.
        if (t >= tok::PropFirst && t <= tok::PropLast && t != tok::PropConstant) PropertyFunction(r, t);
        break;
    }
  }
}

// Joins the two operands on top: the operator is centred on the left one and the right one on the
// operator, so the left operand keeps the line. The list separator and the equals sign are laid
// out the same way.
void Typesetter::Binary(Run& r, int op) {
  if (r.st.size() < 2) {
    SetError(kMsgSyntax);
    return;
  }
  // The test of an IF is kept as an equation of the form (@IF(...))=0, so its equals sign is where
  // the If line gets built.
  if (op == kOpEquals && r.e.PEqn.rfind("(@IF(", 0) == 0) {
    IfLine(r);
    return;
  }
  ItemList right = std::move(r.st.back());
  r.st.pop_back();
  ItemList left = std::move(r.st.back());
  r.st.pop_back();
  int w = GetWidth(left) + HUnit;
  std::string text;
  switch (op) {
    case kOpList: text = ListSepBlank(); break;
    case kOpPlus: text = " + "; break;
    case kOpMinus: text = std::string(" ") + kEnDash + " "; break;
    case kOpEquals: text = r.openRoutine > 0 ? " := " : "  =  "; break;
    case kOpTimes: text = std::string(" ") + kMiddleDot + " "; break;
  }
  Item opItem = NewItem(text, FontSize, 0);
  opItem.Operator = op;
  if (op == kOpPlus || op == kOpMinus || op == kOpTimes) {
    opItem.SpecialChar = special::OperatorText;
    opItem.Width += op == kOpMinus ? 3 * HUnit : HUnit;
  }
  // a - (b + c) needs its parentheses on the right; a + (b + c) does not, so plus is not tested.
  // For a product both sides are tested, and w is read again because the parentheses widened the
  // left side.
  if (op == kOpMinus && NeedsParens(right)) Parenthesize(right);
  if (op == kOpTimes) {
    if (NeedsParens(left)) Parenthesize(left);
    w = GetWidth(left);
    if (NeedsParens(right)) Parenthesize(right);
  }
  SetLeft(opItem, w + HUnit);
  opItem.Box.Right = opItem.Box.Left + opItem.Width;
  opItem.Box.Top += r.lineTop;
  opItem.Box.Bottom += r.lineTop;
  ItemList ol{std::move(opItem)};
  CentreOn(left, ol);
  if (r.e.PEqn.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  if (op == kOpEquals && LowerCase(r.e.PEqn.substr(0, 7)) == "print@=") {
    // A text that begins print@= is a Print statement in the form of an equation. The name on its
    // left and the equals sign are blanked and take no room, which leaves the Print call alone on
    // the line.
    for (Item& it : left)
      if (it.Size > 0) {
        it.S.clear();
        break;
      }
    ol[0].S.clear();
    ol[0].Width = 0;
    ol[0].Box.Right = ol[0].Box.Left;
    w = 0;
  }
  // w is the room taken by the left side. The right side is moved from wherever it stood to just
  // behind the operator, measured from its own left edge.
  ShiftH(right, w + ol[0].Width + HUnit - right.front().Box.Left);
  CentreOn(ol, right);
  // head, left, operator, right: the shorter side moves to the longer one.
  ItemList all;
  if (right.size() > left.size()) {
    right.push_front(std::move(ol[0]));
    for (auto it = left.rbegin(); it != left.rend(); ++it) right.push_front(std::move(*it));
    all = std::move(right);
  } else {
    left.push_back(std::move(ol[0]));
    for (Item& it : right) left.push_back(std::move(it));
    all = std::move(left);
  }
  // NewHead starts at 1, so the empty box of the placeholder stays out of the union.
  all.push_front(Item{});
  all[0] = NewHead(all, 1);
  r.st.push_back(std::move(all));
}

void Typesetter::Divide(Run& r) {
  // In postfix a/b/c reads a b / c /. At the first division the next token is looked at: if it is
  // a single variable or constant followed by another division, it is laid out, multiplied into
  // the denominator and that division skipped. A longer divisor such as c+d does not match and
  // gives a fraction within a fraction.
  const auto& P = r.e.PolArray;
  // Chains a/b/c: a over b times c.
  while (ErrorState == 0 && r.pos < P.size()) {
    const int32_t t = P[r.pos];
    // A variable token has an argument word behind it, so the next division is at pos + 2; for a
    // constant it is at pos + 1.
    const bool varNext = (t == tok::Var || (t == tok::RoutineVar && r.openRoutine > 0)) && r.pos + 2 < P.size() &&
                         P[r.pos + 2] == tok::Divide;
    const bool conNext = t == tok::Const && r.pos + 1 < P.size() && P[r.pos + 1] == tok::Divide;
    if (!varNext && !conNext) break;
    Step(r);
    Binary(r, kOpTimes);
    ++r.pos;  // the second division
  }
  Fraction(r);
}

void Typesetter::Fraction(Run& r) {
  if (r.st.size() < 2) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList den = std::move(r.st.back());
  r.st.pop_back();
  ItemList num = std::move(r.st.back());
  r.st.pop_back();
  auto oneDigit = [](const ItemList& l) {
    return l.size() == 1 && l[0].S.size() == 1 && std::isdigit(static_cast<unsigned char>(l[0].S[0]));
  };
  ItemList out;
  // 1/2 is written inline, 1/x and 10/2 are stacked. While EqnBasedIntegral is set, fractions are
  // inline whatever their operands; IntegralSign resets the flag.
  if (EqnBasedIntegral || (oneDigit(num) && oneDigit(den))) {
    Item slash = NewItem(" / ", FontSize, 0);
    slash.Operator = kOpInlineDivide;
    slash.Width += 2 * HUnit;
    SetLeft(slash, num.front().Box.Right + HUnit);
    slash.Box.Right = slash.Box.Left + slash.Width;
    slash.Box.Top = num.front().Box.Top;
    slash.Box.Bottom = slash.Box.Top + slash.Height;
    ShiftH(den, slash.Box.Right - den.front().Box.Left);
    out = std::move(num);
    out.push_back(std::move(slash));
    for (Item& it : den) out.push_back(std::move(it));
    GroupList(out);
    r.st.push_back(std::move(out));
    return;
  }
  ClearSpacing(num);
  ClearSpacing(den);
  Item bar = NewItem("", FontSize, 0);
  bar.SpecialChar = special::Bar;
  bar.Operator = kOpBar;
  const int nw = GetWidth(num) - num.front().Box.Left, dw = GetWidth(den) - den.front().Box.Left;
  bar.Width = 4 * VUnit + std::max(nw, dw);
  bar.Height = HUnit;
  bar.Box.Left = num.front().Box.Left;
  bar.Box.Right = bar.Box.Left + bar.Width;
  // Bar, numerator and denominator are placed against the numerator's old bottom B. With
  // FontHeight 16 and units of 1 the bar's box begins at B - 16 and its stroke is drawn 9 lower,
  // at B - 7; the numerator ends at B - 9 and the denominator begins at B - 5.
  bar.Box.Top = num.front().Box.Bottom - FontHeight;
  bar.Box.Bottom = bar.Box.Top + VUnit;
  // Items can hang lower than the first one's box, so the lowest bottom decides how far the
  // numerator goes up.
  int maxBottom = num.front().Box.Bottom;
  for (const Item& it : num) maxBottom = std::max(maxBottom, it.Box.Bottom);
  ShiftV(num, bar.Box.Bottom + 6 * HUnit - maxBottom);
  ShiftH(num, bar.Box.Left - num.front().Box.Left + (bar.Width - nw) / 2);
  ShiftV(den, bar.Box.Top + FontHeight - den.front().Box.Top - 5 * VUnit);
  ShiftH(den, bar.Box.Left - den.front().Box.Left + (bar.Width - dw) / 2);
  out.push_back(Item{});
  for (Item& it : num) out.push_back(std::move(it));
  out.push_back(std::move(bar));
  for (Item& it : den) out.push_back(std::move(it));
  // The head is built last, from the final places of both halves and the bar.
  out[0] = NewHead(out, 1);
  out[0].SpecialChar = special::FractionHead;
  r.st.push_back(std::move(out));
}

// Unary minus. A sum gets parentheses first, so that -(a+b) does not read as -a+b; a product does
// without. The sign is centred before the list moves right to make room for it.
void Typesetter::Sign(Run& r) {
  if (r.st.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList& l = r.st.back();
  int depth = 0;
  bool paren = false;
  for (const Item& it : l) {
    if (it.SpecialChar == special::LeftParen || it.SpecialChar == special::LeftParen2) ++depth;
    else if (it.SpecialChar == special::RightParen || it.SpecialChar == special::RightParen2) --depth;
    else if (depth == 0 && (it.Operator == kOpPlus || it.Operator == kOpMinus)) paren = true;
  }
  if (paren) Parenthesize(l);
  Item s = NewItem(std::string(1, kEnDash), FontSize, 0);
  s.Width += 2 * HUnit;
  s.Box.Top += r.lineTop;
  s.Box.Bottom += r.lineTop;
  ItemList sl{std::move(s)};
  CentreOn(l, sl);
  SetLeft(sl[0], l.front().Box.Left);
  sl[0].Box.Right = sl[0].Box.Left + sl[0].Width;
  ShiftH(l, sl[0].Width);
  l.insert(l.begin(), std::move(sl[0]));
  GroupList(l);
}

// The base is changed in place on the stack; just the exponent is popped. The exponent is shrunk,
// then hung at the upper right of the base or, for some function calls, of the function's name.
void Typesetter::Power(Run& r) {
  if (r.st.size() < 2) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList ex = std::move(r.st.back());
  r.st.pop_back();
  ItemList& base = r.st.back();
  ClearSpacing(ex);
  ShrinkList(ex);
  if (HasTopLevelOperator(ex)) {
    Parenthesize(ex);
    ShiftH(ex, -1);
  }
  // The order matters for an exponent of one item: the second line overwrites the first and leaves
  // kOpExpLast, which the scans for exponent groups take as a group of one.
  ex.front().Operator = kOpExpFirst;
  ex.back().Operator = kOpExpLast;
  // A function call with one parenthesized argument: the exponent follows the name.
  size_t name = base.size();
  // Finds the first item that is not a head. If it is the name of a one-argument function,
  // sin(x)^2 is set with the 2 behind sin: the list is cut after the name and the exponent put
  // between name and argument. With an operator in the argument, as in sin(x+1)^2, the exponent
  // goes behind the closing parenthesis.
  for (size_t i = 0; i < base.size(); ++i)
    if (base[i].Size >= 0) {
      name = i;
      break;
    }
  bool afterName = name < base.size() && base[name].UnaryFunction;
  if (afterName)
    for (size_t i = name + 1; i < base.size(); ++i)
      if (base[i].Operator != 0 && base[i].Operator != kOpExpFirst && base[i].Operator != kOpExpLast) {
        afterName = false;  // operators inside the argument sit below its own head
        break;
      }
  if (afterName && name + 1 < base.size()) {
    const Item& nm = base[name];
    ShiftH(ex, nm.Box.Right - ex.front().Box.Left);
    ShiftV(ex, nm.Box.Top + 3 * VUnit - Midline(ex));
    const int ew = ex.front().Box.Right - ex.front().Box.Left;
    ItemList arg(base.begin() + static_cast<std::ptrdiff_t>(name + 1), base.end());
    // The exponent has moved to the right edge of the name, so the argument makes room by the
    // exponent's width.
    ShiftH(arg, ew);
    if (ex.front().Size == -1) ex.front().Box.Right = arg.front().Box.Right;
    base.resize(name + 1);
    for (Item& it : ex) base.push_back(std::move(it));
    for (Item& it : arg) base.push_back(std::move(it));
  } else {
    if (HasTopLevelOperator(base)) Parenthesize(base);
    ShiftH(ex, base.front().Box.Right - ex.front().Box.Left);
    ShiftV(ex, base.front().Box.Top + 3 * VUnit - Midline(ex));
    const int mb = Midline(base);
    // A tall exponent, such as a fraction, would reach down beside the base. If its bottom lies
    // more than 3 * VUnit below the base's midline, it is lifted until the bottom meets the
    // midline.
    if (mb < ex.front().Box.Bottom - 3 * VUnit) ShiftV(ex, mb - ex.front().Box.Bottom);
    for (Item& it : ex) base.push_back(std::move(it));
  }
  // A new head goes in front even where base already has one, since the old box does not include
  // the exponent.
  Item head = NewHead(base);
  base.insert(base.begin(), std::move(head));
}

void Typesetter::Root(Run& r) {
  if (r.st.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList& a = r.st.back();
  ClearSpacing(a);
  Item root = NewItem("", FontSize, 0);
  root.SpecialChar = special::Root;
  root.Box = a.front().Box;
  root.Box.Top -= 2 * VUnit;
  root.Box.Bottom += VUnit;
  // Room for the hook at the left: half the height plus 2 * HUnit, 14 for a sign 24 high. Draw
  // starts the roof at half the height of the same box, so the two have to agree.
  const int b = (root.Box.Bottom - root.Box.Top) / 2 + 2 * HUnit;
  root.Width = b + (GetWidth(a) - a.front().Box.Left);
  ShiftH(a, b);
  // United after the shift, so the sign's box runs from the hook to the right edge of the
  // argument.
  Unite(root.Box, a.front().Box);
  a.insert(a.begin(), std::move(root));
  GroupList(a);
}

void Typesetter::AbsValue(Run& r) {
  if (r.st.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList& l = r.st.back();
  ClearSpacing(l);
  // The helper measures the list as it stands at the call. The right bar is placed and grouped
  // first, so its position comes from the old right edge; then the left bar takes the left edge
  // and the list moves by 7 * HUnit, the bar's width.
  auto bar = [&]() {
    Item b = NewItem("", FontSize, 0);
    b.SpecialChar = special::AbsBar;
    b.Width = 7 * HUnit;
    const int h = GetHeight(l);
    b.Height = h;
    b.Box.Bottom = l.front().Box.Bottom + 2 * VUnit;
    b.Box.Top = b.Box.Bottom - h;
    return b;
  };
  Item right = bar();
  SetLeft(right, l.front().Box.Right);
  right.Box.Right = right.Box.Left + right.Width;
  l.push_back(std::move(right));
  GroupList(l);
  Item left = bar();
  SetLeft(left, l.front().Box.Left);
  left.Box.Right = left.Box.Left + left.Width;
  ShiftH(l, 7 * HUnit);
  l.insert(l.begin(), std::move(left));
  GroupList(l);
}

void Typesetter::Compare(Run& r) {
  if (r.st.size() < 3) {
    SetError(kMsgBadBooleanOperator);
    return;
  }
  ItemList right = std::move(r.st.back());
  r.st.pop_back();
  ItemList left = std::move(r.st.back());
  r.st.pop_back();
  // Below the two sides lies the code of the comparison, which is on top once they are popped.
  // Codes 15 and 16 fold onto 5 and 6.
  static const char* kOps[] = {" >= ", " <= ", " > ", " < ", " <> ", " = ", " or ", " and "};
  int code = 0;
  if (!TakeSubCode(r, 0, code)) return;
  if (code == 15 || code == 16) code -= 10;  // = and <> of two texts
  if (code < 1 || code > 8) {
    SetError(kMsgBadBooleanOperator);
    return;
  }
  ItemList ol{NewItem(kOps[code - 1], FontSize, 0)};
  ShiftV(ol, r.lineTop);
  SetLeft(ol[0], left.front().Box.Right);
  CentreOn(left, ol);
  ShiftH(right, ol[0].Box.Right - right.front().Box.Left);
  CentreOn(ol, right);
  left.push_back(std::move(ol[0]));
  for (Item& it : right) left.push_back(std::move(it));
  // Grouped first, since Parenthesize takes the edges from front(). Each comparison is enclosed,
  // so chains of "and" and "or" show how they nest.
  GroupList(left);
  Parenthesize(left);
  r.st.push_back(std::move(left));
}

// Puts a name in front of an argument list. It is centred on the bare argument before the
// parentheses go on, and the argument is moved behind it afterwards, as Parenthesize changes the
// argument's extent. The unary flag is what lets Power set an exponent on the name.
void Typesetter::PrefixName(ItemList& arg, int lineTop, std::string name, int style, bool unary, bool parens) {
  // These two names are shown by letters of the Symbol face, where G and c stand for Greek
  // letters.
  if (name == "GAMMA") {
    name = "G";
    style = kStyleSymbolBold;
  } else if (name == "CHI_SQUARE") {
    name = "c2";
    style = kStyleSymbolBold;
  }
  Item nm = NewItem(name, FontSize, style);
  nm.Width += 2 * HUnit;
  nm.UnaryFunction = unary;
  SetLeft(nm, arg.front().Box.Left);
  nm.Box.Right = nm.Box.Left + nm.Width;
  nm.Box.Top += lineTop;
  nm.Box.Bottom += lineTop;
  ItemList nl{std::move(nm)};
  CentreOn(arg, nl);
  if (parens) Parenthesize(arg);
  ShiftH(arg, nl[0].Box.Right - arg.front().Box.Left);
  arg.insert(arg.begin(), std::move(nl[0]));
  GroupList(arg);
}

void Typesetter::OneArgFunction(Run& r, std::string name) {
  if (r.st.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  PrefixName(r.st.back(), r.lineTop, std::move(name), kStyleBold, true, true);
}

// Joins the nargs entries on top into one list, from left to right. With an empty name neither
// name nor parentheses are added; AppendUnits and TableFunction use that to join two parts into
// one operand.
void Typesetter::MultiArgFunction(Run& r, std::string name, int nargs, bool asFunction) {
  if (static_cast<int>(r.st.size()) < nargs) {
    SetError(kMsgSyntax);
    return;
  }
  const size_t first = r.st.size() - static_cast<size_t>(nargs);
  ItemList args = std::move(r.st[first]);
  for (int k = 1; k < nargs; ++k) {
    ItemList& next = r.st[first + static_cast<size_t>(k)];
    const bool hasText =
        std::any_of(next.begin(), next.end(), [](const Item& it) { return it.Size > 0 && !it.S.empty(); });
    std::string sep = asFunction ? ListSepBlank() : (hasText ? " " : "");
    // A third argument without text is set off by a blank alone, and its items get a width of at
    // least 1.
    if (nargs == 3 && k == 2 && !hasText) {
      sep = " ";
      for (Item& it : next) it.Width = std::max(it.Width, 1);
    }
    ItemList sl{NewItem(sep, FontSize, 0)};
    ShiftV(sl, r.lineTop);
    SetLeft(sl[0], GetWidth(args));
    sl[0].Box.Right = sl[0].Box.Left + sl[0].Width;
    CentreOn(args, sl);
    ShiftH(next, sl[0].Box.Right - next.front().Box.Left);
    CentreOn(sl, next);
    args.push_back(std::move(sl[0]));
    for (Item& it : next) args.push_back(std::move(it));
  }
  // Drops the entries whose items were moved into args, before the joined list goes back on the
  // stack.
  r.st.resize(first);
  GroupList(args);
  if (!name.empty()) PrefixName(args, r.lineTop, std::move(name), kStyleBold, false, true);
  r.st.push_back(std::move(args));
}

void Typesetter::SumProduct(Run& r, bool product) {
  const EquationRec& e = r.e;
  const auto& P = e.PolArray;
  if (r.sum >= e.SumProdInfos.size()) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  const SumProdInfoRec& info = e.SumProdInfos[r.sum++];
  // The body's code is not replayed: the layout comes from the text as written.
  for (int depth = 1; r.pos < P.size();) {
    // Skipping still has to keep count: constants, strings and nested sums step their indexes, so
    // that what follows the sum takes the right entries. Argument words are jumped, as a word
    // could equal a token's number. depth starts at 1 for the mark that Step has read.
    const int32_t t = P[r.pos++];
    if (t == tok::Const) ++r.con;
    else if (t == tok::StrConst) ++r.str;
    else if (tok::HasArgWord(t)) ++r.pos;
    else if (t == tok::SumMark || t == tok::ProductMark) {
      ++depth;
      ++r.sum;
    } else if (t == tok::SumProdEnd && --depth == 0) break;
  }
  const int small = FontSize - 3;
  auto place = [&](Item it) {
    it.Box.Top += r.lineTop;
    it.Box.Bottom += r.lineTop;
    return ItemList{std::move(it)};
  };
  ItemList lower = place(NewItem(info.Index + "=" + info.FirstS, small, 0));
  std::string last = info.LastS;
  // A subscript in the upper limit ends at the next operator: n_1+2 gets kLowOff before the +, so
  // that +2 stands on the line again.
  if (const size_t us = last.find('_'); us != std::string::npos) {
    const size_t end = last.find_first_of(std::string("+-/*)([]") + kEnDash, us + 1);
    if (end != std::string::npos) last.insert(end, 1, kLowOff);
  }
  ItemList upper = place(NewItem(last, small, 0));

  // The term: spaced operators, then cut into items.
  std::string src;
  // Blanks of the source go and code 192 becomes an en dash, so the spacing added below is the
  // same however the term was typed.
  for (char ch : info.Term) {
    if (ch == ' ') continue;
    if (ch == static_cast<char>(192)) ch = kEnDash;
    src += ch;
  }
  std::string term;
  for (char ch : src) {
    switch (ch) {
      case '+': term += " + "; break;
      case '-':
      case kEnDash: term += std::string(" ") + kEnDash + " "; break;
      case '/': term += " / "; break;
      case '*': term += " "; break;
      case '(': term += "( "; break;
      case ')': term += " )"; break;
      default: term += ch;
    }
  }
  ItemList body;
  int x = 0;
  size_t i = 0;
  bool exponentNext = false;
  // Places one piece at x and moves x on. An exponent is set small, raised by a quarter of
  // FontHeight and marked kOpExpLast, so that the scans for height and midline pass over it.
  auto add = [&](std::string text, bool exponent, bool opInSub) {
    if (text.empty()) return;
    bool greek = false;
    std::string name = text;
    if (!exponent && std::isalpha(static_cast<unsigned char>(name[0]))) GreekNameU(name, greek);
    Item it = NewItem(name, exponent ? small : FontSize, greek ? kStyleSymbol : kStylePlain);
    it.OperatorisSubscript = opInSub;
    if (text == " ") it.SpecialChar = special::OperatorText;
    if (exponent) {
      it.Width += HUnit;
      it.Box.Top -= FontHeight / 4;
      it.Box.Bottom -= FontHeight / 4;
      it.Operator = kOpExpLast;
    }
    SetLeft(it, x);
    it.Box.Right = it.Box.Left + it.Width;
    x = it.Box.Right + HUnit;
    body.push_back(std::move(it));
  };
  while (i < term.size()) {
    std::string token;
    bool opInSub = false;
    const bool exponent = exponentNext;
    exponentNext = false;
    int depth = 0;
    // Cuts one piece. Outside exponents it ends behind a blank, tab, / or =, at a ^, or at 30
    // characters, before NewItem would cut it. The term ( x_i^2 ) gives "( ", x_i, the exponent 2,
    // a blank and ")".
    while (i < term.size() && token.size() < static_cast<size_t>(kMaxItemText)) {
      const char ch = term[i];
      if (exponent) {
        if (ch == '(') ++depth;
        // A ) that takes depth below 0 was opened before the exponent and is left for the next
        // piece; the one that closes the exponent's own pair is taken and ends it.
        if (ch == ')' && --depth <= 0) {
          if (depth < 0) break;
          token += ch;
          ++i;
          break;
        }
        if (depth == 0 && (ch == ' ' || ch == '=' || ch == '+' || ch == '/' || ch == kEnDash) && !token.empty())
          break;
        if (ch == ' ') {
          ++i;
          continue;
        }
        token += ch;
        ++i;
        continue;
      }
      if (ch == '^') {
        ++i;
        exponentNext = true;
        break;
      }
      if (ch == '[') {
        // An index becomes a subscript closed by kIndexEnd: x[i+1] turns into x_i+1 with opInSub
        // set, without which the drawing would end the subscript at the +.
        token += '_';
        ++i;
        while (i < term.size() && term[i] != ']') {
          if (term[i] != ' ') token += term[i];
          if (std::string_view("*+-/").find(term[i]) != std::string_view::npos || term[i] == kEnDash) opInSub = true;
          ++i;
        }
        if (i < term.size()) {
          token += kIndexEnd;
          ++i;
        }
        continue;
      }
      token += ch;
      ++i;
      if (ch == ' ' || ch == '\t' || ch == '/' || ch == '=') break;
    }
    add(token, exponent, opInSub);
  }
  // An empty term still needs an item, since the steps below read front().
  if (body.empty()) body.push_back(NewItem(" ", FontSize, 0));
  ShiftV(body, r.lineTop);
  GroupList(body);
  Parenthesize(body);

  // Drawn at a fixed size of 24, whatever the font of the line. The sign is centred on the term
  // first; the limits are then placed against the sign.
  Item sign = NewItem(product ? "P" : "S", 24, kStyleSymbol);
  sign.Width = c_.TextWidth(sign.S, 24, kStyleSymbol) + (product ? 2 * HUnit : 0);
  sign.Height = c_.TextHeight(sign.S, 24, kStyleSymbol);
  sign.SpecialChar = product ? special::ProductSign : special::SumSign;
  sign.Box = {0, r.lineTop, sign.Width, r.lineTop + sign.Height};
  ItemList sl{std::move(sign)};
  CentreOn(body, sl);
  Item& sg = sl[0];
  const int lowW = GetWidth(lower) - lower.front().Box.Left, upW = GetWidth(upper) - upper.front().Box.Left;
  // The sign's box is widened to a long lower limit, which keeps the term clear of it. Both limits
  // are centred by that width; the lower one ends 8 * VUnit below the sign's box, the upper one 4
  // * VUnit below its top, inside the cell.
  sg.Width = std::max(sg.Width, lowW) + 3 * HUnit;
  sg.Box.Right = sg.Box.Left + sg.Width;
  ShiftH(lower, sg.Box.Left + (sg.Width - lowW) / 2 - 2 * HUnit - lower.front().Box.Left);
  ShiftV(lower, sg.Box.Bottom + 8 * VUnit - lower.front().Box.Bottom);
  ShiftH(upper, sg.Box.Left + (sg.Width - upW) / 2 - 2 * HUnit - upper.front().Box.Left);
  ShiftV(upper, sg.Box.Top + 4 * VUnit - upper.front().Box.Bottom);
  ShiftH(body, sg.Box.Right + 4 * HUnit - body.front().Box.Left);
  ItemList out = std::move(sl);
  for (Item& it : lower) out.push_back(std::move(it));
  for (Item& it : upper) out.push_back(std::move(it));
  for (Item& it : body) out.push_back(std::move(it));
  GroupList(out);
  r.st.push_back(std::move(out));
}

// index comes from the call's ArgArray: 0 leaves the operand, a negative value hides it and takes
// its width, and a positive one is the number of a string whose text replaces what the item
// showed.
void Typesetter::FixArrayDotDot(Item& it, int index) {
  if (index == 0) return;
  if (index < 0) {
    it.S.clear();
    it.Width = 0;
    it.Box.Right = it.Box.Left;
    return;
  }
  std::string text = StringByIndex(index).substr(0, kMaxItemText);
  bool greek = false;
  GreekName(text, kMaxItemText, greek);
  it.S = text;
  const size_t us = text.find('_');
  const int size = std::clamp(it.Size > 0 ? it.Size : FontSize, 6, 28);
  if (us != std::string::npos) {
    std::string head = text.substr(0, us);
    for (const char* acc : {"\\.", "\\_", "\\^", "\\:"}) ReplaceFirst(head, acc, "");
    // The subscript counts 0.8 of its full width here, and accents in the stem take no room.
    it.Width = c_.TextWidth(head, size, it.Style) +
               static_cast<int>(std::lround(0.8 * c_.TextWidth(text.substr(us + 1), size, it.Style)));
  } else {
    it.Width = ItemTextWidth(it);
  }
  it.Box.Right = it.Box.Left + it.Width;
}

void Typesetter::ArrayFunction(Run& r) {
  int n = 0, code = 0;
  // Operands from below: sub-code, the n arguments, n on top. With n taken off, the stack must
  // still hold n + 1 entries, which is what the test below asks.
  if (!TakeSubCode(r, 0, n)) return;
  if (n < 1 || static_cast<size_t>(n) >= r.st.size() + 0) {
    SetError(kMsgSyntax);
    return;
  }
  if (!TakeSubCode(r, n, code)) return;
  const char* name = nullptr;
  switch (code) {
    case 1: name = "Min"; break;
    case 2: name = "Max"; break;
    case 3: name = "Average"; break;
    case 4: name = "Sum"; break;
    case 5: name = "Product"; break;
    case 9: name = "Print"; break;
  }
  if (!name) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  // The reference is taken by order of appearance, and the counter moves on even when there is
  // none, to stay in step with the calls.
  const FunctionRefRec* ref = r.narg < r.e.NArgFuncRefs.size() ? &r.e.NArgFuncRefs[r.narg] : nullptr;
  ++r.narg;
  const size_t first = r.st.size() - static_cast<size_t>(n);
  std::vector<ItemList> args(std::make_move_iterator(r.st.begin() + static_cast<std::ptrdiff_t>(first)),
                             std::make_move_iterator(r.st.end()));
  r.st.resize(first);
  const bool print = code == 9;
  // Print drops its first argument, so the entries of ArgArray are read one place further on.
  if (print) args.erase(args.begin());
  std::vector<bool> shown(args.size(), true);
  for (size_t k = 0; k < args.size(); ++k) {
    const size_t refIndex = k + (print ? 1 : 0);
    if (ref && refIndex < ref->ArgArray.size()) {
      const int a = ref->ArgArray[refIndex];
      for (Item& it : args[k])
        if (it.Size > 0) {
          FixArrayDotDot(it, a);
          break;
        }
      shown[k] = a != -1;
    }
  }
  ItemList out;
  int x = 0;
  for (size_t k = 0; k < args.size(); ++k) {
    ItemList& a = args[k];
    if (a.empty()) continue;
    ShiftH(a, x - a.front().Box.Left);
    if (!out.empty()) CentreOn(out, a);
    x = std::max(x, GetWidth(a));
    for (Item& it : a) out.push_back(std::move(it));
    // A separator follows an argument that is shown and has a shown one somewhere after it. With
    // the middle one of a, b, c hidden the result is "a, c", and hidden ones at the end leave no
    // trailing separator.
    bool later = false;
    for (size_t m = k + 1; m < args.size(); ++m) later = later || shown[m];
    if (k + 1 < args.size()) {
      ItemList sep{NewItem(later && shown[k] ? ListSepBlank() : "", FontSize, 0)};
      if (sep[0].S.empty()) sep[0].Width = 0;
      ShiftV(sep, r.lineTop);
      SetLeft(sep[0], x);
      sep[0].Box.Right = sep[0].Box.Left + sep[0].Width;
      CentreOn(out, sep);
      x = sep[0].Box.Right;
      out.push_back(std::move(sep[0]));
    }
  }
  if (out.empty()) out.push_back(NewItem("", FontSize, 0));
  GroupList(out);
  PrefixName(out, r.lineTop, name, kStyleBold, false, !print);
  r.st.push_back(std::move(out));
}

void Typesetter::PropertyFunction(Run& r, int t) {
  const EquationRec& e = r.e;
  const PropertyObject* obj = nullptr;
  // The next object is taken if it fits the token. If it does not, the first one in the list that
  // fits is taken and the count goes on behind it.
  if (r.prop < e.PropFuncs.size() && e.PropFuncs[r.prop] && std::abs(e.PropFuncs[r.prop]->CodeCharNo) == t) {
    obj = e.PropFuncs[r.prop].get();
    ++r.prop;
  } else {
    for (size_t k = 0; k < e.PropFuncs.size(); ++k)
      if (e.PropFuncs[k] && std::abs(e.PropFuncs[k]->CodeCharNo) == t) {
        obj = e.PropFuncs[k].get();
        r.prop = k + 1;
        break;
      }
  }
  if (!obj) {
    SetError(kMsgNestedProperty);
    return;
  }
  const bool hasSubCode = t == tok::PropVolume || t == tok::PropMisc || t == tok::PropSat || t == tok::PropSolid;
  // The operands: the independent arguments, the sub-code, the substance on top.
  if (r.st.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList substance = std::move(r.st.back());
  r.st.pop_back();
  // The number of independent arguments is held to 0..3; a volume call for a substance other than
  // number 1000 takes at least two.
  int nInd = std::clamp(obj->NIndVar, 0, 3);
  if (t == tok::PropVolume && obj->SubstanceNo != 1000) nInd = std::max(nInd, 2);
  int sub = 0;
  // With the substance popped, the sub-code lies under the nInd arguments, so it can be taken once
  // nInd is known.
  if (hasSubCode && !TakeSubCode(r, nInd, sub)) return;
  std::string name;
  switch (t) {
    case tok::PropTemperature: name = "T"; break;
    case tok::PropPressure: name = "P"; break;
    case tok::PropEnthalpy: name = "h"; break;
    case tok::PropIntEnergy: name = "u"; break;
    case tok::PropEntropy: name = "s"; break;
    case tok::PropVolume: name = sub == 1 ? "v" : sub == 2 ? "r" : ""; break;
    case tok::PropQuality: name = "x"; break;
    case tok::PropMisc: {
      // sub counts from 1; a sub-code outside the list leaves name empty, which ends in the error
      // below.
      static const char* k[] = {"Cp", "Visc", "k", "Pr", "SoundSpeed", "SurfaceTension", "b", "Cp", "Cv",
                                "Fugacity", "Phase$", "Z", "k_s"};
      if (sub >= 1 && sub <= 13) name = k[sub - 1];
      break;
    }
    case tok::PropSat: name = sub == 1 ? "T_sat" : sub == 2 ? "P_sat" : ""; break;
    case tok::PropWetBulb: name = "WB"; break;
    case tok::PropDewPoint: name = "DP"; break;
    case tok::PropHumRat: name = "w"; break;
    case tok::PropRelHum: name = "RH"; break;
    case tok::PropSolid: {
      static const char* k[] = {"FreezingPt", "ElectricalResistivity", "a", "TotalThermalExp", "YoungsModulus",
                                "PoissonsRatio", "UltimateStress", "YieldStress", "epsilon",
                                "Enthalpy_vaporization", "MolarMass_soln"};
      if (sub >= 1 && sub <= 11) name = k[sub - 1];
      break;
    }
  }
  if (name.empty()) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  int style = kStyleBold;
  // These names are shown in the Symbol face, where their letters stand for Greek ones.
  if (name == "r" || name == "w" || name == "b" || name == "a" || name == "epsilon") {
    style = kStyleSymbol;
    if (name == "epsilon") name = "e";
  }
  std::string subst;
  for (const Item& it : substance)
    if (it.Size > 0) subst += it.S;
  // An operand of 0 or without text leaves the substance to the property object: for number 1000
  // the name comes from its string number, otherwise from the substance table.
  if (subst == "0" || subst.empty()) {
    if (obj->SubstanceNo == 1000) subst = obj->ExternalStrNo < 1 ? "?" : StringByIndex(obj->ExternalStrNo);
    else if (obj->SubstanceNo >= 0 && obj->SubstanceNo <= SubstanceCount())
      subst = SubstanceTable()[static_cast<size_t>(obj->SubstanceNo)].Name;
  }
  subst.erase(std::remove(subst.begin(), subst.end(), '\''), subst.end());
  if (static_cast<int>(r.st.size()) < nInd) {
    SetError(kMsgSyntax);
    return;
  }
  const size_t first = r.st.size() - static_cast<size_t>(nInd);
  ItemList out{NewItem(subst, FontSize, 0)};
  out[0].Width += 2 * HUnit;
  out[0].Box.Right = out[0].Box.Left + out[0].Width;
  ShiftV(out, r.lineTop);
  static constexpr std::string_view kLetters = "TPhusvxCVKBDwR";
  for (int k = 0; k < nInd; ++k) {
    ItemList& a = r.st[first + static_cast<size_t>(k)];
    // VarType holds places in kLetters counted from 1: 1 gives the label "T =" behind a list
    // separator, 102 is treated as 8, the C, and a code outside the letters shows as ?.
    int code = obj->VarType[static_cast<size_t>(k)];
    if (code == 102) code = 8;
    const char letter = code >= 1 && code <= static_cast<int>(kLetters.size()) ? kLetters[static_cast<size_t>(code - 1)] : '?';
    ItemList ind{NewItem(ListSepBlank() + letter + " =", FontSize, 0)};
    ShiftV(ind, r.lineTop);
    SetLeft(ind[0], GetWidth(out));
    ind[0].Box.Right = ind[0].Box.Left + ind[0].Width;
    CentreOn(out, ind);
    // The argument follows the " =" after a blank (the item's own right
    // padding); moving it further left would run it into the sign.
    ShiftH(a, ind[0].Box.Right - a.front().Box.Left);
    CentreOn(ind, a);
    out.push_back(std::move(ind[0]));
    for (Item& it : a) out.push_back(std::move(it));
  }
  r.st.resize(first);
  GroupList(out);
  PrefixName(out, r.lineTop, name, style, false, true);
  r.st.push_back(std::move(out));
}

namespace {

// The number an operand list stands for (a constant's text), or false.
bool OperandNumber(const ItemList& l, double& v) {
  // Rebuilds the number from the drawn text. This works for the numbers the compiler passes as
  // operands because FormatConstantText tries up to eight digits: 216010 and 999999 read back
  // exactly. A name or an expression gives false.
  std::string text;
  for (const Item& it : l)
    if (it.Size > 0) text += it.S;
  for (char& ch : text)
    if (ch == kEnDash) ch = '-';
  bool ok = false;
  v = ParseRealOrInf(text, ok);
  return ok && !text.empty();
}

}  // namespace

void Typesetter::IfLine(Run& r) {
  // The test statement of an IF (or UNTIL) in a routine: the condition with
  // "If" in front and "Then" behind; the "= 0" of its code is dropped. The
  // test of an UNTIL is followed by the jump back to its REPEAT head.
  bool until = false;
  // IF and UNTIL come as the same kind of test. The equation is found in the routine by its
  // address, and the one behind it decides: a lone jump to a repeat label makes it an UNTIL.
  if (const FuncProcRec* rt = r.openRoutine > 0 ? Routine(r.openRoutine) : nullptr) {
    for (size_t k = 0; k + 1 < rt->Eqns.size(); ++k)
      if (rt->Eqns[k].get() == &r.e) {
        const EquationRec* next = rt->Eqns[k + 1].get();
        until = next && next->PolArray.size() == 2 && next->PolArray[0] == tok::Jump &&
                IsRepeatLabel(next->PolArray[1]);
        break;
      }
  }
  r.st.pop_back();
  ItemList& cond = r.st.back();
  Item word = NewItem(until ? "Until " : "If  ", FontSize, 0);
  word.Box.Top += r.lineTop;
  word.Box.Bottom += r.lineTop;
  ItemList wl{std::move(word)};
  SetLeft(wl[0], cond.front().Box.Left);
  CentreOn(cond, wl);
  ShiftH(cond, wl[0].Box.Right - cond.front().Box.Left);
  if (until) {
    // The depth is lowered first, so Layout sets the Until line level with its Repeat: Repeat at
    // 0, body at 1, Until at 0.
    ifDepth_ = std::max(0, ifDepth_ - 1);
    cond.insert(cond.begin(), std::move(wl[0]));
    GroupList(cond);
    return;
  }
  ItemList then{NewItem("  Then", FontSize, 0)};
  ShiftV(then, r.lineTop);
  CentreOn(cond, then);
  SetLeft(then[0], GetWidth(cond));
  then[0].Box.Right = then[0].Box.Left + then[0].Width;
  cond.insert(cond.begin(), std::move(wl[0]));
  cond.push_back(std::move(then[0]));
  ++ifDepth_;
  // A head of its own is put in front, as Layout reads IsIForELSE from the first item; with
  // ifDepth_ already raised, that mark brings the line one level back out.
  Item head = NewHead(cond);
  head.IsIForELSE = true;
  cond.insert(cond.begin(), std::move(head));
}

// Operands from below: integrand, variable number, ID, and for a call with limits also lower
// limit, upper limit and step. The ID, from 88881 to 88889, is looked for on top and then three
// entries further down; where it is found decides which form it is.
void Typesetter::IntegralSign(Run& r) {
  const EquationRec& e = r.e;
  if (r.st.size() < 3) {
    SetError(kMsgSyntax);
    return;
  }
  auto isId = [](const ItemList& l) {
    double v = 0;
    return OperandNumber(l, v) && v > 88880 && v <= 88889 ? static_cast<int>(v) : 0;
  };
  int id = isId(r.st.back());
  bool limits = false;
  ItemList lower, upper;
  if (id) {
    r.st.pop_back();
  } else if (r.st.size() >= 6 && (id = isId(r.st[r.st.size() - 4])) != 0) {
    r.st.pop_back();  // the step
    upper = std::move(r.st.back());
    r.st.pop_back();
    lower = std::move(r.st.back());
    r.st.pop_back();
    r.st.pop_back();  // the number
    limits = true;
  }
  const IntegralRec* rec = nullptr;
  for (const IntegralRec& ir : e.Integrals)
    if (ir.ID == id && id != 0) rec = &ir;
  if (!rec) {
    SetError(kMsgIntegralsNested);
    return;
  }
  // Limits that were given are off the stack by now; for a table-based integral they are not
  // shown.
  if (rec->TableBased) limits = false;
  double varNo = 0;
  if (r.st.size() < 2 || !OperandNumber(r.st.back(), varNo)) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  std::string varName = "x";
  const BlockRec& b = TheBlock();
  const int vn = static_cast<int>(varNo);
  if (vn >= 1 && vn <= static_cast<int>(b.Variable.size())) varName = b.Variable[static_cast<size_t>(vn - 1)].Name;
  ItemList& integrand = r.st.back();
  // Scales to 0.7 about the left edge, so the first item stays in its place, unlike ShrinkList,
  // which scales about the origin.
  auto shrink = [&](ItemList& l) {
    if (l.empty()) return;
    const int x0 = l.front().Box.Left;
    for (Item& it : l) {
      if (it.Size > 0) it.Size = std::max(6, it.Size - 4);
      it.Box.Left = x0 + static_cast<int>(std::lround(0.7 * (it.Box.Left - x0)));
      it.Box.Right = x0 + static_cast<int>(std::lround(0.7 * (it.Box.Right - x0)));
      it.Width = it.Box.Right - it.Box.Left;
    }
  };
  if (limits) {
    shrink(lower);
    shrink(upper);
  }
  Parenthesize(integrand);
  // The differential d x.
  bool greek = false;
  GreekNameU(varName, greek);
  ItemList diff{NewItem("d", FontSize, 0), NewItem(varName, FontSize, greek ? kStyleSymbol : 0)};
  SetLeft(diff[1], diff[0].Box.Right + HUnit);
  ShiftV(diff, r.lineTop);
  GroupList(diff);
  ItemList blank{NewItem(" ", FontSize, 0)};
  ShiftV(blank, r.lineTop);
  CentreOn(integrand, blank);
  SetLeft(blank[0], integrand.front().Box.Right);
  CentreOn(blank, diff);
  ShiftH(diff, blank[0].Box.Right - diff.front().Box.Left);
  // Measured before the differential is added, so the size of the sign follows the integrand
  // alone.
  const int height = GetHeight(integrand);
  integrand.push_back(std::move(blank[0]));
  for (Item& it : diff) integrand.push_back(std::move(it));
  Item ihead = NewHead(integrand);
  integrand.insert(integrand.begin(), std::move(ihead));
  // The sign.
  const int v = std::max(height * 2 / VUnit / 3 + 12, FontSize + 2);
  const char code = static_cast<char>(242);
  // The item's own text is not drawn; Draw writes the sign itself for this SpecialChar.
  Item sign = NewItem(std::string(1, static_cast<char>(186)), v, kStyleSymbol);
  sign.SpecialChar = special::IntegralSign;
  const int drawn = std::clamp(v, 6, 28);
  sign.Width = c_.TextWidth(std::string_view(&code, 1), drawn, kStyleSymbol) / 4 + 4 * HUnit;
  sign.Height = c_.TextHeight(std::string_view(&code, 1), drawn, kStyleSymbol);
  sign.Box = {0, r.lineTop, sign.Width, r.lineTop + sign.Height * 3 / 4};
  ItemList sl{std::move(sign)};
  CentreOn(integrand, sl);
  Item& sg = sl[0];
  SetLeft(sg, integrand.front().Box.Left);
  sg.Box.Right = sg.Box.Left + v * 2 / 6 * HUnit + sg.Width;
  ItemList out = std::move(sl);
  // The limits hang on the sign's box: the upper one near its top, the lower one from a little
  // below three quarters of its height. They join out before the integrand, which starts at the
  // right edge of the sign's box.
  if (limits && !upper.empty() && !lower.empty()) {
    const Item& s0 = out[0];
    ShiftH(upper, s0.Box.Left + s0.Width + HUnit - upper.front().Box.Left);
    ShiftV(upper, s0.Box.Top + upper.front().Height / 2 - upper.front().Box.Bottom);
    ShiftH(lower, s0.Box.Left + s0.Width - lower.front().Box.Left);
    ShiftV(lower, s0.Box.Top + v / 6 * HUnit + (s0.Box.Bottom - s0.Box.Top) * 3 / 4 - lower.front().Box.Top);
    GroupList(upper);
    upper.front().Box.Top -= 4 * HUnit;
    for (Item& it : upper) out.push_back(std::move(it));
    for (Item& it : lower) out.push_back(std::move(it));
  }
  ShiftH(integrand, out[0].Box.Right - integrand.front().Box.Left);
  for (Item& it : integrand) out.push_back(std::move(it));
  GroupList(out);
  r.st.back() = std::move(out);
  // With the last integral of the equation done, later fractions can be stacked again.
  if (rec == &e.Integrals.back()) EqnBasedIntegral = false;
}

// The sign of nOuts chooses the form: 0 is a function call that stays an operand; above 0 is a
// CALL with the equation's left side still at the bottom of the stack, which is removed; below 0
// is a CALL without a left side, as from ModuleCallLine. The operands must lie on top, inputs
// first.
void Typesetter::CallConstruct(Run& r, const std::string& name, int nIns, bool colon, int nOuts) {
  const int outs = std::min(std::abs(nOuts), 1000);
  const size_t nargs = static_cast<size_t>(nIns + outs);
  if (r.st.size() < nargs || nargs == 0) {
    SetError(kMsgSyntax);
    return;
  }
  const size_t first = r.st.size() - nargs;
  ItemList args;
  int x = 0;
  for (size_t k = 0; k < nargs; ++k) {
    ItemList& a = r.st[first + k];
    if (a.empty()) continue;
    ShiftH(a, x - a.front().Box.Left);
    if (!args.empty()) CentreOn(args, a);
    x = GetWidth(a) + HUnit;
    for (Item& it : a) args.push_back(std::move(it));
    std::string sep;
    // A colon goes behind the last input when outputs follow, a list separator between the others:
    // P(a, b : c).
    if (static_cast<int>(k) + 1 == nIns && colon && outs > 0) sep = " :";
    else if (k + 1 < nargs) sep = ListSepBlank();
    if (sep.empty()) continue;
    ItemList sl{NewItem(sep, FontSize, 0)};
    sl[0].SpecialChar = special::OperatorText;
    ShiftV(sl, r.lineTop);
    SetLeft(sl[0], x);
    sl[0].Box.Right = sl[0].Box.Left + sl[0].Width;
    CentreOn(args, sl);
    x = sl[0].Box.Right + HUnit;
    args.push_back(std::move(sl[0]));
  }
  r.st.resize(first);
  GroupList(args);
  PrefixName(args, r.lineTop, name, kStyleBold, false, true);
  if (nOuts != 0) {
    ItemList call{NewItem("Call  ", FontSize, 0)};
    ShiftV(call, r.lineTop);
    CentreOn(args, call);
    ShiftH(args, call[0].Box.Right - args.front().Box.Left);
    args.insert(args.begin(), std::move(call[0]));
    GroupList(args);
    // The outputs are already among the arguments, so the left side would show one of them twice.
    // stop keeps the closing Equal from running, which would no longer find its two operands.
    if (nOuts > 0 && !r.st.empty()) r.st.erase(r.st.begin());  // the left side of the equation
    r.stop = true;
  }
  r.st.push_back(std::move(args));
}

void Typesetter::UserCall(Run& r) {
  const EquationRec& e = r.e;
  double num = 0;
  // The routine's number is on top; for a procedure the index of the output lies below it.
  if (r.st.empty() || !OperandNumber(r.st.back(), num)) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  FuncProcRec* rt = Routine(static_cast<int>(num));
  if (!rt) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  // The counts of the call itself are preferred to those of the routine. fref moves on in either
  // case, to stay in step with the calls.
  const FunctionRefRec* ref = r.fref < e.FuncRefs.size() ? &e.FuncRefs[r.fref] : nullptr;
  ++r.fref;
  const int nOuts = ref ? ref->NOuts : rt->NOuts;
  // A procedure's compiled call carries the output index as one more input.
  const int nIns = ref ? ref->NIns - (nOuts > 0 ? 1 : 0) : rt->NInArgs;
  if (nOuts <= 0) {
    CallConstruct(r, rt->Name, nIns, false, 0);
    return;
  }
  double idx = 0;
  if (r.st.empty() || !OperandNumber(r.st.back(), idx)) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  // A procedure with n outputs is n equations. The first n - 1 give no line and just leave their
  // output's name; the last one shows the whole call. PushOutputNames runs before CallConstruct
  // begins, being its argument, so the outputs lie on the stack above the inputs.
  if (!GatherOutputName(r, idx, nOuts)) return;
  CallConstruct(r, rt->Name, nIns, true, PushOutputNames(r));
}

// Index 1 starts a new list. The name is the equation's text before the =, without a trailing : or
// a leading ~; with formatted names a[1] becomes a_1 closed by kLowOff. Of three outputs, 1 and 2
// clear the stack and return false, 3 returns true with the names gathered. A view of a single
// equation goes on at once.
bool Typesetter::GatherOutputName(Run& r, double index, int nOuts) {
  const EquationRec& e = r.e;
  if (index <= 1) outNames_.clear();
  std::string out = e.PEqn.substr(0, e.PEqn.find('='));
  if (!out.empty() && out.back() == ':') out.pop_back();
  if (!out.empty() && out[0] == '~') out.erase(0, 1);
  if (FormatInfo().ShowSubscripts) {
    const size_t b = out.find('[');
    if (b != std::string::npos) {
      out[b] = '_';
      const size_t c = out.find(']');
      if (c != std::string::npos) out[c] = kLowOff;
    }
  }
  // From 1000 names on, dots take the place of the name.
  outNames_.push_back(outNames_.size() >= 1000 ? std::string("...") : out);
  if (index < nOuts && !SingleEquationView) {
    r.st.clear();
    r.noShow = true;
    r.stop = true;
    return false;
  }
  return true;
}

// Turns the names into operands and empties the list. The answer is the number pushed, which the
// caller hands to CallConstruct as nOuts.
int Typesetter::PushOutputNames(Run& r) {
  for (std::string name : outNames_) {
    bool greek = false;
    GreekNameU(name, greek);
    Item it = NewItem(name, FontSize, greek ? kStyleSymbol : 0);
    it.Box.Top += r.lineTop;
    it.Box.Bottom += r.lineTop;
    r.st.push_back(ItemList{std::move(it)});
  }
  const int gathered = static_cast<int>(outNames_.size());
  outNames_.clear();
  return gathered;
}

// Takes an operand and two units given as string numbers. With both known it is shown as the
// operand times the second unit over the first, enclosed with the unit bars switched on; a first
// unit of 1, or an empty one, leaves the fraction out.
void Typesetter::ConvertUnits(Run& r) {
  if (r.st.size() < 3) {
    SetError(kMsgSyntax);
    return;
  }
  double from = 0, to = 0;
  const bool fromOk = OperandNumber(r.st[r.st.size() - 2], from) && from > kStringConstBase;
  const bool toOk = OperandNumber(r.st.back(), to) && to > kStringConstBase;
  auto unitItem = [&](double v) {
    // A number v stands for string v - 216005 - 1, so 216006 is string 0. An empty unit shows as
    // 1.
    std::string text = FormatUnitText(StringByIndex(static_cast<int>(v) - kStringConstBase - 1));
    ItemList l{NewItem(text.empty() ? "1" : text, FontSize, 0)};
    ShiftV(l, r.lineTop);
    return l;
  };
  if (fromOk && toOk) {
    ItemList toL = unitItem(to), fromL = unitItem(from);
    r.st.resize(r.st.size() - 2);
    if (fromL[0].S == "1") {
      r.st.push_back(std::move(toL));
    } else {
      r.st.push_back(std::move(toL));
      r.st.push_back(std::move(fromL));
      Fraction(r);
    }
    Binary(r, kOpTimes);
    if (ErrorState == 0) {
      // The flag is switched on for this one call and then put back, as other tall operands take
      // parentheses.
      const bool keep = doConvertBars;
      doConvertBars = true;
      Parenthesize(r.st.back());
      doConvertBars = keep;
    }
    return;
  }
  // Units given otherwise: Convert('from', 'to'), the quantity is not shown.
  r.st.erase(r.st.end() - 3);
  // Covers the two operands on top. A unit known by number is quoted, others show as the
  // expression they are.
  for (size_t k = r.st.size() - 2; k < r.st.size(); ++k) {
    double v = 0;
    if (OperandNumber(r.st[k], v) && v > kStringConstBase) {
      ItemList l{NewItem("'" + StringByIndex(static_cast<int>(v) - kStringConstBase - 1) + "'", FontSize, 0)};
      ShiftV(l, r.lineTop);
      r.st[k] = std::move(l);
    }
  }
  MultiArgFunction(r, "Convert", 2, true);
}

ItemList Typesetter::TextList(Run& r, const std::string& text, int style) {
  ItemList l{NewItem(text, FontSize, style)};
  ShiftV(l, r.lineTop);
  return l;
}

namespace {

// The text of an operand list (its drawn items joined), en dashes as minus.
std::string OperandText(const ItemList& l) {
  std::string text;
  for (const Item& it : l)
    if (it.Size > 0) text += it.S;
  for (char& ch : text)
    if (ch == kEnDash) ch = '-';
  return text;
}

std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

// -1 to -36000 are Lookup tables by ID, so -5 is ID 5; the Parametric table has a reference of its
// own. Other numbers give null.
const TableRec* TableOfNumber(int t) {
  if (t == kParametricTableRef) return ParametricTable();
  if (t < 0 && t > -36001) return TableByID(kTableLookup, -t);
  return nullptr;
}

}  // namespace

std::string Typesetter::OperandName(const Run& r, int number) const {
  if (number < 0) {
    const BlockRec& m = MainBlock();
    return -number <= m.NVars() ? m.Var(-number).Name : std::string("??");
  }
  if (r.openRoutine > 0) {
    if (const FuncProcRec* rt = Routine(r.openRoutine)) {
      for (const ParRec& p : rt->Pars)
        if (p.ParVarNo == number) return p.Name;
      if (number < static_cast<int>(rt->Pars.size())) return rt->Pars[static_cast<size_t>(number)].Name;
    }
    return "??";
  }
  const BlockRec& b = TheBlock();
  return number >= 1 && number <= b.NVars() ? b.Var(number).Name : std::string("??");
}

// ---- Calls of subprograms, modules and outside routines ----

void Typesetter::BlockCall(Run& r) {
  const EquationRec& e = r.e;
  const auto& blocks = Blocks().blocks;
  const int bi = e.CallBlockNo;
  if (bi < 1 || bi >= static_cast<int>(blocks.size()) || !blocks[static_cast<size_t>(bi)]) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  const BlockRec& sb = *blocks[static_cast<size_t>(bi)];
  // On top lies the index of this output; below it come the inputs and, at the bottom, the left
  // side, hence the test for nIns + 1 entries.
  double idx = 0;
  if (r.st.size() < 2 || !OperandNumber(r.st.back(), idx)) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  const int nIns = std::max<int>(sb.NIns, 0);
  if (static_cast<int>(r.st.size()) < nIns + 1) {
    SetError(kMsgSyntax);
    return;
  }
  // Each output of the CALL is an equation of its own whose left side is
  // that output; the call shows on the line of the last one.
  if (idx <= 1) blockOuts_.clear();
  // The whole left side is kept as it was laid out. The line's offset is taken out, because the
  // CALL may be shown on another line, and the offset of that line is added when the outputs are
  // pushed below.
  ItemList out = r.st.front();
  ShiftV(out, -r.lineTop);
  if (blockOuts_.size() < 1000) blockOuts_.push_back(std::move(out));
  if (idx < sb.NOuts && !SingleEquationView) {
    r.st.clear();
    r.noShow = true;
    r.stop = true;
    return;
  }
  for (ItemList l : blockOuts_) {
    ShiftV(l, r.lineTop);
    r.st.push_back(std::move(l));
  }
  const int gathered = static_cast<int>(blockOuts_.size());
  blockOuts_.clear();
  // gathered is at least 1 here, so CallConstruct puts Call in front and removes the left side.
  CallConstruct(r, sb.Name, nIns, sb.HasColon, gathered);
}

void Typesetter::ModuleCallLine(Run& r) {
  // A module called from Main is compiled into Main: one hidden equation per
  // parameter joins the module's copy of the parameter ("@tag\call.name") to
  // its argument. The arguments are the right sides of those equations.
  const EquationRec& e = r.e;
  // The module is the block whose Tag is the negated CallBlockNo. The equation's code must begin
  // with a variable of Main whose name starts with @ and holds a dot.
  const BlockRec* sb = nullptr;
  for (const auto& b : Blocks().blocks)
    if (b && b->Tag == -e.CallBlockNo) sb = b.get();
  const BlockRec& m = MainBlock();
  const auto& P = e.PolArray;
  if (!sb || P.size() < 2 || P[0] != tok::Var || P[1] < 1 || P[1] > m.NVars()) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  const std::string& own = m.Var(P[1]).Name;
  const size_t dot = own.find('.');
  if (own.empty() || own[0] != '@' || dot == std::string::npos) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  // The part up to and including the dot is common to the parameters of this call and tells them
  // from those of another call.
  const std::string prefix = own.substr(0, dot + 1);
  const int n = sb->NIns + sb->NOuts;
  if (n < 1 || static_cast<int>(sb->VarNoIns.size()) < n) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  // The parameter equations by the variable on their left.
  std::vector<const EquationRec*> byVar(static_cast<size_t>(m.NVars()) + 1, nullptr);
  // (The module's own equations copied into Main begin "@tag\call:".)
  for (const auto& q : m.Equations)
    if (q && q->EHide && q->PEqn.compare(0, prefix.size(), prefix) == 0 && q->PolArray.size() >= 3 && q->PolArray[0] == tok::Var && q->PolArray.back() == tok::Equal &&
        q->PolArray[1] >= 1 && q->PolArray[1] <= m.NVars() && !byVar[static_cast<size_t>(q->PolArray[1])])
      byVar[static_cast<size_t>(q->PolArray[1])] = q.get();
  // The equation being laid out is entered last and replaces another one found for the same
  // variable.
  byVar[static_cast<size_t>(P[1])] = &e;
  for (int p = 0; p < n && ErrorState == 0; ++p) {
    const int mv = sb->VarNoIns[static_cast<size_t>(p)];
    const EquationRec* src = nullptr;
    if (mv >= 1 && mv <= sb->NVars()) {
      // In Main a parameter is named by the prefix and its name in the module. The joined name is
      // cut to kMaxNameLength before the search.
      const int k = VariableIndexByName(m, (prefix + sb->Var(mv).Name).substr(0, kMaxNameLength));
      if (k >= 1 && k <= m.NVars()) src = byVar[static_cast<size_t>(k)];
    }
    if (!src || src->PolArray.back() != tok::Equal) {
      // A parameter without an equation shows as ?, which keeps the number of arguments right for
      // CallConstruct.
      r.st.push_back(TextList(r, "?"));
      continue;
    }
    // A replay of its own for the parameter's equation, ended before the closing Equal: the two
    // sides stay apart as st[0] and st[1], and the right one is the argument. The outer Run keeps
    // its place in its own code.
    Run arg{*src, r.lineTop, 0, {}};
    arg.end = src->PolArray.size() - 1;
    RunTokens(arg);
    if (ErrorState != 0) return;
    if (arg.st.size() != 2) {
      SetError(kMsgSyntaxMissingOperator);
      return;
    }
    r.st.push_back(std::move(arg.st[1]));
  }
  // The count is below 0 because the stack holds just the arguments, without a left side to
  // remove.
  if (ErrorState == 0) CallConstruct(r, sb->Name, sb->NIns, sb->HasColon, -std::max<int>(sb->NOuts, 1));
}

void Typesetter::OutsideProcedureCall(Run& r) {
  // Operands: the left side, then [s, a1..an, n + 1, m, number, k].
  const size_t n = r.st.size();
  double k = 0, number = 0, outs = 0, count = 0;
  // Six entries are the least: the left side, the string and the four numbers. count includes the
  // string, and the limit n - 5 keeps the left side out of the arguments.
  if (n < 6 || !OperandNumber(r.st[n - 1], k) || !OperandNumber(r.st[n - 2], number) ||
      !OperandNumber(r.st[n - 3], outs) || !OperandNumber(r.st[n - 4], count) || count < 1 ||
      count > static_cast<double>(n - 5)) {
    SetError(kMsgSyntax);
    return;
  }
  if (!GatherOutputName(r, k, std::max(1, static_cast<int>(outs)))) return;
  r.st.resize(n - 4);
  int nIns = static_cast<int>(count);
  // A CALL without a string argument passes a blank string.
  const size_t s = r.st.size() - static_cast<size_t>(nIns);
  // The blank string is recognised by its text and taken out of the count, so that it does not
  // show as a first argument.
  if (OperandText(r.st[s]) == "' '") {
    r.st.erase(r.st.begin() + static_cast<std::ptrdiff_t>(s));
    --nIns;
  }
  const OutsideRoutineRec* rec = FindOutsideRoutine(static_cast<int>(number));
  CallConstruct(r, rec ? rec->Name : std::string("????"), nIns, true, PushOutputNames(r));
}

void Typesetter::OutsideFunctionCall(Run& r) {
  // Operands: [number, s, a1..an, n + 1]; s is 0 when no string is given.
  double count = 0, number = 0;
  if (r.st.empty() || !OperandNumber(r.st.back(), count) || count < 1 ||
      count > static_cast<double>(r.st.size()) - 2 ||
      !OperandNumber(r.st[r.st.size() - 2 - static_cast<size_t>(count)], number)) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  int nArgs = static_cast<int>(count);
  // For one argument the stack was number, s, a1, 2. With the count popped, at is 1: the number at
  // 0 goes, s moves to at - 1 and is dropped as well if it is 0.
  const size_t at = r.st.size() - static_cast<size_t>(nArgs);
  r.st.erase(r.st.begin() + static_cast<std::ptrdiff_t>(at) - 1);
  if (OperandText(r.st[at - 1]) == "0") {
    r.st.erase(r.st.begin() + static_cast<std::ptrdiff_t>(at) - 1);
    --nArgs;
  }
  if (nArgs == 0) {
    // CallConstruct refuses a call without operands, so an empty text is passed and the
    // parentheses show empty.
    r.st.push_back(TextList(r, ""));
    nArgs = 1;
  }
  const OutsideFunctionRec* rec = FindOutsideFunction(static_cast<int>(number));
  CallConstruct(r, rec ? rec->Name : std::string("????"), nArgs, false, 0);
}

void Typesetter::ErrorWarningCall(Run& r) {
  // Operands: the left side, the kind (1 ERROR, 2 WARNING), the message and
  // an optional value.
  const size_t n = r.st.size();
  if (n < 3) {
    SetError(kMsgSyntax);
    return;
  }
  const bool withValue = n >= 4;
  // With a value the kind is the third entry from the top, without one the second; four or more
  // entries mean that a value was given.
  const size_t kindAt = withValue ? n - 3 : n - 2;
  double kind = 0;
  if (!OperandNumber(r.st[kindAt], kind)) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList& msg = r.st[kindAt + 1];
  for (Item& it : msg)
    if (it.Size > 0 && it.S.size() >= 2 && it.S.front() == '\'' && it.S.size() >= static_cast<size_t>(kMaxItemText)) {
      // A message that fills the 30 characters of an item may have been cut by NewItem and then
      // lacks its closing quote, so it is shortened to 27 characters and dots.
      it.S = it.S.substr(0, 27) + "..";
      it.Width = ItemTextWidth(it);
      it.Box.Right = it.Box.Left + it.Width;
    }
  std::vector<ItemList> args(std::make_move_iterator(r.st.begin() + static_cast<std::ptrdiff_t>(kindAt) + 1),
                             std::make_move_iterator(r.st.end()));
  // The message and value have been moved out, so clearing drops the left side and the kind. stop
  // then keeps the closing Equal from running on what is left.
  r.st.clear();
  const int nArgs = static_cast<int>(args.size());
  for (ItemList& a : args) r.st.push_back(std::move(a));
  CallConstruct(r, kind == 1 ? "Call Error" : "Call Warning", nArgs, false, 0);
  r.stop = true;
}

// ---- Table functions ----

bool Typesetter::TableOperandText(Run& r, ItemList& operand) {
  double v = 0;
  if (!OperandNumber(operand, v)) return true;  // a string expression shows as it is
  // The number's range tells what names the table: below -36000 a variable of Main, from there to
  // -1 a table, 1 to 36000 a lookup file, above 216005 a string constant, otherwise above 36000 a
  // local variable or parameter. So -36002 is Main's variable 1 and 36002 the local number 1. The
  // string test must come before the one for 36000.
  const long t = std::lround(v);
  std::string text;
  if (t <= -36001) {
    text = OperandName(r, static_cast<int>(t + 36001));
  } else if (t < 0) {
    if (const TableRec* tb = TableOfNumber(static_cast<int>(t))) text = "'" + tb->Name + "'";
    else text = t == kParametricTableRef ? "'PARAMETRIC'" : "??";
  } else if (t >= 1 && t <= 36000) {
    const LookupFileRec* f = LookupFileByRef(static_cast<int>(t));
    if (!f) {
      // A lookup file that is not found stops the layout with an error; other unknown tables still
      // get a text and the line goes on.
      SetError(kMsgNoLookupTable);
      return false;
    }
    std::string name = f->theFileName;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    text = "'" + name + "'";
  } else if (t > kStringConstBase) {
    text = "'" + StringByIndex(static_cast<int>(t - kStringConstBase - 1)) + "'";
  } else if (t > 36000) {
    text = OperandName(r, static_cast<int>(t - 36001));
  } else {
    text = "??";
  }
  operand = TextList(r, text);
  return true;
}

void Typesetter::ColumnByNumber(ItemList& operand, int table) {
  // '#n' names column n of a table.
  const std::string text = OperandText(operand);
  // Operands that are not of the form '#3' stay as they are. From '#3' the quotes and the # are
  // taken off, and the bare number is shown if no heading is found.
  if (text.size() < 3 || text.compare(0, 2, "'#") != 0 || !std::isdigit(static_cast<unsigned char>(text[2])))
    return;
  const std::string number = Unquoted(text).substr(1);
  std::string shown = number;
  // The table as the compiler found it: a Lookup tab, the Parametric table
  // or a loaded lookup file (not read again here).
  TableView view;
  view.ref = table;
  if (table <= 0) view.table = TableOfNumber(table);
  else if (table <= 36000) view.file = LookupFileByRef(table);
  if (view && number.find_first_of(".eE") == std::string::npos) {
    const int col = std::atoi(number.c_str());
    std::string name = view.ColumnName(col);
    // A heading may have more than one line; the first is shown, with brackets turned into
    // subscript marks when names are formatted.
    name = name.substr(0, name.find_first_of("\r\n"));
    if (!name.empty()) {
      if (Formatted()) {
        for (char& ch : name)
          if (ch == '[') ch = '_';
          else if (ch == ']') ch = kIndexEnd;
      }
      shown = "'" + name + "'";
    }
  }
  // The new item takes over the top of the old one, which already holds the line's offset.
  const int top = operand.empty() ? 0 : operand.front().Box.Top;
  ItemList l{NewItem(shown, FontSize, 0)};
  ShiftV(l, top);
  operand = std::move(l);
}

// Takes the operands off the stack, turns table and columns into names, collects in shown the
// arguments to display in their written order, and hands them to CallConstruct. Sub-codes, flags
// and default values are left out.
void Typesetter::TableFunction(Run& r, int token) {
  // Operands as the compiler leaves them (bottom first):
  //   Lookup:        sub, table, row, column, name flag
  //   LookupRow:     sub, table, column, name flag, value
  //   LookupCol:     sub, table, row, value
  //   Interpolate:   sub, table, column, named column, order flag, value
  //   Interpolate2D: 1, table, three columns, two indexes, two values, N
  //   statistics:    sub, table, column indicator, first row, last row
  int count = 0;
  switch (token) {
    case tok::Lookup:
    case tok::LookupRow: count = 5; break;
    case tok::LookupCol: count = 4; break;
    case tok::Interpolate: count = 6; break;
    case tok::Interpolate2D: count = 10; break;
    default: count = 5; break;
  }
  if (token == tok::TableStats && r.st.size() >= 5) {
    // Probability has four plain values above its sub-code.
    double sub = 0;
    // Probability shares this token: its sub-code 101 lies under four values, the same depth as in
    // the other statistics.
    if (OperandNumber(r.st[r.st.size() - 5], sub) && sub == 101) {
      int code = 0;
      if (!TakeSubCode(r, 4, code)) return;
      MultiArgFunction(r, "Probability", 4, true);
      return;
    }
  }
  if (static_cast<int>(r.st.size()) < count) {
    SetError(kMsgSyntax);
    return;
  }
  const size_t first = r.st.size() - static_cast<size_t>(count);
  std::vector<ItemList> a(std::make_move_iterator(r.st.begin() + static_cast<std::ptrdiff_t>(first)),
                          std::make_move_iterator(r.st.end()));
  // The operands are off the stack now and keep the order listed above, so a[0] is the sub-code
  // and a[1] the table.
  r.st.resize(first);
  double subV = 0, tableV = 0;
  if (!OperandNumber(a[0], subV)) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  const int sub = static_cast<int>(subV);
  // The number has to be read before TableOperandText replaces it by a name, since ColumnByNumber
  // still needs it.
  const bool tableIsNumber = OperandNumber(a[1], tableV);
  const int table = tableIsNumber ? static_cast<int>(std::lround(tableV)) : 0;
  if (!TableOperandText(r, a[1])) return;
  auto flagSet = [&](const ItemList& l) {
    double f = 0;
    return OperandNumber(l, f) && f == 1;
  };
  // "name = value" for a named column.
  auto named = [&](const ItemList& column, ItemList value) {
    // The two parts go over the stack because MultiArgFunction works there; with an empty name it
    // just joins them. The result is taken off again.
    std::string name = Unquoted(OperandText(column));
    r.st.push_back(TextList(r, name + " ="));
    r.st.push_back(std::move(value));
    MultiArgFunction(r, "", 2, false);
    ItemList l = std::move(r.st.back());
    r.st.pop_back();
    return l;
  };
  std::string name;
  std::vector<ItemList> shown;
  switch (token) {
    case tok::Lookup: {
      static const char* kNames[] = {"Lookup", "Lookup$", "LookupCellEmpty"};
      if (sub < 1 || sub > 3) break;
      name = kNames[sub - 1];
      // With the flag at 1 the column is tried as '#n'; otherwise it stays as the expression it
      // is.
      if (flagSet(a[4])) ColumnByNumber(a[3], table);
      shown = {std::move(a[1]), std::move(a[2]), std::move(a[3])};
      break;
    }
    case tok::LookupRow: {
      static const char* kNames[] = {"LookupRow", "Lookup$Row", "LookupRow1"};
      if (sub < 1 || sub > 3) break;
      name = kNames[sub - 1];
      if (flagSet(a[3])) ColumnByNumber(a[2], table);
      shown = {std::move(a[1]), std::move(a[2]), std::move(a[4])};
      break;
    }
    case tok::LookupCol: {
      if (sub != 1 && sub != 3) break;
      name = sub == 1 ? "LookupCol" : "LookupCol1";
      shown = {std::move(a[1]), std::move(a[2]), std::move(a[3])};
      break;
    }
    case tok::Interpolate: {
      static const char* kNames[] = {"Interpolate1", "Interpolate2", "Interpolate",
                                     "Differentiate1", "Differentiate2", "Differentiate"};
      if (sub < 1 || sub > 6) break;
      name = kNames[sub - 1];
      // The headings are looked up first, since the label in front of the = is read from a[3] as
      // text.
      ColumnByNumber(a[2], table);
      ColumnByNumber(a[3], table);
      // The named column is the second; the flag -1 says it was written first.
      double order = 1;
      OperandNumber(a[4], order);
      ItemList value = named(a[3], std::move(a[5]));
      if (ErrorState != 0) return;
      if (order < 0) shown = {std::move(a[1]), std::move(a[3]), std::move(a[2]), std::move(value)};
      else shown = {std::move(a[1]), std::move(a[2]), std::move(a[3]), std::move(value)};
      break;
    }
    case tok::Interpolate2D: {
      if (sub != 1) break;
      name = "Interpolate2D";
      for (size_t k = 2; k <= 4; ++k) ColumnByNumber(a[k], table);
      double i0 = 0, i1 = 0;
      // The indexes say to which of the three columns the two values belong: 1 is a[2], so the
      // column is a[1 + i0]. The range test keeps that within a[2] to a[4].
      if (!OperandNumber(a[5], i0) || !OperandNumber(a[6], i1) || i0 < 1 || i0 > 3 || i1 < 1 || i1 > 3) {
        SetError(kMsgSyntax);
        return;
      }
      ItemList v0 = named(a[1 + static_cast<size_t>(i0)], std::move(a[7]));
      ItemList v1 = named(a[1 + static_cast<size_t>(i1)], std::move(a[8]));
      if (ErrorState != 0) return;
      double points = 0;
      // The value -16 counts as the default number of points and is not shown.
      const bool defaultPoints = OperandNumber(a[9], points) && points == -16;
      shown = {std::move(a[1]), std::move(a[2]), std::move(a[3]), std::move(a[4]), std::move(v0), std::move(v1)};
      if (!defaultPoints) shown.push_back(std::move(a[9]));
      break;
    }
    default: {
      static const char* kNames[] = {"SumParametric", "AvgParametric", "SumLookup", "AvgLookup",
                                     "StdDevParametric", "StdDevLookup", "MinParametric", "MaxParametric",
                                     "MinLookup", "MaxLookup"};
      if (sub < 1 || sub > 10) break;
      name = kNames[sub - 1];
      // The column: 32766 + the string index of its name, 65532 + the number
      // of a string variable that holds it.
      double c = 0;
      if (OperandNumber(a[2], c)) {
        // 32770 is string 4 and 65535 is variable 3; the larger limit is tested first, as such
        // numbers pass both tests. Numbers up to 32766 stay as they are.
        const long ci = std::lround(c);
        if (ci > 65532) a[2] = TextList(r, OperandName(r, static_cast<int>(ci - 65532)));
        else if (ci > 32766) a[2] = TextList(r, "'" + StringByIndex(static_cast<int>(ci - 32766)) + "'");
      }
      double from = 0, to = 0;
      // Rows 1 to 999999 are taken as the whole table, and the two arguments are left out.
      const bool allRows = OperandNumber(a[3], from) && OperandNumber(a[4], to) && from == 1 && to == 999999;
      shown = {std::move(a[1]), std::move(a[2])};
      if (!allRows) {
        shown.push_back(std::move(a[3]));
        shown.push_back(std::move(a[4]));
      }
      break;
    }
  }
  // The name is still empty here when the sub-code fits none of the cases above.
  if (name.empty()) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  const int nArgs = static_cast<int>(shown.size());
  for (ItemList& l : shown) r.st.push_back(std::move(l));
  CallConstruct(r, name, nArgs, false, 0);
}

// ---- Polar form, unit systems, array elements ----

void Typesetter::VariableNumberOperand(Run& r, ItemList& operand, bool routine) {
  // The operand holds a variable's number: shown by the variable's name.
  double v = 0;
  // An operand that does not read as a number stays as it is.
  if (!OperandNumber(operand, v)) return;
  const int n = static_cast<int>(std::lround(v));
  // This Run is not replayed; it just carries the routine number to OperandName, or 0 when the
  // number belongs to a variable of the block.
  Run main{r.e, r.lineTop, routine ? r.openRoutine : 0, {}};
  const int top = operand.empty() ? r.lineTop : operand.front().Box.Top;
  std::string name = OperandName(main, n);
  bool greek = false;
  GreekNameU(name, greek);
  ItemList l{NewItem(name, FontSize, greek ? kStyleSymbol : 0)};
  ShiftV(l, top);
  operand = std::move(l);
}

void Typesetter::PolarForm(Run& r) {
  // POLARTORECT(magnitude, angle): magnitude, the angle sign, angle.
  int code = 0;
  // The sub-code lies under both operands, so it is taken before they are popped.
  if (!TakeSubCode(r, 2, code)) return;
  if (code != 1) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  if (r.st.size() < 2) {
    SetError(kMsgSyntax);
    return;
  }
  ItemList angle = std::move(r.st.back());
  r.st.pop_back();
  ItemList& mag = r.st.back();
  ItemList sign{NewItem(std::string(" ") + static_cast<char>(208) + " ", FontSize, kStyleSymbol)};
  ShiftV(sign, r.lineTop);
  // The magnitude keeps its place on the stack; the sign is centred on it and the angle on the
  // sign.
  SetLeft(sign[0], GetWidth(mag));
  sign[0].Box.Right = sign[0].Box.Left + sign[0].Width;
  CentreOn(mag, sign);
  ShiftH(angle, sign[0].Box.Right - angle.front().Box.Left);
  CentreOn(sign, angle);
  mag.push_back(std::move(sign[0]));
  for (Item& it : angle) mag.push_back(std::move(it));
  GroupList(mag);
}

void Typesetter::UnitSystemCall(Run& r) {
  double k = 0;
  if (r.st.empty() || !OperandNumber(r.st.back(), k)) {
    SetError(kMsgSyntax);
    return;
  }
  const auto& keys = UnitSystemKeys();
  // Keys are numbered from 1. The finished text, parentheses included, replaces the number in
  // place.
  const int n = static_cast<int>(std::lround(k));
  if (n < 1 || n > static_cast<int>(keys.size())) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  Item it = NewItem("UnitSystem('" + std::string(keys[static_cast<size_t>(n - 1)]) + "')", FontSize, kStyleBold);
  it.Width += 2 * HUnit;
  it.Box.Right = it.Box.Left + it.Width;
  ItemList l{std::move(it)};
  ShiftV(l, r.lineTop);
  r.st.back() = std::move(l);
}

void Typesetter::ArrayElement(Run& r) {
  // An array element with computed subscripts inside a routine. Operands:
  // the sub-code, the quoted array name, the subscripts, their count with
  // the name.
  double countV = 0;
  if (r.st.empty() || !OperandNumber(r.st.back(), countV)) {
    SetError(kMsgSyntax);
    return;
  }
  const int count = static_cast<int>(std::lround(countV));
  // For A[i,j] the stack holds sub-code, 'A', i, j and the count 3, which includes the name; that
  // makes count + 2 entries, the least that is accepted.
  if (count < 2 || static_cast<size_t>(count) + 2 > r.st.size()) {
    SetError(kMsgSyntax);
    return;
  }
  r.st.pop_back();
  int code = 0;
  if (!TakeSubCode(r, count, code)) return;
  const size_t first = r.st.size() - static_cast<size_t>(count);
  // The subscripts, joined by list separators.
  std::vector<ItemList> idx(std::make_move_iterator(r.st.begin() + static_cast<std::ptrdiff_t>(first) + 1),
                            std::make_move_iterator(r.st.end()));
  r.st.resize(first + 1);
  // The name stays on the stack; for sub-code 1 the subscripts are later added to its list.
  ItemList& name = r.st.back();
  if (code != 1) {
    // Shown as a call with the name and the subscripts as arguments.
    for (ItemList& l : idx) r.st.push_back(std::move(l));
    CallConstruct(r, "ARRAYELMT", count, false, 0);
    return;
  }
  for (Item& it : name)
    if (it.Size > 0) {
      it.S = Unquoted(it.S);
      it.Width = ItemTextWidth(it);
      it.Box.Right = it.Box.Left + it.Width;
    }
  const int size = name.front().Size > 0 ? name.front().Size : FontSize;
  ItemList sub;
  int x = 0;
  for (size_t k = 0; k < idx.size(); ++k) {
    if (k > 0) {
      ItemList sep{NewItem(std::string(1, ListSeparator), FontSize, 0)};
      ShiftV(sep, r.lineTop);
      SetLeft(sep[0], x);
      sep[0].Box.Right = sep[0].Box.Left + sep[0].Width;
      x = sep[0].Box.Right;
      sub.push_back(std::move(sep[0]));
    }
    ShiftH(idx[k], x - idx[k].front().Box.Left);
    x = GetWidth(idx[k]);
    for (Item& it : idx[k]) sub.push_back(std::move(it));
  }
  // Smaller and lower; an operator loses its blanks and the room they took.
  const double s = HUnit;
  int saved = 0;
  const int x0 = sub.empty() ? 0 : sub.front().Box.Left;
  for (Item& it : sub) {
    it.Box.Left -= saved;
    it.Box.Right -= saved;
    if (it.Size <= 0) continue;
    // An operator such as " + " shrinks to the bare sign: 6 * HUnit goes, and 4 more for a minus,
    // which Binary lays out wider. saved adds up and pulls the items behind it to the left.
    if (it.S.size() == 3 && it.S[0] == ' ' && it.S[2] == ' ' && it.Operator != 0) {
      const int cut = static_cast<int>(std::lround(6 * s)) + (it.Operator == kOpMinus ? 4 : 0);
      it.S = it.S.substr(1, 1);
      it.Width = std::max(0, it.Width - cut);
      saved += cut;
    }
    const int sz = it.Size;
    // The font drops by 3 while widths and distances scale by (size - 2) / size: at 13 the font is
    // 10 and a width of 13 becomes 11.
    it.Size = std::max(6, sz - 3);
    it.Width = static_cast<int>(std::lround(double(sz - 2) * it.Width / std::max(1, sz)));
    it.Box.Left = x0 + static_cast<int>(std::lround(double(sz - 2) * (it.Box.Left - x0) / std::max(1, sz)));
    it.Box.Right = it.Box.Left + it.Width;
  }
  Item* nm = nullptr;
  for (Item& it : name)
    if (it.Size > 0) nm = &it;
  if (!nm || sub.empty()) {
    SetError(kMsgSyntax);
    return;
  }
  // Lowered by half the name's size plus 2 units, and tucked 5 * HUnit into the name's box, which
  // ends in padding behind the text.
  ShiftV(sub, nm->Box.Top + (size / 2 + 2) * VUnit - sub.front().Box.Top);
  ShiftH(sub, nm->Box.Right - 2 * HUnit - static_cast<int>(std::lround(3 * s)) - sub.front().Box.Left);
  for (Item& it : sub) name.push_back(std::move(it));
  GroupList(name);
}

// ---- Units beside values ----

void Typesetter::AppendUnits(Run& r, std::string units, const char* open) {
  // The units in blue brackets after the operand on top, joined to it as a
  // two-part function without a name. String units ("$") are not shown.
  units = TrimBlanks(units);
  if (units.empty() || units.back() == '$' || r.st.empty()) return;
  // OHM in capitals: the Symbol face's omega.
  for (size_t p; (p = units.find("OHM")) != std::string::npos;)
    units.replace(p, 3, std::string(1, kSymbolOn) + "W" + kSymbolOff);
  std::string text = FormatUnitText(units);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // kBlueOn in front also tells NewItem to leave the hyphens in the units. The empty name makes
  // MultiArgFunction join value and units without parentheses, so they form one operand for the
  // next operator.
  ItemList u{NewItem(std::string(1, kBlueOn) + open + text + "]" + kBlueOff, FontSize, 0)};
  u[0].SpecialChar = special::UnitsText;
  ShiftV(u, r.lineTop);
  r.st.push_back(std::move(u));
  MultiArgFunction(r, "", 2, false);
}

// ---- DUPLICATE loops of routines ----

std::string Typesetter::DuplicateHead(const EquationRec& head, int openRoutine) const {
  // A loop of a routine compiles into "k:=low-1", a label, and the test
  // "if (round(k)>=round(high)) then goto ..." (whose IF statement text is
  // kept as "(@IF(1,round(k),round(high)))=0"). The head shows the loop as
  // written: the variable, the bounds.
  const std::string& t = head.PEqn;
  // From k:=n-1 come the variable k and the lower bound n: the start value is one less than the
  // bound written, so the -1 at the end is cut. Without it the bound counts as unknown.
  const size_t assign = t.find(":=");
  std::string var = t.substr(0, std::min(assign, t.find('=')));
  std::string low;
  if (assign != std::string::npos) {
    low = t.substr(assign + 2);
    if (low.size() > 2 && low.compare(low.size() - 2, 2, "-1") == 0) low.resize(low.size() - 2);
    else low.clear();
  }
  std::string high;
  if (const FuncProcRec* rt = openRoutine > 0 ? Routine(openRoutine) : nullptr) {
    size_t k = 0;
    while (k < rt->Eqns.size() && rt->Eqns[k].get() != &head) ++k;
    // Looks at no more than three equations behind the head for the test, passing over those that
    // are not IF statements, such as the label.
    for (size_t j = k + 1; j < rt->Eqns.size() && j <= k + 3 && high.empty(); ++j) {
      const EquationRec* q = rt->Eqns[j].get();
      if (!q || q->PEqn.rfind("(@IF(", 0) != 0) continue;
      // The search runs on an upper-case copy; its positions are used on the original, so the
      // bound keeps the spelling of the statement.
      const std::string uq = UpperCase(q->PEqn);
      const std::string first = "ROUND(" + UpperCase(var) + ")";
      const size_t a = uq.find(first);
      if (a == std::string::npos) break;
      const size_t b = uq.find("ROUND(", a + first.size());
      if (b == std::string::npos) break;
      int depth = 0;
      // b + 5 is the parenthesis of ROUND( and b + 6 the first character of the bound. Counting
      // depth finds its partner, so round(max(n,2)) gives max(n,2) whole.
      for (size_t i = b + 5; i < q->PEqn.size(); ++i) {
        if (q->PEqn[i] == '(') ++depth;
        else if (q->PEqn[i] == ')' && --depth == 0) {
          high = q->PEqn.substr(b + 6, i - b - 6);
          break;
        }
      }
    }
  }
  // With one bound missing the head shows the variable alone instead of half a range.
  if (low.empty() || high.empty()) return "Duplicate " + var;
  return "Duplicate " + var + "=" + low + ListSeparator + high;
}

// ---- Header and footer lines of routines, modules and subprograms ----

ItemList Typesetter::HeaderItems(const std::string& word, const std::string& name,
                                 const std::vector<std::string>& ins, const std::vector<std::string>& outs,
                                 const std::string& outSep, int lineTop) {
  ItemList l{NewItem(word, FontSize, 0)};
  Item nm = NewItem(name, FontSize, kStyleBold);
  SetLeft(nm, l.back().Box.Right + 10 * HUnit);
  l.push_back(std::move(nm));
  // Sets a text directly behind the last item; the gaps come from the blanks in the texts and the
  // padding of the items.
  auto text = [&](const std::string& t, int style) {
    Item it = NewItem(t, FontSize, style);
    SetLeft(it, l.back().Box.Right);
    l.push_back(std::move(it));
  };
  // A name without parameters gets no parentheses, which also covers the footer lines, as their
  // callers pass empty lists.
  if (!ins.empty() || !outs.empty()) {
    text(" (", 0);
    auto names = [&](const std::vector<std::string>& list) {
      for (size_t k = 0; k < list.size(); ++k) {
        std::string n = list[k];
        bool greek = false;
        GreekNameU(n, greek);
        text(n, greek ? kStyleSymbol : 0);
        if (k + 1 < list.size()) text(ListSepBlank(), 0);
      }
    };
    names(ins);
    if (!outs.empty()) {
      // Without inputs the separator opens the list, so its leading blanks go: " : " becomes ": ".
      text(ins.empty() ? outSep.substr(outSep.find_first_not_of(' ')) : outSep, 0);
      names(outs);
    }
    text(")", 0);
  }
  ShiftV(l, lineTop);
  GroupList(l);
  return l;
}

void RoutineHeaderNames(int routineNo, std::vector<std::string>& ins, std::vector<std::string>& outs) {
  const FuncProcRec* rt = Routine(routineNo);
  if (!rt) return;
  // Inputs are parameters 1..NPars, the outputs follow; a call-argument
  // entry above 0 shows the range written for an array, below 0 hides it.
  for (int k = 1; k <= rt->NPars + rt->NOuts && k < static_cast<int>(rt->Pars.size()); ++k) {
    // ArgArray counts from 0 and the parameters from 1, hence k - 1; places past its end count as
    // 0, the plain name. With NPars 2 and NOuts 1, entries 1 and 2 are inputs and 3 is the output.
    const int a = k - 1 < static_cast<int>(rt->FuncRef.ArgArray.size()) ? rt->FuncRef.ArgArray[static_cast<size_t>(k - 1)] : 0;
    if (a < 0) continue;
    const std::string n = a > 0 ? StringByIndex(a) : rt->Pars[static_cast<size_t>(k)].Name;
    (k <= rt->NPars ? ins : outs).push_back(n);
  }
}

void BlockHeaderNames(const BlockRec& b, std::vector<std::string>& ins, std::vector<std::string>& outs) {
  // A number outside the block's variables shows as ?, so that the other parameters keep their
  // places.
  auto nameOf = [&](int v) { return v >= 1 && v <= b.NVars() ? b.Var(v).Name : std::string("?"); };
  for (int k = 0; k < b.NIns && k < static_cast<int>(b.VarNoIns.size()); ++k) ins.push_back(nameOf(b.VarNoIns[static_cast<size_t>(k)]));
  // The outputs follow the inputs in VarNoIns; VarNoOuts lists them alone.
  const auto& o = b.VarNoOuts.size() >= static_cast<size_t>(b.NOuts) ? b.VarNoOuts : b.VarNoIns;
  const size_t from = &o == &b.VarNoOuts ? 0 : static_cast<size_t>(b.NIns);
  for (int k = 0; k < b.NOuts && from + static_cast<size_t>(k) < o.size(); ++k)
    outs.push_back(nameOf(o[from + static_cast<size_t>(k)]));
}

std::vector<std::string> CommonNames(int routineNo) {
  std::vector<std::string> names;
  const FuncProcRec* rt = Routine(routineNo);
  if (!rt) return names;
  // The main program's spelling (the parameter keeps the name upper case).
  const BlockRec& m = MainBlock();
  // A negative ParVarNo refers to a variable of Main; other numbers, and those beyond Main's
  // variables, keep the parameter's own name.
  for (const ParRec& p : rt->CommonPars)
    names.push_back(p.ParVarNo < 0 && -p.ParVarNo <= m.NVars() ? m.Var(-p.ParVarNo).Name : p.Name);
  return names;
}

ItemList Typesetter::RoutineHeader(int routineNo, bool footer, int lineTop) {
  const FuncProcRec* rt = Routine(routineNo);
  // An unknown number gives an empty list, which has no front() to read.
  if (!rt) return {};
  const std::string word = footer ? "End" : rt->NOuts > 0 ? "Procedure" : "Function";
  std::vector<std::string> ins, outs;
  if (!footer) RoutineHeaderNames(routineNo, ins, outs);
  ItemList l = HeaderItems(word, rt->Name, ins, outs, " : ", lineTop);
  if (!footer && !rt->CommonPars.empty()) {
    // The $COMMON line under the header.
    std::string common = "$Common ";
    const std::vector<std::string> names = CommonNames(routineNo);
    for (size_t k = 0; k < names.size(); ++k) common += (k ? ListSepBlank() : std::string()) + names[k];
    Item it = NewItem(common.substr(0, kMaxItemText), FontSize, 0);
    // NewItem keeps 30 characters; the full text is put back and measured again, so a long $Common
    // line is shown whole.
    if (common.size() > static_cast<size_t>(kMaxItemText)) {
      it.S = common;
      it.Width = ItemTextWidth(it);
      it.Box.Right = it.Box.Left + it.Width;
    }
    ItemList c{std::move(it)};
    ShiftV(c, lineTop + FontHeight + LineUnit);
    for (Item& i : c) l.push_back(std::move(i));
    // HeaderItems left a head at index 0; it is rebuilt from index 1 on, so that the extent covers
    // the second line too.
    l.front() = NewHead(l, 1);
  }
  return l;
}

ItemList Typesetter::BlockHeader(const BlockRec& b, bool footer, int lineTop) {
  // A block without a colon in its head parts inputs and outputs by a plain list separator.
  const std::string word = footer ? "END" : b.isSubProgram ? "SUBPROGRAM" : "MODULE";
  std::vector<std::string> ins, outs;
  if (!footer) BlockHeaderNames(b, ins, outs);
  return HeaderItems(word, b.Name, ins, outs, b.HasColon ? " : " : ListSepBlank(), lineTop);
}

int Typesetter::PrintAdvance(int a) const {
  // On paper the position moves in half lines: a rounded up to an even
  // height, then to whole half-line steps.
  if (a % 2 != 0) ++a;
  // Rounds up to half lines: with LineUnit 12 an a of 17 becomes 18, which gives 47 / 12 = 3 steps
  // and 18 units; 19 becomes 20, which gives 4 steps and 24 units.
  const int steps = (2 * a + LineUnit - 1) / std::max(1, LineUnit);
  return steps * LineUnit / 2;
}

}  // namespace zor::typeset
