/*
 * Runs the report window, a rich text editor laid over the report model that TheReport() returns.
 * Typing changes the Qt document and sets dirty_; TakeEdits later converts the document back into
 * the model. Commands that work on the model call TakeEdits first, change the model, then call
 * Rebuild, which renders it again and puts the caret back. building_ keeps that rendering from
 * counting as an edit, and updating_ keeps toolbar updates from being applied as formatting. One
 * window, held in g_form and created by AttachReportWindow, also serves the Edit menu and the
 * print job.
 */
#include "reports/ui/report_form.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <utility>
#include <QToolBar>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <cmath>

#include "app/child_commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/ui/links.h"
#include "core/ui/plain_text.h"
#include "documents/ui/rich_text_qt.h"
#include "equations/save_dialogs.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "reports/report_dialogs_model.h"

namespace zor {

// ---- The ruler ----

// Tick marks every eighth of an inch and the paragraph's indents, which can
// be dragged: the first-line indent (top triangle), the left indent (bottom
// triangle) and the right indent.
class ReportRuler : public QWidget {
 public:
  explicit ReportRuler(QTextEdit* edit, QWidget* parent = nullptr) : QWidget(parent), edit_(edit) {
    setFixedHeight(26);
    setObjectName("ReportRuler");
    setMouseTracking(false);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // The offset equals the document margin set in the window's constructor, so ruler positions
    // stand above the same positions in the text.
    const int x0 = kOffset;
    p.fillRect(QRect(x0, 4, width() - 2 * x0, 14), Qt::white);
    p.setPen(Qt::darkGray);
    // Ticks are 12 pixels apart with 96 pixels to the inch: k = 8 falls 96 pixels after the
    // origin, gets the tall tick and the label 1, and k = 4 gets the middle height.
    for (int k = 0; x0 + k * 12 < width() - x0; ++k) {
      const int x = x0 + k * 12;
      const int h = k % 8 == 0 ? 8 : k % 4 == 0 ? 5 : 3;
      p.drawLine(x, 18 - h, x, 18);
      if (k % 8 == 0 && k > 0) p.drawText(x - 10, 4, 20, 12, Qt::AlignCenter, QString::number(k / 8));
    }
    const QTextBlockFormat f = edit_->textCursor().blockFormat();
    // The text indent counts from the left margin, not from the page edge, so the two are added. A
    // negative indent puts the first-line marker left of the other one.
    const int first = x0 + static_cast<int>(f.leftMargin() + f.textIndent());
    const int left = x0 + static_cast<int>(f.leftMargin());
    const int right = width() - x0 - static_cast<int>(f.rightMargin());
    p.setBrush(Qt::gray);
    p.setPen(Qt::black);
    p.drawPolygon(QPolygon({QPoint(first - 4, 2), QPoint(first + 4, 2), QPoint(first, 8)}));
    p.drawPolygon(QPolygon({QPoint(left - 4, 24), QPoint(left + 4, 24), QPoint(left, 18)}));
    p.drawPolygon(QPolygon({QPoint(right - 4, 24), QPoint(right + 4, 24), QPoint(right, 18)}));
    for (const QTextOption::Tab& t : f.tabPositions()) {
      const int x = x0 + static_cast<int>(t.position);
      p.drawLine(x, 19, x, 24);
      p.drawLine(x, 24, x + 4, 24);
    }
  }
  // Picks the marker to drag: 1 is the first-line indent, 2 the left, 3 the right and 0 none, with
  // 5 pixels of reach either side. The first-line test also needs the upper part of the ruler,
  // because both left markers share one x when the indent is zero.
  void mousePressEvent(QMouseEvent* e) override {
    const QTextBlockFormat f = edit_->textCursor().blockFormat();
    const int x = static_cast<int>(e->position().x());
    const int first = kOffset + static_cast<int>(f.leftMargin() + f.textIndent());
    const int left = kOffset + static_cast<int>(f.leftMargin());
    const int right = width() - kOffset - static_cast<int>(f.rightMargin());
    drag_ = e->position().y() < 10 && std::abs(x - first) <= 5 ? 1
            : std::abs(x - left) <= 5                        ? 2
            : std::abs(x - right) <= 5                       ? 3
                                                             : 0;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (drag_ == 0) return;
    QTextCursor c = edit_->textCursor();
    QTextBlockFormat f = c.blockFormat();
    const double x = std::max(0.0, e->position().x() - kOffset);
    // The stored indent is relative, so the left margin is taken off the pointer's position.
    if (drag_ == 1) f.setTextIndent(x - f.leftMargin());
    if (drag_ == 2) {
      // Moving the left indent leaves the first line where it was. With a margin of 40 and an
      // indent of 20 the first line starts at 60; dragging the margin to 30 makes the indent 30.
      const double firstAt = f.leftMargin() + f.textIndent();
      f.setLeftMargin(x);
      f.setTextIndent(firstAt - x);
    }
    if (drag_ == 3) f.setRightMargin(std::max(0.0, width() - kOffset - e->position().x()));
    // Writing the block format makes the document emit contentsChange, and through it the window
    // marks itself edited.
    c.setBlockFormat(f);
    update();
  }
  void mouseReleaseEvent(QMouseEvent*) override { drag_ = 0; }

