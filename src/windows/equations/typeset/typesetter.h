// The equation typesetter: turns one compiled equation (its postfix token
// code) into a list of layout items and draws such a list on a canvas. The
// layout replays the token code on a stack of item lists as an evaluator
// replays it on numbers: an operand pushes a one-item list, an operator pops
// its operands, places their boxes and pushes the combined list.
//
// How to use it:
//   RecordingCanvas canvas;                 // or the Qt canvas of ui/
//   Typesetter ts(canvas);
//   ts.SetupFonts(10);                      // points
//   ts.ResetPage();                         // before the first equation of a page
//   std::optional<ItemList> items = ts.Layout(eqn, top, 0);
//   if (ErrorState != 0) ... report it; else if (items) ts.Draw(*items, x, 0, parens);
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "windows/equations/typeset/canvas.h"

namespace zor::typeset {

// Operator codes of items.
inline constexpr int kOpNone = 0, kOpBar = 1, kOpList = 4, kOpPlus = 5, kOpMinus = 6, kOpEquals = 7,
                     kOpTimes = 8, kOpInlineDivide = 11, kOpExpFirst = 12, kOpExpLast = -12;

// What the drawing makes of an item.
namespace special {
inline constexpr int Text = 0, Bar = 1, MainBar = -1, Root = 2, LeftParen = 3, RightParen = 4,
                     LeftParen2 = 5, RightParen2 = 6, AbsBar = 7, IntegralSign = 8, SumSign = 9,
                     ProductSign = 10, FractionHead = 14, Pi = 13, UnitBar = 15, ExpNumber = 19,
                     OperatorText = 20, UnitsText = 24, LongText = 32;
}

// Character codes of the item markup.
inline constexpr char kSupOn = 5, kSupOff = 6, kLowOn = 10, kLowOff = 11, kSymbolOn = 16, kSymbolOff = 17,
                      kBlueOn = 24, kBlueOff = 25;
inline constexpr char kEnDash = static_cast<char>(150);
inline constexpr char kMiddleDot = static_cast<char>(183);
inline constexpr char kIndexEnd = static_cast<char>(160);
inline constexpr char kPiChar = static_cast<char>(227);
inline constexpr char kDegree = static_cast<char>(176);

// One layout item. A group head has Size -1 and no text; its box covers the
// list that follows it.
struct Item {
  std::string S;
  int Size = 0;
  int Style = 0;
  int Font = 1;
  bool IsGreek1 = false, IsGreek2 = false;
  int SpecialChar = 0;
  int Operator = 0;
  Rect Box;
  int Width = 0, Height = 0;
  bool UnaryFunction = false;
  bool IsIForELSE = false;
  int IFIndent = 0;
  bool IsinDuplicate = false;
  bool OperatorisSubscript = false;
  std::string LongS;  // the whole text of a LongText item
};
// A deque: constructs put group heads and left operands in front of long
// lists, which must not cost a pass over them.
using ItemList = std::deque<Item>;

// The names a header line lists: the inputs and outputs of user routine
// routineNo (a range written for an array parameter once), of an equation
// set, and the $COMMON names of a routine in the main program's spelling.
void RoutineHeaderNames(int routineNo, std::vector<std::string>& ins, std::vector<std::string>& outs);
void BlockHeaderNames(const BlockRec& b, std::vector<std::string>& ins, std::vector<std::string>& outs);
std::vector<std::string> CommonNames(int routineNo);

class Typesetter {
 public:
  explicit Typesetter(Canvas& canvas) : c_(canvas) {}

  // Equation font of the given points (at most 28 pixels); FontHeight and
  // LineUnit from it. hUnit/vUnit: 1 on the screen, printer ppi / 96.
  void SetupFonts(int points, int hUnit = 1, int vUnit = 1);
  // Clears the IF and DUPLICATE depths and the pending labels.
  void ResetPage();

  // The items of one equation; nullopt when the line shows nothing or an
  // error was set (ErrorState). openRoutine: slot of the user routine whose
  // body is laid out, 0 outside routines.
  std::optional<ItemList> Layout(const EquationRec& e, int lineTop, int openRoutine);

  // The header ("Function f (x, y)", "Procedure p (x : a, b)" with a
  // "$Common" line under it) or footer ("End f") line of a user routine, and
  // of a module or subprogram ("MODULE m (x : y)", "END m"), for Draw.
  ItemList RoutineHeader(int routineNo, bool footer, int lineTop);
  ItemList BlockHeader(const BlockRec& b, bool footer, int lineTop);
  // The height a printed page advances for a line of height a (half-line
  // steps); on the screen a line advances by its height.
  int PrintAdvance(int a) const;

  // Draws a laid-out list at offsets (dx, dy); parens counts the open tall
  // parentheses (0 before each equation). The first item's box becomes the
  // equation's box.
  void Draw(ItemList& list, int dx, int dy, int& parens);
  // One item text with its markup at (x, y) (y the top of the text cell).
  void DrawUnderScoreString(std::string s, int size, int style, int specialChar, bool inHeader, bool greek1,
                            bool greek2, bool inDuplicate, bool opInSubscript);

