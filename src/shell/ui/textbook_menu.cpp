/*
 * Turns the textbook index named by Textbook().FileName into a menu on the main window's menu bar
 * and leads from a click there to an opened problem. BuildTextbookMenu binds a menu item number to
 * each clickable entry; TextbookItemClick hands that number to TIndexDlg, whose model holds the
 * problems and the current choice, and opens what was chosen. An opened problem's help file then
 * gets an entry in the Help menu. FileName must be set before the menu is built. Menus and help
 * entries are found again by object name, not through kept pointers.
 */
#include "shell/ui/textbook_menu.h"

#include "core/macro_recorder.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/commands.h"
#include "core/ui/plain_text.h"
#include "shell/file_commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/programs.h"
#include "core/ui/links.h"

namespace zor {

namespace {

constexpr char kMenuName[] = "TextbookMenu";
constexpr char kHelpItemName[] = "TextbookHelpItem";

// Matches the title exactly, ampersand included. Under another title the menu is not found, and a
// problem's help item is then left out without a message.
QMenu* HelpMenu(QMainWindow* w) {
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() != nullptr && a->text() == "&Help") return a->menu();
  return nullptr;
}

void RemoveProblemHelp(QMainWindow* w) {
  if (QMenu* help = HelpMenu(w))
    for (QAction* a : help->actions())
      if (a->objectName() == kHelpItemName) {
        // Taking the action out of the menu hides it at once; the object itself goes later, from
        // the event loop. The loop runs over a copy of the action list, so removing entries does
        // not disturb it.
        help->removeAction(a);
        a->deleteLater();
      }
}

// In the program the desktop chooses for it; the user is told when there is
// none.
void ShowHelpFile(const std::string& path) {
  if (path.empty()) {
    Alerts().Beep();
    return;
  }
  ShowInViewer(path);
}

void AddProblemHelp(QMainWindow* w) {
  RemoveProblemHelp(w);
  if (Textbook().HelpFile.empty()) return;
  QMenu* help = HelpMenu(w);
  if (help == nullptr) return;
  QAction* sep = help->addSeparator();
  // The separator carries the same object name as the item, so RemoveProblemHelp takes both away
  // together.
  sep->setObjectName(kHelpItemName);
  QAction* item = help->addAction(QString::fromStdString(LoadMessage(kMsgHelpFor) + Textbook().ProblemName));
  item->setObjectName(kHelpItemName);
  QObject::connect(item, &QAction::triggered, w, [] {
    // The path is read at the click, not when the item was made, so the item follows the current
    // Textbook() state.
    const std::string f = Textbook().HelpFile;
    if (f.empty() || !FileExistsOnPath(f)) {
      Alerts().Beep();
      return;
    }
    ShowHelpFile(f);
  });
}

QLabel* HeadingLabel(const std::string& text, QWidget* parent) {
  auto* l = new TextLabel(QString::fromStdString(text), parent);
  if (TextbookProblemDialogModel::IsLink(text)) {
    l->setStyleSheet("color: blue");
    l->setCursor(Qt::PointingHandCursor);
    const QString target = QString::fromStdString(text).trimmed();
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    // The "link" property marks the label as a link: TIndexDlg installs the click filter just on
    // labels that have it, and the filter reads its target from it.
    l->setProperty("link", target);
  }
  return l;
}

class LinkClicks : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      const QString target = o->property("link").toString();
      // Only web addresses are opened from a heading.
      if (target.startsWith("http://", Qt::CaseInsensitive) || target.startsWith("https://", Qt::CaseInsensitive))
        OpenLink(target);
      // A release on a link label is consumed even when its target was not opened.
      return true;
    }
    return false;
  }
};

}  // namespace

TIndexDlg::TIndexDlg(const std::string& indexPath, int menuItemNo, QWidget* parent)
    : QDialog(parent), model_(indexPath, menuItemNo) {
  setObjectName("TIndexDlg");
  setWindowTitle("Select File");
  auto* links = new LinkClicks(this);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    QLabel* l = HeadingLabel(model_.List().Headings[static_cast<size_t>(i)], this);
    l->setObjectName(QString("Label%1").arg(i + 1));
    if (l->property("link").isValid()) l->installEventFilter(links);
    layout->addWidget(l);
  }
  list_ = new QListWidget(this);
  list_->setObjectName("theList");
  // Items are added in the order of Problems, so a list row is also the problem's index, which
  // Select relies on.
  for (const TextbookProblem& p : model_.List().Problems) list_->addItem(QString::fromStdString(p.Caption));
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  ok_ = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  help_ = new QPushButton("&Help", this);
  row->addStretch();
  row->addWidget(ok_);
  row->addWidget(cancel);
  row->addWidget(help_);
  layout->addLayout(row);
  resize(460, 360);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] { ShowHelpFile(model_.HelpFile()); });
  // A selection, not the focus's current row, chooses a problem.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const auto chosen = list_->selectedItems();
    // An emptied selection leaves the model's last choice and the buttons as they are.
    if (chosen.isEmpty()) return;
    model_.Select(list_->row(chosen.front()));
    Refresh();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (model_.OkEnabled()) accept();
  });
  // Comes after the connections, so that a problem the model has already chosen runs through the
  // selection handler. The Refresh below sets the buttons when nothing is chosen yet.
  if (model_.Selected() >= 0) list_->setCurrentRow(model_.Selected());
  Refresh();
}

