// The binary document form (.ZOR) and the library form (.LIB): encoders of a
// DocumentData and strict, bounds-checked decoders.
//
// A decoder never trusts a stored size, count, offset or length: each is
// checked against the bytes that remain and the limits of its field before it
// is used, nested lists have a depth limit, and 4-byte pointer slots are only
// ever tested for zero. A malformed file yields false and a reason; the caller
// changes nothing then.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/doc_model.h"
#include "equations/routine_params.h"

namespace zor {

class ByteReader;
class ByteWriter;

struct DecodeOptions {
  // Asked when the file was written by a newer version (message 561); answer
  // false to stop the read. Empty: the read goes on.
  std::function<bool(const std::string& fileVersion)> AcceptNewerVersion;
  // Read only the text, the option records, the variables and the tables.
  bool TextVariablesAndTablesOnly = false;
  // The decimal separator in effect (variable names are converted when the
  // file's separator differs).
  char CurrentDecimalSeparator = '.';
};

// Failure of a decode: a short reason for the message shown to the user.
struct DecodeError {
  std::string Reason;
};

std::vector<uint8_t> EncodeBinaryDocument(const DocumentData& d, bool oldFormat);
bool DecodeBinaryDocument(const uint8_t* p, size_t n, DocumentData& d, DecodeError& err,
                          const DecodeOptions& opt = {});

// The library form: 31-byte "$SB2-" header, text, subprogram blocks, routine
// parameter information.
std::vector<uint8_t> EncodeLibraryDocument(const DocumentData& d, bool oldFormat);
bool DecodeLibraryDocument(const uint8_t* p, size_t n, DocumentData& d, DecodeError& err,
                           const DecodeOptions& opt = {});
// Whether bytes start like a library file ("$SB" in a 31-byte short string).
bool LooksLikeLibrary(const uint8_t* p, size_t n);
// Whether bytes start like a binary document header (mode character W, X, C
// or c, or a digit, followed by a version text).
bool LooksLikeBinaryDocument(const uint8_t* p, size_t n);

// ---- Routine parameter information ----

// One record of what the user gave a routine's variable, in its 296-byte
// stored form: the variable's name, and the routine's in place of its
// upper-case name.
std::array<uint8_t, kParRecSize> EncodeSavedParInfo(const SavedParInfo& s);
// Reads a stored record; false for one that names no variable or routine.
bool DecodeSavedParInfo(const std::array<uint8_t, kParRecSize>& image, SavedParInfo& s);
// The section as the open document writes it: the entries no routine has
// taken (as they were read), then every variable of the document's own
// routines that carries something the user gave it.
std::vector<std::array<uint8_t, kParRecSize>> RoutineParInfoToSave();
// Takes a read section as the open document's (a library adds to it).
void TakeRoutineParInfo(const std::vector<std::array<uint8_t, kParRecSize>>& records, bool add);

// ---- Pieces exposed for tests ----

// VariableRec in its 338-byte stored form (122 bytes for the old form).
void WriteVariableRecord(ByteWriter& w, const VariableRec& v, bool oldFormat);
// Reads `stored` bytes (skipping an excess over 338) over a default record.
bool ReadVariableRecord(ByteReader& r, int stored, VariableRec& v);

// Walks a section kept as stored bytes (plots, the Diagram, its objects),
// leaving the reader after it, or answers false for a malformed section.
// hasModeChar: the file's header carried a mode character (the oldest files
// hold one plot tab without a count).
bool ScanPlotsSection(ByteReader& r, double version, bool hasModeChar, DecodeError& err);
bool ScanDiagramSection(ByteReader& r, double version, DecodeError& err);
bool ScanDiagramObjectsSection(ByteReader& r, double version, DecodeError& err);

// One tables section of the document (kind 1..4), through the table model's
// body codec.
void WriteTablesSection(ByteWriter& w, int kind, const TablesData& tables, bool oldFormat);
// Parametric columns take their string flag from mainVars (the document's
// Main variables).
bool ReadTablesSection(ByteReader& r, int kind, double version, std::vector<VariableRec>& mainVars,
                       TablesData& tables, DecodeError& err);

// Documents before 5.5: the bare bodies of the Parametric and Lookup tables
// and, from 3.2, of the Arrays table, where later files hold tables sections.
bool ReadOldTableBodies(ByteReader& r, double version, std::vector<VariableRec>& mainVars, TablesData& tables,
                        DecodeError& err);

// The empty forms written for a document that holds no tables, plots or
// Diagram items.
void WriteEmptyPlots(ByteWriter& w);
void WriteEmptyDiagram(ByteWriter& w, bool oldFormat);
void WriteEmptyStringList(ByteWriter& w);
void WriteEmptyDiagramObjects(ByteWriter& w, bool oldFormat);

// Equations text with the directives that travel inside it, as stored
// (code page 1252, CR LF line ends), and its inverse.
std::string TextWithDirectives(const DocumentData& d);
// The Equations text as the binary form stores it: RTF when it carries
// highlights, otherwise TextWithDirectives.
std::string StoredEquationsText(const DocumentData& d);
// Removes {$PW$ ...}, {$WD$ ...} and {$NC$ ...} from text into d.
void TakeDirectives(std::string& text, DocumentData& d);

}  // namespace zor
