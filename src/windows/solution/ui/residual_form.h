// The Residuals window: the listing of every equation in solution order with
// its residuals, unit state, evaluation count and text (bold determined
// variables, red integration variables), a status line with the values of
// the equation under the mouse, and per-equation commands (jump to the
// equation, check units, disable or enable unit checking, Variable
// Information, copy, find, print). Built on its first activation after a
// solution; emptied when closed.
#pragma once
#include <QElapsedTimer>
#include <QString>

#include "core/ui/gform.h"
#include "windows/solution/residuals_listing.h"

class QMenu;
class QPlainTextEdit;
class QTextEdit;
class QAction;

namespace zor {

class LinePrinter;
class ZorMainWindow;

class TResidualForm : public TGForm {
  Q_OBJECT
 public:
  explicit TResidualForm(QWidget* parent = nullptr);
  ~TResidualForm() override;

  // Builds the display from the current solution.
  void SetupDisplay();
  // Empties the display (the next activation rebuilds it).
  void Clear();
  bool IsEmpty() const { return listing_.lines.empty(); }
  const ResidualsListing& Listing() const { return listing_; }
  QTextEdit* Display() const { return display_; }
  QPlainTextEdit* StatusLine() const { return status_; }
  QMenu* PopupMenu() const { return popup_; }

  // A mouse press on display line `line` at time nowMs (milliseconds): sets
  // the pop-up equation and the items' states; a second press of another
  // button than the right one within 200 ms jumps to the equation. Answers
  // whether it jumped.
  bool PressLine(int line, bool rightButton, qint64 nowMs);
  // The mouse over display line `line`: the status line follows.
  void HoverLine(int line);
  // The commands of the pop-up menu, on the pop-up equation.
  void JumpToEquation();
  void CheckUnitsOfEquation();
  void ToggleUnitCheckingOfEquation();
  void VariableInformation();
  void CopySelection();
  // Find in the display: a match is selected, none plays the not-found sound.
  bool FindText(const QString& text, bool wholeWord, bool matchCase);

  bool ShowStatusUnits() const { return showUnits_; }
  void SetShowStatusUnits(bool on);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  EquationRec* PopupEquation() const { return popupEqn_; }
  QAction* CheckUnitsAction() const { return checkUnits_; }
  QAction* ToggleUnitsAction() const { return toggleUnits_; }
  QAction* JumpAction() const { return jump_; }
  QAction* VarInfoAction() const { return varInfo_; }

  // Prints the listing: the fields at character columns 0, 7, 20, 33, 39
  // and 48, bold where the screen is bold, without the notes.
  void Print(LinePrinter& lp);
  bool PrintToPdf(const QString& path);
  // Line index of a point of the display's viewport.
  int LineAt(const QPoint& viewportPos) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void RewriteUnitsField(const EquationRec& e, const std::string& text);
  void ApplyTextMetrics();

  QTextEdit* display_;
  QPlainTextEdit* status_;
  QMenu* popup_;
  QMenu* statusPopup_;
  QAction *jump_, *checkUnits_, *toggleUnits_, *varInfo_, *copy_;
  QAction *showUnitsAction_, *autoSizeAction_;
  ResidualsListing listing_;
  EquationRec* popupEqn_ = nullptr;
  qint64 lastPress_ = -1000000;
  QElapsedTimer clock_;
  bool showUnits_ = true;
  bool autoSize_ = true;
  int heldSelStart_ = 0, heldSelEnd_ = 0;
};

// The one Residuals window, made hidden and registered with the Print
// dialog, the Find dialog and (when main is given) the main window's area.
TResidualForm* AttachResidualsWindow(ZorMainWindow* main);
TResidualForm* ResidualsForm();

// The show commands of the Residuals and Computational Flow windows in the
// command registry: "ShowResiduals" and "ShowCompFlow".
class CommandRegistry;
void RegisterResultWindowCommands(CommandRegistry& registry);

// The Residuals listing printed into a job of the line printer; needs no
// window, so a run without windows prints it too.
void PrintResidualsListing(LinePrinter& lp);

}  // namespace zor
