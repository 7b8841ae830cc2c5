/*
 * Edits a macro's text in the program's single macro window, plays it and records lines into it.
 * OpenMacroWindow builds the window, loads the file and then installs the recorder, edit commands
 * and search target; Detach takes them out again and may run more than once. The installed helpers
 * outlive the window, so they look it up through Window() at each use. PlayBClick holds the whole
 * run on its stack while events are still handled, so the window can close or be destroyed under
 * it. A window with BroughtBy set belongs to a document: playing needs consent, and the window
 * ends with that document.
 */
#include "macros/ui/macro_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

#include <optional>

#include "app/child_commands.h"
#include "app/commands.h"
#include "app/ui/help_window.h"
#include "core/abort.h"
#include "core/document_resets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/work_clock.h"
#include "core/ui/message_box.h"
#include "core/ui/plain_text.h"
#include "core/unattended.h"
#include "core/write_access.h"
#include "core/window_slots.h"
#include "diagram/buttons.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "equations/reader.h"
#include "equations/save_dialogs.h"
#include "equations/special_names.h"
#include "macros/macro_engine.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/ui/search_dialogs.h"

namespace zor {

namespace {

constexpr int kMacroHelpContext = 337;
constexpr int kMacroFileHelpContext = 336;  // the page of macros as a whole

// While a macro waits in Pause, Escape anywhere in the program stops it.
class EscapeWatch : public QObject {
 public:
  // A filter on the application object sees events before the widgets they are meant for, so it
  // does not matter which window has the focus. The destructor removes it, so the watch lasts
  // exactly as long as the object, which PauseBClick keeps on its stack.
  EscapeWatch() { qApp->installEventFilter(this); }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }
  bool pressed = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      pressed = true;
      // Swallows the key, so that the same Escape does not also close a dialog or act on the
      // focused widget.
      return true;
    }
    return QObject::eventFilter(o, e);
  }
};
// Height of the window's inside, without the subwindow's frame; OpenMacroWindow adds the frame's
// share.
constexpr int kClientHeight = 86;

// The one Macro window of the program, and the main window it opens in: the
// menu commands, the recorder and the $INCLUDE service reach it from anywhere.
QPointer<TMacroWindow>& Window() {
  // A QPointer turns null by itself when the window is destroyed. It is returned by reference
  // because OpenMacroWindow and Detach assign to it.
  static QPointer<TMacroWindow> w;
  return w;
}
QPointer<QWidget>& MainWidget() {
  static QPointer<QWidget> w;
  return w;
}

void ShowPlayButton(bool on) {
  if (MainWidget().isNull()) return;
  // The action is found by its object name, "PlayMacro"; if the main window has no such action,
  // nothing happens.
  if (auto* a = MainWidget()->findChild<QAction*>("PlayMacro")) a->setVisible(on);
}

// A closed or open padlock for the Lock button.
QIcon LockIcon(bool locked) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.6));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, so 180 * 16 = 2880 is half a circle, starting at
  // three o'clock and going over the top. The closed shackle spans x 4 to 12, where the two short
  // legs drawn below continue it.
  if (locked) p.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
  else p.drawArc(QRectF(8, 0.5, 7, 8), 0, 180 * 16);
  p.drawLine(QPointF(locked ? 4 : 15, 6), QPointF(locked ? 4 : 15, 7.5));
  p.drawLine(QPointF(12, 6), QPointF(12, 7.5));
  p.setBrush(locked ? QColor(200, 160, 40) : QColor(150, 190, 120));
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
  return QIcon(pm);
}

// A question mark for the Help button.
QIcon HelpIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(50, 100, 180));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  QFont f = p.font();
  // A size in pixels keeps the character within the 16 pixel icon whatever the screen's
  // resolution; a size in points would grow with it.
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
  return QIcon(pm);
}

// Carries the program's edit commands to the macro's editor. One static object serves every window
// in turn, so each method has to cope with there being none. Commands that change the text go
// through Editable(); copying, selecting and searching work on a locked macro too.
class MacroWindowCommands : public ChildWindowCommands {
 public:
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    if (TMacroWindow* w = Window()) {
      q.hasSelection = w->MacroMemo->textCursor().hasSelection();
      q.canUndo = w->MacroMemo->document()->isUndoAvailable() && !w->Locked();
    }
    return q;
  }
  void Cut() override {
    if (Editable()) Window()->MacroMemo->cut();
  }
  void Copy(bool) override {
    if (Window()) Window()->MacroMemo->copy();
  }
  void Paste() override {
    if (Editable()) Window()->MacroMemo->paste();
  }
  void Delete() override {
    // The editor's read-only flag holds off typing but not a change made through a cursor, so
    // Editable() is what protects a locked macro here.
    if (Editable()) Window()->MacroMemo->textCursor().removeSelectedText();
  }
  void Undo() override {
    if (Editable()) Window()->MacroMemo->undo();
  }
  void SelectAll() override {
    if (Window()) Window()->MacroMemo->selectAll();
  }
  void Find() override {
    if (!Window()) return;
    SearchDialogs().find.OpenFor(kSearchMacro);
    FindDialog(Window())->exec();
  }
  void FindNext() override { FindNextCommand(kSearchMacro); }

 private:
  static bool Editable() { return Window() && !Window()->Locked(); }
};

