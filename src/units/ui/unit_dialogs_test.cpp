// The unit dialogs driven as a user would: the units list beside a field,
// the conversion information, the Format Table Column dialog, with a
// screenshot of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/display_style.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "tables/table_model.h"
#include "tables/ui/format_table_dlg.h"
#include "equations/routines.h"
#include "units/ui/convert_info_dlg.h"
#include "units/ui/format_soln_dlg.h"
#include "units/ui/func_proc_units_dlg.h"
#include "units/ui/sel_units_dlg.h"
#include "units/unitlib.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Records messages and counts beeps instead of showing anything, so an alert cannot block a test;
// each message is answered with OK.
class CountingAlerts : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int, int) override {
    shown.push_back(text);
    return kModalOk;
  }
  void Beep() override { ++beeps; }
  std::vector<std::string> shown;
  int beeps = 0;
};

// The engine, the default units list and the alert host are shared by all the tests, so each one
// starts from known values and puts them back afterwards.
class UnitDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    InstallAlertHost(&alerts);
    listFile = (scratch.path() + "/SI_DefaultUnits.unt").toStdString();
    // The list's file lies in the temporary folder, so the write-back in TSelUnitsDlg::done lands
    // there.
    DefaultUnitsList() = DefaultUnitsListRec{{"m", "kg", "kPa", "kJ/kg", "C"}, listFile, true, false, false};
    ConvertInfoModel::RememberedGroup() = 0;
  }
  void TearDown() override {
    // The host is a member of the fixture and must be taken out before it is destroyed.
    InstallAlertHost(nullptr);
    DefaultUnitsList() = DefaultUnitsListRec{};
    ResetAllTables();
    // Brings back the unit list that the conversion test frees.
    ReadUnitsFile(ProgramFolder());
    ClearError();
  }
  CountingAlerts alerts;
  QTemporaryDir scratch;
  std::string listFile;
};

TEST_F(UnitDialogsTest, UnitsListPastesTheSelectedTextIntoTheField) {
  QDialog owner;
  owner.resize(300, 200);
  owner.show();
  // The handler is set up before PickUnitsFromList is called, because that call blocks until the
  // dialog closes.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TSelUnitsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->windowTitle().endsWith("/SI_DefaultUnits.unt"));
    EXPECT_EQ(dlg->List()->count(), 5);
    // Exit is disabled while the list is unedited; the second part sees it enabled after a
    // removal.
    EXPECT_FALSE(dlg->Button("ExitB")->isEnabled());
    // Rows count from 0: m, kg, kPa, so row 2 is the text expected below.
    dlg->List()->setCurrentRow(2);
    SaveScreenshot(dlg, "units_list");
    dlg->Button("PasteB")->click();
  });
  EXPECT_EQ(PickUnitsFromList(&owner), std::optional<std::string>("kPa"));

  // Remove then Exit keeps the removal and pastes nothing.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TSelUnitsDlg*>(d);
    dlg->List()->setCurrentRow(0);
    dlg->Button("ExcludeBtn")->click();
    EXPECT_TRUE(dlg->Button("ExitB")->isEnabled());
    dlg->Button("ExitB")->click();
  });
  EXPECT_EQ(PickUnitsFromList(&owner), std::nullopt);
  // Exit keeps the edits, so with m removed the shared list now begins with kg.
  EXPECT_EQ(DefaultUnitsList().Lines.front(), "kg");
  // The edited list was written back to its file.
  EXPECT_FALSE(DefaultUnitsList().Changed);
  std::vector<std::string> written;
  ASSERT_TRUE(ReadUnitsListFile(listFile, written));
  EXPECT_EQ(written, DefaultUnitsList().Lines);
}

