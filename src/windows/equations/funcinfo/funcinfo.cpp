/*
 * Holds the state behind the function information dialog: the chosen category, the lists that
 * belong to it and the example call the user can paste. A selection stores its index, refills the
 * lists that depend on it and has SetExample compose the example anew. Activate rebuilds the lists
 * and replays the choices of the last showing, which Deactivate saved in a record shared by the
 * whole process. Captions take their units from the current unit settings when a list is filled,
 * so changed settings appear after the next fill.
 */
#include "windows/equations/funcinfo/funcinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "app/userlib/library_scan.h"
#include "app/userlib/outside_loader.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// What a showing leaves for the next one.
struct Remembered {
  // The category number at the last closing. The initial 0 opens the mathematical functions
  // without restoring a class or function.
  int Category = 0;
  // Stays -1 unless the property functions were showing at closing; Activate then leaves the
  // selection alone.
  int Substance = -1;
  int MathClass = 0;
  // Shared by the categories other than the incompressible one, so it means something only
  // together with Category.
  int Function = 0;
  SubstanceFamily Family = SubstanceFamily::RealFluids;
  // The three solid choices are kept apart from the fields above, so they survive a closing in
  // another category.
  int SolidClass = 0;
  int SolidSubstance = 0;
  int SolidFunction = 0;
  bool SolidGivenUp = false;  // message 817 was shown: the category stays off this run
};
Remembered& Last() {
  static Remembered r;
  return r;
}

}  // namespace

// The picture-library kind last shown; it outlives the dialog.
int& RememberedPicLibKind() {
  static int kind = 1;
  return kind;
}

