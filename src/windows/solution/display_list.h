// A drawn page as data: what the text windows (Solution, Debug) put on a
// page, in page pixels, and the rectangles that name what was drawn where.
// The page layout fills it without a toolkit; the Qt view paints it on the
// screen, a printer, a PDF or an SVG picture, and tests read it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

struct PageRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct DisplayOp {
  enum Kind : uint8_t {
    Text,       // text at (x, y = its top) in font, colour
    Line,       // (x, y) to (x2, y2)
    Frame,      // outline of rect
    Fill,       // rect filled with colour
    Invert,     // rect inverted (selection)
    Dot,        // filled circle of radius r centred at (x, y)
    BarAccent,  // a bar over text (the accented letter) at x, line top y, width x2
    HatAccent,  // a hat over the letter
  };
  Kind kind = Text;
  int x = 0, y = 0, x2 = 0, y2 = 0;
  int font = 0;          // core/text_measure.h codes
  uint32_t color = 0;    // 0xRRGGBB
  std::string text;      // UTF-8
  PageRect rect;
  int line = 0;          // output line the op belongs to (printing breaks pages by line)
};

// What a rectangle of the page stands for.
struct HitArea {
  enum Kind : uint8_t { Variable, Local, Warnings, Arrays };
  Kind kind = Variable;
  PageRect rect;
  int block = 0;    // Variable: the block's position in the block list
  int number = 0;   // Variable: variable number; Local: index in the routine's list
  int routine = 0;  // Local: routine number
};

struct DisplayList {
  std::vector<DisplayOp> ops;
  std::vector<HitArea> hits;
  int width = 0, height = 0;  // scroll ranges in pixels
  int lineHeight = 16, columnUnit = 8, topMargin = 10;
  int lines = 0;              // output lines drawn (the last line number + 1)
};

}  // namespace zor
