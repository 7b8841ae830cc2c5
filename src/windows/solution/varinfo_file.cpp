/*
 * Turns blocks and user routines into TAB-separated text lines and reads such lines back into the
 * live variable records. Writing runs from BlockLines and RoutineLines through VarInfoFileLines,
 * which sorts and adds the header, to VarInfoFileText and WriteVarInfoFile. Reading runs through
 * ReadVarInfoFile, which cuts fields off the front of a line in file order, so the Take calls must
 * follow the order the writers use. Both directions share kStyleLetters, VariableComments and the
 * global DecimalSeparator. The dialog functions and the $INCLUDE service are thin callers of this
 * pair.
 */
#include "windows/solution/varinfo_file.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include "core/abort.h"
#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "core/textutil.h"
#include "documents/doc_model.h"
#include "equations/reader.h"
#include "equations/routines.h"
#include "equations/save_dialogs.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/varinfo.h"

namespace zor {
namespace {

// The position in this string is the style number, for writing in DisplayCode and for reading in
// ApplyDisplayCode. Reordering the letters would change the meaning of files already written.
constexpr char kStyleLetters[] = "EFNASGT";  // by DecForm::Style 0..6
constexpr int kMaxUnits = 30;
// 64 << 20 is 67,108,864 bytes, the limit both readers hand to ReadWholeFile.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// Limits at or beyond 9.99e307 in size count as open. LimitText writes them as words, and
// ReadNumber turns the words into kOpenLower and kOpenUpper, so the exact huge value is not kept.
bool IsOpenLower(double x) { return x <= -9.99e307; }
bool IsOpenUpper(double x) { return x >= 9.99e307; }

// Text cut to n characters (UTF-8), never inside a character.
std::string CutChars(const std::string& s, int n) {
  std::size_t i = 0;
  for (int count = 0; i < s.size(); ++count) {
    // The count is tested at the start of a character, before its bytes are passed. With n = 1 and
    // the three bytes of "°C", the first round moves i to 2 and the second returns the two bytes
    // of "°".
    if (count == n) return s.substr(0, i);
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s;
}

// Field text without the characters that would split a line or a field.
std::string FieldSafe(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string DisplayCode(const DecForm& f) {
  // The bound check keeps an unexpected style number from indexing past the letters; it is written
  // as A. Style 1 with 12 digits gives "F12", and negative digits are written as 0.
  const char letter = f.Style < 7 ? kStyleLetters[f.Style] : 'A';
  // All the digits: a reader that takes only the first one still gets a
  // usable format.
  return std::string(1, letter) + std::to_string(std::max<int>(0, f.Digits));
}

std::string LimitText(double x) {
  if (IsOpenLower(x)) return "-infinity";
  if (IsOpenUpper(x)) return "infinity";
  return FormatReal(DecForm{0, 6}, x);
}

std::string LineName(const std::string& line) { return line.substr(0, line.find('\t')); }

// Replaces the line of the same name, else appends it.
void AddLine(std::vector<std::string>& lines, const std::string& line) {
  // The match is on the text before the first TAB, case included. A replacement keeps the position
  // of the earlier line, and the values of the later one win.
  const std::string name = LineName(line);
  for (std::string& l : lines)
    if (LineName(l) == name) {
      l = line;
      return;
    }
  lines.push_back(line);
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Going through unsigned char keeps tolower within its allowed arguments. Bytes of 128 and up
    // are compared as they are, so the letters of a UTF-8 sequence are not folded, but the order
    // stays consistent, as stable_sort requires.
    const unsigned char ux = static_cast<unsigned char>(x), uy = static_cast<unsigned char>(y);
    const int lx = ux < 128 ? std::tolower(ux) : ux, ly = uy < 128 ? std::tolower(uy) : uy;
    return lx < ly;
  });
}

void BlockLines(const BlockRec& b, std::vector<std::string>& lines) {
  // Main is recognised by address, not by name. Its variables get no prefix, and the reader takes
  // a name without a slash as one of Main.
  const bool main = &b == &MainBlock();
  const std::string prefix = main ? "" : b.UCName + "/";
  for (int k : ListingOrder(b)) {
    if (k < 1 || k > b.NVars()) continue;
    const VariableRec& v = b.Var(k);
    // Names that begin with '@' are left out of the file, as are empty ones.
    if (v.UCName.empty() || v.UCName[0] == '@') continue;
    std::string line = prefix + v.UCName + '\t';
    if (v.isStringVar) {
      // For a string variable Value holds the index of its text, stored as a double. The range
      // test comes before the cast, so a value that is no usable index gives an empty field;
      // adding 0.5 rounds to the nearest index.
      const double x = v.Value;
      line += (x >= 1 && x < 1e9) ? FieldSafe(StringByIndex(static_cast<int>(x + 0.5))) : "";
    } else {
      line += FormatNumber(v.Guess, DecForm{0, 6});
    }
    line += '\t' + LimitText(v.Lower) + '\t' + LimitText(v.Upper) + '\t' + DisplayCode(v.DisplayF) + '\t' +
            std::to_string(v.Show) + '\t' + FieldSafe(CutChars(v.Units, kMaxUnits)) + '\t' +
            (v.KeyVarNo > 0 ? "1" : "0");
    // The comment follows the key flag with no TAB between them, so flag 1 and comment "inlet"
    // give "1inlet". VariableComments may be shorter than the variable list, hence the bound
    // check.
    if (main && k < static_cast<int>(VariableComments.size())) line += FieldSafe(VariableComments[k]);
    AddLine(lines, line);
  }
}

void RoutineLines(int slot, std::vector<std::string>& lines) {
  const FuncProcRec* r = Routine(slot);
  if (r == nullptr) return;
  for (const ParRec& p : r->Pars) {
    if (p.ParVarNo < 0 || p.UCName.empty() || p.UCName == "?") continue;
    // The four TABs end the name and three empty fields for guess, lower and upper.
    // ReadVarInfoFile skips the same three fields for a routine variable.
    AddLine(lines, r->UCName + "/" + p.UCName + "\t\t\t\t" + DisplayCode(p.DisplayF) + '\t' + std::to_string(p.Show) +
                       '\t' + FieldSafe(CutChars(p.Units, kMaxUnits)));
  }
}

std::string FileNameOnly(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// ---- Reading ----

// Cuts the next TAB-ended field off line; without a TAB the field is empty
// and line stays as it is.
std::string TakeNumberField(std::string& line) {
  const std::size_t tab = line.find('\t');
  // A number without a TAB behind it may have been cut short, so it is not taken: "A", TAB,
  // "5E+00" and nothing more yields an empty field, which ReadNumber refuses.
  if (tab == std::string::npos) return "";
  std::string field = line.substr(0, tab);
  line.erase(0, tab + 1);
  return field;
}

// Cuts the field up to the next TAB (or the whole rest).
std::string TakeField(std::string& line) {
  const std::size_t tab = line.find('\t');
  std::string field = line.substr(0, tab);
  line.erase(0, tab == std::string::npos ? line.size() : tab + 1);
  return field;
}

// A string field: up to the first TAB outside single quotes; one pair of
// enclosing quotes is dropped.
std::string TakeStringField(std::string& line) {
  bool inside = false;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    // Each quote flips the state, so a TAB between two quotes belongs to the text and does not end
    // the field.
    if (line[i] == '\'') inside = !inside;
    else if (line[i] == '\t' && !inside) break;
  }
  std::string field = line.substr(0, i);
  // i + 1 also removes the TAB. When none was found i equals the size, and the min keeps the count
  // within the line.
  line.erase(0, std::min(line.size(), i + 1));
  if (field.size() >= 2 && field.front() == '\'' && field.back() == '\'') field = field.substr(1, field.size() - 2);
  return field;
}

bool ReadNumber(std::string field, char fileSeparator, double& x) {
  field = Trim(field);
  if (field.empty()) return false;
  const std::string up = UpperCase(field);
  // The comma operator stores the open limit and then answers true.
  if (up == "-INFINITY") return x = kOpenLower, true;
  if (up == "INFINITY") return x = kOpenUpper, true;
  (void)fileSeparator;
  // Puts the first separator that differs from the current one into the current form, field by
  // field, so one file may mix both. With '.' current, "1,5E+00" becomes "1.5E+00"; with ','
  // current, "2.5E+00" becomes "2,5E+00".
  for (char sep : {'.', ','}) {
    const std::size_t at = field.find(sep);
    if (at != std::string::npos && DecimalSeparator != sep) {
      field[at] = DecimalSeparator;
      break;
    }
  }
  return TryParseReal(field, x);
}

void ApplyDisplayCode(const std::string& code, DecForm& f) {
  if (code.empty()) return;
  // strchr also finds the terminating zero, so a zero byte as the first character has to be ruled
  // out by itself. A letter that is not in the list leaves the style alone, yet the digits behind
  // it are still applied.
  if (const char* at = std::strchr(kStyleLetters, code[0]); at != nullptr && code[0] != '\0')
    f.Style = static_cast<uint8_t>(at - kStyleLetters);
  // At most two digits are read, which also keeps stoi within range: "F12" gives 12 and "F123"
  // gives 12 as well. A code without digits leaves f.Digits unchanged. The result is capped at
  // kMaxFormatDigits.
  std::size_t end = 1;
  while (end < code.size() && end < 3 && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
  if (end > 1) f.Digits = static_cast<int16_t>(std::min(std::stoi(code.substr(1, end - 1)), kMaxFormatDigits));
}

int16_t ShowWord(std::string field) {
  field = Trim(field);
  // Dropping the minus sign makes a stored "-3" come back as 3. Text that is no number, or one
  // that does not fit 16 bits, gives 1.
  if (!field.empty() && field[0] == '-') field.erase(0, 1);
  const auto n = GroupedStrToInt(Trim(field));
  if (!n || *n < -32768 || *n > 32767) return 1;
  return static_cast<int16_t>(*n);
}

// The decimal separator of the file: that of its first number with a
// fraction part; the current one when there is none.
char FileSeparatorOf(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.rfind("//", 0) == 0) continue;
    std::string rest = l;
    // The name is skipped first because an index list such as "X[1,2]" holds commas that are no
    // decimal separators.
    TakeField(rest);
    for (int f = 0; f < 3 && !rest.empty(); ++f) {
      const std::string field = TakeField(rest);
      if (UpperCase(Trim(field)).find("INFINITY") != std::string::npos) continue;
      const bool hasE = field.find_first_of("eE") != std::string::npos;
      // Fields with other characters are passed over, so a string value seldom decides the
      // separator. The test is skipped for a field with an e or E in it.
      if (!hasE && field.find_first_not_of("0123456789+-.,eE ") != std::string::npos) continue;
      if (field.find('.') != std::string::npos) return '.';
      if (field.find(',') != std::string::npos) return ',';
    }
  }
  return DecimalSeparator;
}

void ReportBadLine(const std::string& name, int lineNo) {
  SetPlaceholder(1, name);
  SetPlaceholder(2, std::to_string(lineNo));
  Alert(LoadMessage(kMsgReadErrorOnLine), kAlertError, true);
}

class RestoreCurrentBlock {
 public:
  // The destructor puts the block back on every way out of the reader, early returns included. The
  // pointer is borrowed, so the block must outlive this object.
  RestoreCurrentBlock() : held_(&CurrentBlock()) {}
  ~RestoreCurrentBlock() { SetCurrentBlock(held_); }
 private:
  BlockRec* held_;
};

// The variable names a variable-information file holds (a block's or
// routine's prefix dropped).
std::vector<std::string> VarInfoFileNames(const std::string& path) {
  std::vector<std::string> names;
  std::string bytes;
  // An unreadable file gives an empty list and no message; ReadVarInfoFile is the one that reports
  // it.
  if (!ReadWholeFile(path, bytes, kMaxFileBytes)) return names;
  const std::string text = IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("//", 0) == 0) continue;
    const std::size_t tab = line.find('\t');
    // Stops at the first line without a TAB, as ReadVarInfoFile does, so names are not listed for
    // lines that will not be read.
    if (tab == std::string::npos) break;
    const std::string full = line.substr(0, tab);
    const std::size_t slash = full.find('/');
    // "SUB/X" is listed as "X". Repeated names stay in the list.
    names.push_back(slash == std::string::npos ? full : full.substr(slash + 1));
  }
  return names;
}

