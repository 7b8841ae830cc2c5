/*
 * Chooses a palette position by testing a few candidates against the rectangles of one window's
 * items. PaletteObstacles reduces the model to plain rectangles, PalettePlaceAmong decides from
 * those alone, and PalettePlace joins the two. No state is kept between calls and the model is
 * only read.
 */
#include "diagram/palette_place.h"

#include <algorithm>

#include "diagram/hit_testing.h"

namespace zor {
namespace {

bool Overlap(const CanvasRect& a, const CanvasRect& b) {
  // The comparisons are strict, so rectangles that merely share an edge, one ending at 100 and the
  // other starting there, do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A text's right and bottom edges are measured when it is drawn; before that
// a modest box stands for it.
CanvasRect Measured(CanvasRect r) {
  // Each direction is replaced on its own: left 10 with right 9999 becomes 10 to 70, while a
  // measured height stays.
  if (r.right > 9998 || r.right <= r.left) r.right = r.left + 60;
  if (r.bottom > 9998 || r.bottom <= r.top) r.bottom = r.top + 20;
  return r;
}

}  // namespace

std::vector<CanvasRect> PaletteObstacles(const DiagramModel& m, int windowNo, int clientW, int clientH) {
  std::vector<CanvasRect> r;
  for (const DiagramTextRec& t : m.TextList)
    if (t.WindowNo == windowNo && !t.Hidden) r.push_back(Measured(TextRect(t)));
  for (const DiagramButtonRec& b : m.ButtonList)
    if (b.WindowNo == windowNo && !b.Hidden) r.push_back(Measured(ButtonRect(b)));
  for (const DiagramCheckBoxRec& c : m.CheckButtonList)
    if (c.WindowNo == windowNo) r.push_back(Measured(ControlRect(c)));
  for (const DiagramRadioGroupRec& g : m.RadioGroupList)
    if (g.WindowNo == windowNo) r.push_back(Measured(ControlRect(g)));
  // Widened before multiplying so that large areas do not overflow int. For a client of 800 x 600
  // the limit is 240000, which a 600 x 400 object just reaches, so it is left out.
  const long long half = static_cast<long long>(clientW) * clientH / 2;
  for (const DiagramObject& o : m.ObjectList) {
    if (o.Rec.WindowNo != windowNo || o.Rec.Hide) continue;
    const SmallRect& s = o.Rec.theRect;
    // The stored corners may be in either order; unsorted they would give negative sizes and fail
    // the overlap test.
    const CanvasRect c{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
                       std::max(s.Top, s.Bottom)};
    if (static_cast<long long>(c.right - c.left) * (c.bottom - c.top) >= half) continue;  // a background
    r.push_back(c);
  }
  return r;
}

CanvasPoint PalettePlaceAmong(const std::vector<CanvasRect>& items, int clientW, int clientH, int w, int h,
                              CanvasPoint stored) {
  auto fits = [&](CanvasPoint p) {
    const CanvasRect r{p.x, p.y, p.x + w, p.y + h};
    if (r.left < 0 || r.top < 0 || r.right > clientW || r.bottom > clientH) return false;
    return std::none_of(items.begin(), items.end(), [&](const CanvasRect& i) { return Overlap(r, i); });
  };
  if (fits(stored)) return stored;
  // A client 300 wide and a palette of 100 give 196. The floor of 0 keeps the top left of an
  // oversized palette inside the client area.
  const int right = std::max(0, clientW - w - kPaletteMargin);
  const int bottom = std::max(0, clientH - h - kPaletteMargin);
  // The order is the order of preference, and the first entry is also the fallback when none fits.
  const CanvasPoint corners[] = {
      {right, kPaletteMargin}, {right, bottom}, {kPaletteMargin, bottom}, {kPaletteMargin, kPaletteMargin}};
  for (CanvasPoint p : corners)
    if (fits(p)) return p;
  return corners[0];
}

CanvasPoint PalettePlace(const DiagramModel& m, int windowNo, int clientW, int clientH, int w, int h,
                         CanvasPoint stored) {
  return PalettePlaceAmong(PaletteObstacles(m, windowNo, clientW, clientH), clientW, clientH, w, h, stored);
}

}  // namespace zor
