/*
 * Holds the data side of the Variable Information dialog. The session's constructor lists the
 * blocks and routines and copies their records; the List methods then turn the selected entry into
 * rows, which Cell and EditText read. Edits go straight into the live records, so Cancel copies
 * the backups back, while Commit compares records with backups to find renames, array changes and
 * macro lines. A limit text that is neither number nor name waits in errRow_ and errCol_ until
 * LeaveBadCell or Commit has IsEqn compile it. With arrays hidden, one element stands for its
 * array, and its changes are spread later.
 */
#include "windows/solution/varinfo.h"

#include <algorithm>
#include <cctype>

#include "app/child_windows.h"
#include "core/abort.h"
#include "core/charsets.h"
#include "core/display_style.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/dispatch.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "tables/table_model.h"
#include "units/unitexpr.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// The default service used while no other is installed. Thanks to it the accessor can return a
// reference, and callers need no null test.
DiagramRenameService g_noDiagram;
DiagramRenameService* g_diagram = &g_noDiagram;

constexpr DecForm kLimitForm{0, 4};  // limits are shown exponential with 4 digits

// The text before the first "[" (the whole text when there is none).
std::string ArrayBase(const std::string& name) {
  const size_t p = name.find('[');
  return p == std::string::npos ? name : name.substr(0, p);
}
// Only the last character is tested; the check for an empty name comes first because back() on an
// empty string is undefined.
bool IsArrayElement(const std::string& name) { return !name.empty() && name.back() == ']'; }
// "X[]" of an element name.
std::string ArrayForm(const std::string& name) {
  const size_t p = name.find('[');
  return p == std::string::npos ? name : name.substr(0, p + 1) + "]";
}
// Only shortens. The length test is needed because resize on a shorter name would pad it with null
// characters.
std::string Cut30(std::string s) {
  if (s.size() > static_cast<size_t>(kMaxNameLength)) s.resize(kMaxNameLength);
  return s;
}
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && UpperCase(s.substr(0, prefix.size())) == UpperCase(prefix);
}

// Returns 0 for a style without a letter, such as 2. Callers must test for that before they build
// a one-character text.
char StyleLetter(int style) {
  switch (style) {
    case 0: return 'E';
    case 1: return 'F';
    case 3: return 'A';
    case 4: return 'S';
    case 5: return 'G';
    case 6: return 'T';
    default: return 0;
  }
}
// Indexed by hilite kind 0 to 4; kind 0 shows an empty cell.
const char* kShowLetters[] = {"", "N", "U", "B", "X"};

void ErrorSound() { PlaySound(FormatInfo().Sounds[0]); }

// Digits of the time style: 1 hours:minutes or 2 with seconds.
void ForceTimeDigits(DecForm& f) {
  // Applies to style 6 only: 0 digits becomes 1 and 5 becomes 2. Other styles keep their digits.
  if (f.Style == 6) f.Digits = static_cast<int16_t>(std::clamp<int>(f.Digits, 1, 2));
}

std::string DigitsText(const DecForm& f) {
  if (f.Style == 6) return f.Digits == 1 ? "M" : "S";
  return std::to_string(f.Digits);
}

// The digits cell of a variable or routine parameter: time styles keep one or
// two digits; grey where the digits do not apply.
VarInfoCell DigitsCell(DecForm& f, int16_t show) {
  // The format is the record's own, passed by reference, so the forced time digits are stored and
  // not just shown. A time format with 4 digits is 2 afterwards and reads "S".
  VarInfoCell c;
  ForceTimeDigits(f);
  c.text = DigitsText(f);
  if (f.Style == 3 || f.Style == 4 || UnpackDisplayStyle(show).hilite == 0) c.color = kVarInfoGrey;
  c.indent = 3;
  return c;
}

// The show cell: the letter of the hilite kind, underlined or bold as it shows.
VarInfoCell ShowCell(int16_t show) {
  VarInfoCell c;
  const int kind = UnpackDisplayStyle(show).hilite;
  // The range test protects the letter table against a kind outside 0 to 4.
  c.text = kind >= 0 && kind <= 4 ? kShowLetters[kind] : "";
  c.underline = kind == 2;
  c.bold = kind == 3;
  c.indent = 4;
  return c;
}

VarInfoCell UnitsCell(const std::string& units, const std::string& alt, bool autoSet, bool showAlt) {
  VarInfoCell c;
  c.indent = 3;
  c.text = showAlt ? alt : units;
  // Display units have their own colour, whether or not the units were set automatically. The
  // automatic colour appears only when the normal units are shown.
  c.color = showAlt ? kVarInfoDisplayUnits : autoSet ? kVarInfoAutoUnits : 0;
  // The internal minus of unit texts is drawn as a hyphen.
  for (size_t p; (p = c.text.find("\xC3\x80")) != std::string::npos;) c.text.replace(p, 2, "-");
  // The same sign can also stand in the text as the single byte C0, not just as its two-byte UTF-8
  // form replaced above.
  for (char& ch : c.text)
    if (static_cast<unsigned char>(ch) == 0xC0) ch = '-';
  return c;
}

// The name may come in any case, as it is brought to the form of UCName first. Callers take a
// result of 0 or less as not found; the hash slot is of no interest here.
int VarNumberOf(const BlockRec& b, const std::string& ucName) {
  int slot = 0;
  return LookupVariableName(b, UpperName(ucName), slot);
}

// The cast is required: isalnum on a negative char is undefined. Brackets do not count as name
// characters, so callers handle "[" themselves.
bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\\';
}

}  // namespace

static VarInfoDialogService g_noDialog;
static VarInfoDialogService* g_dialog = &g_noDialog;

DiagramRenameService& DiagramRenames() { return *g_diagram; }
VarInfoDialogService& VarInfoDialog() { return *g_dialog; }
void InstallVarInfoDialog(VarInfoDialogService* s) { g_dialog = s != nullptr ? s : &g_noDialog; }

// Main is the first entry of the block list, so a size above 1 means that there is a subprogram or
// module to show even when Main has no variables.
bool VarInfoAvailable() { return MainBlock().NVars() > 0 || Blocks().blocks.size() > 1; }

int AskYesNoWithCheckBox(int captionNo, int messageNo, int checkBoxNo, bool& checked) {
  return Alerts().AskYesNoWithCheckBox(LoadMessage(captionNo), LoadMessage(messageNo), LoadMessage(checkBoxNo), checked);
}
void InstallDiagramRenames(DiagramRenameService* s) { g_diagram = s != nullptr ? s : &g_noDiagram; }

VarInfoMemory& VarInfoState() {
  static VarInfoMemory m;
  // The static makes the registration happen once, on first use. The hook calls this function
  // again, so it relies on being run later and not during its own registration.
  static const bool registered = [] {
    RegisterDocumentReset([] {
      VarInfoMemory& s = VarInfoState();
      // A document reset puts back the window size and the two check boxes. The flags for the
      // external notice and the display units question are left as they are.
      s.clientHeight = s.width = -1;
      s.showArrays = true;
      s.showStrings = false;
    });
    return true;
  }();
  (void)registered;
  return m;
}

// ---- Names and renames in the text ----

bool IsLegalVariableName(const std::string& name) {
  // A name begins with a letter, and this test also covers the empty name before name[0] is read.
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  const std::string bad = std::string(")(+-=*/^:{}\"") + '\xC0' + '\xC1';
  const size_t lb = name.find('[');
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // The list separator is legal only after the "[", as in X[1,2] with a comma. It must be tested
    // before the forbidden characters, because a separator of ";" would otherwise be refused
    // inside an index as well.
    if (c == ListSeparator) {
      if (lb == std::string::npos || i < lb) return false;
      continue;
    }
    if (bad.find(c) != std::string::npos || c == ';' || c == ' ') return false;
    // After the "[" only digits, separators and "]" may follow, so X[i] is refused, and so is a
    // second "[".
    if (lb != std::string::npos && i > lb && !std::isdigit(static_cast<unsigned char>(c)) && c != ']')
      return false;
  }
  // Refuses X[1 and X[1]2, where the name does not end with the bracket; the next line refuses X],
  // which has no opening one.
  if (lb != std::string::npos && name.back() != ']') return false;
  return name.find(']') == std::string::npos || lb != std::string::npos;
}

namespace {

// Marks the bytes of the text that a rename never touches: comments (braces,
// which nest, and double quotes), string constants in single quotes, and
// units in square brackets (a "[" that does not follow a name).
std::vector<bool> ProtectedBytes(const std::string& t) {
  // One flag for each byte of the text, so a position found by the rename can be looked up
  // directly.
  std::vector<bool> mask(t.size(), false);
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    size_t stop = std::string::npos;
    if (c == '{') {
      // Counts nested braces, so in "{a {b} c}" the comment ends at the last brace and not at the
      // first closing one.
      int depth = 0;
      size_t j = i;
      for (; j < t.size(); ++j) {
        if (t[j] == '{') ++depth;
        if (t[j] == '}' && --depth == 0) break;
      }
      stop = j;
    } else if (c == '"' || c == '\'') {
      const size_t j = t.find(c, i + 1);
      stop = j;
    } else if (c == '[') {
      // Walks back to the start of the word before the bracket. In "X[1]" the word starts with a
      // letter, so this is an index; in "300 [K]" there is no word, so these are units. Dots count
      // as part of the word so that "2.e5[K]" is seen to start with a digit and not with the e.
      size_t k = i;
      while (k > 0 && (NameChar(t[k - 1]) || t[k - 1] == '.')) --k;
      const bool afterName = k < i && (std::isalpha(static_cast<unsigned char>(t[k])) || t[k] == '_');
      if (!afterName) stop = t.find(']', i + 1);
      else {
        // Only the bracket is stepped over. The index stays open to renames, while comments or
        // strings after it are still found.
        ++i;
        continue;
      }
    } else {
      ++i;
      continue;
    }
    // A comment, string or unit that is never closed protects the rest of the text.
    if (stop == std::string::npos) stop = t.size() - 1;
    for (size_t j = i; j <= stop && j < t.size(); ++j) mask[j] = true;
    i = stop + 1;
  }
  return mask;
}

