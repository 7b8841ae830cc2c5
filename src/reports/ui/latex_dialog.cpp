/*
 * Shows the LaTeX report settings in widgets and hands the user's choices to model_, which does
 * the real work. ToControls copies the settings into the widgets and FromControls copies them
 * back. Handlers that let the model change values shown in the fields run FromControls, then the
 * change, then ToControls, so that typed text survives the refresh. Clicks on the section boxes
 * take another path, from eventFilter to BoxClick, and refresh only captions and enabled states.
 * FormActivate has to run before exec, because the constructor leaves the fields and captions
 * unfilled.
 */
#include "reports/ui/latex_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/commands.h"
#include "core/ui/plain_text.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_output.h"
#include "equations/save_dialogs.h"
#include "reports/latex/latex_pictures.h"
#include "reports/ui/print_dialog.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// Used by both HelpContext and the Help button, so the two ask for the same help.
constexpr int kLatexHelpContext = 368;

// Both conversions go through UTF-8, so names and titles outside ASCII survive the round trip
// between widget and model.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// QSpinBox clamps what setValue gives it. A stored column count of 25 in a 1 to 20 box shows as
// 20, and the next FromControls writes 20 back into the settings.
QSpinBox* Spin(int lo, int hi, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setRange(lo, hi);
  return s;
}

// The Diagram drawn into the report's picture file.
class QtLatexPictures : public LatexPictureHost {
 public:
  // Fills reason only on failure; after a true result the caller's string is as it was.
  bool WriteDiagram(const std::string& path, int quality, bool color, std::string& reason) override {
    DiagramPictureOptions o;
    o.quality = quality;
    o.colour = color;
    if (MakeDiagramPicture(TheDiagram(), 0, path, o)) return true;
    reason = "the Diagram picture could not be made";
    return false;
  }
};
// The renderer the report uses for the life of the program.
QtLatexPictures g_pictures;

}  // namespace