 private:
  static constexpr int kOffset = 6;
  QTextEdit* edit_;
  int drag_ = 0;
};

namespace {

// The one report window. The menu and print objects below exist for the whole program run, so they
// test this pointer before each use.
TReportForm* g_form = nullptr;

// Byte offset in the model's paragraph of position `pos` of a block.
size_t ByteOffset(const QTextBlock& block, int pos) {
  size_t bytes = 0;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    const int start = frag.position() - block.position();
    // Fragments come in order, so the first one starting at or after pos ends the count.
    if (pos <= start) break;
    const int take = std::min(frag.length(), pos - start);
    if (frag.charFormat().isImageFormat()) {
      bytes += static_cast<size_t>(take);
    } else {
      QString t = frag.text().left(take);
      // The model holds a line break as one byte; left as Qt's line separator it would count
      // three.
      t.replace(QChar::LineSeparator, QLatin1Char('\n'));
      bytes += static_cast<size_t>(t.toUtf8().size());
    }
  }
  return bytes;
}

// Position in the document of byte `offset` of paragraph `paragraph`.
int QtPosition(QTextDocument* doc, size_t paragraph, size_t offset) {
  const QTextBlock block = doc->findBlockByNumber(static_cast<int>(paragraph));
  if (!block.isValid()) return std::max(0, doc->characterCount() - 1);
  size_t bytes = 0;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    if (frag.charFormat().isImageFormat()) {
      for (int k = 0; k < frag.length(); ++k) {
        if (bytes >= offset) return frag.position() + k;
        ++bytes;
      }
      continue;
    }
    const QString text = frag.text();
    for (int k = 0; k < text.size(); ++k) {
      // The test comes before the character is counted, so an offset inside a multi-byte character
      // gives the position after it: byte 1 of a leading "é" gives position 1.
      if (bytes >= offset) return frag.position() + k;
      // A surrogate pair is converted as one character of four bytes, since neither half can be
      // encoded alone. The extra step of k skips the second half.
      QString one = text.mid(k, text[k].isHighSurrogate() ? 2 : 1);
      if (one.size() == 2) ++k;
      one.replace(QChar::LineSeparator, QLatin1Char('\n'));
      bytes += static_cast<size_t>(one.toUtf8().size());
    }
  }
  // The block length includes the paragraph separator; subtracting 1 puts the caret before it.
  return block.position() + block.length() - 1;
}

// Both placeholders are written each time, so a message with one parameter does not keep the
// second value of an earlier one.
void Warn(int id, const std::string& p1, const std::string& p2 = {}) {
  SetPlaceholder(1, p1);
  SetPlaceholder(2, p2);
  Alert(LoadMessage(id), kAlertWarning, true);
}

// The order is shared with the colour box: its index is used directly as an index into this table.
// Black must stay first, since SelectionChanged falls back to index 0.
const std::array<std::pair<const char*, QColor>, 15> kColours = {{{"Black", QColor(0, 0, 0)},
                                                                  {"Blue", QColor(0, 0, 255)},
                                                                  {"Red", QColor(255, 0, 0)},
                                                                  {"Green", QColor(0, 128, 0)},
                                                                  {"Purple", QColor(128, 0, 128)},
                                                                  {"Maroon", QColor(128, 0, 0)},
                                                                  {"Yellow", QColor(255, 255, 0)},
                                                                  {"Lime", QColor(0, 255, 0)},
                                                                  {"Olive", QColor(128, 128, 0)},
                                                                  {"Aqua", QColor(0, 255, 255)},
                                                                  {"Gray", QColor(128, 128, 128)},
                                                                  {"Fuchsia", QColor(255, 0, 255)},
                                                                  {"Navy", QColor(0, 0, 128)},
                                                                  {"Teal", QColor(0, 128, 128)},
                                                                  {"Silver", QColor(192, 192, 192)}}};
// The row between the four fixed font names and the installed families. It is recognised by its
// text, so the handlers compare with this constant.
constexpr char kFontDashes[] = "----------------";

// The Edit menu's commands on the window.
class ReportCommands : public ChildWindowCommands {
 public:
  // Without a window the queries keep their default values.
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    if (g_form != nullptr) {
      q.hasSelection = g_form->Editor()->textCursor().hasSelection();
      q.canUndo = g_form->Editor()->document()->isUndoAvailable();
      q.canRedo = g_form->Editor()->document()->isRedoAvailable();
    }
    return q;
  }
  void Cut() override {
    if (g_form != nullptr) g_form->Editor()->cut();
  }
  void Copy(bool) override {
    if (g_form != nullptr) g_form->Editor()->copy();
  }
  void Paste() override {
    // The menu's Paste asks for the format. A paste that QTextEdit handles itself goes through
    // insertFromMimeData, which picks one without asking.
    if (g_form != nullptr) g_form->PasteSpecialDialog();
  }
  void Delete() override {
    // textCursor returns a copy, but removing text through it still changes the document.
    if (g_form != nullptr) g_form->Editor()->textCursor().removeSelectedText();
  }
  void Undo() override {
    if (g_form != nullptr) g_form->Editor()->undo();
  }
  void Redo() override {
    if (g_form != nullptr) g_form->Editor()->redo();
  }
  void SelectAll() override {
    if (g_form != nullptr) g_form->Editor()->selectAll();
  }
};
ReportCommands g_commands;

class ReportPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return g_form != nullptr; }
  bool Visible() const override { return g_form != nullptr && g_form->ShownByProgram(); }
  bool HasContent() const override {
    // Text just typed is still in the editor alone, so it is taken into the model before the model
    // is examined.
    if (g_form != nullptr) g_form->TakeEdits();
    for (const RichParagraph& p : TheReport().text.paragraphs)
      if (!p.runs.empty()) return true;
    return false;
  }
  void Print(LinePrinter& lp, int, const PrintContext&) override {
    if (g_form != nullptr) g_form->PrintInJob(lp);
  }
};
ReportPrinting g_printing;

}  // namespace

// ---- The editor ----

ReportEdit::ReportEdit(QWidget* parent) : QTextEdit(parent) {}

// The selection is copied into a document of its own so that the model conversion sees nothing
// else. The base class's data is kept, and the report's own format, RTF and plain text are set on
// it. The plain text is trimmed, so white space at either end is lost in that form only.
QMimeData* ReportEdit::createMimeDataFromSelection() const {
  auto* data = QTextEdit::createMimeDataFromSelection();
  const QTextDocumentFragment frag = textCursor().selection();
  QTextDocument piece;
  QTextCursor(&piece).insertFragment(frag);
  const std::vector<RichParagraph> paragraphs = RichTextFromDocument(piece);
  data->setData(kReportMimeType, QByteArray::fromStdString(FormatRichText(paragraphs)));
  data->setData("text/rtf", QByteArray::fromStdString(ReportExportRtf(paragraphs)));
  data->setText(QString::fromStdString(ReportExportText(paragraphs)).trimmed());
  return data;
}

bool ReportEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasUrls() || source->hasText() || source->hasImage() || source->hasFormat("text/rtf") ||
         source->hasFormat(kReportMimeType);
}

// An empty format lets PasteFormat choose by its own order of preference.
void ReportEdit::insertFromMimeData(const QMimeData* source) { PasteFormat(source, QString()); }