// Whether position p of the text lies within the arguments of a CONVERT(
// call on its line.
bool InsideConvertCall(const std::string& t, size_t p) {
  // Finds the bounds of the line around p. Position 0 is handled apart, since there is nothing
  // before it to search.
  size_t ls = t.rfind('\n', p == 0 ? 0 : p - 1);
  ls = (ls == std::string::npos || p == 0) ? 0 : ls + 1;
  size_t le = t.find('\n', p);
  if (le == std::string::npos) le = t.size();
  const std::string line = UpperCase(t.substr(ls, le - ls));
  const size_t col = p - ls;
  // Looks at each CONVERT( that starts before the position and follows its parentheses. In "a =
  // CONVERT(kJ, J)*J" the J at column 16 lies before the closing parenthesis at 17 and is inside;
  // the J at 19 lies after it, so the search goes on from 18, finds no further call and returns
  // false.
  size_t from = 0;
  while (true) {
    const size_t c = line.find("CONVERT(", from);
    if (c == std::string::npos || c >= col) return false;
    int depth = 1;
    size_t j = c + 8;
    bool closedBefore = false;
    for (; j < line.size(); ++j) {
      if (line[j] == '(') ++depth;
      if (line[j] == ')') {
        if (depth > 1) {
          --depth;
          if (j >= col) return true;
          continue;
        }
        if (j >= col) return true;
        closedBefore = true;
        break;
      }
    }
    if (!closedBefore) return true;  // still open at the end of the line
    from = j + 1;
  }
}

}  // namespace

// Matches without regard to case and returns the edits in ascending order without overlap. Their
// positions refer to the text as passed in, so they must be applied together, not one by one from
// the front. In "X[1]+X" the search for X gives one edit at 5; the array search for "X[" gives one
// at 0 with length 2.
std::vector<TextReplacement> RenameEdits(const std::string& text, int start, int end,
                                         const std::string& search, const std::string& replacement,
                                         bool arrayRename) {
  std::vector<TextReplacement> edits;
  if (search.empty()) return edits;
  start = std::clamp(start, 0, static_cast<int>(text.size()));
  // Clamped against the start already corrected above, so the range cannot be inverted and
  // std::clamp gets valid bounds.
  end = std::clamp(end, start, static_cast<int>(text.size()));
  const std::vector<bool> mask = ProtectedBytes(text);
  // Matches are found in this copy but used as positions in the original text, which holds only
  // while UpperCase keeps the number of bytes.
  const std::string up = UpperCase(text);
  const std::string key = UpperCase(search);
  for (size_t p = up.find(key, static_cast<size_t>(start)); p != std::string::npos && p + key.size() <= static_cast<size_t>(end);
       p = up.find(key, p + 1)) {
    bool skip = false;
    // One protected byte is enough to leave the match alone.
    for (size_t j = p; j < p + key.size() && !skip; ++j) skip = mask[j];
    if (skip) continue;
    // A name character in front means that the match is the tail of a longer name, such as the X
    // in MAX.
    if (p > 0 && NameChar(text[p - 1])) continue;
    if (!arrayRename) {
      const size_t after = p + key.size();
      // A scalar X is not the array X[..]: a following "[" ends the match too.
      if (after < text.size() && (NameChar(text[after]) || text[after] == '[')) continue;
    }
    // The arguments of CONVERT are unit names. A variable called J must not change them.
    if (InsideConvertCall(text, p)) continue;
    edits.push_back({static_cast<int>(p), static_cast<int>(key.size()), replacement});
    // Together with the p + 1 of the loop this continues right after the match, so edits cannot
    // overlap.
    p += key.size() - 1;
  }
  return edits;
}

// ---- Opening ----

VarInfoSession::VarInfoSession(const VarInfoCaller& caller) : caller_(caller) {
  // IsEqn judges success by ErrorState, so an error left over from earlier work would make each
  // typed expression fail.
  ClearError();
  VarInfoMemory& mem = VarInfoState();
  // The current block changes with the selected entry. This one is made current again at commit
  // and in the destructor.
  holdBlock_ = &CurrentBlock();
  if (caller_.onlyBlock != nullptr) {
    // The block's own list is set aside and replaced by the caller's variables, since AlphaList
    // lists from it. Numbers outside the block's variables are dropped, and the destructor puts
    // the list back.
    holdAlpha_ = caller_.onlyBlock->AlphaVar;
    caller_.onlyBlock->AlphaVar.clear();
    for (int k : caller_.onlyVars)
      if (k >= 1 && k <= caller_.onlyBlock->NVars()) caller_.onlyBlock->AlphaVar.push_back(static_cast<int16_t>(k));
  }
  RebuildKeyVariableList();
  // New key marks continue counting from here; see ToggleKey.
  keyCount_ = static_cast<int>(KeyVariableList().size());
  showArrays_ = mem.showArrays;
  showStrings_ = mem.showStrings;
  // These callers need a row for each element, whatever the remembered check box says.
  if (caller_.unitsMode || caller_.fromMinMax) showArrays_ = true;

  // The block box: the blocks of the Equations window, then the routines.
  const bool library = UpperCase(FileExtension(OpenDocument().FileName)) == ".LIB";
  int holdEntry = 0;
  auto& list = Blocks().blocks;
  for (size_t i = 0; i < list.size(); ++i) {
    BlockRec& b = *list[i];
    // Main is taken without any test. Other blocks must belong to the Equations window and be in
    // use, except in a library file, where unused ones are listed too.
    if (i > 0 && (!b.inEqnWindow || (!b.inUse && !library))) continue;
    Entry e;
    e.block = &b;
    e.caption = i == 0 ? "MAIN program" : (b.isSubProgram ? "Subprogram " : "Module ") + b.UCName;
    if (&b == holdBlock_) holdEntry = static_cast<int>(entries_.size());
    entries_.push_back(e);
    Backup bk;
    bk.block = &b;
    // varNos and vars run in parallel: vars[i] is the record of varNos[i] as it was at opening.
    // Variables that the session adds later have no backup, so Commit and Cancel pass over them.
    bk.varNos = AlphaList(b);
    for (int k : bk.varNos) bk.vars.push_back(b.Var(k));
    backups_.push_back(std::move(bk));
  }
  // Routine slots count from 1. Empty slots and routines from a library are not listed.
  for (int slot = 1; slot <= RoutineCount(); ++slot) {
    FuncProcRec* r = Routine(slot);
    if (r == nullptr || r->FromLibrary) continue;
    Entry e;
    e.routine = slot;
    e.caption = (r->IsFunction() ? "Function " : "Procedure ") + r->Name;
    entries_.push_back(e);
    Backup bk;
    bk.routine = slot;
    bk.pars = r->Pars;
    backups_.push_back(std::move(bk));
  }

  selected_ = 0;
  if (!caller_.unitsMode) {
    // The block whose text holds the Equations editor's caret.
    const int caret = Editor().SelectionStart();
    // Starts at 1 because Main is already selected and stays so when the caret lies in no other
    // block.
    for (size_t i = 1; i < entries_.size(); ++i) {
      const BlockRec* b = entries_[i].block;
      if (b != nullptr && b->inEqnWindow && b->EndPos > b->StartPos && caret >= b->StartPos && caret <= b->EndPos) {
        selected_ = static_cast<int>(i);
        break;
      }
    }
  } else {
    initialCol_ = kVarInfoUnits;
    selected_ = holdEntry;
  }
  caretBlock_ = selected_;
  // SelectEntry sets the start row and column itself, so whatever concerns them has to follow this
  // call. That is why the units column is set again below.
  SelectEntry(selected_);
  if (caller_.unitsMode) initialCol_ = kVarInfoUnits;

  // From the Equations window, a long list starts at the selected name.
  if (caller_.fromEquations && ShownBlock() != nullptr && ShownBlock()->AlphaVar.size() > 12) {
    // The selected text is looked up as a variable name. If it is none, k is 0 or less and the
    // start row stays as it was.
    const std::string text = Editor().Text();
    const int s = Editor().SelectionStart(), n = Editor().SelectionLength();
    if (n > 0 && s >= 0 && s + n <= static_cast<int>(text.size())) {
      const int k = VarNumberOf(*ShownBlock(), Trim(text.substr(s, n)));
      for (int r = 0; k > 0 && r < Rows(); ++r)
        if (rows_[r].number == k) {
          initialRow_ = r;
          initialCol_ = kVarInfoGuess;
        }
    }
  }
  // Runs last, so a variable named by the caller wins over the name selected in the editor.
  if (caller_.focusVar > 0)
    for (int r = 0; r < Rows(); ++r)
      if (rows_[r].number == caller_.focusVar) {
        initialRow_ = r;
        initialCol_ = caller_.focusLower ? kVarInfoLower : kVarInfoUpper;
      }
}

VarInfoSession::~VarInfoSession() {
  if (caller_.onlyBlock != nullptr) {
    // Variables the session added (expressions of limits) stay listed.
    for (int16_t k : caller_.onlyBlock->AlphaVar)
      if (std::find(holdAlpha_.begin(), holdAlpha_.end(), k) == holdAlpha_.end() &&
          std::find(caller_.onlyVars.begin(), caller_.onlyVars.end(), k) == caller_.onlyVars.end())
        holdAlpha_.push_back(k);
    // The list goes back in its old order, with the session's new variables at the end.
    caller_.onlyBlock->AlphaVar = holdAlpha_;
  }
  // Main is passed to SetCurrentBlock as nullptr, here and in the rest of the code.
  SetCurrentBlock(holdBlock_ == &MainBlock() ? nullptr : holdBlock_);
}

std::vector<int> VarInfoSession::AlphaList(const BlockRec& b) const {
  std::vector<int> out;
  // For the caller's block even an empty list counts. Without that test it would fall through to
  // the listing order and show variables that the caller did not ask for.
  if (!b.AlphaVar.empty() || &b == caller_.onlyBlock) {
    for (int16_t k : b.AlphaVar)
      if (k >= 1 && k <= b.NVars()) out.push_back(k);
    return out;
  }
  return ListingOrder(b);
}

// ---- The block box ----