// Builds and connects the widgets without reading any setting. ShowCaptions later dereferences
// every entry of boxes_, so each LatexBox value needs its makeBox call here.
TMakeLatexDlg::TMakeLatexDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Create LaTeX/PDF Report");
  HelpContext = kLatexHelpContext;
  auto* top = new QVBoxLayout(this);

  // File and title.
  auto* fileRow = new QGridLayout;
  fileName_ = new QLineEdit(this);
  auto* browse = new QPushButton("Browse", this);
  title_ = new QLineEdit(this);
  fileRow->addWidget(new TextLabel("LaTeX file", this), 0, 0);
  fileRow->addWidget(fileName_, 0, 1);
  fileRow->addWidget(browse, 0, 2);
  fileRow->addWidget(new TextLabel("Title", this), 1, 0);
  fileRow->addWidget(title_, 1, 1, 1, 2);
  top->addLayout(fileRow);

  // The box gets no title here, since its caption comes from the model. Storing it under its
  // LatexBox value is what lets eventFilter turn a clicked widget back into that value.
  auto makeBox = [&](LatexBox b) {
    auto* g = new QGroupBox(this);
    g->installEventFilter(this);
    boxes_[static_cast<size_t>(b)] = g;
    return g;
  };
  auto* sections = new QGridLayout;

  // Equations.
  {
    QGroupBox* g = makeBox(kLatexBoxEquations);
    auto* l = new QVBoxLayout(g);
    lineNumbers_ = new QCheckBox("Include line numbers", g);
    onePerLine_ = new QCheckBox("One equation per line", g);
    commentsSeparate_ = new QCheckBox("Comments on new line", g);
    // The two radio buttons need a parent of their own: Qt makes radio buttons with the same
    // parent exclude each other. This inner box is not in boxes_, so it has no caption from the
    // model.
    auto* just = new QGroupBox("Justification", g);
    auto* jl = new QHBoxLayout(just);
    left_ = new QRadioButton("Left ", just);
    center_ = new QRadioButton("Center", just);
    jl->addWidget(left_);
    jl->addWidget(center_);
    // The casts give the braced list a single element type; without them the mix of QCheckBox and
    // QGroupBox pointers would not compile. The list order is the order on screen.
    for (QWidget* w : {static_cast<QWidget*>(lineNumbers_), static_cast<QWidget*>(onePerLine_),
                       static_cast<QWidget*>(commentsSeparate_), static_cast<QWidget*>(just)})
      l->addWidget(w);
    // Spans rows 0 to 2 of the first column, beside the Solution box in row 0 and the four table
    // boxes in rows 1 and 2.
    sections->addWidget(g, 0, 0, 3, 1);
  }
  // Solution.
  {
    QGroupBox* g = makeBox(kLatexBoxSolution);
    auto* l = new QHBoxLayout(g);
    solnCols_ = Spin(1, 8, g);
    l->addWidget(new TextLabel("Columns", g));
    l->addWidget(solnCols_);
    sections->addWidget(g, 0, 1, 1, 2);
  }
  // Tables.
  {
    // The table kind also serves as the index into tableCols_, which has five entries, so a kind
    // added here must be below 5.
    const std::pair<LatexBox, int> kinds[] = {{kLatexBoxParametric, kTableParametric},
                                              {kLatexBoxLookup, kTableLookup},
                                              {kLatexBoxArrays, kTableArrays},
                                              {kLatexBoxIntegral, kTableIntegral}};
    // Row and column in the sections grid, in the same order as kinds: the Lookup box is handled
    // with n = 1 and lands in row 1, column 2.
    const int places[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    int n = 0;
    for (const auto& [box, kind] : kinds) {
      QGroupBox* g = makeBox(box);
      auto* l = new QHBoxLayout(g);
      tableCols_[static_cast<size_t>(kind)] = Spin(1, 20, g);
      l->addWidget(new TextLabel("Columns", g));
      l->addWidget(tableCols_[static_cast<size_t>(kind)]);
      sections->addWidget(g, places[n][0], places[n][1]);
      ++n;
    }
  }
  // Plots, Diagram, Report.
  {
    QGroupBox* g = makeBox(kLatexBoxPlots);
    auto* l = new QHBoxLayout(g);
    plotWidth_ = new QLineEdit(g);
    plotUnit_ = UnitButton(&model_.settings.plotUnit);
    l->addWidget(new TextLabel("Width", g));
    l->addWidget(plotWidth_);
    l->addWidget(plotUnit_);
    sections->addWidget(g, 3, 1);
  }
  {
    QGroupBox* g = makeBox(kLatexBoxDiagram);
    auto* l = new QHBoxLayout(g);
    diagramWidth_ = new QLineEdit(g);
    diagramUnit_ = UnitButton(&model_.settings.diagramUnit);
    l->addWidget(new TextLabel("Width", g));
    l->addWidget(diagramWidth_);
    l->addWidget(diagramUnit_);
    sections->addWidget(g, 3, 2);
  }
  {
    QGroupBox* g = makeBox(kLatexBoxReport);
    auto* l = new QHBoxLayout(g);
    l->addWidget(new TextLabel("Report window text", g));
    sections->addWidget(g, 3, 0);
  }
  top->addLayout(sections);

  // Page, document and PDF settings.
  auto* settingsRow = new QHBoxLayout;
  {
    auto* g = new QGroupBox("Margins", this);
    auto* l = new QGridLayout(g);
    textWidth_ = new QLineEdit(g);
    textHeight_ = new QLineEdit(g);
    leftMargin_ = new QLineEdit(g);
    topMargin_ = new QLineEdit(g);
    marginUnit_ = new QPushButton(g);
    // FromControls comes first because ToControls rewrites every field afterwards; without it,
    // widths typed since the last refresh would be replaced by the older settings.
    connect(marginUnit_, &QPushButton::clicked, this, [this] {
      FromControls();
      model_.MarginUnitClick();
      ToControls();
    });
    l->addWidget(new TextLabel("Text width", g), 0, 0);
    l->addWidget(textWidth_, 0, 1);
    l->addWidget(new TextLabel("Text height", g), 1, 0);
    l->addWidget(textHeight_, 1, 1);
    l->addWidget(new TextLabel("Left margin", g), 2, 0);
    l->addWidget(leftMargin_, 2, 1);
    l->addWidget(new TextLabel("Top margin", g), 3, 0);
    l->addWidget(topMargin_, 3, 1);
    l->addWidget(marginUnit_, 0, 2);
    landscape_ = new QCheckBox("Landscape", g);
    l->addWidget(landscape_, 4, 0, 1, 2);
    // The signal also fires when ToControls sets the box, hence the loading_ test. Without it,
    // FromControls would run in the middle of a refresh and store the old font size, which
    // ToControls sets only after this box, over the one being loaded.
    connect(landscape_, &QCheckBox::toggled, this, [this](bool on) {
      if (loading_) return;
      FromControls();
      model_.settings.landscape = on;
      model_.LandscapeClick();
      ToControls();
    });
    settingsRow->addWidget(g);
  }
  {
    auto* g = new QGroupBox("Document Settings", this);
    auto* l = new QGridLayout(g);
    fontSize_ = Spin(10, 12, g);
    color_ = new QCheckBox("Color", g);
    pageNumbers_ = new QCheckBox("Number pages", g);
    jpegQuality_ = Spin(1, 99, g);
    l->addWidget(new TextLabel("Font size", g), 0, 0);
    l->addWidget(fontSize_, 0, 1);
    l->addWidget(color_, 1, 0, 1, 2);
    l->addWidget(pageNumbers_, 2, 0, 1, 2);
    l->addWidget(new TextLabel("JPEG quality", g), 3, 0);
    l->addWidget(jpegQuality_, 3, 1);
    settingsRow->addWidget(g);
  }
  {
    auto* g = new QGroupBox("PDFLaTeX", this);
    auto* l = new QVBoxLayout(g);
    createPdf_ = new QCheckBox("Create PDF document", g);
    showPdf_ = new QCheckBox("Display PDF document", g);
    deleteWork_ = new QCheckBox("Delete TEX and JPG files", g);
    auto* setup = new QPushButton("Setup", g);
    for (QWidget* w : {static_cast<QWidget*>(createPdf_), static_cast<QWidget*>(showPdf_),
                       static_cast<QWidget*>(deleteWork_), static_cast<QWidget*>(setup)})
      l->addWidget(w);
    // Showing a PDF depends on making one, so switching creation off also clears the display
    // choice. Switching it on again enables the box but does not bring the old tick back.
    connect(createPdf_, &QCheckBox::toggled, this, [this](bool on) {
      showPdf_->setEnabled(on);
      if (!on) showPdf_->setChecked(false);
    });
    // Writes straight to the settings with no refresh, as no control shows this path. A cancelled
    // file dialog returns an empty name, and the path in use stays.
    connect(setup, &QPushButton::clicked, this, [this] {
      const QString f = QFileDialog::getOpenFileName(this, "Select the PDFLaTeX application",
                                                     Q(FindLatexProgram(model_.settings.pdfLatexExe)));
      if (!f.isEmpty()) model_.settings.pdfLatexExe = S(f);
    });
    settingsRow->addWidget(g);
  }
  top->addLayout(settingsRow);

  auto* buttons = new QHBoxLayout;
  auto* create = new QPushButton("Create", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  // Enter in the dialog then acts as a click on Create.
  create->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(create);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  top->addLayout(buttons);
  connect(create, &QPushButton::clicked, this, &TMakeLatexDlg::CreateBClick);
  connect(cancel, &QPushButton::clicked, this, &TMakeLatexDlg::CancelBtnClick);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kLatexHelpContext); });
  // Only the edit field is changed; the model learns the name at the next FromControls. An empty
  // result, as after a cancelled dialog, leaves the field alone.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString f = QString::fromStdString(JudgedSaveName(
        QFileDialog::getSaveFileName(this, "Select a filename for the LaTeX output", fileName_->text(),
                                     "TeX files (*.tex);;LaTeX files (*.ltx);;All files (*)")
            .toStdString()));
    if (!f.isEmpty()) fileName_->setText(f.endsWith(".tex", Qt::CaseInsensitive) || f.contains('.') ? f : f + ".tex");
  });
}

