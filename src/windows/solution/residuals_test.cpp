// The Residuals listing and the Computational Flow tree after real solutions,
// and their field texts and rewriting on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/numformat.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "windows/solution/solution_fixture.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/comp_flow.h"
#include "windows/solution/residuals_listing.h"

namespace zor {
namespace {

// Tests here solve real equation text through the base fixture's Solve and then read the finished
// listing. The helpers pick lines apart by TAB field and by style run, so a change in the column
// order breaks the field numbers used below.
class ResidualsAfterSolve : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // Switched on so the Units column is present: it is field 3 and the equation text field 5.
    // With it off, Calls moves to field 3 and the text to field 4.
    FormatInfo().AutoCheckUnits = true;
  }
  // Preparing before each build matters because claim marks stay in the variable records. Tests
  // that list twice would otherwise build the second listing on the marks left by the first.
  ResidualsListing List() {
    PrepareResidualsListing();
    return BuildResidualsListing();
  }
  // Returns the TAB field k, counted from 0. The last field has no closing TAB, so find gives npos
  // and substr simply runs to the end. k must not exceed the number of TABs: npos + 1 wraps to 0
  // and the search would start again at the first field.
  static std::string Field(const std::string& line, int k) {
    size_t from = 0;
    for (int i = 0; i < k; ++i) from = line.find('\t', from) + 1;
    return line.substr(from, line.find('\t', from) - from);
  }
  // Joins the bold stretches in run order, each followed by a comma, so "a,b,c," means three
  // separate runs. Red runs are skipped, but a bold block number would be included.
  static std::string Bold(const ResidualLine& l) {
    std::string out;
    for (const auto& r : l.runs)
      if (r.kind == StyleRun::Bold) out += l.text.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length)) + ",";
    return out;
  }
};

// x is found alone; the other three equations need each other and form block 1. With x = 3 they
// give a = 1, b = 2, c = 3.
constexpr const char* kOneBlock = "x = 3\na + b + c = 2*x\na - b + c = 2\na + b - c = 0\n";

TEST_F(ResidualsAfterSolve, ListsAssignmentThenBlockWithHeaderAndNote) {
  ASSERT_EQ(Solve(kOneBlock), 0);
  const ResidualsListing l = List();
  // Nine lines: the count, the header, one line for x, three for the block, then blank, note,
  // blank.
  ASSERT_EQ(l.lines.size(), 9u);
  EXPECT_EQ(l.lines[0].text, "There are a total of 4 equations.");
  EXPECT_EQ(l.lines[0].look, ResidualLine::Look::Count);
  EXPECT_EQ(l.lines[1].text, "Block\tRel. Res. \tAbs. Res.\tUnits\tCalls\tEquations");
  EXPECT_EQ(Field(l.lines[2].text, 0), " 0");
  EXPECT_EQ(Field(l.lines[2].text, 5), "x=3");
  for (int k = 3; k <= 5; ++k) {
    // The leading blank marks a block number that is not bold. An equation over tolerance starts
    // with "1" instead, as AnEquationOverToleranceGetsABoldBlockAndNote475 checks.
    EXPECT_EQ(Field(l.lines[k].text, 0), " 1") << l.lines[k].text;
    EXPECT_EQ(Field(l.lines[k].text, 3), " OK ");
    EXPECT_NE(l.lines[k].eqn, nullptr);
    EXPECT_EQ(l.LineOf(l.lines[k].eqn), k);
  }
  EXPECT_EQ(l.lines[6].text, "");
  EXPECT_EQ(l.lines[7].text, "Variables shown in bold font are determined by the equation(s) in each block.");
  EXPECT_EQ(l.lines[8].text, "");
  // The block's unknowns are bold on its lines; x, known before, is bold on its own.
  EXPECT_EQ(Bold(l.lines[2]), "x,");
  EXPECT_EQ(Bold(l.lines[3]), "a,b,c,");
  EXPECT_EQ(Bold(l.lines[4]), "a,b,c,");
}

