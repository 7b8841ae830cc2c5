// The table windows' everyday commands on the screen: the three context
// menus of the grid (cell, row-number and column-header menus), the
// clipboard commands, the Sort, Paste Special and file-read problem
// dialogs, and printing a table or a selection through the line printer.
// The work is the engine's (tables/table_commands.h, tables/table_print.h);
// these only show and ask.
//
// How to use it:
//   AttachTableCommands();                      // once, with the table windows
//   ShowTableContextMenu(form, col, row, globalPos);   // grid coordinates
//   TableCopy(form, /*withHeaders*/ false, /*eFormat*/ false);
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "core/host.h"
#include "core/ui/gform.h"
#include "reports/print/line_printer.h"
#include "tables/table_commands.h"

namespace zor {

class TTableForm;

// Registers the table windows with the Print dialog and installs the
// file-read problem dialog as the lookup reader's repair question.
void AttachTableCommands();
void DetachTableCommands();

// The menu a right click at grid cell (col, row) opens, built for state m
// (nullptr when none opens). The caller owns and runs it.
QMenu* BuildTableMenu(TTableForm* form, const TableMenuState& m, QWidget* parent);
// Chooses, builds and runs the context menu of a right click.
void ShowTableContextMenu(TTableForm* form, int col, int row, const QPoint& globalPos);

// The clipboard commands on a window's selection (and current cell).
void TableCopy(TTableForm* form, bool withHeaders, bool eFormat);
void TableCut(TTableForm* form);
void TablePaste(TTableForm* form);
// The Lookup grid's corner: the Paste Special dialog, then the paste.
void OpenPasteSpecial(TTableForm* form);
// The grid selection as the engine's rectangle (1-based data rows and columns).
TableGridRect GridSelectionOf(const TTableForm* form);

// Prints the current table's selection on a job of the surface (Print
// Selection); false when the job did not start.
bool PrintTableSelection(TTableForm* form, PrintSurface& surface);
// Prints table id (1-based) of a kind on a running job.
void PrintTableOnJob(LinePrinter& lp, int kind, int id, const TableGridRect* selection = nullptr);

// The Sort dialog of a column.
class TSortForm : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSortForm(QWidget* parent = nullptr);
  SortDialogModel& Model() { return model_; }
  // Shows the model's fields (caption, range, order).
  void Activate();
  // OK: the fields into the model, the sort done.
  void Accept();
  QRadioButton *Ascending, *Descending, *thisColumn, *AllColumns;
  QSpinBox *TopSpin, *BotSpin;

 private:
  SortDialogModel model_;
};

// Paste Special into a Lookup table.
class TLookupTablePaste : public TDlgForm {
  Q_OBJECT
 public:
  explicit TLookupTablePaste(QWidget* parent = nullptr);
  PasteSpecialModel Model() const;
  QSpinBox* RowEdit;
  QRadioButton* Options[3];
};

// Correct Problem with Lookup File.
class TFileErrDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TFileErrDlg(QWidget* parent = nullptr);
  // Loads the file (read only) and shows the reader's settings.
  void Activate(const std::string& fileName, const DelimitedReadSettings& current);
  FileRepairAnswer Answer() const;
  FileRepairModel& Model() { return model_; }
  QLabel *FileL, *Label3;
  QPlainTextEdit* REdit;
  QCheckBox *SkipRowsCB, *StringCB, *ReadHeadersCB, *ReadUnitsCB;
  QSpinBox* SpinRows;
  QComboBox* DelimBox;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  FileRepairModel model_;
  bool loading_ = false;
};

}  // namespace zor
