/*
 * Carries out the copy, cut, paste, sort, insert, alter and print commands of the table windows
 * and builds their context menus and dialogs. ShowTableContextMenu lets ChooseTableMenu pick a
 * menu, BuildTableMenu binds its items to handlers, and the editing handlers call AfterChange,
 * which refreshes the window if it still stands. Printing goes through LinePrinterTarget, both for
 * the Print dialog and for a printed selection. AttachTableCommands registers static printing and
 * file-repair objects, and DetachTableCommands withdraws them. Grid cells count from 1 here, while
 * Qt's model indexes count from 0.
 */
#include "tables/ui/table_commands_ui.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "app/commands.h"
#include "core/errors.h"
#include "core/formatted_names.h"
#include "core/paths.h"
#include "core/text_measure.h"
#include "core/options.h"
#include "core/ui/plain_text.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "tables/format_column.h"
#include "tables/table_print.h"
#include "tables/ui/table_form.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Splits 0xRRGGBB from the high byte down: 0x00FF80 gives red 0, green 255, blue 128.
QColor FromRGB(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Puts a rectangle of grid cells (1-based) into the view's selection.
void SelectCells(TTableForm* f, const TableGridRect& r) {
  QAbstractItemModel* m = f->Model();
  // An empty model must leave here too: std::clamp is undefined when its upper bound, here 0, lies
  // below its lower bound of 1.
  if (r.Empty() || m->rowCount() == 0 || m->columnCount() == 0) {
    f->Grid()->clearSelection();
    return;
  }
  // Clamping comes before the shift to 0-based indexes: with 4 columns, Left 0 and Right 9 become
  // 1 and 4, then model columns 0 and 3.
  const int l = std::clamp(r.Left, 1, m->columnCount()) - 1, rr = std::clamp(r.Right, 1, m->columnCount()) - 1;
  const int t = std::clamp(r.Top, 1, m->rowCount()) - 1, b = std::clamp(r.Bottom, 1, m->rowCount()) - 1;
  QItemSelectionModel* sm = f->Grid()->selectionModel();
  // NoUpdate moves only the current cell and leaves the selection to the next call, which replaces
  // it as a whole.
  sm->setCurrentIndex(m->index(t, l), QItemSelectionModel::NoUpdate);
  sm->select(QItemSelection(m->index(t, l), m->index(b, rr)), QItemSelectionModel::ClearAndSelect);
  f->Grid()->verticalHeader()->viewport()->update();
}

// The selection shrinks to its top-left cell.
void ShrinkSelection(TTableForm* f) {
  const TableGridRect s = GridSelectionOf(f);
  if (!s.Empty()) SelectCells(f, {s.Left, s.Top, s.Left, s.Top});
}

// Common end of the editing handlers. It does nothing once TableForm no longer returns this form
// for its kind or the form has no table, so a handler may call it after deleting the last column.
void AfterChange(TTableForm* f) {
  if (TableForm(f->Kind()) != f || f->Table() == nullptr) return;  // the window went with its last table
  f->Refresh();
  f->Grid()->viewport()->update();
  // The window keeps its size: the grid's scroll bars come and go with the
  // rows and columns the table has now. (Resizing it here would run the
  // whole-cell size rule, which fits a window larger than its table down to
  // the table: a paste or a sort then shrank the window.)
}

// The grid's current cell after a paste: the row the paste left it on.
void SetCurrentRowAfterPaste(TTableForm* f, const TablePasteResult& res, int col) {
  // AfterChange may have returned early without telling its caller, so the window check is
  // repeated here. A row below 1 means there is no row to go to; row 5 with column 2 becomes model
  // index (4, 1).
  if (res.currentRow < 1 || TableForm(f->Kind()) != f || f->Table() == nullptr) return;
  QAbstractItemModel* m = f->Grid()->model();
  if (m == nullptr || res.currentRow > m->rowCount() || col < 1 || col > m->columnCount()) return;
  f->Grid()->setCurrentIndex(m->index(res.currentRow - 1, col - 1));
}

QIcon Swatch(int colorNo) {
  QPixmap p(28, 14);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(Qt::black);
  g.setBrush(FromRGB(TableBackColor(colorNo)));
  // A pen of width 1 paints one pixel beyond the given width and height, so 27 by 13 fills the
  // pixmap of 28 by 14.
  g.drawRect(0, 0, 27, 13);
  return QIcon(p);
}

// ---- Menu handlers ----

void InsertRowsAt(TTableForm* f, bool insert) {
  // Inserting and deleting share this path, told apart by the flag put into the request. An empty
  // selection or a refused commit of pending input ends it before anything is requested.
  const TableGridRect s = GridSelectionOf(f);
  if (s.Empty() || !f->CommitPending()) return;
  f->StoreState();
  // The + 1 counts the header row, as gridRows does in ShowTableContextMenu: 10 data rows are
  // passed as 11.
  const InsertRowsRequest r = MakeInsertRowsRequest(f->Kind(), s, f->Model()->rowCount() + 1, insert);
  // Without a dialog to run, the request is applied at once with the values it was made with.
  if (InsertRowsDialogs().Available()) {
    InsertRowsDialogs().Run(r);
  } else {
    ApplyInsertRowsRequest(r, s);
  }
  AfterChange(f);
}

// Column and selection reach the command through a shared target instead of parameters. It is set
// just before the command runs and reset afterwards, so a later start from elsewhere does not find
// them.
void RunAlterValues(TTableForm* f, int col) {
  if (!f->CommitPending()) return;
  f->StoreState();
  MakeUndo(f->Kind());
  // The selection has to be recorded before the next line clears it.
  MenuAlterValuesTarget() = {f->Kind(), col, GridSelectionOf(f)};
  f->Grid()->clearSelection();
  Commands().Run("AlterValues");
  MenuAlterValuesTarget() = {};
  AfterChange(f);
}

// The new column follows the one numbered after. For a selection of columns 3 to 5 the menu passes
// 2 for the left side and 5 for the right; kinds other than lookup and parametric insert nothing.
void InsertColumnAt(TTableForm* f, int after) {
  if (!f->CommitPending()) return;
  f->StoreState();
  if (f->Kind() == kTableLookup) {
    InsertLookupColumnAt(after);
  } else if (f->Kind() == kTableParametric) {
    // The column travels in AddAfterColumn while the command runs. Its resting value is -1, so a
    // negative number is raised to 0 to stay distinct from it.
    AddAfterColumn() = std::max(after, 0);
    Commands().Run("InsertDeleteVars");
    AddAfterColumn() = -1;
  }
  AfterChange(f);
}

void OpenSort(TTableForm* f, int col) {
  if (!f->CommitPending()) return;
  f->StoreState();
  TSortForm dlg(f);
  // Open prepares the dialog's model and may refuse, in which case no dialog appears. Activate
  // then copies the model into the widgets. OK has already applied the sort by the time exec
  // returns, so only the refresh is left to do.
  if (!dlg.Model().Open(f->Kind(), col)) return;
  dlg.Activate();
  if (dlg.exec() == QDialog::Accepted) AfterChange(f);
}

// ---- Printing through the line printer ----

// The typesetting rule's widths from the job's print fonts.
class PrintMeasure : public TextMeasure {
 public:
  explicit PrintMeasure(QtPrintSurface& s) : s_(s) {}
  // Maps the typesetter's font codes to print font numbers; an unknown code counts as the normal
  // font. Typeset draws with the same mapping, which keeps measured and drawn widths in step.
  static int FontNo(int code) {
    switch (code) {
      case kFontBold: return kPrintFontBold;
      case kFontItalic: return kPrintFontItalic;
      case kFontSmall: return kPrintFontSmall;
      case kFontSymbol: return kPrintFontSymbol;
      case kFontSmallSymbol: return kPrintFontSmallSymbol;
      default: return kPrintFontNormal;
    }
  }
  int TextWidth(int font, std::string_view text) const override {
    return s_.TextWidth(FontNo(font), std::string(text));
  }
  int TextHeight() const override { return s_.Metrics(kPrintFontNormal).height; }
  // Held at 1 or more, even if the metrics report an average width of zero.
  int CharWidth() const override { return std::max(s_.Metrics(kPrintFontNormal).averageCharWidth, 1); }

 private:
  QtPrintSurface& s_;
};

// Lets the table printing code draw on a LinePrinter, which is only referenced and must outlive
// the target. When QtSurfaceOf gives no Qt surface, qt_ is null: text then goes through the
// printer's own call without colour or underline, and lines and fills are left out.
class LinePrinterTarget : public TablePrintTarget {
 public:
  explicit LinePrinterTarget(LinePrinter& lp) : lp_(lp), qt_(QtSurfaceOf(lp)) {}
  int CharWidth() const override { return lp_.CharWidth(); }
  int LineHeight() const override { return lp_.LineHeight(); }
  int LeftMargin() const override { return lp_.LeftMargin(); }
  int RightMargin() const override { return lp_.RightMargin(); }
  int PageWidth() const override { return lp_.PageWidth(); }
  // At 600 dots per inch a pen is 4 wide; below 150 the division gives 0, which is raised to 1.
  int PenWidth() const override { return std::max(lp_.PrintPPI() / 150, 1); }
  int TextWidth(int style, const std::string& s) const override { return lp_.TextWidth(Font(style), s); }
  int LineNo() const override { return lp_.LineNo(); }
  void Advance(int n) override { lp_.AdvancePrintLines(n); }
  // The printer breaks the page when the line passes LinesPerPage() - 3.
  int LinesLeftOnPage() const override { return lp_.LinesPerPage() - 3 - lp_.LineNo(); }
  bool PageShown() const override { return lp_.PageInRange(); }
  bool Aborted() const override { return lp_.Stopped(); }
  void Text(int style, int x, int w, Align a, uint32_t rgb, bool underline, const std::string& s) override {
    const int tw = TextWidth(style, s);
    // For x 100, w 80 and a text 30 wide, the start is 100, 125 or 150 for left, centred or right.
    // A text wider than w is not cut: centred it runs out on both sides, right-aligned it runs out
    // to the left.
    const int left = a == Align::Left ? x : a == Align::Center ? x + (w - tw) / 2 : x + w - tw;
    const int y = lp_.Y();
    if (qt_ == nullptr) {
      lp_.DrawText(Font(style), left, y, s);
      return;
    }
    QPainter& p = qt_->Painter();
    p.save();
    QFont f = qt_->Font(Font(style));
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(qt_->Color() ? FromRGB(rgb) : QColor(Qt::black));
    // The y given to drawText is the baseline, while lp_.Y() is used as the top of the line, hence
    // the added ascent. It is measured for the print device, whose resolution differs from the
    // screen's.
    p.drawText(left, y + QFontMetrics(f, qt_->Device()).ascent(), Q(s));
    p.restore();
  }
  void Typeset(int x, int w, uint32_t rgb, const std::string& text, bool units) override {
    if (qt_ == nullptr) {
      TablePrintTarget::Typeset(x, w, rgb, text, units);
      return;
    }
    const PrintMeasure m(*qt_);
    // Layout distances are scaled against 96 dots per inch: a job at 600 gives 6.25.
    const double scale = lp_.PrintPPI() / 96.0;
    TypesetText t;
    if (units) {
      t = TypesetUnits(text, m, scale);
    } else {
      NameLayoutParams np;
      np.lineHeight = lp_.LineHeight();
      np.scale = scale;
      t = TypesetName(text, m, np);
    }
    // Centred, but a name or unit wider than the column starts at its left edge instead of running
    // out on both sides as in Text.
    const int left = x + std::max((w - t.width) / 2, 0);
    QPainter& p = qt_->Painter();
    p.save();
    p.setPen(qt_->Color() ? FromRGB(rgb) : QColor(Qt::black));
    for (const TypesetPiece& piece : t.pieces) {
      // Each piece brings its own font and its offset from the common start. Adding that font's
      // ascent makes dy an offset of the piece's top edge, not of its baseline.
      const QFont& f = qt_->Font(PrintMeasure::FontNo(piece.font));
      p.setFont(f);
      p.drawText(left + piece.dx, lp_.Y() + piece.dy + QFontMetrics(f, qt_->Device()).ascent(), Q(piece.text));
    }
    p.restore();
  }
  void HLine(int x1, int x2, int y, int width) override { Line(x1, y, x2, y, width); }
  void VLine(int x, int y1, int y2, int width) override { Line(x, y1, x, y2, width); }
  void Fill(int x1, int y1, int x2, int y2, uint32_t rgb) override {
    // Without colour the background is left out altogether, not replaced by a grey.
    if (qt_ == nullptr || !qt_->Color()) return;
    // A QRect made from two points includes both of them, so a fill from 10 to 19 covers 10
    // pixels.
    qt_->Painter().fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), FromRGB(rgb));
  }

 private:
  static int Font(int style) {
    return style == kPrintStyleBold ? kPrintFontBold : style == kPrintStyleItalic ? kPrintFontItalic : kPrintFontNormal;
  }
  void Line(int x1, int y1, int x2, int y2, int width) {
    if (qt_ == nullptr) return;
    QPainter& p = qt_->Painter();
    // The painter is shared with the rest of the job; save and restore keep this pen from leaking
    // into later drawing.
    p.save();
    p.setPen(QPen(Qt::black, width));
    p.drawLine(x1, y1, x2, y2);
    p.restore();
  }
  LinePrinter& lp_;
  QtPrintSurface* qt_;
};

