#include "units/unitlib.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/binio.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/startup.h"
#include "core/textutil.h"

namespace zor {

bool UnitSearchFromEnd = false;

namespace {

// Bumped by each writer of the list (UnitLibraryGeneration).
std::atomic<std::uint64_t> g_libraryGeneration{1};

std::vector<UnitDefRec>& Storage() {
  static std::vector<UnitDefRec> list;
  return list;
}

// The units file named by DeferUnitsFile, read by the first reader of the
// list. The lock is held while the file is read, so a reader on another
// thread waits for the whole list; `reading` lets a reader on the reading
// thread itself (a message host, say) see the list as it stands.
struct PendingUnitsFile {
  std::atomic<bool> pending{false};
  std::recursive_mutex lock;
  std::string folder;
  bool reading = false;
};

PendingUnitsFile& Pending() {
  static PendingUnitsFile p;
  return p;
}

void ReadUnitsFileNow(const std::string& folder);

// The list for reading, the deferred file read first.
std::vector<UnitDefRec>& List() {
  PendingUnitsFile& p = Pending();
  if (p.pending.load(std::memory_order_acquire)) {
    std::lock_guard<std::recursive_mutex> hold(p.lock);
    if (p.pending.load(std::memory_order_relaxed) && !p.reading) {
      p.reading = true;
      // The reading's messages fill the placeholders; whatever the caller had
      // in them is kept.
      std::string keep[5];
      for (int k = 1; k <= 4; ++k) keep[k] = Placeholder[k];
      ReadUnitsFileNow(p.folder);
      for (int k = 1; k <= 4; ++k) Placeholder[k] = keep[k];
      p.reading = false;
      p.pending.store(false, std::memory_order_release);
    }
  }
  return Storage();
}

// A list set or read outright replaces a deferred file.
std::vector<UnitDefRec>& ListToReplace() {
  g_libraryGeneration.fetch_add(1, std::memory_order_relaxed);
  PendingUnitsFile& p = Pending();
  if (p.pending.load(std::memory_order_acquire)) {
    std::lock_guard<std::recursive_mutex> hold(p.lock);
    if (!p.reading) p.pending.store(false, std::memory_order_release);
  }
  return Storage();
}

std::string StoredSourceFile;
int64_t StoredSourceOffset = 0;


// The exponents of a group line's dimension text (after the '(').
UnitDims GroupExponents(std::string_view text) {
  UnitDims d{};
  double sign = 1.0;
  std::string u = UpperCase(text);
  for (std::size_t i = 0; i < u.size(); ++i) {
    char c = u[i];
    if (c == '/') {
      sign = -sign;
      continue;
    }
    const char* p = std::strchr(kUnitDimLetters, c);
    if (c == '\0' || p == nullptr) continue;
    double e = 1.0;
    if (i + 1 < u.size() && u[i + 1] == '^') {
      e = 0.0;
      if (i + 2 < u.size() && u[i + 2] >= '0' && u[i + 2] <= '9') e = u[i + 2] - '0';
      i += (i + 2 < u.size()) ? 2 : 1;
    }
    d[static_cast<std::size_t>(p - kUnitDimLetters)] += sign * e;
  }
  return d;
}

void ShowUnitsFileMessage(int id) { Alert(LoadMessage(id), kAlertError, true); }

// Reads the lines of a units file into list (appending). Answers false when a
// line stopped the reading (its message has been shown).
bool ReadUnitLines(std::string_view text, std::vector<UnitDefRec>& list) {
  bool haveGroup = false;
  std::string group;
  UnitDims groupDims{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string line(text.substr(pos, eol - pos));
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsValidUtf8(line)) line = Cp1252ToUtf8(line);
    line = CutUtf8(line, 255);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line[0] == '$') {
      std::size_t lp = line.find('(');
      std::string name = line.substr(1, lp == std::string::npos ? std::string::npos : lp - 1);
      group = CutUtf8(name, kMaxUnitName);
      groupDims = lp == std::string::npos ? UnitDims{} : GroupExponents(line.substr(lp + 1));
      haveGroup = true;
      continue;
    }
    ReplaceAllAnsi("#$", "$", line);
    if (!haveGroup || line[0] == '}') continue;
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      SetPlaceholder(1, CutUtf8(line, kMaxPlaceholder));
      ShowUnitsFileMessage(kMsgUnitsFileFormat);
      return false;
    }
    std::string factorText = line.substr(blank + 1);
    std::size_t f = factorText.find_first_not_of(' ');
    factorText = f == std::string::npos ? std::string() : factorText.substr(f);
    // Trailing blanks and tabs are no part of the number.
    while (!factorText.empty() && (factorText.back() == ' ' || factorText.back() == '\t')) {
      factorText.pop_back();
    }
    bool ok = false;
    double v = ParseRealOrInf(LocalizeDecimalPoint(factorText), ok);
    if (!ok) {
      SetPlaceholder(1, factorText);
      SetPlaceholder(2, line);
      ShowUnitsFileMessage(kMsgUnitsFileNumber);
      return false;
    }
    UnitDefRec u;
    u.Name = CutUtf8(line.substr(0, blank), kMaxUnitName);
    u.UCName = UpperCase(u.Name);
    u.ToSI = v;
    u.Exponents = groupDims;
    u.Group = group;
    list.push_back(std::move(u));
  }
  return true;
}

