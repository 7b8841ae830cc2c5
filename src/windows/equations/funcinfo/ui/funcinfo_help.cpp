/*
 * Carries out the help requests and picture-library links of the function dialog: as a help topic,
 * an alert, a text window, a table of material properties, a web page or a document on the
 * desktop. ShowFuncInfoHelp chooses by the request's kind; a file request is tested for an empty
 * name, then a text listing, then a web link, and what remains goes to OpenUserLibDocument, as do
 * picture links that are not web links. The property dialog fills info_ when built and again when
 * shown, and its References button works from that copy.
 */
#include "windows/equations/funcinfo/ui/funcinfo_help.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <filesystem>

#include "app/help_files.h"
#include "app/ui/help_window.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/textutil.h"
#include "core/ui/links.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMaterialHelpContext = 397;

void OpenHelpTopic(int topic) { ShowHelpContext(topic); }

// A document of the user library that the desktop may open: a file under
// the folder with one of the extensions of help and text documents.
bool OpenUserLibDocument(const std::string& path, const std::string& userLib) {
  namespace fs = std::filesystem;
  // With an error code these calls do not throw. A folder that cannot be resolved comes back
  // empty, and the test on r below then refuses the file.
  std::error_code ec;
  // Resolves ".." and symbolic links, so the comparison below is between real locations. The file
  // need not exist, which leaves a missing one to the not-found message further down.
  const fs::path file = fs::weakly_canonical(path, ec);
  const fs::path root = fs::weakly_canonical(userLib, ec);
  const std::string ext = UpperCase(file.extension().string());
  static const char* const kDocuments[] = {".CHM", ".HTM", ".HTML", ".PDF", ".TXT", ".RTF", ".DOC", ".DOCX"};
  const bool document = std::any_of(std::begin(kDocuments), std::end(kDocuments), [&](const char* e) { return ext == e; });
  const std::string f = file.string(), r = root.string();
  // The character after the folder must be a slash: with /u/lib, /u/lib/a.pdf is inside but
  // /u/library/a.pdf is not. The size test keeps that index in range and rules out the folder
  // itself.
  const bool inside = !r.empty() && f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/';
  if (!document || !inside) {
    Alert("This file cannot be opened from here: only help and text documents of the user library open.\n" + path,
          kAlertInformation, false);
    return false;
  }
  if (!IsRegularFile(f)) {
    SetPlaceholder(1, path);
    Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
    return false;
  }
  // Opens the resolved path that was checked, not the spelling that was passed in.
  return ShowLibraryHelpDocument(f);
}

}  // namespace

// ---- Help window -------------------------------------------------------------------

THelpTextDlg::THelpTextDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("AddHelpDlg");
  auto* v = new QVBoxLayout(this);
  text_ = new QTextBrowser;
  // A click on a link must not replace the text being shown.
  text_->setOpenLinks(false);
  v->addWidget(text_, 1);
  auto* row = new QHBoxLayout;
  auto* done = new QPushButton("Done");
  row->addStretch();
  row->addWidget(done);
  v->addLayout(row);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  resize(640, 480);
}

void THelpTextDlg::ShowLines(const QString& caption, const std::vector<ReferenceLine>& lines) {
  setWindowTitle(caption);
  QString html;
  for (const ReferenceLine& l : lines) {
    // Escaped before the bold tags and line break are added, so a "<" in a reference appears as a
    // character and is not read as markup.
    const QString t = Q(l.Text).toHtmlEscaped();
    html += (l.Bold ? "<b>" + t + "</b>" : t) + "<br>";
  }
  text_->setHtml(html);
  resize(520, 320);  // a few lines of references; a file listing keeps the larger size
}

bool THelpTextDlg::ShowFile(const std::string& path, const std::string& searchFor, bool wrap) {
  std::string bytes;
  // Fails before the window is changed, so the caller can show a message and skip exec.
  if (!ReadWholeFile(path, bytes)) return false;
  setWindowTitle(Q(FileNamePart(path)));
  text_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  text_->setPlainText(QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())));
  if (!searchFor.empty()) {
    // Searches from the start without regard to case. When nothing is found the cursor is null and
    // the view stays at the top.
    const QTextCursor at = text_->document()->find(Q(searchFor));
    if (!at.isNull()) {
      // The found line at the top: scroll to the end first, then back.
      text_->moveCursor(QTextCursor::End);
      text_->setTextCursor(at);
      text_->ensureCursorVisible();
    }
  }
  return true;
}

// ---- Property Information -------------------------------------------------------------

TSolidLiquidInfoDlg::TSolidLiquidInfoDlg(const std::string& folder, const std::string& material, QWidget* parent)
    : QDialog(parent), folder_(folder), material_(material) {
  setObjectName("SolidLiquidInfoDlg");
  setWindowTitle("Property Information for XXX");
  auto* v = new QVBoxLayout(this);
  grid_ = new QTableWidget(5, 4);
  grid_->setObjectName("myGrid");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont bold = grid_->font();
  bold.setBold(true);
  grid_->setFont(bold);
  v->addWidget(grid_);
  auto* row = new QHBoxLayout;
  done_ = new QPushButton("Done");
  references_ = new QPushButton("References");
  help_ = new QPushButton("Help");
  row->addStretch();
  for (QPushButton* b : {done_, references_, help_}) row->addWidget(b);
  row->addStretch();
  v->addLayout(row);
  connect(done_, &QPushButton::clicked, this, &QDialog::reject);
  connect(references_, &QPushButton::clicked, this, [this] { ReferenceBtnClick(); });
  connect(help_, &QPushButton::clicked, this, [] { OpenHelpTopic(kMaterialHelpContext); });
  // Loaded already here so that Info() answers before the dialog is shown.
  LoadMaterialInfo();
}

