#include "core/substances.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/binio.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

inline constexpr size_t kMaxSubstanceName = 30;
inline constexpr size_t kMaxHeaderLine = 255;
// Bytes read at most while looking for the header line.
inline constexpr size_t kHeaderReadBudget = size_t{1} << 20;
// I/O result given for a property file that has no header line (read past
// the end of the file).
inline constexpr int kIoReadPastEnd = 100;

struct BuiltinSubstance {
  const char* name;
  int kind;
  int help;  // 3000 + number: topics of the program's help file; 0 none
  const char* description;
};

// The built-in substances; the numbers are fixed (the property-object factory
// switches on them).
constexpr BuiltinSubstance kBuiltinSubstances[kBuiltinSubstanceLast + 1] = {
    {"DEFER", 0, 0, ""},  // 0
    {"Air", 1, 3001, ""},  // 1
    {"AirH2O", 3, 3002, ""},  // 2
    {"Ammonia_mh", 2, 3003, ""},  // 3
    {"CH4", 1, 3004, ""},  // 4
    {"C2H6", 1, 3005, ""},  // 5
    {"C3H8", 1, 3006, ""},  // 6
    {"C4H10", 1, 3007, ""},  // 7
    {"CO", 1, 3008, ""},  // 8
    {"CO2", 1, 3009, ""},  // 9
    {"H2", 1, 3010, ""},  // 10
    {"H2O", 1, 3011, ""},  // 11
    {"N2", 1, 3012, ""},  // 12
    {"NO2", 1, 3013, ""},  // 13
    {"O2", 1, 3014, ""},  // 14
    {"R11", 2, 3015, ""},  // 15
    {"R12", 2, 3016, ""},  // 16
    {"R123", -2, 3017, ""},  // 17
    {"R13", 2, 3018, ""},  // 18
    {"R134a_mh", 2, 3019, ""},  // 19
    {"R14", 2, 3020, ""},  // 20
    {"R22_mh", 2, 3021, ""},  // 21
    {"R114", 2, 3022, ""},  // 22
    {"R500", 2, 3023, ""},  // 23
    {"R502", 2, 3024, ""},  // 24
    {"SO2", 1, 3025, ""},  // 25
    {"Steam", 2, 3026, ""},  // 26
    {"NO", 1, 3027, ""},  // 27
    {"Nitrogen", -2, 3028, ""},  // 28
    {"CarbonDioxide", -2, 3029, ""},  // 29
    {"Water", 2, 3030, ""},  // 30
    {"Oxygen", -2, 3031, ""},  // 31
    {"Propane_mh", 2, 3032, ""},  // 32
    {"Helium", -2, 3033, ""},  // 33
    {"Ethylene", -2, 3034, ""},  // 34
    {"n-Pentane", -2, 3035, ""},  // 35
    {"Steam_NBS", 2, 3036, ""},  // 36
    {"R32", -2, 3037, ""},  // 37
    {"R141b", 2, 3038, ""},  // 38
    {"R290", -2, 3039, ""},  // 39
    {"R600", -2, 3040, ""},  // 40
    {"R717", -2, 3041, ""},  // 41
    {"R718", 2, 3042, ""},  // 42
    {"R744", -2, 3043, ""},  // 43
    {"R407C_MH", 2, 3044, ""},  // 44
    {"R410A_MH", 2, 3045, ""},  // 45
    {"R404A_MH", 2, 3046, ""},  // 46
    {"R134a", -2, 3047, ""},  // 47
    {"Ethane", -2, 3048, ""},  // 48
    {"R23", -2, 3049, ""},  // 49
    {"Ammonia", -2, 3050, ""},  // 50
    {"Methane", -2, 3051, ""},  // 51
    {"Propane", -2, 3052, ""},  // 52
    {"Isobutane", -2, 3053, ""},  // 53
    {"n-Butane", -2, 3054, ""},  // 54
    {"Neon", -2, 3055, ""},  // 55
    {"Steam_IAPWS", -2, 3056, ""},  // 56
    {"R22", -2, 3057, ""},  // 57
    {"R152a", -2, 3058, ""},  // 58
    {"Argon", -2, 3059, ""},  // 59
    {"Isopentane", -2, 3060, ""},  // 60
    {"Propylene", -2, 3061, ""},  // 61
    {"RC318", -2, 3062, ""},  // 62
    {"R507A_MH", 2, 3063, ""},  // 63
    {"Methanol", -2, 3064, ""},  // 64
    {"Hydrogen", -2, 3065, ""},  // 65
    {"C2H4", 1, 3066, ""},  // 66
    {"CarbonMonoxide", -2, 3067, ""},  // 67
    {"n-Hexane", -2, 3068, ""},  // 68
    {"C2H2", 1, 3069, ""},  // 69
    {"C8H18", 1, 3070, ""},  // 70
    {"C6H14", 1, 3071, ""},  // 71
    {"C2H5OH", 1, 3072, ""},  // 72
    {"R125", -2, 3073, ""},  // 73
    {"Air_ha", -2, 3074, ""},  // 74
    {"Xenon", -2, 3075, ""},  // 75
    {"R508B", 2, 3076, ""},  // 76
    {"Ice", 2, 3077, ""},  // 77
    {"Cyclohexane", -2, 3078, ""},  // 78
    {"Deuterium", -2, 3079, ""},  // 79
    {"Ethanol", -2, 3080, ""},  // 80
    {"n-Octane", -2, 3081, ""},  // 81
    {"R143a", -2, 3082, ""},  // 82
    {"SulfurHexafluoride", -2, 3083, ""},  // 83
    {"n-Heptane", -2, 3084, ""},  // 84
    {"R116", -2, 3085, ""},  // 85
    {"R124", -2, 3086, ""},  // 86
    {"Krypton", -2, 3087, ""},  // 87
    {"HydrogenSulfide", -2, 3088, ""},  // 88
    {"n-Dodecane", -2, 3089, ""},  // 89
    {"Fluorine", -2, 3090, ""},  // 90
    {"Toluene", -2, 3091, ""},  // 91
    {"C5H12", 1, 3092, ""},  // 92
    {"R227ea", -2, 3093, ""},  // 93
    {"He", 1, 3094, ""},  // 94
    {"R423A", -2, 3095, ""},  // 95
    {"Ar", 1, 3096, ""},  // 96
    {"R218", -2, 3097, ""},  // 97
    {"R245fa", -2, 3098, ""},  // 98
    {"R41", -2, 3099, ""},  // 99
    {"n-Nonane", -2, 3100, ""},  // 100
    {"R142b", -2, 3101, ""},  // 101
    {"n-Decane", -2, 3102, ""},  // 102
    {"CH3OH", 1, 0, ""},  // 103
    {"ParaHydrogen", -2, 3104, ""},  // 104
    {"MM", -2, 3105, ""},  // 105
    {"D4", -2, 3106, ""},  // 106
    {"Acetone", -2, 3107, ""},  // 107
    {"R1234yf_mh", 2, 3108, ""},  // 108
    {"R1234ze", -2, 3109, ""},  // 109
    {"SulfurDioxide", -2, 3110, ""},  // 110
    {"HFE7500", 2, 3111, ""},  // 111
    {"EG", 102, 3112, "Ethylene Glycol-Water"},  // 112
    {"PG", 102, 3113, "Propylene Glycol-Water"},  // 113
    {"EA", 102, 3114, "Ethyl Alcohol-Water"},  // 114
    {"MA", 102, 3115, "Methyl Alcohol-Water"},  // 115
    {"GLYC", 102, 3116, "Glycerol-Water"},  // 116
    {"NH3W", 102, 3117, "Ammonia-Water"},  // 117
    {"K2CO3", 102, 3118, "Potassium Carbonate-Water"},  // 118
    {"CaCl2", 102, 3119, "Calcium Chloride-Water"},  // 119
    {"MgCl2", 102, 0, "Magnesium Chloride-Water"},  // 120
    {"NaCl", 102, 3121, "Sodium Chloride-Water"},  // 121
    {"KAC", 102, 3122, "Potassium Acetate-Water"},  // 122
    {"KFO", 102, 3123, "Potassium Formate-Water"},  // 123
    {"LiCl", 102, 3124, "Lithium Chloride-Water"},  // 124
    {"Benzene", -2, 3125, ""},  // 125
    {"Dimethylether", -2, 3126, ""},  // 126
    {"MDM", -2, 3127, ""},  // 127
    {"NitrousOxide", -2, 3128, ""},  // 128
    {"R1234yf", -2, 3129, ""},  // 129
    {"R143m", -2, 3130, ""},  // 130
    {"o-Xylene", -2, 3131, ""},  // 131
    {"Ethylbenzene", -2, 3132, ""},  // 132
    {"p-Xylene", -2, 3133, ""},  // 133
    {"m-Xylene", -2, 3134, ""},  // 134
    {"dimethylcarbonate", -2, 3135, ""},  // 135
    {"R161", -2, 3136, ""},  // 136
    {"Neopentane", -2, 3137, ""},  // 137
    {"Isohexane", -2, 3138, ""},  // 138
    {"CarbonylSulfide", -2, 3139, ""},  // 139
    {"butene", -2, 3140, ""},  // 140
    {"isobutene", -2, 3141, ""},  // 141
    {"R410A", -2, 3142, ""},  // 142
    {"R407C", -2, 3143, ""},  // 143
    {"R404A", -2, 3144, ""},  // 144
    {"R507A", -2, 3145, ""},  // 145
    {"cis-2-butene", -2, 3146, ""},  // 146
    {"trans-2-butene", -2, 3147, ""},  // 147
    {"MD4M", -2, 3148, ""},  // 148
    {"D5", -2, 3149, ""},  // 149
    {"R236fa", -2, 3150, ""},  // 150
};