void TIndexDlg::Refresh() {
  ok_->setEnabled(model_.OkEnabled());
  help_->setVisible(model_.HelpVisible());
  help_->setEnabled(model_.HelpVisible());
}

void RemoveTextbookMenu(QWidget* mainWindow) {
  auto* w = qobject_cast<QMainWindow*>(mainWindow);
  if (w == nullptr) return;
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() != nullptr && a->menu()->objectName() == kMenuName) {
      w->menuBar()->removeAction(a);
      a->menu()->deleteLater();
    }
  RemoveProblemHelp(w);
}

// The old menu goes first, so an empty FileName or an unreadable index leaves the window with no
// textbook menu at all.
void BuildTextbookMenu(QWidget* mainWindow) {
  RemoveTextbookMenu(mainWindow);
  auto* w = qobject_cast<QMainWindow*>(mainWindow);
  const std::string path = Textbook().FileName;
  if (w == nullptr || path.empty()) return;
  TextbookMenu menu;
  if (!ReadTextbookMenu(path, menu)) return;
  auto* book = new QMenu(QString::fromStdString(menu.Caption), w);
  book->setObjectName(kMenuName);
  // Runs parallel to menu.Items: slot i holds the submenu of item i if that item has sections,
  // else null. A section finds its parent through item.Chapter, so a chapter must come before its
  // sections; otherwise the section lands directly in the book's menu.
  std::vector<QMenu*> chapters(menu.Items.size(), nullptr);
  for (size_t i = 0; i < menu.Items.size(); ++i) {
    const TextbookMenuItem& item = menu.Items[i];
    const QString caption = QString::fromStdString(item.Caption);
    const int number = item.Number;
    // Captures by value, because the click comes long after this loop has ended.
    auto click = [mainWindow, number] { TextbookItemClick(mainWindow, number); };
    if (item.HasSections) {
      chapters[i] = book->addMenu(caption);
    } else if (item.Chapter >= 0 && chapters[static_cast<size_t>(item.Chapter)] != nullptr) {
      QObject::connect(chapters[static_cast<size_t>(item.Chapter)]->addAction(caption), &QAction::triggered, w, click);
    } else {
      QObject::connect(book->addAction(caption), &QAction::triggered, w, click);
    }
  }
  QAction* a = w->menuBar()->addMenu(book);
  a->setCheckable(true);
  a->setChecked(true);
}

void TextbookItemClick(QWidget* mainWindow, int menuItemNo) {
  if (!FileCommandMayRun()) return;
  // One copy of the path serves the dialog, the opening and the help lookup, so all three refer to
  // the same index.
  const std::string index = Textbook().FileName;
  TIndexDlg dlg(index, menuItemNo, mainWindow);
  if (dlg.exec() != QDialog::Accepted) return;
  const TextbookProblem* p = dlg.Model().Chosen();
  if (p == nullptr) return;
  const TextbookOpenResult r = OpenTextbookProblem(index, *p);
  if (r == TextbookOpenResult::HelpOnly) {
    ShowHelpFile(TextbookHelpPath(index, *p));
    return;
  }
  // Results other than HelpOnly and Opened leave the Help menu untouched.
  if (r == TextbookOpenResult::Opened)
    if (auto* w = qobject_cast<QMainWindow*>(mainWindow)) AddProblemHelp(w);
}

void RegisterTextbookCommands(CommandRegistry& registry, QWidget* mainWindow) {
  registry.Add({"LoadTextbook", "Load &Textbook...", "", [] { return !DistributableMode && !Recorder().Recording(); }, [mainWindow] {
                  if (!FileCommandMayRun()) return;
                  FileDialogRequest r;
                  r.Title = "Load Textbook (.TXB) File";
                  r.Filter = "Textbook file (*.TXB)|*.TXB";
                  r.MustExist = true;
                  const std::string chosen = FileDialogs().AskForFile(r);
                  if (chosen.empty()) return;
                  Textbook().FileName = chosen;
                  // The textbook's own folder joins the search directories before the menu is
                  // built.
                  AddSearchDirectory(FolderPart(chosen));
                  BuildTextbookMenu(mainWindow);
                }});
  // Windows that change the textbook (the Library Manager) have the menu built anew.
  registry.Add({kCmdRebuildTextbookMenu, "", "", {}, [mainWindow] {
                  RemoveTextbookMenu(mainWindow);
                  if (!Textbook().FileName.empty()) BuildTextbookMenu(mainWindow);
                }});
}

}  // namespace zor
