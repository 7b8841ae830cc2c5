// Stored Parametric tables (.PAR files): a 288-byte header (the version
// text, the name of the document the table came from, the table window's
// top, left, width and height) followed by the table body of
// tables/table_body.h. Store writes through a temporary file; Retrieve checks
// every field against the file's length before it reads the body, so a short
// or damaged file gives a message and changes nothing.
//
// How to use it:
//   StoreParametricTable(path, *ParametricTable(), placement);
//   if (auto t = RetrieveParametricTable(path)) ... t->placement, the table is added
//   ProposedParFileName("A:B")          // "A B.par"
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/binio.h"
#include "core/paths.h"
#include "tables/table_model.h"

namespace zor {



inline constexpr size_t kParHeaderSize = 288;
// Store Parametric Table writes the older layout (titles of 30 characters)
// under this version, so that older readers take the file too.
inline constexpr const char* kStoredTableVersionText = "9.369";

struct ParHeader {
  std::string versionText;   // "9.369"
  std::string documentName;  // upper case, without folder
  int top = 0, left = 0, width = 0, height = 0;
};

// Header then body of a stored Parametric table.
std::vector<uint8_t> EncodeParFile(const ParHeader& header, const TableRec& table);

// Reads the header. False when the file is shorter than the header (ErrorState
// kMsgReadPastEnd-style I/O code in ioCode) or its version text is not a
// number (ErrorState 370 with its placeholders set; fileName names the file).
bool DecodeParHeader(ByteReader& r, std::string_view fileName, ParHeader& header, double& version, int& ioCode);

// The file name proposed for a tab: its name with each ':' a blank, plus
// ".par" (the name cut to 255 characters).
std::string ProposedParFileName(std::string_view tabName);
// The table's name taken from a file: the file part cut before its first
// ".PAR" (any case).
std::string TableNameFromParFile(std::string_view path);
// The open document's name as the header stores it: file part, upper case.
std::string ParDocumentName(std::string_view documentPath);
// That name as a retrieve reads it back: through the 8-bit set, cut to 255.
std::string StoredParDocumentName(std::string_view documentPath);

// Store Parametric Table: writes the current Parametric table under path.
// False (after telling the user) when the file could not be written.
bool StoreParametricTable(const std::string& path, const TableRec& table, int top, int left, int width, int height,
                          const AtomicWriteOptions& options = {});

struct RetrievedTable {
  int top = 0, left = 0, width = 0, height = 0;
  std::string name;
};
// Retrieve Parametric Table: reads path into a new Parametric table (message
// 370 for a bad version text, question 395 for a table of another document,
// a read message for a short or damaged body). nullopt when nothing was read.
std::optional<RetrievedTable> RetrieveParametricTable(const std::string& path);

}  // namespace zor