TEST_F(ResidualsAfterSolve, UnitsFieldOnlyWithAutoCheckUnits) {
  ASSERT_EQ(Solve(kOneBlock), 0);
  FormatInfo().AutoCheckUnits = false;
  DiagramInputStatements = {{"z=1", -1}};
  const ResidualsListing l = List();
  // The list lives outside the listing, so it is emptied once the lines are built; otherwise z=1
  // could turn up in later listings.
  DiagramInputStatements.clear();
  EXPECT_EQ(l.lines[1].text, "Block\tRel. Res. \tAbs. Res.\tCalls\tEquations");
  // The diagram input comes directly after the header, ahead of the equations, with zero residuals
  // and one call. It has five fields, matching the header without Units.
  EXPECT_EQ(l.lines[2].text, "D \t 0.000E+00\t 0.000E+00\t1\tz=1");
  for (const auto& line : l.lines) EXPECT_EQ(line.text.find("OK"), std::string::npos) << line.text;
}

// The text is out of solution order on purpose: y = 2*x is typed before x = 3. Block 1 gives u =
// 3.5 and v = 2.5, and block 2 then uses u to find w = 2.75 and z = 0.75.
TEST_F(ResidualsAfterSolve, SingleUnknownsListInSolutionOrderAndBoldOnlyInTheirBlock) {
  ASSERT_EQ(Solve("y = 2*x\nx = 3\nu + v = y\nu - v = 1\nw + z = u\nw - z = 2\n"), 0);
  const ResidualsListing l = List();
  std::vector<std::string> texts;
  for (const auto& line : l.lines)
    if (line.eqn) texts.push_back(Field(line.text, 0) + "|" + Bold(line));
  // u is bold where block 1 determines it, plain in block 2's lines.
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts.back(), " 2|w,z,");
  // Six equations end with two lines of block 1 and two of block 2, so the third from the end is
  // the second line of block 1.
  EXPECT_EQ(texts[texts.size() - 3], " 1|u,v,");
  int blockOneLines = 0;
  // rfind with position 0 tests for a prefix, and the resulting bool adds 0 or 1 to the count.
  for (const auto& t : texts) blockOneLines += t.rfind(" 1|", 0) == 0;
  EXPECT_EQ(blockOneLines, 2);
}

TEST_F(ResidualsAfterSolve, IntegrationVariableIsRedWithItsNote) {
  ASSERT_EQ(Solve("F = integral(2*t, t, 0, 1)\n"), 0);
  const ResidualsListing l = List();
  EXPECT_TRUE(l.hasIntegral);
  bool red = false;
  for (const auto& line : l.lines)
    for (const auto& r : line.runs) red |= r.kind == StyleRun::Red && line.text.substr(r.start, r.length) == "t";
  EXPECT_TRUE(red);
  // The listing ends with a blank line, so the last note is the second line from the end.
  EXPECT_EQ(l.lines[l.lines.size() - 2].text, "Red font identifies integration variables.");
  EXPECT_EQ(l.lines[l.lines.size() - 2].look, ResidualLine::Look::RedNote);
}

TEST(ResidualFields, TextsOfResidualsAndCalls) {
  EXPECT_EQ(AbsResidualField(-2.5e-3), "-2.500E-03");
  EXPECT_EQ(AbsResidualField(2.5e-3), " 2.500E-03");
  // The relative field shows the magnitude, so the minus sign is dropped, while the absolute field
  // above keeps its sign or puts a blank in its place.
  EXPECT_EQ(RelResidualField(-2.5e-3), "2.500E-03");
  // A residual that was not set, is infinite or is not a number gets the same row of asterisks, so
  // no such value reaches the number formatting visibly.
  EXPECT_EQ(RelResidualField(kNotSet), "    ******    ");
  EXPECT_EQ(AbsResidualField(std::numeric_limits<double>::infinity()), "    ******    ");
  EXPECT_EQ(RelResidualField(std::nan("")), "    ******    ");
  EXPECT_EQ(RelResidualField(0), " 0.000E+00");
  // An evaluation count of 0 is shown as 1, and a count too large for the column as ">>".
  EXPECT_EQ(CallsField(0), "1");
  EXPECT_EQ(CallsField(1000000), ">>");
  EXPECT_EQ(CallsField(42), "42");
  EXPECT_EQ(FlowResidualText(-1.5e-7), "-1.5000E-07");
  EXPECT_EQ(FlowResidualText(kNotSet), "*****");
}