// Inserts one named format, or with an empty name the first that fits: a local file, the report's
// own format, RTF, a picture, then plain text. Rich pieces go through the form and the model. The
// editor must be a direct child of the form, or the cast fails and nothing is pasted.
void ReportEdit::PasteFormat(const QMimeData* data, const QString& format) {
  auto* form = qobject_cast<TReportForm*>(parentWidget());
  if (form == nullptr || data == nullptr) return;
  auto want = [&](const char* f) { return (format.isEmpty() || format == f) && data->hasFormat(f); };
  // Files dropped on the editor: the first is imported.
  if (format.isEmpty() && data->hasUrls() && data->urls().first().isLocalFile()) {
    form->ImportFile(data->urls().first().toLocalFile());
    return;
  }
  std::vector<RichParagraph> pieces;
  std::string why;
  if (want(kReportMimeType) || want("text/rtf")) {
    // The report's own format goes first when both are on offer; ReadRichText takes either. If
    // reading fails, pieces stays empty and nothing is inserted, with no fall back to plain text.
    const char* f = want(kReportMimeType) ? kReportMimeType : "text/rtf";
    RichText t;
    if (ReadRichText(data->data(f).toStdString(), t, why)) pieces = t.paragraphs;
  } else if ((format.isEmpty() || format == "image") && data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The picture is stored as PNG bytes whatever form the clipboard gave it. The goal size is 15
    // units per pixel, so a width of 200 pixels gives 3000.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    RichPicture pic;
    pic.bytes.assign(png.begin(), png.end());
    pic.width = image.width();
    pic.height = image.height();
    pic.goalWidth = image.width() * 15;
    pic.goalHeight = image.height() * 15;
    pieces.push_back({});
    pieces.back().runs.push_back({std::string(), RichCharFormat{}, pic});
  } else if (data->hasText()) {
    // Plain text goes straight into the editor with the caret's format. It counts as typing and
    // reaches the model at the next TakeEdits.
    textCursor().insertText(data->text());
    return;
  }
  if (!pieces.empty()) form->InsertParagraphs(pieces);
}

// ---- The window ----

TReportForm::TReportForm(QWidget* parent) : TGForm(parent) {
  setObjectName("ReportWindow");
  setWindowTitle("Report Window");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The editor is made first, because the ruler keeps a pointer to it and the toolbar actions call
  // it.
  edit_ = new ReportEdit(this);
  edit_->setObjectName("ReportEditor");
  edit_->setAcceptRichText(true);
  edit_->setTabChangesFocus(false);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->document()->setDocumentMargin(6);
  QFont font("Arial");
  font.setPointSize(10);
  edit_->document()->setDefaultFont(font);
  bar_ = new QToolBar(this);
  bar_->setObjectName("ReportToolBar");
  bar_->setIconSize(QSize(16, 16));
  format_ = new QToolBar(this);
  format_->setObjectName("ReportFormatBar");
  format_->setIconSize(QSize(16, 16));
  ruler_ = new ReportRuler(edit_, this);
  layout->addWidget(bar_);
  layout->addWidget(format_);
  layout->addWidget(ruler_);
  layout->addWidget(edit_, 1);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  // A width of 0 marks the panel that has no fixed width and takes the space left over. The panels
  // show caret position, insert mode, an unlabelled middle field and the hint for an inserted
  // variable.
  const int widths[4] = {120, 80, 70, 0};
  for (int k = 0; k < 4; ++k) {
    panels_[k] = new TextLabel(this);
    panels_[k]->setObjectName(QString("ReportPanel%1").arg(k));
    if (widths[k] > 0) panels_[k]->setFixedWidth(widths[k]);
    if (k == 1 || k == 2) panels_[k]->setAlignment(Qt::AlignCenter);
    status->addWidget(panels_[k], k == 3 ? 1 : 0);
  }
  panels_[1]->setText("Insert");
  layout->addWidget(status);
  BuildToolBar();
  // Key presses arrive at the editor and mouse events at its viewport, so eventFilter has to watch
  // both.
  edit_->installEventFilter(this);
  edit_->viewport()->installEventFilter(this);
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    connect(menu.addAction("Insert Variable"), &QAction::triggered, this, &TReportForm::InsertVariableDialog);
    connect(menu.addAction("Insert Plot"), &QAction::triggered, this, &TReportForm::InsertPlotDialog);
    connect(menu.addAction("Cut"), &QAction::triggered, edit_, &QTextEdit::cut);
    connect(menu.addAction("Copy"), &QAction::triggered, edit_, &QTextEdit::copy);
    connect(menu.addAction("Paste"), &QAction::triggered, this, &TReportForm::PasteSpecialDialog);
    connect(menu.addAction("Undo"), &QAction::triggered, edit_, &QTextEdit::undo);
    connect(menu.addAction("Select All"), &QAction::triggered, edit_, &QTextEdit::selectAll);
    connect(menu.addAction("Tabs"), &QAction::triggered, this, &TReportForm::TabsDialog);
    menu.exec(edit_->mapToGlobal(at));
  });
  connect(edit_->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    // Rebuild sets building_ while it fills the document; without this test each rendering would
    // mark the user's document as changed.
    if (!building_ && (removed > 0 || added > 0)) Edited();
  });
  connect(edit_, &QTextEdit::cursorPositionChanged, this, &TReportForm::SelectionChanged);
  connect(edit_, &QTextEdit::selectionChanged, this, &TReportForm::SelectionChanged);
  // After a calculation the values follow at once while the window is shown.
  solutionToken_ = SolutionEvents().Subscribe([this](uint64_t) {
    // Several solution events before the event loop runs again lead to one refresh. The flag is
    // cleared before Refresh, so an event raised during it can queue another. With the form as
    // context, the timer does nothing once the form is gone.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshPending_ = false;
      if (ShownByProgram() && isVisible()) Refresh();
    });
  });
  // The document is filled before the toolbar and status bar read the format at the caret.
  ShowReport();
  SelectionChanged();
}

