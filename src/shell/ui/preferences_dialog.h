// The Preferences dialog: a thin view over PreferencesModel
// (app/preferences_model.h) with a tab for each of its eleven pages. The unit
// buttons act at once; OK, Store and Load go through the model, which keeps
// the dialog open at a refused field.
//
// How to use it:
//   InstallQtPreferencesDialog();   // the main window, at start-up
//   Commands().Run("Preferences");  // opens it on the Options page
#pragma once
#include <QHash>
#include <array>

#include "app/preferences_model.h"
#include "core/ui/gform.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class QGroupBox;

namespace zor {

class TPreferencesDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TPreferencesDlg(PreferencesModel& model, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // The controls to the model's fields and back.
  void ReadControls();
  void ShowFields();
  // OK: the fields are checked and applied; a refused field is shown,
  // selected and focused and the dialog stays open.
  void OkClicked();
  void StoreClicked();
  void LoadClicked();

 private:
  QWidget* UnitPage();
  QWidget* StopCritPage();
  QWidget* IntegrationPage();
  QWidget* OptionsPage();
  QWidget* DisplayPage();
  QWidget* EquationsPage();
  QWidget* PrinterPage();
  QWidget* PlotsPage();
  QWidget* ComplexPage();
  QWidget* DirectoriesPage();
  QWidget* SoundsPage();
  void Relabel();
  void ShowFieldError(const PrefsFieldError& e);
  void EnableDependents();

  PreferencesModel& m_;
  QTabWidget* tabs_ = nullptr;
  bool filling_ = false;
  QHash<int, QLineEdit*> fieldEdits_;  // PrefsField -> its edit

  // Unit System
  std::array<QRadioButton*, 2> system_{}, temp_{}, energy_{}, trig_{}, basis_{};
  std::array<QRadioButton*, 4> pressure_{};
  QGroupBox* energyBox_ = nullptr;
  // Stop Crit
  QLineEdit *iters_ = nullptr, *resid_ = nullptr, *change_ = nullptr, *elapsed_ = nullptr;
  QSpinBox* condition_ = nullptr;
  // Integration
  QRadioButton *fixedRB_ = nullptr, *variableRB_ = nullptr;
  QLineEdit *fixedSteps_ = nullptr, *interval_ = nullptr, *minSteps_ = nullptr, *maxSteps_ = nullptr;
  QLineEdit *increase_ = nullptr, *reduce_ = nullptr;
  QCheckBox* richardson_ = nullptr;
  QGroupBox* variableBox_ = nullptr;
  // Options
  QCheckBox *allowEqual_ = nullptr, *hideSolution_ = nullptr, *sumRow_ = nullptr, *arrays_ = nullptr;
  QCheckBox *warnings_ = nullptr, *recent_ = nullptr, *toolBar_ = nullptr, *autoSave_ = nullptr;
  QCheckBox *checkUnits_ = nullptr, *setUnits_ = nullptr, *convergence_ = nullptr;
  QLineEdit* minutes_ = nullptr;
  // Display
  QComboBox *sFont_ = nullptr, *sSize_ = nullptr, *enteredColor_ = nullptr, *calcColor_ = nullptr;
  QComboBox *enteredStyle_ = nullptr, *calcStyle_ = nullptr, *keyColor_ = nullptr, *keyStyle_ = nullptr;
  QCheckBox *subscripts_ = nullptr, *thousands_ = nullptr;
  // Equations
  QComboBox *funcCase_ = nullptr, *keyCase_ = nullptr;
  std::array<QComboBox*, 2> commentColor_{}, commentStyle_{};
  QCheckBox *wordWrap_ = nullptr, *lineBreaks_ = nullptr, *sameCase_ = nullptr;
  QLineEdit* tabStops_ = nullptr;
  QPushButton* tabUnit_ = nullptr;
  // Printer
  QCheckBox *printExactly_ = nullptr, *indent_ = nullptr;
  QComboBox *pFont_ = nullptr, *pSize_ = nullptr, *pSpacing_ = nullptr;
  std::array<QComboBox*, 2> pComments_{}, pHilite_{};
  QWidget* printerOptions_ = nullptr;
  // Plots
  QComboBox *resolution_ = nullptr, *plotFont_ = nullptr, *gridColor_ = nullptr;
  QCheckBox *copyColor_ = nullptr, *bold_ = nullptr, *italic_ = nullptr, *grid_ = nullptr;
  std::array<QRadioButton*, 3> copyKind_{};
  QLineEdit *plotFontSize_ = nullptr, *plotWidth_ = nullptr, *plotHeight_ = nullptr;
  QPushButton* plotUnit_ = nullptr;
  QSpinBox *major_ = nullptr, *minor_ = nullptr;
  QRadioButton *thin_ = nullptr, *thick_ = nullptr;
  // Complex
  QCheckBox* complex_ = nullptr;
  QRadioButton *iButton_ = nullptr, *jButton_ = nullptr;
  // Directories
  std::array<QLineEdit*, 3> folders_{};
  // Sounds
  std::array<QComboBox*, 5> sounds_{};
  QPushButton *store_ = nullptr, *load_ = nullptr;
};

// Installs the Qt dialog as the Preferences dialog host of the engine's
// commands; the host also applies the tool-bar and AutoSave options to the
// main window after a settings command.
void InstallQtPreferencesDialog();

}  // namespace zor
