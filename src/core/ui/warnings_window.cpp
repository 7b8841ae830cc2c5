/*
 * Fills one dialog with either the model's warnings or help text; warningsMode_ tells which view
 * is in force. ShowWarningsWindow puts the shared instance over the main window and has it draw,
 * and later notices from the model go through ScheduleWarningsRefresh to ShowWarningLines, which
 * rebuilds the whole memo. Mouse moves run the other way, from the memo's viewport through
 * eventFilter to HoverLine and on to the editor's selection. For help, FileName, FuncName and the
 * flags must be set before SetupWindow, which chooses between text already in the memo, a listing
 * and a topic search.
 */
#include "core/ui/warnings_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/warning_list.h"
#include "core/ui/gform.h"
#include "core/ui/links.h"
#include "core/ui/model_signals.h"

namespace zor {

TAddHelpDlg& WarningsWindow() {
  // The window goes with the main window it was put over; the next use makes
  // it again.
  static QPointer<TAddHelpDlg> w;
  if (w.isNull()) w = new TAddHelpDlg();
  return *w;
}

TAddHelpDlg::TAddHelpDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Help");
  HelpMemo = new QTextBrowser(this);
  // With its own link handling off, the browser does not replace the memo's text by a link's
  // target; a click only emits anchorClicked, which goes to OpenLink.
  HelpMemo->setOpenLinks(false);
  HelpMemo->setOpenExternalLinks(false);
  HelpMemo->setMouseTracking(true);
  // Without tracking, moves arrive only while a button is held, and hovering would select nothing.
  // The filter sits on the viewport because that is the widget the mouse events go to.
  HelpMemo->viewport()->setMouseTracking(true);
  HelpMemo->viewport()->installEventFilter(this);
  QFont f("Liberation Sans");
  f.setPointSize(10);
  HelpMemo->setFont(f);
  connect(HelpMemo, &QTextBrowser::anchorClicked, this, [](const QUrl& u) { OpenLink(u.toString()); });
  CopyB = new QPushButton("Copy", this);
  CopyB->setDefault(true);
  CopyB->setEnabled(false);
  OKBtn = new QPushButton("OK", this);
  WarningCB = new QCheckBox("Always display warnings", this);
  WarningCB2 = new QCheckBox("Scroll to line in Equations window", this);
  WarningCB2->setChecked(true);
  WarningCB->hide();
  WarningCB2->hide();
  // Copy takes the selected text, or the whole text (every listed warning)
  // when nothing is selected: it can be used as soon as there is text.
  connect(HelpMemo, &QTextBrowser::copyAvailable, this, [this] { UpdateCopyButton(); });
  connect(HelpMemo, &QTextBrowser::textChanged, this, [this] { UpdateCopyButton(); });
  connect(CopyB, &QPushButton::clicked, this, [this] { CopyText(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // The scroll choice reaches the model only through OK; closing the window another way leaves
    // the model's value as it was. AlwaysDisplay is stored at each toggle instead.
    WarningsModel().ScrollToLine = WarningCB2->isChecked();
    accept();
  });
  connect(WarningCB, &QCheckBox::toggled, this, [](bool on) { WarningsModel().AlwaysDisplay = on; });
  auto* panel = new QHBoxLayout;
  panel->addWidget(WarningCB);
  panel->addWidget(WarningCB2);
  panel->addStretch();
  panel->addWidget(OKBtn);
  panel->addWidget(CopyB);
  auto* v = new QVBoxLayout(this);
  v->addWidget(HelpMemo);
  v->addLayout(panel);
  resize(640, 360);
  auto* notices = new ModelSignals(WarningEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] { ScheduleWarningsRefresh(); });
}

void TAddHelpDlg::UpdateCopyButton() {
  // Text made of blanks alone counts as nothing to copy.
  CopyB->setEnabled(HelpMemo->textCursor().hasSelection() || !HelpMemo->toPlainText().trimmed().isEmpty());
}

void TAddHelpDlg::CopyText() {
  if (HelpMemo->textCursor().hasSelection()) {
    HelpMemo->copy();
    return;
  }
  const QString all = HelpMemo->toPlainText();
  if (!all.trimmed().isEmpty()) QApplication::clipboard()->setText(all);
}

// A hidden window needs no redraw, since showEvent fills it when it is shown again. The timer is
// bound to this, so a window deleted before the loop turns gets no call.
void TAddHelpDlg::ScheduleWarningsRefresh() {
  if (!warningsMode_ || !isVisible() || refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the redraw, so that a change announced from here on can schedule another one.
    // The view is tested again because the window may have been hidden or turned to help since the
    // timer was set.
    refreshPending_ = false;
    if (warningsMode_ && isVisible()) ShowWarningLines();
  });
}

void TAddHelpDlg::SetupForWarnings() {
  WarningsModel().SetupForWarnings();
  HelpMemo->clear();
  ShowWarningControls();
}

void TAddHelpDlg::ShowAsWarnings() {
  ShowWarningControls();
  ShowWarningLines();
}