// Connects the shared Find commands to the macro's editor. FindText starts at the start of the
// selection, so a repeated search needs StepPastSelectionStart first, or it would find the same
// place again.
class MacroSearchTarget : public TextSearchTarget {
 public:
  void StepPastSelectionStart() override {
    if (!Window()) return;
    QTextCursor c = Window()->MacroMemo->textCursor();
    if (!c.hasSelection()) return;
    // Drops the selection and puts the caret one character after its start: a match at 5 to 8
    // leaves the caret at 6. The next match may therefore overlap the last one, as with "aa" in
    // "aaa".
    c.setPosition(c.selectionStart() + 1);
    Window()->MacroMemo->setTextCursor(c);
  }
  void CaretToTop() override {
    if (Window()) Window()->MacroMemo->moveCursor(QTextCursor::Start);
  }
  void Find(const std::string& text, SearchOptions o, bool) override {
    if (Window()) Window()->FindText(text, o);
  }
};

// $INCLUDE of a macro file opens it in the Macro window; every other kind of
// file goes to the service that was installed before (variable information).
class MacroIncludeFiles : public IncludeFileService {
 public:
  void LoadRoutineLibrary(const std::string& p) override { inner->LoadRoutineLibrary(p); }
  void ReadVariableInfo(const std::string& p) override { inner->ReadVariableInfo(p); }
  bool ApplyVariableInfo(const std::string& p) override { return inner->ApplyVariableInfo(p); }
  std::vector<std::string> VariableInfoNames(const std::string& p) override { return inner->VariableInfoNames(p); }
  void ReadPreferences(const std::string& p) override { inner->ReadPreferences(p); }
  void LoadDefaultUnits(const std::string& p) override { inner->LoadDefaultUnits(p); }
  void OpenMacroFile(const std::string& path) override {
    // The same file again (every compile of the equations meets the
    // directive): the open window is only shown.
    if (Window() && Window()->MacroFileName == path) {
      // Returning here, before the consent question, keeps repeated compiles from asking again and
      // from reloading the file over edits in the window.
      Window()->ShowInMainWindow();
      return;
    }
    // The macro came with the document: it opens on the user's word only,
    // and stays the document's, whatever window shows it.
    if (!DocumentMacroOpenConsent(path, DiagramButtons())) return;
    // Marking comes after opening because MarkBroughtBy copies the window's MacroFileName and adds
    // to its title, and OpenMacroWindow sets both.
    if (TMacroWindow* w = OpenMacroWindow(path)) w->MarkBroughtBy(OpenDocumentPathOfNames());
  }
  // The service installed before this one, not owned. InstallMacroIncludeFiles sets it before this
  // object takes over, so the forwarding methods use it without a null test.
  IncludeFileService* inner = nullptr;
};

MacroWindowCommands& EditCommands() {
  static MacroWindowCommands c;  // installed while the window exists
  return c;
}
MacroSearchTarget& SearchTarget() {
  static MacroSearchTarget t;  // installed while the window exists
  return t;
}

void InstallMacroIncludeFiles() {
  static MacroIncludeFiles files;  // wraps the program's one include service
  // On a second call the installed service is already this object. Without the test, inner would
  // point to the object itself and every forwarded call would recurse without end.
  if (&IncludeFiles() == &files) return;
  files.inner = &IncludeFiles();
  InstallIncludeFileService(&files);
}

}  // namespace

// ---- Highlighter ----

void MacroHighlighter::SetLocked(bool locked) {
  locked_ = locked;
  // Formats are worked out only when text changes, and locking changes none, so the whole document
  // has to be done again.
  rehighlight();
}

