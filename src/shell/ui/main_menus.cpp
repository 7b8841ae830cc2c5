/*
 * Ties the main window's menus and tool bar to the command registry and to the child window that
 * is active. Adapter classes turn editing requests into calls on the Equations, Solution and table
 * windows; AttachMainMenus installs them by window slot, and the Edit and Search rules read the
 * active window's state back through them. AttachMainMenus also hooks a refresh function to five
 * menus, run as the menu is about to open, while RefreshMenuStates keeps the shared edit and
 * search states, the highlight button and a closed Windows menu current. Commands are found by
 * their id strings, so the ids here must match those of the registry and the frame.
 */
#include "shell/ui/main_menus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

#include "app/child_windows.h"
#include "core/ui/plain_text.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "app/commands.h"
#include "shell/distributable_rules.h"
#include "app/edit_menu_rules.h"
#include "shell/menu_commands.h"
#include "app/shell_state.h"
#include "shell/solve_command.h"
#include "shell/ui/main_frame.h"
#include "shell/windows_menu.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/prefs.h"
#include "core/ui/icons.h"
#include "core/ui/unattended_screen.h"
#include "core/ui/warnings_window.h"
#include "core/warning_list.h"
#include "equations/directives.h"
#include "reports/print/ui/print_surfaces.h"
#include "tables/ui/table_commands_ui.h"
#include "tables/ui/table_form.h"
#include "tables/table_model.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {

namespace {

// ---- The Edit and Search commands of the Equations and Solution windows ----

class EquationsEditCommands : public ChildWindowCommands {
 public:
  explicit EquationsEditCommands(MainFrame* frame) : frame_(frame) {}
  // Looked up anew at each call, because the window in the slot may have changed. Null when the
  // frame is gone or the slot holds no TEquationForm, and the commands below then do nothing.
  TEquationForm* Form() const {
    return frame_ ? dynamic_cast<TEquationForm*>(frame_->Children().Form(kSlotEquations)) : nullptr;
  }
  // Without a form the default queries go back. The selection is asked of the editor widget, undo
  // and redo of the form's model.
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    if (TEquationForm* f = Form()) {
      q.hasSelection = f->TheEditor()->textCursor().hasSelection();
      q.canUndo = f->Model().CanUndo();
      q.canRedo = f->Model().CanRedo();
    }
    return q;
  }
  void Cut() override {
    if (TEquationForm* f = Form()) f->Cut();
  }
  void Copy(bool withHeaders) override {
    // A copy with headers is dropped here; only the plain copy reaches the form.
    if (TEquationForm* f = Form(); f != nullptr && !withHeaders) f->Copy();
  }
  void Paste() override {
    if (TEquationForm* f = Form(); f != nullptr && !Clipboard().GetText().empty()) f->Paste();
  }
  void Delete() override {
    if (TEquationForm* f = Form()) f->Delete();
  }
  void Undo() override {
    if (TEquationForm* f = Form()) f->Undo();
  }
  void Redo() override {
    if (TEquationForm* f = Form()) f->Redo();
  }
  void SelectAll() override {
    if (TEquationForm* f = Form()) f->TheEditor()->selectAll();
  }
  void GoToBookmark(int line) override {
    TEquationForm* f = Form();
    if (f == nullptr) return;
    const auto pos = f->Model().BookmarkPosition(line);
    if (!pos) return;
    f->MainEditor()->ScrollToLine(line - 1);
    // Start and end are the same position, which places the caret without selecting text.
    f->Model().Text().Select(*pos, *pos);
    f->MainEditor()->setFocus();
  }

 private:
  // Clears itself when the window is destroyed. The adapters are static and can outlive a frame,
  // so a plain pointer would be left dangling.
  QPointer<MainFrame> frame_;
};

// Overrides just copy, undo and select all for the Solution window; other editing requests fall to
// the base class. Queries returns the defaults, so the menu rules learn nothing about a selection
// from here.
class SolutionEditCommands : public ChildWindowCommands {
 public:
  explicit SolutionEditCommands(MainFrame* frame) : frame_(frame) {}
  TSolutionForm* Form() const {
    return frame_ ? dynamic_cast<TSolutionForm*>(frame_->Children().Form(kSlotSolution)) : nullptr;
  }
  ChildEditQueries Queries() const override { return {}; }
  // The header flag is ignored, so both kinds of copy do the same in this window.
  void Copy(bool) override {
    if (TSolutionForm* f = Form()) f->Copy();
  }
  void Undo() override {
    if (TSolutionForm* f = Form()) f->Undo();
  }
  void SelectAll() override {
    if (TSolutionForm* f = Form()) f->SelectAll();
  }

 private:
  QPointer<MainFrame> frame_;
};

