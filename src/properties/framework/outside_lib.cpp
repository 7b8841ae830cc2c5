/*
 * Runs the ZORREFP6 procedure by loading a shared library, handing it fluid files and a
 * calculation, and rearranging its answer. A call splits the fluid text into components or finds a
 * mixture in a .MIX file, makes a setup call that loads the fluids, then a calculation call with
 * the inputs and completed mole fractions. The buffers S, x and y and the Mode flag are shared by
 * those library calls, so results must be taken out before the next one. Mode above 0 ends the
 * work with a message in S. InstallOutsideLibrary registers this procedure and JANAF.
 */
#include "properties/framework/outside_lib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/binio.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "properties/framework/janaf.h"

namespace zor {

namespace {

constexpr const char* kUsage =
    "Call ZORREFP6('fluid1+fluid2+...' or 'mixture',Code,V1,V2 : T,P,rho,v,h,s,Q,Cv,Cp,w)  "
    "{Press Info to see other calling options.}";
constexpr const char* kNotice =
    "ZORREFP6 has been revised.  The new interface is ZOR_REFPROP and it is compatible with the "
    "latest version of REFPROP.  Contact Vantrel Software for the update.";
// Also bounds the fixed offsets in the .MIX readers and the room kept free at the end of the input
// array.
constexpr int kMaxComponents = 5;

// Lives for the whole process and is shared by all calls until ResetOldRefpropState replaces it.
struct RunState {
  bool noticeShown = false;
  // The last mixture read from a .MIX file.
  std::string mixName;
  int mixCount = 0;
  std::vector<double> mixFractions;
};
RunState& State() {
  static RunState s;
  return s;
}

std::string TrimWhiteSpace(std::string_view s) { return std::string(TrimView(s, kWhiteSpace)); }

// An empty folder stays empty instead of turning into "/", the root.
std::string WithSlash(std::string f) {
  f = ToForwardSlashes(f);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// Writes a message into the 256-byte text buffer (cut to 255 characters).
void SetText(char* S, int32_t* Clen, const std::string& text) {
  // Leaves one byte for the terminator; Clen does not count it.
  const size_t n = std::min<size_t>(text.size(), kOutsideTextSize - 1);
  std::memcpy(S, text.data(), n);
  S[n] = '\0';
  if (Clen) *Clen = static_cast<int32_t>(n);
}
void Finish(char* S, int32_t* Clen, int32_t* Mode, int mode, const std::string& text) {
  *Mode = mode;
  SetText(S, Clen, text);
}

std::string FormatCount(long v) { return std::to_string(v); }

// The loaded library, closed on every return.
struct Library {
  // entry points into the loaded library, so it is valid only as long as handle is open.
  void* handle = nullptr;
  OutsideArrayEntry entry = nullptr;
  ~Library() {
    if (handle) dlclose(handle);
  }
};

// A mixture of a .MIX file: its components and fractions.
struct Mixture {
  std::vector<std::string> components;
  std::vector<double> fractions;
};

// Reads a fixed layout: name length in byte 1, name from byte 2, component count in bytes 257 and
// 258 (low byte first), ten-byte fractions from byte 309. After 581 bytes come the component names
// in 32-byte slots, each led by its length. mix is changed only on success, so the text reader can
// be tried next with the same object.
bool ReadBinaryMix(const std::string& bytes, const std::string& ucName, Mixture& mix) {
  constexpr size_t kRecord = 581, kNameLen = 32;
  if (bytes.size() < kRecord) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t len = std::min<size_t>(b[1], 255);
  const std::string name(bytes.data() + 2, len);
  // ucName must already be trimmed and in upper case, as FindMixture passes it.
  if (UpperCase(TrimWhiteSpace(name)) != ucName) return false;
  const int n = static_cast<int16_t>(b[257] | (b[258] << 8));
  if (n < 1 || n > kMaxComponents || 309 + static_cast<size_t>(n) * 10 > kRecord) return false;
  if (bytes.size() < kRecord + static_cast<size_t>(n) * kNameLen) return false;
  Mixture m;
  for (int i = 0; i < n; ++i) m.fractions.push_back(ExtendedToDouble(b + 309 + i * 10));
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = b + kRecord + static_cast<size_t>(i) * kNameLen;
    // A length byte above 31 is cut to 31, which keeps the copy inside its slot.
    const size_t l = std::min<size_t>(p[0], kNameLen - 1);
    m.components.push_back(TrimWhiteSpace(std::string(reinterpret_cast<const char*>(p + 1), l)));
  }
  mix = std::move(m);
  return true;
}

// Expects the name on the first line, the count on the third, then all component names, then all
// fractions. With two components the names are lines[3] and lines[4], the fractions lines[5] and
// lines[6]. Like the binary reader, it leaves mix alone on failure.
bool ReadTextMix(const std::string& bytes, const std::string& ucName, Mixture& mix) {
  std::istringstream in(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 3 + 2 * kMaxComponents && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(TrimWhiteSpace(line));
  }
  if (lines.size() < 3 || UpperCase(lines[0]) != ucName) return false;
  int n = 0;
  try {
    n = std::stoi(lines[2]);
  } catch (...) {
    return false;
  }
  if (n < 1 || n > kMaxComponents || lines.size() < static_cast<size_t>(3 + 2 * n)) return false;
  Mixture m;
  for (int i = 0; i < n; ++i) {
    std::string c = lines[static_cast<size_t>(3 + i)];
    // The suffix is dropped because the callers add ".FLD" themselves when they build file names.
    if (c.size() >= 4 && UpperCase(c.substr(c.size() - 4)) == ".FLD") c.resize(c.size() - 4);
    m.components.push_back(c);
  }
  for (int i = 0; i < n; ++i) {
    try {
      m.fractions.push_back(std::stod(lines[static_cast<size_t>(3 + n + i)]));
    } catch (...) {
      return false;
    }
  }
  mix = std::move(m);
  return true;
}

// Looks for a mixture named name among the .MIX files of folder/MIXTURES.
// Files that cannot be read are skipped.
bool FindMixture(const std::string& folder, const std::string& name, Mixture& mix) {
  auto dir = ResolvePath(folder + "MIXTURES");
  if (!dir || !IsDirectory(*dir)) return false;
  const std::string uc = UpperCase(TrimWhiteSpace(name));
  // The error-code forms end the loop on a directory error instead of throwing.
  std::error_code ec;
  std::vector<std::string> files;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string p = it->path().string();
    if (UpperCase(FileExtension(p)) == ".MIX" || UpperCase(FileExtension(p)) == "MIX") files.push_back(p);
  }
  // Directory order is not defined; sorting makes the same file win each time when two hold the
  // same mixture name.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    std::string bytes;
    if (!ReadWholeFile(f, bytes, 1 << 20)) continue;
    if (ReadBinaryMix(bytes, uc, mix) || ReadTextMix(bytes, uc, mix)) return true;
  }
  return false;
}