namespace {

// Functions whose results have the same dimension share a group, and PropFuncUnits turns the group
// into text. A slot marked kNone gets an empty text.
enum UnitsGroup {
  kNone, kMolarMass, kTemperature, kPressure, kDensity, kVolume, kEnergy, kEntropy, kDimensionless,
  kConductivity, kViscosity, kHumidityRatio, kSpeed, kSurfaceTension, kExpansion, kDipole, kLJEnergy, kLength
};

// The units group of each property function slot 1..51.
constexpr UnitsGroup kGroups[] = {
    kNone,         kMolarMass,   kTemperature,    kPressure,    kDensity,   kVolume,    kEnergy,
    kEnergy,       kEntropy,     kDimensionless,  kConductivity, kEntropy,  kViscosity, kTemperature,
    kTemperature,  kHumidityRatio, kDimensionless, kTemperature, kPressure, kVolume,    kDimensionless,
    kDimensionless, kSpeed,      kSurfaceTension, kExpansion,   kEntropy,   kEntropy,   kNone,
    kPressure,     kTemperature, kDipole,         kTemperature, kPressure,  kEnergy,    kLJEnergy,
    kLength,       kNone,        kTemperature,    kNone,        kNone,      kNone,      kNone,
    kNone,         kNone,        kNone,           kNone,        kNone,      kNone,      kTemperature,
    kEnergy,       kNone,        kNone};
// Entry 0 is a filler so that slot n reads kGroups[n] directly. The check stops the build when the
// number of property functions changes without this table.
static_assert(sizeof(kGroups) / sizeof(kGroups[0]) == kPropertyFunctionCount + 1);

std::string TemperatureText(bool english) {
  const bool kr = UnitInfo().TUnits == TUnitType::KR;
  return english ? (kr ? "[R]" : "[F]") : (kr ? "[K]" : "[C]");
}

// One setting reads differently in the two systems: kP gives [psia] in English units and, through
// the default case, [kPa] in SI.
std::string PressureText(bool english) {
  const PUnitType p = UnitInfo().PUnits;
  if (english) return p == PUnitType::kP ? "[psia]" : "[atm]";
  switch (p) {
    case PUnitType::baratm: return "[bar]";
    case PUnitType::Pa: return "[Pa]";
    case PUnitType::MPa: return "[MPa]";
    default: return "[kPa]";
  }
}

std::string VolumeText(bool english, bool molar) {
  return english ? (molar ? "[ft3/lbmol]" : "[ft3/lbm]") : (molar ? "[m3/kmol]" : "[m3/kg]");
}

std::string EnergyText(bool english, bool molar) {
  if (english) return molar ? "[Btu/lbmol]" : "[Btu/lbm]";
  const bool j = UnitInfo().EUnits == EnergyType::Joule;
  return molar ? (j ? " [J/kmol]" : "[kJ/kmol]") : (j ? " [J/kg]" : "[kJ/kg]");
}

std::string EntropyText(bool english, bool molar) {
  if (english) return molar ? "[Btu/lbmol-R]" : "[Btu/lbm-R]";
  const bool j = UnitInfo().EUnits == EnergyType::Joule;
  return molar ? (j ? " [J/kgmol-K]" : "[kJ/kmol-K]") : (j ? " [J/kg-K]" : "[kJ/kg-K]");
}

// The independent-property item of a code, with its units.
std::string IndependentText(int code) {
  const bool english = UnitInfo().Units == UnitType::Eng;
  const bool molar = UnitInfo().Specific == SpecificType::Molar;
  // IndependentPropertyAssignment uses the same numbers, so both lists must keep one order: code 5
  // is the enthalpy here and "h=h@" there.
  switch (code) {
    case 1: return "Temperature " + TemperatureText(english);
    case 2: return "Pressure " + PressureText(english);
    case 3: return "Spec. volume " + VolumeText(english, molar);
    case 4: return "Spec. int. energy " + EnergyText(english, molar);
    case 5: return "Spec. enthalpy " + EnergyText(english, molar);
    case 6: return "Spec. entropy " + EntropyText(english, molar);
    case 7: return "Quality [-]";
    case 8: return "Wetbulb " + TemperatureText(english);
    case 9: return "Dewpoint " + TemperatureText(english);
    case 10: return "Humidity ratio [-]";
    case 11: return "Rel. humidity [-]";
    default: return {};
  }
}

// Cuts at the first blank followed by a bracket, so "Pressure [kPa]" becomes "Pressure". A text
// without units comes back whole.
std::string CutUnits(const std::string& s) {
  const size_t p = s.find(" [");
  return p == std::string::npos ? s : s.substr(0, p);
}

// Changes commas without looking at quotes, so it must not run over a substance name that contains
// one.
std::string ApplyListSeparator(std::string s) {
  if (ListSeparator != ',') std::replace(s.begin(), s.end(), ',', ListSeparator);
  return s;
}

// Puts the index text in place of the marks: "T=T@" with index "1" gives "T=T1", and an empty
// index gives "T=T".
std::string ReplaceAt(const std::string& s, const std::string& index) {
  std::string out;
  for (char c : s) {
    if (c == '@') out += index;
    else out += c;
  }
  return out;
}

// Accepts both kinds of slash, because library paths may be written with either one.
std::string FileNameOnly(const std::string& path) {
  const size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Adds a routine under the node of its file (a new top-level node when no
// node has that text).
void AddUnderFile(std::vector<FuncInfoNode>& tree, const std::string& file, FuncInfoNode node) {
  for (FuncInfoNode& n : tree)
    if (n.Text == file && !file.empty()) {
      n.Children.push_back(std::move(node));
      return;
    }
  tree.push_back(std::move(node));
}

const FuncInfoNode* FindNode(const std::vector<FuncInfoNode>& tree, int data) {
  for (const FuncInfoNode& n : tree) {
    if (n.Data == data && data != 0) return &n;
    if (const FuncInfoNode* c = FindNode(n.Children, data)) return c;
  }
  return nullptr;
}

}  // namespace

std::string PropFuncUnits(int slot) {
  // Guards the table lookup below; a slot outside the range has no units instead of reading past
  // the table.
  if (slot < 1 || slot > kPropertyFunctionCount) return {};
  const bool english = UnitInfo().Units == UnitType::Eng;
  const bool molar = UnitInfo().Specific == SpecificType::Molar;
  switch (kGroups[slot]) {
    case kMolarMass: return english ? "[lbm/lbmol]" : "[kg/kmol]";
    case kTemperature: return TemperatureText(english);
    case kPressure: return PressureText(english);
    case kDensity: return english ? (molar ? "[lbmol/ft3]" : "[lbm/ft3]") : (molar ? "[kmol/m3]" : "[kg/m3]");
    case kVolume: return VolumeText(english, molar);
    case kEnergy: return EnergyText(english, molar);
    case kEntropy: return EntropyText(english, molar);
    case kDimensionless: return "[-]";
    case kConductivity: return english ? "[Btu/hr-ft-R]" : "[W/m-K]";
    case kViscosity: return english ? "[lbm/ft-hr]" : "[kg/m-s]";
    case kHumidityRatio: return english ? "[lbm/lbm]" : "[kg/kg]";
    case kSpeed: return english ? "[ft/s]" : "[m/s]";
    case kSurfaceTension: return english ? "[lbf/ft]" : "[N/m]";
    case kExpansion: return english ? "[1/R]" : "[1/K]";
    case kDipole: return "[debye]";
    case kLJEnergy: return english ? "[R]" : "[K]";
    case kLength: return english ? "[ft]" : "[m]";
    default: return {};
  }
}

// The mark @ in these texts is filled in later by ReplaceAt. A code outside 1 to 11 gives an empty
// text.
std::string IndependentPropertyAssignment(int code) {
  static const char* const kTexts[] = {"",     "T=T@",  "P=P@",  "v=v@",     "u=u@", "h=h@",
                                       "s=s@", "x=x@", "B=wb@", "D=DP@", "w=omega@", "r=rh@"};
  return code >= 1 && code <= 11 ? kTexts[code] : "";
}

// A blank, sign or parenthesis would break the name up inside an equation, so such a name is put
// in quotes: CF3-X becomes 'CF3-X'.
std::string QuoteSubstanceName(const std::string& name) {
  return name.find_first_of(" -+(") != std::string::npos ? "'" + name + "'" : name;
}

// Clears the category alone. The next showing opens at the mathematical functions, but still takes
// over the remembered family and solid class.
void ResetFuncInfoCategory() { Last().Category = 0; }
void ResetFuncInfoState() {
  // This also forgets that the missing tables were reported, so the incompressible category is
  // tried, and its warning can appear, again.
  Last() = Remembered{};
  RememberedPicLibKind() = 1;
}

// ---- Incompressible solids and liquids -------------------------------------------

// The property definitions are the message-table rows from this id up to the
// row that reads "done" (kMsgDone), at most 50 of them.
constexpr int kFirstSolidPropertyRow = 1101;

std::vector<IncompressiblePropertyRec> IncompressibleProperties() {
  std::vector<IncompressiblePropertyRec> out;
  const UnitInfoRec& u = UnitInfo();
  const bool english = u.Units == UnitType::Eng;
  // The placeholders are filled before the loop because LoadMessage runs inside it, and the unit
  // texts in the rows depend on the current settings.
  SetPlaceholder(1, u.EUnits == EnergyType::kJoule ? "k" : "");
  SetPlaceholder(2, PropertyUnitsText(2));
  SetPlaceholder(3, PropertyUnitsText(1));
  SetPlaceholder(4, "\\");
  // A missing id ends the list just as the "done" row does, so the definitions must follow one
  // another without a gap.
  for (int id = kFirstSolidPropertyRow; id < kFirstSolidPropertyRow + 50 && HasMessageText(id); ++id) {
    const std::string text = LoadMessage(id);
    if (text == "done") break;
    std::vector<std::string> f;
    size_t from = 0;
    // Splits the row at its bars and keeps empty fields, so that a field's position stays fixed:
    // "a||b" gives three fields. The text after the last bar is added below the loop.
    for (size_t bar; (bar = text.find('|', from)) != std::string::npos; from = bar + 1) f.push_back(text.substr(from, bar - from));
    f.push_back(text.substr(from));
    // A row with fewer than seven fields is passed over, which keeps the fixed positions up to
    // f[6] valid.
    if (f.size() < 7) continue;
    IncompressiblePropertyRec r;
    r.Name = f[0].substr(0, 30);
    r.ColumnName = f[1].substr(0, 30);
    r.ResultName = f[2].substr(0, 30);
    r.NArgs = std::atoi(f[3].c_str());
    r.Units = english ? f[5] : f[4];
    r.HelpContext = std::atoi(f[6].c_str());
    // Only the first mass unit is exchanged, turning "kJ/kg-K" into "kJ/kmol-K". The message rows
    // therefore need to state units per mass only.
    if (u.Specific == SpecificType::Molar) {
      const char* mass = english ? "lbm" : "kg";
      if (const size_t p = r.Units.find(mass); p != std::string::npos)
        r.Units.replace(p, std::strlen(mass), english ? "lbmol" : "kmol");
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> MaterialsHavingColumn(const std::string& folder, const std::string& column) {
  std::vector<std::string> found;
  // The column may carry a row number in brackets. "c[3]" is searched as column C with row 3, and
  // a table then qualifies only if it holds a value in that row; without a number the presence of
  // the column is enough.
  std::string c = UpperCase(column);
  int row = 0;
  if (const size_t b = c.find('['); b != std::string::npos) {
    std::string n = c.substr(b + 1);
    if (const size_t e = n.find(']'); e != std::string::npos) n.erase(e);
    // Text that is not a number gives 0, which is treated like a column without a row.
    row = std::atoi(n.c_str());
    c.erase(b);
  }
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error code form lets a folder that is missing or cannot be read give an empty result
  // instead of an exception.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && UpperCase(it->path().extension().string()) == ".LKT") files.push_back(it->path());
  // A directory is listed in no guaranteed order; sorting makes the result repeatable and fixes
  // which files come before the one that ends the search.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::string bytes;
    if (!ReadWholeFile(path.string(), bytes)) continue;
    // The header's column count (after the 16-byte version text): none ends
    // the search of this folder.
    if (bytes.size() >= 18 && (static_cast<uint8_t>(bytes[16]) | (static_cast<uint8_t>(bytes[17]) << 8)) == 0) break;
    const std::string name = path.stem().string();
    // For this column each table that can be read and has columns counts as a match, without being
    // decoded.
    bool qualifies = c == "FLUIDTYPE$";
    if (!qualifies) {
      // Decoding can leave an error behind. The state is saved before and put back after, so that
      // a damaged table is skipped without making the program appear to have failed.
      const SavedErrorState held;
      const auto t = DecodeLktFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.string());
      held.Restore();
      if (!t) continue;
      for (int k = 1; k <= t->ColumnCount() && !qualifies; ++k) {
        std::string colName = t->ColumnName(k);
        // A column name can run over several lines; the part before the first line break is the
        // one compared.
        colName = colName.substr(0, colName.find_first_of("\r\n"));
        if (UpperCase(Trim(colName)) != c) continue;
        if (row <= 0) qualifies = true;
        else if (t->RowCount() >= row) {
          // A cell that holds -999 counts as having no value, the same as one that was not set.
          qualifies = t->IsSet(row, k) && t->Cell(row, k) != -999.0;
          break;
        }
      }
    }
    // Names are file names without their extension, so two files that differ only in the case of
    // the extension would give the same name twice.
    if (qualifies && std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
  }
  return found;
}

// ---- The model --------------------------------------------------------------------

void FuncInfoModel::Activate() {
  // The lists are rebuilt first and the saved choices replayed afterwards. Saved positions are
  // tested against the new lists, since units, loaded libraries and files may have changed between
  // two showings.
  const Remembered& r = Last();
  // Must be set before a category is shown, because FillSubstances chooses its list by the family.
  family_ = r.Family;
  category_ = FuncInfoCategory::Math;
  classes_.clear();
  // The position in this list is the class number itself; SelectClass stores the position and
  // FillMathFunctions compares it with the catalogue's classes.
  for (int c = 0; c <= 15; ++c) {
    std::string caption(FunctionCategoryCaption(c));
    if (c == 15) caption = "User Function Support";
    classes_.push_back({caption, c});
  }
  // A folder set beforehand is kept. If none can be found the text stays empty, which
  // IncompressibleAvailable takes as not available.
  if (SolidFolder.empty())
    SolidFolder = ResolvePath(JoinPath(ProgramFolder(), "USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE")).value_or(std::string());
  solidProps_ = IncompressibleProperties();
  // The classes: "All Data", then each folder holding material files (the
  // top folder and its direct subfolders), named by its last component with
  // its first letter and the letter after its first blank in capitals.
  solidClasses_ = {"All Data"};
  // Runs parallel to solidClasses_, so both must be extended together. Entry 0 is the top folder,
  // standing beside "All Data".
  solidClassFolders_ = {SolidFolder};
  if (!SolidFolder.empty() && IsDirectory(SolidFolder)) {
    std::vector<std::filesystem::path> folders{SolidFolder};
    std::error_code ec;
    std::vector<std::filesystem::path> subs;
    for (auto it = std::filesystem::directory_iterator(SolidFolder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && it->path().filename().string().rfind('.', 0) != 0) subs.push_back(it->path());
    // Sorted before joining the list, so the top folder stays in front and the subfolders follow
    // in a repeatable order.
    std::sort(subs.begin(), subs.end());
    folders.insert(folders.end(), subs.begin(), subs.end());
    for (const auto& f : folders) {
      bool hasFiles = false;
      for (auto it = std::filesystem::directory_iterator(f, ec);
           !ec && it != std::filesystem::directory_iterator() && !hasFiles; it.increment(ec))
        hasFiles = UpperCase(it->path().extension().string()) == ".LKT";
      if (!hasFiles) continue;
      // The whole name goes to small letters first, so "METAL ALLOYS OLD" ends as "Metal Alloys
      // old": a third word gets no capital.
      std::string caption = LowerCase(f.filename().string());
      if (!caption.empty()) caption[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0])));
      if (const size_t b = caption.find(' '); b != std::string::npos && b + 1 < caption.size())
        caption[b + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[b + 1])));
      solidClasses_.push_back(caption);
      solidClassFolders_.push_back(f.string());
    }
  }
  // A remembered class may be gone because its folder was removed or emptied; the choice then
  // falls back to "All Data".
  solidClass_ = r.SolidClass > 0 && r.SolidClass < static_cast<int>(solidClasses_.size()) ? r.SolidClass : 0;
  // The catalogue is read once for this model, so user tables added later are not picked up by
  // another Activate.
  if (!tablesRead_) {
    if (UserLibFolder.empty()) UserLibFolder = ResolvePath(JoinPath(ProgramFolder(), "USERLIB")).value_or(std::string());
    tables_ = CatalogueUserTables(UserLibFolder, ReadLibraryManagerLines(LibraryManagerPath(UserFolder())));
    tablesRead_ = true;
  }
  switch (r.Category) {
    case 6:
    case 7:
    case 8:
      // The categories 6, 7 and 8 correspond to the picture kinds 1, 2 and 3.
      if (PictureKindAvailable(r.Category - 5)) ShowCategory(static_cast<FuncInfoCategory>(r.Category));
      else ShowCategory(FuncInfoCategory::Math);
      break;
    case 5:
      // A false result means the property functions are showing instead, and the saved solid
      // positions would point into the wrong lists.
      if (!ShowCategory(FuncInfoCategory::Incompressible)) break;
      // The function goes first: selecting it refills the materials and puts their selection back
      // to the first, which would undo a material chosen earlier.
      if (r.SolidFunction >= 0 && r.SolidFunction < static_cast<int>(functions_.size())) SelectFunction(r.SolidFunction);
      if (r.SolidSubstance >= 0 && r.SolidSubstance < static_cast<int>(substances_.size()))
        SelectSubstance(r.SolidSubstance);
      break;
    case 2:
      ShowCategory(FuncInfoCategory::Properties);
      if (r.Substance >= 0 && r.Substance < static_cast<int>(substances_.size())) SelectSubstance(r.Substance);
      if (r.Function >= 0 && r.Function < static_cast<int>(functions_.size())) SelectFunction(r.Function);
      break;
    case 3:
      ShowCategory(LibraryAvailable() ? FuncInfoCategory::Library : FuncInfoCategory::Math);
      break;
    case 4:
      ShowCategory(OutsideAvailable() ? FuncInfoCategory::Outside : FuncInfoCategory::Math);
      break;
    default:
      ShowCategory(FuncInfoCategory::Math);
      // The saved function is restored only along with a class. SelectClass itself returns to the
      // first function, so SelectFunction has to come after it.
      if (r.Category == 1 && r.MathClass > 0) {
        SelectClass(r.MathClass);
        if (r.Function < static_cast<int>(functions_.size())) SelectFunction(r.Function);
      }
      break;
  }
}