int IOResultOf(int err) { return IOResultFromErrno(err); }

// Reads the list stored in a distributable program's file.
void ReadStoredUnitsFromProgram() {
  std::ifstream in(StoredSourceFile, std::ios::binary);
  if (StoredSourceFile.empty() || !in) {
    ReportIOError(IOResultOf(errno == 0 ? ENOENT : errno));
    return;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (StoredSourceOffset < 0 || !in || StoredSourceOffset > size) {
    ReportIOError(kIOReadPastEnd);
    return;
  }
  in.seekg(StoredSourceOffset);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size - StoredSourceOffset));
  if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) {
    ReportIOError(kIOReadPastEnd);
    return;
  }
  ByteReader r(bytes);
  std::vector<UnitDefRec> units;
  std::string reason;
  if (!ReadStoredUnitList(r, units, reason)) {
    ReportIOError(kIOBadFormat);
    return;
  }
  g_libraryGeneration.fetch_add(1, std::memory_order_relaxed);
  Storage() = std::move(units);
}

// The unit a name stands for: a unit written in exactly that case wins over
// one that matches only when case is ignored (H is the henry, h the hour);
// among equals the search direction decides. nullptr when none matches.
const UnitDefRec* FindUnit(std::string_view name, std::string_view uc, bool fromEnd) {
  const auto& l = List();
  const UnitDefRec* exact = nullptr;
  const UnitDefRec* anyCase = nullptr;
  auto visit = [&](const UnitDefRec& u) {
    if (u.UCName != uc) return false;
    if (anyCase == nullptr) anyCase = &u;
    if (u.Name == name) {
      exact = &u;
      return true;
    }
    return false;
  };
  if (fromEnd) {
    for (auto it = l.rbegin(); it != l.rend(); ++it)
      if (visit(*it)) break;
  } else {
    for (const auto& u : l)
      if (visit(u)) break;
  }
  return exact != nullptr ? exact : anyCase;
}

// The power of ten an SI prefix symbol stands for; 0 for a letter that is
// none. The micro sign is written u.
double SiPrefixFactor(char c) {
  switch (c) {
    case 'Q': return 1e30;
    case 'R': return 1e27;
    case 'Y': return 1e24;
    case 'Z': return 1e21;
    case 'E': return 1e18;
    case 'P': return 1e15;
    case 'T': return 1e12;
    case 'G': return 1e9;
    case 'M': return 1e6;
    case 'k': return 1e3;
    case 'h': return 1e2;
    case 'd': return 1e-1;
    case 'c': return 1e-2;
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'n': return 1e-9;
    case 'p': return 1e-12;
    case 'f': return 1e-15;
    case 'a': return 1e-18;
    case 'z': return 1e-21;
    case 'y': return 1e-24;
    case 'r': return 1e-27;
    case 'q': return 1e-30;
    default: return 0;
  }
}

bool HasLowerCaseLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The power of ten the first letter of a unit name stands for as a prefix:
// the SI prefixes, and K, which is commonly written for kilo (KW, KPA) and is
// no prefix of another meaning. 0 for a letter that is none.
double LeadingPrefixFactor(char c) { return c == 'K' ? 1e3 : SiPrefixFactor(c); }

// What a name reads as: a unit of the library times a power of ten (1 but
// for a prefix read from the name itself). Refused: the name matches a unit
// only by changing what its first letter means as a prefix, and is read as
// no unit at all.
struct UnitReading {
  const UnitDefRec* unit = nullptr;
  double prefix = 1.0;
  bool refused = false;
};