std::vector<SubstanceRec>& Table() {
  static std::vector<SubstanceRec> table;
  return table;
}

std::vector<std::string>& Descriptions() {
  static std::vector<std::string> list;
  return list;
}

PropertyCacheInvalidator& Invalidator() {
  static PropertyCacheInvalidator fn = nullptr;
  return fn;
}

// Property files are written in the Windows code page 1252; a header that is
// not already UTF-8 is converted.
std::string HeaderToUtf8(const std::string& s) {
  return IsValidUtf8NoOverlongPairs(s) ? s : Cp1252ToUtf8(s);
}

// Reads one line of at most kMaxHeaderLine characters (the rest of a longer
// line is skipped). budget limits the bytes read in all, so that a large file
// without line ends is not read to its end. False at the end of the file (or
// of the budget) with nothing read.
bool ReadHeaderLine(std::istream& in, std::string& line, size_t& budget) {
  line.clear();
  bool any = false;
  char c;
  while (budget > 0 && in.get(c)) {
    --budget;
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxHeaderLine) line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// The folder that path names (either separator, letter case ignored where the
// exact name does not exist), or "" when there is none.
std::string ExistingFolder(std::string_view path, std::string_view base = {}) {
  if (path.empty()) return "";
  auto found = ResolvePath(path, base);
  if (!found || !IsDirectory(*found)) return "";
  return *found;
}

}  // namespace