// The table windows (Parametric, Lookup, Arrays, Integral): the grid's
// selection for the menus, copying as tab-separated text, clearing cells,
// undo and select all through the table window's own commands.
class TableEditCommands : public ChildWindowCommands {
 public:
  // Lets AttachMainMenus create its static array before the frame and the slots are filled in.
  // Until then the frame is null and Form returns null.
  TableEditCommands() = default;
  TableEditCommands(MainFrame* frame, int slot) : frame_(frame), slot_(slot) {}
  TTableForm* Form() const {
    return frame_ ? dynamic_cast<TTableForm*>(frame_->Children().Form(slot_)) : nullptr;
  }
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    TTableForm* f = Form();
    if (f == nullptr) return q;
    // The table is found by the form's kind and may be null; the counts below are then 0.
    const TableRec* t = CurrentTable(f->Kind());
    const QRect r = f->SelectionRect();
    q.grid.left = r.left();
    q.grid.top = r.top();
    q.grid.right = r.right();
    q.grid.bottom = r.bottom();
    // An empty selection shows as a negative left edge. Putting right one below left makes a range
    // without columns: left -1 gives right -2.
    if (r.left() < 0) q.grid.right = q.grid.left - 1;  // nothing selected
    // Both counts are one more than the table's own: a ColumnCount of 3 and an NR of 10 give 4 and
    // 11.
    q.grid.colCount = t != nullptr ? t->ColumnCount() + 1 : 0;
    q.grid.rowCount = t != nullptr ? t->NR + 1 : 0;
    q.grid.focused = f->Grid()->hasFocus();
    q.grid.cellEditing = f->Grid()->Editing();
    if (q.grid.cellEditing) q.grid.editText = "?";  // the cell editor keeps the editing keys
    q.canUndo = HasUndo(f->Kind());
    return q;
  }
  void Copy(bool withHeaders) override { TableCopy(Form(), withHeaders, false); }
  // Cutting is limited to the Parametric and Lookup tables; in the Arrays and Integral windows the
  // request does nothing.
  void Cut() override {
    if (TTableForm* f = Form(); f != nullptr && (f->Kind() == kTableParametric || f->Kind() == kTableLookup))
      TableCut(f);
  }
  void Paste() override { TablePaste(Form()); }
  // Held to the same two kinds of table as Cut, so the cells of the Arrays and Integral windows
  // are not cleared from here.
  void Delete() override {
    if (TTableForm* f = Form(); f != nullptr && (f->Kind() == kTableParametric || f->Kind() == kTableLookup))
      f->ClearSelectionCells();
  }
  void Undo() override { Commands().Run("TableUndo"); }
  void SelectAll() override { Commands().Run("TableSelectAll"); }

 private:
  QPointer<MainFrame> frame_;
  int slot_ = 0;
};

EquationsEditCommands* g_equations = nullptr;
SolutionEditCommands* g_solution = nullptr;

int ActiveTag() { return ChildWindows().ActiveCommandTag(); }

// Tag 0, or a tag without installed commands, gives default queries, so callers need no null test.
ChildEditQueries QueriesOf(int tag) {
  ChildWindowCommands* c = tag == 0 ? nullptr : ChildCommands(tag);
  return c != nullptr ? c->Queries() : ChildEditQueries{};
}

// Pairs each caption with its line number. RefreshSearchMenu hands that number back to
// GoToBookmark when the item is chosen.
std::vector<std::pair<std::string, int>> Bookmarks() {
  std::vector<std::pair<std::string, int>> list;
  for (const BookMarkRec& b : BookmarkList) list.emplace_back(b.Caption, b.LineNo);
  return list;
}

// A null action is accepted, so a frame that lacks one of the items is simply passed over.
void ApplyItem(QAction* a, const MenuItemState& s) {
  if (a == nullptr) return;
  a->setText(QString::fromStdString(s.caption));
  a->setEnabled(s.enabled);
}

// Gathers the facts about the active window, the clipboard and the calculator, and lets the rules
// write the result into the shared CurrentEditMenu. No QAction is touched: RefreshEditMenu applies
// the result, and the Hilite command's rule reads it too.
void ComputeEditState() {
  EditMenuContext c;
  c.windowTag = ActiveTag();
  c.q = QueriesOf(c.windowTag);
  c.clip = CurrentClipboardFormats();
  c.distributable = DistributableMode;
  c.calculatorActive = CalculatorActive();
  // The calculator is asked under its own tag, since its undo counts whichever child window is
  // active.
  if (ChildWindowCommands* calc = ChildCommands(kCalculatorCommands)) c.calculatorCanUndo = calc->Queries().canUndo;
  ApplyEditMenuRules(CurrentEditMenu(), c);
}

// Replaces the shared search state as a whole, bookmarks included; RefreshSearchMenu turns it into
// menu items.
void ComputeSearchState() {
  SearchMenuContext c;
  c.windowTag = ActiveTag();
  c.findTextEmpty = SearchDialogs().find.FindText.empty();
  c.q = QueriesOf(c.windowTag);
  c.bookmarks = Bookmarks();
  CurrentSearchMenu() = SearchMenuRules(c);
}

bool CalculationRunning() { return CalculationUnderWay(); }