bool VarInfoSession::ShowingRoutine() const {
  // An entry without a block is a routine.
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) && entries_[selected_].block == nullptr;
}
// Returns nullptr while a routine is shown, so callers must test the result. A selection out of
// range gives Main.
BlockRec* VarInfoSession::ShownBlock() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return &MainBlock();
  return entries_[selected_].block;
}
bool VarInfoSession::ShowingMain() const { return ShownBlock() == &MainBlock(); }
int VarInfoSession::ColumnCount() const { return ShowingMain() ? 10 : 8; }
bool VarInfoSession::ExternalBackground() const {
  const BlockRec* b = ShownBlock();
  return b != nullptr && b != &MainBlock() && b->isExternal;
}

bool VarInfoSession::UpdateEnabled() const {
  const BlockRec* b = ShownBlock();
  if (b == nullptr || !SolutionAvailable() || b->NVars() < 1) return false;
  // A module can be updated only when its CallNo is 1. Subprograms and Main are not held to that.
  return !(b->Tag > 0 && !b->isSubProgram && b->CallNo != 1);
}

void VarInfoSession::SelectEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) index = 0;
  selected_ = index;
  // Must come before List at the end, because ListRoutine moves the start to the second row.
  initialRow_ = 0;
  BlockRec* b = ShownBlock();
  if (b != nullptr) {
    initialCol_ = kVarInfoGuess;
    SetCurrentBlock(b == &MainBlock() ? nullptr : b);
    if (b != &MainBlock() && b->isExternal && !VarInfoState().externalNoticeShown) {
      // Set before the alert is shown, so the hint appears once, even if the entry is selected
      // again while it is open.
      VarInfoState().externalNoticeShown = true;
      SetPlaceholder(1, (b->isSubProgram ? "Subprogram " : "Module ") + b->Name);
      Alert(LoadMessage(kMsgExternalVarInfoHint), kAlertInformation, false);
    }
  } else {
    initialCol_ = kVarInfoName;
  }
  List();
}

void VarInfoSession::SetShowArrays(bool on) {
  showArrays_ = on;
  // The listing goes first because it numbers the representatives of the arrays, and
  // FixAllArrayElmts acts on those alone. Switching on then spreads what was changed while one row
  // stood for the whole array.
  List();
  if (on) FixArrayUnits(ShownBlock());
  else FixArrayUnits(nullptr);
}

void VarInfoSession::SetShowStrings(bool on) {
  showStrings_ = on;
  List();
}

// ---- Listing ----

void VarInfoSession::List() {
  rows_.clear();
  arrayNames_.clear();
  arraysLocked_ = false;
  errRow_ = 0;
  errCol_ = -1;
  if (BlockRec* b = ShownBlock()) ListBlock(*b);
  else ListRoutine(entries_[selected_].routine);
}

void VarInfoSession::ListBlock(BlockRec& b) {
  bool sawString = false;
  for (int k : AlphaList(b)) {
    VariableRec& v = b.Var(k);
    // Names that start with "@" are the helper variables behind typed expressions (see IsEqn) and
    // get no row.
    if (v.Name.empty() || v.Name[0] == '@') continue;
    // UCXTra marks the representative of an array: the first element listed gets the array's
    // number from 1, the others 0. For X[1], X[2] and X[3] it is X[1]; with arrays hidden that is
    // the one row left, shown as X[].
    v.UCXTra = 0;
    if (IsArrayElement(v.UCName)) {
      const std::string base = ArrayBase(v.UCName);
      if (std::find(arrayNames_.begin(), arrayNames_.end(), base) == arrayNames_.end()) {
        arrayNames_.push_back(base);
        v.UCXTra = static_cast<int16_t>(arrayNames_.size());
      } else if (!showArrays_) {
        continue;
      }
    }
    if (v.isStringVar) {
      // Noted before the row is skipped, so that the check box stays enabled while strings are
      // hidden.
      sawString = true;
      if (!showStrings_) continue;
    }
    Row r;
    r.number = k;
    rows_.push_back(r);
  }
  stringsEnabled_ = sawString;
  arraysEnabled_ = !arrayNames_.empty();
}

namespace {
// Order of routine rows: array names as text, elements of one array by index.
bool DisplayOrderLess(const std::string& a, const std::string& b) {
  const std::string ua = UpperCase(a), ub = UpperCase(b);
  const std::string ba = ArrayBase(ua), bb = ArrayBase(ub);
  // Names of different arrays, or where either is no element, compare as text. Elements of one
  // array compare by number, which puts X[2] before X[10].
  if (ba != bb || ua.find('[') == std::string::npos || ub.find('[') == std::string::npos) return ua < ub;
  auto index = [](const std::string& s) {
    const std::string in = s.substr(s.find('[') + 1);
    // Elements with several indices count as equal, so the stable sort leaves them in the order of
    // the parameter list.
    if (in.find(ListSeparator) != std::string::npos) return 0L;
    return std::strtol(in.c_str(), nullptr, 10);
  };
  return index(ua) < index(ub);
}
}  // namespace

void VarInfoSession::ListRoutine(int slot) {
  FuncProcRec* r = Routine(slot);
  bool sawString = false, sawArray = false;
  if (r != nullptr) {
    for (ParRec& p : r->Pars) {
      if (p.Name == "?" || p.Name.empty()) continue;
      // Negative numbers are never listed, and number 0 only for a function.
      if (p.ParVarNo < 0 || (p.ParVarNo == 0 && !r->IsFunction())) continue;
      if (p.IsStringVar) {
        sawString = true;
        if (!showStrings_) continue;
      }
      Row row;
      row.number = p.ParVarNo;
      // Points into the routine's own parameter list, so edits reach it directly. The rows are
      // valid only as long as that list is not reallocated.
      row.par = &p;
      row.label = p.Name;
      if (p.Name.find('[') != std::string::npos) {
        sawArray = true;
        if (!showArrays_) {
          // With arrays hidden the first parameter of an array gives the row. Here arrayNames_
          // holds the form "X[]", while ListBlock stores the bare "X".
          const std::string form = ArrayForm(p.Name);
          const std::string up = UpperCase(form);
          if (std::find(arrayNames_.begin(), arrayNames_.end(), up) != arrayNames_.end()) continue;
          arrayNames_.push_back(up);
          row.label = form;
        }
      }
      rows_.push_back(row);
    }
  }
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return DisplayOrderLess(a.label, b.label); });
  stringsEnabled_ = sawString;
  arraysEnabled_ = sawArray;
  // The first row is passed over as starting place when there are at least two.
  initialRow_ = rows_.size() >= 2 ? 1 : 0;
}

// Returns 0 for a row outside the list, which is no variable number, as these start at 1.
int VarInfoSession::RowVariable(int row) const {
  return row >= 0 && row < Rows() ? rows_[row].number : 0;
}

VariableRec* VarInfoSession::RowVar(int row) {
  BlockRec* b = ShownBlock();
  if (b == nullptr || row < 0 || row >= Rows()) return nullptr;
  const int k = rows_[row].number;
  return k >= 1 && k <= b->NVars() ? &b->Var(k) : nullptr;
}
const VariableRec* VarInfoSession::RowVar(int row) const {
  return const_cast<VarInfoSession*>(this)->RowVar(row);
}
// Returns nullptr while a block is shown. The methods below use this to tell routine rows from
// variable rows, so it is asked first.
ParRec* VarInfoSession::RowPar(int row) const {
  if (!ShowingRoutine() || row < 0 || row >= Rows()) return nullptr;
  return rows_[row].par;
}

// ---- Cells ----

std::string VarInfoSession::CheckIfEqn(const BlockRec& b, const VariableRec& v, int col) const {
  // Expressions are kept in the block as lines such as "@2_T=2*A", where 2 is the lower limit
  // column and T the variable. The key is cut to the same length as in IsEqn, otherwise long names
  // would not be found. A helper variable already has such a name and is looked up by it.
  const std::string key = v.UCName.rfind('@', 0) == 0
                              ? v.UCName + "="
                              : Cut30("@" + std::to_string(col) + "_" + v.UCName) + "=";
  for (const std::string& e : b.VarInfoEqnList)
    if (StartsWithNoCase(e, key)) return Cut30(e.substr(key.size()));
  return {};
}

std::string VarInfoSession::ReferenceText(const BlockRec& b, const VariableRec& v, int col) const {
  const int ref = col == 1 ? v.GuessVarNo : col == 2 ? v.LowerVarNo : v.UpperVarNo;
  // An expression stored for this very cell comes before the reference, whose name would only be
  // that of the helper variable.
  std::string eq = CheckIfEqn(b, v, col);
  if (!eq.empty()) return eq;
  if (ref < 1 || ref > b.NVars()) return {};
  const VariableRec& r = b.Var(ref);
  // A cell filled from another row can point to that row's helper variable. Its expression is
  // shown instead of its "@" name.
  if (!r.Name.empty() && r.Name[0] == '@') {
    eq = CheckIfEqn(b, r, col);
    if (!eq.empty()) return eq;
  }
  if (!showArrays_ && r.Name.find('[') != std::string::npos) return ArrayForm(r.Name);
  return r.Name;
}

