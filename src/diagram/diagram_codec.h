// The Diagram's three document sections, field by field: the Diagram section
// (background picture, settings record, text items with their drop-down
// entries, hot areas with their windows, buttons), the string list, and the
// graphic objects section (drawn objects with their member lists, the
// Report's text object, check boxes, radio groups).
//
// Record layouts: a text item record of 397 bytes (75 in the older layout),
// an object record of 165 bytes (115 in the older layout, 67 before 5.5).
// Run-time slots are written 0, the drop-down and member-list flag slots 1,
// and short strings with zero bytes after their characters, so a section this
// program wrote decodes and encodes back to the same bytes.
//
// Every count, size, length and nesting depth is checked before use; a
// decoder that fails leaves the model as it was and says why.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

inline constexpr int kDiagramTextRecSize = 397;
inline constexpr int kDiagramTextOldRecSize = 75;
inline constexpr int kMaxDiagramListDepth = 16;  // nested object lists below the top one

struct DiagramReadOptions {
  double Version = 9.457;  // the file version (version text + 0.0001)
  int PlotTabs = 32767;    // plot windows that pictures may show
};

// The Diagram section into m's text items, hot areas and their windows,
// buttons, settings and background (m's objects are kept).
bool DecodeDiagramSection(const std::vector<uint8_t>& bytes, const DiagramReadOptions& opt, DiagramModel& m,
                          std::string& error);
// The graphic objects section into m's objects, check boxes, radio groups and
// Report text, then the groups relinked (dropped members counted in *dropped).
bool DecodeDiagramObjects(const std::vector<uint8_t>& bytes, const DiagramReadOptions& opt, DiagramModel& m,
                          std::string& error, int* dropped = nullptr);

// The sections count their records in 16-bit fields.
inline constexpr long kMaxDiagramRecords = 32767;
// Why m cannot be written (a count past its field, named with the limit), or
// empty when it can.
std::string DiagramStoreProblem(const DiagramModel& m);
// The records text items take: one each, and one for each drop-down entry.
int CountWithEntries(const std::vector<DiagramTextRec>& texts);
// Whether `items` more Diagram items and `objects` more objects in the top
// list still fit the sections' counts.
bool DiagramHasRoomFor(const DiagramModel& m, int items, int objects);

std::vector<uint8_t> EncodeDiagramSection(const DiagramModel& m, bool oldLayout);
std::vector<uint8_t> EncodeDiagramObjects(const DiagramModel& m, bool oldLayout, int plotTabs = 32767);
// The string list as written: one entry, empty.
std::vector<uint8_t> EncodeDiagramStringList();

// The statement lines of a check box or radio button as stored: the lines
// that hold statements, CR LF between all lines, dropped lines left empty.
std::string JoinStatementLines(const std::vector<std::string>& lines);

// Backgrounds of the main and child windows become picture objects (their
// metafile bits behind a placeable header), appended to ObjectList.
void ConvertOldBackgrounds(DiagramModel& m);

// One text item record image (kDiagramTextRecSize bytes) and back; the
// reference slots are written as the model holds them (the drop-down flag
// at byte 5) and not read.
std::vector<uint8_t> EncodeDiagramTextRecord(const DiagramTextRec& t);
DiagramTextRec DecodeDiagramTextRecord(const std::vector<uint8_t>& rec);

// The placeable-metafile form of a background picture.
std::vector<uint8_t> PlaceableMetafile(const DiagramPicture& p);

}  // namespace zor
