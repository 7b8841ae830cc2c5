#include "equations/varinfo_directive.h"

#include "equations/modules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "core/charsets.h"
#include "core/numtext.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/values.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/modules.h"
#include "equations/reader.h"
#include "equations/report.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

void SplitVarInfoName(const std::string& text, std::string& name, std::string& rest) {
  std::string t = TrimLeft(text);
  size_t p = t.find_first_of(std::string(" ") + ListSeparator);
  if (p == std::string::npos) {
    name = t;
    rest.clear();
    return;
  }
  name = t.substr(0, p);
  rest = t.substr(p + 1);
}

namespace {
// Whether text[i] ends a value: a blank or a list separator outside quotes,
// but not a comma between two digits, which belongs to the number ("3,5" is
// one number, read or refused as a whole, never 3 and a stray 5).
bool EndsValue(const std::string& text, size_t i) {
  const char c = text[i];
  if (c == ' ') return true;
  if (c != ListSeparator) return false;
  return !(c == ',' && i > 0 && IsDigit(text[i - 1]) && i + 1 < text.size() && IsDigit(text[i + 1]));
}
}  // namespace

std::string VarInfoValueAt(const std::string& text, size_t pos) {
  bool quoted = false;
  size_t i = pos;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (!quoted && EndsValue(text, i)) break;
  }
  return pos >= text.size() ? std::string() : text.substr(pos, i - pos);
}

namespace {

// A number written with a point, or in the user's convention.
bool PointNumber(const std::string& s, double& v) { return TryParseRealEitherForm(s, v); }

// The first word of rest that is no key=value of $VarInfo (outside quotes),
// else empty: a value cut in two by a blank or a list separator, a word on
// its own, a key this directive does not know (a misspelt GUES=2 would set
// nothing) or a key with an empty value.
std::string BadEntry(const std::string& rest) {
  static const char* const keys[] = {"GUESS", "LOWER", "UPPER", "UNITS", "DISPLAY", "STYLE", "KEY"};
  size_t i = 0;
  while (i < rest.size()) {
    if (EndsValue(rest, i)) {
      ++i;
      continue;
    }
    const std::string word = VarInfoValueAt(rest, i);
    i += word.size();
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq + 1 == word.size()) return word;
    const std::string key = UpperCase(word.substr(0, eq));
    if (std::none_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; })) return word;
    // "GUESS==2" or "GUESS=LOWER=0" (an empty value before the next key).
    if (word.find('=', eq + 1) != std::string::npos && word[eq + 1] != '\'') return word;
  }
  return {};
}

// The first element of a range: each low..high becomes its low bound.
std::string FirstElementOfRange(const std::string& range) {
  std::string out;
  for (size_t k = 0; k < range.size(); ++k) {
    if (range.compare(k, 2, "..") == 0) {
      k += 2;
      while (k < range.size() && range[k] != ']' && range[k] != ListSeparator) ++k;
      --k;
      continue;
    }
    out += range[k];
  }
  return out;
}

void RefuseEntry(const std::string& what) {
  SetPlaceholder(1, "$VARINFO " + what);
  SetError(kMsgUnrecognizedDirectiveFormat);
}

