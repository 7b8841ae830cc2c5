// What the data file of one incompressible solid or liquid holds, for the
// Property Information dialog: each property column with its description,
// the property function that returns it and the lowest and highest
// temperature with a value (in the user's temperature unit), and the
// literature references of its reference column.
//
//   MaterialInfo m = LoadMaterialInfo(incompressibleFolder, "Aluminum");
//   if (m.Found) for (int q = 1; q < m.RefColNo; ++q) show(m.Columns[q]);
//   for (const ReferenceLine& l : MaterialReferenceText(m)) ...
//
// The file is a binary lookup file (.lkt) named after the material, in the
// folder or one of its direct subfolders. Column 0 is the temperature in K.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zor {

struct MaterialColumn {
  std::string Name;         // the column's name in the file
  std::string Description;  // "Thermal Conductivity"
  std::string Function;     // "Conductivity"
  std::string Lower, Upper; // the temperature limits, "Room"/"Temperature" or "No"/"Data"
};

struct MaterialInfo {
  bool Found = false;
  std::string Caption = "Property Information for XXX";
  int NC = 0;                  // columns of the file
  bool HasReferenceData = false;
  int RefColNo = 0;            // the reference column, NC when there is none
  std::vector<MaterialColumn> Columns;
  std::vector<std::string> References;  // rows 1.. of the reference column
};

// The description and function name shown for a column name ("K" gives
// "Thermal Conductivity" and "Conductivity"); two empty texts for others.
std::pair<std::string, std::string> MaterialColumnCaption(const std::string& columnName);
// Reads folder/<material>.lkt; Found false when the file is not there. A file
// that cannot be decoded, or has no columns, sets only the caption.
MaterialInfo ReadMaterialFile(const std::string& folder, const std::string& material);
// The folder first, then its subfolders in name order, until one holds it.
MaterialInfo LoadMaterialInfo(const std::string& folder, const std::string& material);
// "[C]", "[K]", "[F]" or "[R]" for the unit settings in effect.
std::string TemperatureUnitBrackets();

// The text of the References window: a bold heading, the reference (split
// into two lines at "::"), an empty line, for each property column; then the
// reference lines beyond the property columns as they are.
struct ReferenceLine {
  std::string Text;
  bool Bold = false;
};
std::vector<ReferenceLine> MaterialReferenceText(const MaterialInfo& m);

}  // namespace zor