// A small picture for a tool button: the style's icon where it has one, else
// the button's letters.
QIcon ButtonIcon(QWidget* w, const char* letters, int standard) {
  // A negative number means that the style has no icon for the button, and the letters are drawn
  // instead.
  if (standard >= 0) return w->style()->standardIcon(static_cast<QStyle::StandardPixmap>(standard));
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 90, 140));
  p.setBrush(QColor(225, 235, 250));
  // The half-pixel offset puts the one-pixel outline exactly on a pixel row: a line centred on 1.5
  // covers 1 to 2. At whole numbers it would smear over two rows.
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont f = p.font();
  // One or two letters are drawn 11 pixels high, longer texts 8, so that they fit the 24-pixel
  // picture: "Cu" gets 11 and "Chk" gets 8.
  f.setPixelSize(std::strlen(letters) > 2 ? 8 : 11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(20, 40, 90));
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QString::fromLatin1(letters));
  return QIcon(pm);
}

// Rebuilds the submenu of a Windows-menu item from the model.
void SetSubmenu(MainFrame* frame, QAction* item, const WindowsListItem& model, std::function<void(int)> show) {
  if (item == nullptr) return;
  item->setEnabled(model.enabled);
  // With nothing to list the item is a plain command again: its submenu goes and its own shortcut
  // returns.
  if (model.items.empty()) {
    if (QMenu* old = item->menu()) {
      // Detached before it is released, so the item never points to a menu that is being deleted.
      item->setMenu(nullptr);
      ReleaseLater(old);
    }
    item->setShortcut(QKeySequence(QString::fromStdString(model.shortcut)));
    return;
  }
  // The item gives up its key while it has a submenu, because an entry below may carry the same
  // one, and a key held by two actions is ambiguous to Qt.
  item->setShortcut(QKeySequence());
  QMenu* sub = item->menu();
  if (sub == nullptr) {
    sub = new QMenu(frame);
    item->setMenu(sub);
  }
  // The QMenu itself is kept and refilled. Clearing deletes the entries it owns together with
  // their connections, so handlers do not pile up from one refresh to the next.
  sub->clear();
  for (const WindowsSubItem& i : model.items) {
    QAction* a = sub->addAction(QString::fromStdString(i.caption));
    if (!i.shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(i.shortcut)));
    // Copied out of the model, which may be gone by the time the entry is clicked.
    const int tag = i.tag;
    // The frame is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(a, &QAction::triggered, frame, [show, tag, frame] {
      show(tag);
      frame->ScheduleUpdate();
    });
  }
}

std::vector<std::string> TableNames(int kind) {
  std::vector<std::string> names;
  for (const auto& t : TableList(kind)) names.push_back(t->Name);
  return names;
}

}  // namespace

// With no clipboard data the flags keep their defaults. Text counts only when it is not empty, so
// a clipboard that offers an empty text sets "any" but not "text".
ClipboardFormats CurrentClipboardFormats() {
  ClipboardFormats f;
  const QClipboard* clip = QGuiApplication::clipboard();
  const QMimeData* m = clip != nullptr ? clip->mimeData() : nullptr;
  if (m == nullptr) return f;
  f.text = m->hasText() && !m->text().isEmpty();
  f.objects = m->hasFormat(kMimeObjects) || m->hasFormat(kMimeDiagramItems);
  f.diagramTexts = m->hasFormat(kMimeDiagramTexts);
  f.plotTexts = m->hasFormat(kMimePlotTexts);
  f.diagramButtons = m->hasFormat(kMimeDiagramButtons);
  f.picture = m->hasFormat("image/svg+xml");
  f.bitmap = m->hasImage();
  f.any = !m->formats().isEmpty();
  return f;
}

// Returns false while a calculation is under way; the error is then set to kMsgCancelled and the
// items keep their former state. Otherwise the state is computed first and then copied to the
// actions, an order that matters because s refers to the shared state.
bool RefreshEditMenu(MainFrame* frame) {
  if (CalculationRunning()) {
    SetError(kMsgCancelled);
    return false;
  }
  ComputeEditState();
  const EditMenuState& s = CurrentEditMenu();
  ApplyItem(frame->Action("EditUndo"), s.undo);
  ApplyItem(frame->Action("EditRedo"), s.redo);
  ApplyItem(frame->Action("EditCut"), s.cut);
  ApplyItem(frame->Action("EditCopy"), s.copy);
  ApplyItem(frame->Action("EditCopyWithHeaders"), s.copyWithHeaders);
  ApplyItem(frame->Action("EditPaste"), s.paste);
  ApplyItem(frame->Action("EditDelete"), s.del);
  ApplyItem(frame->Action("EditSelectAll"), s.selectAll);
  // This item is not part of EditMenuState, so its enabled flag comes from the command registry.
  if (QAction* a = frame->Action("ArrayEditor")) a->setEnabled(Commands().IsEnabled("ArrayEditor"));
  return true;
}