VarInfoCell VarInfoSession::Cell(int row, int col) {
  VarInfoCell c;
  if (row < 0 || row >= Rows()) return c;
  // Routine parameters have no guess or limits; the remaining columns come from the parameter's
  // own format, show value and units.
  if (ParRec* p = RowPar(row)) {
    switch (col) {
      case kVarInfoName:
        c.text = rows_[row].label;
        c.align = VarInfoCell::Centre;
        break;
      case kVarInfoGuess:
      case kVarInfoLower:
      case kVarInfoUpper:
        c.text = "not appl.";
        c.color = kVarInfoSilver;
        c.indent = 6;
        break;
      case kVarInfoStyle:
        // A string parameter shows S whatever its style, provided the style has a letter at all.
        if (char s = StyleLetter(p->DisplayF.Style)) c.text = std::string(1, p->IsStringVar ? 'S' : s);
        if (p->DisplayF.Style == 4 || p->IsStringVar) c.color = kVarInfoGrey;
        c.indent = 3;
        break;
      case kVarInfoDigits:
        if (!p->IsStringVar) c = DigitsCell(p->DisplayF, p->Show);
        break;
      case kVarInfoShow:
        c = ShowCell(p->Show);
        break;
      case kVarInfoUnits:
        c = UnitsCell(p->Units, p->AltUnits, p->AutoSetUnits, altUnits_);
        break;
      default:
        break;
    }
    return c;
  }
  BlockRec* b = ShownBlock();
  VariableRec* v = RowVar(row);
  if (b == nullptr || v == nullptr) return c;
  const bool main = b == &MainBlock();
  // The block's inputs are the first NIns entries of its parameter list.
  const auto insEnd = b->VarNoIns.begin() + std::clamp<int>(b->NIns, 0, static_cast<int>(b->VarNoIns.size()));
  // Inputs get their values from the caller, so the guess and limit cells of these rows just say
  // so. Main has no inputs.
  const bool isInput = !main && std::find(b->VarNoIns.begin(), insEnd, rows_[row].number) != insEnd;
  switch (col) {
    case kVarInfoName:
      c.text = !showArrays_ && IsArrayElement(v->Name) ? ArrayForm(v->Name) : v->Name;
      c.align = VarInfoCell::Centre;
      break;
    case kVarInfoGuess:
    case kVarInfoLower:
    case kVarInfoUpper: {
      c.align = VarInfoCell::Right;
      if (isInput) {
        c.text = "Input";
        c.color = kVarInfoGrey;
        break;
      }
      const int ref = col == 1 ? v->GuessVarNo : col == 2 ? v->LowerVarNo : v->UpperVarNo;
      // The order of these cases decides what is seen: a value when values are shown or a Main
      // variable has InUse below 0, then nothing for the limits of strings, then a name or
      // expression, and the stored number only last.
      if (col == kVarInfoGuess && (showValue_ || (main && v->InUse < 0))) {
        c.text = FormatNumber(v->Value, v->DisplayF);
      } else if (v->isStringVar && col != kVarInfoGuess) {
        c.text.clear();
      } else if (ref > 0) {
        c.text = ReferenceText(*b, *v, col);
      } else if (col == kVarInfoGuess) {
        c.text = FormatNumber(v->Guess, v->DisplayF);
      } else {
        c.text = FormatReal(kLimitForm, col == kVarInfoLower ? v->Lower : v->Upper);
      }
      if (col == kVarInfoGuess) {
        c.bold = main && v->InUse < 0;
        if (v->isStringVar || showValue_) c.color = kVarInfoGrey;
      }
      break;
    }
    case kVarInfoStyle:
      if (char s = StyleLetter(v->DisplayF.Style)) c.text = std::string(1, s);
      if (v->DisplayF.Style == 4) c.color = kVarInfoGrey;
      c.indent = 3;
      break;
    case kVarInfoDigits:
      if (!v->isStringVar) c = DigitsCell(v->DisplayF, v->Show);
      break;
    case kVarInfoShow:
      c = ShowCell(v->Show);
      break;
    case kVarInfoUnits:
      c = UnitsCell(v->Units, v->AltUnits, v->AutoSetUnits, altUnits_);
      break;
    case kVarInfoKey:
      if (main) c.text = v->KeyVarNo > 0 ? "X" : "";
      c.indent = 4;
      break;
    case kVarInfoComment:
      // Comments are indexed by variable number, and the list can be shorter than the variables.
      // What lies beyond its end counts as empty.
      if (main && rows_[row].number < static_cast<int>(VariableComments.size()))
        c.text = VariableComments[rows_[row].number];
      c.indent = 4;
      break;
    default:
      break;
  }
  return c;
}

bool VarInfoSession::CanSelect(int row, int col) const {
  if (row < 0 || row >= Rows()) return false;
  if (ShowingRoutine()) return col == kVarInfoName || col == kVarInfoUnits;
  const VariableRec* v = RowVar(row);
  if (v == nullptr) return false;
  switch (col) {
    case kVarInfoName:
      // A single element cannot be renamed in its own row. With arrays hidden the row stands for
      // the array, and its name can be changed.
      return !caller_.unitsMode && !(showArrays_ && v->Name.find('[') != std::string::npos);
    case kVarInfoGuess:
    case kVarInfoLower:
    case kVarInfoUpper:
      return !showValue_ && !v->isStringVar;
    case kVarInfoUnits:
      return true;
    case kVarInfoComment:
      // A row that stands for a whole array takes no comment.
      return ShowingMain() && !(IsArrayElement(v->Name) && !showArrays_);
    default:
      return false;
  }
}

std::string VarInfoSession::EditText(int row, int col) const {
  if (ParRec* p = RowPar(row)) {
    if (col == kVarInfoName) return rows_[row].label;
    if (col == kVarInfoUnits) return altUnits_ ? p->AltUnits : p->Units;
    return {};
  }
  const BlockRec* b = ShownBlock();
  const VariableRec* v = RowVar(row);
  if (b == nullptr || v == nullptr) return {};
  switch (col) {
    case kVarInfoName:
      return !showArrays_ && IsArrayElement(v->Name) ? ArrayForm(v->Name) : v->Name;
    case kVarInfoGuess: {
      if (v->isStringVar) return " ";
      if (v->GuessVarNo > 0) return ReferenceText(*b, *v, col);
      // Time style would give a text that the number parser is not meant for, so the guess is
      // offered in style 1 with 3 digits. The copy keeps the record's format unchanged.
      DecForm f = v->DisplayF;
      if (f.Style == 6) f = DecForm{1, 3};
      return FormatNumber(v->Guess, f);
    }
    case kVarInfoLower:
    case kVarInfoUpper: {
      const int ref = col == kVarInfoLower ? v->LowerVarNo : v->UpperVarNo;
      if (ref > 0) return ReferenceText(*b, *v, col);
      return FormatReal(kLimitForm, col == kVarInfoLower ? v->Lower : v->Upper);
    }
    case kVarInfoStyle: {
      const char s = StyleLetter(v->DisplayF.Style);
      return s == 0 ? "" : std::string(1, s);
    }
    case kVarInfoDigits: {
      DecForm f = v->DisplayF;
      // Works on a copy, unlike Cell, which stores the forced digits.
      ForceTimeDigits(f);
      return DigitsText(f);
    }
    case kVarInfoUnits:
      return altUnits_ ? v->AltUnits : v->Units;
    case kVarInfoKey:
      return v->KeyVarNo > 0 ? "X" : " ";
    case kVarInfoComment:
      return RowVariable(row) < static_cast<int>(VariableComments.size()) ? VariableComments[RowVariable(row)] : "";
    default:
      return {};
  }
}

void VarInfoSession::SetUnitsOfRow(int row, const std::string& units) {
  if (ParRec* p = RowPar(row)) {
    if (altUnits_) {
      p->AltUnits = units;
    } else {
      p->Units = units;
      // Marks the units as set by the user and no longer found automatically.
      p->SetUnits = true;
      p->AutoSetUnits = false;
    }
    return;
  }
  BlockRec* b = ShownBlock();
  VariableRec* v = RowVar(row);
  if (b == nullptr || v == nullptr) return;
  const int k = RowVariable(row);
  // Kept before the units are overwritten, because the propagation at the end needs both the old
  // and the new ones.
  const std::string old = v->Units;
  (altUnits_ ? v->AltUnits : v->Units) = units;
  if (b->doComplex && v->Name.size() >= 2) {
    // The other part of a complex variable gets the same units.
    std::string partner = UpperCase(v->Name);
    const std::string tail = partner.substr(partner.size() - 2);
    if (tail == "_R" || tail == "_I") {
      // The parts are a pair such as Z_R and Z_I. The name is built in upper case, the form used
      // for lookup, and nothing happens when the partner does not exist.
      partner.back() = tail == "_R" ? 'I' : 'R';
      if (int o = VarNumberOf(*b, partner); o > 0) (altUnits_ ? b->Var(o).AltUnits : b->Var(o).Units) = units;
    }
  }
  b->Var(k).AutoSetUnits = false;
  // While arrays are hidden the row stands for its array: OK carries the
  // units to the elements (unless Ctrl is held then).
  if (!altUnits_ && showArrays_) PropagateArrayUnits(k, *b, units, false, old);
}

void VarInfoSession::SetEditText(int row, int col, const std::string& text) {
  if (ParRec* p = RowPar(row)) {
    if (col == kVarInfoUnits) SetUnitsOfRow(row, text);
    if (col == kVarInfoStyle) {
      const char c = text.empty() ? 'F' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      // E, G and T choose their styles; any other letter, and an empty text, gives style 1.
      p->DisplayF.Style = c == 'E' ? 0 : c == 'G' ? 5 : c == 'T' ? 6 : 1;
    }
    if (col == kVarInfoDigits) {
      // Only the first character counts, so "12" sets one digit. Text that does not start with a
      // digit makes a sound and leaves the record alone.
      if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) ErrorSound();
      else p->DisplayF.Digits = static_cast<int16_t>(text[0] - '0');
    }
    return;
  }
  VariableRec* v = RowVar(row);
  if (v == nullptr) return;
  switch (col) {
    case kVarInfoName:
      if (IsArrayElement(v->Name)) arraysLocked_ = true;
      // Only Name changes here. UCName and the hash keep the old name until CommitBlock has
      // checked the new one, so lookups still work by the old name. An empty text is ignored.
      if (!text.empty()) v->Name = Cut30(text);
      break;
    case kVarInfoGuess:
    case kVarInfoLower:
    case kVarInfoUpper:
      SetLimitFromText(row, col, text);
      break;
    case kVarInfoStyle: {
      const char c = text.empty() ? 'F' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      v->DisplayF.Style = c == 'E' ? 0 : c == 'G' ? 5 : c == 'T' ? 6 : 1;
      break;
    }
    case kVarInfoDigits:
      if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        ErrorSound();
        break;
      }
      v->DisplayF.Digits = static_cast<int16_t>(text[0] - '0');
      // Follows the assignment, so a 5 typed for a time style ends as 2.
      ForceTimeDigits(v->DisplayF);
      break;
    case kVarInfoUnits:
      SetUnitsOfRow(row, text);
      break;
    case kVarInfoComment:
      if (ShowingMain()) {
        const int k = RowVariable(row);
        // Grows the list up to this variable; the comments in between are created empty.
        if (static_cast<int>(VariableComments.size()) <= k) VariableComments.resize(k + 1);
        VariableComments[k] = text;
      }
      break;
    default:
      break;
  }
}