std::vector<SubstanceRec>& SubstanceTable() { return Table(); }

int SubstanceCount() { return static_cast<int>(Table().size()) - 1; }

std::vector<std::string>& SubstanceDescriptions() { return Descriptions(); }

int FindSubstance(std::string_view name) {
  const auto& t = Table();
  for (size_t k = 1; k < t.size(); ++k)
    if (EqualNoCase(name, t[k].UCName)) return static_cast<int>(k);
  return -1;
}

const SubstanceRec* FindSubstanceRec(std::string_view name) {
  const int k = FindSubstance(name);
  return k < 0 ? nullptr : &Table()[k];
}

int AppendSubstance(SubstanceRec rec) {
  auto& t = Table();
  if (static_cast<int>(t.size()) >= kMaxSubstances) {
    SetPlaceholder(1, std::to_string(kMaxSubstances));
    SetError(kMsgTooManySubstances);
    return -1;
  }
  rec.Name = CutUtf8(rec.Name, kMaxSubstanceName);
  rec.UCName = UpperCase(rec.Name);
  rec.SortRank = static_cast<int>(t.size());
  t.push_back(std::move(rec));
  return static_cast<int>(t.size()) - 1;
}

void SetPropertyCacheInvalidator(PropertyCacheInvalidator fn) { Invalidator() = fn; }

int LoadPropertyFileHeader(const std::string& path) {
  auto& t = Table();
  if (static_cast<int>(t.size()) >= kMaxSubstances) {
    SetPlaceholder(1, std::to_string(kMaxSubstances));
    SetError(kMsgTooManySubstances);
    return -1;
  }
  auto readError = [&](int ioCode) {
    SetPlaceholder(1, std::to_string(ioCode));
    SetPlaceholder(2, path);
    SetError(kMsgReadIOError);
    StoredMessageText = LoadMessage(kMsgReadIOError);
    return -1;
  };
  // The I/O error number shown is the system's (2: file not found).
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return readError(errno != 0 ? errno : 2);
  std::string line;
  size_t budget = kHeaderReadBudget;
  bool got = ReadHeaderLine(in, line, budget);
  while (got && line.starts_with("//")) got = ReadHeaderLine(in, line, budget);
  if (got && budget == 0) line.clear();  // no header within the budget
  in.close();
  line = HeaderToUtf8(line);

  std::string name, description;
  const auto bar = line.find('|');
  if (bar != std::string::npos) {
    name = CutUtf8(line.substr(0, bar), kMaxSubstanceName);
    description = CutUtf8(line.substr(bar + 1), kMaxHeaderLine);
  } else {
    name = CutUtf8(line, kMaxSubstanceName);
  }
  // A file with no header line (empty, or comments only) names no substance.
  if (name.empty()) return readError(kIoReadPastEnd);

  const std::string uc = UpperCase(name);
  for (size_t k = 1; k < t.size(); ++k) {
    if (t[k].UCName == uc) {
      SetPlaceholder(1, name);
      SetError(kMsgDuplicateFluid);
      return -1;
    }
  }

  SubstanceRec rec;
  rec.Name = name;
  rec.UCName = uc;
  rec.FilePath = path;
  const std::string ext = UpperCase(fs::path(path).extension().string());
  rec.Kind = ext == ".MHE" ? kSubstanceRealFluid : kSubstanceIdealGas;
  rec.SortRank = static_cast<int>(t.size());
  if (bar != std::string::npos) {
    Descriptions().push_back(description);
    rec.HelpContext = -static_cast<int>(Descriptions().size());
  }
  t.push_back(std::move(rec));
  const int number = static_cast<int>(t.size()) - 1;
  if (Invalidator()) Invalidator()(number);
  return number;
}