// Applies one entry to the variable k of the current block.
void ApplyEntry(BlockRec& b, int k, std::string rest) {
  ReplaceAllAnsi(" =", "=", rest);
  ReplaceAllAnsi("= ", "=", rest);
  if (const std::string bad = BadEntry(rest); !bad.empty()) return RefuseEntry(b.Var(k).Name + " " + rest);
  const std::string up = UpperCase(rest);
  auto valueOf = [&](const char* key, std::string& value) -> bool {
    size_t p = up.find(key);
    if (p == std::string::npos) return false;
    value = VarInfoValueAt(rest, p + std::string(key).size());
    return true;
  };
  VariableRec* v = &b.Var(k);
  std::string value;
  // GUESS, LOWER, UPPER: a number, an open limit or the name of a variable.
  struct Bound {
    const char* key;
    int which;
  };
  for (const Bound& bd : {Bound{"GUESS=", 0}, Bound{"LOWER=", 1}, Bound{"UPPER=", 2}}) {
    if (!valueOf(bd.key, value)) continue;
    // An empty value ("GUESS=", or "GUESS= LOWER=0", read as GUESS=LOWER=0
    // once the blanks around "=" are gone) is refused by BadEntry above.
    if (value.empty() || value.find('=') != std::string::npos) return;
    std::string uv = UpperCase(value);
    double x = 0;
    // A value that begins as a number does ("-", "+", a digit or a decimal
    // separator); any other names a variable of the block.
    const char first = value[0];
    const bool numeric = IsDigit(first) || first == '-' || first == '+' || first == '.' || first == DecimalSeparator;
    if (bd.which == 1 && (uv == "-INF" || uv == "-INFINITY")) {
      v->Lower = kOpenLower;
    } else if (bd.which == 2 && (uv == "INF" || uv == "INFINITY")) {
      v->Upper = kOpenUpper;
    } else if (numeric) {
      // The limits may be written 1E+3999, the spelling of the open limits; a
      // guess must be a number.
      if (!PointNumber(value, x) || (bd.which == 0 && !std::isfinite(x))) return RefuseEntry(bd.key + value);
      (bd.which == 0 ? v->Guess : bd.which == 1 ? v->Lower : v->Upper) = x;
    } else {
      int r = VariableIndexByName(b, value);
      if (r <= 0) return RefuseEntry(bd.key + value);  // neither a number nor a variable
      v = &b.Var(k);
      (bd.which == 0 ? v->GuessVarNo : bd.which == 1 ? v->LowerVarNo : v->UpperVarNo) = static_cast<int16_t>(r);
    }
  }
  if (valueOf("UNITS=", value)) {
    v->Units = CutUtf8(DeleteQuotes(value), 30);
    v->AutoSetUnits = false;
  }
  if (valueOf("DISPLAY=", value)) {
    // A style letter and the digits: every digit written counts, up to the
    // most the format dialogs offer; a value that is not that is refused
    // rather than shown some other way.
    // A letter alone changes the style and keeps the digits, as it always has.
    const std::string d = DeleteQuotes(value);
    int digits = v->DisplayF.Digits;
    size_t used = 0;
    if (d.empty() || (d.size() > 1 && (ReadFormatDigits(std::string_view(d).substr(1), digits, &used) !=
                                           FormatDigits::Read ||
                                       used + 1 != d.size()))) {
      SetPlaceholder(1, "$VARINFO DISPLAY=" + value + " (a style letter A, E, F, G or T and 0 to " +
                            std::to_string(kMaxDisplayDigits) + " digits)");
      SetError(kMsgUnrecognizedDirectiveFormat);
      return;
    }
    switch (std::toupper(static_cast<unsigned char>(d[0]))) {
      case 'A': v->DisplayF.Style = DecStyle::Auto; break;
      case 'E': v->DisplayF.Style = DecStyle::FloatDecimal; break;
      case 'F': v->DisplayF.Style = DecStyle::FixedDecimal; break;
      case 'G': v->DisplayF.Style = DecStyle::EngDecimal; break;
      case 'T': v->DisplayF.Style = DecStyle::TimeForm; break;
      default: break;
    }
    v->DisplayF.Digits = static_cast<int16_t>(digits);
  }
  if (valueOf("STYLE=", value)) {
    std::string s = UpperCase(DeleteQuotes(value));
    if (s == "NORMAL") v->Show = 1;
    else if (s == "UNDERLINE") v->Show = 2;
    else if (s == "BOLD") v->Show = 3;
    else if (s == "BOXED") v->Show = 4;
    else if (s == "HIDDEN") v->Show = 0;
    else {
      SetPlaceholder(1, "$VARINFO STYLE=" + value + " (NORMAL, UNDERLINE, BOLD, BOXED or HIDDEN)");
      SetError(kMsgUnrecognizedDirectiveFormat);
      return;
    }
  }
  if (valueOf("KEY=", value) && &b == &MainBlock()) {
    // The description goes where the Solution window, the Format dialog,
    // copies and reports read it: the list by variable number.
    if (VariableComments.size() <= static_cast<size_t>(k)) VariableComments.resize(static_cast<size_t>(k) + 1);
    std::string& description = VariableComments[static_cast<size_t>(k)];
    if (v->KeyVarNo == 0) {
      KeyVariables.push_back(k);
      v->KeyVarNo = static_cast<int16_t>(NextKeyVariableNumber());
      description = DeleteQuotes(value);
    } else if (description.empty()) {
      // A key variable read from a document comes without its description
      // (the document keeps the key number only): the text gives it again.
      description = DeleteQuotes(value);
    }
  }
}

}  // namespace