void FuncInfoModel::Deactivate() {
  Remembered& r = Last();
  r.Category = static_cast<int>(category_);
  r.Substance = category_ == FuncInfoCategory::Properties ? substance_ : -1;
  r.MathClass = category_ == FuncInfoCategory::Math ? class_ : 0;
  // The incompressible choices go into their own fields and leave Function as it was; the other
  // categories do the reverse.
  if (category_ == FuncInfoCategory::Incompressible) {
    r.SolidClass = solidClass_;
    r.SolidSubstance = substance_;
    r.SolidFunction = function_;
  } else {
    r.Function = function_;
  }
  r.Family = family_;
}

bool FuncInfoModel::IncompressibleAvailable() const {
  // Four conditions must hold: the category was not given up in this run, the property rows were
  // read, and the folder is both known and present on disk.
  return !Last().SolidGivenUp && !solidProps_.empty() && !SolidFolder.empty() && IsDirectory(SolidFolder);
}

const IncompressiblePropertyRec* FuncInfoModel::SelectedSolidProperty() const {
  if (category_ != FuncInfoCategory::Incompressible || function_ < 0 ||
      function_ >= static_cast<int>(functions_.size()))
    return nullptr;
  // The list is filtered and sorted, so a position in it does not match solidProps_. The item's
  // Object holds the index there.
  const int k = functions_[static_cast<size_t>(function_)].Object;
  return k >= 0 && k < static_cast<int>(solidProps_.size()) ? &solidProps_[static_cast<size_t>(k)] : nullptr;
}

void FuncInfoModel::SelectSolidClass(int index) {
  if (index < 0 || index >= static_cast<int>(solidClasses_.size())) return;
  // The class is stored even while another category is showing; its materials are filled when the
  // incompressible category comes up.
  solidClass_ = index;
  if (category_ != FuncInfoCategory::Incompressible) return;
  FillMaterials();
  SetExample();
}

