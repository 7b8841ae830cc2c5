#include "plots/ui/plot_view_extras.h"

#include <QTabBar>

#include "plots/ui/animation_panel.h"
#include "plots/ui/crosshairs.h"
#include "plots/ui/plot3d_view.h"
#include "plots/ui/plot_form.h"

namespace zor {

void AttachPlotViewExtras(TPlotForm* form) {
  if (form == nullptr || Plot3DOf(form) != nullptr) return;
  AttachPlot3D(form);
  AttachCrossHairs(form);
  AnimationPanel* panel = AttachAnimationPanel(form);
  InstallPlotWindowRefresh(form);
  QObject::connect(form->TabStrip(), &QTabBar::currentChanged, panel, [panel, form] {
    panel->FollowTab();
    if (RunMarkerOverlay* m = RunMarkersOf(form)) m->SetMarkers({});
  });
}

}  // namespace zor