namespace {
// Guess, lower and upper are columns 1, 2 and 3. Anything else would land on the upper limit, so
// callers must pass only these.
double& ColumnValue(VariableRec& v, int col) { return col == 1 ? v.Guess : col == 2 ? v.Lower : v.Upper; }
int16_t& ColumnRef(VariableRec& v, int col) { return col == 1 ? v.GuessVarNo : col == 2 ? v.LowerVarNo : v.UpperVarNo; }
}  // namespace

void VarInfoSession::SetLimitFromText(int row, int col, const std::string& typed) {
  errRow_ = -1;
  errCol_ = -1;
  BlockRec* b = ShownBlock();
  if (b == nullptr || RowVar(row) == nullptr) return;
  const int k = RowVariable(row);
  // Typing a guess or limit ends the state with InUse below 0, in which Cell shows the value
  // instead of the guess.
  if (b->Var(k).InUse < 0) b->Var(k).InUse = 1;
  // Kept as typed, because IsEqn may have to compile it later as an expression.
  lastCellText_ = typed;
  std::string text;
  for (char c : typed)
    if (c != ' ') text += c;
  const std::vector<int> alpha = AlphaList(*b);
  const std::string vBase = ArrayBase(b->Var(k).UCName);

  const std::string up = UpperCase(text);
  // Text that begins like a number is parsed only as a number. "2*A" therefore fails here and is
  // marked as a bad cell, after which IsEqn gets its chance.
  if (!text.empty() && (text[0] == '-' || std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == DecimalSeparator ||
                        up.rfind("INF", 0) == 0)) {
    bool ok = false;
    const double x = ParseRealOrInf(text, ok);
    if (!ok) {
      errRow_ = row;
      errCol_ = col;
      return;
    }
    ColumnValue(b->Var(k), col) = x;
    // A typed number replaces any variable or expression the cell referred to before.
    ColumnRef(b->Var(k), col) = 0;
    // With arrays hidden the row speaks for the whole array, so the other elements get the same
    // number.
    if (!showArrays_ && IsArrayElement(b->Var(k).UCName))
      for (int w : alpha)
        if (w != k && IsArrayElement(b->Var(w).UCName) && ArrayBase(b->Var(w).UCName) == vBase) {
          ColumnValue(b->Var(w), col) = x;
          ColumnRef(b->Var(w), col) = 0;
        }
    return;
  }
  bool found = false;
  if (!showArrays_) {
    // "Y[]" typed into the row of X[] pairs the elements by index: X[2] then refers to Y[2]. A
    // plain name gives each element the same variable.
    const bool generic = up.find("[]") != std::string::npos;
    const std::string r = generic ? up.substr(0, up.find("[]")) : std::string();
    for (int w : alpha) {
      VariableRec& wv = b->Var(w);
      if (!IsArrayElement(wv.UCName) || ArrayBase(wv.UCName) != vBase) continue;
      const std::string target = generic ? r + wv.UCName.substr(wv.UCName.find('[')) : up;
      const int t = VarNumberOf(*b, target);
      if (t <= 0) return;  // a missing element ends the filling, no error
      ColumnRef(b->Var(w), col) = static_cast<int16_t>(t);
      // The current value of the variable is stored beside the reference.
      ColumnValue(b->Var(w), col) = b->Var(t).Value;
      found = true;
    }
  }
  if (!found && !text.empty()) {
    // Searches all variables of the block and not just the listed ones.
    for (int t = 1; t <= b->NVars(); ++t)
      if (b->Var(t).UCName == up) {
        ColumnRef(b->Var(k), col) = static_cast<int16_t>(t);
        ColumnValue(b->Var(k), col) = b->Var(t).Value;
        found = true;
        break;
      }
  }
  // Neither a number nor a known name, or an empty text: the cell is marked, and IsEqn decides
  // later whether it is an expression.
  if (!found) {
    errRow_ = row;
    errCol_ = col;
  }
}

bool VarInfoSession::IsEqn() {
  // Without an operator the text cannot be an expression. This also ends the search for a plain
  // misspelt name.
  if (lastCellText_.find_first_of("+-*/^") == std::string::npos) {
    // Neither a number nor a variable's name nor an expression: the user is
    // told what could not be read, and the cell keeps the focus.
    BlockRec* b = ShownBlock();
    // An error already raised is not overwritten by this message.
    if (ErrorState == 0 && b != nullptr && RowVar(errRow_) != nullptr && errCol_ >= 1 && errCol_ <= 3) {
      const char* what = errCol_ == 1 ? "guess value" : errCol_ == 2 ? "lower limit" : "upper limit";
      StoredMessageText = "'" + Trim(lastCellText_) + "' cannot be read as the " + what + " of " +
                          b->Var(RowVariable(errRow_)).Name +
                          ": enter a number, the name of a variable of this block, or an expression of them.";
      SetError(kMsgStoredText);
    }
    return false;
  }
  BlockRec* b = ShownBlock();
  if (b == nullptr || RowVar(errRow_) == nullptr || errCol_ < 1 || errCol_ > 3) return false;
  const int k = RowVariable(errRow_);
  const int col = errCol_;
  // The expression becomes an equation for a helper variable: "2*A" in the lower limit of T is
  // compiled as "@2_T=2*A".
  const std::string name = Cut30("@" + std::to_string(col) + "_" + b->Var(k).UCName);
  BlockRec* hold = &CurrentBlock();
  // The equation has to be compiled in the block shown, as its names are looked up there. The
  // block current before is put back below on success and failure alike.
  SetCurrentBlock(b == &MainBlock() ? nullptr : b);
  const int before = b->NVars();
  const int aux = FindOrAddVariable(name);
  // Counted after the helper variable exists. If compiling adds one more, say from 13 to 14, the
  // expression used an unknown name, which is refused.
  const int afterAux = b->NVars();
  const std::string line = name + "=" + lastCellText_;
  auto compile = [&] {
    std::string t = line;
    CompileEquationLine(t, -99, -99, 0);
  };
  bool ok = aux > 0 && ErrorState == 0;
  if (ok) {
    auto it = std::find_if(b->VarInfoEqnList.begin(), b->VarInfoEqnList.end(),
                           [&](const std::string& e) { return StartsWithNoCase(e, name + "="); });
    if (it != b->VarInfoEqnList.end()) {
      const size_t at = static_cast<size_t>(it - b->VarInfoEqnList.begin());
      // The same expression entered again is not compiled a second time. A changed one replaces
      // its line in place, so a cell has one line in the list.
      if (*it != line) {
        compile();
        if (ErrorState == 0) b->VarInfoEqnList[at] = line;
      }
    } else {
      compile();
      if (ErrorState == 0) b->VarInfoEqnList.push_back(line);
    }
    if (ErrorState == 0 && b->NVars() != afterAux) {
      StoredMessageText = "introduced new variable";
      SetError(kMsgStoredText);
    }
    ok = ErrorState == 0;
  }
  (void)before;
  SetCurrentBlock(hold == &MainBlock() ? nullptr : hold);
  if (!ok) return false;
  // From now on the cell refers to the helper variable, which ReferenceText turns back into the
  // expression.
  ColumnRef(b->Var(k), col) = static_cast<int16_t>(aux);
  return true;
}

bool VarInfoSession::LeaveBadCell() {
  // No cell is waiting. Otherwise the result tells whether the cursor may leave: on failure the
  // mark stays, so the next attempt tests the text again.
  if (errCol_ <= 0) return true;
  const bool ok = IsEqn();
  if (!ok) ErrorSound();
  else errCol_ = -1;
  return ok;
}

// ---- Menus, key marks, dragging ----

VarInfoSession::Menu VarInfoSession::MenuAt(int row, int col) const {
  if (row < 0 || row >= Rows()) return Menu::None;
  DecForm f;
  if (ParRec* p = RowPar(row)) f = p->DisplayF;
  else if (const VariableRec* v = RowVar(row)) f = v->DisplayF;
  else return Menu::None;
  if (col == kVarInfoStyle) return f.Style == 4 ? Menu::None : Menu::Style;
  // Styles 3 and 4 have no digits to choose, and the time style has a menu of its own because it
  // knows only two settings.
  if (col == kVarInfoDigits) return f.Style == 3 || f.Style == 4 ? Menu::None : f.Style == 6 ? Menu::Time : Menu::Digits;
  if (col == kVarInfoShow) return Menu::Show;
  return Menu::None;
}

namespace {
void ApplyStyleItem(DecForm& f, int16_t& show, int item, bool forceTime) {
  // Menu items count from 1, so the first entry is never used: item 1 gives style 3, item 2 style
  // 1, item 3 style 0, item 4 style 5 and item 5 style 6.
  static const uint8_t styles[] = {0, 3, 1, 0, 5, 6};
  if (item < 1 || item > 5) return;
  f.Style = styles[item];
  if (forceTime) ForceTimeDigits(f);
  DisplayStyle s = UnpackDisplayStyle(show);
  // Choosing a style for something with hilite kind 0 also raises it to kind 1.
  if (s.hilite == 0) {
    s.hilite = 1;
    // The sign of the show value is not part of the packed style, so it is read from the old value
    // and multiplied on again.
    show = static_cast<int16_t>(PackDisplayStyle(s) * (show < 0 ? -1 : 1));
  }
}
void ApplyShowKind(int16_t& show, int kind) {
  DisplayStyle s = UnpackDisplayStyle(show);
  s.hilite = kind;
  show = static_cast<int16_t>(PackDisplayStyle(s) * (show < 0 ? -1 : 1));
}
}  // namespace

void VarInfoSession::ChooseStyle(int row, int item) {
  if (ParRec* p = RowPar(row)) {
    // Digits are not forced for time here; DigitsCell does that when the row is drawn.
    ApplyStyleItem(p->DisplayF, p->Show, item, false);
    p->SetUnits = true;
  } else if (VariableRec* v = RowVar(row)) {
    ApplyStyleItem(v->DisplayF, v->Show, item, true);
  }
}

