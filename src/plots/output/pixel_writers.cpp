/*
 * Turns a picture held in memory into the bytes of a TIFF, BMP or GIF file, and separately puts
 * finished bytes on disk. The encoders first ask Valid(), because the loops after it index rows
 * and palette without bounds checks. TIFF and BMP files are built by appending low-byte-first
 * integers and rows to a byte vector. A GIF goes through giflib, which hands its output to a
 * callback that appends to the caller's vector. A 24-bit picture meant for a GIF is first matched
 * to the 16-colour palette.
 */
#include "plots/output/pixel_writers.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/drawing.h"
#include "core/paths.h"

namespace zor {

namespace {

// Overwrites four bytes that must already exist, low byte first. EncodeTiff uses it to fill in the
// directory offset once that is known.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Keeps the low 16 bits only, low byte first: 0x0102 is stored as 02 01.
void Add16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Add32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Squared distance over the three channels. No root is taken since callers only compare distances,
// and the largest result, 3 * 255 * 255 = 195075, fits an int easily.
int ColorDistance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The TIFF directory entry writer: tags in ascending order, 12 bytes each.
struct Ifd {
  // `value` is the value itself when it fits in four bytes, otherwise the file offset where the
  // data lies.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> entries;
  // Entries are written in the order they are added and never sorted, so the caller must add tags
  // in ascending order.
  void Add(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) { entries.push_back({tag, type, count, value}); }
  void Write(std::vector<uint8_t>& b) const {
    Add16(b, static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
      Add16(b, e.tag);
      Add16(b, e.type);
      Add32(b, e.count);
      // A single SHORT sits in the first two bytes of the four-byte field, with zeros after it: a
      // width of 640 becomes 80 02 00 00.
      if (e.type == 3 && e.count == 1) {
        Add16(b, e.value);
        Add16(b, 0);
      } else {
        Add32(b, e.value);
      }
    }
    Add32(b, 0);  // no next directory
  }
};

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5;
// Ten bytes with the closing NUL that readers expect of an ASCII field.
constexpr char kSoftware[10] = {'Z', 'O', 'R', ' ', 'p', 'l', 'o', 't', 's', '\0'};

}  // namespace

// The last row need not be padded to the full stride. With 10 pixels of 24 bits, a stride of 32
// and 2 rows, 32 + 30 = 62 bytes are enough.
bool PixelBuffer::Valid() const {
  if (Width <= 0 || Height <= 0 || (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24)) return false;
  if (Stride < RowBytes()) return false;
  // An exact palette size means no packed index can run past its end: a 4-bit pixel is at most 15
  // and the palette has 16 entries. The depth was checked above, so the shift is small.
  if (Bits != 24 && Palette.size() != (size_t{1} << Bits)) return false;
  return Pixels.size() >= static_cast<size_t>(Stride) * static_cast<size_t>(Height - 1) + static_cast<size_t>(RowBytes());
}

// A negative size becomes 0, which gives an empty buffer that Valid() refuses. In the palette
// depths the zero fill means black, as index 0 is black in all three palettes.
PixelBuffer PixelBuffer::Make(int width, int height, int bits) {
  PixelBuffer b;
  b.Width = std::max(width, 0);
  b.Height = std::max(height, 0);
  b.Bits = bits;
  b.Stride = b.RowBytes();
  b.Pixels.assign(static_cast<size_t>(b.Stride) * static_cast<size_t>(b.Height), 0);
  if (bits == 1) b.Palette = {0x000000, 0xFFFFFF};
  else if (bits == 4) b.Palette = SixteenColorPalette();
  else if (bits == 8) {
    b.Palette.resize(256);
    // A gray ramp, so an index is its own brightness: 128 gives 0x808080.
    for (uint32_t i = 0; i < 256; ++i) b.Palette[i] = (i << 16) | (i << 8) | i;
  }
  return b;
}

// There is no range check; x and y must lie inside the picture.
uint32_t PixelBuffer::At(int x, int y) const {
  const uint8_t* row = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride);
  switch (Bits) {
    // The leftmost pixel is the top bit. For x = 10 this reads byte 1 and shifts by 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    // Even columns are in the high half of the byte: x = 5 reads the low half of byte 2.
    case 4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    case 8: return row[x];
    default: {
      const uint8_t* p = row + 3 * x;
      return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
}

// The counterpart of At, with the same packing and the same lack of range checks. Bits of `v`
// beyond the depth are dropped, and pixels sharing the byte keep their values.
void PixelBuffer::Set(int x, int y, uint32_t v) {
  uint8_t* row = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride);
  switch (Bits) {
    case 1: {
      const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<uint8_t>(v & 1 ? row[x / 8] | m : row[x / 8] & ~m);
      break;
    }
    case 4: {
      const int shift = x % 2 == 0 ? 4 : 0;
      // The pixel's own half is cleared before the new value goes in; without that, writing a
      // pixel twice would mix both indexes.
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | ((v & 0xF) << shift));
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
      row[3 * x] = static_cast<uint8_t>(v >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v);
  }
}

std::vector<uint32_t> SixteenColorPalette() {
  // The 16 colours of a 4-bit device, black first and white last; plot
  // colours outside it (orange) take the nearest.
  return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
          0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}

// Too few input pixels give a default buffer, which is not Valid(), so the encoders refuse it
// instead of reading past the end.
PixelBuffer ReduceToPalette(const std::vector<uint32_t>& rgb, int width, int height, int bits) {
  PixelBuffer b = PixelBuffer::Make(width, height, bits);
  if (rgb.size() < static_cast<size_t>(b.Width) * static_cast<size_t>(b.Height)) return PixelBuffer{};
  // Neighbouring pixels are often equal, so the last match is remembered. The start value has bits
  // above 24 set and can not equal a masked colour, so the first lookup always searches.
  uint32_t lastRgb = 0xFFFFFFFF, lastIndex = 0;
  for (int y = 0; y < b.Height; ++y) {
    for (int x = 0; x < b.Width; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * static_cast<size_t>(b.Width) + static_cast<size_t>(x)] & 0xFFFFFF;
      uint32_t index = 0;
      if (bits == 1) {
        // Not a nearest match: pale yellow 0xFFFF80 is closer to white than to black, yet becomes
        // black here.
        index = c == 0xFFFFFF ? 1 : 0;
      } else if (c == lastRgb) {
        index = lastIndex;
      } else {
        int best = std::numeric_limits<int>::max();
        for (size_t i = 0; i < b.Palette.size(); ++i) {
          const int d = ColorDistance(c, b.Palette[i]);
          // Strictly less, so the lowest index wins a tie. 0x404040 is equally far from 0x000000
          // and 0x808080 and becomes black; orange 0xFFA500 goes to yellow, index 11.
          if (d < best) best = d, index = static_cast<uint32_t>(i);
        }
        lastRgb = c, lastIndex = index;
      }
      b.Set(x, y, index);
    }
  }
  return b;
}

