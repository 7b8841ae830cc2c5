// The Function Information dialog's state, without the screen: the built-in
// functions by class, the property functions for a substance family with the
// units texts of the unit settings in effect and the independent-property
// choices, the library routines and the outside routines as a tree, and the
// example call composed for the selection, ready to paste into the
// Equations window. The Qt dialog (ui/) shows it.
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

namespace zor {

enum class FuncInfoCategory : int { Math = 1, Properties = 2, Library = 3, Outside = 4 };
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

// The units text of property function slot (1..51) in the unit settings in
// effect ("[kJ/kg]", " [J/kg]", "[-]", "" ...).
std::string PropFuncUnits(int slot);
// The assignment text of independent property code 1..11 ("T=T@" ...), "" else.
std::string IndependentPropertyAssignment(int code);
// A substance name in single quotes when it holds a blank, "-", "+" or "(".
std::string QuoteSubstanceName(const std::string& name);

class FuncInfoModel {
 public:
  // Opens where the last showing left (category, class, substance).
  void Activate();
  // Remembers the selection for the next showing.
  void Deactivate();

  FuncInfoCategory Category() const { return category_; }
  void ShowCategory(FuncInfoCategory c);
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

  // Categories 3 and 4: the routine tree and the selected node's data.
  const std::vector<FuncInfoNode>& Tree() const { return tree_; }
  void SelectNode(int data);
  bool ViewEnabled() const { return viewEnabled_; }
  const std::string& ViewFileName() const { return viewFile_; }

  std::string IndexText;
  // The example call of the selection, list separators applied.
  std::string Example() const { return example_; }
  void SetExample();
  // Puts the example at the Equations window's caret.
  void Paste() const;

 private:
  void FillMathFunctions();
  void FillSubstances();
  void UpdateIndependentProperties();
  void FillLibraryTree();
  void FillOutsideTree();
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
};

}  // namespace zor