void FuncInfoModel::FillSolidProperties() {
  functions_.clear();
  // A function kept out of the lists shows here only when a table of some
  // class holds its column.
  auto anyTableHolds = [&](const std::string& column) {
    for (const std::string& f : solidClassFolders_)
      if (!f.empty() && !MaterialsHavingColumn(f, column).empty()) return true;
    return false;
  };
  for (size_t k = 0; k < solidProps_.size(); ++k) {
    // A row whose name is no known property function is listed without further question. The table
    // search comes last in the condition, because it reads files from disk.
    const PropertyFunctionRec* f = FindPropertyFunction(solidProps_[k].Name);
    if (f != nullptr && !f->Listed && !anyTableHolds(solidProps_[k].ColumnName)) continue;
    functions_.push_back({solidProps_[k].Name + " [" + solidProps_[k].Units + "]", static_cast<int>(k)});
  }
  std::stable_sort(functions_.begin(), functions_.end(), [](const FuncInfoItem& a, const FuncInfoItem& b) {
    return UpperCase(a.Text) < UpperCase(b.Text);
  });
}

void FuncInfoModel::FillMaterials() {
  // The material list is built from the selected property, so it must be filled again whenever the
  // property or class changes. The selection starts over at the first entry.
  substances_.clear();
  substance_ = 0;
  solidNone_ = false;
  const IncompressiblePropertyRec* p = SelectedSolidProperty();
  if (p != nullptr && !SolidFolder.empty() && IsDirectory(SolidFolder)) {
    // One class searches its own folder; "All Data" searches them all in
    // the order of the classes.
    std::vector<std::string> folders;
    if (solidClass_ > 0) folders.push_back(solidClassFolders_[static_cast<size_t>(solidClass_)]);
    else folders = solidClassFolders_;
    // When the top folder holds tables itself, it stands both as entry 0 for "All Data" and as
    // entry 1 for its own class. One of the two is dropped so that it is not searched twice.
    if (solidClass_ == 0 && folders.size() > 1 && folders[1] == folders[0]) folders.erase(folders.begin());
    for (const std::string& f : folders)
      for (const std::string& m : MaterialsHavingColumn(f, p->ColumnName))
        if (std::none_of(substances_.begin(), substances_.end(), [&](const FuncInfoItem& i) { return i.Text == m; }))
          substances_.push_back({m, 0});
    std::stable_sort(substances_.begin(), substances_.end(), [](const FuncInfoItem& a, const FuncInfoItem& b) {
      return UpperCase(a.Text) < UpperCase(b.Text);
    });
  }
  // A message takes the place of a material, so position 0 stays valid. The flag keeps
  // SolidExample from treating that message as a name.
  if (substances_.empty()) {
    substances_.push_back({"*** No information for this property ***", 0});
    solidNone_ = true;
  }
}

bool FuncInfoModel::LibraryAvailable() const {
  for (int n = 1; n <= RoutineCount(); ++n)
    if (const FuncProcRec* r = Routine(n); r != nullptr && r->FromLibrary) return true;
  // A module without variables does not count here, as FillLibraryTree gives it no node either.
  const auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && blocks[b]->isExternal && blocks[b]->NVars() > 0) return true;
  return false;
}

bool FuncInfoModel::OutsideAvailable() const {
  return !OutsideFunctions().empty() || !OutsideRoutines().empty();
}

// Returns whether the asked category is the one showing. A false result means that the
// incompressible tables were not available and the property functions took their place, after a
// warning that is given once.
bool FuncInfoModel::ShowCategory(FuncInfoCategory asked) {
  FuncInfoCategory c = asked;
  if (c == FuncInfoCategory::Incompressible && !IncompressibleAvailable()) {
    if (!Last().SolidGivenUp) Alert(LoadMessage(kMsgNoIncompressibleTables), kAlertWarning, true);
    Last().SolidGivenUp = true;
    c = FuncInfoCategory::Properties;
  }
  category_ = c;
  // The substance is not reset here. FillMaterials starts it at 0, while FillSubstances keeps the
  // old position as long as it fits the new list.
  function_ = 0;
  node_ = 0;
  switch (c) {
    case FuncInfoCategory::Math:
      class_ = 0;
      FillMathFunctions();
      break;
    case FuncInfoCategory::Properties:
      // The substances come first, because the independent properties depend on the fluid type of
      // the selected one.
      FillSubstances();
      UpdateIndependentProperties();
      break;
    case FuncInfoCategory::Library:
      FillLibraryTree();
      break;
    case FuncInfoCategory::Outside:
      FillOutsideTree();
      break;
    case FuncInfoCategory::Incompressible:
      // The properties come first, because the materials are searched by the selected property's
      // column.
      FillSolidProperties();
      FillMaterials();
      break;
    case FuncInfoCategory::HeatTransfer:
    case FuncInfoCategory::MachineDesign:
    case FuncInfoCategory::UserDefined:
      ShowPictureKind();
      return true;
  }
  SetExample();
  return category_ == asked;
}

void FuncInfoModel::FillMathFunctions() {
  functions_.clear();
  const auto& cat = FunctionCatalogue();
  for (int n = 1; n <= kFunctionCatalogueSize && n < static_cast<int>(cat.size()); ++n) {
    const FunctionCatalogueRec& f = cat[static_cast<size_t>(n)];
    // Class 0 takes the whole catalogue, and a function with two classes appears under both. The
    // item keeps its catalogue number, since sorting changes its position.
    if (class_ == 0 || f.Category == class_ || f.Category2 == class_) functions_.push_back({f.Name, n});
  }
  std::stable_sort(functions_.begin(), functions_.end(), [](const FuncInfoItem& a, const FuncInfoItem& b) {
    return UpperCase(a.Text) < UpperCase(b.Text);
  });
}

void FuncInfoModel::SelectClass(int index) {
  if (index < 0 || index >= static_cast<int>(classes_.size())) return;
  class_ = index;
  function_ = 0;
  FillMathFunctions();
  SetExample();
}

void FuncInfoModel::SetFamily(SubstanceFamily f) {
  family_ = f;
  // A position in one family's list means nothing in another's, so the selection starts at the
  // first. The function is kept by its text if the new family has it too.
  substance_ = 0;
  if (category_ == FuncInfoCategory::Properties) {
    FillSubstances();
    UpdateIndependentProperties();
    SetExample();
  }
}

