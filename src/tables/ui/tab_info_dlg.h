// The properties dialog of one tab, shared by the Plot window and the table
// windows: title, position, colour, description and its printing; Duplicate,
// Delete and Save; for plots the time-sequence display and the template
// buttons. The owner fills the fields, runs the dialog and applies the
// result by its modal result. Saving and templates are the owner's: it gives
// the dialog what to do for them (a plot's pictures and templates live in a
// later layer than this dialog).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/ui/gform.h"
#include "tables/lookup_files.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace zor {

// Modal results of the dialog.
inline constexpr int kTabInfoResultOk = 1, kTabInfoResultCancel = 2, kTabInfoResultSave = 3,
                     kTabInfoResultDuplicate = 4, kTabInfoResultDelete = 6;

struct TabInfoDlgFields {
  bool isPlotWindow = false;
  int TN = 0;                 // table kind 1..4, 0 for a plot
  std::string DialogCaption;
  std::string Title, Description;
  int Position = 1, MaxPosition = 1;
  bool PrintDescription = false;
  uint32_t TabColor = 0xFF00000F;  // 0x00BBGGRR, or a system colour (high byte set)
  // Plots.
  uint8_t Animate = 0;        // 0 off, 1 time-sequence display, 2 in a loop
  int AInterval = 1;          // 1 (slow) .. 100 (fast)
  bool PlotGroups = false;    // a 2-D plot outside distributable mode: time sequence and templates
  // Lookup tables.
  std::string Ext;            // upper-case extension of the file the table came from
  bool Modified = false;
};

// The default picture file name of a plot caption: ":" becomes a blank, double
// quotes and "/" go; a caption with an extension is cut where that extension
// first occurs (any case).
std::string PlotPictureFileName(const std::string& caption);
// The data dialog's filter (1-based) for a Lookup table read from a file of
// extension ext (".LKT" 4, ".CSV" 5, ".DAT" 6), else the remembered one (0
// the first).
int TableSaveFilterIndex(const std::string& ext, int remembered);
// The write options of a data filter: column names for 2 and 3, the lookup
// text layout for 3.
LookupWriteOptions TableSaveOptions(int filter);
// The filter list of the table data dialog ("name|pattern" pairs).
const char* TableSaveFilters();
// Save of a table tab: the data dialog, then the file written by the filter
// chosen (the table of `kind` must be current). The filter is remembered for
// the run. False when cancelled or not written.
bool SaveTableFromTabInfo(int kind, const std::string& title, const std::string& ext);

class TTabInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  TTabInfoDlg(const TabInfoDlgFields& f, QWidget* parent = nullptr);
  // The fields as the user left them.
  TabInfoDlgFields Fields() const;

  // What the buttons do beyond closing the dialog. OnSave runs for Save (the
  // dialog then closes with kTabInfoResultSave); OnSaveTemplate answers
  // whether a template was written (the dialog then closes as with OK);
  // OnApplyTemplate leaves the dialog open; OnCancel runs for Cancel.
  std::function<void(TTabInfoDlg&)> OnSave;
  std::function<bool(TTabInfoDlg&)> OnSaveTemplate;
  std::function<void(TTabInfoDlg&)> OnApplyTemplate;
  std::function<void(TTabInfoDlg&)> OnCancel;

  QLineEdit* TitleEdit = nullptr;
  QSpinBox* PositionSpin = nullptr;
  QPushButton* ColorPanel = nullptr;
  QPlainTextEdit* DescriptionMemo = nullptr;
  QCheckBox* PrintCB = nullptr;
  QGroupBox *AnimateGroup = nullptr, *TemplateGroup = nullptr;
  QCheckBox *AnimateCB = nullptr, *LoopCB = nullptr;
  QSlider* SpeedBar = nullptr;
  QPushButton *SaveTemplateBtn = nullptr, *ApplyTemplateBtn = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr, *DuplicateBtn = nullptr,
              *SaveBtn = nullptr;

 protected:
  void reject() override;

 private:
  void SetAnimate(bool on);
  void PaintColor();
  void DeleteClicked();
  TabInfoDlgFields f_;
};

}  // namespace zor