// Passes the same calculation gate as RefreshEditMenu. False means only that the gate was shut: a
// frame without a Search menu still gives true.
bool RefreshSearchMenu(MainFrame* frame) {
  if (CalculationRunning()) {
    SetError(kMsgCancelled);
    return false;
  }
  ComputeSearchState();
  const SearchMenuState& s = CurrentSearchMenu();
  QMenu* menu = frame->Menu("&Search");
  if (menu == nullptr) return true;
  frame->Action("SearchFind")->setEnabled(s.find);
  frame->Action("SearchReplace")->setEnabled(s.replace);
  frame->Action("SearchNext")->setEnabled(s.next);
  // Everything after the three commands is the bookmark list of this opening.
  const QList<QAction*> all = menu->actions();
  // Items 0 to 2 are the fixed commands and stay. With two bookmarks the last opening left a
  // separator at 3 and entries at 4 and 5, and these go. The list is a copy taken beforehand, so
  // removing an action does not shift the indexes.
  for (int i = 3; i < all.size(); ++i) {
    menu->removeAction(all[i]);
    // Only actions that the menu owns are deleted; one that belongs to another object is just
    // taken off the menu.
    if (all[i]->parent() == menu) all[i]->deleteLater();
  }
  if (!s.bookmarks.empty()) {
    QAction* sep = new QAction(menu);
    sep->setSeparator(true);
    menu->addAction(sep);
    // The window is fixed when the menu opens, so a bookmark goes to the window whose list was
    // shown. Its commands are looked up again on the click, and if they are gone nothing happens.
    const int tag = ActiveTag();
    for (const auto& [caption, line] : s.bookmarks) {
      auto* a = new QAction(QString::fromStdString(caption), menu);
      const int l = line;
      QObject::connect(a, &QAction::triggered, frame, [tag, l] {
        if (ChildWindowCommands* c = ChildCommands(tag)) c->GoToBookmark(l);
      });
      menu->addAction(a);
    }
  }
  return true;
}

// The enabled flags come straight from the registry's rules, with no calculation gate; an id
// without an action in the frame is skipped.
void RefreshTablesMenu(MainFrame* frame) {
  for (const char* id : {"NewParametricTable", "AlterValues", "RetrieveParametricTable", "StoreParametricTable",
                         "InsertDeleteRuns", "InsertDeleteVars", "DeleteParametricTable", "NewLookupTable",
                         "OpenLookupTable", "InsertDeleteLookupRows", "InsertDeleteLookupCols",
                         "DeleteLookupTable", "SaveTable", "LinearRegression"})
    if (QAction* a = frame->Action(id)) a->setEnabled(Commands().IsEnabled(id));
}

void RefreshPlotsMenu(MainFrame* frame) {
  PlotsMenuInput in;
  // One table of any of the four kinds is enough.
  in.anyTable = TableCount(kTableParametric) + TableCount(kTableLookup) + TableCount(kTableArrays) +
                    TableCount(kTableIntegral) > 0;
  in.plotCount = static_cast<int>(ChildWindows().TabCaptions(kSlotPlot).size());
  in.plotActive = ActiveTag() == kSlotPlot;
  // Asked by slot rather than by the active tag, so the first curve's type is known even when
  // another window is in front.
  const ChildEditQueries q = QueriesOf(kSlotPlot);
  in.firstCurveType = q.plotType;
  in.has3DPoints = q.plotHas3DPoints;
  in.plotToolBarVisible = q.plotToolBarVisible;
  const PlotsMenuState s = PlotsMenuRules(in);
  // Runs through the whole registry but changes only actions that sit directly in the Plots menu.
  // Entries of a submenu are not matched, which is why the overlay entries are set further down.
  for (const CommandSpec& c : Commands().All())
    if (QAction* a = frame->Action(c.Id); a != nullptr && frame->Menu("&Plots")->actions().contains(a))
      a->setEnabled(Commands().IsEnabled(c.Id));
  if (QAction* t = frame->Action("ShowPlotToolBar")) t->setText(QString::fromStdString(s.showToolBarCaption));
  // Over a contour plot Overlay Plot opens a submenu: X-Y or contour.
  QAction* overlay = frame->Action("OverlayPlot");
  if (overlay == nullptr) return;
  if (s.overlaySubmenu) {
    // Built once and then kept for as long as the rules ask for it; later refreshes only set the
    // enabled flags of its entries.
    if (overlay->menu() == nullptr) {
      auto* sub = new QMenu(frame);
      QAction* xy = sub->addAction("Overlay X-Y plot");
      QObject::connect(xy, &QAction::triggered, frame, [] { Commands().Run("OverlayPlot"); });
      QAction* contour = sub->addAction("Overlay contour");
      QObject::connect(contour, &QAction::triggered, frame, [] { Commands().Run("OverlayContour"); });
      overlay->setMenu(sub);
    }
    for (QAction* a : overlay->menu()->actions()) a->setEnabled(s.overlay);
  } else if (QMenu* old = overlay->menu()) {
    // Without its submenu the item acts as a plain command again. It is detached first so that it
    // does not keep a pointer to the released menu.
    overlay->setMenu(nullptr);
    ReleaseLater(old);
  }
}