// $INCLUDE of a .VAR file acts as the $VarInfo lines it stands for: its
// values are read into the variables where those entries are applied, after
// the compile loop, when every variable of the equations exists, and its
// names are left to the solver as $VarInfo names are.
struct VarInfoIncludeFiles : IncludeFileService {
  void ReadVariableInfo(const std::string& path) override { AddVarInfoFile(path); }
  bool ApplyVariableInfo(const std::string& path) override { return ReadVarInfoFile(path, true, false); }
  std::vector<std::string> VariableInfoNames(const std::string& path) override { return VarInfoFileNames(path); }
};

}  // namespace

std::vector<std::string> VarInfoFileLines(const std::vector<VarInfoFileSource>& sources, const std::string& docPath) {
  std::vector<std::string> lines;
  for (const VarInfoFileSource& s : sources) {
    if (s.block != nullptr) BlockLines(*s.block, lines);
    else RoutineLines(s.routine, lines);
  }
  // Whole lines are compared, and a TAB sorts before any letter or digit, so "T" comes before
  // "T1". The header goes in after the sort, which would otherwise move it.
  std::stable_sort(lines.begin(), lines.end(), LessIgnoringCase);
  if (!lines.empty() && UpperCase(FileExtension(docPath)) == ".ZOR") lines.insert(lines.begin(), "//" + docPath);
  return lines;
}

