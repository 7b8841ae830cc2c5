/*
 * Finds a material's lookup file, decodes it and turns it into captions, temperature limits and
 * reference lines for display. LoadMaterialInfo passes the folder and then its subfolders to
 * ReadMaterialFile until one result has Found set. ReadMaterialFile names the columns through the
 * caption table and derives their limits from the rows that hold values. MaterialReferenceText
 * later works on that result alone, without going back to the file.
 */
#include "windows/equations/funcinfo/material_info.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

struct Caption {
  const char* Name;
  const char* Description;
  const char* Function;
};
// Names must be in upper case, because the column name is upper-cased before it is compared as a
// whole. The degree texts are split into pieces because C and F are hex digits and would otherwise
// become part of the escape before them.
constexpr Caption kCaptions[] = {
    {"K", "Thermal Conductivity", "Conductivity"},
    {"RHO", "Density", "Density"},
    {"C", "Specific Heat", "SpecificHeat or Cp or Cv"},
    {"U", "Specific Internal Energy", "IntEnergy"},
    {"H", "Specific Enthalpy", "Enthalpy"},
    {"MU", "Viscosity", "Viscosity"},
    {"BETA", "Vol. Thermal Expansion Coef.", "VolExpCoef"},
    {"E", "Young's Modulus", "YoungsModulus"},
    {"NU", "Poisson's Ratio", "PoissonsRatio"},
    {"ALPHA", "Linear Thermal Expansion Coef.", "LinearExpCoef"},
    {"PV", "Vapor Pressure", "P_sat"},
    {"DELTAL\\L_293", "Length/Length at 20\xC2\xB0" "C (68\xC2\xB0" "F)", "Total Thermal Expansion"},
    {"EPSILON", "Emissivity", "Emissivity"},
    {"SU", "Ultimate Stress", "UltimateStress"},
    {"SY", "Yield Stress", "YieldStress"},
    {"SIGMA", "Surface Tension", "SurfaceTension"},
    {"RHO_E", "Electrical Resistivity", "ElectricalResistivity"},
    {"S", "Specific Entropy", "Entropy"},
    {"DELTAH_VAP", "Enthalpy change of vaporizatio", "Enthalpy_vaporization"},
};

constexpr DecForm kAutoForm{DecStyle::Auto, 4};

// The column name up to its first line break.
std::string CleanName(std::string name) {
  // Cutting at both characters in turn leaves the text before whichever comes first, so "K\r\nW/m"
  // and "K\nW/m" both give "K".
  if (const size_t cr = name.find('\r'); cr != std::string::npos) name.erase(cr);
  if (const size_t lf = name.find('\n'); lf != std::string::npos) name.erase(lf);
  return name;
}

// FromSI runs with the shared conversion flag switched on, and the caller's setting is put back
// afterwards.
std::string TemperatureText(double kelvin) {
  const bool wasOn = PropertyConversionOn;
  PropertyConversionOn = true;
  const double v = FromSI(Qty::Temperature, kelvin);
  PropertyConversionOn = wasOn;
  return FormatNumber(v, kAutoForm);
}

}  // namespace

std::pair<std::string, std::string> MaterialColumnCaption(const std::string& columnName) {
  const std::string uc = UpperCase(columnName);
  for (const Caption& c : kCaptions)
    if (uc == c.Name) return {c.Description, c.Function};
  return {};
}

std::string TemperatureUnitBrackets() {
  const UnitInfoRec& u = UnitInfo();
  const bool absolute = u.TUnits == TUnitType::KR;
  if (u.Units == UnitType::SI) return absolute ? "[K]" : "[C]";
  return absolute ? "[R]" : "[F]";
}

