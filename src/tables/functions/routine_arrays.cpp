/*
 * Builds one Arrays tab for each routine that lists its arrays, from the values held in its
 * parameter records, and deletes the tabs of routines that do not.
 */
#include "tables/functions/routine_arrays.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/values.h"
#include "equations/routines.h"
#include "tables/table_view.h"

namespace zor {

namespace {

bool Shown(double v) { return std::isfinite(v) && !IsNotSet(v) && v != kUndefined; }

class RoutineArraysTabs : public ArraysRoutineTabsService {
 public:
  void BuildTabs() override {
    for (int slot = 1; slot <= RoutineCount(); ++slot) {
      FuncProcRec* r = Routine(slot);
      if (r == nullptr || r->Name.empty()) continue;
      // The number is asked for again after each deletion, until no tab of that name is left.
      if (!r->UseArrayTable) {
        while (int n = ExistingName(kTableArrays, r->Name)) DeleteTable(kTableArrays, n);
        continue;
      }
      std::vector<ArraysTabElement> elems;
      for (size_t i = 0; i < r->Pars.size(); ++i) {
        ParRec& p = r->Pars[i];
        if (p.Name.find('[') == std::string::npos || p.Show == 0 || !Shown(p.Value)) {
          // Column 0 clears the place an earlier build gave this element.
          p.ColNo = 0;
          continue;
        }
        // Pointers into Pars are handed over, so Pars must not grow before BuildArraysTab returns.
        elems.push_back({p.Name, p.Value, p.Units, p.DisplayF, static_cast<int>(i), &p.ColNo, &p.ArrayNo});
      }
      BuildArraysTab(r->Name, "", elems);
    }
  }
};

RoutineArraysTabs g_tabs;

}  // namespace

void InstallRoutineArraysTabs() { InstallArraysRoutineTabsService(&g_tabs); }

}  // namespace zor
