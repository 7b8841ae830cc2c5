// The Diagram's private clipboard streams, byte for byte: the object stream
// (shared with the Plot window: the plot clipboard's object block), the
// text-item stream and the button stream. Integers are little-endian.
//
// Text stream: a 32-bit count, then per item its 397-byte record image
// (theText from byte 75, the upper-case variable name from byte 331; byte 5
// flags a drop-down, byte 386 a slider), a drop-down's string count, width
// and strings (32-bit length L, then a length byte and L characters), a
// slider's width, variable number and integers-only byte.
//
// Button stream: a 32-bit count, then an 850-byte record per button. Its
// picture reference is a token into this program's own table: a token from
// another running program finds nothing, and the button pastes without its
// picture.
//
// Readers check every count, size and length against what the stream holds
// (any program can put bytes on the clipboard): a stream breaking a rule
// gives nothing at all. Trailing bytes are ignored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "diagram/editing.h"

namespace zor {

inline constexpr size_t kDiagramButtonClipRecSize = 850;

// Text items; the variable name is filled from VarNo, group links cleared.
std::vector<uint8_t> EncodeDiagramTextStream(const std::vector<DiagramTextRec>& texts);
std::optional<std::vector<DiagramTextRec>> DecodeDiagramTextStream(const uint8_t* p, size_t n);

std::vector<uint8_t> EncodeDiagramButtonStream(const std::vector<DiagramButtonRec>& buttons);
std::optional<std::vector<DiagramButtonRec>> DecodeDiagramButtonStream(const uint8_t* p, size_t n);

// Drawn objects in the plot clipboard's object block (the kinds both windows
// draw: lines, rectangles, ellipses, pictures, polylines).
std::vector<uint8_t> EncodeDiagramObjectStream(const std::vector<DiagramObject>& objects);
std::optional<std::vector<DiagramObject>> DecodeDiagramObjectStream(const uint8_t* p, size_t n);

// What a paste does to items read from the streams: a plain text loses its
// string-variable display, variable numbers follow the names the items
// carry (an unknown number is dropped), group links are cleared.
void SettlePastedItems(DiagramClipItems& items);

// ---- Pictures and text from other programs ----

// An enhanced metafile holding one bitmap (a single stretch-bits record) of
// width x height pixels; `argb` holds the rows top first, 0xAARRGGBB.
std::vector<uint8_t> BitmapMetafile(int width, int height, const std::vector<uint32_t>& argb);
// The size a pasted picture of width x height gets in a client area: larger
// than the area (with a 5 % margin) it shrinks to fit, unless keepSize.
struct PictureSize {
  int width = 0, height = 0;
};
PictureSize PastedPictureSize(int width, int height, int clientWidth, int clientHeight, bool keepSize);
// A new picture object at (20, 20), selected, of the given bytes and size;
// -1 (said so) when the Diagram holds no further object.
int AddPastedPicture(DiagramWindowRef w, std::vector<uint8_t> bytes, PictureSize size);
// A new rich-text object holding plain text, across the client area; -1
// (said so) when the Diagram holds no further object.
int AddPastedText(DiagramWindowRef w, const std::string& text, int clientWidth, int clientHeight);

}  // namespace zor
