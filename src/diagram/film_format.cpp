/*
 * Finds a film's frame size in the headers of an AVI. ReadFilmFrameSize loads the beginning of the
 * file and hands it, with the full file size, to AviFrameSize, which checks the outer tags and
 * starts Walk behind them. Walk enters only hdrl and strl lists and notes in videoStream whether
 * the last strh was of type vids; the next strf then gives the size, so strh has to come first.
 */
#include "diagram/film_format.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/paths.h"

namespace zor {
namespace {

constexpr int kMaxDepth = 4;  // RIFF > hdrl > strl > chunk
constexpr size_t kReadLimit = size_t{1} << 20;

uint32_t U32(const std::vector<uint8_t>& b, size_t o) {
  return static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 | static_cast<uint32_t>(b[o + 2]) << 16 |
         static_cast<uint32_t>(b[o + 3]) << 24;
}

bool Tag(const std::vector<uint8_t>& b, size_t o, const char* t) { return std::memcmp(&b[o], t, 4) == 0; }

struct Walk {
  const std::vector<uint8_t>& b;
  std::optional<FilmSize> found;
  bool videoStream = false;  // the stream list being read is of type vids

  // Chunks between begin and end (both within the bytes held).
  void List(size_t begin, size_t end, int depth) {
    if (depth > kMaxDepth) return;
    size_t o = begin;
    while (!found && o + 8 <= end) {
      const uint32_t size = U32(b, o + 4);
      const size_t body = o + 8;
      // body is at most end here, so the subtraction cannot wrap, while body + size might on a
      // narrow size_t.
      if (size > end - body) return;  // runs past its list: truncated or hostile
      if (Tag(b, o, "LIST")) {
        if (size < 4) return;
        const bool strl = Tag(b, body, "strl");
        // Each stream list starts without a type, so an strf cannot borrow the vids of the stream
        // before it.
        if (strl) videoStream = false;
        if (strl || Tag(b, body, "hdrl")) List(body + 4, body + size, depth + 1);
      } else if (Tag(b, o, "strh")) {
        videoStream = size >= 4 && Tag(b, body, "vids");
      } else if (Tag(b, o, "strf") && videoStream) {
        if (size < 12) return;
        const int32_t w = static_cast<int32_t>(U32(b, body + 4));
        const int32_t h = static_cast<int32_t>(U32(b, body + 8));
        if (w <= 0 || h == 0) return;
        found = FilmSize{w, h < 0 ? -h : h};
        return;
      }
      // Chunks are padded to an even length: at o = 12 a size of 5 gives body 20 and the next
      // chunk at 26.
      o = body + size + (size & 1);
    }
  }
};

}  // namespace

std::optional<FilmSize> AviFrameSize(const std::vector<uint8_t>& bytes, uint64_t fileSize) {
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "AVI ")) return std::nullopt;
  const uint64_t riffSize = U32(bytes, 4);
  if (riffSize + 8 > fileSize || riffSize < 4) return std::nullopt;
  // The stored size leaves out the first 8 bytes. The walk ends at the bytes held when the file is
  // longer than what was read.
  const size_t end = static_cast<size_t>(std::min<uint64_t>(riffSize + 8, bytes.size()));
  Walk w{bytes, std::nullopt};
  w.List(12, end, 1);
  return w.found;
}

std::optional<FilmSize> ReadFilmFrameSize(const std::string& path) {
  // A device or a pipe is no film (and would be read without end).
  if (!IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size <= 0) return std::nullopt;
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<std::streamoff>(size, kReadLimit)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return std::nullopt;
  return AviFrameSize(bytes, static_cast<uint64_t>(size));
}

}  // namespace zor