// The reading of a name: the unit FindUnit gives, unless that was found only
// by changing the case of a first letter that is an SI prefix in one case
// and another prefix, or none, in the other. There the case-blind match,
// that letter as a prefix on the unit the rest of the name finds, some
// powers of ten from it, would be wrong without a word:
//  - a written SI prefix is read as itself on that unit: mW is the
//    milliwatt, not MW; Mg the megagram, not mg; Gmol not gmol;
//  - a written letter that is no prefix makes the name unknown: Nm is not
//    the nanometre, Ns not the nanosecond (a unit text joins N and m with a
//    hyphen, N-m).
// The case of a name written all in capitals tells nothing (MM, KPA, NM are
// read as the file has them), unless the rest is a unit written exactly so:
// MV is the megavolt. No unit when none matches.
namespace {

// Whether a unit of the library is another one with an SI prefix: its first
// letter a prefix and the rest of its name a unit, of the same kind that
// many times smaller (mH is the henry H with m), or the coherent SI unit
// of its kind written so (pF, the farad F, where the library's F is the
// degree Fahrenheit): the unit is the prefix times one.
bool IsPrefixedUnit(const UnitDefRec& u, bool fromEnd) {
  if (u.Name.size() < 2) return false;
  const double prefix = LeadingPrefixFactor(u.Name[0]);
  if (prefix == 0) return false;
  const std::string rest = u.Name.substr(1);
  const UnitDefRec* base = FindUnit(rest, UpperCase(rest), fromEnd);
  if (base == nullptr || base->Name != rest || !(base->ToSI > 0)) return false;
  const double unit = base->Exponents == u.Exponents ? base->ToSI : 1.0;
  return std::fabs(u.ToSI / unit / prefix - 1) < 1e-9;
}

// Whether the rest of a name after its first letter, written in another case
// than the rest of the unit it matched, is exactly the name of another unit:
// pA (the ampere A) against Pa, mG (the gauss G) against mg.
bool RestNamesAnotherUnit(std::string_view name, std::string_view uc, const UnitDefRec& matched, bool fromEnd) {
  const std::string_view rest = name.substr(1);
  const std::string_view matchedRest = std::string_view(matched.Name).substr(1);
  if (rest == matchedRest) return false;
  const UnitDefRec* written = FindUnit(rest, uc.substr(1), fromEnd);
  if (written == nullptr || written->Name != rest) return false;
  const UnitDefRec* other = FindUnit(matchedRest, uc.substr(1), fromEnd);
  if (other == nullptr || other->Name != matchedRest) return true;
  return !(other->ToSI == written->ToSI && other->Exponents == written->Exponents);
}

}  // namespace

UnitReading ReadName(std::string_view name, std::string_view uc, bool fromEnd) {
  const UnitDefRec* matched = FindUnit(name, uc, fromEnd);
  if (matched == nullptr || matched->Name == name) return {matched, 1.0};
  if (name.size() < 2 || matched->Name.size() < 2) return {matched, 1.0};
  // A name written all in capitals shows nothing by its case.
  const bool showsCase = HasLowerCaseLetter(name);
  const UnitReading refused{nullptr, 1.0, true};
  const UnitReading asMatched =
      showsCase && RestNamesAnotherUnit(name, uc, *matched, fromEnd) ? refused : UnitReading{matched, 1.0};
  if (matched->Name[0] == name[0]) return asMatched;
  const double written = LeadingPrefixFactor(name[0]);
  if (written == LeadingPrefixFactor(matched->Name[0])) return asMatched;
  const std::string_view rest = name.substr(1);
  const UnitDefRec* base = FindUnit(rest, uc.substr(1), fromEnd);
  if (base == nullptr || !(base->ToSI > 0) || base->Exponents != matched->Exponents) {
    if (showsCase && IsPrefixedUnit(*matched, fromEnd)) return refused;
    return asMatched;
  }
  if (!HasLowerCaseLetter(name) && base->Name != rest) return {matched, 1.0};
  const double ratio = matched->ToSI / base->ToSI;
  if (!(ratio > 0) || !std::isfinite(ratio)) return {matched, 1.0};
  const double decades = std::log10(ratio);
  if (std::fabs(decades - std::nearbyint(decades)) > 1e-9) return {matched, 1.0};
  if (written == 0) {
    // The match is no decimal multiple of the rest: its first letter is no prefix there.
    if (std::fabs(ratio - 1) < 1e-9) return {matched, 1.0};
    return {nullptr, 1.0, true};
  }
  if (std::fabs(written / ratio - 1) < 1e-9) return {matched, 1.0};
  return {base, written};
}