void TSolidLiquidInfoDlg::showEvent(QShowEvent* e) {
  // Reads the material again and lays the grid out anew, with the resolution of the screen the
  // dialog is on by then.
  LoadMaterialInfo();
  QDialog::showEvent(e);
}

void TSolidLiquidInfoDlg::LoadMaterialInfo() {
  // The zor:: is needed: the member of the same name hides the free function that reads the
  // material.
  info_ = zor::LoadMaterialInfo(folder_, material_);
  setWindowTitle(Q(info_.Caption));
  const double dpi = screen() != nullptr ? screen()->logicalDotsPerInch() : 96.0;
  // Heights are given for 96 dpi and rounded to the nearest pixel: at 120 dpi a row is 30 and the
  // heading 50.
  const int rowHeight = static_cast<int>(24 * dpi / 96 + 0.5);
  const int headerHeight = static_cast<int>(40 * dpi / 96 + 0.5);
  // Row 0 is the heading and row q shows Columns[q], so column 0 gets no row. A material without
  // columns keeps five rows, of which only the heading is filled.
  const int rows = info_.NC > 0 ? std::max(info_.RefColNo, 1) : 5;
  grid_->setRowCount(rows);
  const int width = 791;
  // The first column takes what the three others leave: 791 - 480 - 8 = 303.
  grid_->setColumnWidth(0, width - 3 * 160 - 8);
  for (int c = 1; c < 4; ++c) grid_->setColumnWidth(c, 160);
  for (int r = 0; r < rows; ++r) grid_->setRowHeight(r, r == 0 ? headerHeight : rowHeight);
  auto cell = [this](int r, int c, const QString& text, bool boldText) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = grid_->font();
    f.setBold(boldText);
    item->setFont(f);
    // The grid owns the item and deletes the one it replaces, so loading twice leaks nothing.
    grid_->setItem(r, c, item);
  };
  const QString unit = Q(TemperatureUnitBrackets());
  cell(0, 0, "Property", true);
  cell(0, 1, "Function\nName", true);
  cell(0, 2, "Lower Limit\n" + unit, true);
  cell(0, 3, "Upper Limit\n" + unit, true);
  for (int q = 1; q < rows && q < static_cast<int>(info_.Columns.size()); ++q) {
    const MaterialColumn& c = info_.Columns[static_cast<size_t>(q)];
    cell(q, 0, Q(c.Description), false);
    cell(q, 1, Q(c.Function), false);
    cell(q, 2, Q(c.Lower), false);
    cell(q, 3, Q(c.Upper), false);
  }
  int height = 2;
  for (int r = 0; r < rows; ++r) height += grid_->rowHeight(r);
  // The scroll bars are off, so the grid must be large enough for all its rows. With three rows at
  // 96 dpi the height is 2 + 40 + 24 + 24 = 90; the width is 787 for 783 of columns.
  grid_->setFixedSize(width - 8 + 4, height);
  adjustSize();
}

void TSolidLiquidInfoDlg::ReferenceBtnClick() {
  // Without references the button falls back to the same topic as Help.
  if (!info_.HasReferenceData) {
    OpenHelpTopic(kMaterialHelpContext);
    return;
  }
  THelpTextDlg help(this);
  help.ShowLines("Reference Information for " + Q(material_), MaterialReferenceText(info_));
  help.exec();
}

// ---- Requests ----------------------------------------------------------------------------

void ShowFuncInfoHelp(const FuncInfoHelp& h, const std::string& userLib, QWidget* parent) {
  switch (h.What) {
    case FuncInfoHelp::Kind::None: return;
    case FuncInfoHelp::Kind::Topic: OpenHelpTopic(h.Topic); return;
    case FuncInfoHelp::Kind::Information: Alert(h.Text, kAlertInformation, false); return;
    case FuncInfoHelp::Kind::MaterialInfo: {
      // For this kind FileName carries the folder and Text the material.
      TSolidLiquidInfoDlg dlg(h.FileName, h.Text, parent);
      dlg.exec();
      return;
    }
    case FuncInfoHelp::Kind::Window: break;
  }
  // A help file may name a topic after "@"; the desktop's viewer opens the
  // file itself.
  std::string file = h.FileName;
  // A name such as fins.chm@pins becomes fins.chm. One that begins with "@" becomes empty and gets
  // the message below.
  if (const size_t at = file.find('@'); at != std::string::npos) file.erase(at);
  if (file.empty()) {
    SetPlaceholder(1, h.FuncName.empty() ? std::string("The help file") : "The help of " + h.FuncName);
    Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
    return;
  }
  if (h.ViewLibFile || h.LibFile) {
    THelpTextDlg dlg(parent);
    // ViewLibFile decides the text to look for: SearchFor when it is set, otherwise the function's
    // name.
    if (!dlg.ShowFile(file, h.ViewLibFile ? h.SearchFor : h.FuncName, h.DoWrap)) {
      SetPlaceholder(1, file);
      Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
      return;
    }
    dlg.exec();
    return;
  }
  if (ClassifyLink(Q(file)) == LinkKind::Web) {
    OpenLink(Q(file));
    return;
  }
  OpenUserLibDocument(file, userLib);
}

void OpenPictureLibraryLink(const std::string& link, const std::string& userLib) {
  const std::string t = Trim(link);
  if (ClassifyLink(Q(t)) == LinkKind::Web) {
    OpenLink(Q(t));
    return;
  }
  // When the link cannot be resolved the trimmed text goes on as it is, so that the message can
  // name it.
  OpenUserLibDocument(ResolvePath(t, userLib).value_or(t), userLib);
}

}  // namespace zor