// Makes a button that flips the string at unit between "cm" and "in". The number beside it is not
// converted: a width of 15 cm becomes 15 in. The click handler keeps the pointer, so unit has to
// live as long as the dialog, as the strings inside model_ do.
QPushButton* TMakeLatexDlg::UnitButton(std::string* unit) {
  // The dialog is only the first parent; adding the button to a group box's layout moves it into
  // that box.
  auto* b = new QPushButton(this);
  b->setFixedWidth(40);
  connect(b, &QPushButton::clicked, this, [this, unit] {
    FromControls();
    *unit = *unit == "cm" ? "in" : "cm";
    ToControls();
  });
  return b;
}

// Sees events of the section boxes before the boxes do. Returning true ends the handling of a
// release there; every other event goes on to the base class. The button is not checked, so a
// release of any mouse button counts.
bool TMakeLatexDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (watched != boxes_[i]) continue;
      // Only a click on the box's own caption or frame, not on its controls.
      BoxClick(static_cast<LatexBox>(i));
      return true;
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

void TMakeLatexDlg::FormActivate() {
  model_.Activate();
  ToControls();
}

// Box i on screen and box i in the model are the same LatexBox. BoxClick calls this alone rather
// than ToControls, so text typed but not yet copied to the model stays in the fields.
void TMakeLatexDlg::ShowCaptions() {
  for (size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i]->setTitle(Q(model_.boxes[i].caption));
    boxes_[i]->setEnabled(model_.boxes[i].enabled);
  }
}