// uc: the name upper-cased.
// refused: set when the name was refused rather than not found.
double Lookup(std::string_view name, std::string_view uc, UnitDims& exponents, bool fromEnd, bool& refused) {
  const UnitReading r = ReadName(name, uc, fromEnd);
  refused = r.refused;
  if (r.unit == nullptr) return std::nan("");
  exponents = r.unit->Exponents;
  return r.prefix * r.unit->ToSI;
}

// A name of unit u that no other unit of the library answers to, the longest
// of the units of its group with the same factor; empty when there is none.
std::string UnambiguousName(const UnitDefRec& u) {
  const auto& l = List();
  std::string best;
  for (const auto& a : l) {
    if (a.Group != u.Group || std::fabs(a.ToSI - u.ToSI) > 1e-9 * std::fabs(u.ToSI)) continue;
    int sharing = 0;
    for (const auto& b : l)
      if (b.UCName == a.UCName) ++sharing;
    if (sharing == 1 && a.Name.size() > best.size()) best = a.Name;
  }
  return best;
}

// Unit u written as a multiple of a unit of its group that has a name of its
// own ("12000 [Btuh]" for a power unit that shares its name with a mass
// unit): the multiple with the fewest significant digits, at six digits,
// the first in the file among equals. Empty when the group has no such unit.
std::string MultipleOfNamedUnit(const UnitDefRec& u) {
  const auto& l = List();
  std::string best;
  int bestDigits = 0;
  for (const auto& a : l) {
    if (&a == &u || a.Group != u.Group || a.Exponents != u.Exponents || !(a.ToSI > 0)) continue;
    int sharing = 0;
    for (const auto& b : l)
      if (b.UCName == a.UCName) ++sharing;
    if (sharing != 1) continue;
    const double ratio = u.ToSI / a.ToSI;
    if (!std::isfinite(ratio) || ratio <= 0) continue;
    // Significant digits of the ratio at six digits: "1.2e+04" has two.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", ratio);
    std::string mantissa(text, std::strcspn(text, "eE"));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    const size_t first = mantissa.find_first_not_of('0');
    const size_t last = mantissa.find_last_not_of('0');
    const int digits = first == std::string::npos ? 1 : static_cast<int>(last - first + 1);
    if (!best.empty() && digits >= bestDigits) continue;
    bool& grouping = FormatInfo().DoThousandsSeparator;
    const bool held = grouping;
    grouping = false;
    best = FormatSignificant(ratio, 6) + " [" + a.Name + "]";
    grouping = held;
    bestDigits = digits;
  }
  return best;
}

void StartupReadUnits() { ReadUnitsFile(ProgramFolder()); }

}  // namespace

const std::vector<UnitDefRec>& UnitList() { return List(); }

std::uint64_t UnitLibraryGeneration() { return g_libraryGeneration.load(std::memory_order_relaxed); }

void FreeUnitList() { ListToReplace().clear(); }

void SetUnitList(std::vector<UnitDefRec> units) {
  for (auto& u : units) u.UCName = UpperCase(u.Name);
  ListToReplace() = std::move(units);
}

bool ReadUnitsText(std::string_view text) {
  FreeUnitList();
  return ReadUnitLines(text, Storage());
}

void ReadUnitsFile(const std::string& folder) {
  ListToReplace();
  ReadUnitsFileNow(folder);
}

void DeferUnitsFile(const std::string& folder) {
  PendingUnitsFile& p = Pending();
  std::lock_guard<std::recursive_mutex> hold(p.lock);
  if (p.reading) return;
  p.folder = folder;
  p.pending.store(true, std::memory_order_release);
}

namespace {

void ReadUnitsFileNow(const std::string& folder) {
  if (DistributableMode) {
    ReadStoredUnitsFromProgram();
    return;
  }
  auto path = ResolvePath(JoinPath(folder, kUnitsFileName));
  if (!path || !IsRegularFile(*path)) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    ReportIOError(IOResultOf(errno));
    return;
  }
  std::string text;
  if (!ReadWholeFile(*path, text, std::size_t{16} << 20)) {
    ReportIOError(kIOReadPastEnd);
    return;
  }
  g_libraryGeneration.fetch_add(1, std::memory_order_relaxed);
  Storage().clear();
  ReadUnitLines(text, Storage());
}

}  // namespace