int NextKeyVariableNumber() {
  int top = 0;
  for (const VariableRec& v : MainBlock().Variable) top = std::max<int>(top, v.KeyVarNo);
  return top + 1;
}

namespace {
std::set<std::string>& VarInfoNames() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

void NoteVarInfoName(const std::string& args) {
  std::string name, rest;
  SplitVarInfoName(args, name, rest);
  if (!name.empty()) VarInfoNames().insert(UpperCase(name));
}

void CollectVarInfoNames(const std::string& text) {
  VarInfoNames().clear();
  const std::string up = UpperCase(text);
  static const std::string kKey = "$VARINFO";
  for (size_t p = up.find(kKey); p != std::string::npos; p = up.find(kKey, p + 1)) {
    size_t q = p + kKey.size();
    if (q < text.size() && text[q] != ' ' && text[q] != '\t') continue;
    const size_t eol = text.find_first_of("\r\n", q);
    NoteVarInfoName(text.substr(q, eol == std::string::npos ? std::string::npos : eol - q));
  }
  // A variable-information file the text includes names its variables as
  // the $VarInfo lines it stands for would.
  static const std::string kInclude = "$INCLUDE";
  for (size_t p = up.find(kInclude); p != std::string::npos; p = up.find(kInclude, p + 1)) {
    size_t q = p + kInclude.size();
    if (q >= text.size() || (text[q] != ' ' && text[q] != '\t')) continue;
    const size_t eol = text.find_first_of("\r\n{", q);
    std::string name = text.substr(q, eol == std::string::npos ? std::string::npos : eol - q);
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    name = Trim(name);
    if (UpperCase(FileExtension(name)) != ".VAR") continue;
    if (const auto found = LocateFile(name))
      for (const std::string& n : IncludeFiles().VariableInfoNames(*found)) NoteVarInfoName(n);
  }
}

bool HasVarInfoUnknown(const EquationRec& e) {
  if (VarInfoNames().empty()) return false;
  const BlockRec& b = CurrentBlock();
  const auto& pol = e.PolArray;
  for (size_t i = 0; i + 1 < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t)) continue;
    const int v = pol[++i];
    if (t != tok::Var && t != tok::ImagVar) continue;
    if (v < 1 || v > b.NVars()) continue;
    const VariableRec& var = b.Var(v);
    if (var.InUse > 0 && VarInfoNames().count(var.UCName) > 0) return true;
  }
  return false;
}

namespace {
// Marks an entry that stands for a variable-information file, not a
// directive's "block:arguments" (a block name never holds this character).
constexpr char kVarInfoFileMark[] = "\x01" "file:";

// The statement of each entry of VarInfoEntries, by index.
std::vector<TextPlace>& EntryPlaces() {
  static std::vector<TextPlace> places;
  return places;
}

// The statement that last gave a variable its guess or a limit, by block
// and variable name (upper case).
std::map<std::pair<std::string, std::string>, TextPlace>& LimitPlaces() {
  static std::map<std::pair<std::string, std::string>, TextPlace> places;
  return places;
}

bool GivesGuessOrLimit(const std::string& rest) {
  const std::string up = UpperCase(rest);
  return up.find("GUESS") != std::string::npos || up.find("LOWER") != std::string::npos ||
         up.find("UPPER") != std::string::npos;
}
}  // namespace

