// The Parametric table as the compiler sees it (equations/services.h): the
// document's tables answer whether one exists, its name, its columns and
// their cells, so that $IF TableRun#, TableName$, subscripts taken from the
// table and table-based integrals work in table runs wherever the engine runs.
#pragma once

namespace zor {

// Installs the service and the index evaluators' table-cell reader (the
// engine start-up calls it once).
void InstallParametricTableModelService();

}  // namespace zor