// A setting added here needs its counterpart in FromControls, or the user's change to it is lost.
void TMakeLatexDlg::ToControls() {
  loading_ = true;
  const LatexSettings& s = model_.settings;
  fileName_->setText(Q(s.fileName));
  title_->setText(Q(s.title));
  lineNumbers_->setChecked(s.lineNumbers);
  onePerLine_->setChecked(s.onePerLine);
  commentsSeparate_->setChecked(s.commentsSeparate);
  // Both buttons are set because Qt ignores setChecked(false) on the checked button of an
  // exclusive pair. Going from left to centred works only through center_ being checked, which
  // then releases left_.
  left_->setChecked(s.leftJustify);
  center_->setChecked(!s.leftJustify);
  solnCols_->setValue(s.solutionColumns);
  tableCols_[kTableParametric]->setValue(s.parametricColumns);
  tableCols_[kTableLookup]->setValue(s.lookupColumns);
  tableCols_[kTableArrays]->setValue(s.arrayColumns);
  tableCols_[kTableIntegral]->setValue(s.integralColumns);
  plotWidth_->setText(Q(s.plotWidth));
  plotUnit_->setText(Q(s.plotUnit));
  diagramWidth_->setText(Q(s.diagramWidth));
  diagramUnit_->setText(Q(s.diagramUnit));
  textWidth_->setText(Q(s.textWidth));
  textHeight_->setText(Q(s.textHeight));
  leftMargin_->setText(Q(s.leftMargin));
  topMargin_->setText(Q(s.topMargin));
  marginUnit_->setText(Q(s.marginUnit));
  landscape_->setChecked(s.landscape);
  fontSize_->setValue(s.fontSize);
  color_->setChecked(s.color);
  pageNumbers_->setChecked(s.pageNumbers);
  jpegQuality_->setValue(s.jpegQuality);
  // This comes before showPdf_, because its toggled handler, which loading_ does not hold back,
  // can clear that box.
  createPdf_->setChecked(s.createPdf);
  showPdf_->setChecked(s.showPdf);
  // Needed although the toggled handler does the same: toggled is not sent when the state stays as
  // it was. In a new dialog createPdf_ starts unchecked, so loading false would otherwise leave
  // showPdf_ enabled.
  showPdf_->setEnabled(s.createPdf);
  deleteWork_->setChecked(s.deleteWorkFiles);
  ShowCaptions();
  loading_ = false;
}