void MacroHighlighter::highlightBlock(const QString& text) {
  if (locked_) {
    setFormat(0, static_cast<int>(text.size()), QColor(Qt::gray));
    return;
  }
  // The comment runs from the first "//" to the end of the line: in "Pause 2 // wait" at is 8 and
  // the remaining 7 characters turn blue.
  const qsizetype at = text.indexOf(QStringLiteral("//"));
  if (at >= 0) setFormat(static_cast<int>(at), static_cast<int>(text.size() - at), QColor(Qt::blue));
}

// ---- Window ----

TMacroWindow::TMacroWindow(QWidget* parent)
    : TGForm(parent), recorder_([this](const std::string& line) { MacroMemoAdd(line); }) {
  HelpContext = kMacroHelpContext;
  Tag = kMacroWindowTag;
  AddSeparateFileEditor(this);
  // Closing also destroys the window, so code that goes on after a close must hold it in a
  // QPointer, as CloseMacroWindow does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Macro Command List");
  panel_ = new QWidget(this);
  auto* row = new QHBoxLayout(panel_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  auto button = [this, row](const char* name, const char* hint, QStyle::StandardPixmap icon, bool toggle) {
    auto* b = new QToolButton(panel_);
    b->setObjectName(name);
    SetTextToolTip(b, hint);
    b->setIcon(style()->standardIcon(icon));
    b->setCheckable(toggle);
    b->setAutoRaise(true);
    b->setFixedSize(24, 24);
    row->addWidget(b);
    return b;
  };
  // These three are checkable but not an exclusive group of Qt's: all of them may be up at once.
  // Group() lifts the other two when one goes down.
  PlayB = button("PlayB", "Play Macro", QStyle::SP_MediaPlay, true);
  PauseB = button("PauseB", "Pause", QStyle::SP_MediaPause, true);
  StopB = button("StopB", "Stop", QStyle::SP_MediaStop, true);
  SaveB = button("SaveB", "Save Macro File", QStyle::SP_DialogSaveButton, false);
  HelpB = button("HelpB", "Show Macro Commands", QStyle::SP_DialogHelpButton, false);
  LockB = button("LockB", "Lock/Unlock Macro Window", QStyle::SP_DialogHelpButton, false);
  HelpB->setIcon(HelpIcon());
  // LockB is not checkable; its icon alone shows the state, and LockBClick changes it.
  LockB->setIcon(LockIcon(false));
  panel_->adjustSize();
  connect(PlayB, &QToolButton::clicked, this, [this] { PlayBClick(); });
  connect(PauseB, &QToolButton::clicked, this, [this] { PauseBClick(); });
  connect(StopB, &QToolButton::clicked, this, [this] { StopBClick(); });
  connect(SaveB, &QToolButton::clicked, this, [this] { SaveBClick(); });
  connect(HelpB, &QToolButton::clicked, this, [] { ShowHelpContext(kMacroHelpContext); });
  connect(LockB, &QToolButton::clicked, this, [this] { LockBClick(); });

  MacroMemo = new QPlainTextEdit(this);
  MacroMemo->setObjectName("MacroMemo");
  MacroMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  MacroMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MacroMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MacroMemo->setTabChangesFocus(false);
  // Turns the editor's built-in context menu into a signal, so that ShowPopup can set the entries'
  // states and show MacroPopup instead.
  MacroMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  // The selection stays visible while another window has the focus.
  QPalette pal = MacroMemo->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  MacroMemo->setPalette(pal);
  highlighter_ = new MacroHighlighter(MacroMemo->document());
  connect(MacroMemo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowPopup(MacroMemo->viewport()->mapToGlobal(at)); });

  MacroPopup = new QMenu(this);
  doMacroComment = MacroPopup->addAction("Comment or Uncomment", this, [this] { doMacroCommentClick(); });
  MacroPopup->addSeparator();
  // ShowPopup recognizes the entries by these object names. They act directly on the editor
  // without the Editable() test, so ShowPopup's disabling is what keeps them off a locked macro;
  // rename them in both places.
  MacroPopup->addAction("Cut", MacroMemo, &QPlainTextEdit::cut)->setObjectName("CutMacro");
  MacroPopup->addAction("Copy", MacroMemo, &QPlainTextEdit::copy)->setObjectName("CopyMacro");
  MacroPopup->addAction("Paste", MacroMemo, &QPlainTextEdit::paste)->setObjectName("PasteMacro");
  MacroPopup->addAction("Undo", MacroMemo, &QPlainTextEdit::undo)->setObjectName("UndoMacro");
  MacroPopup->addSeparator();
  MacroPopup->addAction("Select All", MacroMemo, &QPlainTextEdit::selectAll)->setObjectName("SelectAllMacro");
  resize(400, kClientHeight);
}

TMacroWindow::~TMacroWindow() { Detach(); }