// A table window in the Print dialog: one item per table, marked by the
// tables' PrintSelected.
class TablePrinting : public PrintableWindow {
 public:
  explicit TablePrinting(int kind) : kind_(kind) {}
  bool Exists() const override { return TableCount(kind_) > 0; }
  bool Visible() const override { return TableForm(kind_) != nullptr && TableForm(kind_)->ShownByProgram(); }
  int ItemCount() const override { return TableCount(kind_); }
  // Items count from 0 and table IDs from 1, so item 0 is table 1. An item without a table gives
  // an empty caption and counts as unmarked.
  std::string ItemCaption(int i) const override {
    const TableRec* t = TableByID(kind_, i + 1);
    return t != nullptr ? t->Name : std::string();
  }
  bool ItemMarked(int i) const override {
    const TableRec* t = TableByID(kind_, i + 1);
    return t != nullptr && t->PrintSelected;
  }
  void SetItemMarked(int i, bool on) override {
    if (TableRec* t = TableByID(kind_, i + 1)) t->PrintSelected = on;
  }
  int CurrentItem() const override { return CurrentTableID(kind_) - 1; }
  void SetCurrentItem(int i) override {
    if (TTableForm* f = TableForm(kind_)) f->SelectTab(i);
  }
  // A negative item stands for the current table. The state of an open window is stored before its
  // table is printed; a kind without a window is printed just the same.
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    if (TTableForm* f = TableForm(kind_)) f->StoreState();
    PrintTableOnJob(lp, kind_, item < 0 ? CurrentTableID(kind_) : item + 1);
  }

 private:
  int kind_;
};
// Indexed by table kind, so the kind constants have to be 1 to 4 in this order; slot 0 only fills
// the gap and is not registered. The objects are static because AttachTableCommands hands out
// their addresses.
TablePrinting g_printing[5] = {TablePrinting(0), TablePrinting(kTableParametric), TablePrinting(kTableLookup),
                               TablePrinting(kTableArrays), TablePrinting(kTableIntegral)};