void TAddHelpDlg::ShowWarningControls() {
  warningsMode_ = true;
  setWindowTitle("Warnings");
  // Forgets the last hovered line, so that the next hover selects its equation even when the line
  // number is the same.
  LastLineNo = -1;
  HelpMemo->setLineWrapMode(QTextEdit::NoWrap);
  WarningCB->show();
  WarningCB2->show();
  WarningCB->setChecked(WarningsModel().AlwaysDisplay);
  WarningCB2->setChecked(WarningsModel().ScrollToLine);
}

void ShowWarningsWindow() {
  TAddHelpDlg& w = WarningsWindow();
  // Over the main window, not behind it.
  if (w.parentWidget() == nullptr && MainWindow() != nullptr) w.setParent(MainWindow(), w.windowFlags() | Qt::Dialog);
  // Needed also when the window is already open, as show() then brings no showEvent to refill the
  // memo.
  w.ShowAsWarnings();
  w.show();
  w.raise();
  w.activateWindow();
}

// Rebuilds the memo from the model, one div for each warning in model order. HoverLine takes a
// text block's number as an index into Lines(), so nothing may be put in front of the warnings.
void TAddHelpDlg::ShowWarningLines() {
  warningsMode_ = true;
  setWindowTitle("Warnings");
  WarningCB->show();
  WarningCB2->show();
  const WarningList& m = WarningsModel();
  const std::vector<bool> gray = m.AlwaysDisplay ? m.GrayLines(nullptr) : std::vector<bool>();
  // Blanks are kept as written; long lines wrap unless the window keeps old
  // warnings greyed (then it scrolls sideways).
  QString html = "<html><body style='white-space:pre-wrap'>";
  bool anyGray = false;
  for (size_t i = 0; i < m.Lines().size(); ++i) {
    // With AlwaysDisplay off, gray is empty and the bound check makes every line black.
    const bool g = i < gray.size() && gray[i];
    anyGray = anyGray || g;
    // The text is escaped so that a "<" in a warning is shown and not read as a tag. Both values
    // go into one arg call, so a "%1" inside a warning is not taken for a place to fill.
    html += QString("<div style='margin:2px 0; color:%1'>%2</div>")
                .arg(g ? "silver" : "black", QString::fromStdString(m.Lines()[i].Text).toHtmlEscaped());
  }
  // The note comes last, past the model's indexes: after two one-line warnings in blocks 0 and 1
  // it is block 2, for which HoverLine answers -1.
  if (anyGray)
    html += QString("<div style='color:blue'>%1</div>").arg(QString(WarningList::kGrayNote).toHtmlEscaped());
  html += "</body></html>";
  HelpMemo->setHtml(html);
  HelpMemo->setLineWrapMode(m.AlwaysDisplay ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

int TAddHelpDlg::HoverLine(int line) {
  const auto& lines = WarningsModel().Lines();
  if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
  if (!WarningCB2->isChecked()) return line;
  const auto& info = lines[static_cast<size_t>(line)].Info;
  // Moving along the same line does not select again. A line without an equation leaves both the
  // selection and LastLineNo alone.
  if (info && info->Eqn != nullptr && line != LastLineNo) {
    // SelBeg and SelEnd count from 1 and the editor from 0: 7 and 25 select from 6 to 24.
    Editor().Select(info->SelBeg - 1, info->SelEnd - 1);
    LastLineNo = line;
  }
  return line;
}

bool TAddHelpDlg::eventFilter(QObject* o, QEvent* e) {
  if (o == HelpMemo->viewport() && e->type() == QEvent::MouseMove && warningsMode_) {
    const auto* me = static_cast<QMouseEvent*>(e);
    const QTextCursor c = HelpMemo->cursorForPosition(me->position().toPoint());
    HoverLine(c.blockNumber());
  }
  // The move is passed on after the hover, so the browser can still select text with the mouse.
  return QDialog::eventFilter(o, e);
}

void TAddHelpDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (warningsMode_) ShowWarningLines();
}

void TAddHelpDlg::SetupWindow() {
  warningsMode_ = false;
  WarningCB->hide();
  WarningCB2->hide();
  // For SLREFERENCE the memo is kept, because its text must already be there: that branch only
  // sets the caption.
  if (FileName != "SLREFERENCE") HelpMemo->clear();
  LastLineNo = -1;
  HelpMemo->setLineWrapMode(QTextEdit::WidgetWidth);
  isWindowsHLP = false;
  if (FileName == "SLREFERENCE") {
    setWindowTitle(QString::fromStdString("Reference Information for " + FuncName));
  } else if (doViewLibFile) {
    ShowListing();
  } else {
    FindHelpTopic();
  }
}

namespace {
// Reads at most limit bytes. The answer is empty both for an empty file and for one that cannot be
// opened, so ShowListing also asks whether the file exists.
std::string ReadWhole(const std::string& path, size_t limit) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(static_cast<qint64>(limit)).toStdString();
}
}  // namespace

