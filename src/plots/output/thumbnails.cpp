#include "plots/output/thumbnails.h"

#include <algorithm>
#include <cmath>

namespace zor {

int ThumbnailColumns(int requestedWidth, int cellSize, int plots) {
  const int s = std::max(cellSize + 2, 1);
  int n = 1;
  while ((n + 1) * s <= requestedWidth && n + 1 <= plots) ++n;
  return n;
}

int ThumbnailRows(int plots, int columns) {
  columns = std::max(columns, 1);
  return std::max(1, (plots + columns - 1) / columns);
}

int ThumbnailDecodeDenominator(int w, int h, int cw, int ch) {
  if (cw <= 0 || ch <= 0) return 1;
  const double r = std::min(static_cast<double>(w) / cw, static_cast<double>(h) / ch);
  const int c = static_cast<int>(std::floor(r));
  return c < 2 ? 1 : c < 4 ? 2 : c < 8 ? 4 : 8;
}

CanvasRect FitRectToBox(const CanvasRect& box, int a, int b) {
  if (a <= 0 || b <= 0) return {0, 0, a, b};
  const int W = box.right - box.left, H = box.bottom - box.top;
  if (a > W || b > H) {
    const double x = static_cast<double>(a) / b;
    if (a > b) {
      b = static_cast<int>(std::trunc(W / x)), a = W;
      if (b > H) a = static_cast<int>(std::trunc(H * x)), b = H;
    } else {
      a = static_cast<int>(std::trunc(H * x)), b = H;
      if (a > W) b = static_cast<int>(std::trunc(W / x)), a = W;
    }
  }
  return {0, 0, a, b};
}

PixelBuffer ResampleBilinear(const PixelBuffer& src, int w, int h) {
  PixelBuffer out = PixelBuffer::Make(std::max(w, 1), std::max(h, 1), 24);
  if (!src.Valid()) return out;
  // Scale factors over the old size less one; a one-pixel side has none.
  const float sx = src.Width > 1 ? static_cast<float>(w) / static_cast<float>(src.Width - 1) : 0.0f;
  const float sy = src.Height > 1 ? static_cast<float>(h) / static_cast<float>(src.Height - 1) : 0.0f;
  for (int y = 0; y < out.Height; ++y) {
    const float fy = sy > 0 ? static_cast<float>(y) / sy : 0.0f;
    const int iy = std::min(static_cast<int>(fy), src.Height - 1);
    const float ty = fy - static_cast<float>(iy);
    const int iy1 = std::min(iy + 1, src.Height - 1);
    for (int x = 0; x < out.Width; ++x) {
      const float fx = sx > 0 ? static_cast<float>(x) / sx : 0.0f;
      const int ix = std::min(static_cast<int>(fx), src.Width - 1);
      const float tx = fx - static_cast<float>(ix);
      const int ix1 = std::min(ix + 1, src.Width - 1);
      const uint32_t p00 = src.Rgb(ix, iy), p10 = src.Rgb(ix1, iy), p01 = src.Rgb(ix, iy1), p11 = src.Rgb(ix1, iy1);
      uint32_t v = 0;
      for (int shift : {16, 8, 0}) {
        const float c = static_cast<float>((p00 >> shift) & 0xFF) * (1 - tx) * (1 - ty) +
                        static_cast<float>((p10 >> shift) & 0xFF) * tx * (1 - ty) +
                        static_cast<float>((p01 >> shift) & 0xFF) * (1 - tx) * ty +
                        static_cast<float>((p11 >> shift) & 0xFF) * tx * ty;
        v |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
      }
      out.Set(x, y, v);
    }
  }
  return out;
}

std::string ThumbnailNumberText(int n) { return " Plot No: " + std::to_string(n); }

std::string ThumbnailInfoText(const std::string& caption, const std::string& description) {
  std::string s = " " + caption;
  if (!description.empty()) s += ": " + description;
  return s;
}

}  // namespace zor
