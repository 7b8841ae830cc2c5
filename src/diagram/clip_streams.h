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
// Item stream (the Diagram's own): the copied drawn objects, check boxes and
// radio groups exactly as the document's graphic objects section stores a
// Diagram holding only them. A group keeps its member list there, indexes
// into the copy: its objects and controls in this stream, its text items in
// the text stream, its buttons in the button stream. Pictures carry their
// parts, rich-text blocks their bytes. The shared object stream is written
// beside it for Plot windows, which draw only the plain kinds.
//
// Readers check every count, size and length against what the stream holds
// (any program can put bytes on the clipboard): a stream breaking a rule
// gives nothing at all. Trailing bytes are ignored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

// The item stream of a copy (see above); empty when it holds no object,
// check box or radio group.
std::vector<uint8_t> EncodeDiagramItemStream(const DiagramClipItems& items);
// Reads the item stream into items' objects, check boxes and radio groups
// and links the groups to them and to items' texts and buttons (read from
// their streams first). On failure items is left as it was and error says
// what broke.
bool DecodeDiagramItemStream(const uint8_t* p, size_t n, DiagramClipItems& items, std::string& error);

// The private streams of one copy, each absent when the copy has nothing
// for it.
// Names stream: the names of the variables the copied items refer to, by
// the numbers the items carry: a 32-bit count, then per variable its 32-bit
// number and its name (a length byte and the characters). A paste binds each
// number to the variable of that name in the document it lands in.
using DiagramVariableNames = std::map<int, std::string>;
std::vector<uint8_t> EncodeDiagramVariableNames(const DiagramClipItems& items);  // empty: no variable
std::optional<DiagramVariableNames> DecodeDiagramVariableNames(const uint8_t* p, size_t n);

struct DiagramClipStreams {
  std::optional<std::vector<uint8_t>> Items, Objects, Texts, Buttons, Names;
  bool Any() const { return Items || Objects || Texts || Buttons; }
};
DiagramClipStreams EncodeDiagramClipStreams(const DiagramClipItems& items);
// The items a paste brings from the streams present (the item stream before
// the shared object stream), settled for this program's variables. A stream
// that cannot be read refuses the whole paste: false, and error is the
// sentence to show. dropped (when given) receives the names of the
// variables the items refer to that this document does not have.
bool DecodeDiagramClipStreams(const DiagramClipStreams& s, DiagramClipItems& items, std::string& error,
                              std::vector<std::string>* dropped = nullptr);

// What a paste does to items read from the streams: a plain text loses its
// string-variable display; every variable number follows its name (a text
// item's own from its record, the others from `names`) to the variable of
// that name here. A name this document lacks binds nothing: the number
// becomes 0, an input or output item keeps the name and shows itself
// unbound, and the name is in the answer. Without names (a stream from
// elsewhere) a number beyond this document's variables is dropped. Group
// links stay as the streams gave them.
std::vector<std::string> SettlePastedItems(DiagramClipItems& items, const DiagramVariableNames* names = nullptr);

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