TEST_F(UnitDialogsTest, ConversionInformationOfTwoAreaUnits) {
  TConvertInfoDlg dlg;
  ASSERT_TRUE(dlg.Activated());
  dlg.show();
  const int area = dlg.Model().GroupIndexOf("Area ");
  dlg.DimensionBox()->setCurrentRow(area);
  dlg.DimensionBoxClick(area);
  // Clicks as the user makes them: m^2, then ft^2 with Ctrl held.
  auto click = [&](const char* unit, Qt::KeyboardModifiers mods) {
    QListWidgetItem* item = dlg.UnitsBox()->item(dlg.Model().UnitIndexOf(unit));
    // An item outside the visible part would have its rectangle outside the viewport, and the
    // click would miss it.
    dlg.UnitsBox()->scrollToItem(item);
    QTest::mouseClick(dlg.UnitsBox()->viewport(), Qt::LeftButton, mods,
                      dlg.UnitsBox()->visualItemRect(item).center());
  };
  click("m^2", Qt::NoModifier);
  EXPECT_TRUE(dlg.CopyBtn()->isEnabled());
  click("ft^2", Qt::ControlModifier);
  // Copy takes one unit, so it is disabled while two are selected.
  EXPECT_FALSE(dlg.CopyBtn()->isEnabled());
  // A foot is 0.3048 m, so 1 ft^2 is 0.0929 m^2, and its inverse is 10.76.
  EXPECT_TRUE(dlg.ConvValue()->text().startsWith("1 m^2 = 10.76"));
  EXPECT_TRUE(dlg.ConInvValue()->text().startsWith("1 ft^2 = 0.0929"));
  EXPECT_EQ(dlg.UnitsBox()->selectedItems().size(), 2);
  SaveScreenshot(&dlg, "unit_conversion_info");

  // Copy puts the focused unit on the clipboard and closes the dialog.
  dlg.UnitsBoxClick(dlg.Model().UnitIndexOf("cm^2"), false);
  dlg.CopyBtnClick();
  EXPECT_EQ(Clipboard().GetText(), "cm^2");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  // Without a unit list the opener shows message 666 and nothing else.
  FreeUnitList();
  // With the list freed, this returns without a modal loop, so no handler has to close a dialog.
  OpenUnitConversionInfo();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].substr(0, 31), "A UNITS.TXT file was not found.");
}

TEST_F(UnitDialogsTest, FormatTableColumnShowsStatisticsAndRefusesBadAlternateUnits) {
  TableRec* t = NewTable(kTableParametric, 4, 2, "Table 1");
  // Row 3 stays empty; the values 1, 2 and 3 add up to the 6.00 expected below, shown with the two
  // digits of the column's format.
  t->SetCell(1, 1, 1);
  t->SetCell(2, 1, 2);
  t->SetCell(4, 1, 3);
  FormatColumnFields f;
  f.TN = kTableParametric;
  f.ColNo = 1;
  f.Form = {DecStyle::FixedDecimal, 2};
  f.UnitStr = "m";
  f.V = 2;
  TFormatTableDlg dlg(f, t);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Format Parametric Table Column 1");
  EXPECT_EQ(dlg.StatLabel(0)->text(), "6.00");
  EXPECT_EQ(dlg.StatLabel(2)->text(), "1.00");
  SaveScreenshot(&dlg, "format_table_column");

  // A mass does not convert to the column's m, so OK beeps and keeps the dialog open with the text
  // selected. The length ft is accepted afterwards.
  dlg.AltUnitsEdit()->setText("kg");
  dlg.OKBtnClick();
  EXPECT_EQ(alerts.beeps, 1);
  EXPECT_FALSE(dlg.isHidden());
  EXPECT_EQ(dlg.AltUnitsEdit()->selectedText(), "kg");
  dlg.AltUnitsEdit()->setText("ft");
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.Result(), FormatColumnResult::Ok);
  EXPECT_EQ(dlg.Model().Fields().AltUnitStr, "ft");
}

TEST_F(UnitDialogsTest, HiddenArraysColumnLeavesTheNoteAndTheButtons) {
  TableRec* t = NewTable(kTableArrays, 3, 2, "Arrays");
  FormatColumnFields f;
  f.TN = kTableArrays;
  f.Form = {DecStyle::TimeForm, 4};
  TFormatTableDlg dlg(f, t);
  dlg.show();
  // In the time style the digits number selects a form rather than a count of decimals, and 4
  // shows as S.
  EXPECT_EQ(dlg.DigitsBox()->text(), "S");
  dlg.ChooseStyle(DecStyle::NoShow);
  // Lets pending layout and show events run before visibility is checked.
  QApplication::processEvents();
  EXPECT_FALSE(dlg.UnitsEdit()->isVisible());
  EXPECT_FALSE(dlg.DigitsBox()->isVisible());
  EXPECT_TRUE(dlg.StyleBox()->isVisible());  // to take the choice back
  EXPECT_TRUE(dlg.findChild<QLabel*>("HiddenNote")->isVisible());
  SaveScreenshot(&dlg, "format_table_column_hidden");
}