void ScanPropertyFolder(std::string_view pattern, bool countOnly, int& count,
                        const std::string& folder) {
  // The pattern is "*.EXT": files whose extension matches without regard to case.
  const std::string wantExt =
      UpperCase(pattern.substr(pattern.find('.') == std::string_view::npos ? pattern.size()
                                                                         : pattern.find('.')));
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    const std::string fname = it->path().filename().string();
    if (UpperCase(it->path().extension().string()) == wantExt) files.push_back(fname);
  }
  // Directory order is not defined here: load in name order so that the
  // substance numbers do not change from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    if (ErrorState != 0) break;
    if (countOnly)
      ++count;
    else if (LoadPropertyFileHeader(folder + "/" + f) >= 0)
      ++count;
  }
  if (ErrorState != 0) {
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ClearError();
  }
}

int ScanPropertyFiles(const PropertyFileFolders& folders, bool countOnly) {
  int count = 0;
  if (!countOnly && folders.SkipUserFiles) return 0;
  auto scan = [&](const std::string& folder) {
    for (const char* pattern : {"*.MHE", "*.IDG"}) {
      ClearError();
      ScanPropertyFolder(pattern, countOnly, count, folder);
    }
  };
  // A user-library folder that no longer exists is passed over; the program's
  // own folders are still scanned.
  const std::string userLib = ExistingFolder(folders.UserLibFolder);
  if (!userLib.empty()) scan(userLib);
  const std::string userlib =
      folders.ProgramFolder.empty() ? "" : ExistingFolder("USERLIB", folders.ProgramFolder);
  if (userlib.empty()) return count;
  // The same folder named twice is scanned once.
  std::error_code ec;
  if (userLib.empty() || !fs::equivalent(userLib, userlib, ec)) scan(userlib);
  const std::string mhe = ExistingFolder("mhe Property Files", userlib);
  if (!mhe.empty()) scan(mhe);
  return count;
}

void SortSubstances() {
  auto& t = Table();
  std::vector<int> order;
  for (int k = 1; k < static_cast<int>(t.size()); ++k) order.push_back(k);
  // Byte order of the upper-case names; a shorter name sorts before a longer
  // one with the same start.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return t[a].UCName < t[b].UCName; });
  for (size_t i = 0; i < order.size(); ++i) {
    t[order[i]].SortRank = static_cast<int>(i) + 1;
    t[order[i]].Used = false;
  }
  if (!t.empty()) t[0].SortRank = 0;
}

std::vector<int> SubstancesInSortOrder() {
  const auto& t = Table();
  std::vector<int> order;
  for (int k = 1; k < static_cast<int>(t.size()); ++k) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return t[a].SortRank < t[b].SortRank; });
  return order;
}

void BuildSubstanceTable(const PropertyFileFolders& folders) {
  auto& t = Table();
  Descriptions().clear();
  t.clear();
  // Room: the built-in entries, the user files and 10 spare entries for NASA
  // species, never more than 1000. The table grows past that estimate when
  // needed (up to 1000 entries).
  const int userFiles = ScanPropertyFiles(folders, true);
  t.reserve(static_cast<size_t>(std::min(kBuiltinSubstanceLast + 1 + userFiles +
                                             kSpareSubstanceEntries, kMaxSubstances)));
  for (int k = 0; k <= kBuiltinSubstanceLast; ++k) {
    const BuiltinSubstance& b = kBuiltinSubstances[k];
    SubstanceRec rec;
    rec.Name = b.name;
    rec.UCName = UpperCase(rec.Name);
    rec.Kind = b.kind;
    rec.HelpContext = b.help;
    rec.Description = b.description;
    t.push_back(std::move(rec));
  }
  ScanPropertyFiles(folders, false);
  for (auto& rec : t) {
    rec.UCName = UpperCase(rec.Name);
    rec.ReferenceState = 0;
  }
  SortSubstances();
}

}  // namespace zor