// The file-read problem dialog as the lookup reader's repair question.
class QtFileRepairDialog : public FileRepairDialog {
 public:
  // Runs modally, over the active window if there is one. Cancel returns a default-constructed
  // answer.
  FileRepairAnswer Ask(const std::string& fileName, const DelimitedReadSettings& current) override {
    TFileErrDlg dlg(QApplication::activeWindow());
    dlg.Activate(fileName, current);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.Answer();
  }
};
QtFileRepairDialog g_repair;

}  // namespace

// ---- Entry points ----

void AttachTableCommands() {
  RegisterPrintableWindow(kPrintParametric, &g_printing[kTableParametric]);
  RegisterPrintableWindow(kPrintLookup, &g_printing[kTableLookup]);
  RegisterPrintableWindow(kPrintArrays, &g_printing[kTableArrays]);
  RegisterPrintableWindow(kPrintIntegral, &g_printing[kTableIntegral]);
  InstallFileRepairDialog(&g_repair);
}

void DetachTableCommands() {
  // Null replaces the addresses given out by AttachTableCommands, one window number at a time.
  for (int w : {kPrintParametric, kPrintLookup, kPrintArrays, kPrintIntegral}) RegisterPrintableWindow(w, nullptr);
  InstallFileRepairDialog(nullptr);
}