// The data blocks come first and the directory last. Each block's offset is noted as it is
// appended, so the blocks may come in a different order for each depth. Sides over 65535 are
// refused because width and height are stored as 16-bit values.
std::vector<uint8_t> EncodeTiff(const PixelBuffer& image, int dpi) {
  std::vector<uint8_t> f;
  if (!image.Valid() || image.Width > 65535 || image.Height > 65535) return f;
  dpi = std::max(dpi, 1);
  const uint32_t w = static_cast<uint32_t>(image.Width), h = static_cast<uint32_t>(image.Height);
  const int bits = image.Bits;
  // Header: "II", 42, the directory offset (filled in last).
  f = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Appends the eight bytes of a fraction and returns their offset, since they can not fit inside
  // a directory entry.
  auto addRational = [&f](uint32_t num, uint32_t den) {
    const size_t at = f.size();
    Add32(f, num);
    Add32(f, den);
    return static_cast<uint32_t>(at);
  };
  auto addSoftware = [&f] {
    const size_t at = f.size();
    f.insert(f.end(), kSoftware, kSoftware + sizeof kSoftware);
    return static_cast<uint32_t>(at);
  };
  // Every row keeps all its pixels; a 4-bit row with an odd width is padded
  // to the whole byte, and a 1-bit row to whole bytes.
  const uint32_t rowBytes = static_cast<uint32_t>(image.RowBytes());
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(rowBytes) * h);
  // The 1-bit file is black-is-zero: a buffer whose index 0 is the lighter
  // colour is inverted.
  const bool invert = bits == 1 && GrayOfColor(image.Palette[0]) > GrayOfColor(image.Palette[1]);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Stride);
    // Only RowBytes() bytes of each row are copied, so any stride padding in the buffer stays out
    // of the file.
    for (uint32_t i = 0; i < rowBytes; ++i) rows.push_back(invert ? static_cast<uint8_t>(~row[i]) : row[i]);
    // Clears the unused low bits of the last byte, which inversion would otherwise have set to 1.
    // For a width of 10, two bits are in use and the mask is 0xC0.
    if (bits == 1 && image.Width % 8 != 0) rows.back() &= static_cast<uint8_t>(0xFF << (8 - image.Width % 8));
  }
  Ifd ifd;
  uint32_t stripAt = 0, xres = 0, yres = 0, software = 0, bitsAt = 0, mapAt = 0;
  if (bits == 1) {
    stripAt = static_cast<uint32_t>(f.size());
    f.insert(f.end(), rows.begin(), rows.end());
    xres = addRational(static_cast<uint32_t>(dpi), 1);
    yres = addRational(static_cast<uint32_t>(dpi), 1);
    software = addSoftware();
  } else if (bits == 4 || bits == 8) {
    mapAt = static_cast<uint32_t>(f.size());
    // TIFF wants all reds, then all greens, then all blues, 16 bits each. The 8-bit value goes
    // into the high byte: 0x80 becomes 0x8000.
    for (int shift : {16, 8, 0})
      for (uint32_t c : image.Palette) Add16(f, ((c >> shift) & 0xFF) << 8);
    xres = addRational(static_cast<uint32_t>(dpi), 1);
    yres = addRational(static_cast<uint32_t>(dpi), 1);
    software = addSoftware();
    stripAt = static_cast<uint32_t>(f.size());
    f.insert(f.end(), rows.begin(), rows.end());
  } else {
    xres = addRational(static_cast<uint32_t>(dpi), 1);
    yres = addRational(static_cast<uint32_t>(dpi), 1);
    bitsAt = static_cast<uint32_t>(f.size());
    // Three 16-bit depths take six bytes, too many for the entry itself, so tag 258 points here.
    for (int i = 0; i < 3; ++i) Add16(f, 8);
    software = addSoftware();
    stripAt = static_cast<uint32_t>(f.size());
    f.insert(f.end(), rows.begin(), rows.end());
  }
  const uint32_t stripBytes = static_cast<uint32_t>(rows.size());
  ifd.Add(254, kLong, 1, 0);
  ifd.Add(256, kShort, 1, w);
  ifd.Add(257, kShort, 1, h);
  if (bits == 24) ifd.Add(258, kShort, 3, bitsAt);
  else ifd.Add(258, kShort, 1, static_cast<uint32_t>(bits));
  ifd.Add(259, kShort, 1, 1);
  // How samples are read: 1 is black-is-zero, which the inversion above guarantees, 2 is RGB and 3
  // is palette.
  ifd.Add(262, kShort, 1, bits == 1 ? 1 : bits == 24 ? 2 : 3);
  ifd.Add(273, kLong, 1, stripAt);
  ifd.Add(277, kShort, 1, bits == 24 ? 3 : 1);
  // Rows per strip equal the height, which is what makes the picture a single strip.
  ifd.Add(278, kLong, 1, h);
  ifd.Add(279, kLong, 1, stripBytes);
  ifd.Add(282, kRational, 1, xres);
  ifd.Add(283, kRational, 1, yres);
  if (bits == 24) ifd.Add(284, kShort, 1, 1);
  ifd.Add(296, kShort, 1, 2);
  ifd.Add(305, kAscii, sizeof kSoftware, software);
  // The count is in 16-bit values, three per colour: 48 for 4 bits, 768 for 8 bits.
  if (bits == 4 || bits == 8) ifd.Add(320, kShort, 3u << bits, mapAt);
  // The directory starts at the present end of the data, so this must come before Write appends to
  // it.
  Put32(f, 4, static_cast<uint32_t>(f.size()));
  ifd.Write(f);
  return f;
}

