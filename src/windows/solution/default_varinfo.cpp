/*
 * Backs an editor for the table of default guess, limits, display form and units kept for each
 * initial letter of a variable name. The session edits the live table in place and keeps a copy,
 * backup_, taken when it is constructed. Comparing the two, field by field, decides which values
 * are pushed into the current block's variables, adopted as the user's own defaults and recorded
 * as macro lines. Apply does that pushing, and Ok and StoreTo must get through it before they go
 * on. Cancel copies backup_ over the live table.
 */
#include "windows/solution/default_varinfo.h"

#include <cctype>
#include <cmath>

#include "app/commands.h"
#include "app/shell_state.h"
#include "core/binio.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "app/commands.h"
#include "equations/save_dialogs.h"

namespace zor {

namespace {

constexpr DecForm kLimitForm{DecStyle::FloatDecimal, 4};
constexpr DecForm kMacroNumberForm{DecStyle::Auto, 3};
constexpr int kDviHeaderBytes = 11;
constexpr size_t kMaxMacroLine = 255;
constexpr size_t kMaxRememberedName = 128;

// Style and digits count as one field: a change in either makes the callers copy or record both.
bool SameDisplay(const DecForm& a, const DecForm& b) { return a.Style == b.Style && a.Digits == b.Digits; }

// The limit counts bytes, so the cut may land inside a character. s[n] is the first byte to be
// dropped; while it is a continuation byte, n moves back. If the limit falls between the two bytes
// of a degree sign (C2 B0), s[n] is B0, n drops by one and the whole sign goes.
std::string CutUnits(const std::string& s) {
  if (s.size() <= static_cast<size_t>(kMaxNameLength)) return s;
  size_t n = kMaxNameLength;
  // Never split a UTF-8 character.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Infinite values pass, since a limit may be infinite. NaN must be kept out because it compares
// unequal even to itself, so such a field would look changed in every comparison with backup_.
bool ValidRecord(const DefaultVarInfoRec& r) {
  auto number = [](double x) { return !std::isnan(x); };
  return number(r.Guess) && number(r.Lower) && number(r.Upper) && r.DisplayF.Style <= DecStyle::Auto &&
         r.DisplayF.Digits >= 0 && r.DisplayF.Digits <= 9 && r.Units.size() <= static_cast<size_t>(kMaxNameLength);
}

std::string RememberName(const std::string& path) {
  return path.size() <= kMaxRememberedName ? path : path.substr(0, kMaxRememberedName);
}

}  // namespace

std::string DefVarStyleLetter(uint8_t style) {
  switch (style) {
    case DecStyle::FloatDecimal: return "E";
    case DecStyle::FixedDecimal: return "F";
    case DecStyle::NoShow: return "H";
    case DecStyle::Auto: return "A";
    default: return "?";
  }
}

// Only fields that differ between the two tables are written, so a variable's own settings survive
// elsewhere. If just the guess for T goes from 1 to 300, both T1 and temp get guess 300 and keep
// their limits, display and units.
void ApplyChangedDefaults(BlockRec& b, const DefaultVarArray& now, const DefaultVarArray& before) {
  for (VariableRec& v : b.Variable) {
    // The cast matters: a negative char passed to isalpha or toupper is undefined behaviour.
    if (v.Name.empty() || !std::isalpha(static_cast<unsigned char>(v.Name[0]))) continue;
    const int k = std::toupper(static_cast<unsigned char>(v.Name[0])) - 'A';
    // Some locales accept letters outside A to Z; this check keeps them from indexing past the
    // table.
    if (k < 0 || k >= kDefaultVarLetters) continue;
    const DefaultVarInfoRec& d = now[k];
    const DefaultVarInfoRec& o = before[k];
    if (d.Guess != o.Guess) v.Guess = d.Guess;
    if (d.Lower != o.Lower) v.Lower = d.Lower;
    if (d.Upper != o.Upper) v.Upper = d.Upper;
    if (!SameDisplay(d.DisplayF, o.DisplayF)) v.DisplayF = d.DisplayF;
    if (d.Units != o.Units) v.Units = d.Units;
  }
}

// Gives one line per changed letter, naming only its changed fields. If P gets fixed style with 2
// digits and units kPa, the line is DEFVARINFO P   DISPLAY=F2  UNITS='kPa'.
std::vector<std::string> DefVarInfoMacroLines(const DefaultVarArray& now, const DefaultVarArray& before) {
  std::vector<std::string> lines;
  for (int k = 0; k < kDefaultVarLetters; ++k) {
    const DefaultVarInfoRec& d = now[k];
    const DefaultVarInfoRec& o = before[k];
    if (d == o) continue;
    std::string line = "DEFVARINFO ";
    line += static_cast<char>('A' + k);
    if (d.Guess != o.Guess) line += "  GUESS=" + FormatNumber(d.Guess, kMacroNumberForm);
    if (d.Lower != o.Lower) line += "  LOWER=" + FormatNumber(d.Lower, kMacroNumberForm);
    if (d.Upper != o.Upper) line += "  UPPER=" + FormatNumber(d.Upper, kMacroNumberForm);
    if (!SameDisplay(d.DisplayF, o.DisplayF)) {
      // A hidden variable is written as H0 whatever digit count its record holds.
      if (d.DisplayF.Style == DecStyle::NoShow)
        line += "   DISPLAY=H0";
      else
        line += "   DISPLAY=" + DefVarStyleLetter(d.DisplayF.Style) + std::to_string(d.DisplayF.Digits);
    }
    if (d.Units != o.Units) line += "  UNITS='" + d.Units + "'";
    if (line.size() > kMaxMacroLine) line.resize(kMaxMacroLine);
    lines.push_back(std::move(line));
  }
  return lines;
}

// On failure, out is untouched and why holds a clause that LoadFrom fits into its alert.
bool ReadDviFile(const std::string& path, DefaultVarArray& out, std::string& why) {
  const auto found = ResolvePath(path);
  if (!found || !IsRegularFile(*found)) {
    why = "the file was not found";
    return false;
  }
  std::string bytes;
  // A valid file is 1675 bytes; anything far larger is not one.
  if (!ReadWholeFile(*found, bytes, 1u << 20)) {
    why = "the file could not be read";
    return false;
  }
  if (bytes.size() < static_cast<size_t>(kDviFileSize)) {
    why = "the file is incomplete";
    return false;
  }
  ByteReader rd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  rd.Skip(kDviHeaderBytes);
  DefaultVarArray a;
  if (!ReadDefaultVarArray(rd, a)) {
    why = "the file is damaged";
    return false;
  }
  for (const auto& r : a)
    if (!ValidRecord(r)) {
      why = "the file holds a record that is not valid";
      return false;
    }
  // Assigned only after every record has passed, so one bad record rejects the whole file rather
  // than leaving a half-loaded table.
  out = a;
  return true;
}

// The user's table can differ from the live one when a document brought its own records. If the
// user's guess is 1, the document's is 5 and only the upper limit is edited, the user's table
// takes the new limit and keeps guess 1.
void AdoptChangedDefaults(DefaultVarArray& user, const DefaultVarArray& now, const DefaultVarArray& before) {
  for (size_t k = 0; k < user.size(); ++k) {
    const DefaultVarInfoRec &n = now[k], &b = before[k];
    DefaultVarInfoRec& u = user[k];
    if (n.Guess != b.Guess) u.Guess = n.Guess;
    if (n.Lower != b.Lower) u.Lower = n.Lower;
    if (n.Upper != b.Upper) u.Upper = n.Upper;
    if (!SameDisplay(n.DisplayF, b.DisplayF)) u.DisplayF = n.DisplayF;
    if (n.Units != b.Units) u.Units = n.Units;
  }
}

// ---- The session ----

DefaultVarInfoSession::DefaultVarInfoSession() : backup_(DefaultVarInfo()) {}
DefaultVarInfoSession::~DefaultVarInfoSession() = default;

const DefaultVarArray& DefaultVarInfoSession::Records() const { return DefaultVarInfo(); }

// The static string is shared by all sessions and outlives them, so a later dialog starts from the
// last name used. Callers assign through the returned reference; an empty name falls back to the
// default.
std::string& DefaultVarInfoSession::LastFileName() {
  static std::string name;
  if (name.empty()) name = DefaultVarInfoFileName;
  return name;
}

// The guess is shown in the row's own display form, but both limits use one fixed form, so
// changing style or digits leaves their text alone.
std::string DefaultVarInfoSession::CellText(int row, int col) const {
  if (row < 0 || row >= kDefaultVarLetters) return {};
  const DefaultVarInfoRec& r = Records()[row];
  switch (col) {
    case kDefVarLetter: return std::string(1, static_cast<char>('A' + row));
    case kDefVarGuess: return FormatNumber(r.Guess, r.DisplayF);
    case kDefVarLower: return FormatReal(kLimitForm, r.Lower);
    case kDefVarUpper: return FormatReal(kLimitForm, r.Upper);
    case kDefVarStyle: return DefVarStyleLetter(r.DisplayF.Style);
    case kDefVarDigits: return std::to_string(r.DisplayF.Digits);
    case kDefVarUnits: return r.Units;
    default: return {};
  }
}

// Style and digits are not typed as cell text; they are changed through SetStyle and SetDigits.
bool DefaultVarInfoSession::Selectable(int col) {
  return col == kDefVarGuess || col == kDefVarLower || col == kDefVarUpper || col == kDefVarUnits;
}

bool DefaultVarInfoSession::SetCellText(int row, int col, const std::string& text) {
  if (row < 0 || row >= kDefaultVarLetters || !Selectable(col)) return false;
  DefaultVarInfoRec& r = DefaultVarInfo()[row];
  if (col == kDefVarUnits) {
    r.Units = CutUnits(Trim(text));
    return true;
  }
  bool ok = false;
  const double v = ParseRealOrInf(Trim(text), ok);
  if (!ok) {
    // The record keeps its old value; the cell is remembered so that RefuseMove can send the user
    // back to it.
    errRow_ = row;
    errCol_ = col;
    return false;
  }
  (col == kDefVarGuess ? r.Guess : col == kDefVarLower ? r.Lower : r.Upper) = v;
  errRow_ = errCol_ = -1;
  return true;
}

// Overwrites row and col with the rejected cell, turning the move back once.
bool DefaultVarInfoSession::RefuseMove(int& row, int& col) {
  if (errCol_ < 1) return false;
  ErrorBeep();
  row = errRow_;
  col = errCol_;
  errCol_ = -1;  // the next click is let through
  return true;
}

void DefaultVarInfoSession::SetStyle(int row, uint8_t style) {
  if (row < 0 || row >= kDefaultVarLetters || style > DecStyle::Auto) return;
  DefaultVarInfo()[row].DisplayF.Style = style;
}

// Accepts the same 0 to 9 range that ValidRecord demands of loaded records.
void DefaultVarInfoSession::SetDigits(int row, int digits) {
  if (row < 0 || row >= kDefaultVarLetters || digits < 0 || digits > 9) return;
  DefaultVarInfo()[row].DisplayF.Digits = static_cast<int16_t>(digits);
}

bool DefaultVarInfoSession::DigitsActive(int row) const {
  return row >= 0 && row < kDefaultVarLetters && Records()[row].DisplayF.Style != DecStyle::Auto;
}

// Leaves backup_ alone, so Ok and StoreTo can still compare against it afterwards, and a second
// call writes the same values again.
bool DefaultVarInfoSession::Apply() {
  if (Pending()) {
    ErrorBeep();
    return false;
  }
  ApplyChangedDefaults(CurrentBlock(), DefaultVarInfo(), backup_);
  // What the user changed here becomes the user's default too; what the
  // open document brought and the user left alone stays the document's.
  AdoptChangedDefaults(UserDefaultVarInfo(), DefaultVarInfo(), backup_);
  if (Recorder().Recording())
    for (const std::string& line : DefVarInfoMacroLines(DefaultVarInfo(), backup_)) Recorder().Record(line);
  return true;
}

bool DefaultVarInfoSession::Ok() {
  if (!Apply()) return false;
  SolutionEvents().Changed();
  // The document keeps these records: it changed only when one of them did.
  if (DefaultVarInfo() != backup_) MarkDocumentChanged();
  closed_ = true;
  return true;
}

// Undoes a loaded file as well as typed edits, since LoadFrom writes to the live table but not to
// backup_.
void DefaultVarInfoSession::Cancel() {
  DefaultVarInfo() = backup_;
  errRow_ = errCol_ = -1;
  closed_ = true;
}

// Applies before asking for a name, so a pending bad cell refuses the store without showing the
// dialog.
DefaultVarInfoSession::StoreResult DefaultVarInfoSession::Store() {
  if (!Apply()) return StoreResult::Refused;
  FileDialogRequest req;
  req.Save = true;
  req.Filter = "Default Var Info (*.dvi)|*.dvi|ZOR Preference Files (*.prf)|*.prf";
  req.DefaultExt = "dvi";
  req.InitialFile = FileNamePart(LastFileName());
  req.InitialFolder = FolderPart(LastFileName());
  const std::string path = AskSaveDialog(req).Path;
  if (path.empty()) return StoreResult::Cancelled;
  return StoreTo(path);
}

// A .prf name in any letter case writes preferences instead and returns early, leaving the
// remembered name, backup_ and the open session as they were. For other names, the comparison with
// backup_ has to come before backup_ is refreshed, or no change would ever be seen.
DefaultVarInfoSession::StoreResult DefaultVarInfoSession::StoreTo(const std::string& path) {
  if (!Apply()) return StoreResult::Refused;
  if (UpperCase(FileExtension(path)) == ".PRF")
    return WritePreferencesFile(path) ? StoreResult::PreferencesWritten : StoreResult::Failed;
  LastFileName() = RememberName(path);
  AddSearchDirectory(FolderPart(path));
  if (!WriteDefaultVarInfoFile(path)) return StoreResult::Failed;
  // Writing the file changes the document only when the records it keeps
  // changed here.
  if (DefaultVarInfo() != backup_) MarkDocumentChanged();
  // What was applied and stored is kept: Cancel no longer has a backup.
  backup_ = DefaultVarInfo();
  SolutionEvents().Changed();
  closed_ = true;
  return StoreResult::Stored;
}

bool DefaultVarInfoSession::Load() {
  FileDialogRequest req;
  req.Title = "Load Default Variable Information";
  req.Filter = "Default Var Info (*.dvi)|*.dvi";
  req.DefaultExt = "dvi";
  req.MustExist = true;
  req.InitialFile = FileNamePart(LastFileName());
  req.InitialFolder = FolderPart(LastFileName());
  const std::string path = FileDialogs().AskForFile(req);
  if (path.empty()) return false;
  return LoadFrom(path);
}

// The name and folder are remembered even if reading fails. Loaded records then count as edits
// against backup_, so Apply carries over just the fields that differ.
bool DefaultVarInfoSession::LoadFrom(const std::string& path) {
  LastFileName() = RememberName(path);
  AddSearchDirectory(FolderPart(path));
  DefaultVarArray a;
  std::string why;
  if (!ReadDviFile(path, a, why)) {
    Alert("The default variable information file " + path + " was not read: " + why +
              ". Nothing was changed.",
          kAlertError, true);
    return false;
  }
  DefaultVarInfo() = a;
  // The whole table was replaced, so an earlier rejected entry no longer matters.
  errRow_ = errCol_ = -1;
  return true;
}

// ---- The command ----

void RegisterDefaultVarInfoCommand(DefaultVarInfoDialogService* dialog) {
  // The lambda keeps the raw pointer, so the dialog service must outlive the registered command. A
  // null pointer is allowed and makes the command do nothing.
  Commands().Add({kCmdDefaultInfo, "&Default Info", "", {}, [dialog] {
                    if (Shell().CalculationsRunning) {
                      ErrorState = kMsgCancelled;
                      return;
                    }
                    if (dialog != nullptr) dialog->Open();
                  }});
}

}  // namespace zor
