// The Function Information dialog's state, without the screen: the built-in
// functions by class, the property functions for a substance family with the
// units texts of the unit settings in effect and the independent-property
// choices, the library routines and the outside routines as a tree, and the
// example call composed for the selection, ready to paste into the
// Equations window; and the incompressible solids and liquids, whose
// properties come from the message table and whose materials are the lookup
// files under USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE. The Qt dialog (ui/) shows it.
//
//   FuncInfoModel m;
//   m.Activate();                       // reopens the last category
//   m.ShowCategory(FuncInfoCategory::Properties);
//   m.SelectSubstance(m.SubstanceIndex("Water"));
//   m.SelectFunction(m.FunctionIndex("Temperature"));
//   m.Example();                        // "T=Temperature(Water,P=P,h=h)"
#pragma once
#include <string>
#include <vector>

#include "windows/equations/funcinfo/user_tocs.h"

namespace zor {

enum class FuncInfoCategory : int {
  Math = 1, Properties = 2, Library = 3, Outside = 4, Incompressible = 5,
  // The picture libraries and value lists of the user library, by kind 1..3.
  HeatTransfer = 6, MachineDesign = 7, UserDefined = 8
};

// Where a help button, View Code or Fluid Info leads. A topic of the
// program's help; the help window with a file (a help file, possibly with a
// topic after "@", or a library file whose own help text or listing is
// shown, positioned at SearchFor); an information line; or the Property
// Information dialog of an incompressible material.
struct FuncInfoHelp {
  enum class Kind { None, Topic, Window, Information, MaterialInfo };
  Kind What = Kind::None;
  int Topic = 0;
  std::string FileName, FuncName, SearchFor, Text;
  bool LibFile = false, DoWrap = true, ViewLibFile = false;
};
enum class SubstanceFamily : int { RealFluids, Nasa, Brines, IdealGases, MoistAir };

// One line of a list: its text and the number it stands for.
struct FuncInfoItem {
  std::string Text;
  int Object = 0;
};

// One node of the routine tree: a file with its routines, or a routine.
struct FuncInfoNode {
  std::string Text;
  int Data = 0;  // routines: 1..750 user routine, 750 + n block n; outside: routine number
  std::vector<FuncInfoNode> Children;
};

// An independent-property box.
struct IPBox {
  std::vector<FuncInfoItem> Items;  // Object: the property code 1..11
  int Selected = -1;
  bool Visible = false, Enabled = true;
  int SelectedCode() const { return Selected >= 0 && Selected < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(Selected)].Object : 0; }
};

// One property of the incompressible solids and liquids (a message of the
// table: Name|ColumnName|ResultName|NArgs|SI units|English units|HelpContext).
struct IncompressiblePropertyRec {
  std::string Name;        // the property function
  std::string ColumnName;  // column of the material's file; CONSTANTS[n] is row n of CONSTANTS
  std::string ResultName;  // variable name of the example
  int NArgs = 0;           // 0 constant, 1 temperature, 2 temperature and pressure
  std::string Units;       // in the unit settings in effect
  int HelpContext = 0;
};
// The property definitions in the unit settings in effect (empty when the
// message table has none).
std::vector<IncompressiblePropertyRec> IncompressibleProperties();

// The materials (file names without .LKT) of one folder whose lookup file has
// column `column` (upper case; "NAME[n]" asks for a value in row n that is
// neither empty nor -999; "FLUIDTYPE$" takes every file). A file whose header
// gives no columns ends the search of the folder; an unreadable file is
// passed over. Files are taken in name order.
std::vector<std::string> MaterialsHavingColumn(const std::string& folder, const std::string& column);

// The units text of property function slot (1..51) in the unit settings in
// effect ("[kJ/kg]", " [J/kg]", "[-]", "" ...).
std::string PropFuncUnits(int slot);
// The assignment text of independent property code 1..11 ("T=T@" ...), "" else.
std::string IndependentPropertyAssignment(int code);
// A substance name in single quotes when it holds a blank, "-", "+" or "(".
std::string QuoteSubstanceName(const std::string& name);

// Forgets what the last showing left (the Preferences dialog's OK opens the
// next showing on the first category; tests start afresh).
void ResetFuncInfoCategory();
void ResetFuncInfoState();

class FuncInfoModel {
 public:
  // Opens where the last showing left (category, class, substance).
  void Activate();
  // Remembers the selection for the next showing.
  void Deactivate();

  FuncInfoCategory Category() const { return category_; }
  // False when the category cannot be shown (the dialog stays on another).
  bool ShowCategory(FuncInfoCategory c);
  bool LibraryAvailable() const;
  bool OutsideAvailable() const;

  // Category 1: the classes and the functions of the selected class (sorted).
  const std::vector<FuncInfoItem>& Classes() const { return classes_; }
  int SelectedClass() const { return class_; }
  void SelectClass(int index);

  // Category 2: the family, the substances and the property functions.
  SubstanceFamily Family() const { return family_; }
  void SetFamily(SubstanceFamily f);
  const std::vector<FuncInfoItem>& Substances() const { return substances_; }
  int SelectedSubstance() const { return substance_; }
  void SelectSubstance(int index);
  int SubstanceIndex(const std::string& name) const;  // -1 when not listed