TReportForm::~TReportForm() {
  // The subscription captured this form, so it must end before the form does.
  SolutionEvents().Unsubscribe(solutionToken_);
  // The view and the registrations are withdrawn only if they belong to this form, so destroying
  // another instance leaves the attached one in place.
  if (&TheReportView() == this) InstallReportView(nullptr);
  if (g_form == this) {
    g_form = nullptr;
    InstallChildCommands(kSlotReport, nullptr);
    RegisterPrintableWindow(kPrintReport, nullptr);
  }
}

void TReportForm::BuildToolBar() {
  QToolBar* bar = bar_;
  // The style's pictures are looked up when the window is first shown (the
  // icon theme's lookup is slow and the window is hidden at start).
  constexpr int kNoIcon = -1;
  // The bar is captured by reference: once the variable is pointed at format_ further down, the
  // same helper adds to the second row. The object name is "Report" plus the text without spaces
  // and dots.
  auto add = [this, &bar](int icon, const char* text, const char* tip, auto slot) {
    QAction* a = bar->addAction(text);
    if (icon != kNoIcon) styleIcons_.emplace_back(a, icon);
    SetTextToolTip(a, tip);
    a->setObjectName(QString("Report") + QString(text).remove(' ').remove('.'));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(QStyle::SP_DialogOpenButton, "Import", "Import an existing file", [this] { FileOpen(); });
  add(QStyle::SP_DialogSaveButton, "Export", "Export report", [this] { FileExport(); });
  add(kNoIcon, "Print", "Print", [this] { FilePrint(); });
  bar_->addSeparator();
  add(kNoIcon, "Cut", "Cut", [this] { edit_->cut(); });
  add(kNoIcon, "Copy", "Copy", [this] { edit_->copy(); });
  add(kNoIcon, "Paste", "Paste", [this] { PasteSpecialDialog(); });
  add(QStyle::SP_ArrowBack, "Undo", "Undo", [this] { edit_->undo(); });
  bar_->addSeparator();
  add(kNoIcon, "Var", "Insert ZOR variable", [this] { InsertVariableDialog(); });
  add(kNoIcon, "Plot", "Insert Plot", [this] { InsertPlotDialog(); });
  add(QStyle::SP_BrowserReload, "Update", "Update", [this] { Refresh(); });
  showHiddenAct_ = add(kNoIcon, "##", "Show hidden text", [this] { ToggleHiddenText(); });
  showHiddenAct_->setCheckable(true);
  // The formatting tools on a second row.
  bar = format_;
  fontName_ = new QComboBox(bar);
  fontName_->setObjectName("ReportFontName");
  SetTextToolTip(fontName_, "Select font name");
  fontName_->setMaxVisibleItems(10);
  // Four common names come first, then the dashes, then the sorted installed families, so a family
  // can be listed twice.
  fontName_->addItems({"Arial", "MS Sans Serif", "Symbol", "Times New Roman", kFontDashes});
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  fontName_->addItems(families);
  fontName_->setFixedWidth(130);
  bar->addWidget(fontName_);
  connect(fontName_, &QComboBox::activated, this, [this](int index) {
    if (updating_) return;
    if (fontName_->itemText(index) == kFontDashes) {
      // The dashes are not a font. SelectionChanged puts the box back to the font at the caret.
      PlaySound(FormatInfo().Sounds[4]);
      SelectionChanged();
      return;
    }
    QTextCharFormat f;
    f.setFontFamilies({fontName_->itemText(index)});
    MergeFormat(f);
  });
  fontSize_ = new QSpinBox(bar);
  fontSize_->setObjectName("ReportFontSize");
  SetTextToolTip(fontSize_, "Select font size");
  fontSize_->setRange(4, 96);
  fontSize_->setValue(10);
  bar->addWidget(fontSize_);
  connect(fontSize_, &QSpinBox::valueChanged, this, [this](int size) {
    // Unlike the combo boxes' activated signal, valueChanged also fires when the program sets the
    // value. Without this test, moving the caret would write its font size back into the text.
    if (updating_) return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    MergeFormat(f);
  });
  colour_ = new QComboBox(bar);
  colour_->setObjectName("ReportColour");
  SetTextToolTip(colour_, "Select font color");
  // Items are added in table order, which keeps the box index equal to the kColours index.
  for (const auto& [name, c] : kColours) {
    QPixmap swatch(14, 14);
    swatch.fill(c);
    colour_->addItem(QIcon(swatch), name);
  }
  colour_->setFixedWidth(84);
  bar->addWidget(colour_);
  connect(colour_, &QComboBox::activated, this, [this](int index) {
    if (updating_ || index < 0) return;
    QTextCharFormat f;
    f.setForeground(kColours[static_cast<size_t>(index)].second);
    MergeFormat(f);
  });
  // Qt flips a checkable action before it emits triggered, so a slot that reads isChecked sees the
  // state the user wants.
  auto toggle = [&](const char* text, const char* tip, auto slot) {
    QAction* a = add(kNoIcon, text, tip, slot);
    a->setCheckable(true);
    return a;
  };
  bold_ = toggle("B", "Bold", [this] {
    QTextCharFormat f;
    f.setFontWeight(bold_->isChecked() ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
  });
  QFont bf = bar->font();
  bf.setBold(true);
  bold_->setFont(bf);
  italic_ = toggle("I", "Italic", [this] {
    QTextCharFormat f;
    f.setFontItalic(italic_->isChecked());
    MergeFormat(f);
  });
  underline_ = toggle("U", "Underline", [this] {
    QTextCharFormat f;
    f.setFontUnderline(underline_->isChecked());
    MergeFormat(f);
  });
  add(kNoIcon, "Hi", "Hilight", [this] {
    QTextCursor c = edit_->textCursor();
    QTextCharFormat f;
    // The choice follows the format at the caret: yellow turns to white, anything else to yellow.
    // The selection is dropped afterwards so that its own colour does not hide the result.
    const bool yellow = c.charFormat().background().color() == QColor(Qt::yellow);
    f.setBackground(yellow ? QColor(Qt::white) : QColor(Qt::yellow));
    MergeFormat(f);
    c.clearSelection();
    edit_->setTextCursor(c);
  });
  sub_ = toggle("x\u2082", "subscript", [this] { ToggleScript(true); });
  super_ = toggle("x\u00B2", "superscript", [this] { ToggleScript(false); });
  bar->addSeparator();
  auto align = [&](const char* text, const char* tip, Qt::Alignment a) {
    QAction* act = toggle(text, tip, [this, a] {
      // The format holds nothing but the alignment and is merged, so indents and tab stops are
      // kept. The three buttons are not exclusive by themselves; SelectionChanged sets all of them
      // again.
      QTextBlockFormat f;
      f.setAlignment(a);
      edit_->textCursor().mergeBlockFormat(f);
      SelectionChanged();
    });
    return act;
  };
  left_ = align("L", "Align Left", Qt::AlignLeft);
  centre_ = align("C", "Center", Qt::AlignHCenter);
  right_ = align("R", "Align Right", Qt::AlignRight);
  auto shortcut = [this](const char* keys, auto slot) {
    auto* a = new QAction(this);
    a->setShortcut(QKeySequence(keys));
    // The keys work while the focus is in this window or one of its children, so other windows can
    // give them another meaning.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
  };
  shortcut("Ctrl+N", [this] { FileNew(); });
  shortcut("Ctrl+O", [this] { FileOpen(); });
  shortcut("Ctrl+P", [this] { FilePrint(); });
}

// Changes just the properties set in f and leaves the others. Without a selection the format
// applies to what is typed next at the caret.
void TReportForm::MergeFormat(const QTextCharFormat& f) {
  QTextCursor c = edit_->textCursor();
  if (!c.hasSelection()) {
    edit_->mergeCurrentCharFormat(f);
    return;
  }
  c.mergeCharFormat(f);
  edit_->setTextCursor(c);
}

void TReportForm::ToggleScript(bool sub) {
  QTextCursor c = edit_->textCursor();
  const QTextCharFormat now = c.charFormat();
  QTextCharFormat f;
  // Pressing the button of the active script returns to normal; pressing the other one switches
  // directly from subscript to superscript or back.
  const bool on = now.verticalAlignment() == (sub ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
  f.setVerticalAlignment(on ? QTextCharFormat::AlignNormal
                            : sub ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
  MergeFormat(f);
  SelectionChanged();
}

// Only notes the change. Converting the whole document at each key would be costly, so that waits
// for TakeEdits.
void TReportForm::Edited() {
  dirty_ = true;
  MarkDocumentChanged();
}

// Copies the editor's text into the model if anything was edited. Call it before reading or
// changing the model: Rebuild renders from the model and would drop edits not yet taken.
void TReportForm::TakeEdits() {
  if (!dirty_) return;
  dirty_ = false;
  RichText& t = TheReport().text;
  t.paragraphs = RichTextFromDocument(*edit_->document());
  MarkRichTextEdited(t);
}

void TReportForm::ShowReport() { Rebuild(); }

// Renders the model into the editor again. The caret is kept as paragraph and byte offset, because
// Qt positions shift when an earlier value gets longer or shorter. A selection is reduced to the
// caret.
void TReportForm::Rebuild() {
  const QTextCursor old = edit_->textCursor();
  const int block = old.blockNumber();
  const size_t offset = ByteOffset(old.block(), old.positionInBlock());
  building_ = true;
  RichTextQtOptions options;
  options.showHidden = showHidden_;
  options.screenPixelRatio = edit_->devicePixelRatioF();
  RichTextToDocument(TheReport().text.paragraphs, *edit_->document(), options);
  building_ = false;
  // Editor and model now agree. Without this, TakeEdits would convert the document for nothing.
  dirty_ = false;
  QTextCursor c(edit_->document());
  c.setPosition(QtPosition(edit_->document(), static_cast<size_t>(block), offset));
  edit_->setTextCursor(c);
}

void TReportForm::Refresh() {
  // Renewing values rewrites the model, so pending typing must be in it first.
  TakeEdits();
  // The first refresh after the document was read renews only what derives
  // from it (values, automatically updated plots): the document stays as
  // unchanged as it was read.
  const bool afterReading = std::exchange(TheReport().justRead, false);
  // The editor is rendered again when RefreshReport returns true; otherwise the document, its
  // selection and its undo steps are left alone.
  if (RefreshReport(TheReport())) {
    if (!afterReading) MarkDocumentChanged();
    Rebuild();
  }
  SelectionChanged();
}

// Common path for variables, plots, rich pastes and imported files. It replaces the selection,
// inserts into the model at the caret, renders the result and puts the caret at the position
// InsertReportParagraphs returns.
void TReportForm::InsertParagraphs(const std::vector<RichParagraph>& pieces) {
  TakeEdits();
  QTextCursor c = edit_->textCursor();
  if (c.hasSelection()) {
    c.removeSelectedText();
    edit_->setTextCursor(c);
    // Removing the selection changed the editor, so the model is brought level again; otherwise
    // the caret's paragraph and byte offset would point into the old text.
    TakeEdits();
  }
  auto& paragraphs = TheReport().text.paragraphs;
  const auto [para, off] = InsertReportParagraphs(paragraphs, static_cast<size_t>(c.blockNumber()),
                                                  ByteOffset(c.block(), c.positionInBlock()), pieces);
  MarkRichTextEdited(TheReport().text);
  MarkDocumentChanged();
  Rebuild();
  // Rebuild has filled the document anew, so the end of the insertion is found again from the
  // model's paragraph and offset.
  QTextCursor after(edit_->document());
  after.setPosition(QtPosition(edit_->document(), para, off));
  edit_->setTextCursor(after);
  edit_->setFocus();
}

// Inserts a variable in the format found at the caret and makes sure the report's variable list
// holds it.
void TReportForm::InsertVariable(int type, int varNo, bool blanks) {
  TakeEdits();
  const QTextCursor c = edit_->textCursor();
  const auto& paragraphs = TheReport().text.paragraphs;
  // The default font and the size box serve when the caret's paragraph has no text. Sizes are kept
  // in half points, so 10 becomes 20.
  RichCharFormat base;
  base.face = edit_->document()->defaultFont().family().toStdString();
  base.halfPoints = fontSize_->value() * 2;
  const size_t para = static_cast<size_t>(c.blockNumber());
  if (para < paragraphs.size() && !paragraphs[para].runs.empty())
    base = ReportFormatAt(paragraphs[para], ByteOffset(c.block(), c.positionInBlock()));
  RichParagraph piece;
  piece.runs = VariableInsertionRuns(type, varNo, base, blanks);
  InsertParagraphs({piece});
  // One entry per variable is enough, so a second insertion of the same variable adds none.
  bool known = false;
  for (const ReportVarRec& e : TheReport().vars) known |= e.VarNo == varNo;
  if (!known) {
    ReportVarRec added;
    added.VarNo = varNo;
    TheReport().vars.push_back(added);
  }
  SelectionChanged();
}

bool TReportForm::InsertPlot(int number, bool autoUpdate) {
  TakeEdits();
  RichCharFormat base;
  base.face = edit_->document()->defaultFont().family().toStdString();
  base.halfPoints = fontSize_->value() * 2;
  std::string why;
  RichParagraph piece;
  piece.runs = PlotInsertionRuns(number, base, autoUpdate, why);
  // Empty runs are the sign of failure, with the reason in why. The test comes before
  // InsertParagraphs, which would otherwise delete the selection for nothing.
  if (piece.runs.empty()) {
    Alert("The plot could not be inserted: " + why + ".", kAlertWarning, true);
    return false;
  }
  InsertParagraphs({piece});
  return true;
}

void TReportForm::ToggleHiddenText() {
  // Edits are taken while the document still matches the old setting, then the text is rendered
  // with the new one.
  TakeEdits();
  showHidden_ = !showHidden_;
  showHiddenAct_->setChecked(showHidden_);
  Rebuild();
}

bool TReportForm::ImportFile(const QString& path) {
  std::string text, why;
  bool missing = false;
  // On failure, missing separates a file that was not found from other read errors. The report is
  // untouched in both cases.
  if (!ImportReportFile(path.toStdString(), text, missing, why)) {
    if (missing) Warn(kMsgFileNotFound, path.toStdString());
    else Warn(kMsgUnexpectedReadError, why, path.toStdString());
    return false;
  }
  std::vector<RichParagraph> pieces;
  RichCharFormat f;
  f.face = edit_->document()->defaultFont().family().toStdString();
  f.halfPoints = fontSize_->value() * 2;
  // Each line becomes a paragraph, and a blank line a paragraph without runs. The text takes the
  // default font and the size in the box, not the format at the caret.
  for (const std::string& line : SplitLines(text)) {
    pieces.emplace_back();
    if (!line.empty()) pieces.back().runs.push_back({line, f, std::nullopt});
  }
  if (pieces.empty()) return true;
  InsertParagraphs(pieces);
  return true;
}

bool TReportForm::ExportFile(const QString& path) {
  // The export reads the model, so typing still in the editor has to be taken first.
  TakeEdits();
  std::string why;
  if (!ExportReportFile(TheReport().text.paragraphs, path.toStdString(), why)) {
    Alert("The report was not exported: " + why + ".", kAlertError, true);
    return false;
  }
  return true;
}

void TReportForm::OpenLinkText(const QString& text) {
  const LinkRequest req = ReportLinkClick(text.toStdString());
  // Requests of other kinds are ignored.
  if (req.kind == LinkRequest::Kind::Web) OpenLink(QString::fromStdString(req.target));
}

void TReportForm::FileNew() {
  // The model is emptied without taking edits. Rebuild then clears dirty_, so the old text cannot
  // return through a later TakeEdits.
  TheReport().text = RichText{};
  TheReport().vars.clear();
  Rebuild();
  MarkDocumentChanged();
}

void TReportForm::FileOpen() {
  const QString path = QFileDialog::getOpenFileName(this, "Import file into Report Window", QString(),
                                                    "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
  if (!path.isEmpty()) ImportFile(path);
}

void TReportForm::FileExport() {
  QFileDialog dlg(this, "Export Report Window to file", QString(),
                  "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix("rtf");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  // JudgedSaveName has the last word on the name; an empty result means nothing is written.
  const std::string path = JudgedSaveName(dlg.selectedFiles().first().toStdString());
  if (!path.empty()) ExportFile(QString::fromStdString(path));
}

void TReportForm::FilePrint() {
  QPrinter printer;
  QPrintDialog dlg(&printer, this);
  if (dlg.exec() != QDialog::Accepted) return;
  printer.setDocName("ZOR Report Window");
  PrintOnDevice(printer);
}

// ---- Printing ----

namespace {

// Lays the report out for pages of `width` x `height` device pixels at
// `dpi` and draws page `page` with its top left corner at `origin`.
struct PagedReport {
  QTextDocument doc;
  double scale = 1;
  QSizeF page;  // layout units (screen pixels)
  PagedReport(double dpi, int width, int height) {
    // Layout works at 96 units to the inch. At 600 dpi the scale is 6.25, so a printable width of
    // 4500 device pixels gives a page 720 units wide.
    scale = dpi / 96.0;
    // Hidden text is not printed at all: drawn invisible, its characters
    // would still stand in a PDF's text.
    std::vector<RichParagraph> shown = TheReport().text.paragraphs;
    // This works on a copy, so the report keeps its hidden text. Hidden runs that carry a picture
    // are kept in the print.
    for (RichParagraph& para : shown)
      std::erase_if(para.runs, [](const RichRun& r) { return r.format.hidden && !r.picture; });
    RichTextToDocument(shown, doc);
    // The page rectangle is already the area inside the margins, so the document adds none of its
    // own. The page size is what makes Qt break the text into pages.
    doc.setDocumentMargin(0);
    page = QSizeF(width / scale, height / scale);
    doc.setPageSize(page);
  }
  int Pages() const { return std::max(1, doc.pageCount()); }
  // The document is one tall strip of pages. The painter is moved to the origin, scaled and
  // clipped to one page, then shifted up by the earlier pages; clipping after the shift would show
  // the wrong part. pageNo starts at 0.
  void Draw(QPainter& p, int pageNo, QPoint origin) {
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    p.setClipRect(QRectF(QPointF(0, 0), page));
    p.translate(0, -pageNo * page.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The layout gets the same strip in its own coordinates and can skip blocks outside it.
    ctx.clip = QRectF(0, pageNo * page.height(), page.width(), page.height());
    // Text without a colour of its own prints black whatever the screen palette is.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
  }
  // Bottom of the text on the last page, in device pixels from the page top.
  double LastBottom() const {
    // Takes the full pages before the last off the total height. A height of 2000 with three pages
    // of 900 leaves 200 units, or 1250 pixels at a scale of 6.25.
    const double h = doc.documentLayout()->documentSize().height();
    return (h - (Pages() - 1) * page.height()) * scale;
  }
};

}  // namespace

// Prints the report as part of a larger job on the line printer, then moves the printer's line
// counter below the text. Values are refreshed first, so the paper shows the current solution.
void TReportForm::PrintInJob(LinePrinter& lp) {
  Refresh();
  // The report starts at the top of a page: a new one unless nothing is on
  // this one yet (a page break before the report has just made it).
  if (!lp.AtPageTop()) lp.NewPrintPage();
  // The report is drawn with a QPainter, which is taken from the Qt surface; on another kind of
  // surface nothing is drawn.
  auto* surface = dynamic_cast<QtPrintSurface*>(&lp.Surface());
  if (surface == nullptr) return;
  const double dpi = std::max(1, lp.PrintPPI());
  // Margins are given in twips, 1440 to the inch, so 720 at 600 dpi is 300 pixels.
  auto twips = [dpi](int t) { return static_cast<int>(std::lround(t * dpi / 1440.0)); };
  const int left = twips(720), top = twips(1260), right = twips(360), bottom = twips(360);
  const int width = lp.PageWidth() - left - right, height = lp.PageHeight() - top - bottom;
  if (width <= 0 || height <= 0) return;
  PagedReport report(dpi, width, height);
  // The job can be stopped between pages, so this is tested before each one. A new page is asked
  // for before every page but the first, which leaves no blank page behind.
  for (int page = 0; page < report.Pages() && !lp.Stopped(); ++page) {
    if (page > 0) lp.NewPrintPage();
    report.Draw(surface->Painter(), page, QPoint(left, top));
  }
  // The lines after the report continue below it.
  const int target = std::max(5, static_cast<int>(std::lround((top + report.LastBottom()) / (top + height) *
                                                               lp.LinesPerPage())));
  // A full last page is left at its last line: the next line printed starts
  // a new page, and nothing printed after the report leaves no empty page.
  const int line = std::min(target, lp.LinesPerPage() - 3);
  lp.AdvancePrintLines(std::max(0, line - lp.LineNo()));
}

// Prints the report alone on a device such as the one chosen in the print dialog, with no line
// printer involved.
void TReportForm::PrintOnDevice(QPagedPaintDevice& device) {
  Refresh();
  const double dpi = device.logicalDpiX();
  // Half an inch, 300 pixels at 600 dpi. It is taken off once in each direction, for the left and
  // top; the area runs to the device's right and bottom edges.
  const int margin = static_cast<int>(std::lround(720 * dpi / 1440.0));
  const int width = device.width() - margin, height = device.height() - margin;
  if (width <= 0 || height <= 0) return;
  PagedReport report(dpi, width, height);
  QPainter p(&device);
  for (int page = 0; page < report.Pages(); ++page) {
    if (page > 0) device.newPage();
    report.Draw(p, page, QPoint(margin, margin));
  }
}

// ---- Selection, status bar ----

QString TReportForm::StatusText(int panel) const {
  return panel >= 0 && panel < 4 ? panels_[static_cast<size_t>(panel)]->text() : QString();
}

// Tells whether the character after pos belongs to an inserted item. Positions before the text or
// at the final separator give false, so callers may pass pos - 1 at the start of the document.
bool TReportForm::ProtectedAt(int pos) const {
  QTextDocument* doc = edit_->document();
  if (pos < 0 || pos >= doc->characterCount() - 1) return false;
  QTextCursor c(doc);
  c.setPosition(pos);
  // A cursor reports the format of the character before its position, so it is moved past the
  // character in question.
  c.setPosition(pos + 1, QTextCursor::KeepAnchor);
  return IsProtectedRichFormat(c.charFormat());
}

// Grows from pos in both directions and returns the start and the position after the end. With
// protected characters 5 to 9, pos 7 gives 5 and 10. pos itself is not tested, so callers check it
// first, and items that touch count as one span.
std::pair<int, int> TReportForm::SpanAround(int pos) const {
  int a = pos, b = pos + 1;
  while (ProtectedAt(a - 1)) --a;
  while (ProtectedAt(b)) ++b;
  return {a, b};
}

// Brings the toolbar, status bar and ruler in line with the caret. It runs at each caret move, and
// updating_ stops the boxes it sets from formatting the text in turn.
void TReportForm::SelectionChanged() {
  updating_ = true;
  const QTextCursor c = edit_->textCursor();
  const QTextCharFormat f = c.charFormat();
  bold_->setChecked(f.fontWeight() >= QFont::DemiBold);
  italic_->setChecked(f.fontItalic());
  underline_->setChecked(f.fontUnderline());
  sub_->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
  super_->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
  // Hidden text does not change the size box, which InsertVariable and TypingFormat read for new
  // text. A fractional size is cut, so 10.5 shows as 10.
  if (!IsHiddenRichFormat(f) && f.fontPointSize() > 0) fontSize_->setValue(static_cast<int>(f.fontPointSize()));
  const QStringList fam = f.fontFamilies().toStringList();
  if (!fam.isEmpty()) fontName_->setCurrentText(fam.first());
  // A colour that is not in the table shows as the first entry, Black.
  int colour = 0;
  for (size_t k = 0; k < kColours.size(); ++k)
    if (f.foreground().color() == kColours[k].second) colour = static_cast<int>(k);
  colour_->setCurrentIndex(colour);
  const Qt::Alignment a = c.blockFormat().alignment();
  // Left is the default, so it is checked for any alignment that is neither centred nor right.
  left_->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
  centre_->setChecked(a & Qt::AlignHCenter);
  right_->setChecked(a & Qt::AlignRight);
  panels_[0]->setText(QString::asprintf(" Line: %3d   Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
  // The inserted variable under the caret.
  QString hint;
  const int pos = c.position();
  // Finding markers converts the whole document, so it is done only when the caret touches an
  // inserted item. Both sides are tested so that the hint also shows at either edge.
  if (ProtectedAt(pos) || ProtectedAt(pos - 1)) {
    const auto markers = FindReportMarkers(RichTextFromDocument(*edit_->document()));
    const size_t off = ByteOffset(c.block(), c.positionInBlock());
    if (const ReportMarker* m = MarkerAt(markers, static_cast<size_t>(c.blockNumber()), off))
      hint = QString::fromStdString(InsertedVarHint(m->varNo));
  }
  panels_[3]->setText(hint);
  updating_ = false;
  ruler_->update();
}

// Built from the boxes alone, so text typed next to an inserted item does not inherit its
// protected or hidden format. The row of dashes is replaced by a real font.
QTextCharFormat TReportForm::TypingFormat() const {
  QTextCharFormat f;
  f.setFontFamilies({fontName_->currentText() == kFontDashes ? QString("Arial") : fontName_->currentText()});
  f.setFontPointSize(fontSize_->value());
  return f;
}

// Keeps inserted items whole while the user types or deletes. True means the key has been dealt
// with here; false leaves it to QTextEdit.
bool TReportForm::FilterKey(QKeyEvent* k) {
  if (k->key() == Qt::Key_Insert) {
    edit_->setOverwriteMode(!edit_->overwriteMode());
    panels_[1]->setText(edit_->overwriteMode() ? "Overwrite" : "Insert");
    return true;
  }
  if (k->key() == Qt::Key_CapsLock) return false;
  const bool backspace = k->key() == Qt::Key_Backspace, del = k->key() == Qt::Key_Delete;
  // Return, Enter and Tab carry text that is not printable, so they are named here one by one.
  const bool typing = !k->text().isEmpty() && (k->text()[0].isPrint() || k->key() == Qt::Key_Return ||
                                                k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab);
  const bool cutOrPaste = k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste);
  if (!(backspace || del || typing || cutOrPaste)) return false;
  if (edit_->isReadOnly()) return false;
  QTextCursor c = edit_->textCursor();
  if (c.hasSelection()) {
    // A selection that reaches into an inserted item takes all of it.
    int a = c.selectionStart(), b = c.selectionEnd();
    // Each end is widened on its own. If an item covers 5 to 9 and the selection runs from 7 to
    // 12, it becomes 5 to 12.
    if (ProtectedAt(a)) a = SpanAround(a).first;
    if (ProtectedAt(b - 1)) b = SpanAround(b - 1).second;
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
    // Typed text replaces the selection here, in the plain format, because the editor could reuse
    // the format of the removed item. Backspace, Delete, Cut and Paste return false and act on the
    // widened selection.
    if (typing) {
      c.removeSelectedText();
      c.setCharFormat(TypingFormat());
      c.insertText(k->text());
      edit_->setTextCursor(c);
      return true;
    }
    return false;
  }
  const int pos = c.position();
  // Backspace looks at the character before the caret and Delete at the one after. Either removes
  // the whole item at once, so no part of it is left in the text.
  if ((backspace && ProtectedAt(pos - 1)) || (del && ProtectedAt(pos))) {
    const auto [a, b] = SpanAround(backspace ? pos - 1 : pos);
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    edit_->setTextCursor(c);
    return true;
  }
  // Protected on both sides means the caret is inside an item, or between two that touch, and the
  // key is refused.
  if (typing && ProtectedAt(pos - 1) && ProtectedAt(pos)) {
    QApplication::beep();
    return true;
  }
  // At the edge of an item the caret has taken over its format, so the text is inserted here with
  // the plain one. Return and Enter are turned into a paragraph separator, since their key text is
  // a control character.
  if (typing && (IsProtectedRichFormat(c.charFormat()) || IsHiddenRichFormat(c.charFormat()))) {
    c.insertText(k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? QString(QChar::ParagraphSeparator)
                                                                         : k->text(),
                 TypingFormat());
    edit_->setTextCursor(c);
    return true;
  }
  return false;
}

bool TReportForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    panels_[2]->setText((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? QString() : QString());
    if (FilterKey(k)) return true;
  }
  if (watched == edit_->viewport() && e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    // A drag that selected text also ends with a button release, so a link opens only when nothing
    // is selected.
    if (m->button() == Qt::LeftButton && !edit_->textCursor().hasSelection()) {
      const QTextCursor at = edit_->cursorForPosition(m->position().toPoint());
      const std::string line = at.block().text().toStdString();
      const std::string before = at.block().text().left(at.positionInBlock()).toStdString();
      // LinkAt searches the UTF-8 line, so the caret's column is passed as the byte length of the
      // text before it. A negative start means there is no link there.
      const auto link = LinkAt(line, static_cast<int>(before.size()));
      if (link.first >= 0) {
        OpenLinkText(QString::fromStdString(line.substr(static_cast<size_t>(link.first),
                                                        static_cast<size_t>(link.second - link.first))));
        return true;
      }
    }
  }
  return TGForm::eventFilter(watched, e);
}

bool TReportForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // The editing right is set again at each activation, so a change of DistributableMode takes
    // effect when the user comes back to the window.
    edit_->setReadOnly(DistributableMode);
    Refresh();
  }
  return TGForm::event(e);
}

void TReportForm::showEvent(QShowEvent* e) {
  for (const auto& [action, icon] : styleIcons_)
    action->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
  // The list is emptied once the icons are set, so later showings skip the slow lookup.
  styleIcons_.clear();
  TGForm::showEvent(e);
  Refresh();
  edit_->setFocus();
}

void TReportForm::closeEvent(QCloseEvent* e) {
  // Closing only hides the window. It stays in g_form with its text, and the edits are taken so
  // that the model is complete while it is hidden.
  e->ignore();
  TakeEdits();
  HideFromMainWindow();
}

// Creates the window on the first call and returns the same one afterwards. Its view, menu
// commands and printing are registered together, and the destructor undoes all three. A null main
// skips the MDI frame, and a later call does not add it.
TReportForm* AttachReportWindow(ZorMainWindow* main) {
  if (g_form == nullptr) {
    g_form = new TReportForm;
    g_form->Tag = kSlotReport;
    InstallReportView(g_form);
    InstallChildCommands(kSlotReport, &g_commands);
    RegisterPrintableWindow(kPrintReport, &g_printing);
    if (main != nullptr) {
      QMdiSubWindow* sub = main->AddChild(g_form, kSlotReport - 1);
      sub->setGeometry(20, 40, 800, 600);
    }
  }
  return g_form;
}

TReportForm* ReportForm() { return g_form; }

}  // namespace zor