// The solve is needed first because subscripts are evaluated with the current variable values: i =
// 3 turns T[i+1] into T[4].
TEST_F(ResidualsAfterSolve, SubscriptsAreEvaluatedExceptRangesAndArrayConstants) {
  ASSERT_EQ(Solve("i = 3\nT[4] = 2\n"), 0);
  EXPECT_EQ(EvaluateSubscripts("y=T[i+1]*2"), "y=T[4]*2");
  EXPECT_EQ(EvaluateSubscripts("s=sum(A[1..3])"), "s=sum(A[1..3])");
  EXPECT_EQ(EvaluateSubscripts("X=[1,2]"), "X=[1,2]");
  // A subscript that cannot be evaluated leaves the text as it was and raises no error here.
  EXPECT_EQ(EvaluateSubscripts("y=T[q$$]"), "y=T[q$$]");
  // The units of a constant are no subscript; a name ending in a digit has one.
  const std::pair<const char*, const char*> units[] = {
      {"b=a+3[s]", "b=a+3[s]"},         {"b=a+3 [s]", "b=a+3 [s]"},   {"p=1.5E-3[kPa]*x", "p=1.5E-3[kPa]*x"},
      {"q=.5[m]+T[i]", "q=.5[m]+T[3]"}, {"y=x3[i]", "y=x3[3]"}};
  for (const auto& [in, want] : units) EXPECT_EQ(EvaluateSubscripts(in), want) << in;
}

TEST_F(ResidualsAfterSolve, AtSignsBecomeSetNamesAndBadNumbersStay) {
  ASSERT_EQ(Solve("x = 1\n"), 0);
  // Three cases in one text: "@0\" names a set and becomes "Main\", "zz" is not a number, and the
  // last "@1" has no backslash after it. The latter two stay as written.
  std::string s = "@0\\a=@zz\\b+@1";
  FixAtSigns(s);
  EXPECT_EQ(s, "Main\\a=@zz\\b+@1");
}

TEST_F(ResidualsAfterSolve, ComplexImaginaryPartIsPrefixed) {
  ASSERT_EQ(Solve("$Complex On i\nz = 2 + 3*i\nw = z*z\n"), 0);
  const ResidualsListing l = List();
  bool imag = false;
  // Field 5 is the equation text. The imaginary part of a complex equation has its own line, told
  // from the real part by the "(i)  " prefix.
  for (const auto& line : l.lines) imag |= line.eqn && Field(line.text, 5).rfind("(i)  ", 0) == 0;
  EXPECT_TRUE(imag);
}

TEST_F(ResidualsAfterSolve, FlowTreeGroupsAndSources) {
  ASSERT_EQ(Solve("x = 3\ny = 2*x\na + b = y + x\na - b = 1\n"), 0);
  const FlowTree t = BuildFlowTree();
  ASSERT_EQ(t.roots.size(), 1u);
  const FlowRoot& r = t.roots[0];
  EXPECT_EQ(r.text, "Main");
  ASSERT_EQ(r.groups.size(), 3u);
  EXPECT_EQ(r.groups[0].text, "Constants");
  EXPECT_EQ(r.groups[1].text, "Single Unknown Equations");
  EXPECT_EQ(r.groups[2].text.rfind("Block 1 (", 0), 0u) << r.groups[2].text;
  EXPECT_EQ(r.groups[2].state, kFlowSolved);
  const BlockRec& m = MainBlock();
  // Reads a variable's source from its record, so BuildFlowTree must have run first. For a
  // variable of a simultaneous block the code is the block number itself, which is why a is
  // compared with 1.
  auto src = [&](const char* name) { return m.Var(VariableIndexByName(MainBlock(), name)).IFBlock; };
  EXPECT_EQ(src("x"), kSourceConst) << "used by Constants and Block 1";
  EXPECT_EQ(src("y"), kSourceSingle);
  EXPECT_EQ(src("a"), 1);
  EXPECT_EQ(FlowSourceText(src("x")), "Const");
}

TEST_F(ResidualsAfterSolve, FlowStatesOfUnevaluatedAndUnbalancedBlocks) {
  ASSERT_EQ(Solve("a + b = 3\na - b = 1\n"), 0);
  // Never evaluated: the equation and its group show state 3.
  for (auto& e : MainBlock().Equations) e->CountUse = 0;
  // A tree holds the states as they were when it was built, so it is built again after each change
  // to the records.
  FlowTree t = BuildFlowTree();
  EXPECT_EQ(t.roots[0].groups.back().state, kFlowNotEvaluated);
  // One claims a variable of another block: two equations, one determined variable.
  for (auto& e : MainBlock().Equations) e->CountUse = 3;
  t = BuildFlowTree();
  EXPECT_EQ(t.roots[0].groups.back().state, kFlowSolved);
  // One equation over tolerance is enough to turn the whole group unsolved, although the other
  // equation still has a good residual.
  MainBlock().Equations.front()->RelRes = 1;
  MainBlock().Equations.front()->Res = 1;
  t = BuildFlowTree();
  EXPECT_EQ(t.roots[0].groups.back().state, kFlowUnsolved);
}