void VarInfoSession::ChooseDigits(int row, int digits) {
  // Stored without a range check: the menu that MenuAt picks decides what can arrive here.
  if (ParRec* p = RowPar(row)) p->DisplayF.Digits = static_cast<int16_t>(digits);
  else if (VariableRec* v = RowVar(row)) v->DisplayF.Digits = static_cast<int16_t>(digits);
}

void VarInfoSession::ChooseShow(int row, int kind) {
  if (ParRec* p = RowPar(row)) ApplyShowKind(p->Show, kind);
  else if (VariableRec* v = RowVar(row)) ApplyShowKind(v->Show, kind);
}

// The row must be one that is listed, as the source is read without a null test. With arrays
// hidden only the representatives change here, and the commit carries the format to the other
// elements.
void VarInfoSession::CopyStyleDown(int row) {
  for (int r = row + 1; r < Rows(); ++r) {
    if (ParRec* p = RowPar(r)) p->DisplayF.Style = RowPar(row)->DisplayF.Style;
    else if (VariableRec* v = RowVar(r)) v->DisplayF.Style = RowVar(row)->DisplayF.Style;
  }
}
void VarInfoSession::CopyDigitsDown(int row) {
  for (int r = row + 1; r < Rows(); ++r) {
    if (ParRec* p = RowPar(r)) p->DisplayF.Digits = RowPar(row)->DisplayF.Digits;
    else if (VariableRec* v = RowVar(r)) v->DisplayF.Digits = RowVar(row)->DisplayF.Digits;
  }
}
void VarInfoSession::CopyShowDown(int row) {
  for (int r = row + 1; r < Rows(); ++r) {
    // Takes over the packed value whole, with its sign, and not just the hilite kind.
    if (ParRec* p = RowPar(r)) p->Show = RowPar(row)->Show;
    else if (VariableRec* v = RowVar(r)) v->Show = RowVar(row)->Show;
  }
}

int VarInfoSession::CheckedStyleItem(int row) const {
  DecForm f;
  if (ParRec* p = RowPar(row)) f = p->DisplayF;
  else if (const VariableRec* v = RowVar(row)) f = v->DisplayF;
  else return 0;
  // The way back from style to menu item for the first three entries of the table in
  // ApplyStyleItem. 0 means that no item is checked.
  return f.Style == 3 ? 1 : f.Style == 1 ? 2 : f.Style == 0 ? 3 : 0;
}
int VarInfoSession::CheckedDigits(int row) const {
  if (ParRec* p = RowPar(row)) return p->DisplayF.Digits;
  if (const VariableRec* v = RowVar(row)) return v->DisplayF.Digits;
  return -1;
}
int VarInfoSession::CheckedShowKind(int row) const {
  if (ParRec* p = RowPar(row)) return UnpackDisplayStyle(p->Show).hilite;
  if (const VariableRec* v = RowVar(row)) return UnpackDisplayStyle(v->Show).hilite;
  return -1;
}

void VarInfoSession::ToggleKey(int row) {
  VariableRec* v = RowVar(row);
  if (v == nullptr || !ShowingMain()) return;
  // A row that stands for a whole array cannot be a key variable.
  if (!showArrays_ && IsArrayElement(v->Name)) return;
  // Unmarking only turns the sign, so marking again gives the old number back: 3, then -3, then 3.
  // A variable never marked takes the next number. Commit turns what is still negative into 0.
  if (v->KeyVarNo != 0) v->KeyVarNo = static_cast<int16_t>(-v->KeyVarNo);
  else v->KeyVarNo = static_cast<int16_t>(++keyCount_);
}

void VarInfoSession::FillRows(int col, int from, int to) {
  if (from < 0 || from >= Rows() || to < 0 || to >= Rows() || from == to) return;
  // Dragging from row 4 down to 6 gives 5 to 6. Dragging up from 4 to 2 gives 2 to 4, where the
  // source row is written with its own values.
  const int lo = std::min(from + (to > from ? 1 : 0), to), hi = to > from ? to : from;
  if (ParRec* src = RowPar(from)) {
    // Units are the only thing that can be filled over routine rows.
    if (col != kVarInfoUnits) return;
    const std::string u = altUnits_ ? src->AltUnits : src->Units;
    for (int r = lo; r <= hi; ++r)
      if (ParRec* p = RowPar(r)) {
        if (altUnits_) p->AltUnits = u;
        else {
          p->Units = u;
          p->SetUnits = true;
        }
      }
    return;
  }
  BlockRec* b = ShownBlock();
  const VariableRec* srcVar = RowVar(from);
  if (b == nullptr || srcVar == nullptr) return;
  // A copy, because the loop writes into the same records and can pass over the source itself.
  const VariableRec src = *srcVar;
  const std::vector<int> alpha = AlphaList(*b);
  auto elementsOf = [&](int k) {
    std::vector<int> out;
    // Lists the other elements only while arrays are hidden; otherwise they have rows of their own
    // and are filled there.
    if (showArrays_ || !IsArrayElement(b->Var(k).UCName)) return out;
    const std::string base = ArrayBase(b->Var(k).UCName);
    for (int w : alpha)
      if (w != k && IsArrayElement(b->Var(w).UCName) && ArrayBase(b->Var(w).UCName) == base) out.push_back(w);
    return out;
  };
  for (int r = lo; r <= hi; ++r) {
    const int k = RowVariable(r);
    if (k < 1 || k > b->NVars()) continue;
    std::vector<int> targets = elementsOf(k);
    targets.insert(targets.begin(), k);
    for (int t : targets) {
      VariableRec& v = b->Var(t);
      if (col >= kVarInfoGuess && col <= kVarInfoUpper) {
        // Number and reference are copied together. A cell that follows a variable or an
        // expression thus passes on the link and not only its present number.
        ColumnValue(v, col) = col == 1 ? src.Guess : col == 2 ? src.Lower : src.Upper;
        ColumnRef(v, col) = col == 1 ? src.GuessVarNo : col == 2 ? src.LowerVarNo : src.UpperVarNo;
      } else if (col == kVarInfoUnits) {
        if (altUnits_) {
          v.AltUnits = src.AltUnits;
        } else {
          v.Units = src.Units;
          v.AutoSetUnits = false;
        }
      }
    }
  }
}

void VarInfoSession::SetUnitsFromList(int row, const std::string& units) {
  if (ParRec* p = RowPar(row)) {
    (altUnits_ ? p->AltUnits : p->Units) = units;
    return;
  }
  // Writes this one record only. For a variable whose units now differ from the backup,
  // CommitBlock clears the automatic mark.
  if (VariableRec* v = RowVar(row)) (altUnits_ ? v->AltUnits : v->Units) = units;
}

// ---- Array propagation ----

void VarInfoSession::FixAllArrayElmts(BlockRec& b, int varNo, const VariableRec& base, const std::string& oldName,
                                      const std::string& newName, bool changeName, bool forceUpdate) {
  // A copy again: the loop below writes to the elements, this one included, and must go on
  // comparing with the state before.
  const VariableRec r = b.Var(varNo);
  // Only the representative numbered by ListBlock spreads its values; for other variables the call
  // does nothing.
  if (!IsArrayElement(r.UCName) || r.UCXTra < 1) return;
  std::string prefix, newPrefix;
  if (changeName) {
    // The prefix keeps its bracket, so "X[" does not catch the elements of an array XY.
    prefix = UpperCase(oldName).substr(0, UpperCase(oldName).find('[') + 1);
    newPrefix = newName.substr(0, newName.find('[') + 1);
  } else {
    prefix = r.UCName.substr(0, r.UCName.find('[') + 1);
  }
  // With arrays shown each element was edited in its own row, so nothing is overwritten unless the
  // caller forces it. Fields equal to the backup are not spread either, which keeps differences
  // between elements that nobody touched.
  const bool all = forceUpdate || !showArrays_;
  // After an update the guesses differ from element to element for good reason, so the first one's
  // must not replace them.
  const bool guess = r.Guess != base.Guess && all && !didUpdate_;
  const bool lower = r.Lower != base.Lower && all;
  const bool upper = r.Upper != base.Upper && all;
  const bool format = (r.DisplayF.Style != base.DisplayF.Style || r.DisplayF.Digits != base.DisplayF.Digits) && all;
  const bool units = !CtrlKeyDown();
  const bool show = r.Show != base.Show && all;
  for (int w : AlphaList(b)) {
    VariableRec& v = b.Var(w);
    if (!IsArrayElement(v.UCName) || v.UCName.rfind(prefix, 0) != 0) continue;
    if (changeName) {
      const std::string oldUC = v.UCName;
      // Only the part before the index changes: "Y[" and "2]" make Y[2].
      v.Name = Cut30(newPrefix + v.UCName.substr(v.UCName.find('[') + 1));
      RestoreHash(b, w, oldUC, UpperName(v.Name));
    }
    if (guess) v.Guess = r.Guess;
    if (lower) v.Lower = r.Lower;
    if (upper) v.Upper = r.Upper;
    if (format) v.DisplayF = r.DisplayF;
    // Units follow other rules than the rest: even with arrays shown, an element without units
    // takes those of the representative. Holding Ctrl prevents this.
    if (units && w != varNo && (v.Units.empty() || all)) {
      if (altUnits_) {
        v.AltUnits = r.AltUnits;
      } else if (v.Units != r.Units) {
        v.Units = r.Units;
        v.AutoSetUnits = false;
      }
    }
    if (show) v.Show = r.Show;
  }
  // The column of the array in Main's Arrays table shows the same format.
  if (&b == &MainBlock() && (format || units))
    if (const int pos = ArrayTablePosition("Main"); pos > 0)
      if (TableRec* t = TableByID(kTableArrays, pos))
        for (TDataLink& c : t->Columns)
          if (ArrayBase(UpperCase(c.Name())) == ArrayBase(prefix)) {
            // The column is found by the array's old name, as the Arrays table is rebuilt only
            // later in the commit.
            c.LForm = r.DisplayF;
            break;
          }
}

