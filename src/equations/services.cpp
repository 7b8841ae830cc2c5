/*
 * Keeps one slot per subsystem interface and hands out the object it points to. An accessor such
 * as Diagram() reads its slot at each call, so an Install takes effect from the next access, while
 * a reference taken earlier still names the old object. The default methods at the end forward to
 * built-in functions.
 */
#include "equations/services.h"

#include "equations/diagram_inputs.h"
#include "equations/directives.h"

namespace zor {

namespace {

// One slot per interface: the installed object, or the default.
template <class Service>
struct Slot {
  Service fallback;
  // Points into this same Slot, so a copied Slot would refer to the original's fallback. It is
  // never null, so Get needs no check.
  Service* installed = &fallback;
  Service& Get() { return *installed; }
  // The slot does not own s: the caller keeps it alive until another Install replaces it.
  void Install(Service* s) { installed = s ? s : &fallback; }
};

Slot<ParametricTableService> g_tables;
Slot<DiagramService> g_diagram;
Slot<EquationsWindowService> g_equations;
Slot<SolutionWindowService> g_solution;
Slot<LookupDirectiveService> g_lookups;
Slot<ConstantsService> g_constants;
Slot<UnitCheckService> g_units;
Slot<PlotExportService> g_plotExport;

}  // namespace

ParametricTableService& ParametricTables() { return g_tables.Get(); }
void InstallParametricTableService(ParametricTableService* s) { g_tables.Install(s); }
DiagramService& Diagram() { return g_diagram.Get(); }
void InstallDiagramService(DiagramService* s) { g_diagram.Install(s); }
EquationsWindowService& EquationsWindow() { return g_equations.Get(); }
void InstallEquationsWindowService(EquationsWindowService* s) { g_equations.Install(s); }
SolutionWindowService& SolutionWindow() { return g_solution.Get(); }
void InstallSolutionWindowService(SolutionWindowService* s) { g_solution.Install(s); }
LookupDirectiveService& LookupDirectives() { return g_lookups.Get(); }
void InstallLookupDirectiveService(LookupDirectiveService* s) { g_lookups.Install(s); }
ConstantsService& Constants() { return g_constants.Get(); }
void InstallConstantsService(ConstantsService* s) { g_constants.Install(s); }
UnitCheckService& UnitChecks() { return g_units.Get(); }
void InstallUnitCheckService(UnitCheckService* s) { g_units.Install(s); }
PlotExportService& PlotExport() { return g_plotExport.Get(); }
void InstallPlotExportService(PlotExportService* s) { g_plotExport.Install(s); }

void DiagramService::CollectInputs() {
  // An override replaces both steps unless it calls DiagramService::CollectInputs itself.
  BeginDirectivePass();
  CollectDiagramInputs();
}

bool ConstantsService::ValueByName(const std::string& name, double& value) {
  return BuiltinConstantValueByName(name, value);
}

void ConstantsService::Change(const std::string& name, const std::string& description, const std::string& v1,
                              const std::string& u1, const std::string& v2, const std::string& u2) {
  // Counterpart of ValueByName: a service overriding just one of the two leaves the other on the
  // built-in functions.
  BuiltinChangeConstantValue(name, description, v1, u1, v2, u2);
}

}  // namespace zor