// Water in a smooth pipe: properties, then a chain of equations that each
// determine one variable.
constexpr const char* kPipe =
    "D = 0.05 [m]\nL = 50 [m]\nV_dot = 0.002 [m^3/s]\nT = 20 [C]\nP = 101.3 [kPa]\n"
    "rho = Density(Water, T=T, P=P)\nmu = Viscosity(Water, T=T, P=P)\nA = pi*D^2/4\nV = V_dot/A\n"
    "Re = rho*V*D/mu\nf = 0.316/Re^0.25\nDELTAP = f*(L/D)*rho*V^2/2\n";

TEST_F(ResidualsAfterSolve, EveryEquationOfThePipeProblemIsListedAndInTheFlowTree) {
  // The unit system line sets C and kPa for the property calls. It is a directive and is not
  // counted among the 12 equations.
  ASSERT_EQ(Solve(std::string("$UnitSystem SI C kPa kJ mass\n") + kPipe), 0) << alerts.last_text;
  const ResidualsListing l = List();
  EXPECT_EQ(l.lines[0].text, "There are a total of 12 equations.");
  int listed = 0;
  for (const auto& line : l.lines) listed += line.eqn != nullptr;
  EXPECT_EQ(listed, 12);
  const FlowTree t = BuildFlowTree();
  ASSERT_EQ(t.roots.size(), 1u);
  int inTree = 0;
  // Adds up the equation lines over the groups, so an equation that is missing or shown twice
  // changes the total.
  for (const FlowGroup& g : t.roots[0].groups)
    for (const FlowLine& line : g.lines) inTree += line.eqn != nullptr;
  EXPECT_EQ(inTree, 12);
}

TEST_F(ResidualsAfterSolve, CommonVariablesOfASubprogramAreSourcedAsCommon) {
  ASSERT_EQ(Solve("SUBPROGRAM sp(u : v)\n  $COMMON k\n  v = u + k\nEND\nk = 10\nCALL sp(1 : t)\n"), 0)
      << alerts.last_text;
  // The returned tree is dropped; the checks below read the source codes in the variable records.
  BuildFlowTree();
  const BlockRec* sp = nullptr;
  for (const auto& b : Blocks().blocks)
    if (b && UpperCase(b->Name) == "SP") sp = b.get();
  ASSERT_NE(sp, nullptr);
  int common = 0;
  for (const VariableRec& v : sp->Variable)
    if (v.CommonVarNo > 0) {
      ++common;
      EXPECT_EQ(v.IFBlock, kSourceCommon) << v.Name;
      EXPECT_EQ(FlowSourceText(v.IFBlock), "Common");
    }
  // Makes sure that k was really found; without this the loop would pass even if no variable had a
  // CommonVarNo.
  EXPECT_EQ(common, 1);
}

TEST_F(ResidualsAfterSolve, ACallLineShowsTheStatementAsTypedWrappedOrNot) {
  editor.SetText("x = 1\n  CALL S(5 : r)  ; z = 1\n");
  EquationRec e;
  // Line numbers count from 1, so 2 is the CALL line of the editor text. FixCall needs no solved
  // model here, just this number and the text.
  e.LineNo = 2;
  const std::string compiled = "r=w(\xFE)";  // the call mark where the call stood
  FormatInfo().WordWrap = false;
  std::string s = compiled;
  FixCall(s, e);
  // The compiled text is replaced as a whole. The blanks before CALL go, the cut falls at ";", and
  // the two blanks in front of it remain.
  EXPECT_EQ(s, "CALL S(5 : r)  ");
  // Wrapped text: what precedes the call, then the statement as typed.
  FormatInfo().WordWrap = true;
  s = compiled;
  FixCall(s, e);
  // With wrapping on, the part before the parenthesis, "r=w", is kept and the statement is not cut
  // at ";", so z = 1 stays.
  EXPECT_EQ(s, "r=w <- CALL S(5 : r)  ; z = 1");
  s = "no mark";
  FixCall(s, e);
  EXPECT_EQ(s, "no mark");
}