void FuncInfoModel::FillSubstances() {
  substances_.clear();
  if (family_ == SubstanceFamily::Nasa) {
    // Every species of the NASA data file, each with its record number (from
    // 1): 497-byte records, each opening with the species name as a short
    // string. A truncated last record still gives its name when that is whole.
    std::string bytes;
    const std::string file = NasaDataFile();
    if (!file.empty() && ReadWholeFile(file, bytes)) {
      for (size_t rec = 0; rec < static_cast<size_t>(kNasaMaxRecords); ++rec) {
        const size_t at = rec * kNasaRecordSize;
        if (at >= bytes.size()) break;
        // The length byte is capped at the size of the name field, so a damaged record cannot draw
        // in data beyond its name.
        const size_t len = std::min<size_t>(static_cast<uint8_t>(bytes[at]), kNasaNameLength);
        if (at + 1 + len > bytes.size()) break;
        const std::string name = Trim(bytes.substr(at + 1, len));
        // Records with a blank name are left out but still counted, so the stored number remains
        // the true record number in the file.
        if (!name.empty()) substances_.push_back({name, static_cast<int>(rec) + 1});
      }
    }
  }
  const auto& table = SubstanceTable();
  for (size_t i = 0; family_ != SubstanceFamily::Nasa && i < table.size(); ++i) {
    const SubstanceRec& s = table[i];
    const int n = static_cast<int>(i);
    switch (family_) {
      case SubstanceFamily::Brines:
        // The item shows the name and the description in parentheses, cut to 63 characters.
        // PropertyExample later finds the name by cutting at the blank before the parenthesis.
        if (s.Kind == kSubstanceBrine)
          substances_.push_back({(s.Name + " (" + s.Description + ")").substr(0, 63), n});
        break;
      case SubstanceFamily::Nasa:  // read from the data file above
        break;
      case SubstanceFamily::RealFluids:
        // Two kinds of substance are listed together as real fluids, without the names that
        // contain "_MH".
        if ((s.Kind == kSubstanceRealFluid || s.Kind == kSubstanceHelmholtz) &&
            UpperCase(s.Name).find("_MH") == std::string::npos)
          substances_.push_back({s.Name, n});
        break;
      case SubstanceFamily::IdealGases:
        if (s.Kind == kSubstanceIdealGas) substances_.push_back({s.Name, n});
        break;
      case SubstanceFamily::MoistAir:
        if (s.Kind == kSubstanceMoistAir) substances_.push_back({s.Name, n});
        break;
    }
  }
  std::stable_sort(substances_.begin(), substances_.end(), [](const FuncInfoItem& a, const FuncInfoItem& b) {
    return UpperCase(a.Text) < UpperCase(b.Text);
  });
  // Keeps the position valid when the new list is shorter; with an empty list it is 0 and callers
  // still have to test for emptiness.
  if (substance_ >= static_cast<int>(substances_.size())) substance_ = 0;
}

void FuncInfoModel::SelectSubstance(int index) {
  if (index < 0 || index >= static_cast<int>(substances_.size())) return;
  substance_ = index;
  if (category_ == FuncInfoCategory::Properties) UpdateIndependentProperties();
  SetExample();
}

// Finds the first item that is the name itself or the name followed by a blank, without regard to
// case. "XY" finds "XY (text)" but not "XYZ"; -1 means not found.
int FuncInfoModel::SubstanceIndex(const std::string& name) const {
  for (size_t i = 0; i < substances_.size(); ++i)
    if (UpperCase(CutUnits(substances_[i].Text)).rfind(UpperCase(name), 0) == 0 &&
        (substances_[i].Text.size() == name.size() || substances_[i].Text[name.size()] == ' '))
      return static_cast<int>(i);
  return -1;
}

int FuncInfoModel::FluidType() const {
  // Both gas families answer 1 before the table is consulted, since a NASA item's number is a
  // record number and would pick an unrelated substance there.
  if (family_ == SubstanceFamily::IdealGases || family_ == SubstanceFamily::Nasa) return 1;
  if (substances_.empty()) return 0;
  const int n = substances_[static_cast<size_t>(substance_)].Object;
  const auto& table = SubstanceTable();
  if (n < 0 || n >= static_cast<int>(table.size())) return 0;
  // The sign is dropped, so kinds that differ only in sign are treated alike by the callers.
  return std::abs(table[static_cast<size_t>(n)].Kind);
}

void FuncInfoModel::UpdateIndependentProperties() {
  // The selected function is remembered by its text, units included, because its position can
  // change with the family. If the text is not found again, the first function is selected.
  const std::string held = function_ >= 0 && function_ < static_cast<int>(functions_.size())
                               ? functions_[static_cast<size_t>(function_)].Text
                               : std::string();
  functions_.clear();
  for (int i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyFunctionRec& f = PropertyFunctionSlot(i);
    bool passes = false;
    switch (family_) {
      case SubstanceFamily::RealFluids: passes = f.RealFluid; break;
      case SubstanceFamily::IdealGases: passes = f.IdealGas; break;
      case SubstanceFamily::MoistAir: passes = f.MoistAir; break;
      case SubstanceFamily::Nasa: passes = f.NasaSpecies; break;
      case SubstanceFamily::Brines: passes = f.Brine; break;
    }
    // The blank after the name is where CutUnits later separates name and units. Object keeps the
    // slot number, which sorting does not disturb.
    if (passes && f.Listed) functions_.push_back({(f.Name + " ").substr(0, 22) + PropFuncUnits(i), i});
  }
  std::stable_sort(functions_.begin(), functions_.end(), [](const FuncInfoItem& a, const FuncInfoItem& b) {
    return UpperCase(a.Text) < UpperCase(b.Text);
  });
  function_ = 0;
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i].Text == held) function_ = static_cast<int>(i);

  // Both boxes are cleared before the early returns below, so nothing of the previous function
  // remains in them.
  box1_ = IPBox{};
  box2_ = IPBox{};
  ipGroup_ = false;
  if (substances_.empty() || functions_.empty()) return;
  const int slot = functions_[static_cast<size_t>(function_)].Object;
  const PropertyFunctionRec& f = PropertyFunctionSlot(slot);
  const int nargs = f.NIndicators;
  const int ft = FluidType();
  // The group stays off for the gas families even though their boxes may still be filled below;
  // PropertyExample writes their inputs from fixed patterns instead.
  ipGroup_ = nargs != 0 && family_ != SubstanceFamily::IdealGases && family_ != SubstanceFamily::Nasa &&
             family_ != SubstanceFamily::Brines && ft != kSubstanceBrine;
  if (ft == kSubstanceBrine) return;
  const std::string& u = f.UCName;
  auto add = [](IPBox& b, int code) { b.Items.push_back({IndependentText(code), code}); };
  // A saturation temperature follows from the pressure alone, so the box shows that one entry and
  // offers no choice.
  if (u == "T_SAT") {
    add(box1_, 2);
    box1_.Selected = 0;
    box1_.Visible = true;
    box1_.Enabled = false;
    return;
  }
  if (u == "P_SAT" || u == "SURFACETENSION" || u == "ENTHALPY_VAPORIZATION") {
    add(box1_, 1);
    box1_.Selected = 0;
    box1_.Visible = true;
    box1_.Enabled = false;
    // Here either the temperature or the pressure will do, so the box becomes a real choice
    // between two entries.
    if (u == "ENTHALPY_VAPORIZATION") {
      add(box1_, 2);
      box1_.Enabled = true;
    }
    return;
  }
  if (nargs <= 1) return;
  // A property is not offered as an input to itself. For ENTHALPY of a type 2 fluid the codes
  // become 1, 2, 3, 4, 6 and 7; a type 3 fluid gets 1 and then 8 to 11.
  if (u != "TEMPERATURE") add(box1_, 1);
  if (u != "PRESSURE" && ft != 3) add(box1_, 2);
  if (ft != 3 && u != "VOLUME" && u != "DENSITY") add(box1_, 3);
  if (ft != 3 && u != "INTENERGY") add(box1_, 4);
  if (u != "ENTHALPY") add(box1_, 5);
  if (ft != 3 && u != "ENTROPY") add(box1_, 6);
  if (ft == 2 && u != "QUALITY") add(box1_, 7);
  if (ft == 3) {
    if (u != "WETBULB") add(box1_, 8);
    if (u != "DEWPOINT") add(box1_, 9);
    if (u != "HUMRAT") add(box1_, 10);
    if (u != "RELHUM") add(box1_, 11);
  }
  box1_.Selected = 0;
  box1_.Visible = box2_.Visible = true;
  box2_.Items = box1_.Items;
  // For type 3 the boxes are made disjoint: the first keeps codes below 8, the second loses its
  // leading entries. WETBULB starts with 1, 5, 9, 10, 11 and ends with 1, 5 in the first box and
  // 9, 10, 11 in the second. ENTHALPY and TEMPERATURE have just one entry below 8, so one removal
  // is enough.
  if (ft == 3) {
    std::erase_if(box1_.Items, [](const FuncInfoItem& i) { return i.Object >= 8; });
    if (!box2_.Items.empty()) box2_.Items.erase(box2_.Items.begin());
    if (u != "ENTHALPY" && u != "TEMPERATURE" && !box2_.Items.empty()) box2_.Items.erase(box2_.Items.begin());
  }
  // The first box starts at its first entry and the second at its second, so that two equal lists
  // do not begin with the same property.
  box2_.Selected = box2_.Items.size() > 1 ? 1 : 0;
  // For the quality the second box loses the pressure and starts at the enthalpy, so the opening
  // pair is temperature and enthalpy.
  if (u == "QUALITY") {
    std::erase_if(box2_.Items, [](const FuncInfoItem& i) { return i.Object == 2; });
    for (size_t i = 0; i < box2_.Items.size(); ++i)
      if (box2_.Items[i].Object == 5) box2_.Selected = static_cast<int>(i);
  }
  if (ft == 1) {
    if (u == "INTENERGY" || u == "ENTHALPY") box2_.Visible = false;
    if (u == "TEMPERATURE") {
      // For TEMPERATURE the entries are the codes 2, 3, 4, 5 and 6, so position 3 is the enthalpy.
      // The minimum keeps the position inside a shorter list.
      box1_.Selected = std::min<int>(3, static_cast<int>(box1_.Items.size()) - 1);
      box2_.Visible = false;
    }
    // For a type 1 fluid these functions need the temperature alone, although the function table
    // gives those that get this far more than one input.
    static const char* const kOneInput[] = {"CP", "CV", "SPECHEAT", "CONDUCTIVITY", "VISCOSITY",
                                            "PRANDTL", "SOUNDSPEED", "VOLEXPCOEF"};
    for (const char* n : kOneInput)
      if (u == n) {
        box1_.Enabled = false;
        box2_.Visible = false;
      }
  }
}