void RecordVarInfoEntry(const std::string& entry, const TextPlace& place) {
  std::vector<TextPlace>& places = EntryPlaces();
  places.resize(VarInfoEntries.size());
  VarInfoEntries.push_back(entry);
  places.push_back(place);
}

const TextPlace* VarInfoPlaceOf(const BlockRec& b, int varNo) {
  if (varNo < 1 || varNo > b.NVars()) return nullptr;
  const auto& places = LimitPlaces();
  const auto it = places.find({b.UCName, b.Var(varNo).UCName});
  return it == places.end() || it->second.line <= 0 ? nullptr : &it->second;
}

void CopyVarInfoPlace(const BlockRec& from, int i, const BlockRec& to, int k) {
  const TextPlace* at = VarInfoPlaceOf(from, i);
  if (at == nullptr || k < 1 || k > to.NVars()) return;
  const TextPlace place = *at;
  LimitPlaces()[{to.UCName, to.Var(k).UCName}] = place;
}

void ClearVarInfoPlaces() {
  EntryPlaces().clear();
  LimitPlaces().clear();
}

void AddVarInfoFile(const std::string& path) {
  RecordVarInfoEntry(kVarInfoFileMark + path, TextPlace{});
  for (const std::string& n : IncludeFiles().VariableInfoNames(path)) NoteVarInfoName(n);
}

namespace {

std::vector<RunVariableLimits>& HeldLimits() {
  static std::vector<RunVariableLimits> held;
  return held;
}

// The held limits on the Main variables they name; they are no longer the
// text's, so an error in them is not shown at a $VarInfo line.
void ApplyHeldLimits() {
  BlockRec& m = MainBlock();
  auto byName = [&](const std::string& n) { return static_cast<int16_t>(n.empty() ? 0 : VariableIndexByName(m, n)); };
  for (const RunVariableLimits& h : HeldLimits()) {
    const int k = VariableIndexByName(m, h.name);
    if (k < 1) continue;
    VariableRec& v = m.Var(k);
    v.Guess = h.guess;
    v.Lower = h.lower;
    v.Upper = h.upper;
    v.GuessVarNo = byName(h.guessVar);
    v.LowerVarNo = byName(h.lowerVar);
    v.UpperVarNo = byName(h.upperVar);
    LimitPlaces().erase({m.UCName, v.UCName});
  }
}

}  // namespace

std::vector<RunVariableLimits> CurrentVariableLimits(const std::vector<int>& varNos) {
  const BlockRec& m = MainBlock();
  auto name = [&](int k) { return k >= 1 && k <= m.NVars() ? m.Var(k).Name : std::string(); };
  std::vector<RunVariableLimits> limits;
  for (int k : varNos) {
    if (k < 1 || k > m.NVars()) continue;
    const VariableRec& v = m.Var(k);
    limits.push_back({v.Name, v.Guess, v.Lower, v.Upper, name(v.GuessVarNo), name(v.LowerVarNo), name(v.UpperVarNo)});
  }
  return limits;
}

HeldVariableLimits::HeldVariableLimits(std::vector<RunVariableLimits> limits) : before_(std::move(limits)) {
  HeldLimits().swap(before_);
}

HeldVariableLimits::~HeldVariableLimits() { HeldLimits().swap(before_); }

namespace {
struct FileChoices {
  bool holding = false;
  std::vector<std::pair<std::string, std::string>> chosen;  // name, file
};
FileChoices& HeldFiles() {
  static FileChoices held;
  return held;
}
}  // namespace

HeldFileChoices::HeldFileChoices() : before_(HeldFiles().chosen), wasHolding_(HeldFiles().holding) {
  HeldFiles().holding = true;
}

HeldFileChoices::~HeldFileChoices() {
  HeldFiles().chosen.swap(before_);
  HeldFiles().holding = wasHolding_;
}

std::string HeldFileChoice(const std::string& name) {
  for (const auto& [n, file] : HeldFiles().chosen)
    if (n == name) return file;
  return {};
}