TEST_F(ResidualsAfterSolve, AnOutsideProcedureCallShowsTheCallAsTyped) {
  ASSERT_EQ(Solve("T = 1000\nCALL JANAF('CO2', T : Cp, h, s)\n"), 0) << alerts.last_text;
  for (const bool wrapped : {false, true}) {
    FormatInfo().WordWrap = wrapped;
    const ResidualsListing l = List();
    std::vector<std::string> calls;
    // The CALL has three outputs, Cp, h and s. Each is an equation of its own with line number 2,
    // so the same statement is expected three times.
    for (const auto& line : l.lines)
      if (line.eqn && line.eqn->LineNo == 2) calls.push_back(Field(line.text, 5));
    const std::vector<std::string> typed(3, "CALL JANAF('CO2', T : Cp, h, s)");
    if (!wrapped) {
      EXPECT_EQ(calls, typed);
    } else {
      // Wrapped text: the output, then the statement as typed.
      ASSERT_EQ(calls.size(), 3u);
      for (const auto& c : calls) EXPECT_NE(c.find(" <- CALL JANAF('CO2', T : Cp, h, s)"), std::string::npos) << c;
    }
  }
  // The Computational Flow tree shows the CALL too.
  FormatInfo().WordWrap = false;
  int flowCalls = 0;
  const FlowTree t = BuildFlowTree();
  for (const FlowGroup& g : t.roots[0].groups)
    for (const FlowLine& line : g.lines) {
      // An "@" would mean that a set number was left in the text instead of being replaced by its
      // name.
      EXPECT_EQ(line.text.find("@"), std::string::npos) << line.text;
      flowCalls += line.text == "CALL JANAF('CO2', T : Cp, h, s)";
    }
  EXPECT_EQ(flowCalls, 3);
}

// The outputs of a CALL of a procedure or a subprogram are equations the
// compiler made; the listing and the flow tree show the statement as typed
// (up to the parenthesis that closes it), not the compiled form.
TEST_F(ResidualsAfterSolve, ACallOfAProcedureOrSubprogramShowsTheStatementAsTyped) {
  const char* const texts[] = {
      "PROCEDURE P(a : b, c)\n  b := 2*a\n  c := 3*a\nEND\nx = 1\ncall  P( x : y, z ) { two outputs }\n",
      "SUBPROGRAM P(a : b, c)\n  b = 2*a\n  c = 3*a\nEND\nx = 1\ncall  P( x : y, z ) { two outputs }\n",
      "SUBPROGRAM P(a : b, c)\n  b = 2*a\n  c = 3*a\nEND\nx = 1\nw = 2; call  P( x : y, z ); q = 3\n"};
  for (const char* text : texts) {
    // Runs the set-up again so that each text starts from the fixture's state and not from the
    // previous solution.
    SetUp();
    ASSERT_EQ(Solve(text), 0) << text << alerts.last_text;
    FormatInfo().WordWrap = false;
    const ResidualsListing l = List();
    std::vector<std::string> calls;
    for (const auto& line : l.lines)
      if (line.eqn && line.eqn->LineNo == 6 && Field(line.text, 5).find('=') == std::string::npos)
        calls.push_back(Field(line.text, 5));
    EXPECT_EQ(calls, std::vector<std::string>(2, "call  P( x : y, z )")) << text;
    int flowCalls = 0;
    const FlowTree t = BuildFlowTree();
    for (const FlowRoot& root : t.roots)
      for (const FlowGroup& g : root.groups)
        for (const FlowLine& line : g.lines) flowCalls += line.text == "call  P( x : y, z )";
    EXPECT_EQ(flowCalls, 2) << text;
  }
}

