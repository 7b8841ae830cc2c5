// The Report window (window 12): the document's Report (reports/
// report_model.h) in a rich-text editor with a formatting tool bar, a ruler
// and a status bar. Inserted variables and plots are protected: typing inside
// one is refused, Backspace or Delete next to one removes it whole. Their
// values are refreshed when the window is shown or activated, after a
// calculation while it is shown, and before it is printed.
//
// How to use it:
//   TReportForm* w = AttachReportWindow(mainWindow);   // once, at start-up
//   w->InsertVariable(3, varNo, true);
#pragma once
#include <QString>
#include <QTextEdit>
#include <array>
#include <utility>
#include <vector>

#include "core/model_events.h"
#include "core/ui/gform.h"
#include "reports/report_model.h"

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QSpinBox;
class QToolBar;
class QAction;

namespace zor {

class LinePrinter;
class ReportRuler;

// The editor: copies carry the Report's own form beside text and RTF, and a
// paste takes text, pictures and either RTF form.
class ReportEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit ReportEdit(QWidget* parent = nullptr);
  // Inserts data of the clipboard's kind `format` ("" the best one).
  void PasteFormat(const QMimeData* data, const QString& format);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

// The MIME type of a copy with the Report's markers.
inline constexpr char kReportMimeType[] = "application/x-zor-report";

class TReportForm : public TGForm, public ReportView {
  Q_OBJECT
 public:
  explicit TReportForm(QWidget* parent = nullptr);
  ~TReportForm() override;

  // ReportView
  void TakeEdits() override;
  void ShowReport() override;

  // Rewrites the out-of-date values and plots (the Update button).
  void Refresh();
  // Inserts at the caret; false with a message shown when the plot's
  // picture cannot be made.
  void InsertVariable(int type, int varNo, bool blanks);
  bool InsertPlot(int number, bool autoUpdate);
  // Inserts paragraphs at the caret (pastes, imports).
  void InsertParagraphs(const std::vector<RichParagraph>& pieces);
  void ToggleHiddenText();
  bool ShowingHidden() const { return showHidden_; }
  // Files: import inserts the file's plain text at the caret; export writes
  // RTF or text by the extension. Failures are shown as messages.
  bool ImportFile(const QString& path);
  bool ExportFile(const QString& path);
  // Clicking a link of the text.
  void OpenLinkText(const QString& text);
  // Printing inside a Print dialog job, and by itself onto a device.
  void PrintInJob(LinePrinter& lp);
  void PrintOnDevice(QPagedPaintDevice& device);

  ReportEdit* Editor() const { return edit_; }
  QToolBar* ToolBar() const { return bar_; }
  QString StatusText(int panel) const;

  // The window's dialogs (modal).
  void InsertVariableDialog();
  void InsertPlotDialog();
  void TabsDialog();
  void PasteSpecialDialog();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildToolBar();
  // Tool-bar actions still waiting for the style's picture (a
  // QStyle::StandardPixmap), set on the first show.
  std::vector<std::pair<QAction*, int>> styleIcons_;
  void Rebuild();
  void SelectionChanged();
  void Edited();
  void MergeFormat(const QTextCharFormat& f);
  void ToggleScript(bool sub);
  bool ProtectedAt(int pos) const;
  std::pair<int, int> SpanAround(int pos) const;
  bool FilterKey(QKeyEvent* k);
  QTextCharFormat TypingFormat() const;
  void FileNew();
  void FileOpen();
  void FileExport();
  void FilePrint();

  ReportEdit* edit_ = nullptr;
  QToolBar* bar_ = nullptr;
  QToolBar* format_ = nullptr;
  ReportRuler* ruler_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  QComboBox* fontName_ = nullptr;
  QSpinBox* fontSize_ = nullptr;
  QComboBox* colour_ = nullptr;
  QAction *bold_ = nullptr, *italic_ = nullptr, *underline_ = nullptr, *sub_ = nullptr, *super_ = nullptr;
  QAction *left_ = nullptr, *centre_ = nullptr, *right_ = nullptr, *showHiddenAct_ = nullptr;
  bool building_ = false, dirty_ = false, showHidden_ = false, updating_ = false, refreshPending_ = false;
  ModelEvents::Token solutionToken_ = 0;
};

// Makes the window (once) in the main window's slot 12, installs it as the
// Report's view, its Edit commands and its Print dialog entry.
TReportForm* AttachReportWindow(ZorMainWindow* main);
TReportForm* ReportForm();

}  // namespace zor