// A left edge below 1 means nothing is selected and gives a default rectangle, which
// ShrinkSelection and InsertRowsAt test with Empty(). The right and bottom of a QRect are the last
// cells inside it, so a selection of columns 2 to 4 stays 2 and 4.
TableGridRect GridSelectionOf(const TTableForm* form) {
  const QRect r = form->SelectionRect();
  if (r.left() < 1) return {};
  return {r.left(), r.top(), r.right(), r.bottom()};
}

// Pending input is committed first, and a refused commit cancels the copy. Afterwards the
// selection shrinks to its first cell, and a repaint is enough in place of the full refresh of
// AfterChange.
void TableCopy(TTableForm* f, bool withHeaders, bool eFormat) {
  if (f == nullptr || !f->CommitPending()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CopyTableSelection(f->Kind(), GridSelectionOf(f), withHeaders, eFormat);
  QApplication::restoreOverrideCursor();
  ShrinkSelection(f);
  f->Grid()->viewport()->update();
}

void TableCut(TTableForm* f) {
  if (f == nullptr || !f->CommitPending()) return;
  CutTableSelection(f->Kind(), GridSelectionOf(f));
  f->Grid()->clearSelection();
  AfterChange(f);
}

void TablePaste(TTableForm* f) {
  if (f == nullptr || (f->Kind() != kTableParametric && f->Kind() != kTableLookup) || !f->CommitPending()) return;
  f->StoreState();
  // Pasting starts at the current cell, not at the corner of the selection, or at row 1, column 1
  // if there is none. The column is kept because it is needed again to place the current cell
  // afterwards.
  const QModelIndex cur = f->Grid()->currentIndex();
  const int row = cur.isValid() ? cur.row() + 1 : 1, col = cur.isValid() ? cur.column() + 1 : 1;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TablePasteResult res = PasteTableText(f->Kind(), Clipboard().GetText(), row, col);
  QApplication::restoreOverrideCursor();
  AfterChange(f);
  // Has to follow AfterChange: the row is checked against the grid's row count, which must already
  // include rows the paste added.
  SetCurrentRowAfterPaste(f, res, col);
}

void OpenPasteSpecial(TTableForm* f) {
  if (f == nullptr || f->Kind() != kTableLookup || !f->CommitPending()) return;
  f->StoreState();
  TLookupTablePaste dlg(f);
  if (dlg.exec() != QDialog::Accepted) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Model() builds a new model from the widgets on each call; this copy serves both for applying
  // the paste and for StartColumn below.
  const PasteSpecialModel model = dlg.Model();
  const TablePasteResult res = model.Apply();
  QApplication::restoreOverrideCursor();
  AfterChange(f);
  SetCurrentRowAfterPaste(f, res, std::max(model.StartColumn, 1));
}

// Prints the selection as a job of its own. The result is false when there is no table or the job
// does not start, which the Print Selection item turns into an alert.
bool PrintTableSelection(TTableForm* f, PrintSurface& surface) {
  if (f == nullptr || f->Table() == nullptr) return false;
  f->StoreState();
  const TableGridRect sel = GridSelectionOf(f);
  LinePrinter lp(surface);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) return false;
  lp.AdvancePrintLines(1);
  PrintTableOnJob(lp, f->Kind(), CurrentTableID(f->Kind()), &sel);
  lp.EndPrintJob();
  return true;
}

