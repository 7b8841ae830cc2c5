#include "equations/import_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "core/csv_field.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/names.h"
#include "equations/routine_params.h"
#include "equations/routines.h"
#include "equations/solution_state.h"
#include "equations/special_names.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

// ---- Array ranges ----

int RoundedConstantValue(const std::string& name) {
  double v = 0;
  if (!ConstantValueByName(name, v) || !std::isfinite(v) || std::fabs(v) > 32766) return 32766;
  return static_cast<int>(std::lround(v));
}

int ParseRangeBound(const std::string& text) {
  std::string t = Trim(text);
  auto fail = [] {
    SetError(kMsgArrayRangeSyntax);
    return 0;
  };
  if (t.empty()) return fail();
  if (NumberChars.find(t[0]) != std::string::npos) {
    double v = 0;
    if (!TryParseReal(t, v) || !std::isfinite(v) || std::fabs(v) > 2e9) return fail();
    return static_cast<int>(std::lround(v));
  }
  if (t.back() == '#') {
    int c = RoundedConstantValue(t);
    if (c != 32766) return c;
  }
  BlockRec& b = CurrentBlock();
  int k = VariableIndexByName(b, t);
  if (k <= 0) return 0;
  const VariableRec& v = b.Var(k);
  if (v.InUse < 0 && std::isfinite(v.Value) && std::fabs(v.Value) < 2e9) return static_cast<int>(std::lround(v.Value));
  return fail();
}

void ParseArrayRange(const std::string& text, int& dims, std::array<int, 3>& lo, std::array<int, 3>& hi) {
  dims = 0;
  std::string rest = text;
  while (!rest.empty() && ErrorState <= 0) {
    size_t dots = rest.find("..");
    size_t close = rest.find(']');
    size_t sep = rest.find(ListSeparator);
    if (dots == std::string::npos && dims == 0) {
      SetError(kMsgSyntax);
      return;
    }
    if (dots == std::string::npos && close == std::string::npos && sep == std::string::npos) return;
    size_t first = std::min(close, sep);
    int l, h;
    if (first < dots || dots == std::string::npos) {
      l = h = ParseRangeBound(rest.substr(0, first));
      rest = first == std::string::npos ? std::string() : rest.substr(first + 1);
    } else {
      l = ParseRangeBound(rest.substr(0, dots));
      std::string after = rest.substr(dots + 2);
      size_t end = std::min(after.find(']'), after.find(ListSeparator));
      h = ParseRangeBound(after.substr(0, end));
      rest = end == std::string::npos ? std::string() : after.substr(end + 1);
    }
    if (dims < 3) {
      lo[static_cast<size_t>(dims)] = l;
      hi[static_cast<size_t>(dims)] = h;
    }
    ++dims;
    if (!rest.empty() && Trim(rest).empty()) break;
  }
}

std::vector<std::string> ExpandArrayRange(const std::string& item, const std::string& suffix) {
  std::vector<std::string> out;
  size_t open = item.find('[');
  if (open == std::string::npos) {
    SetError(kMsgSyntax);
    return out;
  }
  std::string base = item.substr(0, std::min<size_t>(open, 30));
  int dims = 0;
  std::array<int, 3> lo{}, hi{};
  ParseArrayRange(item.substr(open + 1), dims, lo, hi);
  if (ErrorState > 0) return out;
  if (dims < 1 || dims > 3) {
    SetError(kMsgThreeDims);
    return out;
  }
  for (int d = 0; d < std::min(dims, 3); ++d)
    if (RefuseReversedRange(item, lo[static_cast<size_t>(d)], hi[static_cast<size_t>(d)])) return out;
  // A range of more than a million elements is certainly a mistake; it would
  // only exhaust memory.
  long long count = 1;
  for (int d = 0; d < dims; ++d) count *= std::max(0, hi[static_cast<size_t>(d)] - lo[static_cast<size_t>(d)] + 1);
  if (count > 1000000) {
    SetError(kMsgArrayRangeSyntax);
    return out;
  }
  const std::string s(1, ListSeparator);
  auto name = [&](const std::string& idx) { return (base + "[" + idx + "]").substr(0, 30) + suffix; };
  for (int i = lo[0]; i <= hi[0]; ++i) {
    if (dims == 1) {
      out.push_back(name(std::to_string(i)));
      continue;
    }
    for (int j = lo[1]; j <= hi[1]; ++j) {
      if (dims == 2) {
        out.push_back(name(std::to_string(i) + s + std::to_string(j)));
        continue;
      }
      for (int k = lo[2]; k <= hi[2]; ++k)
        out.push_back(name(std::to_string(i) + s + std::to_string(j) + s + std::to_string(k)));
    }
  }
  return out;
}