// A module's equations are copied for each of its calls; a copy of an
// equation a CALL made stands for that CALL as its original does: a CALL of
// a DUPLICATE inside the module shows with its loop values in place.
TEST_F(ResidualsAfterSolve, AModuleCopyOfACallShowsItsOwnStatement) {
  ASSERT_EQ(Solve("PROCEDURE P(a : b)\n  b := 2*a\nEND\n"
                  "MODULE M(x : y[1..2])\n"
                  "  DUPLICATE i = 1, 2\n    CALL P(x*i : y[i])\n  END\n"
                  "END\n"
                  "CALL M(3 : u[1..2])\nCALL M(4 : v[1..2])\n"),
            0)
      << alerts.last_text;
  // Traces the second module call: x = 4 and i = 2 pass 8 to P, which doubles it to 16.
  EXPECT_NEAR(Value("v[2]"), 16.0, 1e-9);
  FormatInfo().WordWrap = false;
  std::vector<std::string> calls;
  for (const auto& line : List().lines)
    if (line.eqn && line.eqn->LineNo == 6) calls.push_back(Field(line.text, 5));
  // Two module calls times two loop values give four lines. They are sorted because the order in
  // which they are solved is not what is tested.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"M\\1: CALL P(x*1 : y[1])", "M\\1: CALL P(x*2 : y[2])",
                                             "M\\2: CALL P(x*1 : y[1])", "M\\2: CALL P(x*2 : y[2])"}));
}

// Stands in for a table run under way: run 2 of 3, with one entered column that gives the variable
// varNo the value 7.
class TableRun : public ResidualSources {
 public:
  int TableRunNo() const override { return 2; }
  int TableRunCount() const override { return 3; }
  std::vector<TableInput> TableInputs() const override { return {{varNo, 7.0, 1}}; }
  int varNo = 0;
};

TEST_F(ResidualsAfterSolve, TableRunInputsAreListedAndSourcedAsTable) {
  ASSERT_EQ(Solve("p = 7\nq = p*2\n"), 0);
  TableRun sources;
  sources.varNo = VariableIndexByName(MainBlock(), "p");
  InstallResidualSources(&sources);
  const ResidualsListing l = List();
  const FlowTree t = BuildFlowTree();
  // The installed pointer refers to a local object, so the default is put back before the test
  // ends. This can come before the checks because the listing and the tree are already built.
  InstallResidualSources(nullptr);
  // The Calls field of a table input holds the run count, 3, and not an evaluation count. Its
  // units text also lacks the trailing blank of equation lines.
  EXPECT_EQ(l.lines[2].text, "T\t0.000E+00\t 0.000E+00\t OK\t3\tp=7");
  EXPECT_EQ(MainBlock().Var(sources.varNo).IFBlock, kSourceTable);
}

// Records made directly, as a solution leaves them.
class ResidualsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    solution_fixture::FreshWindowState();
    // Default stop criteria, so that the residuals the tests set by hand are judged against known
    // tolerances.
    StopCriteria() = StopCriteriaRec{};
    // The order fixes the variable numbers that Eqn takes: a is 1, b is 2, c is 3 and d is 4.
    for (const char* n : {"a", "b", "c", "d"}) solution_fixture::AddVar(MainBlock(), n, 1.0);
  }
  void TearDown() override { solution_fixture::FreshWindowState(); }
  // An equation over variables (numbers) in solution block `block`.
  EquationRec& Eqn(const std::string& text, int block, std::vector<int> vars) {
    auto e = std::make_unique<EquationRec>();
    e->PEqn = text;
    e->Block = block;
    e->Res = e->RelRes = 0;
    e->CountUse = 2;
    // Builds just enough code for the variables to be found: {1, 2} becomes Var, 1, Var, 2,
    // EndOfCode.
    for (int v : vars) e->PolArray.insert(e->PolArray.end(), {tok::Var, v});
    e->PolArray.push_back(tok::EndOfCode);
    MainBlock().Equations.push_back(std::move(e));
    return *MainBlock().Equations.back();
  }
  std::vector<std::string> EquationTexts(const ResidualsListing& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines)
      if (line.eqn) out.push_back(line.eqn->PEqn);
    return out;
  }
};

// Equations solved alone carry block numbers counting down from -1. They are added as -3, -1, -5,
// -2 and must be listed as -1, -2, -3.
TEST_F(ResidualsFixture, SolvedAloneInTheirOrderAndAGapEndsThePass) {
  Eqn("c=1", -3, {3});
  Eqn("a=1", -1, {1});
  Eqn("d=1", -5, {4});  // after the gap at -4: not listed
  Eqn("b=1", -2, {2});
  PrepareResidualsListing();
  EXPECT_EQ(EquationTexts(BuildResidualsListing()), (std::vector<std::string>{"a=1", "b=1", "c=1"}));
}