// Shared by the Print dialog and PrintTableSelection; the first passes no rectangle, the second
// the selected one. The job must already be open, as nothing here begins or ends it.
void PrintTableOnJob(LinePrinter& lp, int kind, int id, const TableGridRect* selection) {
  LinePrinterTarget target(lp);
  PrintTableBands(target, kind, id, selection);
}

// Builds the menu named in the state and returns null for None; without a parent the caller owns
// it. The handlers copy the form pointer, column and selection by value, so they act on what was
// selected when the menu was built and do not depend on the state object living on.
QMenu* BuildTableMenu(TTableForm* f, const TableMenuState& m, QWidget* parent) {
  if (m.menu == TableMenuKind::None) return nullptr;
  auto* menu = new QMenu(parent);
  auto add = [&](QMenu* into, const char* name, const QString& caption, std::function<void()> fn,
                 const QKeySequence& keys = {}) {
    QAction* a = into->addAction(caption);
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    // With the form as context object, Qt drops the connection when the window is destroyed, so an
    // item cannot run for a form that is gone.
    QObject::connect(a, &QAction::triggered, f, [fn] { fn(); });
    return a;
  };
  const int kind = f->Kind();
  const int col = m.changeColumn;
  if (m.menu == TableMenuKind::Cell) {
    menu->setObjectName("PopupMenu1");
    add(menu, "Cut1", "Cut", [f] { TableCut(f); }, QKeySequence("Ctrl+X"))->setEnabled(m.cutPaste);
    add(menu, "Copy1", "Copy", [f] { TableCopy(f, false, false); }, QKeySequence("Ctrl+C"));
    add(menu, "CopyValues1", "Copy (E-format)", [f] { TableCopy(f, false, true); });
    add(menu, "CopywHeaders", "Copy with Headers", [f] { TableCopy(f, true, false); }, QKeySequence("Ctrl+H"))
        ->setData(100);
    add(menu, "Paste1", "Paste", [f] { TablePaste(f); }, QKeySequence("Ctrl+V"))->setEnabled(m.cutPaste);
    menu->addSeparator();
    add(menu, "AlterValues1", "Alter Values", [f, col] { RunAlterValues(f, col); })->setEnabled(m.alterValues && Commands().IsEnabled("AlterValues"));
    menu->addSeparator();
    add(menu, "PrintSelection1", "Print Selection", [f] {
      // Declared ahead of the surface, the job file object is destroyed after it and so spans the
      // whole print. A cancelled job ends quietly; only one that fails to print shows the alert.
      const PrinterJobFile file(SharedPrinter());
      if (file.Cancelled()) return;
      QtPrinterSurface surface(SharedPrinter());
      if (!PrintTableSelection(f, surface)) Alert(LoadMessage(kMsgPrinterException), kAlertError, true);
    });
  } else if (m.menu == TableMenuKind::Row) {
    menu->setObjectName("PopupMenu2");
    const TableGridRect sel = m.selection;
    add(menu, "SetBorder1", Q(m.borderCaption), [f, sel] {
      // The table is looked up when the item runs, not when the menu is built, and the border is
      // left alone if there is none by then.
      if (TableRec* t = f->Table()) ToggleRowBorder(*t, sel.Top, sel.Bottom);
      ShrinkSelection(f);
      AfterChange(f);
    });
    QMenu* colors = menu->addMenu("Background Color");
    colors->setObjectName("BackgroundColor1");
    static const char* const names[] = {"White", "Aqua", "Gray", "Yellow", "Teal", "Fuchsia", "", "Lime"};
    // Tags run from -1, shown as None without a swatch, to 7. The same number is passed to
    // SetRowsColor and to Swatch, so the picture shows the colour the rows will get.
    for (int tag = -1; tag <= 7; ++tag) {
      // Items 4 to 6 have no caption: the swatch alone tells the colour.
      const QString caption = tag < 0 ? "None" : (tag >= 4 && tag <= 6 ? QString() : QString(names[tag]));
      const std::string name = "Color" + std::to_string(tag);
      QAction* a = add(colors, name.c_str(), caption, [f, sel, tag] {
        if (TableRec* t = f->Table()) SetRowsColor(*t, sel.Top, sel.Bottom, tag);
        ShrinkSelection(f);
        AfterChange(f);
      });
      a->setData(tag);
      if (tag >= 0) a->setIcon(Swatch(tag));
    }
    menu->addSeparator();
    add(menu, "InsertRowAbove1", Q(m.insertCaption), [f] { InsertRowsAt(f, true); })->setEnabled(m.rowsEnabled);
    add(menu, "DeleteRows1", Q(m.deleteCaption), [f] { InsertRowsAt(f, false); })->setEnabled(m.rowsEnabled);
    add(menu, "ClearRows1", Q(m.clearCaption), [f, sel] {
      // Unlike the border and colour items, this one clears cells, so pending input is committed
      // first and a refusal stops it.
      if (!f->CommitPending()) return;
      ClearTableRows(f->Kind(), sel.Top, sel.Bottom);
      f->Grid()->clearSelection();
      AfterChange(f);
    })->setEnabled(m.rowsEnabled);
    add(menu, "ShowSum", Q(m.showSumCaption), [f] {
      if (!f->CommitPending()) return;
      f->StoreState();
      ToggleShowSum();
      AfterChange(f);
    })->setEnabled(m.showSumEnabled);
  } else {
    menu->setObjectName("PopupMenu3");
    add(menu, "AlterValues2", "Alter Values", [f, col] { RunAlterValues(f, col); })->setEnabled(m.alterValues && Commands().IsEnabled("AlterValues"));
    add(menu, "Properties2", "Properties", [f, col] { f->OpenColumnProperties(col); })
        ->setEnabled(ColumnFormatDialogs().Available());
    add(menu, "Sort1", "Sort", [f, col] { OpenSort(f, col); });
    menu->addSeparator();
    const TableGridRect sel = m.selection;
    // Lookup tables insert their column directly, so the item stays enabled for them. Other kinds
    // depend on the InsertDeleteVars command, which InsertColumnAt runs for parametric tables.
    add(menu, "InsertColumntotheLeft1", "Insert Column to the Left", [f, sel] { InsertColumnAt(f, sel.Left - 1); })
        ->setEnabled(kind == kTableLookup || Commands().IsEnabled("InsertDeleteVars"));
    add(menu, "InsertColumn1", "Insert Column to the Right", [f, sel] { InsertColumnAt(f, sel.Right); })
        ->setEnabled(kind == kTableLookup || Commands().IsEnabled("InsertDeleteVars"));
    add(menu, "Deletecolumn1", "Delete column", [f, sel, col] {
      if (!f->CommitPending()) return;
      f->StoreState();
      DeleteTableColumns(f->Kind(), sel, col);
      AfterChange(f);
    });
  }
  return menu;
}