void TAddHelpDlg::ShowListing() {
  setWindowTitle(QString::fromStdString("Listing of " + FuncName));
  constexpr size_t kLimit = 131072;
  // The 35 extra bytes leave room for the "$SB" header, so that a full kLimit of text can remain
  // after it is cut off.
  std::string text = ReadWhole(FileName, kLimit + 35);
  if (text.empty() && !QFile::exists(QString::fromStdString(FileName))) {
    Alert("Error in reading " + FileName, kAlertError, true);
    return;
  }
  if (text.rfind("$SB", 0) == 0 && text.size() >= 35) {
    uint32_t len = 0;
    // Bytes 31 to 34 hold the text's length, lowest byte first: 0x10, 0x02, 0, 0 give 16 + 512 =
    // 528. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over
    // the higher bits.
    for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(static_cast<unsigned char>(text[31 + i])) << (8 * i);
    text = text.substr(35, std::min<size_t>(len, kLimit));
  } else if (text.size() > kLimit) {
    text.resize(kLimit);
  }
  if (const TextFormHeader header = ReadTextFormHeader(text); header.separator) text.erase(0, header.length);
  HelpMemo->setPlainText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
  const QString target = QString::fromStdString(CSearchFor).toUpper();
  if (!target.isEmpty()) {
    for (QTextBlock b = HelpMemo->document()->begin(); b.isValid(); b = b.next()) {
      if (b.text().toUpper().contains(target)) {
        // Scrolls the first line that holds CSearchFor, in either case, to the top as far as the
        // scroll range allows.
        HelpMemo->verticalScrollBar()->setValue(static_cast<int>(
            HelpMemo->document()->documentLayout()->blockBoundingRect(b).top()));
        break;
      }
    }
  }
}

void TAddHelpDlg::FindHelpTopic() {
  const std::string up = UpperCase(FileName);
  if (up.find(".CHM") != std::string::npos || up.find(".HLP") != std::string::npos ||
      up.find(".PDF") != std::string::npos) {
    // Compiled and Windows help files have no viewer here.
    HelpMemo->setPlainText(QString::fromStdString("Help information is not available for " + FuncName +
                                                  " in file " + FileName + ".  (This help format cannot be shown here.)"));
    setWindowTitle(QString::fromStdString("Help for " + FuncName));
    return;
  }
  setWindowTitle(QString::fromStdString(FuncName == "NEWFEATURES" ? "ZOR New Features List"
                                                                  : "Help for " + FuncName));
  std::string path = FileName;
  // Only a bare file name is searched for; a library file or a name with a folder is opened as
  // given. When the search finds nothing, the name itself is tried.
  if (!LibFile && path.find('/') == std::string::npos) {
    if (auto found = LocateFile(path)) path = *found;
  }
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    HelpMemo->setPlainText(QString::fromStdString("Help information is not available for " + FuncName +
                                                  " in file " + FileName + ".  (Error 2)"));
    return;
  }
  QTextStream in(&f);
  QStringList lines;
  for (int i = 0; !in.atEnd() && i < 200000; ++i) lines << in.readLine();
  for (int i = 0; i < std::min<int>(5, static_cast<int>(lines.size())); ++i) {
    if (lines[i].trimmed().toUpper().startsWith("<HTM")) {
      isWindowsHLP = true;  // shown by the desktop's browser, not in this window
      OpenLink(QString::fromStdString(path));
      return;
    }
  }
  if (!LibFile) {
    HelpMemo->setPlainText(lines.join('\n') + "\n \n ");
    return;
  }
  const QString name = QString::fromStdString(FuncName).toUpper();
  QString out;
  bool found = false;
  for (int i = 0; i < lines.size() && !found; ++i) {
    const QString t = lines[i].trimmed();
    if (!t.contains("{$") || !t.mid(2).toUpper().startsWith(name)) continue;
    found = true;
    out += " \n";
    // What follows the name on the opening line: for PUMP, "{$PUMP Flow}" leaves " Flow}", and the
    // topic is the part before the brace.
    const QString first = t.mid(2 + name.size());
    // Joins the file's lines into running text: a line ending in a blank is added as it is, one
    // ending in a full stop gets two blanks, another gets one.
    auto add = [&out](const QString& l) {
      if (l.endsWith(' ')) out += l;
      else if (l.endsWith('.')) out += l + "  ";
      else out += l + " ";
    };
    if (!first.trimmed().isEmpty() && !first.contains('}')) add(first);
    if (first.contains('}')) {
      add(first.left(first.indexOf('}')));
      break;
    }
    // The topic runs to the first closing brace, or to the last line read when there is none.
    for (int j = i + 1; j < lines.size(); ++j) {
      if (lines[j].contains('}')) {
        add(lines[j].left(lines[j].indexOf('}')));
        break;
      }
      add(lines[j]);
    }
  }
  HelpMemo->setPlainText(found ? out : QString::fromStdString("Help has not been provided for " + FuncName + "."));
}

}  // namespace zor