// Ties the window to the document that named the macro. An empty path means the untitled document
// and still counts as brought, because BroughtBy is tested for having a value, not for its text.
// broughtFile_ keeps the name as it is now, so SaveIt can tell the document's file from one chosen
// later.
void TMacroWindow::MarkBroughtBy(const std::string& documentPath) {
  BroughtBy = documentPath;
  broughtFile_ = MacroFileName;
  recorder_.documents = true;
  const std::string from = documentPath.empty() ? std::string("the untitled document") : FileNamePart(documentPath);
  setWindowTitle(windowTitle() + QString::fromStdString(" - brought by " + from));
}

// Undoes what opening the window installed. It is reached from the close event, CloseMacroWindow
// and the destructor, so each step must bear repeating. The comparisons with this window and its
// recorder keep a late call for an old window from removing what a newer one has installed.
void TMacroWindow::Detach() {
  RemoveSeparateFileEditor(this);
  // The recorder's callback holds a pointer to this window, so it must not stay installed once the
  // window is gone. The zor:: prefix is needed because the class has a Recorder() of its own.
  if (&zor::Recorder() == &recorder_) InstallMacroRecorder(nullptr);
  recorder_.open = false;
  if (Window() == this) {
    Window() = nullptr;
    InstallChildCommands(kMacroWindowTag, nullptr);
    InstallSearchTarget(kSearchMacro, nullptr);
    ShowPlayButton(false);
    ClearMacroAssignedVariables();
  }
}

// Closes through the subwindow if there is one, so that frame and content go together. The close
// event may ask about saving, and the window may be gone when close returns, hence the guard.
// Detach is then called in any case, so Window() is free at once even while the object still
// awaits deletion.
void CloseMacroWindow(TMacroWindow* w) {
  QPointer<TMacroWindow> alive(w);
  if (QMdiSubWindow* f = w->Frame()) f->close();
  else w->close();
  if (alive) alive->Detach();
}

// The text as the file's lines. "a\nb\n" is three blocks in the editor, "a", "b" and an empty one,
// and gives two lines.
std::vector<std::string> TMacroWindow::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = MacroMemo->document()->begin(); b.isValid(); b = b.next())
    lines.push_back(b.text().toStdString());
  // The editor's empty last line after a final line end is no line of the file.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  // An empty document still has one empty block; it counts as no lines at all.
  if (lines.size() == 1 && lines.back().empty()) lines.clear();
  return lines;
}

// Receives the recorder's lines. Nothing is added while the macro plays, or its own commands would
// be recorded into the text being run.
void TMacroWindow::MacroMemoAdd(const std::string& line) {
  if (!MacroMemo->isEnabled() || Locked() || Playing()) return;
  MacroMemo->appendPlainText(QString::fromStdString(line));
}

void TMacroWindow::LoadMacroFile(const std::string& name) {
  const std::optional<std::string> path = LocateFile(name);
  std::string bytes;
  // A file that is not found or cannot be read leaves the editor empty without a message; this is
  // how a new macro starts under a name that does not exist yet.
  if (!path || !ReadWholeFile(*path, bytes)) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const MacroFileContent f = ParseMacroFile(bytes, Geometry(), screen != nullptr ? screen->geometry().height() : 0);
  QString text;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += QString::fromStdString(f.lines[i]);
  }
  MacroMemo->setPlainText(text);
  // LockBClick toggles, so it is called only if the window is not locked yet. It comes after the
  // text is set and also takes the caret to the top.
  if (f.locked && !Locked()) LockBClick();
  if (f.hasGeometry) ApplyGeometry(f.geometry);
  // Filling the editor is not a change by the user; without this, closing an untouched macro could
  // ask whether to save it.
  MacroMemo->document()->setModified(false);
}

bool TMacroWindow::SaveIt(const std::string& path, bool withHeadLines) {
  const MacroWindowGeometry g = Geometry();
  std::string error;
  // The file a document brought is a name the document gave: saved only
  // where that document may write, and exactly there, never through a link
  // planted at the name.
  std::string target = path;
  AtomicWriteOptions options;
  // The rule covers only the name the document gave. If the user picks another file in SaveBClick,
  // the path differs from broughtFile_ and is written as chosen.
  if (BroughtBy && path == broughtFile_) {
    const std::optional<std::string> judged = DocumentWriteTarget(path, *BroughtBy);
    if (!judged) {
      // The refusal's reason is in ErrorState. It is shown here and then cleared, so that it does
      // not linger as the error of some later step.
      Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
      ClearError();
      return false;
    }
    target = *judged;
    options.FollowLink = false;
  }
  if (!WriteFileAtomic(target, MacroFileBytes(Lines(), Locked(), withHeadLines ? &g : nullptr), &error, options)) {
    Alert("The macro could not be saved in " + path + ": " + error, kAlertError, true);
    return false;
  }
  return true;
}

