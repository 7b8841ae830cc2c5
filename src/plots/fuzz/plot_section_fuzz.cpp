// libFuzzer entry: feeds arbitrary bytes to the plot section reader in both
// layouts and writes what it read back out. Build with -DZOR_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>

#include "plots/model/plot_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (double version : {9.3691, 9.5001}) {
    zor::PlotSectionOptions opt;
    opt.Version = version;
    opt.GoOnAfterBadTab = size > 0 && (data[0] & 1);
    std::vector<zor::PlotTab> tabs;
    zor::ReadPlotSection(data, size, opt, tabs);
    zor::WritePlotSection(tabs, version < 9.37);
  }
  return 0;
}