// ---- $IMPORT ----

namespace {

struct ImportState {
  std::vector<std::string> lines;  // lines still to read
  size_t next = 0;
  std::string line;                // values of the current line not yet taken
  bool lineUsed = true;
  std::string fileName;            // for messages ("Clipboard" for the clipboard)
  bool clipboard = false;
  bool textMode = false;
  bool fromMacro = false;
};

// Makes sure a line of values is at hand; false (error set) at the end.
bool NextValueLine(ImportState& st) {
  if (!st.lineUsed && !Trim(st.line).empty()) return true;
  if (st.next >= st.lines.size()) {
    if (st.clipboard && CompileOnly) {
      SetError(kMsgCancelled);
      return false;
    }
    SetPlaceholder(1, ShownBytes(st.fileName));
    SetError(kMsgEndOfData);
    return false;
  }
  st.line = st.lines[st.next++];
  st.lineUsed = false;
  if (!st.clipboard && Trim(st.line).empty()) {
    SetPlaceholder(1, ShownBytes(st.fileName));
    SetError(kMsgEndOfData);
    return false;
  }
  return true;
}

void ImportOneValue(ImportState& st, const std::string& name) {
  if (!NextValueLine(st)) return;
  std::string value;
  bool quotedText = false;  // value is the text inside double quotes
  if (st.textMode) {
    value = st.line;
    st.line.clear();
    st.lineUsed = true;
  } else if (std::string l = TrimLeft(st.line); !l.empty() && l[0] == '"') {
    // A text in double quotes, an inner quote doubled, as comma-separated
    // files hold it (the program's own $EXPORT among them).
    size_t i = 1;
    quotedText = true;
    for (; i < l.size(); ++i) {
      if (l[i] == '"') {
        if (i + 1 < l.size() && l[i + 1] == '"') {
          value += '"';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      value += l[i];
    }
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    if (i < l.size() && (l[i] == ListSeparator || std::string_view(",;:=").find(l[i]) != std::string_view::npos)) ++i;
    st.line = l.substr(i);
    if (Trim(st.line).empty()) st.lineUsed = true;
  } else {
    NextToken(st.line, value);
    if (Trim(st.line).empty()) st.lineUsed = true;
  }
  int k = FindOrAddVariable(name);
  if (k <= 0) return;
  BlockRec& b = CurrentBlock();
  RegisterVariableInUse(k, name);
  RemoveVariableReference(k);
  VariableRec& v = b.Var(k);
  v.InUse = -5;
  if (st.fromMacro && &b == &MainBlock()) v.InUse = -4;
  if (v.isStringVar) {
    v.Value = InternString(quotedText ? value : Unquote(Trim(value)));
  } else if (st.textMode) {
    SetError(kMsgImportTextNotString);
    return;
  } else {
    double x = 0;
    int pos = 0;
    ParseReal(value, x, pos);
    if (pos != 0) {
      if (!CompileOnly) {
        SetPlaceholder(1, std::to_string(pos));
        SetPlaceholder(2, ShownBytes(value));
        SetPlaceholder(3, ShownBytes(st.fileName));
        SetError(kMsgIllegalCharInString);
      }
      return;
    }
    // A number beyond the range of the values (1e999) is refused, not read
    // as an infinity.
    if (!std::isfinite(x)) {
      if (!CompileOnly) {
        SetPlaceholder(1, ShownBytes(value));
        SetPlaceholder(2, std::to_string(st.next));
        SetPlaceholder(3, ShownBytes(st.fileName));
        SetError(kMsgImportNumberOutOfRange);
      }
      return;
    }
    v.Value = x;
  }
  if (st.fromMacro && ErrorState <= 0 && &b == &MainBlock()) v.HoldValue = v.Value;
}

// The errors of single values are kept while the remaining values are read;
// the last one set stays.
void ImportNames(ImportState& st, const std::string& list) {
  std::string rest = list;
  int lastError = 0;
  while (!Trim(rest).empty()) {
    rest = TrimLeft(rest);
    size_t p = SeparatorPos(rest);
    std::string name = Trim(rest.substr(0, p));
    rest = p >= rest.size() ? std::string() : rest.substr(p + 1);
    if (name.empty()) continue;
    std::vector<std::string> names;
    if (name.find("..") != std::string::npos)
      names = ExpandArrayRange(name);
    else
      names.push_back(name);
    for (const std::string& n : names) {
      if (ErrorState > 0) break;
      ImportOneValue(st, n);
    }
    if (ErrorState > 0) {
      lastError = ErrorState;
      if (ErrorState == kMsgEndOfData || ErrorState == kMsgCancelled) break;  // nothing more to read
      ErrorState = 0;
    }
  }
  if (lastError != 0) ErrorState = lastError;
}

// A macro's IMPORT or EXPORT takes its file name from a string variable only
// while the variable's value stands, as a macro reads any string: a string
// of the equations without a solution of them as they now stand is refused.
bool RefusedUnstandingName(const VariableRec& v, const char* command) {
  if (ValueStands(v)) return false;
  StoredMessageText = NoSolutionMessage(command, v.Name + " has no solved value");
  SetError(kMsgStoredText);
  return true;
}

}  // namespace

void ExecuteImport(const std::string& args, bool fromMacro, bool textMode) {
  std::string a = TrimLeft(args);
  size_t p = SeparatorPos(a);
  std::string source = Trim(a.substr(0, p));
  std::string list = p >= a.size() ? std::string() : Trim(a.substr(p + 1));
  ImportState st;
  st.textMode = textMode;
  st.fromMacro = fromMacro;
  std::string fileName;
  if (source.size() >= 2 && source.front() == '\'' && source.back() == '\'') {
    fileName = source.substr(1, source.size() - 2);
  } else if (!source.empty() && source.back() == '$') {
    int k = VariableIndexByName(CurrentBlock(), source);
    if (k <= 0) {
      SetPlaceholder(1, source);
      SetPlaceholder(2, "$Import");
      SetError(kMsgInvalidFileName);
      return;
    }
    if (fromMacro && RefusedUnstandingName(CurrentBlock().Var(k), "IMPORT")) return;
    fileName = StringByIndex(static_cast<int>(std::lround(CurrentBlock().Var(k).Value)));
  } else {
    fileName = source;
  }
  if (UpperCase(fileName) == "CLIPBOARD") {
    std::string text = Clipboard().GetText();
    if (text.empty()) {
      if (!CompileOnly) SetError(kMsgClipboardEmpty);
      return;
    }
    st.clipboard = true;
    st.fileName = "Clipboard";
    st.lines = SplitLinesAtCrOrLf(text);
  } else {
    std::optional<std::string> path = LocateFile(fileName);
    if (!path || !IsRegularFile(*path)) {
      SetPlaceholder(1, ShownBytes(fileName));
      SetError(kMsgFileNotFound);
      return;
    }
    st.fileName = fileName;
    std::string data;
    if (!ReadWholeFile(*path, data, std::size_t{256} << 20)) {
      SetPlaceholder(1, "5");
      SetPlaceholder(2, ShownBytes(fileName));
      SetError(kMsgUnexpectedReadError);
      return;
    }
    // A UTF-8 byte-order mark marks the file; it is no part of the first value.
    if (StartsWith(data, "\xEF\xBB\xBF")) data.erase(0, 3);
    st.lines = SplitLinesAtCrOrLf(data);
    if (StartsWith(UpperCase(list), "/SKIPLINE")) {
      size_t q = SeparatorPos(list);
      std::string w = UpperCase(list.substr(0, q));
      list = q >= list.size() ? std::string() : Trim(list.substr(q + 1));
      size_t eq = w.find('=');
      std::optional<int32_t> n;
      if (eq != std::string::npos && eq == 9) n = GroupedStrToInt(w.substr(eq + 1));
      if (!n) {
        SetPlaceholder(1, "$IMPORT");
        SetError(kMsgDirectiveSyntax);
        return;
      }
      if (*n > 0) st.next = std::min<size_t>(st.lines.size(), static_cast<size_t>(*n));
    }
  }
  ImportNames(st, list);
}

// ---- $EXPORT ----

TableRunRange& ExportTableRuns() {
  static TableRunRange r;
  return r;
}

namespace {

constexpr size_t kClipboardLimit = 64998;

struct ExportOptions {
  bool F = false, C = false, Q = false, L = false, N = false, A = false;
};

// Where opt stands in text outside quoted names ('...'): a file name such as
// 'sub/Data.csv' holds no option. npos when it is not there.
size_t FindOutsideQuotes(const std::string& text, const std::string& opt) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    else if (!quoted && text.compare(i, opt.size(), opt) == 0) return i;
  }
  return std::string::npos;
}

// Removes a two-character option word from text; answers whether it was there.
bool TakeOption(std::string& text, const char* opt) {
  const size_t p = FindOutsideQuotes(text, opt);
  if (p == std::string::npos) return false;
  text.erase(p, 2);
  return true;
}

struct ExportTarget {
  std::string out;
  bool clipboard = false;
  bool csv = false;
  bool lineStart = true;
  char Separator() const { return csv ? ListSeparator : '\t'; }
  void Put(const std::string& s) {
    if (clipboard) {
      size_t room = out.size() < kClipboardLimit ? kClipboardLimit - out.size() : 0;
      out += s.substr(0, room);
    } else {
      out += s;
    }
  }
  void Item(const std::string& s) {
    if (!lineStart) Put(std::string(1, Separator()));
    Put(s);
    lineStart = false;
  }
  void LineEnd() {
    if (!clipboard) Put("\n");
    lineStart = true;
  }
};

struct Looked {
  bool found = false;
  bool inUse = false;
  bool isString = false;
  double value = 0;
  DecForm display;
  std::string units;
  std::string name;
  bool routine = false;  // a parameter or local of a user function or procedure
  // No solution of the equations as they stand gave the value (a guess, the
  // not-set marker, a failed Solve's last iteration) and nothing outside
  // them set it.
  bool unsolved = false;
};

// A parameter or local of routine slot routineNo; a $COMMON parameter reads
// the Main variable it stands for.
Looked LookUpRoutineParameter(int routineNo, const std::string& name) {
  Looked r;
  const FuncProcRec* fp = Routine(routineNo);
  if (fp == nullptr) return r;
  bool found = false;
  const int32_t k = FindRoutineParameter(fp->ParIndex, name, found);
  if (!found) return r;
  const ParRec* par = nullptr;
  double value = kRoutineValueNotSet;
  if (k >= 0) {
    if (static_cast<size_t>(k) >= fp->Pars.size()) return r;
    par = &fp->Pars[k];
    value = par->Value;
  } else {
    for (const ParRec& c : fp->CommonPars)
      if (c.ParVarNo == k) par = &c;
    if (par == nullptr) return r;
    BlockRec& m = MainBlock();
    if (-k > m.NVars()) return r;
    value = m.Var(-k).Value;
  }
  r.found = true;
  r.inUse = true;
  r.routine = true;
  r.isString = par->IsStringVar || (!name.empty() && name.back() == '$') || name.find("$[") != std::string::npos;
  r.value = value;
  r.display = r.isString ? DecForm{DecStyle::StrVar, par->DisplayF.Digits} : par->DisplayF;
  r.units = par->Units;
  r.name = par->Name;
  return r;
}

Looked LookUp(int origin, const std::string& name) {
  Looked r;
  if (origin < 0) return LookUpRoutineParameter(-origin, name);
  BlockRec* b = nullptr;
  for (auto& bp : Blocks().blocks)
    if (bp && bp->Tag == origin) b = bp.get();
  if (b == nullptr) b = &MainBlock();
  int k = VariableIndexByName(*b, name);
  if (k <= 0) return r;
  const VariableRec& v = b->Var(k);
  r.found = true;
  r.inUse = v.InUse != 0;
  r.unsolved = !ValueStands(v);
  r.isString = v.isStringVar;
  r.value = v.Value;
  r.display = v.DisplayF;
  r.units = v.Units;
  r.name = v.Name;
  return r;
}

struct ItemFlags {
  bool Q = false, U = false, D = false, N = false;
};

void WriteItem(ExportTarget& t, int origin, const std::string& rawItem, const ItemFlags& f) {
  std::string item = Trim(rawItem);
  std::string suffix;
  size_t colon = item.find(':');
  if (colon != std::string::npos) {
    suffix = item.substr(colon + 1);
    item = item.substr(0, colon);
  }
  Looked v = LookUp(origin, item);
  std::string text;
  bool encoded = false;  // already a field of a comma-separated file
  if (v.routine) {
    // Routine values: strings bare, numbers in the automatic style with
    // 4 significant digits; the format suffix does not apply.
    if (v.isString) {
      text = StringByIndex(static_cast<int>(std::lround(v.value)));
    } else {
      const int held = AutoSignificantDigits;
      AutoSignificantDigits = 4;
      text = FormatNumberUngrouped(v.value, DecForm{DecStyle::Auto, 4});
      AutoSignificantDigits = held;
    }
    if (f.U) {
      std::string u = ResolveUnitString(v.units, 0, true);
      if (!u.empty()) text += " [" + u + "]";
    }
  } else if (v.found && v.inUse) {
    DecForm fmt{DecStyle::FloatDecimal, 8};
    if (suffix.size() >= 1) {
      const int d = FormatDigitsOr(std::string_view(suffix).substr(1), -1);
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
      if (c == 'A') fmt = v.display;
      if (c == 'F') fmt = DecForm{DecStyle::FixedDecimal, static_cast<int16_t>(d < 0 ? 8 : d)};
      if (c == 'E') fmt = DecForm{DecStyle::FloatDecimal, static_cast<int16_t>(d < 0 ? 8 : d)};
    }
    std::string unitText;
    if (f.U) {
      std::string u = ResolveUnitString(v.units, 0, true);
      if (!u.empty()) unitText = " [" + u + "]";
    }
    if (v.isString) {
      text = StringByIndex(static_cast<int>(std::lround(v.value)));
      // In a comma-separated file a text goes in double quotes, as every
      // reader of such files expects, and its units with it in the one field
      // (quoted once); elsewhere in the program's single ones.
      if (t.csv) {
        text = f.Q ? CsvField(text + unitText, ListSeparator) : CsvQuoted(text + unitText);
        encoded = true;
      } else {
        text = (f.Q ? text : "'" + text + "'") + unitText;
      }
    } else {
      text = (f.D ? FormatNumber(v.value, v.display) : FormatNumberUngrouped(v.value, fmt)) + unitText;
    }
  } else if (v.found) {
    text = v.name;
  } else {
    text = rawItem;
    if (f.Q) text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    text = Trim(text);
  }
  t.Item(t.csv && !encoded ? CsvField(text, ListSeparator) : text);
  if (f.N) t.LineEnd();
}

// The items of a list, ranges expanded; errors of single items are kept.
std::vector<std::string> ExpandItems(std::string list, int& lastError) {
  std::vector<std::string> items;
  while (!Trim(list).empty()) {
    list = TrimLeft(list);
    size_t p = SeparatorPos(list);
    std::string item = list.substr(0, p);
    list = p >= list.size() ? std::string() : list.substr(p + 1);
    if (Trim(item).empty()) continue;
    if (item.find("..") != std::string::npos) {
      std::string suffix;
      size_t close = item.rfind(']');
      size_t colon = close == std::string::npos ? std::string::npos : item.find(':', close);
      if (colon != std::string::npos) {
        suffix = item.substr(colon);
        item = item.substr(0, colon);
      }
      const int held = ErrorState;
      ErrorState = 0;
      std::vector<std::string> el = ExpandArrayRange(item, suffix);
      if (ErrorState > 0) lastError = ErrorState;
      ErrorState = held;
      items.insert(items.end(), el.begin(), el.end());
    } else {
      items.push_back(item);
    }
  }
  return items;
}

void WriteHeader(ExportTarget& t, int origin, const std::vector<std::string>& items, int& lastError) {
  std::vector<std::string> lines;
  for (const std::string& raw : items) {
    std::string item = Trim(raw);
    size_t colon = item.find(':');
    if (colon != std::string::npos) item = item.substr(0, colon);
    Looked v = LookUp(origin, item);
    if (!v.found) {
      SetPlaceholder(1, item);
      SetPlaceholder(2, "$EXPORT");
      lastError = 564;
      continue;
    }
    char code = v.isString                                    ? 'S'
                : v.display.Style == DecStyle::FloatDecimal ? 'E'
                : v.display.Style == DecStyle::FixedDecimal ? 'F'
                                                            : 'A';
    std::string line = std::string(1, code) + std::to_string(v.display.Digits).substr(0, 1) + " " + v.name;
    std::string u = ResolveUnitString(v.units, 0, true);
    if (!u.empty()) line += " [" + u + "]";
    lines.push_back(line);
  }
  if (lines.empty()) return;
  t.Put("-1 -" + std::to_string(lines.size()) + "\n");
  for (const std::string& l : lines) t.Put(l + "\n");
}

}  // namespace