TEST_F(UnitDialogsTest, VariableFormatKeepsTheDialogOpenForUnitsThatDoNotConvert) {
  ResetBlocks();
  BlockRec& main = MainBlock();
  VariableRec v;
  v.Name = "T_1";
  v.UCName = "T_1";
  v.Units = "C";
  v.KeyVarNo = 1;
  // The 3 is the value that the hilite menu lists as Bold, which is the caption expected below.
  v.Show = -static_cast<int16_t>(PackDisplayStyle(1, 8, 3, 0));
  v.DisplayF = {DecStyle::FixedDecimal, 2};
  main.Variable.push_back(v);
  main.AlphaVar = {1};
  VariableFormatRequest r;
  r.varNo = 1;
  TFormatSolnDlg dlg(r);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Specify Format and Units");
  EXPECT_EQ(dlg.UnitsEdit()->text(), "C");
  EXPECT_EQ(dlg.HiliteBox()->text(), "Bold");
  EXPECT_TRUE(dlg.KeyVariableCB()->isChecked());
  EXPECT_TRUE(dlg.Memo()->isVisible());
  dlg.Memo()->setPlainText("Inlet temperature");
  SaveScreenshot(&dlg, "variable_format");

  // The units are C, so kg is refused with a beep and a selected field, while F is accepted and
  // reaches the variable itself.
  dlg.AltUnitsEdit()->setText("kg");
  dlg.OKBtnClick();
  EXPECT_EQ(alerts.beeps, 1);
  EXPECT_EQ(dlg.AltUnitsEdit()->selectedText(), "kg");
  dlg.AltUnitsEdit()->setText("F");
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(main.Var(1).AltUnits, "F");
  ResetBlocks();
}

TEST_F(UnitDialogsTest, RoutineUnitsGridOfThreeRowsHasNoScrollBars) {
  ResetBlocks();
  DisposeUserRoutines();
  auto f = std::make_unique<FuncProcRec>();
  f->Name = f->UCName = "PUMP";
  // The first entry is the routine's own name, so the parameters start at index 1: X[1] is 1, X[2]
  // is 2 and W is 3. These are the numbers given to AddParameter.
  for (const char* n : {"PUMP", "X[1]", "X[2]", "W"}) {
    ParRec p;
    p.Name = p.UCName = n;
    f->Pars.push_back(p);
  }
  // The routine goes into slot 1, the number the model is built with; slot 0 stays empty.
  RoutineTable().resize(2);
  RoutineTable()[1] = std::move(f);
  RoutineUnitsModel m(1);
  m.AddParameter("X[2]", 2);
  m.AddParameter("W", 3);
  TFuncProcUnits dlg(m, "W = X[2] * 3");
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.Grid()->rowCount(), 2);
  // Two rows are a short list, for which the dialog turns the scroll bars off.
  EXPECT_FALSE(dlg.Grid()->verticalScrollBar()->isVisible());
  EXPECT_EQ(dlg.Grid()->currentColumn(), 1);
  dlg.Grid()->item(1, 1)->setText("kPa");  // the X[2] row (rows are sorted)
  SaveScreenshot(&dlg, "routine_units");
  dlg.OKBtnClick();
  // X[1] was not in the grid, yet it gets kPa as well: units entered for one element of the array
  // reach the other too.
  EXPECT_EQ(Routine(1)->Pars[1].Units, "kPa");
  EXPECT_EQ(Routine(1)->Pars[2].Units, "kPa");
  DisposeUserRoutines();

  // No variables: nothing is shown.
  RoutineUnitsModel empty(1);
  // An empty model returns before any dialog is made, so this call cannot block the test.
  EXPECT_FALSE(EnterRoutineUnits(empty, "x = 1"));
}

}  // namespace
}  // namespace zor