bool FluidFileExists(const std::string& folder, const std::string& component) {
  auto p = ResolvePath(folder + "FLUIDS/" + component + ".FLD");
  return p && IsRegularFile(*p);
}

// Empty parts are kept: "A++B" gives three parts, and an empty text gives one empty part, so the
// caller can rely on front().
std::vector<std::string> SplitPlus(const std::string& s) {
  std::vector<std::string> out;
  size_t b = 0;
  while (true) {
    const size_t e = s.find('+', b);
    out.push_back(TrimWhiteSpace(s.substr(b, e == std::string::npos ? std::string::npos : e - b)));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return out;
}

struct CodeInfo {
  // code is what the equation writes, calc the number sent to the library in its place.
  int code;
  double calc;
  int extra;  // expected inputs = m + extra
};
// Example for extra: code 12 with two components expects 2 + 2 = 4 inputs: the code, two values
// and one mole fraction. Code 0 expects 2: the code and the fraction.
constexpr CodeInfo kCodes[] = {
    {0, 18.01, 0},  {1, 12.01, 1},  {2, 13.01, 1},  {3, 14.01, 1},  {4, 15.01, 1},
    {12, 1.01, 2},  {13, 2.01, 2},  {14, 2.01, 2},  {17, 16.01, 2}, {25, 3.01, 2},
    {26, 4.01, 2},  {27, 17.01, 2}, {80, 10.01, 2}, {90, 9.01, 2},  {100, 8.01, 0},
};

// Within kCodes this range covers 12, 13, 14, 17, 25, 26 and 27, which share one output layout.
bool IsStateCode(int code) { return code >= 12 && code <= 27; }

}  // namespace

std::string OutsidePropertyLibraryFolder() {
  const auto& f = Preferences().Folders;
  return f.size() > static_cast<size_t>(kOutsideLibraryFolderSlot)
             ? f[static_cast<size_t>(kOutsideLibraryFolderSlot)]
             : std::string();
}