  // Categories 1 and 2: the functions listed.
  const std::vector<FuncInfoItem>& Functions() const { return functions_; }
  int SelectedFunction() const { return function_; }
  void SelectFunction(int index);
  int FunctionIndex(const std::string& name) const;  // by the name before its units

  IPBox& Box1() { return box1_; }
  IPBox& Box2() { return box2_; }
  // A box's selection changed (1 or 2): the boxes are kept apart.
  void SelectIndependent(int box, int index);
  bool IndependentGroupVisible() const { return ipGroup_; }

  // Category 5: the folder of the material files (filled by Activate from the
  // program folder when empty), its classes ("All Data" first, then one per
  // folder holding material files) and the class filter.
  std::string SolidFolder;
  const std::vector<std::string>& SolidClasses() const { return solidClasses_; }
  int SelectedSolidClass() const { return solidClass_; }
  void SelectSolidClass(int index);
  // False (after message 817) when there are no property definitions or no
  // material folder; the category is then given up for the rest of the run.
  bool IncompressibleAvailable() const;
  const IncompressiblePropertyRec* SelectedSolidProperty() const;

  // Categories 3 and 4: the routine tree and the selected node's data.
  const std::vector<FuncInfoNode>& Tree() const { return tree_; }
  void SelectNode(int data);
  int SelectedNode() const { return node_; }
  bool ViewEnabled() const { return viewEnabled_; }
  const std::string& ViewFileName() const { return viewFile_; }

  // Categories 6..8: the tables of contents of the user library (catalogued
  // by Activate from the program's USERLIB folder and the library manager's
  // file unless set before), by kind.
  std::string UserLibFolder;
  const TocCatalogue& Tables() const { return tables_; }
  bool PictureKindAvailable(int kind) const;
  // The kind last shown (1..3; it outlives the dialog).
  int PicLibKind() const;
  // The tables of the kind, sorted as the box shows them, and the selection.
  std::vector<const TocEntry*> TableNames(int kind) const { return tables_.Sorted(kind); }
  int SelectedTable() const { return table_; }
  const TocEntry* CurrentTable() const;
  void SelectTable(int index);
  // A picture library: its header, submenus, the entry at the scroll
  // position of the selected submenu and where its picture goes.
  const PictureLibrary& Pictures() const { return pictures_; }
  int SelectedSubMenu() const { return subMenu_; }
  void SelectSubMenu(int index);
  int PicturePosition() const { return picturePos_; }
  int PictureScrollMax() const { return PicLibScrollMax(pictures_, subMenu_); }
  void SetPicturePosition(int position);
  // Nothing is shown for a separator submenu.
  const PicInfo* ShownPicture() const;
  std::string PictureCaption() const;
  // A value list: the grid, and the example of a clicked row.
  const ValueList& Values() const { return values_; }
  void SelectValueRow(int row);

  // The help of the selection (Info/Help buttons; index: the Index button,
  // which opens a picture's help file at its first topic).
  FuncInfoHelp HelpFor(bool index = false) const;
  // View Code: the routine's library file, positioned at its header.
  FuncInfoHelp ViewCode() const;
  // Fluid Info / Property Info: information on the selected substance.
  FuncInfoHelp SubstanceInfo() const;

  std::string IndexText;
  // The example call of the selection, list separators applied.
  std::string Example() const { return example_; }
  void SetExample();
  // Puts the example (or the given text) at the Equations window's caret,
  // replacing its selection.
  void Paste() const { Paste(example_); }
  void Paste(const std::string& text) const;

 private:
  void FillMathFunctions();
  void FillSubstances();
  void UpdateIndependentProperties();
  void FillLibraryTree();
  void FillOutsideTree();
  void FillSolidProperties();
  void FillMaterials();
  std::string SolidExample() const;
  std::string PropertyExample() const;
  std::string LibraryExample() const;
  std::string OutsideExample() const;
  int FluidType() const;

  FuncInfoCategory category_ = FuncInfoCategory::Math;
  std::vector<FuncInfoItem> classes_, functions_, substances_;
  int class_ = 0, function_ = 0, substance_ = 0;
  SubstanceFamily family_ = SubstanceFamily::RealFluids;
  IPBox box1_, box2_;
  bool ipGroup_ = false;
  std::vector<FuncInfoNode> tree_;
  int node_ = 0;
  bool viewEnabled_ = false;
  std::string viewFile_;
  std::string example_;
  std::vector<IncompressiblePropertyRec> solidProps_;
  std::vector<std::string> solidClasses_, solidClassFolders_;
  int solidClass_ = 0;
  bool solidNone_ = false;  // the material list holds the no-information line
  TocCatalogue tables_;
  bool tablesRead_ = false;
  int table_ = 0;
  PictureLibrary pictures_;
  int subMenu_ = 0, picturePos_ = 0;
  ValueList values_;
  void ShowPictureKind();
  void ShowPicture();
};

}  // namespace zor