void ShowTableContextMenu(TTableForm* f, int col, int row, const QPoint& globalPos) {
  TableRec* t = f->Table();
  if (t == nullptr) return;
  if (f->Frame() != nullptr) f->Frame()->raise();
  // Row 0 is the header, so the grid has one row more than the model.
  const int gridRows = f->Model()->rowCount() + 1;
  const TableMenuState m =
      ChooseTableMenu(f->Kind(), *t, col, row, GridSelectionOf(f), gridRows, f->Grid()->Editing());
  if (m.menu == TableMenuKind::None) {
    // No menu applies here, yet a click on a column header still selects the cells ChooseTableMenu
    // returned.
    if (row == 0 && col > 0) SelectCells(f, m.selection);
    return;
  }
  // Selecting anew would move the current cell to the corner of the rectangle, so a selection that
  // already matches is left alone.
  if (!(m.selection == GridSelectionOf(f))) SelectCells(f, m.selection);
  // Not a child of the window: an item may take the window away (the last
  // column or every cell of its only table deleted).
  std::unique_ptr<QMenu> menu(BuildTableMenu(f, m, nullptr));
  // exec returns after the chosen item has run. The form must not be used past this point, as that
  // item may have taken the window away.
  if (menu) menu->exec(globalPos);
}

// ---- Sort dialog ----

