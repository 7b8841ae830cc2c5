// The drawing half of the typesetter: one item text with its name markup,
// and a laid-out item list with its drawn symbols.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/charsets.h"
#include "core/greek_names.h"
#include "core/options.h"
#include "core/textutil.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor::typeset {

// Sizes are held to 6..28, so a caller may pass size - 3 without a check: 8 - 3 = 5 selects 6. The
// vertical moves that DrawUnderScoreString works out from its own size parameter are not clamped.
void Typesetter::Select(int size, int style) {
  txSize_ = std::clamp(size, 6, 28);
  txStyle_ = style;
}

// Draws at the pen and moves the pen right by the measured width, so runs drawn one after the
// other join up; MaxXPos keeps the furthest point reached.
void Typesetter::DrawString(std::string_view s) {
  if (s.empty()) return;
  c_.Text(XPos, YPos, s, txSize_, txStyle_, blue_);
  XPos += c_.TextWidth(s, txSize_, txStyle_);
  MaxXPos = std::max(MaxXPos, XPos);
}

// The line runs 3/4 of FontHeight below the pen, not at it, which is why Draw corrects YPos before
// its strokes. The pen ends at the far end, so a sign is drawn as a chain of relative strokes.
void Typesetter::LineToSK(int dx, int dy) {
  const int y = YPos + FontHeight * 3 / 4;
  c_.Line(XPos, y, XPos + dx, y + dy);
  XPos += dx;
  YPos += dy;
}

