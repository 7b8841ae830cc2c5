/*
 * Holds the table of named constants and moves it between its forms: tab-separated text, fixed
 * binary records in a program file, and entries that equations look up. LoadConstantsFile fills
 * the shared list from one of the two sources, and GetConstantValue turns an entry into a number
 * and units for the unit settings in effect. DefineConstant changes the list for a document, first
 * noting the previous entry so that EndDocumentConstants can put it back. InstallConstants
 * connects look-up and change to the directive service and the equation compiler.
 * SetStoredConstantsSource has to run before LoadConstantsFile for the binary form to be used.
 */
#include "documents/constants_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "documents/doc_io.h"
#include "equations/compiler.h"
#include "equations/constants.h"
#include "equations/services.h"
#include "units/unitexpr.h"

namespace zor {

bool ConstantsCommandEnabled = false;

namespace {

bool IsStringName(const std::string& n) { return n.size() >= 2 && n.compare(n.size() - 2, 2, "#$") == 0; }
// "R#" and "Gas#$" pass; an empty name or one without the ending is refused. A string name ends in
// "$", which is what later code tests to tell the two kinds apart.
bool IsConstantName(const std::string& n) { return (!n.empty() && n.back() == '#') || IsStringName(n); }

std::string Cut30(const std::string& s) { return CutToChars(s, 30); }

// Takes off one outer pair, so " [kJ/kg] " becomes "kJ/kg". Blanks inside the brackets stay,
// because trimming comes first.
std::string StripBrackets(std::string s) {
  s = TrimBlanksTabs(s);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

// Does not trim, so the quotes must be the very first and last characters. A lone quote mark stays
// as it is, since two characters are required.
std::string StripQuotesText(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

// The English value from the SI value ("?" in the file): exponential, 6 digits.
bool ConvertedEnglish(ConstantRec& r) {
  double f = 1;
  // The conversion is only a trial. The error code pending at entry is put back afterwards,
  // whether the trial succeeds or fails, so the caller sees failure through the result alone.
  const int pending = ErrorState;
  ClearError();
  bool ok = TryConversionFactor(r.Units[0], r.Units[1], f);
  ClearError();
  ErrorState = pending;
  if (!ok) return false;
  // The value keeps its full precision and only the text is rounded. An SI value of 2 with a
  // factor of 0.5 gives 1 and the text "1.000000E+00", or "1,000000E+00" where the comma is the
  // decimal separator.
  r.Value[1] = r.Value[0] * f;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6E", r.Value[1]);
  std::string t = buf;
  if (DecimalSeparator == ',') std::replace(t.begin(), t.end(), '.', ',');
  r.TextV[1] = Cut30(t);
  return true;
}

void FormatError(const std::string& line) {
  SetPlaceholder(1, line);
  Alert(LoadMessage(kMsgConstantsFileFormat), kAlertWarningOkCancel, true);
}

std::string StoredConstantsFile;
int64_t StoredConstantsOffset = 0;

// The open document's changes: each name it defined, with the entry it had
// before the first change (none: the name was new).
std::vector<std::pair<std::string, std::optional<ConstantRec>>> g_documentChanges;

// Must run before the table entry is touched, as it copies the entry found there. A name already
// noted is left alone, so a second change by the same document cannot replace the user's entry
// with the document's first one.
void NoteDocumentChange(const std::string& uc) {
  for (const auto& c : g_documentChanges)
    if (c.first == uc) return;
  std::optional<ConstantRec> before;
  for (const ConstantRec& r : ConstantList())
    if (UpperCase(r.Name) == uc) before = r;
  g_documentChanges.emplace_back(uc, std::move(before));
}

// The table stored in a distributable program's file.
bool LoadStoredConstants() {
  // The table is emptied before the file is opened, so a failure below leaves no constants and a
  // disabled command rather than the previous table.
  ConstantList().clear();
  g_documentChanges.clear();
  ConstantsCommandEnabled = false;
  std::ifstream in(StoredConstantsFile, std::ios::binary);
  if (!in) {
    ErrorBeep();
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || StoredConstantsOffset <= 0 || StoredConstantsOffset >= size) {
    ErrorBeep();
    return false;
  }
  // At most the count and 32767 records.
  const std::streamoff want =
      std::min<std::streamoff>(size - StoredConstantsOffset, 2 + std::streamoff{32767} * kStoredConstantSize);
  // The block's own length is not known here, so everything after the offset is taken, up to
  // 14,155,346 bytes. Bytes beyond the counted records do no harm, because ReadStoredConstants
  // asks for at least enough, not for an exact size.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(want));
  in.seekg(StoredConstantsOffset);
  in.read(reinterpret_cast<char*>(bytes.data()), want);
  ByteReader r(bytes);
  std::vector<ConstantRec> list;
  if (!in || !ReadStoredConstants(r, list)) {
    ErrorBeep();
    return false;
  }
  ConstantList() = std::move(list);
  ConstantsCommandEnabled = true;
  return true;
}

}  // namespace

// The order and widths must match ReadStoredConstants. With a length byte in front of each string
// the record is 31 + 256 + 31 + 31 + 10 + 10 + 31 + 31 + 1 = 432 bytes, which is
// kStoredConstantSize.
void WriteStoredConstant(ByteWriter& w, const ConstantRec& c) {
  w.ShortString(c.Name, 30);
  w.ShortString(c.Description, 255);
  w.ShortString(c.TextV[0], 30);
  w.ShortString(c.TextV[1], 30);
  w.Extended(c.Value[0]);
  w.Extended(c.Value[1]);
  w.ShortString(c.Units[0], 30);
  w.ShortString(c.Units[1], 30);
  w.Bool(c.Changed);
}

bool ReadStoredConstants(ByteReader& r, std::vector<ConstantRec>& out) {
  const int16_t n = r.I16();
  // The size is checked before any memory is reserved: a count of 2 needs 864 bytes left. The sign
  // test comes before the cast, which would turn a negative count into a huge one.
  if (!r.ok() || n < 0 || r.remaining() < static_cast<std::size_t>(n) * kStoredConstantSize) return false;
  std::vector<ConstantRec> list;
  list.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ConstantRec c;
    c.Name = r.ShortString(30);
    c.Description = r.ShortString(255);
    c.TextV[0] = r.ShortString(30);
    c.TextV[1] = r.ShortString(30);
    c.Value[0] = r.Extended();
    c.Value[1] = r.Extended();
    c.Units[0] = r.ShortString(30);
    c.Units[1] = r.ShortString(30);
    c.Changed = r.Bool();
    if (!r.ok()) return false;
    // An index is valid only in the string table of the running program, so the stored numbers are
    // replaced by the index of the text.
    if (IsStringName(c.Name)) c.Value[0] = c.Value[1] = InternString(c.TextV[0]);
    list.push_back(std::move(c));
  }
  out = std::move(list);
  return true;
}

// Only notes the place; the reading happens when LoadConstantsFile is next called.
void SetStoredConstantsSource(const std::string& programFile, int64_t offset) {
  StoredConstantsFile = programFile;
  StoredConstantsOffset = offset;
}

bool LoadConstantsFile(const std::string& folder) {
  if (DistributableMode && StoredConstantsOffset > 0) return LoadStoredConstants();
  auto found = ResolvePath(JoinPath(folder, kConstantsFileName));
  ConstantList().clear();
  // The notes describe the table just emptied. If they stayed, EndDocumentConstants would put old
  // entries into the new table.
  g_documentChanges.clear();
  ConstantsCommandEnabled = false;
  std::string data;
  if (!found || !IsRegularFile(*found)) return false;
  if (!ReadWholeFile(*found, data, std::size_t{64} << 20)) {
    ReportIOError(IOResultFromErrno(errno));
    return false;
  }
  if (!IsValidUtf8(data)) data = Cp1252ToUtf8(data);
  // Set before parsing, so a bad line further down still leaves the command enabled with the
  // entries read so far, in file order because the sort is not reached.
  ConstantsCommandEnabled = true;
  auto& list = ConstantList();
  size_t pos = 0;
  while (pos < data.size()) {
    size_t eol = data.find_first_of("\r\n", pos);
    std::string line = data.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? data.size() : eol + 1;
    // A CR followed by LF is one line end. A single CR or a single LF also ends a line.
    if (eol != std::string::npos && data[eol] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
    if (line.rfind("//", 0) == 0) continue;
    if (TrimBlanksTabs(line).empty()) continue;
    const std::string whole = line;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return FormatError(whole), false;
    // The blank-line test above guarantees a character other than a space, so the start position
    // is valid. The tab is searched again because its position moves with the removed blanks.
    line = line.substr(line.find_first_not_of(' '));
    tab = line.find('\t');
    std::string name = TrimRightBlanksTabs(line.substr(0, tab));
    if (!IsConstantName(name)) {
      SetPlaceholder(1, name);
      Alert(LoadMessage(kMsgConstantNameForm), kAlertWarningOkCancel, true);
      return false;
    }
    ConstantRec r;
    r.Name = Cut30(name);
    std::string rest = line.substr(tab + 1);
    size_t t2 = rest.find('\t');
    if (t2 == std::string::npos) return FormatError(whole), false;
    r.Description = TrimRightBlanksTabs(TrimBlanksTabs(rest.substr(0, t2)));
    rest = rest.substr(t2 + 1);
    // Ensures that the value field ends at a tab for both kinds of constant, which is why the
    // result of the first field() call below is not tested.
    if (rest.find('\t') == std::string::npos) return FormatError(whole), false;
    // A string constant takes just the one text: both values get its index, and whatever follows
    // the tab is ignored.
    if (IsStringName(name)) {
      r.TextV[0] = Cut30(TrimBlanksTabs(rest.substr(0, rest.find('\t'))));
      const double idx = InternString(r.TextV[0]);
      r.Value = {idx, idx};
    } else {
      // Cuts the next field off the front of rest. Without a tab it either fails or, for a field
      // that may be the last, takes what is left and empties rest.
      auto field = [&](std::string& out, bool mustEndAtTab) {
        size_t t = rest.find('\t');
        if (t == std::string::npos && mustEndAtTab) return false;
        out = TrimRightBlanksTabs(TrimBlanksTabs(rest.substr(0, t)));
        rest = t == std::string::npos ? std::string() : rest.substr(t + 1);
        return true;
      };
      std::string si, siUnits, eng;
      field(si, true);
      r.TextV[0] = Cut30(LocalizeDecimalPoint(si));
      bool ok = false;
      r.Value[0] = ParseRealOrInf(r.TextV[0], ok);
      if (!ok) return FormatError(whole), false;
      if (!field(siUnits, true)) return FormatError(whole), false;
      r.Units[0] = Cut30(siUnits);
      field(eng, false);
      // Has to be set before ConvertedEnglish, which converts from Units[0] to Units[1]. A line
      // "g#, Gravity, 9.81, m/s^2, ?, ft/s^2" with tabs for the commas gets its English value that
      // way.
      r.Units[1] = Cut30(TrimRightBlanksTabs(TrimBlanksTabs(rest)));
      if (!eng.empty() && eng[0] == '?') {
        if (!ConvertedEnglish(r)) return FormatError(whole), false;
      } else {
        r.TextV[1] = Cut30(LocalizeDecimalPoint(eng));
        r.Value[1] = ParseRealOrInf(r.TextV[1], ok);
        if (!ok) return FormatError(whole), false;
      }
    }
    list.push_back(std::move(r));
  }
  // Ordered by description regardless of case; entries with equal descriptions keep their file
  // order.
  std::stable_sort(list.begin(), list.end(),
                   [](const ConstantRec& a, const ConstantRec& b) { return UpperCase(a.Description) < UpperCase(b.Description); });
  return true;
}

// Writes the texts and not the numbers, so the digits the user typed come back unchanged.
bool StoreConstantsFile(const std::string& folder) {
  std::string t = std::string(kConstantsHeaderLine) + "\r\n";
  for (const ConstantRec& r : ConstantList())
    t += r.Name + "\t" + r.Description + "\t" + r.TextV[0] + "\t" + r.Units[0] + "\t" + r.TextV[1] + "\t" +
         r.Units[1] + "\r\n";
  // 8-bit text as ever, or UTF-8 when the 8-bit set lacks a letter of it:
  // the reader takes either.
  const std::string s = CharactersOutsideCp1252(t).empty() ? Utf8ToCp1252(t) : t;
  std::string err;
  if (!WriteFileReplacing(ResolveForWrite(JoinPath(folder, kConstantsFileName)),
                          std::vector<uint8_t>(s.begin(), s.end()), err)) {
    ReportIOError(kIOWriteFailed);
    return false;
  }
  return true;
}

double GetConstantValue(const ConstantRec& rec, std::string& units) {
  // For a string constant the value is an index into the string table, so no unit conversion may
  // touch it.
  if (!rec.Name.empty() && rec.Name.back() == '$') {
    units.clear();
    return rec.Value[0];
  }
  const UnitInfoRec& u = UnitInfo();
  const size_t k = u.Units == UnitType::SI ? 0 : 1;
  units = rec.Units[k];
  double v = rec.Value[k];
  if (units == "-") units.clear();
  if (u.Units == UnitType::Eng) {
    // 14.696 psia becomes about 1 atm.
    if (units == "psia" && u.PUnits == PUnitType::baratm) {
      v *= 0.068046;
      units = "atm";
    }
  } else {
    // Matches the whole units text, so compound units containing kPa stay as they are. 101.325 kPa
    // becomes 101325 Pa, 1.01325 bar or 0.101325 MPa.
    if (units == "kPa") {
      switch (u.PUnits) {
        case PUnitType::Pa: v *= 1000; units = "Pa"; break;
        case PUnitType::baratm: v *= 0.01; units = "bar"; break;
        case PUnitType::MPa: v *= 0.001; units = "MPa"; break;
        case PUnitType::kP: break;
      }
    }
    // Works on units that begin with the energy: 8314 J/kmol-K becomes 8.314 kJ/kmol-K, and the
    // other branch reverses it.
    if (u.EUnits == EnergyType::kJoule && (units.rfind("J-", 0) == 0 || units.rfind("J/", 0) == 0)) {
      units = "k" + units;
      v *= 0.001;
    } else if (u.EUnits == EnergyType::Joule && (units.rfind("kJ-", 0) == 0 || units.rfind("kJ/", 0) == 0)) {
      units.erase(0, 1);
      v *= 1000;
    }
  }
  return v;
}

double ConstantValueByName(const std::string& name, std::string& units, bool& found) {
  const std::string uc = UpperCase(Cut30(name));
  for (const ConstantRec& r : ConstantList())
    if (UpperCase(r.Name) == uc) {
      found = true;
      return GetConstantValue(r, units);
    }
  found = false;
  units.clear();
  return kNotSet;
}

void DefineConstant(const std::string& name, const std::string& description, const std::string& siText,
                    const std::string& siUnits, const std::string& engText, const std::string& engUnits) {
  const std::string n = Cut30(name);
  if (!IsConstantName(n)) {
    SetError(kMsgConstantNameForm);
    return;
  }
  ConstantRec r;
  r.Name = n;
  r.Description = description;
  r.TextV = {Cut30(siText), Cut30(engText)};
  r.Units = {Cut30(StripBrackets(siUnits)), Cut30(StripBrackets(engUnits))};
  if (IsStringName(n)) {
    const double idx = InternString(StripQuotesText(siText));
    r.Value = {idx, idx};
  } else {
    for (size_t i = 0; i < 2; ++i) {
      bool ok = false;
      r.Value[i] = ParseRealOrInf(r.TextV[i], ok);
      if (!ok) {
        SetPlaceholder(1, r.TextV[i]);
        SetError(kMsgEvaluationFailed);
        return;
      }
    }
  }
  const std::string uc = UpperCase(n);
  // Reached once name and values have been accepted, so a refused definition leaves both table and
  // notes untouched. It must precede the assignment below, which overwrites the old entry.
  NoteDocumentChange(uc);
  for (ConstantRec& old : ConstantList()) {
    if (UpperCase(old.Name) != uc) continue;
    std::string u1, u2;
    // Both values are taken in the unit system in effect, so changing just the other system's
    // value raises no warning.
    const double before = GetConstantValue(old, u1);
    old = r;
    const double after = GetConstantValue(old, u2);
    if (before != after) {
      // Equations compiled with the old value must not be taken over.
      ForceFullRecompile = true;
      SetPlaceholder(1, n);
      Warnings().AddWarning(LoadMessage(kMsgConstantChanged));
    }
    return;
  }
  ConstantList().push_back(std::move(r));
}

void EndDocumentConstants() {
  if (g_documentChanges.empty()) return;
  // Equations compiled with the document's values must not be taken over.
  ForceFullRecompile = true;
  auto& list = ConstantList();
  for (auto c = g_documentChanges.rbegin(); c != g_documentChanges.rend(); ++c) {
    // Searched anew for each name, because erasing or appending invalidates earlier iterators.
    auto at = std::find_if(list.begin(), list.end(), [&](const ConstantRec& r) { return UpperCase(r.Name) == c->first; });
    if (!c->second) {
      if (at != list.end()) list.erase(at);
    } else if (at != list.end()) {
      *at = *c->second;
    } else {
      // The entry existed before the document changed it but has since left the table, so it is
      // added again.
      list.push_back(*c->second);
    }
  }
  g_documentChanges.clear();
}

namespace {
// The document's constant list as the directives see it.
class DocumentConstants final : public ConstantsService {
 public:
  bool ValueByName(const std::string& name, double& value) override {
    bool found = false;
    std::string units;
    value = ConstantValueByName(name, units, found);
    return found;
  }
  void Change(const std::string& name, const std::string& description, const std::string& v1, const std::string& u1,
              const std::string& v2, const std::string& u2) override {
    DefineConstant(name, description, v1, u1, v2, u2);
  }
};
DocumentConstants g_documentConstants;

bool CompileNamedConstant(std::string& /*text*/, int& pos, const std::string& uc) {
  if (!IsConstantName(uc)) return false;
  bool found = false;
  std::string units;
  const double v = ConstantValueByName(uc, units, found);
  if (!found) return false;
  if (uc.back() == '$') EmitStringConstant(static_cast<int>(v));
  else EmitConstant(units, v);
  // Advances by one less than the name's length: from the first character of a two-character name,
  // pos ends on its second.
  pos += static_cast<int>(uc.size()) - 1;
  return true;
}
}  // namespace

void InstallConstants() {
  InstallConstantsService(&g_documentConstants);
  NameCompilers().NamedConstant = {CompileNamedConstant, IsConstantName};
}

}  // namespace zor
