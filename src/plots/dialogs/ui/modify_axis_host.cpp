/*
 * Opens the axis and tab information dialogs for the plot window and carries their answers back to
 * the plot tab. Both entry points work on the current tab and run a modal dialog. Axis edits go
 * through ModifyAxisModel, while the tab dialog gets a copy of its fields and calls back here to
 * save a picture or to save and apply templates. Applied templates change the tab at once, so the
 * look from before is held until the dialog ends.
 */
#include "plots/dialogs/ui/plot_dialog_host.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <QScreen>
#include <optional>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/prefs.h"
#include "equations/save_dialogs.h"
#include "plots/dialogs/remap.h"
#include "plots/dialogs/ui/modify_axis_dlg.h"
#include "plots/dialogs/ui/plot_save_dlg.h"
#include "plots/draw/plot_draw.h"
#include "plots/templates.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "plots/ui/plot_form.h"
#include "tables/ui/tab_info_dlg.h"

namespace zor {

namespace {

// Does nothing when there is no plot window.
void RedrawPlotWindow() {
  if (TPlotForm* form = PlotForm()) form->Redraw();
}

// Without a primary screen the limits keep their defaults.
TemplateLimits ScreenLimits() {
  TemplateLimits l;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    l.ScreenWidth = s->availableGeometry().width();
    l.ScreenHeight = s->availableGeometry().height();
  }
  // Drawing the tab once measures its texts, as the window's repaint does.
  l.Repaint = [](PlotTab& tab) {
    // The drawing is thrown away. The floor of 200 pixels a side keeps the image valid when the
    // tab has no window size yet, since a QImage of zero size can't be painted on.
    QImage img(std::max<int>(tab.Settings.PlotWindowWidth, 200), std::max<int>(tab.Settings.PlotWindowHeight, 200),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QPainterPlotCanvas canvas(p, true);
    DrawPlot(tab, canvas, PlotDrawOptions{});
  };
  return l;
}

// Returns true only when the file was written; a cancelled dialog gives false without a message.
bool SaveTemplateOf(PlotTab& tab) {
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Save ZOR Plot Template ";
  r.Filter = "ZOR Plot Template (*.ZPT)|*.ZPT";
  r.DefaultExt = "ZPT";
  const std::string path = AskSaveDialog(r).Path;
  if (path.empty()) return false;
  std::string why;
  if (!WritePlotTemplateFile(path, PlotTemplateOf(tab, FormatInfo()), why)) {
    Alert("The plot template " + path + " was not written: " + why + ".", kAlertError, true);
    return false;
  }
  RedrawPlotWindow();
  return true;
}

// Applies a chosen template to the tab; false (nothing changed) when none
// was chosen or the file is not a template, which the user is told.
bool ApplyTemplateTo(PlotTab& tab) {
  FileDialogRequest r;
  r.Title = "Apply ZOR Plot Template";
  r.Filter = "ZOR Plot Template File(.ZPT)|*.ZPT";
  r.DefaultExt = "ZPT";
  r.MustExist = true;
  const std::string path = FileDialogs().Ask(r).Path;
  if (path.empty()) return false;
  PlotTemplate t;
  std::string why;
  if (!ReadPlotTemplateFile(path, t, why)) {
    Alert("The plot template " + path + " was not applied: " + why + ".", kAlertError, true);
    return false;
  }
  // The file has been read completely into t by now, so one that can't be read never leaves the
  // tab half changed.
  ApplyPlotTemplate(tab, t, ScreenLimits());
  return true;
}

void ShowTabLook(const PlotTab& tab) {
  if (TPlotForm* form = PlotForm()) {
    form->ApplyTabWindowSize(tab);
    form->Redraw();
  }
}

}  // namespace

bool PlotDialogsQt::ModifyAxis(PlotTab& tab, int axisPosition) {
  PlotList& list = Plots();
  // The model edits the list's current tab, so a request for another one is refused.
  if (list.CurrentTab() != &tab) return false;
  ModifyAxisModel m(list);
  if (!m.Activate(axisPosition)) return false;
  TModAxisDlg dlg(m, parent_);
  const bool ok = dlg.exec() == QDialog::Accepted;
  // Redraws after Cancel too, because switching axes in the dialog already writes to the curves.
  RedrawPlotWindow();
  return ok;
}

PlotTabInfoAnswer PlotDialogsQt::TabInfo(PlotTabInfo& fields) {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (tab == nullptr) return PlotTabInfoAnswer::Cancel;
  // Current is zero-based, while the picture code counts plots from 1.
  const int number = list.Current + 1;
  TabInfoDlgFields d;
  d.isPlotWindow = true;
  d.DialogCaption = fields.DialogCaption;
  d.Title = fields.Title;
  d.Description = fields.Description;
  d.Position = fields.Position;
  d.MaxPosition = fields.MaxPosition;
  d.PrintDescription = fields.PrintDescription;
  d.TabColor = fields.TabColor;
  d.Animate = fields.Animate;
  d.AInterval = fields.AnimateInterval;
  d.PlotGroups = !tab->Is3D() && !DistributableMode;
  TTabInfoDlg dlg(d, parent_);
  // The look before the first template applied, for Cancel: an exact copy
  // of the tab, held in memory for this opening only.
  std::optional<PlotTab> before;
  dlg.OnSave = [this, number](TTabInfoDlg& dl) { SavePlotPicture(parent_, number, dl.Fields().Animate != 0); };
  dlg.OnSaveTemplate = [tab](TTabInfoDlg&) { return SaveTemplateOf(*tab); };
  dlg.OnApplyTemplate = [tab, &before](TTabInfoDlg&) {
    std::optional<PlotTab> held;
    // The copy is made before the template touches the tab but kept only if it was applied. After
    // a, then b, then a refused file, before still holds the look that preceded a.
    if (!before) held = *tab;
    if (!ApplyTemplateTo(*tab)) return;
    if (held) before = std::move(held);
    MarkDocumentChanged();
    ShowTabLook(*tab);
  };
  dlg.OnCancel = [tab, &before](TTabInfoDlg&) {
    if (!before) return;
    *tab = std::move(*before);
    // Moving from an optional leaves it engaged, so it is reset to keep a second cancel from
    // restoring an emptied tab.
    before.reset();
    ShowTabLook(*tab);
  };
  const int result = dlg.exec();
  // The fields are copied back for every result, Cancel included, so the caller must go by the
  // answer before it uses them.
  const TabInfoDlgFields back = dlg.Fields();
  fields.Title = back.Title;
  fields.Description = back.Description;
  fields.Position = back.Position;
  fields.PrintDescription = back.PrintDescription;
  fields.TabColor = back.TabColor;
  fields.Animate = back.Animate;
  fields.AnimateInterval = static_cast<int16_t>(back.AInterval);
  switch (result) {
    case kTabInfoResultOk: return PlotTabInfoAnswer::Ok;
    case kTabInfoResultDuplicate: return PlotTabInfoAnswer::Duplicate;
    case kTabInfoResultDelete: return PlotTabInfoAnswer::Delete;
    default: return PlotTabInfoAnswer::Cancel;
  }
}

// Texts and objects are placed on the tab, so after a scale change both are moved from the held
// old limits to the new ones.
void PlotDialogsQt::MapAxisChange(PlotTab& tab, int axis, const std::array<double, 2>& heldMin,
                                  const std::array<double, 2>& heldMax) {
  RemapTextsToScale(tab, axis, heldMin, heldMax);
  RemapObjectsToScale(tab, axis, heldMin, heldMax);
}

void RegisterModifyAxisCommands(QWidget* parent) {
  Commands().Add({"Dialog:ModifyAxes", "", "", {}, [parent] {
                    PlotTab* tab = Plots().CurrentTab();
                    // The command can be run by name, so it checks for itself that there is a flat
                    // plot with at least one curve.
                    if (tab == nullptr || tab->Curves.empty() || tab->Is3D()) return;
                    ModifyAxisModel m(Plots());
                    if (!m.Activate(1)) return;
                    TModAxisDlg dlg(m, parent);
                    dlg.exec();
                    RedrawPlotWindow();
                  }});
}

}  // namespace zor