// Plain characters gather in run; a markup character first flushes them at the old place and
// style, then moves the pen or selects another font. The flags sup, under and low remember how the
// pen is off the line, so that the matching end mark can bring it back.
void Typesetter::DrawUnderScoreString(std::string s, int size, int style, int specialChar, bool inHeader,
                                      bool greek1, bool greek2, bool, bool opInSubscript) {
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "_@") == 0) s.resize(s.size() - 2);
  Select(size, style);
  if (s.size() >= 5 && UpperCase(s.substr(s.size() - 5)) == "|PLUS") s.replace(s.size() - 5, 5, "|+");
  const int startX = XPos, lineY = YPos;
  std::string run;
  auto flush = [&] {
    DrawString(run);
    run.clear();
  };
  if (!FormatInfo().ShowSubscripts) {
    DrawString(s);
    return;
  }
  const int h = FontHeight;
  bool sup = false, under = false, low = false, secondLevel = false;
  int barX = XPos;
  auto move = [&](int dx, int dy) {
    XPos += dx;
    YPos += dy;
  };
  auto leaveUnder = [&] {
    if (!under) return;
    move(0, (2 - size / 2) * VUnit);
    Select(size, txStyle_);
    under = false;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    const unsigned char uc = static_cast<unsigned char>(ch);
    const bool next = i + 1 < s.size();
    switch (ch) {
      // A superscript goes (size / 2 - 4) units up and kSupOff the same way down: 2 units at size
      // 13. A subscript still open is closed first, or its drop would be added to the
      // superscript's height.
      case kSupOn:
        flush();
        if (low) {
          move(0, (2 - size / 2) * VUnit);
          low = false;
        }
        if (under) {
          move(0, (2 - size / 2) * VUnit);
          under = false;
        }
        sup = true;
        Select(size - 3, txStyle_);
        move(0, (4 - size / 2) * VUnit);
        continue;
      case kSupOff:
        flush();
        sup = false;
        move(0, (size / 2 - 4) * VUnit);
        Select(size, txStyle_);
        under = false;
        continue;
      case kLowOn:
        flush();
        low = true;
        Select(size - 3, txStyle_);
        move(0, (size / 2 - 2) * VUnit);
        continue;
      case kLowOff:
        flush();
        low = false;
        move(0, (2 - size / 2) * VUnit);
        Select(size, txStyle_);
        under = false;
        continue;
      case kSymbolOn:
        flush();
        Select(txSize_, kStyleSymbol);
        continue;
      case kSymbolOff:
        flush();
        Select(txSize_, kStylePlain);
        continue;
      case kBlueOn:
        flush();
        blue_ = true;
        continue;
      case kBlueOff:
        flush();
        blue_ = false;
        Select(txSize_, kStylePlain);
        continue;
      default: break;
    }
    if (ch == '\'') {
      flush();
      leaveUnder();
      run += ch;
    } else if ((ch == '*' || ch == '+' || ch == '-' || ch == '/' || ch == kEnDash) && under && !opInSubscript) {
      // An operator ends a subscript: in T_1+5 the + goes back to full size. Names whose subscript
      // itself holds an operator come with opInSubscript and skip this branch.
      flush();
      move(0, (1 - size / 2) * VUnit);
      under = false;
      Select(size, txStyle_);
      run += ch;
    } else if ((ch == ',' || ch == ';') && inHeader) {
      flush();
      if (under) {
        move(0, -(h / 3));
        Select(size, txStyle_);
        under = false;
      }
      run += ch;
      if (!(next && s[i + 1] == ' ')) run += ' ';
    } else if ((ch == 'E' || ch == 'e') && specialChar == special::ExpNumber) {
      // Turns the E of a number into a power of ten: 1.5E8 is drawn as 1.5, a small x, 10 at full
      // size and then 8 in the small raised font that stays selected for the rest. The layout has
      // already widened the item for the x10.
      flush();
      Select(size - 2, style);
      move(3 * HUnit, VUnit);
      DrawString("x");
      move(3 * HUnit, -VUnit);
      Select(size, style);
      DrawString("10");
      Select(size - 3, style);
      move(2 * HUnit, (3 - size / 2) * VUnit);
    } else if (ch == '\\' && next && std::string_view("_^~.:").find(s[i + 1]) != std::string_view::npos) {
      flush();
      // The ++i consumes the accent's code. The accent spans startX to the pen, that is what has
      // been drawn so far, and XPos is left where the text goes on.
      const char code = s[++i];
      const int width = XPos - startX + 1;
      int y = YPos;
      if (code == '_' || code == '^') {
        if (!(s[0] >= 'A' && s[0] <= 'Z')) ++y;
        if (code == '_') {
          c_.Line(startX, y, startX + width, y);
        } else {
          --y;
          const int mid = startX + width / 2;
          c_.Line(startX + width / 4, y + 2, mid, y - 1);
          c_.Line(mid, y - 1, startX + width * 3 / 4, y + 2);
        }
      } else if (code == '~') {
        const int p = txSize_ * 72 / 96;
        const int up = static_cast<int>(std::lround(p * 1.5 / 2)) + HUnit;
        const int saveX = XPos;
        c_.Text(startX, YPos - up, "~", txSize_, kStylePlain, blue_);
        XPos = saveX;
      } else {
        const int r = std::max(1, static_cast<int>(std::lround(HUnit * FontSize / 10.0)));
        const int cx = startX + (XPos - startX) / 2;
        if (code == '.') {
          c_.FilledDot(cx, YPos, r);
        } else {
          c_.FilledDot(cx - 2 * r, YPos, r);
          c_.FilledDot(cx + 2 * r, YPos, r);
        }
      }
    } else if (ch == '[') {
      // An array index: back on the name's line, at the name's size.
      flush();
      if (under) {
        YPos = lineY;
        Select(size, txStyle_);
        under = false;
      }
      secondLevel = false;
      run += ch;
    } else if (ch == ']') {
      flush();
      if (sup) {
        move(0, (size / 2 - 4) * VUnit);
        Select(size, txStyle_);
        under = false;
      } else {
        leaveUnder();
      }
      run += ch;
    } else if (ch == '_') {
      flush();
      // A subscript after a | superscript: the pen returns to barX, where the superscript began,
      // so that both stand one above the other behind the name.
      if (sup) {
        move(HUnit, h / 3);
        sup = false;
        XPos = barX;
      }
      // A second underscore does not drop further: T_a_b shows a and b in one subscript, parted by
      // the list separator. greek2 applies to the part after the first such separator.
      if (under && next) {
        run += ListSeparator;
        flush();
        if (!secondLevel && greek2) Select(size - 3, kStyleSymbol);
        else Select(size - 3, kStylePlain);
        secondLevel = true;
      } else if (!under) {
        const int subStyle = greek1 ? kStyleSymbol : kStylePlain;
        under = true;
        // After _@ the rest of the name stays on the line at full size. The mark is cut out of s
        // and the index steps back, so the loop reads the character that moved up; at i = 0 the
        // unsigned index wraps and ++i brings it back to 0.
        if (next && s[i + 1] == '@') {
          std::string rest = s.substr(i + 2);
          bool greek = false;
          if (!rest.empty()) {
            std::string tail = rest.substr(1);
            GreekNameU(tail, greek);
            rest = rest.substr(0, 1) + tail;
          }
          s = s.substr(0, i) + rest;
          Select(size, greek ? kStyleSymbol : subStyle);
          under = false;
          --i;  // look at the same position again
        } else {
          Select(size - 3, subStyle);
          move(HUnit, h / 3);
        }
      }
    } else if (ch == '|') {
      flush();
      Select(size - 3, kStylePlain);
      move(-HUnit, -(h / 3) + 2 * HUnit);
      sup = true;
      barX = XPos;
      // Tells Draw to move the items that follow right by 2 * HUnit, as ItemTextWidth stops
      // measuring at the bar.
      usedVerticalBar_ = true;
    } else if (ch == kIndexEnd) {
      flush();
      Select(size, txStyle_);
      move(0, -(h / 3));
      under = false;
    } else if (uc == 165) {
      flush();
      const int keep = txStyle_;
      Select(txSize_, kStyleSymbol);
      DrawString(std::string_view(&ch, 1));
      Select(txSize_, keep);
    } else {
      run += ch;
    }
  }
  flush();
  (void)low;
}

