// Picture files written from an image in memory: TIFF (1, 4, 8 and 24 bits
// per pixel, uncompressed, one strip), Windows bitmap (1, 4, 8 and 24 bits)
// and GIF (palette images, through giflib). The image is a plain pixel
// buffer, so the writers are the same for the windowed program and zor-cli.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

// An image, top row first. Rows are `Stride` bytes apart and hold the pixels
// packed as the depth says: 1 and 4 bits with the leftmost pixel in the high
// bits, 8 bits one palette index per byte, 24 bits red, green, blue.
struct PixelBuffer {
  int Width = 0, Height = 0;
  int Bits = 24;                  // 1, 4, 8 or 24
  std::vector<uint32_t> Palette;  // 0xRRGGBB, 2^Bits entries for 1, 4 and 8 bits
  int Stride = 0;
  std::vector<uint8_t> Pixels;

  // Bytes a row needs (no padding).
  int RowBytes() const { return (Width * Bits + 7) / 8; }
  bool Valid() const;
  // A zero-filled buffer of that size and depth (rows unpadded).
  static PixelBuffer Make(int width, int height, int bits);
  // Palette index (1, 4, 8 bits) or 0xRRGGBB (24 bits) of a pixel.
  uint32_t At(int x, int y) const;
  void Set(int x, int y, uint32_t v);
  uint32_t Rgb(int x, int y) const { return Bits == 24 ? At(x, y) : Palette[At(x, y)]; }
};

// The 16 colours of a 4-bit plot picture, and black and white for 1 bit.
std::vector<uint32_t> SixteenColorPalette();
// An RGB image (0xRRGGBB per pixel, top row first) reduced to 4 bits (nearest
// of the 16 colours) or to 1 bit (white stays white, every other colour is
// black).
PixelBuffer ReduceToPalette(const std::vector<uint32_t>& rgb, int width, int height, int bits);

// The TIFF file of the image at `dpi` dots per inch. An invalid buffer gives
// an empty file.
std::vector<uint8_t> EncodeTiff(const PixelBuffer& image, int dpi);
// The Windows bitmap file (bottom-up rows, padded to 4 bytes).
std::vector<uint8_t> EncodeBmp(const PixelBuffer& image, int dpi);
// How a GIF is written: a palette index drawn as transparent (a graphic
// control extension; -1 none) and the least width of the logical screen.
struct GifOptions {
  int transparentIndex = -1;
  int minScreenWidth = 123;
};
// The GIF file of a palette image (1, 4 or 8 bits); a 24-bit image is first
// reduced to the 16 colours. False with `reason` set when giflib fails.
bool EncodeGif(const PixelBuffer& image, std::vector<uint8_t>& out, std::string& reason,
               const GifOptions& options = {});

// Writes bytes to a file through a temporary file beside it, replacing what
// is at its name (a link there is replaced, never followed); false with
// `reason` when it cannot.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason);

}  // namespace zor