void VarInfoSession::FixArrayUnits(BlockRec* b) {
  if (b != nullptr && !ShowingRoutine()) {
    // Given a block, goes through its backed-up variables and forces the spreading, because
    // showArrays_ is already on at this point.
    for (size_t i = 0; i < backups_.size(); ++i) {
      if (backups_[i].block != b) continue;
      const Backup& bk = backups_[i];
      for (size_t j = 0; j < bk.varNos.size(); ++j) {
        const int k = bk.varNos[j];
        if (k < 1 || k > b->NVars()) continue;
        FixAllArrayElmts(*b, k, bk.vars[j], b->Var(k).Name, b->Var(k).Name, false, true);
      }
    }
    return;
  }
  if (!ShowingRoutine()) return;
  FuncProcRec* r = Routine(entries_[selected_].routine);
  if (r == nullptr) return;
  for (const Row& row : rows_) {
    if (row.par == nullptr || row.par->Name.find('[') == std::string::npos) continue;
    const std::string key = ArrayForm(UpperCase(row.par->Name));
    // "X[]" without its last character is "X[", the start of each element's name.
    const std::string prefix = key.substr(0, key.size() - 1);
    bool after = false;
    for (ParRec& p : r->Pars) {
      if (&p == row.par) {
        // Only parameters after the row's own take over its units and format.
        after = true;
        continue;
      }
      if (after && UpperCase(p.Name).rfind(prefix, 0) == 0) {
        p.Units = row.par->Units;
        p.DisplayF = row.par->DisplayF;
      }
    }
  }
}

// ---- Commit ----

void VarInfoSession::RestoreHash(BlockRec& b, int k, const std::string& fromUC, const std::string& toUC) {
  // Moves variable k from its old name to the new one in the hash. Name alone is not enough:
  // lookups go by UCName and the hash slot.
  if (fromUC == toUC) return;
  int slot = 0;
  // The slot is given up only when the old name really leads to this variable, so another
  // variable's slot is not lost.
  if (LookupVariableName(b, fromUC, slot) == k && slot >= 1) b.VarNameHash[slot] = -1;
  // Reset both before the new slot is sought and after it is filled, so that neither step works
  // with names from before the change.
  ResetNameIndex(b);
  b.Var(k).UCName = toUC;
  const int s2 = VariableHashSlot(b, toUC);
  if (s2 >= 1 && s2 < static_cast<int>(b.VarNameHash.size())) b.VarNameHash[s2] = k;
  ResetNameIndex(b);
}

namespace {
// Puts the changed text of one block into the editor as one edit.
void RenameInEquations(const BlockRec& b, const std::string& search, const std::string& replacement, bool array) {
  EditorHost& ed = Editor();
  const std::string text = ed.Text();
  // Main's range starts one position earlier than its StartPos, but not below 0.
  int start = std::max(0, b.StartPos - (&b == &MainBlock() ? 1 : 0));
  int end = b.EndPos;
  if (&b == &MainBlock() && (end <= start || end >= 32766)) end = static_cast<int>(text.size());
  // A block without a usable range is searched to the end of the text.
  if (end <= start) end = static_cast<int>(text.size());
  const std::vector<TextReplacement> edits = RenameEdits(text, start, end, search, replacement, array);
  // All matches go in as one edit. Without a match the editor is left untouched.
  if (!edits.empty()) ed.ReplaceRanges(edits);
}
}  // namespace

bool VarInfoSession::CommitBlock(Backup& bk, bool& anyRename) {
  BlockRec& b = *bk.block;
  bool yesToAll = false;
  // Goes by the variables present at opening, each next to its backup. Returning false stops the
  // whole commit; what was changed up to then stays in the records.
  for (size_t i = 0; i < bk.varNos.size(); ++i) {
    const int k = bk.varNos[i];
    if (k < 1 || k > b.NVars()) continue;
    const VariableRec& base = bk.vars[i];
    // A negative number is a key mark that was taken away again, so it is dropped for good.
    if (b.Var(k).KeyVarNo < 0) b.Var(k).KeyVarNo = 0;
    if (b.Var(k).Units != base.Units) b.Var(k).AutoSetUnits = false;
    // Display units of other dimensions than the units.
    if (!VarInfoState().noDisplayUnitsWarning && !b.Var(k).AltUnits.empty()) {
      double factor = 1;
      if (!TryConversionFactor(b.Var(k).Units, b.Var(k).AltUnits, factor)) {
        // The failed conversion is only the reason for a question here, so its error must not stay
        // behind.
        ClearError();
        SetPlaceholder(1, b.Var(k).Name);
        SetPlaceholder(2, b.Var(k).Units);
        SetPlaceholder(3, b.Var(k).AltUnits);
        bool checked = false;
        const int answer =
            AskYesNoWithCheckBox(kMsgCorrectDisplayUnits, kMsgDisplayUnitsMismatch, kMsgDoNotShowAgain, checked);
        VarInfoState().noDisplayUnitsWarning = checked;
        // Yes keeps the dialog open for correcting the units, but the commit still runs to its
        // end.
        if (answer == kModalYes) stayOpen_ = true;
      }
    }
    // Renames.
    bool single = false, arrayRename = false;
    std::string oldArray, newArray;
    VariableRec& v = b.Var(k);
    if (v.Name != base.Name && Editor().ReadOnly()) {
      // Protected equations are not rewritten: the name stays as it is.
      v.Name = base.Name;
    }
    if (v.Name != base.Name) {
      // UCName still holds the old name at this point, so it tells whether an array element is
      // being renamed.
      const bool asArray = !showArrays_ && IsArrayElement(v.UCName);
      bool renamed = true;
      if (asArray) {
        if (v.UCXTra < 1) {
          // Not its array's representative: only the representative renames
          // (an element its array's rename already renamed keeps the name).
          if (v.UCName == base.UCName) v.Name = base.Name;
          continue;
        }
        oldArray = base.Name.substr(0, base.Name.find('[') + 1) + "]";
        // The user may type "Y" or "Y[]"; both mean the array Y[].
        newArray = v.Name.find('[') == std::string::npos ? v.Name + "[]" : v.Name;
        // The row of X[1] offers X[] for editing, so closing the editor unchanged already alters
        // Name. This restores it without asking, and treats a change of case alone in the same
        // way.
        if (UpperCase(oldArray) == UpperCase(newArray)) {
          v.Name = base.Name;
          renamed = false;
        }
      }
      if (renamed) {
        const std::string newName = asArray ? newArray : v.Name;
        // An array name is tested with a sample index: Y[] is checked as Y[1].
        const std::string checkName = asArray ? newName.substr(0, newName.find('[') + 1) + "1]" : newName;
        const std::string newUC = UpperName(newName);
        bool free = true;
        for (int o = 1; o <= b.NVars() && free; ++o) {
          if (o == k) continue;
          const std::string& ou = b.Var(o).UCName;
          // An array clashes only with another array of the same base, so the scalar Y and the
          // array Y[] may exist side by side. Single names must differ as a whole. The variable
          // itself is left out, which allows a change of case only.
          free = asArray ? ArrayBase(ou) != ArrayBase(newUC) || !IsArrayElement(ou) : ou != newUC;
        }
        if (!free) {
          SetPlaceholder(1, asArray ? oldArray : base.Name);
          SetPlaceholder(2, newName);
          Alert(LoadMessage(kMsgVariableNameInUse), kAlertError, true);
          stayOpen_ = true;
          return false;
        }
        if (!IsLegalVariableName(checkName)) {
          SetPlaceholder(1, newName);
          Alert(LoadMessage(kMsgNotLegalVariableName), kAlertError, true);
          stayOpen_ = true;
          return false;
        }
        std::string context;
        // The block is named in the question only when there is more than one.
        if (Blocks().blocks.size() > 1)
          context = b.Tag == 0 ? " in the main program" : " in Module " + b.Name;
        int answer = kModalYes;
        if (!yesToAll) {
          const std::string q = asArray ? "Change every occurrence of array " + oldArray + context + " to " + newArray + "?"
                                        : "Change every occurrence of variable " + base.Name + context + " to " + v.Name + "?";
          answer = Alert(q, kAlertInformationYesNoAll, false);
          // Holds for the rest of this block; the next block asks again.
          if (answer == kModalYesToAll) yesToAll = true;
        }
        if (answer == kModalYes || answer == kModalYesToAll) {
          std::string search, repl;
          if (asArray) {
            // The closing bracket is cut off, so the text replacement turns "X[" into "Y[" and
            // leaves each index alone.
            search = oldArray.substr(0, oldArray.size() - 1);
            repl = newArray.substr(0, newArray.size() - 1);
            arrayRename = true;
            // A yes for one array also answers for the remaining renames of the block.
            yesToAll = true;
          } else {
            // A single variable gets its new hash entry at once. The elements of an array get
            // theirs in FixAllArrayElmts below.
            RestoreHash(b, k, base.UCName, UpperName(v.Name));
            search = base.Name;
            repl = v.Name;
            single = true;
          }
          anyRename = true;
          DiagramRenames().RenameVariable(search, repl);
          RenameInEquations(b, search, repl, asArray);
        } else {
          // The answer was no, so the old name returns while other changes to the variable are
          // kept.
          b.Var(k).Name = base.Name;
        }
      }
    }
    if (!single) FixAllArrayElmts(b, k, base, arrayRename ? oldArray : "", arrayRename ? newArray : "", arrayRename, false);
  }
  return true;
}