// Selects one whole line, counted from 0 as the editor numbers its blocks; a number past the end
// changes nothing.
void TMacroWindow::SelectLine(int line) {
  const QTextBlock b = MacroMemo->document()->findBlockByNumber(line);
  if (!b.isValid()) return;
  QTextCursor c(b);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  MacroMemo->setTextCursor(c);
}

bool TMacroWindow::FindText(const std::string& text, const SearchOptions& o) {
  QTextDocument::FindFlags flags;
  if (o.MatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (o.WholeWord) flags |= QTextDocument::FindWholeWords;
  const QTextCursor from = MacroMemo->textCursor();
  // The search begins at the start of the selection and runs to the end of the text without
  // wrapping round. A failed search leaves caret and selection as they were.
  const QTextCursor found = MacroMemo->document()->find(QString::fromStdString(text), from.selectionStart(), flags);
  if (found.isNull()) {
    PlayNotFoundSound();
    return false;
  }
  MacroMemo->setTextCursor(found);
  activateWindow();
  MacroMemo->setFocus();
  return true;
}

// The position is that of the frame, the size that of the inside. ApplyGeometry relies on the same
// mixture, so change both together.
MacroWindowGeometry TMacroWindow::Geometry() const {
  const QWidget* outer = Frame() != nullptr ? static_cast<const QWidget*>(Frame()) : this;
  return {outer->x(), outer->y(), width(), height()};
}

void TMacroWindow::ApplyGeometry(const MacroWindowGeometry& g) {
  if (QMdiSubWindow* f = Frame()) {
    // The frame's borders and title are added back to the stored inside size: if the frame is 8
    // wider and 30 higher than the window, a stored 400 by 86 becomes 408 by 116.
    const int extraW = f->width() - width(), extraH = f->height() - height();
    f->setGeometry(g.left, g.top, g.width + extraW, g.height + extraH);
  } else {
    move(g.left, g.top);
    resize(g.width, g.height);
  }
}

// Lifts the other two buttons, but only if the pressed one is now down; a click that released a
// button leaves its neighbours alone.
void TMacroWindow::Group(QToolButton* pressed) {
  if (!pressed->isChecked()) return;
  for (QToolButton* b : {PlayB, PauseB, StopB})
    if (b != pressed) b->setChecked(false);
}

void TMacroWindow::PlayBClick() {
  // The click has already toggled the button, so its state is set back to the truth.
  // MacroRunActive() also covers a run that was not started from this window.
  if (Playing() || MacroRunActive()) {
    PlayB->setChecked(Playing());
    return;
  }
  // A macro a document brought runs on the user's word only, and under that
  // document's rules for writing files, loading libraries and starting
  // programs.
  if (BroughtBy && !DocumentMacroConsent(MacroFileName, *BroughtBy, DiagramButtons())) {
    PlayB->setChecked(false);
    return;
  }
  // The PlayMacro command calls this method without a click, so the button is pressed here. It has
  // to be down before Group, which otherwise does nothing.
  PlayB->setChecked(true);
  Group(PlayB);
  recorder_.playing = true;
  highlighter_->rehighlight();
  ClearMacroAssignedVariables();
  BlockRec& main = MainBlock();
  // Variables are numbered from 1, so the loop includes NVars().
  for (int k = 1; k <= main.NVars(); ++k) main.Var(k).InUse = 0;
  std::string text;
  for (const std::string& l : Lines()) text += l + "\n";
  // The macro's own statements or the user may destroy the window during the run. After it, no
  // member may be touched until self has been tested.
  QPointer<TMacroWindow> self(this);
  const int shownBefore = ShownErrorCount();
  {
    ScopedRunContext run;
    if (BroughtBy) {
      // Set within the scope of run and before the first statement, so the document's rules hold
      // for the whole run.
      ActiveRun().DocumentMacro = true;
      ActiveRun().DocumentMacroOwner = *BroughtBy;
    }
    // No statement of the run writes over the file the window's macro came
    // from, as for a macro run from its file.
    std::optional<ScopedProtectedFile> ownFile;
    if (!MacroFileName.empty()) ownFile.emplace(MacroFileName);
    // The text comes from the editor, not from the file, so unsaved changes are played as well.
    // The file name supplies the folder and the run's name for itself.
    RunMacroText("MACROWINDOW", text, FolderPart(MacroFileName), {}, MacroFileName);
  }
  if (self.isNull()) return;
  // The count taken before the run lets ShowMacroStop tell errors already shown during it from
  // those that were not.
  ShowMacroStop(shownBefore);
  recorder_.playing = false;
  PlayB->setChecked(false);
  PauseB->setChecked(false);
  QApplication::restoreOverrideCursor();
  // The document that brought it ended while it played (its OPEN or NEW).
  if (closeAfterPlay_) CloseMacroWindow(this);
}

// Called when the current document ends. During a run the close is only noted, and PlayBClick
// carries it out at its end, because the run is still using the window. The user's own macro has
// no BroughtBy and stays.
void TMacroWindow::EndWithDocument() {
  if (!BroughtBy) return;
  if (Playing()) {
    closeAfterPlay_ = true;
    return;
  }
  CloseMacroWindow(this);
}

void TMacroWindow::PauseBClick() {
  Group(PauseB);
  // With no macro running there is nothing to hold up, so the button springs back.
  if (!MacroRunActive()) {
    PauseB->setChecked(false);
    return;
  }
  // The run waits here, between two statements, until Play or Stop releases it.
  QPointer<TMacroWindow> self(this);
  EscapeWatch escape;
  // self is tested first, since any batch of events may destroy the window. WaitForMoreEvents
  // sleeps until something happens, so waiting takes no processor time, and the conditions are
  // looked at again after each batch. A second click on Pause raises the button and ends the loop.
  while (self && PauseB->isChecked() && !MacroStopRequested() && ErrorState == 0 && !escape.pressed &&
         !RunEndRequested())
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (self && escape.pressed) {
    // Setting a button down in code sends no clicked signal, so StopBClick is called by hand. It
    // finds StopB checked and therefore also requests the macro's stop.
    StopB->setChecked(true);
    StopBClick();
  }
}

void TMacroWindow::StopBClick() {
  Group(StopB);
  if (!MacroRunActive()) {
    StopB->setChecked(false);
    return;
  }
  // The calculation in progress is cancelled as well as the macro: the cancel request and
  // AbortFlag are for the work, RequestMacroStop for the statements that follow.
  RequestCancel();
  SetError(kMsgCancelled);
  AbortFlag = true;
  if (StopB->isChecked()) RequestMacroStop();
}

bool TMacroWindow::SaveBClick() {
  FileDialogRequest req;
  req.Save = true;
  req.Title = "Save Macro File";
  req.HelpContext = kMacroFileHelpContext;
  req.Filter = "ZOR macro file (*.ZMF)|*.ZMF";
  req.DefaultExt = "ZMF";
  req.InitialFile = MacroFileName;
  req.InitialFolder = FolderPart(MacroFileName);
  const std::string path = AskSaveDialog(req).Path;
  // An empty path means the dialog was cancelled. The false goes back to MayEndProgram, which then
  // keeps the program open.
  if (path.empty()) return false;
  MacroFileName = path;
  if (!SaveIt(path, true)) return false;
  MacroMemo->document()->setModified(false);
  return true;
}

void TMacroWindow::LockBClick() {
  // Everything that depends on the lock is switched together here: the recorder's flag, typing,
  // the grey text and the icon. Use this method rather than setting one of them alone.
  const bool locked = !Locked();
  recorder_.locked = locked;
  MacroMemo->setReadOnly(locked);
  highlighter_->SetLocked(locked);
  LockB->setIcon(LockIcon(locked));
  if (locked) MacroMemo->moveCursor(QTextCursor::Start);
}

void TMacroWindow::doMacroCommentClick() {
  if (Locked()) return;
  const QTextCursor sel = MacroMemo->textCursor();
  QTextDocument* doc = MacroMemo->document();
  const int first = doc->findBlock(sel.selectionStart()).blockNumber();
  const int last = doc->findBlock(sel.selectionEnd()).blockNumber();
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back(doc->findBlockByNumber(i).text().toStdString());
  ToggleMacroComments(lines, 0, static_cast<int>(lines.size()) - 1);
  QTextCursor c(doc);
  // The edit block makes all the replaced lines a single step for Undo.
  c.beginEditBlock();
  for (int i = first; i <= last; ++i) {
    const QTextBlock b = doc->findBlockByNumber(i);
    const QString now = QString::fromStdString(lines[static_cast<size_t>(i - first)]);
    // Unchanged lines are skipped. Each replacement stays within its block and brings no line end,
    // so the block numbers remain valid through the loop.
    if (b.text() == now) continue;
    c.setPosition(b.position());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(now);
  }
  c.endEditBlock();
}

void TMacroWindow::ShowPopup(const QPoint& at) {
  const bool selected = MacroMemo->textCursor().hasSelection();
  const bool editable = !Locked();
  // The states are worked out afresh at each opening, as selection, lock and clipboard may have
  // changed. Entries that match no test, such as Select All, keep their state.
  for (QAction* a : MacroPopup->actions()) {
    const QString n = a->objectName();
    if (a == doMacroComment || n == "CutMacro") a->setEnabled(selected && editable);
    else if (n == "CopyMacro") a->setEnabled(selected);
    else if (n == "PasteMacro") a->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    else if (n == "UndoMacro") a->setEnabled(editable && MacroMemo->document()->isUndoAvailable());
  }
  MacroPopup->popup(at);
}

// Answers whether the program may end as far as this macro is concerned. False means that the user
// cancelled, nobody could be asked, or a wanted save did not happen.
bool TMacroWindow::MayEndProgram() {
  // A macro a document brought closes with that document, asking then.
  if (asked_ || BroughtBy || !MacroMemo->document()->isModified()) return true;
  const std::string question =
      MacroFileName.empty() ? std::string("Save the macro?") : "Save macro in file " + MacroFileName + "?";
  int answer = 0;
  {
    // The inner scope ends the wait as soon as the answer is there, before it is logged.
    UserWait wait;
    answer = Alerts().AskToSaveChanges(question);
  }
  if (Routes().MacroLogOn && MacroRunActive())
    MacroLogLine("Question: " + question + " - answered " +
                 (answer == kModalYes ? "Yes" : answer == kModalNo ? "No" : answer == kModalCancel ? "Cancel" : "nobody"));
  switch (answer) {
    case kModalYes: {
      const bool saved = MacroFileName.empty() ? SaveBClick() : SaveIt(MacroFileName, true);
      if (!saved) return false;
      MacroMemo->document()->setModified(false);
      return true;
    }
    case kModalNo:
      // Closing the window as the program ends asks no second time.
      asked_ = true;
      return true;
    default:
      // Cancel, or nobody to ask: the macro and the program stay.
      return false;
  }
}

void TMacroWindow::closeEvent(QCloseEvent* e) {
  // A changed macro is offered for saving, with its head lines. A macro a
  // document brought is the sender's file: only the user's deliberate Yes
  // writes it (No is the default, and a run's statement answers No).
  if (!asked_ && MacroMemo->document()->isModified() && !MacroFileName.empty()) {
    // Set before the question, because the dialog handles events and a second close arriving
    // meanwhile would otherwise ask again.
    asked_ = true;
    const std::string question = "Save macro in file " + MacroFileName + "?";
    bool save = false;
    if (!BroughtBy) save = Alert(question, kAlertInformationYesNo, false) == kModalYes;
    else if (!QuestionsAnsweredUnseen())
      save = AskDocumentQuestion(QMessageBox::Question, "Save Macro", "SaveBroughtMacro", QString::fromStdString(question),
                                 QApplication::activeWindow());
    if (save) SaveIt(MacroFileName, true);
  }
  TGForm::closeEvent(e);
  // The base class may refuse the close; a window that stays must keep its recorder and commands.
  if (e->isAccepted()) Detach();
}

void TMacroWindow::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  QFont f = MacroMemo->font();
  // The size is read from the options at every showing, so a changed option takes effect when the
  // window is next shown.
  f.setPointSize(MacroFontPoints(FormatInfo().SFontSizeNo));
  MacroMemo->setFont(f);
  MacroMemo->document()->setDefaultFont(f);
  highlighter_->rehighlight();
}