void HoldFileChoice(const std::string& name, const std::string& chosen) {
  FileChoices& held = HeldFiles();
  if (!held.holding || name.empty() || chosen.empty()) return;
  std::erase_if(held.chosen, [&](const auto& c) { return c.first == name; });
  held.chosen.emplace_back(name, chosen);
}

void ReadVariableInfoComment(int first) {
  BlockRec* held = &CurrentBlock();
  BlockList& list = Blocks();
  for (size_t i = static_cast<size_t>(std::max(first, 1)) - 1; i < VarInfoEntries.size(); ++i) {
    const std::string entry = VarInfoEntries[i];
    if (entry.rfind(kVarInfoFileMark, 0) == 0) {
      if (!IncludeFiles().ApplyVariableInfo(entry.substr(sizeof kVarInfoFileMark - 1))) {
        ErrorState = kMsgCancelled;  // its message has been shown
        break;
      }
      continue;
    }
    size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    std::string blockName = entry.substr(0, colon);
    BlockRec* target = held;
    for (size_t j = 1; j < list.blocks.size(); ++j)
      if (list.blocks[j] && list.blocks[j]->UCName == blockName) target = list.blocks[j].get();
    SetCurrentBlock(target == &MainBlock() ? nullptr : target);
    std::string name, rest;
    SplitVarInfoName(entry.substr(colon + 1), name, rest);
    if (name.empty()) continue;
    // A range of array elements (h[1..3]) is no one variable's name: the
    // entry would make a variable of that name that nothing else uses.
    // The name ends at a blank or a list separator, which may stand inside
    // the brackets: the range is quoted as written, to its closing bracket.
    if (const size_t open = name.find('['); open != std::string::npos) {
      std::string written = name;
      if (name.find(']') == std::string::npos) {
        const std::string all = TrimLeft(entry.substr(colon + 1));
        if (const size_t close = all.find(']'); close != std::string::npos) written = all.substr(0, close + 1);
      }
      if (written.find("..", open) != std::string::npos) {
        std::string first = FirstElementOfRange(written);
        std::erase(first, ' ');
        SetPlaceholder(1, written);
        SetPlaceholder(2, first);
        SetError(kMsgVarInfoRangeOfElements);
      }
    }
    // In complex mode a variable is its two parts: an entry that names the
    // variable applies to both.
    std::vector<std::string> names{name};
    const std::string uc = UpperName(name);
    if (CurrentBlock().doComplex && uc.back() != '$' &&
        !(uc.size() > 2 && (EndsWith(uc, "_R") || EndsWith(uc, "_I"))))
      names = {name + "_r", name + "_i"};
    bool stop = false;
    if (ErrorState > 0) names.clear();
    for (const std::string& part : names) {
      int k = FindOrAddVariable(part);
      if (k <= 0) {
        stop = ErrorState == kMsgTooManyVariables;
        if (!stop) ErrorState = 0;
        break;
      }
      const TextPlace place = i < EntryPlaces().size() ? EntryPlaces()[i] : TextPlace{};
      if (GivesGuessOrLimit(rest)) LimitPlaces()[{CurrentBlock().UCName, CurrentBlock().Var(k).UCName}] = place;
      ApplyEntry(CurrentBlock(), k, rest);
      if (ErrorState > 0) break;
    }
    if (stop) break;
    if (ErrorState > 0) {
      const TextPlace place = i < EntryPlaces().size() ? EntryPlaces()[i] : TextPlace{};
      // A value that cannot be read (a display format that is not a style
      // letter and a digit, a number that does not read, a word that is no
      // key=value): shown at its line.
      int err = ErrorState;
      ErrorPlace = {err, place};
      ReportEquationError(err, 0, 0, 0);
      ErrorState = kMsgCancelled;
      break;
    }
  }
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  if (ErrorState <= 0) ApplyHeldLimits();
  // What the entries gave the variables of modules and their callers reaches
  // the variables the module calls added to the Main program.
  if (ErrorState <= 0) TransferModuleVariableInfo();
}

}  // namespace zor