bool VarInfoSession::Commit() {
  stayOpen_ = false;
  // A typed text may still be waiting when a button is pressed, so it is settled before anything
  // is committed.
  if (errCol_ >= 1 && !IsEqn()) {
    ErrorSound();
    stayOpen_ = true;
    return false;
  }
  errCol_ = -1;
  EditorHost& ed = Editor();
  // Renames move the text, so the caret is put back afterwards, also after a failure. A selection
  // is reduced to its start.
  const int selStart = ed.SelectionStart();
  bool anyRename = false;
  bool ok = true;
  for (Backup& bk : backups_) {
    // Routines were edited in place and cannot be renamed, so there is nothing to compare. The
    // array rows of a shown routine are handled by FixArrayUnits below.
    if (bk.block == nullptr) continue;
    if (!CommitBlock(bk, anyRename)) {
      ok = false;
      break;
    }
  }
  ed.Select(selStart, selStart);
  if (!ok) return false;
  SetCurrentBlock(holdBlock_ == &MainBlock() ? nullptr : holdBlock_);
  FixArrayUnits(nullptr);
  ChildWindowTable& w = ChildWindows();
  if (!caller_.unitsMode)
    for (int slot : {kSlotSolution, kSlotResiduals, kSlotCompFlow})
      if (w.Exists(slot) && w.IsShown(slot)) w.CloseChild(slot);
  if (anyRename)
    if (TableRec* t = ParametricTable())
      for (TDataLink& c : t->Columns)
        if (c.VarNo >= 1 && c.VarNo <= MainBlock().NVars()) {
          // A column title is the variable's name with the units on a second line, as in "T\rK".
          // The units part is read first and carried over to the new title.
          const std::string units = c.UnitsPart();
          c.Title = MainBlock().Var(c.VarNo).Name + (units.empty() ? "" : "\r" + units);
        }
  // Must follow the renames and the spreading over arrays, since the lines are made by comparing
  // the final records with the backups.
  RecordMacroLines();
  if (!caller_.fromMinMax && TableCount(kTableArrays) > 0 && ArrayTablePosition("Main") > 0)
    BuildArraysTableForBlock(MainBlock(), "Main");
  MarkDocumentChanged();
  // Remembered for the next opening only after a commit that went through.
  VarInfoState().showArrays = showArrays_;
  VarInfoState().showStrings = showStrings_;
  // The variables' records changed: the views that judge them (Check
  // Units among them) follow.
  SolutionEvents().Changed();
  return true;
}

// Returns true when the dialog may close. It stays open after a failed commit, after Apply, and
// when the user wants to correct display units.
bool VarInfoSession::Ok() {
  const bool done = Commit();
  if (!done) return false;
  if (doApply_) {
    doApply_ = false;
    return false;
  }
  return !stayOpen_;
}

void VarInfoSession::Apply() {
  // Lets Ok do the full commit and still report that the dialog stays. The backups are not
  // renewed, so Cancel afterwards goes back to the records as they were at opening.
  doApply_ = true;
  Ok();
  doApply_ = false;
}

bool VarInfoSession::CommitForPrint() {
  // Commit makes the block from before the dialog current again. Printing goes on with the
  // session, so the present one is restored.
  BlockRec* hold = &CurrentBlock();
  const bool done = Commit();
  SetCurrentBlock(hold == &MainBlock() ? nullptr : hold);
  return done;
}

void VarInfoSession::Update() {
  BlockRec* b = ShownBlock();
  if (b == nullptr) return;
  UpdateGuesses(b->Tag + 1);
  // From here on FixAllArrayElmts no longer spreads guesses over arrays, which would level the
  // values just taken over.
  didUpdate_ = true;
}

void VarInfoSession::Cancel() {
  for (Backup& bk : backups_) {
    if (bk.block != nullptr) {
      BlockRec& b = *bk.block;
      for (size_t i = 0; i < bk.varNos.size(); ++i) {
        const int k = bk.varNos[i];
        if (k < 1 || k > b.NVars()) continue;
        // The backup also brings back the old UCName, while the hash still knows the new one. So
        // the present name is put in again for a moment, and RestoreHash can find its slot and
        // move the entry.
        const std::string nowUC = b.Var(k).UCName;
        b.Var(k) = bk.vars[i];
        if (nowUC != bk.vars[i].UCName) {
          b.Var(k).UCName = nowUC;
          RestoreHash(b, k, nowUC, bk.vars[i].UCName);
        }
      }
    } else if (FuncProcRec* r = Routine(bk.routine)) {
      // Both sizes are checked, as the routine's list may differ in length from the one copied.
      for (size_t i = 0; i < r->Pars.size() && i < bk.pars.size(); ++i) {
        ParRec& p = r->Pars[i];
        const ParRec& o = bk.pars[i];
        p.SetUnits = o.SetUnits;
        p.DisplayF = o.DisplayF;
        p.Units = o.Units;
        p.AltUnits = o.AltUnits;
        p.AutoSetUnits = o.AutoSetUnits;
      }
    }
  }
}

void VarInfoSession::RecordMacroLines() const {
  if (!Recorder().Recording()) return;
  for (const Backup& bk : backups_) {
    if (bk.block == nullptr) continue;
    const BlockRec& b = *bk.block;
    for (size_t i = 0; i < bk.varNos.size(); ++i) {
      const int k = bk.varNos[i];
      if (k < 1 || k > b.NVars()) continue;
      const VariableRec& v = b.Var(k);
      const VariableRec& o = bk.vars[i];
      // Collects only the fields that differ from the backup; a variable without a difference
      // writes no line.
      std::string change;
      if (v.Guess != o.Guess) change += " GUESS=" + FormatReal(v.DisplayF, v.Guess);
      if (v.Lower != o.Lower) change += " LOWER=" + FormatReal(kLimitForm, v.Lower);
      if (v.Upper != o.Upper) change += " UPPER=" + FormatReal(kLimitForm, v.Upper);
      if (v.DisplayF.Style != o.DisplayF.Style || v.DisplayF.Digits != o.DisplayF.Digits) {
        const char s = StyleLetter(v.DisplayF.Style);
        // Styles 2 and 4 are written without a letter, only with their digits. Style 1 with 3
        // digits becomes DISPLAY=F3.
        const char letter = v.DisplayF.Style == 3 ? 'A' : v.DisplayF.Style == 2 || v.DisplayF.Style == 4 ? 0 : s;
        change += " DISPLAY=" + (letter ? std::string(1, letter) : std::string()) + std::to_string(v.DisplayF.Digits);
      }
      if (v.Units != o.Units) change += " UNITS='" + v.Units + "'";
      if (change.empty()) continue;
      // Variables of Main go by their bare name, others as block and name, such as SP/KK.
      const std::string name = &b == &MainBlock() ? v.Name : b.Name + "/" + v.Name;
      Recorder().Record("VARINFO  " + name + "  " + change);
    }
  }
}

// ---- Printing ----

DisplayList VarInfoSession::PrintLayout(const TextMeasure& m, int leftMargin, int rightEdge) const {
  DisplayList dl;
  const int u = m.CharWidth();
  dl.columnUnit = u;
  dl.lineHeight = m.TextHeight();
  const BlockRec* b = ShownBlock();
  // For a routine the list has no operations, only the character width and line height.
  if (b == nullptr) return dl;
  const bool main = b == &MainBlock();
  // The name column holds at least 9 characters and the longest name, plus 3 as a gap. With a
  // longest name of 12 and a character width of 8, the guess column starts 15 * 8 = 120 to the
  // right of the margin.
  size_t n = 9, mu = 0;
  for (int r = 0; r < Rows(); ++r)
    if (const VariableRec* v = RowVar(r)) {
      n = std::max(n, v->Name.size());
      mu = std::max(mu, v->Units.size());
    }
  const int nw = static_cast<int>(n + 3), mw = static_cast<int>(mu + 3);
  const int x0 = leftMargin, xg = x0 + nw * u;
  auto text = [&](int line, int x, const std::string& s, int font = kFontNormal) {
    DisplayOp op;
    op.kind = DisplayOp::Text;
    op.x = x;
    op.y = line * dl.lineHeight;
    op.line = line;
    op.font = font;
    op.text = s;
    dl.ops.push_back(op);
  };
  text(0, x0, LoadMessage(kMsgVariableCaption));
  text(0, xg, LoadMessage(kMsgGuessCaption));
  text(0, xg + 15 * u, LoadMessage(kMsgLowerCaption));
  text(0, xg + 30 * u, LoadMessage(kMsgUpperCaption));
  text(0, xg + 45 * u, LoadMessage(kMsgUnitsCaption));
  if (main) text(0, xg + 45 * u + mw * u, "Comment");
  DisplayOp rule;
  rule.kind = DisplayOp::Line;
  rule.x = x0;
  rule.x2 = rightEdge;
  // The rule lies on the last pixel row of the heading, so it takes no line of its own.
  rule.y = rule.y2 = dl.lineHeight - 1;
  rule.line = 0;
  dl.ops.push_back(rule);
  int line = 1;
  for (int r = 0; r < Rows(); ++r, ++line) {
    const VariableRec* v = RowVar(r);
    if (v == nullptr) continue;
    const std::string name = !showArrays_ && IsArrayElement(v->Name) ? ArrayForm(v->Name) : v->Name;
    text(line, x0, name);
    if (v->isStringVar) {
      // Strings have no guess or limits to print, so their value stands in the guess column and
      // the two limit columns stay empty.
      text(line, xg, FormatReal(v->DisplayF, v->Value));
    } else {
      // The same test as in Cell: such a variable of Main prints its value instead of the guess,
      // and its limits in italics.
      const bool fixed = main && v->InUse < 0;
      std::string g;
      // Numbers as the grid shows them (the automatic style trims its zeros).
      if (v->GuessVarNo > 0 && v->GuessVarNo <= b->NVars()) g = b->Var(v->GuessVarNo).Name;
      else g = FormatNumber(fixed ? v->Value : v->Guess, v->DisplayF);
      text(line, xg, g);
      auto limit = [&](int ref, double x) {
        // A limit that refers to a variable prints that variable's name; otherwise the number
        // appears in the same form as in the grid.
        return ref > 0 && ref <= b->NVars() ? b->Var(ref).Name : FormatReal(kLimitForm, x);
      };
      const int font = fixed ? kFontItalic : kFontNormal;
      text(line, xg + 15 * u, limit(v->LowerVarNo, v->Lower), font);
      text(line, xg + 30 * u, limit(v->UpperVarNo, v->Upper), font);
    }
    text(line, xg + 45 * u, v->Units);
    const int k = RowVariable(r);
    if (main && k < static_cast<int>(VariableComments.size())) text(line, xg + 45 * u + mw * u, VariableComments[k]);
  }
  // The counter started at 1 for the heading, so it is now the number of rows plus one.
  dl.lines = line;
  dl.height = line * dl.lineHeight;
  return dl;
}

}  // namespace zor