TSortForm::TSortForm(QWidget* parent) : TDlgForm(parent) {
  setObjectName("SortForm");
  setWindowTitle("Sort");
  // Customizing the window with only the title hint leaves out the close button, so the dialog is
  // left by OK, Cancel or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Radio buttons exclude each other among the children of one parent; the two group boxes
  // therefore keep order and scope independent.
  auto* order = new QGroupBox("Order", this);
  Ascending = new QRadioButton("Ascending", order);
  Descending = new QRadioButton("Descending", order);
  auto* ol = new QVBoxLayout(order);
  ol->addWidget(Ascending);
  ol->addWidget(Descending);
  auto* apply = new QGroupBox("Apply to", this);
  thisColumn = new QRadioButton("This column ", apply);
  AllColumns = new QRadioButton("All Columns", apply);
  AllColumns->setChecked(true);
  auto* al = new QVBoxLayout(apply);
  al->addWidget(thisColumn);
  al->addWidget(AllColumns);
  auto* range = new QGroupBox("Row Range", this);
  TopSpin = new QSpinBox(range);
  BotSpin = new QSpinBox(range);
  TopSpin->setObjectName("TopSpin");
  BotSpin->setObjectName("BotSpin");
  for (QSpinBox* s : {TopSpin, BotSpin}) s->setRange(1, 999999);
  auto* rl = new QGridLayout(range);
  rl->addWidget(new TextLabel("from:", range), 0, 0);
  rl->addWidget(TopSpin, 0, 1);
  rl->addWidget(new TextLabel("to:", range), 1, 0);
  rl->addWidget(BotSpin, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
  // Accept, which reads the fields and sorts, has to run before QDialog's accept, which ends exec
  // in OpenSort.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Accept();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* top = new QHBoxLayout;
  top->addWidget(order);
  top->addWidget(apply);
  top->addWidget(range);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addWidget(buttons);
}

void TSortForm::Activate() {
  setWindowTitle(Q(model_.ColumnName));
  TopSpin->setValue(model_.Top);
  // The spin boxes start at 1, so a range whose Bottom is 0 is shown ending at 1.
  BotSpin->setValue(std::max(model_.Bottom, 1));
  // Both buttons of a pair are set because Qt ignores unchecking the checked button of an
  // exclusive group; it goes off only when its partner is checked.
  Ascending->setChecked(model_.Ascending);
  Descending->setChecked(!model_.Ascending);
  AllColumns->setChecked(model_.AllColumns);
  thisColumn->setChecked(!model_.AllColumns);
}

// Works on the model that OpenSort opened, so kind and column are still those of that call; only
// the four fields shown in the dialog are replaced before the sort.
void TSortForm::Accept() {
  model_.Top = TopSpin->value();
  model_.Bottom = BotSpin->value();
  model_.Ascending = Ascending->isChecked();
  model_.AllColumns = AllColumns->isChecked();
  model_.Apply();
}

// ---- Paste Special ----

TLookupTablePaste::TLookupTablePaste(QWidget* parent) : TDlgForm(parent) {
  setObjectName("LookupTablePaste");
  setWindowTitle("Paste Special into Lookup Table");
  HelpContext = 451;
  // RowEdit holds a column number, the one in which the paste starts, and cannot go below 1.
  RowEdit = new QSpinBox(this);
  RowEdit->setObjectName("RowEdit");
  RowEdit->setRange(1, 99999999);
  RowEdit->setValue(1);
  auto* start = new QHBoxLayout;
  start->addWidget(new TextLabel("Start paste in column ", this));
  start->addWidget(RowEdit);
  start->addStretch();
  auto* group = new QGroupBox("Options", this);
  group->setObjectName("OptionsRG");
  auto* gl = new QVBoxLayout(group);
  // The position of an item is the Option value that Model() returns, so reordering the captions
  // would change what each one does.
  const char* const items[] = {"Paste data starting in row 1", "Paste column names and data",
                               "Paste column names, units, and data"};
  for (int i = 0; i < 3; ++i) {
    Options[i] = new QRadioButton(items[i], group);
    Options[i]->setObjectName(QString("Option%1").arg(i));
    gl->addWidget(Options[i]);
  }
  Options[0]->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* box = new QVBoxLayout(this);
  box->addLayout(start);
  box->addWidget(group);
  box->addWidget(buttons);
}

PasteSpecialModel TLookupTablePaste::Model() const {
  PasteSpecialModel m;
  m.StartColumn = RowEdit->value();
  // The first button is checked from the start and the three exclude each other, so exactly one
  // index is stored.
  for (int i = 0; i < 3; ++i)
    if (Options[i]->isChecked()) m.Option = i;
  return m;
}

// ---- File-read problem dialog ----

TFileErrDlg::TFileErrDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("FileErrDlg");
  setWindowTitle("Correct Problem with Lookup File ");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* msg = new TextLabel("A non-numeric character was encountered while attempting to read file: ", this);
  FileL = new TextLabel(this);
  FileL->setObjectName("FileL");
  auto* label1 = new TextLabel("The contents of the file are shown below", this);
  Label3 = new TextLabel("Click within text to locate line and column", this);
  Label3->setObjectName("Label3");
  Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  REdit = new QPlainTextEdit(this);
  REdit->setObjectName("REdit");
  // setReadOnly resets the interaction flags, so it has to come before the call below that also
  // allows selection by keyboard.
  REdit->setReadOnly(true);
  REdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  REdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  REdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  REdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Without tracking, the viewport would report mouse moves only while a button is held down.
  REdit->viewport()->setMouseTracking(true);
  REdit->viewport()->installEventFilter(this);
  QFont mono("DejaVu Sans Mono");
  mono.setPixelSize(12);
  REdit->setFont(mono);
  SkipRowsCB = new QCheckBox("Skip the first ", this);
  SkipRowsCB->setObjectName("SkipRowsCB");
  SpinRows = new QSpinBox(this);
  SpinRows->setObjectName("SpinRows");
  // The range begins at -1 so that a step below 0 reaches the handler connected below, which puts
  // 0 back.
  SpinRows->setRange(-1, 1 << 30);
  DelimBox = new QComboBox(this);
  DelimBox->setObjectName("DelimBox");
  // The positions are the values of DelimIndex: Activate sets the current index from it and Answer
  // reads it back.
  DelimBox->addItems({"Space", "Tab", "Comma (,)", "Semicolon (;)", "Any above"});
  StringCB = new QCheckBox("Convert columns with non-numeric characters to string inputs", this);
  StringCB->setObjectName("StringCB");
  ReadHeadersCB = new QCheckBox("Read column headers", this);
  ReadHeadersCB->setObjectName("ReadHeadersCB");
  ReadUnitsCB = new QCheckBox("Read units", this);
  ReadUnitsCB->setObjectName("ReadUnitsCB");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Changing the count ticks the Skip box by itself, except while Activate fills the fields. At -1
  // the inner setValue(0) calls this handler again, and that second call ticks the box.
  connect(SpinRows, &QSpinBox::valueChanged, this, [this](int v) {
    if (loading_) return;
    if (v < 0) {
      SpinRows->setValue(0);
      return;
    }
    SkipRowsCB->setChecked(true);
  });
  DelimBox->installEventFilter(this);

  auto* box = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(msg);
  head->addWidget(FileL, 1);
  box->addLayout(head);
  auto* labels = new QHBoxLayout;
  labels->addWidget(label1);
  labels->addWidget(Label3, 1);
  box->addLayout(labels);
  box->addWidget(REdit, 1);
  auto* skip = new QHBoxLayout;
  skip->addWidget(SkipRowsCB);
  skip->addWidget(SpinRows);
  skip->addWidget(new TextLabel("rows", this));
  skip->addStretch();
  box->addLayout(skip);
  auto* delim = new QHBoxLayout;
  delim->addWidget(new TextLabel("The character that separates each column is:", this));
  delim->addWidget(DelimBox);
  delim->addStretch();
  box->addLayout(delim);
  box->addWidget(StringCB);
  box->addWidget(ReadHeadersCB);
  box->addWidget(ReadUnitsCB);
  box->addWidget(buttons);
  resize(620, 480);
}