// Collects which windows, tables and tabs exist, lets BuildWindowsMenu decide on captions and
// entries, and applies the model item by item through SetSubmenu. It runs when the menu opens and
// also from RefreshMenuStates while the menu is shut.
void RefreshWindowsMenu(MainFrame* frame) {
  WindowsMenuInput in;
  in.solutionAvailable = Commands().IsEnabled("ShowSolution");
  in.solutionTabs = ChildWindows().TabCaptions(kSlotSolution);
  in.parametricExists = TableCount(kTableParametric) > 0;
  in.parametricTabs = TableNames(kTableParametric);
  in.lookupExists = TableCount(kTableLookup) > 0;
  in.lookupTabs = TableNames(kTableLookup);
  in.plotTabs = ChildWindows().TabCaptions(kSlotPlot);
  in.arraysExists = ChildWindows().Exists(kSlotArrays);
  in.integralExists = ChildWindows().Exists(kSlotIntegral);
  WindowsMenuModel m = BuildWindowsMenu(in);
  // A distributable program's document may withhold the table windows.
  m.parametric.enabled = m.parametric.enabled && DistributableAllows("ShowParametric");
  // The document can only withhold the window here: an item the model has disabled stays disabled.
  m.lookup.enabled = m.lookup.enabled && DistributableAllows("ShowLookup");
  QAction* solution = frame->Action("ShowSolution");
  if (solution != nullptr) {
    // As the command stands now: a change made outside the main window's
    // commands (a plot tab deleted) may have dropped the solution.
    solution->setEnabled(in.solutionAvailable);
    // A copy of the model's item whose enabled flag is replaced by the command's own, since
    // SetSubmenu would otherwise overwrite the line above.
    WindowsListItem item = m.solution;
    item.enabled = in.solutionAvailable;
    SetSubmenu(frame, solution, item, [](int tab) {
      // Entries count from 1 and tabs from 0, so entry 1 selects tab 0. The tab is chosen before
      // the window is shown, so it comes up on the right page.
      ChildWindows().SelectTab(kSlotSolution, tab - 1);
      ChildWindows().ShowChild(kSlotSolution);
      ChildWindows().BringToFront(kSlotSolution);
    });
  }
  SetSubmenu(frame, frame->Action("ShowParametric"), m.parametric,
             [](int tab) { ShowTableWindow(kTableParametric, tab); });
  SetSubmenu(frame, frame->Action("ShowLookup"), m.lookup, [](int tab) { ShowTableWindow(kTableLookup, tab); });
  SetSubmenu(frame, frame->Action("ShowPlotWindow"), m.plots, [](int tab) {
    // The tag 999 stands for the thumbnails entry and not for a plot tab.
    if (tab == 999) {
      Commands().Run("PlotThumbnails");
    } else {
      ShowPlotTab(tab);
    }
  });
  // The Diagram: its main window, then the child windows of its hot areas.
  if (QAction* diagram = frame->Action("ShowDiagram")) {
    std::vector<HotArea> areas;
    const DiagramModel& dm = TheDiagram();
    // A negative Form means that the hot area has no window. Testing it first also keeps the index
    // into HotAreaWindows from going below zero.
    for (const HotAreaRec& h : dm.HotAreaList)
      if (h.Form >= 0)
        areas.push_back({h.Name, dm.HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo, h.inWindowNo});
    WindowsListItem item;
    // The action's present state is passed through, because SetSubmenu sets the enabled flag from
    // the model.
    item.enabled = diagram->isEnabled();
    // Given again at each refresh: SetSubmenu puts this key back on the item when no entries are
    // listed, and an empty string would take it away.
    item.shortcut = "Ctrl+D";
    item.items = DiagramMenuItems(areas);
    SetSubmenu(frame, diagram, item, [](int windowNo) { ShowDiagramWindow(windowNo); });
  }
  if (QAction* w = frame->Action("ShowWarnings")) w->setEnabled(WarningsModel().Count() > 0);
}

// A child window's own key that a main-window action also carries would make
// Qt see an ambiguous shortcut and run neither: the child's copy goes.
static void DropDuplicateKeys(MainFrame* frame) {
  // The keys of the main window's actions are collected first, then each child form is compared
  // with them.
  QList<QKeySequence> owned;
  for (const CommandSpec& c : Commands().All())
    if (QAction* a = frame->Action(c.Id); a != nullptr && !a->shortcut().isEmpty()) owned.push_back(a->shortcut());
  // Slots count from 1 up to and including kWindowTableSize; empty ones are skipped.
  for (int slot = 1; slot <= kWindowTableSize; ++slot) {
    TGForm* form = frame->Children().Form(slot);
    if (form == nullptr) continue;
    // QWidget::actions returns a copy, so actions can be removed during the loop. They are
    // detached from the form but not deleted.
    for (QAction* a : form->actions())
      if (!a->shortcut().isEmpty() && owned.contains(a->shortcut())) form->removeAction(a);
  }
}