TEST_F(ResidualsFixture, AResidualNeverComputedShowsNeitherField) {
  EquationRec& e = Eqn("y=1/x", -1, {1, 2});
  e.Res = 1.0;  // what a failed evaluation leaves
  // An unset relative residual is enough to hide both fields, even though Res holds an ordinary
  // number.
  e.RelRes = kNotSet;
  PrepareResidualsListing();
  const ResidualsListing l = BuildResidualsListing();
  const int at = l.LineOf(&e);
  ASSERT_GE(at, 0);
  EXPECT_NE(l.lines[static_cast<size_t>(at)].text.find("    ******    \t    ******    "), std::string::npos)
      << l.lines[static_cast<size_t>(at)].text;
}

TEST_F(ResidualsFixture, AnEquationOverToleranceGetsABoldBlockAndNote475) {
  MainBlock().Blocks = 1;
  Eqn("a+b=1", 1, {1, 2});
  EquationRec& bad = Eqn("a-b=1", 1, {1, 2});
  PrepareResidualsListing();
  ResidualsListing l = BuildResidualsListing();
  for (const auto& line : l.lines) EXPECT_EQ(line.text.find("bold block number"), std::string::npos);
  bad.RelRes = 1e-3;
  bad.Res = -2.5e-3;
  // Needed again because the first listing left its claim marks on a and b.
  PrepareResidualsListing();
  l = BuildResidualsListing();
  const ResidualLine& line = l.lines[static_cast<size_t>(l.LineOf(&bad))];
  EXPECT_EQ(line.text.substr(0, line.text.find('\t')), "1");
  ASSERT_FALSE(line.runs.empty());
  EXPECT_EQ(line.runs[0].start, 0);
  EXPECT_EQ(line.runs[0].kind, StyleRun::Bold);
  EXPECT_NE(line.text.find("\t1.000E-03\t-2.500E-03\t"), std::string::npos) << line.text;
  const size_t n = l.lines.size();
  // The listing ends with blank, block note, blank, variables note, blank, which puts the block
  // note at n - 4.
  EXPECT_EQ(l.lines[n - 5].text, "");
  EXPECT_EQ(l.lines[n - 4].text, "A bold block number indicates that the equation was not solved to tolerance.");
  EXPECT_EQ(l.lines[n - 3].text, "");
  EXPECT_EQ(l.lines[n - 2].text.rfind("Variables shown in bold", 0), 0u);
  // The listing leaves the solver's records as they were.
  EXPECT_EQ(bad.RelRes, 1e-3);
}

TEST_F(ResidualsFixture, ABlockOfThreeEquationsDeterminingTwoVariablesIsUnbalanced) {
  MainBlock().Blocks = 1;
  // Determines b outside block 1, so the three equations that follow have just a and c left to
  // determine. The 2 in "Block 1 (2)" is that number of variables, not of equations.
  Eqn("b=1", -32766, {2});
  Eqn("a+c=b", 1, {1, 3, 2});
  Eqn("a-c=b", 1, {1, 3, 2});
  Eqn("a*c=b", 1, {1, 3, 2});
  const FlowTree t = BuildFlowTree();
  ASSERT_EQ(t.roots[0].groups.size(), 2u);
  EXPECT_EQ(t.roots[0].groups[1].text, "Block 1 (2)");
  // The residuals are 0 and the equations were evaluated, yet the mismatch of three equations and
  // two variables decides the state.
  EXPECT_EQ(t.roots[0].groups[1].state, kFlowUnbalanced);
}

TEST(FlowTexts, ValuesAreCutAndInternalNamesShown) {
  solution_fixture::FreshWindowState();
  VariableRec v;
  v.Value = 1.2345678901234567e-100;
  v.DisplayF = DecForm{0, 15};
  const std::string full = FormatNumber(v.Value, v.DisplayF);
  ASSERT_GT(full.size(), 15u);
  // A text over 15 characters keeps its first 14 and ends in ">", so the cut is visible and the
  // width stays 15.
  EXPECT_EQ(FlowValueText(v), full.substr(0, 14) + ">");
  v.Name = "@0\\Q";
  EXPECT_EQ(FlowDisplayName(v), "Main\\Q");
  v.Name = "@1Mod.X";
  // The source matters for the name: with this one, the leading "@1" is shown as "Guess" and not
  // looked up as a set number.
  v.IFBlock = kSourceVarInfo;
  EXPECT_EQ(FlowDisplayName(v), "GuessMod.X");
}

}  // namespace
}  // namespace zor
