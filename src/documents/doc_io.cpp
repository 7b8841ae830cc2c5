#include "documents/doc_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/save_target.h"
#include "core/write_access.h"
#include "documents/doc_binary.h"
#include "documents/doc_reset.h"
#include "documents/zip.h"
#include "tables/table_model.h"

namespace zor {

namespace {

DocumentWindowsService g_defaultWindows;
DocumentWindowsService* g_windows = &g_defaultWindows;
std::function<void()> g_saveInterrupt;

}  // namespace

DocumentWindowsService& DocumentWindows() { return *g_windows; }

void InstallDocumentWindowsService(DocumentWindowsService* s) { g_windows = s ? s : &g_defaultWindows; }

void SetSaveInterruptHook(std::function<void()> hook) { g_saveInterrupt = std::move(hook); }

namespace {

std::string UpperExt(const std::string& path) {
  std::string e = FileExtension(path);
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return e;
}

// Opaque sections that hold nothing but their empty forms are dropped, so
// that such a document can be written in either layout.
void DropEmptyOpaque(OpaqueSections& o) {
  if (o.Empty()) return;
  const bool oldLayout = o.FormatVersion < 9.37;
  if (o.Plots != std::vector<uint8_t>{0, 0}) return;
  ByteWriter dg, sl, ob;
  WriteEmptyDiagram(dg, oldLayout);
  WriteEmptyStringList(sl);
  WriteEmptyDiagramObjects(ob, oldLayout);
  if (o.Diagram != dg.data() || o.StringList != sl.data() || o.DiagramObjects != ob.data()) return;
  o = OpaqueSections{};
}

// The sections whose owners hold them in their models are written from there,
// in the layout of this save; the others keep their stored bytes.
void StoreOwnedSections(OpaqueSections& o, bool oldFormat) {
  for (DocumentSection s : kDocumentSections) {
    std::vector<uint8_t> bytes;
    if (!SectionCodec(s).Store(oldFormat, bytes)) continue;
    if (o.Empty() && !bytes.empty()) o.FormatVersion = oldFormat ? kOldFormatNumber : ProgramDocumentVersion();
    o.Bytes(s) = std::move(bytes);
  }
}

bool FileMTime(const std::string& path, struct timespec& t) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

// The "~" copy is the program's own file: a link at its name is replaced,
// never followed.
bool CopyFileBytes(const std::string& from, const std::string& to) {
  std::string data;
  if (!ReadWholeFile(from, data)) return false;
  std::string err;
  AtomicWriteOptions options;
  options.FollowLink = false;
  options.ModeOf = from;
  return WriteFileAtomic(to, data, &err, options);
}

}  // namespace

DocumentForm FormOfFileName(const std::string& path) {
  const std::string e = UpperExt(path);
  if (e == ".ZOR") return DocumentForm::Binary;
  if (e == ".ZOZ") return DocumentForm::Compressed;
  if (e == ".XPT") return DocumentForm::Export;
  if (e == ".LIB") return DocumentForm::Library;
  return DocumentForm::Text;
}

bool IsDocumentFile(const std::string& path) {
  if (FormOfFileName(path) != DocumentForm::Text) return true;
  // Only a regular file is looked into (opening a pipe would wait).
  if (!IsRegularFile(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t head[32] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return LooksLikeZip(head, n) || LooksLikeBinaryDocument(head, n) || LooksLikeLibrary(head, n);
}

std::string ZippedMemberName(const std::string& path) {
  std::string name = FileNamePart(path);
  const std::string ext = FileExtension(name);
  if (ext.empty()) return name + ".ZOR";
  char& last = name.back();
  last = (last >= 'a' && last <= 'z') ? 'r' : 'R';
  return name;
}

std::vector<uint8_t> EncodeDocumentBytes(const DocumentData& d, DocumentForm form, bool oldFormat,
                                         const std::string& memberName) {
  switch (form) {
    case DocumentForm::Binary: return EncodeBinaryDocument(d, oldFormat);
    case DocumentForm::Compressed: return MakeZipArchive(memberName, EncodeBinaryDocument(d, oldFormat));
    case DocumentForm::Library: return EncodeLibraryDocument(d, oldFormat);
    case DocumentForm::Export: return EncodeExportDocument(d);
    case DocumentForm::Text: return EncodeTextDocument(d);
  }
  return {};
}

namespace {

bool DecodeWith(const uint8_t* p, size_t n, const std::string& e, DocumentData& d, std::string& reason,
                const DecodeOptions& opt, int depth) {
  if (LooksLikeZip(p, n)) {
    if (depth > 0) {
      reason = "an archive inside the archive";
      return false;
    }
    std::string member;
    std::vector<uint8_t> inner;
    if (!ReadFirstZipMember(p, n, member, inner, reason)) return false;
    if (!LooksLikeBinaryDocument(inner.data(), inner.size())) {
      reason = "the archive does not hold a document";
      return false;
    }
    return DecodeWith(inner.data(), inner.size(), ".ZOR", d, reason, opt, depth + 1);
  }
  if (e == ".ZOZ") {
    reason = "the file is not a compressed document";
    return false;
  }
  if (e == ".XPT") return DecodeExportDocument(p, n, d, reason);
  DecodeError err;
  if (LooksLikeLibrary(p, n)) {
    if (!DecodeLibraryDocument(p, n, d, err, opt)) return (reason = err.Reason), false;
    return true;
  }
  if (e == ".ZOR" || LooksLikeBinaryDocument(p, n)) {
    if (!DecodeBinaryDocument(p, n, d, err, opt)) return (reason = err.Reason), false;
    DropEmptyOpaque(d.Opaque);
    return true;
  }
  if (e == ".LIB") {
    reason = "not a library file";
    return false;
  }
  return DecodeTextDocument(p, n, d);
}

}  // namespace

bool DecodeDocumentBytes(const uint8_t* p, size_t n, const std::string& ext, DocumentData& d, std::string& reason) {
  DecodeOptions opt;
  opt.CurrentDecimalSeparator = DecimalSeparator;
  std::string e = ext;
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return DecodeWith(p, n, e, d, reason, opt, 0);
}

namespace {

// A save of the document itself (the name the user gave) follows a link at
// the name; its "~" copies are the program's own and never do.
bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error, bool hook,
                    bool followLink, const std::string& modeOf = {}, bool ownCopy = false) {
  AtomicWriteOptions options;
  options.FollowLink = followLink;
  options.ModeOf = modeOf;
  options.ReplaceReadOnly = ownCopy;
  if (hook && g_saveInterrupt) options.Midway = g_saveInterrupt;
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error,
                         options);
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return WriteReplacing(path, bytes, error, false, true);
}

namespace {

bool ReadsBack(const std::vector<uint8_t>& bytes, DocumentForm form, std::string& reason) {
  DocumentData d;
  DecodeOptions opt;
  opt.CurrentDecimalSeparator = DecimalSeparator;
  const char* ext = form == DocumentForm::Library ? ".LIB" : form == DocumentForm::Compressed ? ".ZOZ" : ".ZOR";
  return DecodeWith(bytes.data(), bytes.size(), ext, d, reason, opt, 0);
}

}  // namespace

namespace {

// Whether a regular file (not a link to one) is at path.
bool RegularFileNotLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FormHasSections(DocumentForm form) {
  return form == DocumentForm::Binary || form == DocumentForm::Compressed || form == DocumentForm::Library;
}

// Stores the live tables of plots, Diagram and report into d and encodes d
// in form. lost: the letters the bytes hold as '?', from whichever field
// (the stored sections count where the form writes them).
std::vector<uint8_t> EncodeNotingLosses(DocumentData& d, DocumentForm form, bool oldFormat,
                                        const std::string& memberName, std::string& lost) {
  Cp1252Losses losses;
  StoreOwnedSections(d.Opaque, oldFormat);
  if (!FormHasSections(form)) losses.Clear();
  std::vector<uint8_t> bytes = EncodeDocumentBytes(d, form, oldFormat, memberName);
  lost = losses.Letters();
  return bytes;
}

// followLink: a save the user named follows a link at its name; the
// gateway's resolved path is written at that name itself.
// The AutoSave backup last written (a copy's target): the document's own
// save makes it of no use, so the save removes it with its own "~" copy.
std::string& BackupWritten() {
  static std::string path;
  return path;
}

bool SaveDocumentAt(const std::string& fileName, bool oldFormat, bool copy, bool followLink) {
  DocumentWindows().StoreWindowState();
  const DocumentForm form = FormOfFileName(fileName);
  DocumentData d = CaptureDocument();
  if (d.Incomplete && !copy) {
    const std::string q = "The document " + FileNamePart(OpenDocument().FileName) +
                          " was not read completely: parts of it that were not read would be lost.  Save anyway?";
    if (Alert(q, kAlertWarningYesNo, true) != kModalYes) return false;
  }
  if ((form == DocumentForm::Binary || form == DocumentForm::Compressed) && !d.Opaque.Empty()) {
    const bool opaqueOld = d.Opaque.FormatVersion < 9.37;
    if (oldFormat && !opaqueOld) {
      Alert("The tables, plots and Diagram of this document cannot be written in the older format.  " +
                FileNamePart(fileName) + " was not saved.",
            kAlertError, true);
      return false;
    }
    if (!oldFormat && opaqueOld) {
      oldFormat = true;  // the kept sections have the older layout: the file keeps it too
      Warnings().AddWarning(FileNamePart(fileName) + " was saved in the older format it was read in.");
    }
  }
  const bool withSections = FormHasSections(form);
  if (withSections)
    for (DocumentSection s : kDocumentSections) {
      const std::string why = SectionCodec(s).StoreProblem();
      if (why.empty()) continue;
      Alert(FileNamePart(fileName) + " was not saved: " + why, kAlertError, true);
      return false;
    }
  const std::string target = ResolveForWrite(fileName);
  std::string lost;
  const std::vector<uint8_t> bytes = EncodeNotingLosses(d, form, oldFormat, ZippedMemberName(target), lost);
  if (form == DocumentForm::Export) {
    // The export form carries the current Parametric and Lookup tables only.
    const auto& lists = d.Tables.Lists;
    const bool otherTables = lists[0].size() > 1 || lists[1].size() > 1 || !lists[2].empty() || !lists[3].empty();
    if (!d.Opaque.Empty() || otherTables || !d.Subprograms.empty())
      Warnings().AddWarning("The export form holds no plots, Diagram or subprograms and of the tables only the "
                            "current Parametric and Lookup tables; " +
                            FileNamePart(fileName) + " has the equations, options, Main variables and those tables.");
  }
  if (!copy) {
    if (!lost.empty())
      Warnings().AddWarning(FileNamePart(fileName) + " cannot store these characters, written as ?: " + lost);
    bool tables = false;
    for (const auto& list : d.Tables.Lists)
      for (const auto& t : list) tables = tables || (t && t->NR > 0 && t->ColumnCount() > 0);
    // (The window asked about it already: its agreement names the file.)
    const bool agreed = OpenDocument().TextFormAgreed.rfind(fileName + '\n', 0) == 0;
    if (form == DocumentForm::Text && !agreed && (tables || !d.Opaque.Empty()))
      Warnings().AddWarning("The text form holds the equations and directives only: the tables, plots and "
                            "Diagram of the document are not in " + FileNamePart(fileName) + ".");
  }
  // Protective copy: an older "~" copy beside the document is replaced by the
  // document as it stands before this save, and removed once the save is done.
  const std::string tilde = JoinPath(FolderPart(target), "~" + FileNamePart(target));
  const bool targetRegular = followLink ? IsRegularFile(target) : RegularFileNotLink(target);
  // A "~" file marked read-only is the user's own: it is neither replaced
  // nor removed, and this save goes without its protective copy.
  // Nor is the open document itself (a "~" file opened to recover it and
  // saved under the original name): it is the work being saved.
  const bool tildeKept = IsReadOnlyFile(tilde) || IsOpenDocumentFile(tilde);
  // Only the copy this save makes is removed after it: any other "~" file
  // (newer than the document, or the user's own) stays.
  bool tildeMade = false;
  if (!copy && targetRegular && IsRegularFile(tilde) && !tildeKept) {
    struct timespec td{}, tt{};
    if (FileMTime(tilde, tt) && FileMTime(target, td) &&
        (tt.tv_sec < td.tv_sec || (tt.tv_sec == td.tv_sec && tt.tv_nsec < td.tv_nsec))) {
      if (!DeleteEntry(tilde) || !CopyFileBytes(target, tilde)) {
        Alert("Unable to create backup file " + FileNamePart(tilde) + ".  " + FileNamePart(target) +
                  " was not saved.",
              kAlertError, true);
        return false;
      }
      tildeMade = true;
    }
  }
  // A copy (a backup) is no step of the user's work to replay.
  if (!copy && Recorder().Recording()) Recorder().Record("SAVE " + fileName);
  std::string error;
  // What the reader would refuse is never written over the old file.
  if (withSections && !ReadsBack(bytes, form, error)) {
    Alert(FileNamePart(target) + " was not saved: the file made would not read back (" + error + ").",
          kAlertError, true);
    return false;
  }
  // A copy (the AutoSave backup) is as private as the document it copies.
  const std::string source =
      copy && !OpenDocument().FileName.empty() ? ResolveForWrite(OpenDocument().FileName) : std::string();
  // The document's own save is the one writer of the open document's file.
  const DocumentSaveScope documentSave;
  if (!WriteReplacing(target, bytes, error, true, !copy && followLink, source == target ? std::string() : source,
                      copy)) {
    // A refusal of the rules of every write (a read-only file, the running
    // macro's own) is said as every writer says it.
    if (LastWriteRefusal() == WriteRefusal::Failed)
      Alert(FileNamePart(target) + " was not saved: " + error, kAlertError, true);
    else
      Alert(WriteFailureText(FileNamePart(target), error), kAlertError, true);
    return false;
  }
  OpenDocument().DocumentVersion = oldFormat ? kOldFormatNumber : ProgramDocumentVersion();
  if (!copy) {
    MarkDocumentSaved();
    OpenDocument().Incomplete = false;  // the saved file holds all there is now
    if (form == DocumentForm::Binary || form == DocumentForm::Compressed) OpenDocument().FileName = AbsolutePath(target);
    if ((tildeMade || (!tildeKept && tilde == BackupWritten())) && IsRegularFile(tilde) && DeleteEntry(tilde))
      BackupWritten().clear();
  } else {
    BackupWritten() = target;
  }
  return true;
}

}  // namespace

std::string LettersTheFormCannotHold(const DocumentData& d, DocumentForm form) {
  // What the save would write, encoded the way it does: the letters are
  // noted where they are turned into 8-bit text.
  DocumentData copy = d;
  std::string lost;
  EncodeNotingLosses(copy, form, false, "document.ZOR", lost);
  return lost;
}

std::string LettersTheFormCannotHold(const std::string& fileName) {
  return LettersTheFormCannotHold(CaptureDocument(), FormOfFileName(fileName));
}

bool SaveDocument(const std::string& fileName, bool oldFormat, bool copy) {
  return SaveDocumentAt(fileName, oldFormat, copy, true);
}

bool SaveDocumentToResolvedPath(const std::string& path) { return SaveDocumentAt(path, false, false, false); }

namespace {

// Decodes a document's bytes and opens (or merges) it; path becomes the open
// document's name.
bool OpenDecoded(const uint8_t* p, size_t n, const std::string& e, bool merge, const std::string& fileName,
                 const std::string& path) {
  DocumentData d;
  std::string reason;
  // A merged text joins the open document's convention; an opened one the
  // user's, which the reset below puts back whatever the previous document
  // set; a text that states its own is read as written.
  const char separator = merge || ActiveRun().LoadingLibrary ? DecimalSeparator : UserDecimalSeparator();
  DecodeOptions opt;
  opt.CurrentDecimalSeparator = separator;
  if (!ActiveRun().LoadingLibrary)
    opt.AcceptNewerVersion = [](const std::string& v) {
      SetPlaceholder(1, v);
      SetPlaceholder(2, kDocumentProgramVersion);
      return Alert(LoadMessage(kMsgNewerFileVersion), kAlertWarning, true) == kModalOk;
    };
  const bool ok = DecodeWith(p, n, e, d, reason, opt, 0);
  if (!ok) {
    if (!reason.empty()) {
      SetPlaceholder(1, "(" + reason + ")");
      SetPlaceholder(2, FileNamePart(fileName));
      Alert(LoadMessage(kMsgUnexpectedReadError), kAlertError, true);
      SetError(kMsgUnexpectedReadError);
    }
    return false;
  }
  // The export form names no convention: its text is taken as written.
  char target = StatedDecimalSeparator(d.Equations) || e == ".XPT" ? d.FileDecimalSeparator : separator;
  // A merged text joins the convention of the text it goes into, the one
  // that text states or else the one in effect, and its own statement of a
  // convention is left out (it would switch the whole document).
  if (merge && e != ".XPT") {
    const char into = StatedDecimalSeparator(Editor().Text());
    target = into ? into : separator;
  }
  if (d.FileDecimalSeparator != target) ConvertSeparators(d.Equations, d.FileDecimalSeparator, target);
  if (merge) RemoveKeyboardDirectives(d.Equations);
  if (merge) {
    // The merged equations go in at the caret, in place of a selection.
    EditorHost& editor = Editor();
    // Protected equations take no merged text.
    if (editor.ReadOnly()) return false;
    const int at = editor.SelectionStart();
    const int kept = static_cast<int>(editor.Text().size()) - editor.SelectionLength();
    editor.ReplaceRanges({{at, editor.SelectionLength(), d.Equations}});
    // The caret after the merged text as the editor holds it (its line
    // breaks counted as the editor counts them, not as the file stored them).
    const int end = at + static_cast<int>(editor.Text().size()) - kept;
    editor.Select(end, end);
    // A protected file stays protected when merged: its password now
    // protects the equations it went into, as it would on opening it.
    if (!d.Password.empty()) {
      OpenDocument().Password = d.Password;
      editor.SetReadOnly(true);
    }
    MarkDocumentChanged();
    return true;
  }
  {
    // The document's variables and tables arrive together: one notice of each.
    ModelEvents::ChangeScope solutionChanged(SolutionEvents());
    ModelEvents::Batch tableNotices(TableEvents());
    if (!ActiveRun().LoadingLibrary) {
      ResetDocument();
      if (d.TakesDefaultSettings) TakeDefaultSettings(d);
      // Files the document names are looked for beside it too.
      AddSearchDirectory(FolderPart(path));
      // Its sections are read under its own name.
      OpenDocument().FileName = path;
    }
    CommitDocument(std::move(d));
  }
  OpenDocument().FileName = path;
  if (!ActiveRun().LoadingLibrary)
    for (DocumentSection s : kDocumentSections) SectionCodec(s).Loaded();
  MarkDocumentSaved();
  DocumentWindows().ShowDocumentWindows();
  if (OpenDocument().Incomplete)
    Warnings().AddWarning(FileNamePart(fileName) +
                          " holds parts in a layout of an older version that this program does not read; "
                          "they were left out.");
  return true;
}

}  // namespace

bool ReadDocumentFile(bool merge, const std::string& fileName) {
  const std::string e = UpperExt(fileName);
  if (e == ".DLF" || e == ".DLP" || e == ".FDL") return false;
  auto path = ResolvePath(fileName);
  std::string data;
  if (!path || !IsRegularFile(*path) || !ReadWholeFile(*path, data)) {
    SetPlaceholder(1, fileName);
    // A folder named as the document is said to be one, not "not found".
    Alert(LoadMessage(path && IsDirectory(*path) ? kMsgFolderNotFile : kMsgNameNotFound), kAlertError, true);
    return false;
  }
  // The document keeps its name as an absolute path: ZORFileDir$, SAVE and the
  // recent files then name the same file whatever folder is current later.
  return OpenDecoded(reinterpret_cast<const uint8_t*>(data.data()), data.size(), e, merge, fileName,
                     AbsolutePath(*path));
}

bool ReadDocumentFromBytes(const std::vector<uint8_t>& bytes, const std::string& ext, const std::string& name) {
  return OpenDecoded(bytes.data(), bytes.size(), UpperExt("x" + ext), false, name, name);
}

}  // namespace zor
