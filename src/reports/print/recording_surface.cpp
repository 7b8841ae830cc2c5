/*
 * Files each drawn text under the page that SetPageShown last began, for Sheets and LinesOf to
 * read back.
 */
#include "reports/print/recording_surface.h"

namespace zor {

bool RecordingSurface::Open(const std::string& t, int c) {
  if (failOpen) return false;
  title = t;
  copies = c;
  opened = true;
  // Opening counts the first sheet; NewSheet adds the later ones.
  sheets = 1;
  return true;
}

PrintFontMetrics RecordingSurface::Metrics(int /*fontNo*/) const {
  PrintFontMetrics m;
  m.height = charHeight;
  m.ascent = ascent;
  m.externalLeading = leading;
  m.averageCharWidth = charWidth;
  return m;
}

int RecordingSurface::TextWidth(int /*fontNo*/, const std::string& utf8) const {
  return static_cast<int>(utf8.size()) * charWidth;
}

void RecordingSurface::DrawText(int fontNo, int x, int y, const std::string& utf8) {
  // Text drawn before any SetPageShown starts a shown page 1, as back() needs a non-empty vector.
  if (pages.empty()) SetPageShown(true);
  pages.back().texts.push_back({fontNo, x, y, utf8});
}

void RecordingSurface::SetPageShown(bool shown) {
  Page p;
  p.number = static_cast<int>(pages.size()) + 1;
  p.shown = shown;
  pages.push_back(std::move(p));
}

std::vector<const RecordingSurface::Page*> RecordingSurface::Sheets() const {
  // These point into pages, so a later SetPageShown may reallocate it and leave them dangling.
  std::vector<const Page*> out;
  for (const Page& p : pages)
    if (p.shown) out.push_back(&p);
  return out;
}

std::vector<int> RecordingSurface::LinesOf(const Page& page, int lineHeight) const {
  std::vector<int> lines;
  for (const Text& t : page.texts) lines.push_back(t.y / lineHeight);
  return lines;
}

}  // namespace zor
