/*
 * Asks the user for a file name, picture type, resolution and colour, then writes a plot tab, or
 * its animation frames, to disk. SavePlotPicture runs the dialog, puts the choices into the
 * program's format options while the writing lasts and then restores the old ones. A single
 * picture goes through WritePlotPictureFile, which builds a PictureRequest and gives back a reason
 * when it fails. The filter and resolution pass from one dialog to the next in a shared record
 * that done fills.
 */
#include "plots/dialogs/ui/plot_save_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "app/commands.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/ui/plain_text.h"
#include "documents/doc_model.h"
#include "equations/save_dialogs.h"
#include "plots/output/plot_output.h"
#include "plots/ui/animation_panel.h"
#include "plots/ui/plot_form.h"
#include "plots/window/plot_geometry.h"
#include "tables/ui/tab_info_dlg.h"

namespace zor {

namespace {

// The order matters: the remembered filter is a 1-based position in this list, and FilterIndex
// finds the chosen type again by its exact text.
const QStringList& PictureFilters() {
  static const QStringList filters{"Bitmap (*.bmp)",     "JPEG (*.jpg)",  "TIFF (*.tif)",
                                   "Picture (enhanced metafile) (*.emf)", "Picture (*.wmf)",
                                   "GIF file (*.gif)",   "PNG (*.png)",   "SVG (*.svg)",
                                   "PDF (*.pdf)"};
  return filters;
}

// The extension a filter names: "png" of "PNG (*.png)".
QString FilterSuffix(const QString& filter) {
  // The last "*." is searched for, as a description may hold parentheses of its own: "Picture
  // (enhanced metafile) (*.emf)" leaves "emf)" and then "emf".
  const qsizetype dot = filter.lastIndexOf("*.");
  if (dot < 0) return "bmp";
  QString suffix = filter.mid(dot + 2);
  suffix.chop(1);  // the closing parenthesis
  return suffix;
}

// The picture dialog's filter and resolution choices, kept for the rest of
// the run whether the dialog was accepted or not.
struct SaveChoices {
  int filter = 4;  // the enhanced metafile
  int resolution = 0;
};
SaveChoices& Remembered() {
  static SaveChoices choices;  // one set of choices for the program's run
  return choices;
}

}  // namespace

TPlotSaveDialog::TPlotSaveDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
  setObjectName("SavePlot");
  // Qt's own dialog is needed here: a native one would not show the colour and resolution row
  // added to the layout below.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters(PictureFilters());
  const int filter = std::clamp(Remembered().filter, 1, static_cast<int>(PictureFilters().size()));
  selectNameFilter(PictureFilters()[filter - 1]);
  // A name typed without an extension takes the chosen type's, and so its
  // format.
  setDefaultSuffix(FilterSuffix(PictureFilters()[filter - 1]));
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) { setDefaultSuffix(FilterSuffix(f)); });
  ColorCB = new QCheckBox("Save Plot in Color", this);
  // Colour starts from the program's option at each opening; it is not part of the remembered
  // choices.
  ColorCB->setChecked(FormatInfo().CopyPlotInColor);
  ResolutionBox = new QComboBox(this);
  ResolutionBox->addItems({"Default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"});
  ResolutionBox->setCurrentIndex(std::clamp(Remembered().resolution, 0, 4));
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int row = grid->rowCount();
    auto* extras = new QHBoxLayout;
    extras->addWidget(ColorCB);
    extras->addSpacing(20);
    extras->addWidget(new TextLabel("Resolution:", this));
    extras->addWidget(ResolutionBox);
    extras->addStretch();
    grid->addLayout(extras, row, 0, 1, grid->columnCount());
  }
}

int TPlotSaveDialog::Resolution() const { return ResolutionBox->currentIndex(); }
bool TPlotSaveDialog::DoColor() const { return ColorCB->isChecked(); }

int TPlotSaveDialog::FilterIndex() const {
  const int i = static_cast<int>(PictureFilters().indexOf(selectedNameFilter()));
  // A filter text that is not in the list keeps the remembered position; otherwise "PNG (*.png)"
  // at index 6 gives 7.
  return i < 0 ? Remembered().filter : i + 1;
}

// QDialog ends both accept and reject here, so storing the choices in this one place covers both.
void TPlotSaveDialog::done(int result) {
  Remembered().filter = FilterIndex();
  Remembered().resolution = Resolution();
  QFileDialog::done(result);
}

bool WritePlotPictureFile(int number, const std::string& path, int resolution, bool color, std::string& reason) {
  PlotList& list = Plots();
  PlotTab* tab = list.Tab(number);
  if (tab == nullptr) {
    reason = "there is no plot " + std::to_string(number);
    return false;
  }
  PictureRequest r;
  r.Path = path;
  r.Format = PictureFormatFromPath(path);
  // A name whose extension names no picture: an enhanced metafile all the same.
  if (r.Format == PictureFormat::Unknown) r.Format = PictureFormat::Emf;
  // Tested after the fallback above, so the format judged is the one that would be written.
  if (tab->Is3D() && IsVectorFormat(r.Format)) {
    reason = "a 3-D plot is a picture of pixels only";
    return false;
  }
  r.Resolution = resolution;
  r.JpegQuality = 90;
  r.Color = color;
  r.Caption = PlotTabCaption(list, number);
  r.DocumentPath = OpenDocument().FileName;
  return PlotPictures().WritePicture(*tab, r, reason);
}

void SavePlotPicture(QWidget* parent, int number, bool animate) {
  PlotTab* tab = Plots().Tab(number);
  if (tab == nullptr) return;
  TPlotSaveDialog dlg(parent, animate ? "Save Each Frame in a Separate File for a Movie" : "Save Plot as");
  // The picture goes beside the document by default (else in the default
  // file folder), not in the folder the program started in.
  std::string folder = FolderPart(OpenDocument().FileName);
  if (folder.empty() && !Preferences().Folders.empty()) folder = Preferences().Folders.front();
  if (!folder.empty()) dlg.setDirectory(QString::fromStdString(folder));
  dlg.selectFile(QString::fromStdString(PlotPictureFileName(PlotTabCaption(Plots(), number))));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const std::string path = JudgedSaveName(dlg.selectedFiles().first().toStdString());
  if (path.empty()) return;
  // Reached only with a name to write to, so a cancelled dialog leaves the selection as it was.
  ClearPlotSelection(*tab);
  FormatInfoRec& options = FormatInfo();
  // WriteFrames is given the path alone, so the colour and resolution are set in the shared
  // options for the writing, and the user's own values are held here.
  const bool heldColor = options.CopyPlotInColor;
  const int16_t heldRes = options.PlotCopyRes;
  options.CopyPlotInColor = dlg.DoColor();
  options.PlotCopyRes = static_cast<int16_t>(dlg.Resolution());
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(path.substr(0, slash));
  std::string why;
  if (animate) {
    if (TPlotForm* form = PlotForm()) why = AttachAnimationPanel(form)->WriteFrames(path);
  } else if (!WritePlotPictureFile(number, path, dlg.Resolution(), dlg.DoColor(), why)) {
    why = "The picture " + path + " was not written: " + why + ".";
  } else {
    // A macro line is recorded for a single picture that was written; frames and failures leave
    // none.
    RecordMacroLine(SavePlotMacroLine(number, path));
  }
  // Both branches come through here, and the options are back in place before the alert opens.
  options.CopyPlotInColor = heldColor;
  options.PlotCopyRes = heldRes;
  if (!why.empty()) Alert(why, kAlertError, true);
}

}  // namespace zor