std::vector<uint8_t> EncodeBmp(const PixelBuffer& image, int dpi) {
  std::vector<uint8_t> f;
  if (!image.Valid()) return f;
  const int bits = image.Bits;
  const uint32_t colors = bits == 24 ? 0 : 1u << bits;
  const uint32_t rowBytes = static_cast<uint32_t>(image.RowBytes());
  // Rounds up to a multiple of four: 5 bytes become 8.
  const uint32_t stride = (rowBytes + 3) & ~3u;
  // File header, info header, then four bytes per palette colour: 54 for 24 bits, 118 for 4 bits.
  const uint32_t dataAt = 14 + 40 + 4 * colors;
  const uint64_t size = dataAt + uint64_t{stride} * static_cast<uint64_t>(image.Height);
  // The size is worked out in 64 bits so it can not wrap before this test. An oversized picture
  // gives an empty result, like an invalid one.
  if (size > 0x7FFFFFFF) return f;
  f.reserve(static_cast<size_t>(size));
  f.push_back('B');
  f.push_back('M');
  Add32(f, static_cast<uint32_t>(size));
  Add32(f, 0);
  Add32(f, dataAt);
  Add32(f, 40);
  Add32(f, static_cast<uint32_t>(image.Width));
  Add32(f, static_cast<uint32_t>(image.Height));  // bottom-up
  Add16(f, 1);
  Add16(f, static_cast<uint32_t>(bits));
  Add32(f, 0);  // no compression
  Add32(f, stride * static_cast<uint32_t>(image.Height));
  // Dots per inch to pixels per metre, rounded: 300 gives 11811.
  const uint32_t ppm = static_cast<uint32_t>(std::max(dpi, 1) * 10000.0 / 254.0 + 0.5);
  Add32(f, ppm);
  Add32(f, ppm);
  Add32(f, colors);
  Add32(f, 0);
  for (uint32_t i = 0; i < colors; ++i) Add32(f, image.Palette[i]);  // blue, green, red, 0
  // A positive height in the header promises the bottom row first, so the rows are walked
  // backwards.
  for (int y = image.Height - 1; y >= 0; --y) {
    const uint8_t* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Stride);
    if (bits == 24) {
      for (int x = 0; x < image.Width; ++x) {
        // The buffer holds red, green, blue and a bitmap wants blue first.
        f.push_back(row[3 * x + 2]);
        f.push_back(row[3 * x + 1]);
        f.push_back(row[3 * x]);
      }
    } else {
      f.insert(f.end(), row, row + rowBytes);
    }
    for (uint32_t i = rowBytes; i < stride; ++i) f.push_back(0);
  }
  return f;
}