void FuncInfoModel::SelectFunction(int index) {
  if (index < 0 || index >= static_cast<int>(functions_.size())) return;
  function_ = index;
  // This fills the function list again as well; the new selection survives because it is looked up
  // by its text.
  if (category_ == FuncInfoCategory::Properties) UpdateIndependentProperties();
  if (category_ == FuncInfoCategory::Incompressible) FillMaterials();
  SetExample();
}

int FuncInfoModel::FunctionIndex(const std::string& name) const {
  for (size_t i = 0; i < functions_.size(); ++i)
    if (UpperCase(Trim(CutUnits(functions_[i].Text))) == UpperCase(name)) return static_cast<int>(i);
  return -1;
}

void FuncInfoModel::SelectIndependent(int box, int index) {
  // The box the user changed is a, and b is the other one, which may have to move or disappear in
  // response.
  IPBox& a = box == 1 ? box1_ : box2_;
  IPBox& b = box == 1 ? box2_ : box1_;
  if (index < 0 || index >= static_cast<int>(a.Items.size())) return;
  a.Selected = index;
  const PropertyFunctionRec& f =
      PropertyFunctionSlot(functions_.empty() ? 0 : functions_[static_cast<size_t>(function_)].Object);
  // The two entries are alternatives, not a pair, so the second box goes away whichever of them is
  // chosen.
  if (box == 1 && f.UCName == "ENTHALPY_VAPORIZATION" && a.Items.size() == 2) {
    b.Visible = false;
    SetExample();
    return;
  }
  // The two boxes never name one property: the other moves on (from its last
  // entry to its first).
  if (b.Selected >= 0 && !b.Items.empty() &&
      CutUnits(a.Items[static_cast<size_t>(a.Selected)].Text) == CutUnits(b.Items[static_cast<size_t>(b.Selected)].Text))
    b.Selected = b.Selected + 1 < static_cast<int>(b.Items.size()) ? b.Selected + 1 : 0;
  const std::string sel = UpperCase(a.Items[static_cast<size_t>(a.Selected)].Text);
  // In a type 1 fluid temperature, internal energy and enthalpy determine one another, so a single
  // input is enough. The test looks for parts of the caption: "Spec. int. energy" is recognised by
  // "ENERGY".
  const bool oneInput = FluidType() == 1 && (f.UCName == "TEMPERATURE" || f.UCName == "INTENERGY" || f.UCName == "ENTHALPY") &&
                        (sel.find("TEMP") != std::string::npos || sel.find("ENTHALPY") != std::string::npos ||
                         sel.find("ENERGY") != std::string::npos);
  // A choice in the second box does not hide the first, even when one input would do.
  if (box == 1 || !oneInput) b.Visible = !oneInput && !b.Items.empty();
  SetExample();
}

// ---- Library and outside routines ----------------------------------------------------

void FuncInfoModel::FillLibraryTree() {
  tree_.clear();
  // File nodes first, sorted; then the routines under their files.
  std::vector<std::string> files;
  for (int n = 1; n <= RoutineCount(); ++n)
    if (const FuncProcRec* r = Routine(n); r != nullptr && r->FromLibrary && !r->LibraryFile.empty())
      files.push_back(FileNameOnly(r->LibraryFile));
  const auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && blocks[b]->isExternal && !blocks[b]->inFileName.empty())
      files.push_back(FileNameOnly(blocks[b]->inFileName));
  // Sorting is needed for unique, which removes neighbouring duplicates only. Names are compared
  // without their folders, so equally named files from two folders share one node.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  // A file node's data is -k: entry k of its help files.
  fileHelp_.clear();
  for (const std::string& f : files) {
    std::string help;
    // The path is matched by file name without regard to case, and the last matching entry
    // supplies the help file.
    for (const LibraryFileEntry& e : LibraryFiles())
      if (UpperCase(FileNameOnly(e.Path)) == UpperCase(f)) help = e.HelpFile;
    fileHelp_.push_back(help);
    tree_.push_back({f, -static_cast<int>(fileHelp_.size()), {}});
  }
  for (int n = 1; n <= RoutineCount(); ++n) {
    const FuncProcRec* r = Routine(n);
    // A private routine gets no node, but its file was already listed above and may stand there
    // without children.
    if (r == nullptr || !r->FromLibrary || r->isPrivate) continue;
    AddUnderFile(tree_, FileNameOnly(r->LibraryFile), {r->Name, n, {}});
  }
  for (size_t b = 1; b < blocks.size(); ++b) {
    const BlockRec* blk = blocks[b].get();
    if (blk == nullptr || !blk->isExternal || blk->NVars() < 1 || blk->isPrivate) continue;
    // Modules are numbered from 750 upwards to tell them from routines: module 3 is 753.
    // LibraryExample and SetExample undo this, so routine numbers must not go beyond 750.
    AddUnderFile(tree_, FileNameOnly(blk->inFileName), {blk->Name, 750 + static_cast<int>(b), {}});
  }
}