void SetOutsidePropertyLibraryFolder(const std::string& folder) {
  auto& f = Preferences().Folders;
  if (f.size() <= static_cast<size_t>(kOutsideLibraryFolderSlot))
    f.resize(static_cast<size_t>(kOutsideLibraryFolderSlot) + 1);
  f[static_cast<size_t>(kOutsideLibraryFolderSlot)] = folder;
}

void ResetOldRefpropState() { State() = RunState{}; }

// S must have room for kOutsideTextSize bytes, since it carries the fluid text in and file lists
// and messages out. The other pointers are read without a check, apart from Clen in SetText.
void OldRefpropCall(char* S, int32_t* Clen, int32_t* Mode, int32_t* NInputs, double* Inputs,
                    int32_t* NOutputs, double* Outputs) {
  if (*Mode == -1) {
    SetText(S, Clen, kUsage);
    return;
  }
  // Guarantees an end for the string read on the next line, whatever the caller filled in.
  S[kOutsideTextSize - 1] = '\0';
  std::string fluid = TrimWhiteSpace(S);
  RunState& st = State();

  // The library: only from the folder of the preferences.
  const std::string libFolder = OutsidePropertyLibraryFolder();
  std::string fluidFolder;
  // Either slash may separate the folder: "D\R32+R125" gives the folder "D/" and the fluid
  // "R32+R125".
  const size_t sep = fluid.find_last_of("\\/");
  if (sep != std::string::npos) {
    fluidFolder = WithSlash(fluid.substr(0, sep + 1));
    fluid = TrimWhiteSpace(fluid.substr(sep + 1));
    SetText(S, Clen, fluid);
  }
  std::optional<std::string> libPath;
  // Without the blank test, an unset folder would leave the bare file name to be resolved by
  // itself.
  if (!TrimWhiteSpace(libFolder).empty()) libPath = ResolvePath(WithSlash(libFolder) + kOutsideLibraryFileName);
  if (!libPath || !IsRegularFile(*libPath)) {
    Finish(S, Clen, Mode, 99,
           std::string("The outside fluid-property library is not installed: ") +
               (TrimWhiteSpace(libFolder).empty() ? std::string("no folder is set for it in the Preferences.")
                                        : std::string(kOutsideLibraryFileName) +
                                              " was not found in " + WithSlash(libFolder) + "."));
    return;
  }
  if (fluidFolder.empty()) fluidFolder = WithSlash(libFolder);
  // Its destructor closes the library on every return below, so lib.entry must not be kept after
  // this call.
  Library lib;
  // RTLD_NOW makes unresolved symbols fail here, where they can be reported, and not in the middle
  // of a calculation.
  lib.handle = dlopen(libPath->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) {
    const char* why = dlerror();
    Finish(S, Clen, Mode, 99,
           std::string("Error ") + (why ? why : "?") + " while reading " + *libPath + ".");
    return;
  }
  lib.entry = reinterpret_cast<OutsideArrayEntry>(dlsym(lib.handle, kOutsideLibraryEntryName));
  if (lib.entry == nullptr) {
    Finish(S, Clen, Mode, 99, "GetProcAddress failed while reading " + *libPath + ".");
    return;
  }
  *Mode = 0;
  if (!st.noticeShown) {
    st.noticeShown = true;
    Alert(kNotice, kAlertWarning, false);
  }

  // Components: fluid files, or a mixture of a .MIX file.
  bool fromMixFile = false;
  std::vector<std::string> comps = SplitPlus(fluid);
  // Only the first component is tested, so a fluid file takes precedence over a mixture of the
  // same name. The search uses the whole text, plus signs included.
  if (!FluidFileExists(fluidFolder, comps.front())) {
    Mixture mix;
    if (FindMixture(fluidFolder, fluid, mix)) {
      fromMixFile = true;
      comps = mix.components;
      st.mixName = fluid;
      st.mixCount = static_cast<int>(mix.components.size());
      st.mixFractions = mix.fractions;
    }
  }
  // For the folder "D/" with R32 and R125 this grows to "D/FLUIDS/|HMX.BNC|R32.FLD|R125.FLD|".
  std::string files = fluidFolder + "FLUIDS/|HMX.BNC|";
  for (const std::string& c : comps) {
    if (!FluidFileExists(fluidFolder, c)) {
      Finish(S, Clen, Mode, 5, c + " is not a recognized fluid name.");
      return;
    }
    files += c + ".FLD|";
  }
  const int nOut = std::max<int32_t>(0, *NOutputs);
  // Done after the fluid check, so an unknown fluid (Mode 5) returns with Outputs untouched.
  for (int i = 0; i < nOut; ++i) Outputs[i] = -999;
  const int m = static_cast<int>(comps.size());
  if (m < 1 || m > kMaxComponents) {
    Finish(S, Clen, Mode, 3,
           "ZORREFP6 expects 1 to 5 components to be specified in the first calling parameter.");
    return;
  }
  // SetText would cut a longer list without notice and the library would get a broken file name.
  if (files.size() >= static_cast<size_t>(kOutsideTextSize)) {
    Finish(S, Clen, Mode, 3, "The list of fluid files is longer than 255 characters.");
    return;
  }
  SetText(S, Clen, files);
  *Mode = -1;

  std::vector<double> x(kOutsideWorkSize, 0.0), y(kOutsideWorkSize, 0.0);
  // The counts go in as fresh local copies, so changes the library makes to them do not reach the
  // next call. The terminator is put back afterwards because the next call measures S with strlen.
  auto call = [&](int32_t count) {
    int32_t n = count, no = kOutsideWorkSize;
    *Clen = static_cast<int32_t>(std::strlen(S));
    lib.entry(S, Clen, Mode, &n, x.data(), &no, y.data());
    S[kOutsideTextSize - 1] = '\0';
  };
  // Setup: load the fluids.
  x[0] = m, x[1] = 3.0, x[2] = 1.0;
  call(3);
  // Mode and S go back to the caller as the library left them.
  if (*Mode >= 1) return;
  *Mode = 0;

  // The calculation code, reversed when its digits are in the other order.
  const int nIn = std::clamp<int32_t>(*NInputs, 0, kOutsideWorkSize - kMaxComponents - 1);
  for (int i = 0; i < nIn; ++i) x[static_cast<size_t>(i)] = Inputs[i];
  // A missing, huge or NaN code becomes -1, which is not in kCodes and ends in the message below.
  int code = nIn > 0 && std::fabs(x[0]) < 1e6 ? static_cast<int>(std::lround(x[0])) : -1;
  if (code >= 10 && code < 100) {
    const int d1 = code / 10, d2 = code % 10;
    // Code 21 becomes 12 and its two values change places with it. Codes such as 80 and 90 end in
    // 0 and stay as they are.
    if (d2 != 0 && d2 < d1) {
      code = d2 * 10 + d1;
      std::swap(x[1], x[2]);
    }
  }
  const CodeInfo* info = nullptr;
  for (const CodeInfo& c : kCodes)
    if (c.code == code) info = &c;
  if (info == nullptr) {
    Finish(S, Clen, Mode, 99,
           "ZORREFP6 does not recognize a calculation code of " + FormatCount(code) + ".");
    return;
  }
  int expected = m + info->extra;
  // The file supplies the m - 1 fractions, so the user leaves them out: three components with code
  // 12 need 5 - 2 = 3 inputs.
  if (fromMixFile && expected > 1) expected -= m - 1;
  if (nIn != expected) {
    Finish(S, Clen, Mode, 1, "ZORREFP6 expects " + FormatCount(expected) + " inputs.");
    return;
  }
  // Mole fractions: the last m - 1 values (or the mixture file's), and the
  // last one as what remains.
  int count = nIn;
  // Appends the file's fractions where typed ones would stand, so the code below treats both cases
  // alike.
  if (fromMixFile) {
    for (int i = 0; i < m - 1; ++i)
      x[static_cast<size_t>(nIn + i)] = st.mixFractions[static_cast<size_t>(i)];
    count = nIn + m - 1;
  }
  double sum = 0;
  for (int i = count - (m - 1); i < count; ++i) sum += x[static_cast<size_t>(i)];
  // Written as a negation so that a NaN sum is rejected too. A single component sums nothing and
  // passes with 0.
  if (!(sum >= 0 && sum <= 1)) {
    Finish(S, Clen, Mode, 2, "Mole fractions must be greater than 0 and sum to unity.");
    return;
  }
  // With two components and a given fraction of 0.3, the second becomes 0.7.
  x[static_cast<size_t>(count)] = 1 - sum;
  ++count;
  x[0] = info->calc;
  // For code 14 the second value is sent as its reciprocal.
  if (code == 14) x[2] = 1 / x[2];
  call(count);
  if (*Mode >= 1) return;

  // Distance between the blocks of y. With two components K is 17, so the two sets of phase
  // fractions start at y[32] and y[49].
  const int K = m + 15;
  std::vector<double> out;  // 1-based results: out[0] unused
  int limit = 0;
  if (IsStateCode(code)) {
    // Ten state values, the quality on a mass basis, and m fractions for each phase: 15 outputs
    // for two components.
    limit = 2 * m + 11;
    out.assign(static_cast<size_t>(limit) + 1, -999);
    // Moves y[10], the quality, to seventh place and y[7] to y[9] behind it; y[4] is not returned.
    const int order[10] = {0, 1, 2, 3, 5, 6, 10, 7, 8, 9};
    for (int i = 0; i < 10; ++i) out[static_cast<size_t>(i + 1)] = y[static_cast<size_t>(order[i])];
    for (int i = 0; i < m; ++i) {
      out[static_cast<size_t>(12 + i)] = y[static_cast<size_t>(K + 15 + i)];
      out[static_cast<size_t>(12 + m + i)] = y[static_cast<size_t>(2 * K + 15 + i)];
    }
    out[11] = y[10];
  } else if (code >= 1 && code <= 4) {
    // Only the first m of the 2m fraction slots are filled for these codes; the others stay at
    // -999.
    limit = 2 * m + 4;
    out.assign(static_cast<size_t>(limit) + 1, -999);
    const bool byT = code == 1 || code == 2;  // codes 1, 2 read K+1; 3, 4 read K
    const int a = byT ? 1 : 0;
    out[1] = y[static_cast<size_t>(K + a)];
    out[2] = y[static_cast<size_t>(K + 2)];
    out[3] = y[static_cast<size_t>(2 * K + a)];
    out[4] = y[static_cast<size_t>(2 * K + 2)];
    const int base = (code == 1 || code == 3) ? 2 * K + 15 : K + 15;
    for (int i = 0; i < m; ++i) out[static_cast<size_t>(5 + i)] = y[static_cast<size_t>(base + i)];
  } else {
    limit = code == 0 ? 1 : code == 80 ? m : code == 90 ? 2 : 3;
    out.assign(static_cast<size_t>(limit) + 1, -999);
    for (int i = 0; i < limit; ++i) out[static_cast<size_t>(i + 1)] = y[static_cast<size_t>(i)];
  }
  // Can be tested only now because the limit depends on the code and the number of components.
  if (*NOutputs > limit) {
    Finish(S, Clen, Mode, 4,
           "ZORREFP6 expects to return" + FormatCount(limit) + " (or fewer) outputs.");
    return;
  }
  if (IsStateCode(code)) {
    const double q = y[10];
    // Outside 0 to 1 there is no two-phase split to convert, and out[11] keeps the library's
    // value.
    if (q >= 0 && q <= 1) {
      // Quality on a mass basis, from the molar masses of both phases.
      std::vector<double> liquid(y.begin() + K + 15, y.begin() + K + 15 + m);
      // Both phases are copied before molarMass runs, since its library calls overwrite y.
      std::vector<double> vapour(y.begin() + 2 * K + 15, y.begin() + 2 * K + 15 + m);
      // Asks the library for the molar mass of composition z, which comes back in y[m]. It reuses
      // x, Mode and S, so the caller has to look at Mode after each use.
      auto molarMass = [&](const std::vector<double>& z) {
        x.assign(kOutsideWorkSize, 0.0);
        x[0] = 19.01;
        for (int i = 0; i < m; ++i) x[static_cast<size_t>(1 + i)] = z[static_cast<size_t>(i)];
        *Mode = 0;
        call(m + 1);
        return y[static_cast<size_t>(m)];
      };
      const double Ml = molarMass(liquid);
      if (*Mode >= 1) return;
      const double Mv = molarMass(vapour);
      if (*Mode >= 1) return;
      const double d = q * Mv + (1 - q) * Ml;
      // With q = 0.5, Mv = 20 and Ml = 30 the mass quality is 10 / 25 = 0.4. A zero denominator
      // falls back to the molar quality.
      out[11] = d != 0 ? q * Mv / d : q;
    }
  }
  *Mode = 0;
  for (int i = 1; i <= std::min(nOut, limit); ++i) Outputs[i - 1] = out[static_cast<size_t>(i)];
}

void InstallOutsideLibrary() {
  auto refprop = std::make_unique<OutsideRoutineRec>();
  refprop->Name = kOldRefpropName;
  refprop->ArrayStyle = true;
  refprop->ArrayEntry = OldRefpropCall;
  refprop->Builtin = true;
  RegisterOutsideRoutine(std::move(refprop));
  auto janaf = std::make_unique<OutsideRoutineRec>();
  janaf->Name = "JANAF";
  janaf->ArrayStyle = false;
  janaf->BuiltinList = JanafProcedure;
  janaf->LibraryFolder = DefaultJanafFolder();
  janaf->Builtin = true;
  RegisterOutsideRoutine(std::move(janaf));
}

}  // namespace zor