std::string VarInfoFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  // 8-bit text as ever, or UTF-8 when the 8-bit set lacks a letter of it:
  // the readers take either.
  return CharactersOutsideCp1252(text).empty() ? Utf8ToCp1252(text) : text;
}

bool WriteVarInfoFile(const std::string& path, const std::vector<VarInfoFileSource>& sources) {
  const std::vector<std::string> lines = VarInfoFileLines(sources, OpenDocument().FileName);
  if (lines.empty()) return true;
  std::string error;
  if (WriteFileAtomic(path, VarInfoFileText(lines), &error)) return true;
  Alert(WriteFailureText(path, error), kAlertError, true);
  return false;
}

bool ReadVarInfoFile(const std::string& name, bool allVariables, bool checkHeader) {
  RestoreCurrentBlock restore;
  SetCurrentBlock(&MainBlock());
  const auto found = LocateFile(name);
  std::string bytes;
  if (!found || IsDirectory(*found) || !ReadWholeFile(*found, bytes, kMaxFileBytes)) {
    SetPlaceholder(1, name);
    SetError(kMsgFileNotFound);
    Alert(LoadMessage(kMsgFileNotFound), kAlertError, true);
    return false;
  }
  const std::string text = IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    // Lines are split at LF and a trailing CR is dropped, so files with either line ending are
    // read alike.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    start = end + 1;
  }
  const std::string fileLabel = FileNameOnly(*found);
  const char fileSep = FileSeparatorOf(lines);
  // Read once before the loop, so the whole file is treated the same even if the key is released
  // meanwhile.
  const bool ctrl = CtrlKeyDown();

  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const int lineNo = static_cast<int>(i) + 1;
    if (line.rfind("//", 0) == 0) {
      // Just the first line can raise the question; other "//" lines are skipped as comments. Any
      // answer but Yes returns before a variable has been changed.
      if (i == 0 && checkHeader) {
        const std::string written = line.substr(2);
        if (UpperCase(FileNameOnly(written)) != UpperCase(FileNameOnly(OpenDocument().FileName))) {
          SetPlaceholder(1, written);
          if (Alert(LoadMessage(kMsgVarInfoFileFromOther), kAlertWarningYesNo, true) != kModalYes) return false;
        }
      }
      continue;
    }
    const std::size_t tab = line.find('\t');
    // A line without a TAB, an empty one included, ends the reading, and the call still answers
    // true with the earlier lines applied.
    if (tab == std::string::npos) break;
    std::string fullName = line.substr(0, tab);
    line.erase(0, tab + 1);
    // Index lists use ';' where the decimal separator is a comma. With '.' current, a comma file's
    // "X[1;2]" becomes "X[1,2]", the name the variable has here.
    if (fileSep != DecimalSeparator) {
      for (char& c : fullName) {
        if (DecimalSeparator == '.' && c == ';') c = ',';
        else if (DecimalSeparator == ',' && c == ',') c = ';';
      }
    }
    std::string blockName = "MAIN", varName = fullName;
    if (const std::size_t slash = fullName.find('/'); slash != std::string::npos) {
      blockName = UpperCase(fullName.substr(0, slash));
      varName = fullName.substr(slash + 1);
    }
    BlockRec* block = nullptr;
    FuncProcRec* routine = nullptr;
    if (blockName == "MAIN") {
      block = &MainBlock();
    } else {
      // Blocks are searched before routines, so a block hides a routine of the same name. A name
      // found in neither leaves both pointers null, and the line is skipped below.
      for (auto& b : Blocks().blocks)
        if (b && b->inUse && b.get() != &MainBlock() && b->UCName == blockName) {
          block = b.get();
          break;
        }
      if (block == nullptr) {
        for (int slot = 1; slot <= RoutineCount() && routine == nullptr; ++slot) {
          FuncProcRec* r = Routine(slot);
          if (r != nullptr && r->CalledThisCompile && r->UCName == blockName) routine = r;
        }
      }
    }
    // Made current for the rest of this line; a routine or an unknown name falls back to Main.
    SetCurrentBlock(block != nullptr ? block : &MainBlock());

    if (routine != nullptr) {
      const std::string uc = UpperCase(varName);
      ParRec* par = nullptr;
      for (ParRec& p : routine->Pars)
        if (p.ParVarNo >= 0 && p.UCName == uc) {
          par = &p;
          break;
        }
      if (par == nullptr) continue;
      // Skips guess, lower and upper, which the writer leaves empty for routine variables.
      for (int f = 0; f < 3; ++f) TakeNumberField(line);
      ApplyDisplayCode(TakeField(line), par->DisplayF);
      par->Show = ShowWord(TakeField(line));
      par->Units = CutChars(line, kMaxUnits);
      continue;
    }
    if (block == nullptr) continue;
    const int k = VariableIndexByName(*block, UpperCase(varName));
    if (k < 1 || k > block->NVars()) continue;
    VariableRec& v = block->Var(k);
    if (v.InUse == 0 && !allVariables) continue;

    // Every number of the line first: a bad one leaves this variable as it was.
    std::string guessText;
    double guess = v.Guess, lower = 0, upper = 0;
    if (v.isStringVar) guessText = TakeStringField(line);
    else if (!ReadNumber(TakeNumberField(line), fileSep, guess)) {
      ReportBadLine(fileLabel, lineNo);
      return false;
    }
    // Works on locals, and || stops at the first bad field. Returning here ends the whole read:
    // variables from earlier lines keep their new values and later lines are not looked at.
    if (!ReadNumber(TakeNumberField(line), fileSep, lower) || !ReadNumber(TakeNumberField(line), fileSep, upper)) {
      ReportBadLine(fileLabel, lineNo);
      return false;
    }
    if (v.isStringVar) v.Value = guessText.empty() ? InternString("") : InternString(guessText);
    else v.Guess = guess;
    v.Lower = lower;
    v.Upper = upper;
    // With Ctrl held the links to other variables are cleared along with reading the numbers;
    // without it they survive. A string variable keeps its GuessVarNo.
    if (ctrl) {
      if (!v.isStringVar) v.GuessVarNo = 0;
      v.LowerVarNo = 0;
      v.UpperVarNo = 0;
    }
    ApplyDisplayCode(TakeField(line), v.DisplayF);
    v.Show = ShowWord(TakeField(line));
    // Must be tested before the units are taken, since TakeField removes the TAB that shows a key
    // field follows. A line that ends with its units leaves the key mark and comment as they were.
    const bool hasKey = line.find('\t') != std::string::npos;
    v.Units = CutChars(TakeField(line), kMaxUnits);
    if (block == &MainBlock() && hasKey) {
      const std::string key = line;
      // KeyVarNo holds the variable's own index when marked and 0 when not. For "1inlet" on
      // variable 4 it becomes 4, and the text after the first character is the comment.
      v.KeyVarNo = static_cast<int16_t>(!key.empty() && key[0] == '0' ? 0 : k);
      if (static_cast<int>(VariableComments.size()) <= k) VariableComments.resize(k + 1);
      VariableComments[k] = Trim(key.empty() ? std::string() : key.substr(1));
    }
  }
  return true;
}

