/*
 * Adds the optional views to a plot form and registers the tool bar commands that act on them.
 * Both commands read the current tab from the shared plot list and look up their view through the
 * form each time they run. A change of tab updates the animation panel and clears the run markers.
 */
#include "plots/ui/plot_view_extras.h"

#include <QPointer>
#include <QTabBar>

#include "app/commands.h"
#include "plots/model/plot_list.h"
#include "plots/ui/animation_panel.h"
#include "plots/ui/crosshairs.h"
#include "plots/ui/plot3d_view.h"
#include "plots/ui/plot_form.h"

namespace zor {

void AttachPlotViewExtras(TPlotForm* form) {
  // The 3-D view marks a form as done, so a second call registers no commands and connects no
  // signal again.
  if (form == nullptr || Plot3DOf(form) != nullptr) return;
  AttachPlot3D(form);
  AttachCrossHairs(form);
  AnimationPanel* panel = AttachAnimationPanel(form);
  // The commands hold the form through a QPointer, which turns null when the form is destroyed, so
  // they then do nothing.
  InstallPlotWindowRefresh(form);
  // Commands the plot tool bar's buttons run.
  QPointer<TPlotForm> win = form;
  Commands().Add({"PlotCrossHairs", "Cross-hairs", "",
                  [win] {
                    const PlotTab* t = Plots().CurrentTab();
                    return win && win->isVisible() && t != nullptr && !t->Is3D() && !t->Curves.empty();
                  },
                  [win] {
                    if (CrossHairsController* c = win ? CrossHairsOf(win) : nullptr) c->SetOn(!c->IsOn());
                  }});
  Commands().Add({"PlotAnimationStart", "Start animation", "",
                  [win] {
                    const PlotTab* t = Plots().CurrentTab();
                    return win && win->isVisible() && t != nullptr && !t->Is3D();
                  },
                  [win] {
                    if (AnimationPanel* p = win ? AnimationPanelOf(win) : nullptr) p->Start();
                  }});
  QObject::connect(form->TabStrip(), &QTabBar::currentChanged, panel, [panel, form] {
    panel->FollowTab();
    if (RunMarkerOverlay* m = RunMarkersOf(form)) m->SetMarkers({});
  });
}

}  // namespace zor
