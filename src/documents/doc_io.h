// Saving and opening documents in every form, chosen by the file name's
// extension: binary (.ZOR), compressed (.ZOZ, a ZIP archive holding the
// binary document as its one member), export (.XPT), library (.LIB) and text
// (.TXT and any other extension).
//
// Reading decodes the whole file into a fresh DocumentData; the open document
// is reset and replaced only when that succeeded, so a damaged file leaves the
// open document as it was. Saving writes a temporary file beside the target
// and renames it over the target; a "~" copy of the previous document is kept
// while the save runs (see SaveDocument).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/doc_model.h"

namespace zor {

enum class DocumentForm { Binary, Compressed, Text, Export, Library };
// Form by extension (case ignored): .ZOR, .ZOZ, .XPT, .LIB, anything else text.
DocumentForm FormOfFileName(const std::string& path);
// Name of the binary document inside a compressed document: the file part
// of path with its extension's last letter replaced by R (case kept): A.ZOZ
// holds A.ZOR.
std::string ZippedMemberName(const std::string& path);

// Whether a file is a document rather than a plain equations text: by its
// extension (.ZOR, .ZOZ, .LIB, .XPT) or by its first bytes.
bool IsDocumentFile(const std::string& path);

// Encodes a document in a form; a compressed form wraps the binary document
// under memberName.
std::vector<uint8_t> EncodeDocumentBytes(const DocumentData& d, DocumentForm form, bool oldFormat,
                                         const std::string& memberName = "DOCUMENT.ZOR");
// Decodes a file's bytes by the extension ext (".ZOR", ".ZOZ", ".LIB", ".XPT",
// anything else text; a ZIP signature is recognised under any extension).
// false with a reason for a damaged file. Never touches the open document.
bool DecodeDocumentBytes(const uint8_t* p, size_t n, const std::string& ext, DocumentData& d,
                         std::string& reason);

// Text form: "{$DS" separator "}" then the text, a zero byte and CR LF.
std::vector<uint8_t> EncodeTextDocument(const DocumentData& d);
bool DecodeTextDocument(const uint8_t* p, size_t n, DocumentData& d);
// The settings a document without its own takes: the defaults in effect
// (units, stop criteria, variable information, options, integration steps).
void TakeDefaultSettings(DocumentData& d);
// Export form (format number -854).
std::vector<uint8_t> EncodeExportDocument(const DocumentData& d);
bool DecodeExportDocument(const uint8_t* p, size_t n, DocumentData& d, std::string& reason);

// The decimal convention an equations text states for itself with a
// $KEYBOARD US or EU directive line (the last one; '.' or ','), 0 when it
// states none. Such a text is written in that convention whatever convention
// the program or a file header is in, and is compiled in it.
char StatedDecimalSeparator(const std::string& text);
// Takes the $KEYBOARD US and EU directives out of a text (each from its "$"
// to its line's end): a text merged into another joins that one's convention.
void RemoveKeyboardDirectives(std::string& text);
// A document whose text states its convention is in that convention: its
// FileDecimalSeparator becomes the stated one.
void TakeStatedDecimalSeparator(DocumentData& d);

// Converts an equations text written with fileSep as decimal separator to
// the convention of curSep (decimal points, list and statement separators),
// outside strings, comments and directive lines.
void ConvertSeparators(std::string& text, char fileSep, char curSep);

// Saves the open document under fileName. oldFormat: the backward-compatible
// form for older readers. copy: an automatic or report copy (the document's
// name and saved state are not changed, no "~" copy is made). Failures are
// reported through the alert and answer false.
bool SaveDocument(const std::string& fileName, bool oldFormat = false, bool copy = false);
// The characters (each once, blank-separated) of the document d, with the
// open document's plots, Diagram and report, that the form cannot store (""
// when it keeps them all): a save writes them as '?' and says so; the window
// asks first. The second form captures the open document for the form of
// fileName.
std::string LettersTheFormCannotHold(const DocumentData& d, DocumentForm form);
std::string LettersTheFormCannotHold(const std::string& fileName);
// SaveDocument to a path the write gateway resolved and judged (a macro's
// SAVE, core/write_access.h): written without following a link at its name,
// so that a link planted there after the check is replaced, never followed.
bool SaveDocumentToResolvedPath(const std::string& path);

// Reads a document (any form) into the open document, or with merge inserts
// its equations text at the end of the open one. Answers true when the
// document was read; a damaged file is reported and changes nothing.
bool ReadDocumentFile(bool merge, const std::string& fileName);

// Opens a document held in memory (a document stored in a distributable
// program) as ReadDocumentFile opens a file of extension ext; name becomes
// the open document's name.
bool ReadDocumentFromBytes(const std::vector<uint8_t>& bytes, const std::string& ext, const std::string& name);

// Writes bytes to path through a temporary file renamed over it. On failure
// the target is unchanged and the temporary file removed.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The document's windows as reading and saving need them; the windows
// subsystem installs the real service at start-up.
class DocumentWindowsService {
 public:
  virtual ~DocumentWindowsService() = default;
  // Before a save: the table and plot windows store their working state in
  // the document's records. Headless default: nothing (no window holds any).
  virtual void StoreWindowState() {}
  // After a read: the windows take the stored placement and show. Headless
  // default: nothing is shown.
  virtual void ShowDocumentWindows() {}
};
// The installed service; never null (the headless default until replaced).
DocumentWindowsService& DocumentWindows();
// nullptr restores the headless default.
void InstallDocumentWindowsService(DocumentWindowsService* s);

// For tests: called once during each save, when the temporary file holds half
// of its bytes (to stop the process there, or to look at the "~" copy).
// None by default; an empty function removes it.
void SetSaveInterruptHook(std::function<void()> hook);

}  // namespace zor