bool SaveVarInfoFileFromDialog(const VarInfoSession& s) {
  FileDialogRequest req;
  req.Save = true;
  req.Title = "Save Variable Information";
  req.Filter = "Variable Info files (*.VAR)|*.VAR|Text files (*.TXT)|*.TXT|All files (*.*)|*.*";
  req.DefaultExt = "VAR";
  req.InitialFile = "*.VAR";
  const std::string path = AskSaveDialog(req).Path;
  if (path.empty()) return false;
  AddSearchDirectory(FolderPart(path));
  std::vector<VarInfoFileSource> sources;
  const auto& entries = s.Entries();
  const int sel = s.SelectedEntry();
  const bool one = sel >= 0 && sel < static_cast<int>(entries.size());
  // Without the block box Main is written alone. With it, Main shown or no valid selection writes
  // every entry, and any other selection writes just that entry.
  if (!s.BlocksBoxVisible() || !one || s.ShowingMain()) {
    if (s.BlocksBoxVisible())
      for (const auto& e : entries) sources.push_back({e.block, e.routine});
    else
      sources.push_back({&MainBlock(), 0});
  } else {
    sources.push_back({entries[sel].block, entries[sel].routine});
  }
  return WriteVarInfoFile(path, sources);
}

bool OpenVarInfoFileFromDialog() {
  FileDialogRequest req;
  req.Title = "Open Variable Information";
  req.Filter = "Variable Info Files (*.VAR)|*.VAR|Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*";
  req.DefaultExt = "VAR";
  req.MustExist = true;
  const std::string path = FileDialogs().AskForFile(req);
  if (path.empty() || !FileExistsOnPath(path)) return false;
  AddSearchDirectory(FolderPart(path));
  return ReadVarInfoFile(path, false, false);
}

void InstallVarInfoFileReader() {
  // Static because the service is handed over by address and must outlive this call.
  static VarInfoIncludeFiles files;
  InstallIncludeFileService(&files);
}

}  // namespace zor