void TFileErrDlg::Activate(const std::string& fileName, const DelimitedReadSettings& current) {
  // Keeps the reset of SpinRows from ticking the Skip box again: going from 5 back to 0 emits a
  // change after the box was cleared.
  loading_ = true;
  model_.Open(fileName, current);
  setWindowTitle("Correct Problem with Lookup File " + Q(fileName));
  FileL->setText(Q(fileName));
  QFile file(Q(fileName));
  // Stays empty if the file is not a regular one or does not open; the dialog is filled in all the
  // same.
  QString text;
  // Only a bounded part of a huge file is shown, and only of a regular file
  // (opening a pipe would wait).
  if (IsRegularFile(fileName) && file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.read(4 << 20));
  REdit->setPlainText(text);
  QTextCursor c = REdit->textCursor();
  c.movePosition(QTextCursor::Start);
  REdit->setTextCursor(c);
  SkipRowsCB->setChecked(false);
  SpinRows->setValue(0);
  DelimBox->setCurrentIndex(model_.DelimIndex);
  StringCB->setChecked(false);
  ReadHeadersCB->setChecked(false);
  ReadUnitsCB->setChecked(false);
  loading_ = false;
}

// Fills a copy of the model, so what Activate opened is kept and the dialog itself is not changed
// by asking. The row count is held at 0 or more because the spin box's range includes -1.
FileRepairAnswer TFileErrDlg::Answer() const {
  FileRepairModel m = model_;
  m.SkipChecked = SkipRowsCB->isChecked();
  m.SkipRows = std::max(SpinRows->value(), 0);
  m.DelimIndex = DelimBox->currentIndex();
  m.ConvertToStrings = StringCB->isChecked();
  m.ReadHeaders = ReadHeadersCB->isChecked();
  m.ReadUnits = ReadUnitsCB->isChecked();
  return m.Ok();
}

bool TFileErrDlg::eventFilter(QObject* o, QEvent* e) {
  if (o == REdit->viewport() && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) {
    const QTextCursor c = REdit->textCursor();
    Label3->setText(QString("Line: %1   Col: %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
  } else if (o == DelimBox && e->type() == QEvent::FocusIn) {
    StringCB->setChecked(true);
  }
  // The filter consumes nothing itself; the event goes on to the base class, so the text pane and
  // the list keep their normal behaviour.
  return TDlgForm::eventFilter(o, e);
}

}  // namespace zor