namespace {

// The output callback for giflib. UserData is the vector passed to EGifOpen, and returning `n`
// reports that all bytes were taken; a smaller number would be a write error.
int GifWriteToVector(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

}  // namespace

// `out` is emptied at the start and again on failure, so a caller never gets part of a file.
bool EncodeGif(const PixelBuffer& input, std::vector<uint8_t>& out, std::string& reason, const GifOptions& options) {
  out.clear();
  if (!input.Valid() || input.Width > 65535 || input.Height > 65535) {
    reason = "the picture is empty or too large for a GIF file";
    return false;
  }
  // Declared outside the branch because `image` may point to it until the end of the function.
  PixelBuffer reduced;
  const PixelBuffer* image = &input;
  if (input.Bits == 24) {
    std::vector<uint32_t> rgb(static_cast<size_t>(input.Width) * static_cast<size_t>(input.Height));
    for (int y = 0; y < input.Height; ++y)
      for (int x = 0; x < input.Width; ++x) rgb[static_cast<size_t>(y) * input.Width + x] = input.At(x, y);
    reduced = ReduceToPalette(rgb, input.Width, input.Height, 4);
    image = &reduced;
  }
  // 2, 16 or 256: giflib accepts only a power of two as the size of a colour map.
  const int colors = 1 << image->Bits;
  std::vector<GifColorType> map(static_cast<size_t>(colors));
  for (int i = 0; i < colors; ++i) {
    const uint32_t c = image->Palette[static_cast<size_t>(i)];
    map[static_cast<size_t>(i)] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                   static_cast<GifByteType>(c)};
  }
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWriteToVector, &error);
  if (gif == nullptr) {
    reason = GifErrorString(error) != nullptr ? GifErrorString(error) : "GIF error";
    return false;
  }
  ColorMapObject* cmap = GifMakeMapObject(colors, map.data());
  // From here each step runs only if the one before succeeded, and all paths share the clean-up at
  // the end.
  bool ok = cmap != nullptr;
  // The logical screen is at least 123 pixels wide unless told otherwise.
  if (ok)
    ok = EGifPutScreenDesc(gif, std::max(image->Width, options.minScreenWidth), image->Height, image->Bits, 0, cmap) ==
         GIF_OK;
  if (ok && options.transparentIndex >= 0 && options.transparentIndex < colors) {
    // Graphic control: transparent colour flag, no delay, the index.
    const GifByteType control[4] = {0x01, 0, 0, static_cast<GifByteType>(options.transparentIndex)};
    // A graphic control extension applies to the image after it, so it must be written before the
    // image descriptor.
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  }
  if (ok) ok = EGifPutImageDesc(gif, 0, 0, image->Width, image->Height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(image->Width));
  for (int y = 0; ok && y < image->Height; ++y) {
    // giflib takes one byte per pixel at every depth, so At unpacks the row.
    for (int x = 0; x < image->Width; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>(image->At(x, y));
    ok = EGifPutLine(gif, line.data(), image->Width) == GIF_OK;
  }
  if (!ok) {
    // The error text is fetched before the close below, which frees `gif`.
    const char* text = GifErrorString(gif->Error);
    reason = text != nullptr ? text : "GIF error";
  }
  if (cmap != nullptr) GifFreeMapObject(cmap);
  // The close also runs after a failure, to release the handle. Its own error is reported only if
  // nothing failed earlier, so the first reason is kept.
  if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
    ok = false;
    reason = GifErrorString(error) != nullptr ? GifErrorString(error) : "GIF error";
  }
  if (!ok) out.clear();
  return ok;
}

// `reason` is touched only on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason) {
  std::string error;
  // A picture replaces what is at its name: a link planted there is
  // replaced, and the file it points to is never written.
  AtomicWriteOptions no;
  no.FollowLink = false;
  if (WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error, no))
    return true;
  reason = error.empty() ? "the file can not be written" : error;
  return false;
}

}  // namespace zor