  // Layout units and fonts.
  int HUnit = 1, VUnit = 1;
  int FontSize = 13, FontHeight = 15, LineUnit = 12;
  int IndentIf = 24;
  int WindowWidth = 600;  // for wrapping long texts
  bool doConvertBars = false;
  bool EqnBasedIntegral = false;
  bool ShowVariableUnits = false, ShowConstantUnits = false;
  // One equation shown alone (the Debug window): a CALL shows at once.
  bool SingleEquationView = false;
  // The equation set whose equations are laid out (their variables' names);
  // nullptr: the current block.
  BlockRec* Block = nullptr;
  // Pen.
  int XPos = 0, YPos = 0, MaxXPos = 0;

  // Helpers shared by the constructs (public for the tests).
  Item NewItem(std::string_view text, int size, int style);
  int ItemTextWidth(const Item& it);
  int GetWidth(const ItemList& l) const;
  int GetHeight(const ItemList& l) const;
  int Midline(ItemList& l) const;
  void CentreOn(ItemList& a, ItemList& b) const;
  void GroupList(ItemList& l);
  Item NewHead(const ItemList& l, size_t from = 0);
  static void ShiftH(ItemList& l, int dx);
  static void ShiftV(ItemList& l, int dy);
  static void ClearSpacing(ItemList& l);
  static void ShrinkList(ItemList& l);
  static bool HasTopLevelOperator(const ItemList& l);
  static bool NeedsParens(const ItemList& l);
  void Parenthesize(ItemList& l);
  std::string FormatConstantText(double x) const;
  // An argument item of an array range: -1 hides it, a string index shows
  // that text (the range as written), 0 leaves it.
  void FixArrayDotDot(Item& it, int index);
  std::string FormatUnitText(std::string text) const;

 private:
  struct Run;
  bool RunTokens(Run& r);
  void Step(Run& r);
  void PrefixName(ItemList& arg, int lineTop, std::string name, int style, bool unary, bool parens);
  void Binary(Run& r, int op);
  void Divide(Run& r);
  void Fraction(Run& r);
  void ConvertUnits(Run& r);
  void Power(Run& r);
  void Sign(Run& r);
  void Root(Run& r);
  void AbsValue(Run& r);
  void Compare(Run& r);
  void OneArgFunction(Run& r, std::string name);
  void MultiArgFunction(Run& r, std::string name, int nargs, bool asFunction);
  bool TakeSubCode(Run& r, int below, int& code);
  void SumProduct(Run& r, bool product);
  void ArrayFunction(Run& r);
  void IfLine(Run& r);
  void IntegralSign(Run& r);
  void UserCall(Run& r);
  void CallConstruct(Run& r, const std::string& name, int nIns, bool colon, int nOuts);
  bool GatherOutputName(Run& r, double index, int nOuts);
  int PushOutputNames(Run& r);
  void BlockCall(Run& r);
  void ModuleCallLine(Run& r);
  void OutsideProcedureCall(Run& r);
  void OutsideFunctionCall(Run& r);
  void ErrorWarningCall(Run& r);
  void TableFunction(Run& r, int token);
  void VariableNumberOperand(Run& r, ItemList& operand, bool routine);
  void PolarForm(Run& r);
  void UnitSystemCall(Run& r);
  void ArrayElement(Run& r);
  void AppendUnits(Run& r, std::string units, const char* open);
  std::string DuplicateHead(const EquationRec& head, int openRoutine) const;
  // A statement unrolled by DUPLICATE as written, with its loops after it.
  std::optional<ItemList> LoopLayout(const LoopEqnRec& loop, int lineTop, int openRoutine);
  ItemList HeaderItems(const std::string& word, const std::string& name, const std::vector<std::string>& ins,
                       const std::vector<std::string>& outs, const std::string& outSep, int lineTop);
  bool TableOperandText(Run& r, ItemList& operand);
  void ColumnByNumber(ItemList& operand, int table);
  ItemList TextList(Run& r, const std::string& text, int style = 0);
  void PropertyFunction(Run& r, int token);
  Item NameItem(std::string name, const EquationRec& e, bool routineParam);
  std::string OperandName(const Run& r, int number) const;

  BlockRec& TheBlock() const { return Block ? *Block : CurrentBlock(); }
  // Drawing state.
  void Select(int size, int style);
  void DrawString(std::string_view s);
  void LineToSK(int dx, int dy);
  Canvas& c_;
  int txSize_ = 13, txStyle_ = 0;
  bool blue_ = false;
  bool usedVerticalBar_ = false;
  // Page state.
  int ifDepth_ = 0, dupDepth_ = 0, elseLabel_ = 0, repeatLabel_ = 0;
  std::vector<std::string> outNames_;  // outputs of a CALL gathered over its equations
  std::vector<ItemList> blockOuts_;    // outputs of a subprogram CALL, gathered the same way
};

}  // namespace zor::typeset
