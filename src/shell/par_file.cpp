#include "shell/par_file.h"

#include <cstdlib>
#include <memory>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "documents/doc_model.h"
#include "equations/vartable.h"
#include "tables/table_body.h"
#include "tables/table_dialogs.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// The version text as a number; 0 when it is one, else the 1-based position
// of the first character that is not part of it.
int ParseVersion(const std::string& text, double& value) {
  if (text.empty()) return 1;
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return 1;
  if (*end != '\0') return static_cast<int>(end - begin) + 1;
  return 0;
}

// The numbers a stored table gives its columns' variables are those of the
// document it was stored from: each column is tied to the Main variable of
// its stored name instead, made when missing. While the Main set has fewer
// variables than the table has columns, it is first padded with variables
// named "!" and the count of variables so far.
bool TieColumnsByName(TableRec& t) {
  SetCurrentBlock(nullptr);
  BlockRec& m = MainBlock();
  while (m.NVars() < t.ColumnCount()) {
    if (FindOrAddVariable("!" + std::to_string(m.NVars())) <= 0) return false;
  }
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    TDataLink& col = *t.Col(c);
    const std::string name = Trim(col.Name());
    const int k = name.empty() ? 0 : FindOrAddVariable(name);
    if (ErrorState > 0) return false;
    if (k < 1 || k > m.NVars()) continue;  // no name: the stored number stands
    const VariableRec& v = m.Var(k);
    col.VarNo = k;
    col.Title = v.Name;
    col.LForm = v.DisplayF;
    col.isStrVar = v.isStringVar;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeParFile(const ParHeader& header, const TableRec& table) {
  ByteWriter w;
  w.ShortString(header.versionText, 15);
  {
    // The document's name only identifies the document a retrieve compares
    // it with (after the same conversion): its letters are no data lost.
    Cp1252Losses nameOnly;
    w.ShortString(header.documentName, 255);
  }
  w.I32(header.top);
  w.I32(header.left);
  w.I32(header.width);
  w.I32(header.height);
  double version = 0;
  if (ParseVersion(header.versionText, version) != 0) version = std::strtod(kTableBodyVersionText, nullptr);
  // The body's layout is that of the header's version (a hair above it, so
  // that a layout that begins at that version is the one chosen).
  WriteTableBody(w, table, {.asLookupFile = false, .formatVersion = version + 0.0001});
  return std::move(w.data());
}

bool DecodeParHeader(ByteReader& r, std::string_view fileName, ParHeader& header, double& version, int& ioCode) {
  ioCode = 0;
  if (r.remaining() < kParHeaderSize) {
    ioCode = kIOReadPastEnd;
    return false;
  }
  header.versionText = r.ShortString(15);
  const int bad = ParseVersion(header.versionText, version);
  if (!r.ok() || bad != 0) {
    SetPlaceholder(1, std::to_string(bad == 0 ? 1 : bad));
    SetPlaceholder(2, header.versionText);
    SetPlaceholder(3, fileName);
    SetError(kMsgIllegalCharInString);
    return false;
  }
  header.documentName = r.ShortString(255);
  header.top = r.I32();
  header.left = r.I32();
  header.width = r.I32();
  header.height = r.I32();
  if (!r.ok()) {
    ioCode = kIOBadFormat;
    return false;
  }
  return true;
}

std::string ProposedParFileName(std::string_view tabName) {
  std::string name(tabName);
  for (char& ch : name)
    if (ch == ':') ch = ' ';
  name += ".par";
  if (name.size() > 255) name.resize(255);
  return name;
}

std::string TableNameFromParFile(std::string_view path) {
  std::string name = FileNamePart(path);
  const size_t dot = UpperCase(name).find(".PAR");
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ParDocumentName(std::string_view documentPath) { return UpperCase(FileNamePart(documentPath)); }

std::string StoredParDocumentName(std::string_view documentPath) {
  std::string held = Utf8ToCp1252Trial(ParDocumentName(documentPath));
  if (held.size() > 255) held.resize(255);
  return Cp1252ToUtf8(held);
}

bool StoreParametricTable(const std::string& path, const TableRec& table, int top, int left, int width, int height,
                          const AtomicWriteOptions& options) {
  ParHeader h{kStoredTableVersionText, ParDocumentName(OpenDocument().FileName), top, left, width, height};
  // The file holds titles, units and text cells in the 8-bit set: the
  // letters it cannot hold are named before it is written; the window's
  // user may keep the file as it is, a macro run is told by a warning.
  Cp1252Losses losses;
  // Numbers still of another unit system are stored in the units the
  // columns are headed with now (the file keeps no units of its own).
  TableRec stored = table;
  ConvertHeldNumbers(kTableParametric, stored);
  const std::vector<uint8_t> bytes = EncodeParFile(h, stored);
  if (!losses.Letters().empty()) {
    if (QuestionsAnsweredUnseen()) {
      Warnings().AddWarning(FileNamePart(path) + " cannot store these characters, written as ?: " + losses.Letters());
    } else if (Alert(FileNamePart(path) + " cannot store these characters, which would be written as ?: " +
                         losses.Letters() + "\r\nStore anyway?",
                     kAlertWarningYesNo, true) != kModalYes) {
      return false;
    }
  }
  std::string why;
  if (!WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why,
                       options)) {
    Alert(WriteFailureText(path, why), kAlertError, true);
    return false;
  }
  AddSearchDirectory(FolderPart(path));
  return true;
}

std::optional<RetrievedTable> RetrieveParametricTable(const std::string& path) {
  std::string data;
  if (!ReadWholeFile(path, data)) {
    ReportIOError(2);
    return std::nullopt;
  }
  AddSearchDirectory(FolderPart(path));
  ByteReader r(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  ParHeader h;
  double version = 0;
  int io = 0;
  if (!DecodeParHeader(r, path, h, version, io)) {
    if (io != 0) {
      ReportIOError(io);
    } else {
      Alert(LoadMessage(ErrorState), kAlertError, true);
    }
    return std::nullopt;
  }
  MarkDocumentChanged();
  if (UpperCase(h.documentName) != StoredParDocumentName(OpenDocument().FileName)) {
    if (Alert(LoadMessage(kMsgTableFromOtherFile), kAlertWarningYesNo, false) == kModalNo) return std::nullopt;
  }
  auto table = std::make_unique<TableRec>();
  ClearError();
  if (!ReadTableBody(r, {.kind = kTableParametric, .formatVersion = version, .bindParametricVariables = false},
                     *table)) {
    Alert(LoadMessage(ErrorState != 0 ? ErrorState : kMsgBodyCorrupt), kAlertError, true);
    ClearError();
    return std::nullopt;
  }
  if (!TieColumnsByName(*table)) {
    Alert(LoadMessage(ErrorState != 0 ? ErrorState : kMsgBodyCorrupt), kAlertError, true);
    ClearError();
    return std::nullopt;
  }
  RetrievedTable out{h.top, h.left, h.width, h.height, TableNameFromParFile(path)};
  // A table of that name is open already: two tabs of one name would leave
  // the commands that name a table not knowing which one they mean. The
  // user replaces the open one, keeps both (the retrieved one under a name
  // of its own) or stops.
  int replaced = 0;
  if (const int same = ExistingName(kTableParametric, out.name); same > 0) {
    const std::string other = UniqueTableName(kTableParametric, out.name);
    const int answer =
        Alert("A Parametric table named '" + out.name + "' is open.  Replace it with the table retrieved from " +
                  FileNamePart(path) + "?  Yes replaces it; No keeps both, the retrieved one named '" + other + "'.",
              kAlertInformationYesNoCancel, false);
    if (answer == kModalYes) {
      replaced = same;
    } else if (answer == kModalNo) {
      out.name = other;
    } else {
      return std::nullopt;
    }
  }
  table->Name = out.name;
  if (replaced > 0) {
    DeleteTable(kTableParametric, replaced);
    AddTable(kTableParametric, std::move(table));
    // The retrieved table takes the tab of the one it replaces.
    MoveTable(kTableParametric, static_cast<int>(TableList(kTableParametric).size()), replaced);
  } else {
    AddTable(kTableParametric, std::move(table));
  }
  return out;
}

}  // namespace zor