void FuncInfoModel::FillOutsideTree() {
  tree_.clear();
  struct Entry {
    std::string sortKey, name, folder;
    int number;
  };
  std::vector<Entry> entries;
  // Procedures are numbered on from the functions. With three functions the second procedure is 5,
  // and OutsideExample gets its index back as 5 - 3 - 1 = 1.
  const int nFunc = static_cast<int>(OutsideFunctions().size());
  for (int i = 0; i < nFunc; ++i) {
    const OutsideFunctionRec& f = *OutsideFunctions()[static_cast<size_t>(i)];
    // The added letter puts a function before a procedure of the same name, and it is read back
    // below to tell which of the two an entry is.
    entries.push_back({f.Name + "F", f.Name, f.LibraryFolder, i + 1});
  }
  for (size_t i = 0; i < OutsideRoutines().size(); ++i) {
    const OutsideRoutineRec& r = *OutsideRoutines()[i];
    entries.push_back({r.Name + "P", r.Name, r.LibraryFolder, nFunc + static_cast<int>(i) + 1});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
  // Routines of a routine library go under a node of their file (data -k:
  // entry k of the help files); the program's own stay at the top.
  fileHelp_.clear();
  for (const Entry& e : entries) {
    const bool function = e.sortKey.back() == 'F';
    const LoadedRoutine* from = nullptr;
    // The kind is compared as well as the name, since a function and a procedure may share one.
    for (const LoadedRoutine& r : LoadedRoutines())
      if (r.Function == function && r.Name == e.name) from = &r;
    if (from == nullptr) {
      tree_.push_back({e.name, e.number, {}});
      continue;
    }
    const std::string file = UpperCase(FileNameOnly(from->FilePath));
    auto node = std::find_if(tree_.begin(), tree_.end(), [&](const FuncInfoNode& n) { return n.Data < 0 && n.Text == file; });
    if (node == tree_.end()) {
      fileHelp_.push_back(from->HelpFile);
      tree_.push_back({file, -static_cast<int>(fileHelp_.size()), {}});
      // Adding to the tree can move its nodes and make the iterator invalid, so it is taken anew.
      node = tree_.end() - 1;
    } else if (fileHelp_[static_cast<size_t>(-node->Data - 1)].empty()) {
      // The file's help comes from its first listed routine that names one; later routines do not
      // replace it.
      fileHelp_[static_cast<size_t>(-node->Data - 1)] = from->HelpFile;
    }
    node->Children.push_back({e.name, e.number, {}});
  }
}

void FuncInfoModel::SelectNode(int data) {
  node_ = data;
  SetExample();
}

// ---- Examples ---------------------------------------------------------------------------

std::string FuncInfoModel::PropertyExample() const {
  if (substances_.empty() || functions_.empty()) return {};
  std::string subst = substances_[static_cast<size_t>(substance_)].Text;
  if (subst.find_first_of(" ,") != std::string::npos) subst = "'" + subst + "'";
  // The quoting above took in the description too. Cutting "'XY (text)'" at the parenthesis leaves
  // "'XY", whose opening quote must go as well.
  if (family_ == SubstanceFamily::Brines) {
    const size_t p = subst.find(" (");
    if (p != std::string::npos) subst = subst.substr(0, p);
    if (!subst.empty() && subst[0] == '\'') subst.erase(0, 1);
  }
  const std::string& i = IndexText;
  const std::string ls(1, ListSeparator);
  const PropertyFunctionRec& f = PropertyFunctionSlot(functions_[static_cast<size_t>(function_)].Object);
  const int n = substances_[static_cast<size_t>(substance_)].Object;
  const auto& table = SubstanceTable();
  // (A NASA item's number is its record in the data file, not a substance.)
  const bool brine = family_ != SubstanceFamily::Nasa && n >= 0 && n < static_cast<int>(table.size()) &&
                     table[static_cast<size_t>(n)].Kind == kSubstanceBrine;
  if (brine) {
    std::string call;
    if (f.NIndicators == 0) call = f.Name + "(" + subst + ")";
    else if (f.UCName == "FREEZINGPT" || f.UCName == "MOLARMASS_SOLN") call = f.Name + "(" + subst + ",C=C@)";
    else call = f.Name + "(" + subst + ",T=T@,C=C@)";
    // The pressure is inserted before the closing parenthesis: "T=T@,C=C@)" becomes
    // "T=T@,C=C@,P=P@)".
    if (f.UCName == "ENTHALPY") call.insert(call.size() - 1, ",P=P@");
    std::string text = ReplaceAt(f.Symbol + "=" + call, i);
    // The brine call was written with commas, which cannot separate arguments while the comma is
    // the decimal sign.
    if (DecimalSeparator == ',') std::replace(text.begin(), text.end(), ',', ';');
    return text;
  }
  if (family_ == SubstanceFamily::IdealGases || family_ == SubstanceFamily::Nasa) {
    subst = QuoteSubstanceName(subst);
    std::string call;
    // These depend on the pressure too, even for an ideal gas. A function such as the enthalpy
    // falls to the later branch and gets the temperature alone.
    if (f.UCName == "ENTROPY" || f.UCName == "VOLUME" || f.UCName == "DENSITY")
      call = f.Name + "(" + subst + ls + "T=T@" + ls + "P=P@)";
    else if (f.UCName == "TEMPERATURE")
      call = f.Name + "(" + subst + ls + "s=s@" + ls + "P=P@)";
    else if (f.NIndicators != 0)
      call = f.Name + "(" + subst + ls + "T=T@)";
    else
      call = f.Name + "(" + subst + ")";
    return ReplaceAt(f.Symbol + "=" + call, i);
  }
  std::string args;
  // A hidden box adds nothing, so the number of arguments follows from what
  // UpdateIndependentProperties and SelectIndependent left visible.
  for (const IPBox* b : {&box1_, &box2_})
    if (b->Visible && b->Selected >= 0) args += ls + IndependentPropertyAssignment(b->SelectedCode());
  std::string call = f.Name + "(" + subst + args + (FluidType() == kSubstanceMoistAir ? ls + "P=P1)" : ")");
  return ReplaceAt(f.Symbol + "=" + call, i);
}

std::string FuncInfoModel::LibraryExample() const {
  // A file node has a negative number and 0 means no selection; neither has a call to show.
  if (node_ <= 0) return {};
  if (node_ <= 750) {
    const FuncProcRec* r = Routine(node_);
    if (r == nullptr) return {};
    if (!r->FromLibrary) return "not available";
    // The stored header starts with its keyword and one separator.
    std::string text = Trim(r->HeaderLine);
    const std::string up = UpperCase(text);
    for (const char* word : {"FUNCTION", "PROCEDURE"})
      if (up.rfind(word, 0) == 0) {
        // "FUNCTION CircleArea(d)" becomes "CircleArea(d)".
        text = Trim(text.substr(std::strlen(word) + 1));
        break;
      }
    // A routine with outputs is used as a statement and not inside an expression, so its example
    // begins with CALL.
    if (r->NOuts > 0) {
      // A header kept with the list separator in place of its colon gets
      // the colon back.
      if (text.find(':') == std::string::npos && r->ColonPos >= 0 && r->ColonPos < static_cast<int>(text.size()))
        text[static_cast<size_t>(r->ColonPos)] = ':';
      text = "CALL " + text;
    }
    return text;
  }
  const auto& blocks = Blocks().blocks;
  const size_t b = static_cast<size_t>(node_ - 750);
  if (b >= blocks.size() || !blocks[b]) return {};
  const std::string& h = blocks[b]->HeaderLine;
  // Replaces the first six characters, the length of the word MODULE, and keeps the blank after
  // them to separate CALL from the name.
  return h.size() >= 6 ? "CALL" + h.substr(6) : h;
}

std::string FuncInfoModel::OutsideExample() const {
  if (node_ <= 0) return " ";
  const int nFunc = static_cast<int>(OutsideFunctions().size());
  // The routine is asked for its example in example mode (-1) with an empty
  // text buffer; whatever it leaves there is the example.
  char buf[kOutsideTextSize] = {};
  std::string builtinText;
  bool ok = true, arrayStyle = false;
  std::string name;
  if (node_ <= nFunc) {
    OutsideFunctionRec& f = *OutsideFunctions()[static_cast<size_t>(node_ - 1)];
    name = f.Name;
    if (f.Entry == nullptr) return "no example available";
    int32_t mode = -1;
    ok = RunOutsideCall(f.LibraryFolder, [&] { f.Entry(buf, &mode, nullptr); });
  } else {
    const size_t k = static_cast<size_t>(node_ - nFunc - 1);
    // A number that no longer matches a routine leaves the present example standing.
    if (k >= OutsideRoutines().size()) return example_;
    OutsideRoutineRec& r = *OutsideRoutines()[k];
    name = r.Name;
    // This routine's example comes from the message table, so it is not run.
    if (r.Name == "CURVEFIT1D") return std::string(MessageText(kMsgCurveFitCallExample));
    // The calling forms are tried in a fixed order: array style, argument list, then built in. The
    // first one with an entry decides how the request for the example is passed.
    if (r.ArrayStyle && r.ArrayEntry != nullptr) {
      arrayStyle = true;
      // Room for the routine's own counts, and never less than ten values.
      int32_t len = 0, err = -1, nIn = std::max(r.CompiledInputs, 0), nOut = std::max(r.CompiledOutputs, 0);
      std::vector<double> in(static_cast<size_t>(std::max(nIn, 10))), out(static_cast<size_t>(std::max(nOut, 10)));
      ok = RunOutsideCall(r.LibraryFolder, [&] { r.ArrayEntry(buf, &len, &err, &nIn, in.data(), &nOut, out.data()); });
    } else if (r.ListEntry != nullptr) {
      int32_t mode = -1;
      ok = RunOutsideCall(r.LibraryFolder, [&] { r.ListEntry(buf, &mode, nullptr, nullptr); });
    } else if (r.BuiltinList != nullptr) {
      std::vector<double> outputs;
      ok = RunOutsideCall(r.LibraryFolder, [&] { r.BuiltinList(builtinText, -1, {}, outputs, r.LibraryFolder); });
    } else {
      return "no example available";
    }
  }
  // After a failed call the user is warned and the previous example stays, since the buffer may
  // hold half a text.
  if (!ok) {
    // The name must be in its placeholder before the message is loaded.
    SetPlaceholder(1, name.substr(0, 120));
    std::string text = LoadMessage(kMsgUnresolvable);
    if (!arrayStyle) text += std::string(MessageText(kMsgCheckInputs));
    Alert(text, kAlertError, true);
    return example_;
  }
  // Ends the text even if the routine filled the buffer to its last byte without a closing zero.
  buf[kOutsideTextSize - 1] = '\0';
  // Only the built-in form writes builtinText; the other forms leave it empty and answer through
  // the buffer.
  const std::string text = builtinText.empty() ? std::string(buf) : builtinText;
  return text.empty() ? "no example available" : text;
}

std::string FuncInfoModel::SolidExample() const {
  const IncompressiblePropertyRec* p = SelectedSolidProperty();
  if (p == nullptr) return {};
  if (solidNone_) return {};
  if (substances_.empty()) return "no example available";
  const std::string subst = QuoteSubstanceName(substances_[static_cast<size_t>(substance_)].Text);
  std::string func = p->Name;
  // A property name may carry an addition in parentheses, which does not belong in the call. The
  // search starts at the second character, so at least one is left.
  if (const size_t b = func.find('(', 1); b != std::string::npos) func.erase(b);
  const std::string ls(1, ListSeparator);
  std::string text = p->ResultName + "=" + func + "(" + subst;
  switch (p->NArgs) {
    case 0: text += ")"; break;
    case 1: text += ls + " T=T" + IndexText + ")"; break;
    case 2: text += ls + " T=T" + IndexText + ls + " P=P" + IndexText + ")"; break;
    default: break;
  }
  // The result gets the index as well: with "2" a text that begins "k=" begins "k2=".
  if (!IndexText.empty()) text.insert(text.find('='), IndexText);
  return text;
}

void FuncInfoModel::SetExample() {
  // Cleared before the branches, so a return on the way leaves no view of a file from an earlier
  // selection.
  viewEnabled_ = false;
  viewFile_.clear();
  std::string text;
  switch (category_) {
    case FuncInfoCategory::Math:
      if (function_ >= 0 && function_ < static_cast<int>(functions_.size()))
        text = FunctionCatalogueSlot(functions_[static_cast<size_t>(function_)].Object).Template;
      break;
    case FuncInfoCategory::Properties:
      text = PropertyExample();
      // These examples carry their own separators; a pass would also change
      // a comma inside a quoted NASA species name ('B2H3,db').
      if (!text.empty() && (family_ == SubstanceFamily::Brines || family_ == SubstanceFamily::IdealGases ||
                            family_ == SubstanceFamily::Nasa)) {
        // The length limit is applied here too, because this return passes by the common ending.
        example_ = text.substr(0, 255);
        return;
      }
      break;
    case FuncInfoCategory::Library:
      if (tree_.empty()) {
        example_ = "There are no ZOR library files.";
        return;
      }
      text = LibraryExample();
      // The same split at 750 as in FillLibraryTree: routines up to it, modules above it.
      if (node_ > 0 && node_ <= 750) {
        if (const FuncProcRec* r = Routine(node_); r != nullptr && r->FromLibrary) viewFile_ = r->LibraryFile;
      } else if (node_ > 750) {
        const auto& blocks = Blocks().blocks;
        const size_t b = static_cast<size_t>(node_ - 750);
        if (b < blocks.size() && blocks[b]) viewFile_ = blocks[b]->inFileName;
      }
      // A file node has no text to view, so its negative number leaves the view off.
      viewEnabled_ = node_ > 0;
      break;
    case FuncInfoCategory::Outside:
      if (tree_.empty()) {
        example_ = "There are no external library routines";
        return;
      }
      text = OutsideExample();
      break;
    case FuncInfoCategory::Incompressible:
      if (solidProps_.empty()) {
        example_ = "The property data in USERLIB\\ZOR_SYSTEM\\INCOMPRESSIBLE directory was not loaded";
        return;
      }
      text = SolidExample();
      break;
    case FuncInfoCategory::HeatTransfer:
    case FuncInfoCategory::MachineDesign:
    case FuncInfoCategory::UserDefined:
      return;  // a picture or a value-list row sets it
  }
  // The separator is a single character, so exchanging it after the cut keeps the text within 255
  // characters.
  example_ = ApplyListSeparator(text.substr(0, 255));
}

void FuncInfoModel::Paste(const std::string& text) const {
  EditorHost& e = Editor();
  // Protected equations take nothing (the editor refuses the edit too).
  if (e.ReadOnly()) return;
  // Position and lengths are read before the replacement, which changes both the text and the
  // selection.
  const int at = e.SelectionStart();
  const int kept = static_cast<int>(e.Text().size()) - e.SelectionLength();
  e.ReplaceRanges({{at, e.SelectionLength(), text}});
  // The caret stands after the pasted text, as after any paste.
  const int end = at + static_cast<int>(e.Text().size()) - kept;
  e.Select(end, end);
}

}  // namespace zor