void ExecuteExport(int run, const std::vector<std::string>& entries, const std::vector<TextPlace>* places) {
  ItemFlags sticky;  // /H, /U and /D stay for the following entries
  bool noHeader = false;
  int lastError = 0;
  TableRunRange& runs = ExportTableRuns();
  // The first run of a table that exports starts the files, whichever run
  // it is and whichever way the runs go.
  const bool firstOfRuns = run > 0 && !runs.Exported;
  if (run > 0) runs.Exported = true;
  for (size_t index = 0; index < entries.size(); ++index) {
    const std::string& entry = entries[index];
    // An entry that fails is shown at its line, whichever way it leaves.
    struct PlaceOnLeaving {
      const std::vector<TextPlace>* places;
      size_t index;
      ~PlaceOnLeaving() { PlacePendingError(places, index); }
    } placeOnLeaving{places, index};
    int origin = 0;
    std::string text = entry;
    size_t mark = entry.find('\x01');
    if (mark != std::string::npos) {
      origin = GroupedStrToInt(entry.substr(0, mark)).value_or(0);
      text = entry.substr(mark + 1);
    }
    ExportOptions o;
    o.F = TakeOption(text, "/F");
    o.C = TakeOption(text, "/C");
    o.Q = TakeOption(text, "/Q");
    if (TakeOption(text, "/L")) o.L = true;
    if (TakeOption(text, "/N")) {
      o.N = true;
      o.L = false;
    }
    if (TakeOption(text, "/H")) {
      noHeader = true;
      o.L = false;
    }
    if (TakeOption(text, "/U")) sticky.U = true;
    if (TakeOption(text, "/D")) sticky.D = true;
    text = TrimLeft(text);
    if (StartsWith(text, "/A")) {
      o.A = true;
      size_t p = SeparatorPos(text);
      text = p >= text.size() ? std::string() : text.substr(p + 1);
    }
    if (o.F && run > 0 && run != runs.LastRun) break;
    // File name.
    text = Trim(text);
    std::string name, list;
    if (!text.empty() && text[0] == '\'') {
      size_t q = text.find('\'', 1);
      if (q == std::string::npos) {
        SetError(kMsgMissingQuoteMark);
        return;
      }
      name = text.substr(1, q - 1);
      list = Trim(text.substr(q + 1));
    } else {
      size_t p = SeparatorPos(text);
      std::string word = text.substr(0, p);
      list = p >= text.size() ? std::string() : Trim(text.substr(p + 1));
      int k = word.empty() || word.back() != '$' ? 0 : VariableIndexByName(MainBlock(), word);
      if (k <= 0 || !MainBlock().Var(k).isStringVar) {
        SetPlaceholder(1, word);
        SetPlaceholder(2, "$Export");
        SetError(kMsgInvalidFileName);
        return;
      }
      if (run == -1 && RefusedUnstandingName(MainBlock().Var(k), "EXPORT")) return;
      name = StringByIndex(static_cast<int>(std::lround(MainBlock().Var(k).Value)));
    }
    ExportTarget t;
    t.clipboard = UpperCase(name) == "CLIPBOARD";
    std::string ext = UpperCase(FileExtension(name));
    t.csv = !t.clipboard && ext == ".CSV";
    const bool firstRun = o.F || run <= 0 || firstOfRuns;
    std::string path;
    bool exists = t.clipboard;
    if (!t.clipboard) {
      // A name to write is the file in the working folder (or the path it
      // gives), never one of the same name found in a search folder. The path
      // judged is the one read back and written.
      const std::optional<std::string> target = DocumentWriteTarget(name, OpenDocumentPathOfNames());
      if (!target) return;
      path = *target;
      exists = IsRegularFile(path);
    }
    const bool append = (!firstRun || o.A) && exists;
    bool appendToFile = false;
    size_t kept = 0;
    if (append) {
      if (t.clipboard) {
        if (!o.C) {
          std::string held = Clipboard().GetText();
          if (held.size() > 65000) {
            Alert(LoadMessage(kMsgNoMemory), kAlertError, true);
            return;
          }
          if (!held.empty()) t.out = held + "\r\n";
        }
      } else if (!o.C) {
        // Read for where the last line ends only; what cannot be read is
        // refused by the append itself, which never changes the old bytes.
        if (!ReadWholeFile(path, t.out, std::size_t{256} << 20)) t.out.clear();
        kept = t.out.size();
        appendToFile = true;
        // An earlier /L output continues on its line.
        t.lineStart = t.out.empty() || t.out.back() == '\n' || t.out.back() == '\t' || t.out.back() == ' ' ||
                      t.out.back() == ListSeparator;
      }
    }
    std::string items = list;
    if (DecimalSeparator == ',') {
      size_t c = items.find(',');
      if (c != std::string::npos && c > 0 && !std::isdigit(static_cast<unsigned char>(items[c - 1])) &&
          items[c - 1] != ' ') {
        SetPlaceholder(1, std::string(1, ListSeparator));
        SetError(kMsgItemSeparator);
        return;
      }
    }
    ReplaceAllAnsi(" : ", ":", items);
    ReplaceAllAnsi(": ", ":", items);
    ReplaceAllAnsi(" :", ":", items);
    std::vector<std::string> expanded = ExpandItems(items, lastError);
    // A macro's EXPORT names what it writes: a name that is no variable in
    // use is a mistake, not a text to write (quoted texts and numbers
    // are written as they stand).
    if (run == -1) {
      for (const std::string& raw : expanded) {
        std::string item = Trim(raw);
        item = item.substr(0, item.find(':'));
        const unsigned char c0 = item.empty() ? '\'' : static_cast<unsigned char>(item[0]);
        if (c0 == '\'' || std::isdigit(c0) || c0 == '.' || c0 == '-' || c0 == '+') continue;
        const Looked v = LookUp(origin, item);
        // (A variable the equations have not been compiled for since the
        // document was read is no result either.)
        if (v.found && v.unsolved && (v.inUse || !SolutionAvailable())) {
          // Without a solution an unknown holds a guess, the not-set marker
          // or a failed Solve's last iteration: none is written as a result.
          StoredMessageText = NoSolutionMessage("EXPORT", v.name + " has no solved value to write");
          SetError(kMsgStoredText);
          return;
        }
        if (v.found && v.inUse) continue;
        SetPlaceholder(1, item);
        SetPlaceholder(2, "EXPORT");
        SetError(kMsgDirectiveVarNotFound);
        return;
      }
    }
    if (!t.clipboard && !append && ext == ".TXT" && !noHeader) WriteHeader(t, origin, expanded, lastError);
    ItemFlags f = sticky;
    f.Q = o.Q;
    f.N = o.N;
    for (const std::string& item : expanded) WriteItem(t, origin, item, f);
    // End of the directive.
    if (t.clipboard) {
      Clipboard().SetText(t.out);
    } else {
      if (o.L)
        t.Put(std::string(1, t.csv ? ListSeparator : ext == ".TAB" ? '\t' : ' '));
      else if (!t.lineStart)
        t.LineEnd();
      std::string why;
      bool written = false;
      if (appendToFile) {
        AppendOptions how;
        how.FollowLink = false;
        how.OnNewLine = false;
        written = AppendToFile(path, std::string_view(t.out).substr(kept), &why, how);
      } else {
        AtomicWriteOptions replace;
        replace.FollowLink = false;
        written = WriteFileAtomic(path, t.out, &why, replace);
      }
      if (!written) {
        ReportWriteFailure(name, why);
        return;
      }
    }
  }
  if (lastError != 0 && ErrorState == 0) ErrorState = lastError;
}

}  // namespace zor