// The three units and the PDFLaTeX path are not read here, since their buttons change the settings
// directly. Texts are stored as typed, with no check of the numbers.
void TMakeLatexDlg::FromControls() {
  LatexSettings& s = model_.settings;
  s.fileName = S(fileName_->text());
  s.title = S(title_->text());
  s.lineNumbers = lineNumbers_->isChecked();
  s.onePerLine = onePerLine_->isChecked();
  s.commentsSeparate = commentsSeparate_->isChecked();
  s.leftJustify = left_->isChecked();
  s.solutionColumns = solnCols_->value();
  s.parametricColumns = tableCols_[kTableParametric]->value();
  s.lookupColumns = tableCols_[kTableLookup]->value();
  s.arrayColumns = tableCols_[kTableArrays]->value();
  s.integralColumns = tableCols_[kTableIntegral]->value();
  s.plotWidth = S(plotWidth_->text());
  s.diagramWidth = S(diagramWidth_->text());
  s.textWidth = S(textWidth_->text());
  s.textHeight = S(textHeight_->text());
  s.leftMargin = S(leftMargin_->text());
  s.topMargin = S(topMargin_->text());
  s.landscape = landscape_->isChecked();
  s.fontSize = fontSize_->value();
  s.color = color_->isChecked();
  s.pageNumbers = pageNumbers_->isChecked();
  s.jpegQuality = jpegQuality_->value();
  s.createPdf = createPdf_->isChecked();
  s.showPdf = showPdf_->isChecked();
  s.deleteWorkFiles = deleteWork_->isChecked();
}

// The Equations, Diagram and Report boxes are settled by the model alone. For the others the model
// returns a window number: 0 means nothing more to ask, any other value opens the selection dialog
// for that window.
void TMakeLatexDlg::BoxClick(LatexBox box) {
  // Checked against the model because callers can come here directly, without a mouse click on the
  // box.
  if (!model_.boxes[static_cast<size_t>(box)].enabled) return;
  int window = 0;
  int kind = 0;
  switch (box) {
    case kLatexBoxEquations: model_.EquationsBoxClick(); break;
    case kLatexBoxDiagram: model_.DiagramBoxClick(); break;
    case kLatexBoxReport: model_.ReportBoxClick(); break;
    case kLatexBoxSolution: window = model_.SolutionBoxClick(); break;
    case kLatexBoxPlots: window = model_.PlotsBoxClick(); break;
    case kLatexBoxParametric: kind = kTableParametric; break;
    case kLatexBoxLookup: kind = kTableLookup; break;
    case kLatexBoxArrays: kind = kTableArrays; break;
    case kLatexBoxIntegral: kind = kTableIntegral; break;
    default: break;
  }
  if (kind != 0) window = model_.TableBoxClick(kind);
  if (window != 0) {
    TPrintSelectDlg sel(window, this);
    // The result is not looked at; the caption is worked out again however the selection dialog
    // was closed.
    sel.exec();
    if (box == kLatexBoxSolution) model_.SolutionCaption();
    else if (box == kLatexBoxPlots) model_.PlotsCaption();
    else model_.TableCaption(kind);
  }
  ShowCaptions();
}

// Reads the fields first so that Create works with what is on screen. With any result but Close
// the dialog stays open and keeps its entries for another try.
void TMakeLatexDlg::CreateBClick() {
  FromControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto result = model_.Create();
  // Override cursors are stacked in Qt, so each set needs one restore; it comes before the result
  // is tested so that both outcomes get it.
  QApplication::restoreOverrideCursor();
  if (result == LatexReportDialogModel::CreateResult::Close) accept();
}

void TMakeLatexDlg::CancelBtnClick() {
  model_.Cancel();
  // Calls the base class by name because this class's reject comes back here; a plain reject()
  // would recurse without end. Through that override, Escape undoes the model's changes just as
  // the Cancel button does.
  QDialog::reject();
}

void InstallLatexReportDialog(QWidget* parent) {
  InstallLatexPictureHost(&g_pictures);
  // Turns null if the window is destroyed before the command runs, and the dialog then opens
  // without a parent instead of using a dangling pointer.
  QPointer<QWidget> owner(parent);
  Commands().Add({"Dialog:LatexReport", "", "", {}, [owner] {
                    TMakeLatexDlg dlg(owner.data());
                    dlg.FormActivate();
                    dlg.exec();
                  }});
}

}  // namespace zor