MaterialInfo ReadMaterialFile(const std::string& folder, const std::string& material) {
  MaterialInfo m;
  std::string path = JoinPath(folder, material + ".lkt");
  if (!IsRegularFile(path)) {
    // Names on disk keep their own case.
    std::error_code ec;
    path.clear();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (UpperCase(it->path().filename().string()) == UpperCase(material + ".lkt")) {
        path = it->path().string();
        break;
      }
    if (path.empty()) return m;
  }
  // Set before the file is read, so a file that exists but cannot be read or decoded still ends
  // the search in LoadMaterialInfo. NC and RefColNo then stay 0 and loops over the columns do
  // nothing.
  m.Found = true;
  m.Caption = "Property Information for " + material;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return m;
  // The error state is put back right after decoding, before the result is checked, so a failed
  // decode leaves no error of its own behind.
  const SavedErrorState held;
  const auto t = DecodeLktFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  held.Restore();
  if (!t || t->ColumnCount() == 0) return m;

  m.NC = t->ColumnCount();
  m.RefColNo = m.NC;
  m.Columns.resize(static_cast<size_t>(m.NC));
  for (int q = 0; q < m.NC; ++q) {
    MaterialColumn& c = m.Columns[static_cast<size_t>(q)];
    c.Name = CleanName(t->ColumnName(q + 1));
    std::tie(c.Description, c.Function) = MaterialColumnCaption(c.Name);
    // With several such columns the last one wins, which is why References is cleared each time.
    // The earlier ones then count as ordinary columns.
    if (t->IsStringColumn(q + 1) && UpperCase(c.Name).find("REFERENCE") != std::string::npos) {
      m.RefColNo = q;
      m.HasReferenceData = true;
      m.References.clear();
      for (int r = 1; r <= t->RowCount(); ++r) m.References.push_back(t->StringCell(r, q + 1));
    }
  }
  // The limits of each property column before the reference column.
  for (int q = 1; q < m.RefColNo; ++q) {
    MaterialColumn& c = m.Columns[static_cast<size_t>(q)];
    // -999 means no value seen yet; temperatures in K cannot come near it.
    double low = -999, high = -999;
    if (!t->IsStringColumn(q + 1))
      for (int r = 1; r <= t->RowCount(); ++r) {
        // Written as a negated less-than so that NaN is skipped along with huge values.
        if (!t->IsSet(r, q + 1) || !(t->Cell(r, q + 1) < 9.99e307) || !t->IsSet(r, 1)) continue;
        // The first usable row gives the lower limit and the last one the upper, so the rows must
        // be in rising temperature order. With rows at 200, 300 and 400 K and the 200 K cell
        // unset, the limits are 300 and 400.
        if (low <= -995) low = t->Cell(r, 1);
        high = t->Cell(r, 1);
      }
    if (low > -995) {
      // Compared in K, before conversion: a single value at 300 K gives "Room" and "Temperature",
      // while 293 to 400 K gives two numbers.
      if (low >= 290 && high <= 310) {
        c.Lower = "Room";
        c.Upper = "Temperature";
      } else {
        c.Lower = TemperatureText(low);
        c.Upper = TemperatureText(high);
      }
    } else {
      c.Lower = "No";
      c.Upper = "Data";
    }
  }
  return m;
}

MaterialInfo LoadMaterialInfo(const std::string& folder, const std::string& material) {
  if (folder.empty() || !IsDirectory(folder)) return {};
  MaterialInfo m = ReadMaterialFile(folder, material);
  if (m.Found) return m;
  std::vector<fs::path> subs;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.' && it->is_directory(ec)) subs.push_back(it->path());
  }
  // Directory iteration has no fixed order, so sorting decides which file wins when two subfolders
  // hold the same material.
  std::sort(subs.begin(), subs.end());
  for (const fs::path& s : subs) {
    m = ReadMaterialFile(s.string(), material);
    if (m.Found) return m;
  }
  return {};
}

// Row i of the references belongs to column i, column 0 being the temperature. With the reference
// column at 4 and six rows, rows 1 to 3 get headings and rows 4 to 6 follow as plain lines.
std::vector<ReferenceLine> MaterialReferenceText(const MaterialInfo& m) {
  std::vector<ReferenceLine> out;
  auto ref = [&m](int i) -> const std::string& {
    static const std::string none;
    return i >= 1 && i <= static_cast<int>(m.References.size()) ? m.References[static_cast<size_t>(i - 1)] : none;
  };
  for (int i = 1; i < m.RefColNo; ++i) {
    const std::string& r = ref(i);
    if (r.empty()) continue;
    const MaterialColumn& c = m.Columns[static_cast<size_t>(i)];
    const bool additional = UpperCase(c.Name).rfind("REFERENCE", 0) == 0;
    out.push_back({additional ? "Additional data:" : "Reference for " + c.Description + " data:", true});
    // One colon stays with the first part: "Source:: Table 2" becomes "Source:" and "Table 2".
    if (const size_t dc = r.find("::"); dc != std::string::npos) {
      out.push_back({r.substr(0, dc + 1)});
      out.push_back({TrimLeft(r.substr(dc + 2))});
    } else {
      out.push_back({r});
    }
    out.push_back({""});
  }
  // Starts at 1 even when the reference column is column 0, because rows count from 1.
  for (int i = std::max(m.RefColNo, 1); i <= static_cast<int>(m.References.size()); ++i)
    if (!ref(i).empty()) out.push_back({ref(i)});
  return out;
}

}  // namespace zor
