// What the compiler and the compile driver need of subsystems built after
// them: one interface per subsystem, each with a default that says what
// happens while that subsystem is not installed (tests, zor-cli). The later
// subsystem implements its interface and installs it at start-up; nullptr
// puts the default back.
//
// How to use it:
//   class MyTables : public ParametricTableService { ... };
//   InstallParametricTableService(&myTables);   // from the windowed program
//   if (ParametricTables().Exists()) ...          // from the compiler
#pragma once
#include <string>
#include <vector>

namespace zor {

// The Parametric table and the Arrays tables (the table windows). Default:
// there is no Parametric table, and nothing to tell the windows.
class ParametricTableService {
 public:
  virtual ~ParametricTableService() = default;
  virtual bool Exists() { return false; }
  // Name of the current Parametric table.
  virtual std::string CurrentTableName() { return {}; }
  // The string cell of run `run` in the column of Main variable varNo; false
  // when there is none.
  virtual bool StringCell(int /*varNo*/, int /*run*/, std::string& /*text*/) { return false; }
  // The names of the variables that are columns of the Parametric table.
  virtual std::vector<std::string> ColumnVariables() { return {}; }
  // $SUMROW switched the sum row.
  virtual void SumRowChanged(bool /*on*/) {}
  // $ARRAYS OFF: the Arrays-table tabs of a block (its Tag) or routine (-number) go.
  virtual void DeleteArraysTabs(int /*origin*/) {}
};
ParametricTableService& ParametricTables();
void InstallParametricTableService(ParametricTableService* s);

// The Diagram window. Default: no Diagram is visible, and its inputs are
// those of the input model of equations/diagram_inputs.h.
class DiagramService {
 public:
  virtual ~DiagramService() = default;
  virtual bool Visible() { return false; }
  // Turns the Diagram's inputs into DiagramInputStatements at the start of
  // each compilation of the text.
  virtual void CollectInputs();
  // A compilation for a calculation ended: the variables' in-use marks tell
  // which variables the equations have.
  virtual void Compiled() {}
};
DiagramService& Diagram();
void InstallDiagramService(DiagramService* s);

// The Equations window. Default: 96 pixels per inch and nothing to redraw.
class EquationsWindowService {
 public:
  virtual ~EquationsWindowService() = default;
  // Screen pixels per inch, for $TABSTOPS given in inches or centimetres.
  virtual double PixelsPerInch() { return 96.0; }
  // The tab width of the format options changed: the window applies it.
  virtual void ApplyTabStops() {}
};
EquationsWindowService& EquationsWindow();
void InstallEquationsWindowService(EquationsWindowService* s);

// The Solution window and the Debug window. Default: nothing shown. (Clearing
// the values of a stale solution goes through core/solution_values.h.)
class SolutionWindowService {
 public:
  virtual ~SolutionWindowService() = default;
  // The Debug window, for a wrong number of equations (after Yes).
  virtual void ShowDebugWindow() {}
};
SolutionWindowService& SolutionWindow();
void InstallSolutionWindowService(SolutionWindowService* s);

// The lookup directives, carried out by the table functions. Default: the
// directives are read and recorded but nothing is opened or written.
class LookupDirectiveService {
 public:
  virtual ~LookupDirectiveService() = default;
  // $OPENLOOKUP (argument text as written).
  virtual void OpenLookup(const std::string& /*args*/) {}
  // The recorded $COPYTOLOOKUP and $SAVELOOKUP/$SAVETABLE lists after a
  // solution (run number, 0 for a plain solution).
  virtual void CopyToLookup(int /*run*/) {}
  virtual void SaveLookup(int /*run*/) {}
};
LookupDirectiveService& LookupDirectives();
void InstallLookupDirectiveService(LookupDirectiveService* s);

// The document's list of named constants. Default: the built-in list of the
// directives ($CONSTANT entries of the text; directives.h).
class ConstantsService {
 public:
  virtual ~ConstantsService() = default;
  // Value of a named constant in the unit system in effect; false when none.
  virtual bool ValueByName(const std::string& name, double& value);
  // Adds or changes a constant ($CONSTANT).
  virtual void Change(const std::string& name, const std::string& description, const std::string& v1,
                      const std::string& u1, const std::string& v2, const std::string& u2);
  // Value and units of entry i (0-based) of the constants table, for direct
  // assignments; the default has no table and answers false.
  virtual bool ByIndex(int /*i*/, double& /*value*/, std::string& /*units*/) { return false; }
};
ConstantsService& Constants();
void InstallConstantsService(ConstantsService* s);

// The unit check of compiled equations. Default: no check; routine variables
// get no automatic units.
class UnitCheckService {
 public:
  virtual ~UnitCheckService() = default;
  // Run after a compilation that ended without an error: marks each
  // equation's UnitsOK and reports nothing itself.
  virtual void CheckAfterCompile() {}
  // Gives variable k (ParVarNo) of the routine being compiled the units of
  // the constant assigned to it.
  virtual void SetRoutineUnits(int /*k*/, const std::string& /*units*/) {}
};
UnitCheckService& UnitChecks();
void InstallUnitCheckService(UnitCheckService* s);

// The plot pictures of $EXPORTPLOT, made after a solution. Default: no plots
// exist and nothing is written.
class PlotExportService {
 public:
  virtual ~PlotExportService() = default;
  // Works ExportPlotList; may set the error state (a file part that names no
  // file).
  virtual void ExportPlots() {}
};
PlotExportService& PlotExport();
void InstallPlotExportService(PlotExportService* s);

}  // namespace zor