void Typesetter::Draw(ItemList& list, int dx, int dy, int& parens) {
  if (list.empty()) return;
  // The first item's box collects the extent and is written back at the end. Just its right edge
  // grows in the loop, so the head must already enclose the rest, as GroupList leaves it. The
  // padding is added on each call.
  Rect acc = list[0].Box;
  acc.Left -= 3;
  acc.Right += 3;
  acc.Top -= 1;
  acc.Bottom += 1;
  int H = dx;
  for (Item& it : list) {
    XPos = it.Box.Left + H;
    YPos = dy + it.Box.Top;
    switch (it.SpecialChar) {
      case special::ExpNumber:
        // Takes back the 2 * VUnit by which the layout raised the top of such a number's box.
        YPos += 2 * VUnit;
        [[fallthrough]];
      case special::Text:
      case special::OperatorText:
      case special::UnitsText:
        if (it.Size > 0) {
          Select(it.Size, it.Style);
          DrawUnderScoreString(it.S, it.Size, it.Style, it.SpecialChar, false, it.IsGreek1, it.IsGreek2,
                               it.IsinDuplicate, it.OperatorisSubscript);
        }
        break;
      case special::Bar:
      case special::MainBar:
        // LineToSK adds 3/4 of FontHeight: at 16 and VUnit 1 the bar lies 12 - 3 = 9 below the box
        // top, the same 9 * VUnit that Midline uses.
        YPos -= 3 * VUnit;
        LineToSK(it.Width, 0);
        break;
      case special::Root: {
        const int d = it.Box.Bottom - it.Box.Top;
        // The sign is drawn from right to left: the roof back to Left + d / 2, then the long
        // stroke down, the short one up and the hook. For d = 24 the x offsets from Left are 12,
        // 6, 2 and -1.
        XPos += it.Box.Right - it.Box.Left;
        YPos += 4 * VUnit - FontHeight;
        LineToSK(it.Box.Left + d / 2 - it.Box.Right, 0);
        LineToSK(-d / 4, d);
        LineToSK(-d / 6, -(d / 2));
        LineToSK(-d / 8, d / 8);
        break;
      }
      case special::LeftParen:
      case special::LeftParen2:
        // Tall pairs alternate by nesting: odd depth draws square brackets, even depth arcs. The
        // count runs on in the caller's parens, and the closing sign tests it before lowering it,
        // so both sides of a pair take the same shape.
        ++parens;
        if (parens % 2 == 1) {
          XPos += 4 * HUnit;
          YPos += 5 * VUnit - FontHeight;
          LineToSK(-3 * HUnit, 0);
          LineToSK(0, it.Height);
          LineToSK(3 * HUnit, 0);
        } else {
          const int top = dy + it.Box.Top, bottom = dy + it.Box.Bottom;
          const int xm = (it.Box.Left + it.Box.Right) / 2 + H + HUnit;
          c_.Arc({it.Box.Left + H + 2 * HUnit, top, it.Box.Right + H + 2 * HUnit, bottom}, xm, top, xm, bottom);
        }
        break;
      case special::RightParen:
      case special::RightParen2:
        if (parens % 2 == 1) {
          XPos += HUnit;
          YPos += 5 * VUnit - FontHeight;
          LineToSK(3 * HUnit, 0);
          LineToSK(0, it.Height);
          LineToSK(-3 * HUnit, 0);
        } else {
          const int top = dy + it.Box.Top, bottom = dy + it.Box.Bottom;
          const int xm = (it.Box.Left + it.Box.Right) / 2 + H - HUnit;
          c_.Arc({it.Box.Left + H - HUnit, top, it.Box.Right + H - HUnit, bottom}, xm, bottom, xm, top);
        }
        --parens;
        break;
      case special::AbsBar:
        XPos += 3 * HUnit;
        YPos += 2 * VUnit - FontHeight;
        LineToSK(0, it.Height);
        break;
      case special::UnitBar:
        XPos += 4 * HUnit;
        YPos += 5 * VUnit - FontHeight;
        LineToSK(0, it.Height);
        break;
      case special::IntegralSign: {
        Select(it.Size, kStyleSymbol);
        YPos -= 2 * VUnit;
        const char sign = static_cast<char>(242);
        DrawString(std::string_view(&sign, 1));
        break;
      }
      case special::SumSign:
      case special::ProductSign:
        Select(it.Size, kStyleSymbol);
        DrawString(it.SpecialChar == special::SumSign ? "S" : "P");
        break;
      case special::Pi:
        Select(it.Size, kStyleSymbol);
        YPos -= VUnit;
        DrawString("p");
        break;
      case special::LongText: {
        // Wrapped after list separators; every line takes at least one character.
        std::string rest = it.LongS;
        const int lineWidth = std::max(1, WindowWidth - c_.TextWidth("   ", FontSize, 0));
        bool firstLine = true;
        Select(FontSize, 0);
        while (!rest.empty()) {
          std::string line = firstLine ? rest : "     " + rest;
          size_t take = rest.size();
          if (c_.TextWidth(line, FontSize, 0) > lineWidth) {
            // Breaks behind the last separator, or after 4 characters when none stands at index 4
            // or later; the loop below steps back separator by separator until the line fits. The
            // search from take - 2 starts before the separator at take - 1.
            const size_t p = rest.rfind(ListSeparator);
            take = (p != std::string::npos && p >= 4) ? p + 1 : std::min<size_t>(4, rest.size());
            while (take > 1 &&
                   c_.TextWidth((firstLine ? "" : "     ") + rest.substr(0, take), FontSize, 0) > lineWidth) {
              const size_t q = rest.rfind(ListSeparator, take - 2);
              if (q == std::string::npos || q < 4) break;
              take = q + 1;
            }
          }
          DrawString((firstLine ? "" : "     ") + rest.substr(0, take));
          rest.erase(0, take);
          firstLine = false;
          if (!rest.empty()) {
            XPos = it.Box.Left + H;
            YPos += LineUnit;
          }
        }
        break;
      }
      default: break;
    }
    acc.Right = std::max(acc.Right, it.Box.Right);
    if (usedVerticalBar_) {
      H += 2 * HUnit;
      usedVerticalBar_ = false;
    }
  }
  list[0].Box = acc;
}

}  // namespace zor::typeset