namespace {

// The highlight button's drawing with what a click does under its marker: a
// bar of the highlight colour (the colour goes on), or a white bar struck
// through in red (the highlight comes off).
QIcon HighlightButtonIcon(bool removes, uint32_t rgb) {
  const QIcon base = CommandIcon("Hilite");
  QIcon icon;
  for (const int size : {16, 24, 32, 48}) {
    // If the drawing cannot be loaded, the bar is painted on an empty transparent picture, and the
    // button still shows the colour.
    QPixmap pm = base.isNull() ? QPixmap(size, size) : base.pixmap(size, size);
    if (base.isNull()) pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar is given in fractions of the size so that it sits alike in all four pictures: at 24
    // pixels it starts near x 1.9, y 19.2 and is about 20 wide and 4 high.
    const QRectF bar(size * 0.08, size * 0.8, size * 0.84, size * 0.17);
    p.setPen(QPen(QColor(0x24, 0x40, 0x6e), std::max(1.0, size / 24.0)));
    // The colour is packed as red, green and blue from the high byte down: 0xFFFF00 gives 255,
    // 255, 0.
    p.setBrush(removes ? QColor(Qt::white) : QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    p.drawRect(bar);
    if (removes) {
      // The stroke grows with the picture but never falls below 1.5: 48 pixels give 4, while 16
      // would give 1.33 and get 1.5.
      p.setPen(QPen(QColor(0xd0, 0x20, 0x20), std::max(1.5, size / 12.0)));
      p.drawLine(QPointF(size * 0.1, size * 0.98), QPointF(size * 0.9, size * 0.45));
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// The highlight button shows what a click will do on the Equations
// window's selection; it is redrawn only when that changes.
void RefreshHighlightButton(MainFrame* frame) {
  QAction* a = frame->Action("Hilite");
  if (a == nullptr) return;
  auto* eq = dynamic_cast<TEquationForm*>(frame->Children().Form(kSlotEquations));
  // Removing is offered only while the Equations window is the active one, even if its selection
  // is highlighted.
  const bool removes = eq != nullptr && ActiveTag() == kSlotEquations && eq->SelectionHighlighted();
  const uint32_t rgb = eq != nullptr ? eq->Model().highlightRgb : 0xFFFF00u;
  // The state is either "remove" or the colour in hex. The colour is left out of the first because
  // the bar is then white, so a new colour needs no redrawing until the button changes back.
  const QString state = removes ? QStringLiteral("remove") : QString::number(rgb, 16);
  if (a->property("zorHighlightState").toString() == state) return;
  // Kept on the action itself, so a new frame's action starts without a state and gets its icon on
  // the first refresh.
  a->setProperty("zorHighlightState", state);
  a->setIcon(HighlightButtonIcon(removes, rgb));
}

}  // namespace

// Brings up to date what must be right even with the menus shut: keys, the macro caption, the
// shared states and the highlight button.
void RefreshMenuStates(MainFrame* frame) {
  DropDuplicateKeys(frame);
  // The macro item ends the recording while one goes on.
  if (QAction* a = frame->Action("MakeMacro"); a != nullptr) {
    const QString caption =
        QString::fromStdString(LoadMessage(Recorder().Recording() ? kMsgCloseMacro : kMsgOpenCreateMacro));
    if (a->text() != caption) a->setText(caption);
  }
  // Only the shared states are worked out here; the items of the Edit and Search menus take them
  // over when those menus open.
  ComputeEditState();
  ComputeSearchState();
  RefreshHighlightButton(frame);
  // Keep the submenus (and their shortcuts) current while the menu is shut.
  if (QMenu* w = frame->Menu("&Windows"); w != nullptr && !w->isVisible()) RefreshWindowsMenu(frame);
}

void RecordPrintSetup() {
  if (!Recorder().Recording()) return;
  QPrinter& p = SharedPrinter();
  // Makes sure that the recorded line names at least one copy.
  if (p.copyCount() < 1) p.setCopyCount(1);
  RecordMacroLine(PrintSetupMacroLine(p.printerName().toStdString(),
                                      p.pageLayout().orientation() == QPageLayout::Landscape, p.copyCount()));
}

// Adds the commands that need the screen or the main window. Handlers that use the frame hold it
// through a QPointer and test it, so running one after the window is gone does no harm to it.
void RegisterScreenMenuCommands(CommandRegistry& reg, MainFrame* frame) {
  QPointer<MainFrame> f(frame);
  reg.Add({"PrintSetup", "Print Setup", "", {}, [f] {
             // The gate comes before the dialog is made, so a refusal shows nothing and records
             // nothing.
             if (!PassCalculationGate()) return;
             QPageSetupDialog dialog(&SharedPrinter(), f);
             dialog.exec();
             RecordPrintSetup();
           }});
  // Shows the list as the last calculation left it.
  reg.Add({"ShowWarnings", "Warnings", "", [] { return WarningsModel().Count() > 0; }, [] { ShowWarningsWindow(); }});
  reg.Add({"Tile", "&Tile", "", {}, [f] {
             if (f) f->Area()->tileSubWindows();
           }});
  reg.Add({"Cascade", "&Cascade", "", {}, [f] {
             if (f) f->Area()->cascadeSubWindows();
           }});
  reg.Add({"Hilite", "Hilite text", "", [] { return ActiveTag() == kSlotEquations && CurrentEditMenu().copy.enabled; },
           [f] {
             // The window is tested again here, since the enabled rule relies on the edit state as
             // it was last computed.
             if (!f || ActiveTag() != kSlotEquations) return;
             if (auto* eq = dynamic_cast<TEquationForm*>(f->Children().Form(kSlotEquations))) eq->HighlightButton();
           }});
  // Tool buttons with rules of their own.
  reg.Add({"ToolParametric", "Parametric Table", "", {}, [] {
             // The button brings up the Parametric window when a table exists and otherwise starts
             // a new one.
             if (TableCount(kTableParametric) > 0) {
               ChildWindows().ShowChild(kSlotParametric);
               ChildWindows().BringToFront(kSlotParametric);
               RecordMacroLine("ShowWindow Parametric");
             } else {
               Commands().Run("NewParametricTable");
             }
           }});
  reg.Add({"ToolLookup", "Lookup Table", "", {}, [] {
             if (TableCount(kTableLookup) > 0) {
               ChildWindows().ShowChild(kSlotLookup);
               ChildWindows().BringToFront(kSlotLookup);
             } else {
               Commands().Run("NewLookupTable");
             }
           }});
  reg.Add({"ToolPlotWindow", "Plot Window", "", [] { return !ChildWindows().TabCaptions(kSlotPlot).empty(); }, [] {
             // Ctrl is tested before the active window, so Ctrl+click runs the thumbnails command
             // even over the Plot window. A plain click brings the window to the front, and
             // another click, once it is active, runs ShowPlotToolBar.
             if (ChildWindows().TabCaptions(kSlotPlot).empty()) return;
             if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
               Commands().Run("PlotThumbnails");
             } else if (ActiveTag() == kSlotPlot) {
               Commands().Run("ShowPlotToolBar");
             } else {
               ChildWindows().ShowChild(kSlotPlot);
               ChildWindows().BringToFront(kSlotPlot);
             }
           }});
  // F11: the Computational Flow window, with Ctrl held the Residuals window.
  reg.Add({"ShowResiduals", "Computational Flow", "F11",
           [] { return ChildWindows().Exists(kSlotCompFlow) || ChildWindows().Exists(kSlotResiduals); },
           [] { ResidualsClick(QGuiApplication::keyboardModifiers() & Qt::ControlModifier); }});
  // Does the same as ShowResiduals under an id of its own and without a key, so that F11 belongs
  // to one action only.
  reg.Add({"ToolResiduals", "Computational Flow Window", "",
           [] { return ChildWindows().Exists(kSlotCompFlow) || ChildWindows().Exists(kSlotResiduals); },
           [] { ResidualsClick(QGuiApplication::keyboardModifiers() & Qt::ControlModifier); }});
  reg.Add({"ToolMacroWindow", "Macro Window", "", {}, [] {
             // When the first command reports that it did not run, the button falls back on
             // MakeMacro.
             if (!Commands().Run("ShowMacroWindow")) Commands().Run("MakeMacro");
           }});
}

// Needs the frame's menus and actions to exist already, because those it cannot find are skipped
// without a message.
void AttachMainMenus(MainFrame* frame) {
  static EquationsEditCommands equations(frame);
  static SolutionEditCommands solution(frame);
  // The statics are built only on the first call, so a later frame has to be assigned. Their
  // addresses stay the same, which the pointers given to InstallChildCommands depend on.
  equations = EquationsEditCommands(frame);
  solution = SolutionEditCommands(frame);
  g_equations = &equations;
  g_solution = &solution;
  InstallChildCommands(kSlotEquations, &equations);
  InstallChildCommands(kSlotSolution, &solution);
  static TableEditCommands tables[4];
  const int tableSlots[4] = {kSlotParametric, kSlotLookup, kSlotArrays, kSlotIntegral};
  for (int i = 0; i < 4; ++i) {
    // Re-pointed at the present frame on each call, like the two adapters above; the slot decides
    // which table window each one serves.
    tables[i] = TableEditCommands(frame, tableSlots[i]);
    InstallChildCommands(tableSlots[i], &tables[i]);
  }
  const struct {
    const char* menu;
    std::function<void()> refresh;
  } menus[] = {
      {"&Edit", [frame] { RefreshEditMenu(frame); }},
      {"&Search", [frame] { RefreshSearchMenu(frame); }},
      {"&Tables", [frame] { RefreshTablesMenu(frame); }},
      {"&Plots", [frame] { RefreshPlotsMenu(frame); }},
      {"&Windows", [frame] { RefreshWindowsMenu(frame); }},
  };
  // The refresh runs just before the menu appears, so its items show the state of that moment. The
  // frame is the context, which ends the connections with it.
  for (const auto& m : menus)
    if (QMenu* menu = frame->Menu(m.menu)) QObject::connect(menu, &QMenu::aboutToShow, frame, m.refresh);
  for (const char* id : {"ShowResidualsCtrl", kCmdShowHideToolbars})
    if (QAction* hidden = frame->Action(id)) {
      hidden->setVisible(false);
      // A hidden item's own shortcut does not fire: the main window carries it.
      auto* key = new QShortcut(hidden->shortcut(), frame);
      const std::string command = id;
      QObject::connect(key, &QShortcut::activated, frame, [frame, command] {
        Commands().Run(command);
        frame->ScheduleUpdate();
      });
    }
  // New Plot Window is a submenu of the four kinds of plot.
  if (QAction* newPlot = frame->Action("NewPlotWindow"); newPlot != nullptr && frame->Menu("&Plots") != nullptr) {
    // The submenu shares the frame's own actions, so their enabled state and handlers are the same
    // wherever they appear.
    auto* sub = new QMenu(frame);
    for (const char* id : {"NewXYPlot", "NewBarPlot", "NewContourPlot", "NewPolarPlot"})
      if (QAction* a = frame->Action(id)) sub->addAction(a);
    auto* item = new QAction(newPlot->text(), frame);
    item->setMenu(sub);
    // The new item goes in front of the old one before that is removed, since the old action marks
    // the place. It is only taken off the menu, not deleted, and the tool bar still uses it.
    frame->Menu("&Plots")->insertAction(newPlot, item);
    frame->Menu("&Plots")->removeAction(newPlot);
  }
}

void BuildToolBar(MainFrame* frame, QToolBar* bar, int screenWidth) {
  // ZOR's own icon for the program and every window it opens (child windows
  // and dialogs take the application's icon).
  if (const QIcon icon = ProgramIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);
  // id ("" a divider), hint, letters, standard icon (-1 letters), gated.
  const struct {
    const char* id;
    const char* hint;
    // Drawn only when the command has no picture of its own and the icon number is negative.
    const char* letters;
    int icon;
    // Copied to the action as its zorGated property.
    bool gate;
  } buttons[] = {
      {"Open", "Open", "", QStyle::SP_DialogOpenButton, true},
      {"Save", "Save file", "", QStyle::SP_DialogSaveButton, true},
      {"FilePrint", "Print", "Pr", -1, true},
      {"", "", "", -1, false},
      {"EditCut", "Cut", "Cu", -1, true},
      {"EditCopy", "Copy", "Co", -1, true},
      {"EditPaste", "Paste", "Pa", -1, true},
      {"Hilite", "Hilite text", "Hi", -1, false},
      {"", "", "", -1, false},
      {"VariableInformation", "Variable Info", "VI", -1, true},
      {"FunctionInfo", "Function Info", "FI", -1, true},
      {"UnitSystem", "Unit System", "SI", -1, true},
      {"", "", "", -1, false},
      {"CheckFormat", "Check Equations", "Chk", -1, true},
      {"Solve", "Solve", "=", -1, true},
      {"SolveTable", "Solve Table", "ST", -1, true},
      {"MinMax", "Min/Max", "MM", -1, true},
      {"UpdateGuesses", "Update Guesses", "UG", -1, true},
      {"", "", "", -1, false},
      {"NewParametricTable", "New Parametric Table", "NT", -1, true},
      {"", "", "", -1, false},
      {"NewPlotWindow", "New Plot Window", "NP", -1, true},
      {"OverlayPlot", "Overlay Plot", "OP", -1, true},
      {"ShowPlotToolBar", "Show/Hide Tool Bar", "TB", -1, true},
      {"PropertyPlot", "Property Plot", "PP", -1, true},
      {"", "", "", -1, false},
      {"ShowEquations", "Equations Window", "Eq", -1, false},
      {"ShowFormatted", "Formatted Equations", "FE", -1, false},
      {"ShowSolution", "Solution Window", "So", -1, false},
      {"ToolResiduals", "Computational Flow Window", "CF", -1, false},
      {"", "", "", -1, false},
      {"ShowArrays", "Arrays Table", "Ar", -1, false},
      {"ToolParametric", "Parametric Table", "PT", -1, false},
      {"ShowIntegralTable", "Integral Table", "IT", -1, false},
      {"ShowPlotWindow", "Plot Window", "Pl", -1, false},
      {"ToolLookup", "Lookup Table", "LT", -1, false},
      {"ShowDiagram", "Diagram Window", "Dg", -1, true},
      {"ShowReport", "Report Window", "Rp", -1, false},
      {"ToolMacroWindow", "Macro Window", "Ma", -1, false},
      {"", "", "", -1, false},
      {"HelpIndex", "Help Index", "", QStyle::SP_DialogHelpButton, false},
      {"", "", "", -1, false},
      {"ShowCalculator", "Calculator", "Ca", -1, false},
      {"", "", "", -1, false},
      {"PlayMacro", "", "\xe2\x96\xb6", -1, false},
  };
  // A width of 0 or less counts as unknown and keeps all buttons. 640 is narrow, 700 is not.
  const bool narrow = screenWidth > 0 && screenWidth < 700;
  for (const auto& b : buttons) {
    const std::string id = b.id;
    if (id.empty()) {
      bar->addSeparator();
      continue;
    }
    // Skipped before EnsureAction, so leaving a button out does not touch its action.
    if (narrow && (id == "ShowPlotWindow" || id == "ShowIntegralTable" || id == "ShowArrays")) continue;
    // Tool bar and menus work on one action per id, so enabling, disabling or hiding it shows in
    // both places.
    QAction* a = frame->EnsureAction(id, b.hint);
    SetTextToolTip(a, QString::fromUtf8(b.hint));
    // The program's own drawing; the letters stand in only when its file is missing.
    const QIcon drawn = CommandIcon(id);
    a->setIcon(drawn.isNull() ? ButtonIcon(frame, b.letters, b.icon) : drawn);
    if (b.gate) a->setProperty("zorGated", true);
    if (id == "PlayMacro") a->setVisible(false);  // shown while the Macro window is
    bar->addAction(a);
  }
}

}  // namespace zor