double FindUnitByName(std::string_view nameIn, UnitDims& exponents) {
  exponents = UnitDims{};
  std::string name(nameIn);
  TrimShortString(name, 1 << 20);
  std::string stripped;
  stripped.reserve(name.size());
  for (char c : name) {
    if (c != '(' && c != ')') stripped.push_back(c);
  }
  std::string uc = UpperCase(stripped);
  if (uc.empty() || uc == "DIM") return 1.0;
  bool refused = false;
  double f = Lookup(stripped, uc, exponents, UnitSearchFromEnd, refused);
  // A plural finds its singular; a refused name is no plural (Ns is not newtons).
  if (std::isnan(f) && !refused && uc.back() == 'S' && uc.size() > 1) {
    f = Lookup(std::string_view(stripped).substr(0, stripped.size() - 1),
               std::string_view(uc).substr(0, uc.size() - 1), exponents, false, refused);
  }
  if (!std::isnan(f)) return f;
  exponents = UnitDims{};
  SetPlaceholder(1, stripped);
  SetError(stripped.find('*') != std::string::npos ? kMsgUnknownUnitStar : kMsgUnknownUnit);
  if (ErrorState == kMsgUnknownUnit || ErrorState == kMsgUnknownUnitStar) {
    StoredMessageText = LoadMessage(ErrorState);
  }
  MessageHelpContext = kUnitsHelpContext;
  return 1.0;
}

bool AmbiguousUnitReading(std::string_view nameIn, std::string& readAs, std::string& alternative) {
  readAs.clear();
  alternative.clear();
  std::string name;
  for (char c : TrimBlanks(nameIn))
    if (c != '(' && c != ')') name.push_back(c);
  const std::string uc = UpperCase(name);
  if (uc.empty() || uc == "DIM") return false;
  const UnitReading reading = ReadName(name, uc, UnitSearchFromEnd);
  // A prefix read from the name is the SI meaning of what was written.
  if (reading.unit == nullptr || reading.prefix != 1.0) return false;
  const UnitDefRec* chosen = reading.unit;
  // Read in exactly the case written, and by the only unit of that name:
  // nothing was chosen for the writer.
  int exactCount = 0;
  for (const auto& u : List())
    if (u.Name == name) ++exactCount;
  if (chosen->Name == name && exactCount < 2) return false;
  auto described = [](const UnitDefRec& u) { return u.Name + " (" + TrimBlanks(u.Group) + ")"; };
  for (const auto& u : List()) {
    if (&u == chosen || u.UCName != uc || u.Exponents == chosen->Exponents) continue;
    alternative = UnambiguousName(u);
    if (!alternative.empty()) break;
    // No name of its own (the ton of refrigeration beside the ton of mass):
    // the other unit as a multiple of one that has.
    const std::string multiple = MultipleOfNamedUnit(u);
    if (multiple.empty()) continue;
    alternative = multiple + " for " + described(u);
    break;
  }
  if (alternative.empty()) return false;
  readAs = UnambiguousName(*chosen);
  if (readAs.empty()) readAs = described(*chosen);
  return true;
}

void WriteStoredUnitList(ByteWriter& w) {
  const auto& l = List();
  std::size_t n = std::min<std::size_t>(l.size(), 32767);
  w.I16(static_cast<int16_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const UnitDefRec& u = l[i];
    w.ShortString(u.Name, kMaxUnitName);
    w.Extended(u.ToSI);
    for (double e : u.Exponents) w.Extended(e);
    w.ShortString(u.Group, kMaxUnitName);
    w.U32(0);
    w.U32(0);
  }
}

bool ReadStoredUnitList(ByteReader& r, std::vector<UnitDefRec>& units, std::string& reason) {
  int16_t n = r.I16();
  if (!r.ok()) {
    reason = "the count of units is missing";
    return false;
  }
  if (n < 0) {
    reason = "the count of units is negative";
    return false;
  }
  if (r.remaining() < static_cast<std::size_t>(n) * kStoredUnitDefSize) {
    reason = "the list of units is short";
    return false;
  }
  std::vector<UnitDefRec> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    UnitDefRec u;
    u.Name = r.ShortString(kMaxUnitName);
    u.ToSI = r.Extended();
    for (double& e : u.Exponents) e = r.Extended();
    u.Group = r.ShortString(kMaxUnitName);
    r.Skip(8);
    bool finite = std::isfinite(u.ToSI) || std::isinf(u.ToSI);
    for (double e : u.Exponents) finite = finite && std::isfinite(e);
    if (!r.ok() || !finite) {
      reason = "unit record " + std::to_string(i + 1) + " is damaged";
      return false;
    }
    u.UCName = UpperCase(u.Name);
    out.push_back(std::move(u));
  }
  units = std::move(out);
  return true;
}

void SetStoredUnitListSource(const std::string& programFile, int64_t offset) {
  StoredSourceFile = programFile;
  StoredSourceOffset = offset;
}

void InstallUnitLibraryStartup() { RegisterStartupStep(&StartupReadUnits); }

}  // namespace zor