void TMacroWindow::resizeEvent(QResizeEvent* e) {
  TGForm::resizeEvent(e);
  const QSize bar = panel_->sizeHint();
  // The buttons keep their natural width at the right edge and the editor gets the rest. Six
  // buttons of 24 with gaps of 1 make 149, so in a window 400 wide the bar starts at 250 and the
  // editor is 249 wide, one pixel short of it.
  panel_->setGeometry(width() - bar.width() - 1, 1, bar.width(), bar.height());
  MacroMemo->setGeometry(0, 0, std::max(0, width() - bar.width() - 2), height());
}

// ---- Program wiring ----

TMacroWindow* MacroWindow() { return Window(); }

TMacroWindow* OpenMacroWindow(const std::string& path) {
  if (TMacroWindow* old = Window()) {
    QPointer<TMacroWindow> alive(old);
    CloseMacroWindow(old);
    // The old window is deleted now rather than when events are next handled, so two never exist
    // together. If the close has already destroyed it, the pointer is null and delete does
    // nothing.
    delete alive.data();
  }
  auto* w = new TMacroWindow;
  Window() = w;
  w->MacroFileName = path;
  SetPlaceholder(1, path);
  w->setWindowTitle(QString::fromStdString(LoadMessage(kMsgMacroCommandList)));
  if (ZorMainWindow* main = MainWindow()) {
    QMdiSubWindow* sub = main->AddChild(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // At the bottom of the client area, as wide as it less 4 pixels.
    const QSize client = main->Area()->viewport()->size();
    const int extraH = sub->height() - w->height();
    const int height = kClientHeight + extraH;
    // With a client area of 1000 by 700 and a frame 30 higher than its content, height is 116, the
    // top is 584 and the width 996. A position stored in the macro file replaces this when
    // LoadMacroFile runs.
    sub->setGeometry(0, std::max(0, client.height() - height), std::max(100, client.width() - 4), height);
    // The Equations window is shortened when the Macro window would cover it.
    if (TGForm* eq = WindowTable()[kSlotEquations - 1]; eq != nullptr && eq->Frame() != nullptr) {
      QMdiSubWindow* ef = eq->Frame();
      // The last test leaves the Equations window alone when 60 pixels or less of its height would
      // remain above the macro.
      if (ef->isVisible() && ef->geometry().bottom() > sub->y() && sub->y() - ef->y() > 60)
        ef->resize(ef->width(), sub->y() - ef->y());
    }
  }
  w->LoadMacroFile(path);
  w->ShowInMainWindow();
  if (QMdiSubWindow* f = w->Frame(); f != nullptr && MainWindow() != nullptr) MainWindow()->Area()->setActiveSubWindow(f);
  // Recording starts only after the file is loaded and the window stands in its place.
  w->Recorder().open = true;
  InstallMacroRecorder(&w->Recorder());
  InstallChildCommands(kMacroWindowTag, &EditCommands());
  InstallSearchTarget(kSearchMacro, &SearchTarget());
  ShowPlayButton(true);
  return w;
}

// Works as a switch: with a macro window open it closes it, otherwise it asks for a file and opens
// that. The name need not exist, in which case the window starts empty.
void MakeMacroClick() {
  // Refused while the Diagram animates a calculation.
  if (DiagramAnimationBar* bar = MainAnimationBar(false); bar != nullptr && bar->State().Running()) {
    SetError(kMsgCancelled);
    return;
  }
  if (TMacroWindow* w = Window()) {
    CloseMacroWindow(w);
    return;
  }
  FileDialogRequest req;
  req.Title = "Open or Create Macro File";
  req.HelpContext = kMacroFileHelpContext;
  req.Filter = "ZOR macro file (*.ZMF)|*.ZMF";
  req.DefaultExt = "ZMF";
  std::string path = FileDialogs().AskForFile(req);
  if (path.empty()) return;
  // A name typed without an extension gets one: "pump" becomes "pump.zmf".
  if (FileExtension(path).empty()) path += ".zmf";
  AddSearchDirectory(FolderPart(path));
  SetWorkingFolder(FolderPart(path));
  OpenMacroWindow(path);
}

void InstallMacroWindow(QWidget* mainWindow) {
  MainWidget() = mainWindow;
  InstallMacroIncludeFiles();
  // A macro a document brought ends with that document; the user's own
  // macro stays.
  static const bool resetAdded = (RegisterDocumentReset([] {
                                    if (TMacroWindow* w = Window()) w->EndWithDocument();
                                  }),
                                  true);
  (void)resetAdded;
  CommandRegistry& reg = Commands();
  reg.Add({"Dialog:MacroFile", "Open or Create Macro File", "", {}, MakeMacroClick});
  reg.Add({"Dialog:MacroWindow", "Macro Window", "", {}, [] {
             TMacroWindow* w = Window();
             if (w == nullptr) {
               MakeMacroClick();
               return;
             }
             w->ShowInMainWindow();
             if (QMdiSubWindow* f = w->Frame(); f != nullptr && MainWindow() != nullptr)
               MainWindow()->Area()->setActiveSubWindow(f);
           }});
  reg.Add({"PlayMacro", "Play Macro", "",
           [] { return Window() && Window()->ShownByProgram() && !Window()->Playing() && !MacroRunActive(); },
           [] {
             // Tested again because the window may have changed since the command was last
             // enabled; PlayBClick itself refuses while another macro is running.
             if (TMacroWindow* w = Window(); w && w->ShownByProgram() && !w->Playing()) w->PlayBClick();
           }});
}

}  // namespace zor
