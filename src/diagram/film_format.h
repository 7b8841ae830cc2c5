// The frame size of a film, read from an AVI file's own headers: the RIFF
// chunk tree is walked with every chunk size checked against the bytes
// around it and the nesting depth limited, so a truncated or hostile file
// gives no size instead of a wrong one.
//
// How to use it:
//   if (std::optional<FilmSize> s = ReadFilmFrameSize(path)) use(s->width, s->height);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zor {

struct FilmSize {
  int width = 0, height = 0;
  bool operator==(const FilmSize&) const = default;
};

// The frame size of the first video stream ("vids") of an AVI held in bytes;
// fileSize is the whole file's size (the bytes may be its beginning only).
std::optional<FilmSize> AviFrameSize(const std::vector<uint8_t>& bytes, uint64_t fileSize);
// The same for a file (its first megabyte is read).
std::optional<FilmSize> ReadFilmFrameSize(const std::string& path);

}  // namespace zor
