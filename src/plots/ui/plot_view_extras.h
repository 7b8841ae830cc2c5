// What the Plot window shows besides the 2-D drawing: the 3-D view and its
// panel, the cross-hairs read-out, the animation panel and the run markers
// of animated table runs. Each follows the window by itself once attached.
#pragma once

namespace zor {

class TPlotForm;
void AttachPlotViewExtras(TPlotForm* form);

}  // namespace zor
