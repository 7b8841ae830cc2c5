// The axis dialog (X-Y and polar layouts), the tab properties dialog of plot
// and table tabs, the picture save dialog and the pictures it writes, and the
// ways the program opens them: the Plots menu, the host's axis and tab
// calls, a table tab's Information. Screenshots of each dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest/QTest>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/solution_values.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "plots/dialogs/ui/modify_axis_dlg.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_save_dlg.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "plots/templates.h"
#include "plots/ui/plot_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "tables/table_model.h"
#include "tables/ui/tab_info_dlg.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"

namespace zor {
namespace {

// Builds a three-point curve whose data fills its axis range exactly: x 0 to 100, y 0 to 10. In
// each two-element pair, index 0 is the X axis and index 1 the Y axis, which the tests rely on
// when they read back LogLinear[1] or MaxV[1].
PlotCurve Curve(uint8_t kind) {
  PlotCurve c;
  c.NPts = 3;
  c.PlotType = kind;
  c.MinV = {0, 0};
  c.MaxV = {100, 10};
  c.MajorTicks = {4, 5};
  c.Style = {1, 1};
  c.PlotDigits = {0, 1};
  c.MinorTicks = {1, 1};
  c.LineNo = 1;
  c.ColorNo = 1;
  c.SymbolSize = 6;
  c.TableNo = 1;
  c.X = {0, 50, 100};
  c.Y = {0, 5, 10};
  return c;
}

// Returns the first n bytes of a file, or fewer when it is shorter. A missing file gives an empty
// string, so a signature comparison fails plainly.
std::string Bytes(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s.substr(0, std::min(n, s.size()));
}

// File dialogs answered with a path and a filter entry.
class ChosenFile : public FileDialogHost {
 public:
  // Keeps the request and counts the call, so a test can check which filter was offered and how
  // often a file was asked for. Path and filter have to be set before the code that asks runs.
  FileDialogAnswer Ask(const FileDialogRequest& r) override {
    asked = r;
    ++count;
    return {path, filter, {}};
  }
  std::string path;
  int filter = 1, count = 0;
  FileDialogRequest asked;
};

// Each test starts with the program running, no plots and no tables. Alerts go to a headless host,
// which replies with alerts.answer and keeps the message in alerts.last_text, so no message box
// waits for a user.
class ModifyAxisGui : public ::testing::Test {
 protected:
  // The plot and table lists are global, so what an earlier test left in them is cleared here,
  // once the program has started.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallQtPlotPictures();
    Plots().DisposeAll();
    ResetAllTables();
  }
  // The main frame goes first, while the plots its windows show still exist. A ChosenFile lives on
  // the stack of its test and is gone by now, so the installed pointer is dropped before the lists
  // are emptied.
  void TearDown() override {
    frame.reset();
    InstallFileDialogHost(nullptr);
    Plots().DisposeAll();
    ResetAllTables();
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Adds a tab with one curve and makes it the current one, which the axis model and the dialog
  // host work on. Current is zero-based, so the new tab is Count() - 1. The tab belongs to the
  // list, and DisposeAll ends the reference.
  PlotTab& NewTab(uint8_t kind) {
    PlotTab& t = Plots().CreateTab();
    Plots().Current = Plots().Count() - 1;
    t.H0 = 100;
    t.HMax = 500;
    // Pixel rows count downwards, so the low end of the vertical axis (400) is a larger number
    // than the high end (100). The clip rectangle below spans the same box.
    t.V0 = 400;
    t.VMax = 100;
    t.Settings.PlotClipRect = {100, 100, 500, 400};
    t.Curves.push_back(Curve(kind));
    return t;
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
};

// The inner block drives the X-Y layout and ends with OK; the rest drives the polar layout and
// ends with Cancel, so both ways out are checked against the curves.
TEST_F(ModifyAxisGui, XYAndPolarLayouts) {
  PlotTab& tab = NewTab(static_cast<uint8_t>(PlotKind::Both));
  {
    ModifyAxisModel m(Plots());
    // The model needs an active axis before the dialog is built on it; position 1 is the X axis.
    ASSERT_TRUE(m.Activate(1));
    TModAxisDlg dlg(m);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Modify Axis for Plot 1");
    EXPECT_GE(dlg.width(), 362);
    EXPECT_GE(dlg.height(), 308);
    // Nothing is squeezed: every caption gets its room and the scale
    // factor's label stays clear of its spin box.
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
      if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))) continue;
      if (w->minimumWidth() == w->maximumWidth()) continue;  // a panel of its own fixed size
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString() << " "
                                                          << w->property("text").toString().toStdString();
    }
    // Both rectangles are mapped into the dialog's coordinates, since the two widgets may have
    // different parents and their own positions would not compare.
    const QRect label(dlg.ScaleByL->mapTo(&dlg, QPoint(0, 0)), dlg.ScaleByL->size());
    const QRect spin(dlg.SpinScale->mapTo(&dlg, QPoint(0, 0)), dlg.SpinScale->size());
    EXPECT_FALSE(label.intersects(spin));
    EXPECT_TRUE(dlg.Xaxis->isChecked());
    EXPECT_FALSE(dlg.YAxis2->isEnabled());  // no curve on the right axis
    EXPECT_FALSE(dlg.XAxis2->isEnabled());
    EXPECT_EQ(dlg.ReverseCB->text(), "right to left");
    // A refused minimum keeps the X axis when Y is chosen.
    dlg.MinVE->setText("2bad");
    // Choosing another axis first takes the fields of the present one. "2bad" is no number, so the
    // switch is refused and the text stays for the user to correct.
    dlg.YAxis1->click();
    EXPECT_TRUE(dlg.Xaxis->isChecked());
    EXPECT_EQ(dlg.MinVE->text(), "2bad");
    dlg.MinVE->setText("0");
    dlg.YAxis1->click();
    EXPECT_TRUE(dlg.YAxis1->isChecked());
    EXPECT_EQ(dlg.ReverseCB->text(), "top to bottom");
    dlg.LogBox->click();
    EXPECT_FALSE(dlg.IntervalV->isVisible());
    EXPECT_TRUE(dlg.LogTicks->isVisible());
    EXPECT_FALSE(dlg.ZeroBox->isVisible());
    EXPECT_EQ(dlg.Stylebox->text(), "A");
    dlg.GridBox->setChecked(true);
    // The curve starts at 0, which has no logarithm, so the log axis gets a positive minimum
    // before OK.
    dlg.MinVE->setText("1");
    ShowAndSaveScreenshot(&dlg, "modify_axis_xy");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Index 1 is the Y axis, the one shown when OK was pressed; a LogLinear value of 1 means
    // logarithmic.
    EXPECT_EQ(tab.Curves[0].LogLinear[1], 1);
    EXPECT_TRUE(tab.Curves[0].GridLines[1]);
    EXPECT_DOUBLE_EQ(tab.Curves[0].MinV[1], 1);
  }
  // This second tab becomes the current one, so the model made below works on it and not on the
  // X-Y plot.
  PlotTab& polar = NewTab(static_cast<uint8_t>(PlotKind::PolarPlot));
  polar.Curves[0].MaxV = {360, 10};
  polar.Curves[0].MajorTicks = {12, 5};
  const std::vector<PlotCurve> before = polar.Curves;
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  TModAxisDlg dlg(m);
  dlg.show();
  EXPECT_EQ(dlg.Xaxis->text(), "Circumferential");
  EXPECT_EQ(dlg.YAxis1->text(), "Radial");
  EXPECT_TRUE(dlg.YAxis1->isChecked());  // a polar plot opens on the radial axis
  EXPECT_FALSE(dlg.XAxis2->isVisible());
  EXPECT_FALSE(dlg.MinVE->isEnabled());
  dlg.Xaxis->click();
  EXPECT_EQ(dlg.IntervalL->text(), "# Segments");
  EXPECT_TRUE(dlg.SpinSegments->isVisible());
  EXPECT_EQ(dlg.LogBox->text(), "Rad");
  EXPECT_EQ(dlg.ZeroBox->text(), "Zero at top");
  EXPECT_TRUE(dlg.ClockwiseCB->isVisible());
  dlg.LogBox->click();
  // In radians the full circle is fixed at two pi, written here as UTF-8 bytes, and the maximum
  // can't be edited.
  EXPECT_EQ(dlg.MaxVE->text(), QString::fromUtf8("2\xCF\x80"));
  EXPECT_FALSE(dlg.MaxVE->isEnabled());
  dlg.SpinSegments->setValue(8);
  dlg.ClockwiseCB->setChecked(true);
  ShowAndSaveScreenshot(&dlg, "modify_axis_polar");
  // Going to the radial axis writes the circumferential fields to the curve at once. That is why
  // the 8 segments and the clockwise setting can be read from the curve before the dialog closes.
  dlg.YAxis1->click();
  EXPECT_EQ(polar.Curves[0].MajorTicks[0], 8);
  EXPECT_EQ(polar.Curves[0].ZeroLine[0], 2);
  QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  // Cancel has to undo even what the axis switch already stored, so the whole curve list is
  // compared with the copy taken before.
  EXPECT_EQ(polar.Curves, before);
}

// The dialog is used here without a host: the values go in through the fields struct, and Fields()
// and the result code give the answer. No table or plot stands behind it.
TEST_F(ModifyAxisGui, TabPropertiesOfPlotAndTableTabs) {
  TabInfoDlgFields f;
  f.isPlotWindow = true;
  f.DialogCaption = "Information for Plot 1";
  f.Title = "Pressure";
  f.Description = "Compressor outlet";
  f.MaxPosition = 2;
  f.PlotGroups = true;
  f.TabColor = 0x00C0FFFF;
  {
    TTabInfoDlg dlg(f);
    dlg.show();
    EXPECT_TRUE(dlg.AnimateGroup->isVisible());
    EXPECT_TRUE(dlg.TemplateGroup->isVisible());
    EXPECT_EQ(dlg.PrintCB->text(), "Print Description when printing plot");
    EXPECT_EQ(dlg.SaveBtn->text(), "Save");
    // Moving the speed bar of a display that is off turns it on.
    dlg.SpeedBar->setValue(40);
    EXPECT_EQ(dlg.Fields().Animate, 1);
    EXPECT_EQ(dlg.Fields().AInterval, 40);
    EXPECT_EQ(dlg.SaveBtn->text(), "Movie");
    ShowAndSaveScreenshot(&dlg, "tab_info_plot");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    // The dialog closes with its own result codes, not with QDialog::Accepted, because it has more
    // ways out than two.
    EXPECT_EQ(dlg.result(), kTabInfoResultOk);
  }
  f.PlotGroups = false;  // a 3-D plot
  {
    TTabInfoDlg dlg(f);
    dlg.show();
    EXPECT_FALSE(dlg.AnimateGroup->isVisible());
    EXPECT_FALSE(dlg.TemplateGroup->isVisible());
  }
  // A modified Lookup table: Delete asks message 762; No keeps the dialog.
  TabInfoDlgFields t;
  // Table kind 2 is the Lookup table, here and in the later calls that take a kind.
  t.TN = 2;
  t.DialogCaption = "Information for Lookup Table 1";
  t.Title = "Fan curve";
  t.Modified = true;
  TTabInfoDlg dlg(t);
  dlg.show();
  EXPECT_EQ(dlg.PrintCB->text(), "Print Description when printing table");
  ShowAndSaveScreenshot(&dlg, "tab_info_table");
  // The headless alert replies at once, so the answer must be set before the click that raises the
  // message.
  alerts.answer = kModalNo;
  QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(alerts.last_text,
            "Lookup table Fan curve has been modified.  Are you sure that you wish to delete it without saving the "
            "modifications?");
  alerts.answer = kModalYes;
  QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), kTabInfoResultDelete);
  // A colon becomes a space. In the next name the quotes and the slash are dropped and everything
  // from the first dot on is cut, so run "a/b" from data.csv plot ends as run ab from data.
  EXPECT_EQ(PlotPictureFileName("10:30"), "10 30");
  EXPECT_EQ(PlotPictureFileName("run \"a/b\" from data.csv plot"), "run ab from data");
}

// Two saves in a row: the extension the table was read from decides the filter offered, while the
// filter answered decides the layout written.
TEST_F(ModifyAxisGui, TableDataFilesFollowTheFilterChosen) {
  TableRec* table = NewLookupTable("Fan", 3, 2);
  ASSERT_NE(table, nullptr);
  // Rows and columns count from 1. Row r holds r and 2.5 * r, so the first data row is 1 and 2.5.
  for (int r = 1; r <= 3; ++r) {
    table->SetCell(r, 1, r);
    table->SetCell(r, 2, 2.5 * r);
  }
  ChosenFile files;
  InstallFileDialogHost(&files);
  const std::string dir = testing::TempDir();
  // Read from a .CSV file: the dialog opens on "Data only (*.csv)".
  files.path = dir + "/table.txt";
  files.filter = 3;
  ASSERT_TRUE(SaveTableFromTabInfo(2, "Fan", ".CSV"));
  EXPECT_EQ(files.asked.FilterIndex, 5);
  EXPECT_EQ(files.asked.Title, "Save Table as");
  // Filter 3: the lookup text layout (its first line the row and column counts).
  std::ifstream in(files.path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.substr(0, 2), "3 ") << first;
  // The filter is remembered for a table not read from a file.
  files.path = dir + "/data.txt";
  files.filter = 1;
  ASSERT_TRUE(SaveTableFromTabInfo(2, "Fan", ""));
  // The save before was answered with filter 3, and that is offered now because no source
  // extension is given.
  EXPECT_EQ(files.asked.FilterIndex, 3);
  std::ifstream data(files.path);
  std::getline(data, first);
  // The data-only layout has no line of counts: it starts with the first cell, 1, and a tab.
  EXPECT_EQ(first.substr(0, 2), "1\t") << first;
}

TEST_F(ModifyAxisGui, SaveDialogAndThePicturesItWrites) {
  NewTab(static_cast<uint8_t>(PlotKind::Both));
  Plots().Tab(1)->UserCaption = "10:30";
  {
    TPlotSaveDialog dlg(nullptr, "Save Plot as");
    dlg.resize(700, 480);
    dlg.show();
    ASSERT_EQ(dlg.ResolutionBox->count(), 5);
    EXPECT_EQ(dlg.ResolutionBox->itemText(2), "300 dpi");
    EXPECT_EQ(dlg.ColorCB->text(), "Save Plot in Color");
    EXPECT_TRUE(dlg.selectedNameFilter().contains("*.emf"));
    dlg.ResolutionBox->setCurrentIndex(2);
    ShowAndSaveScreenshot(&dlg, "save_plot_dialog");
    dlg.reject();
  }
  {
    // Chosen and cancelled: offered again.
    TPlotSaveDialog dlg(nullptr, "Save Plot as");
    // The resolution outlives the dialog that set it, even one that was rejected, so a new dialog
    // starts with it.
    EXPECT_EQ(dlg.ResolutionBox->currentText(), "300 dpi");
  }
  const std::string dir = testing::TempDir();
  // The type chosen gives a name typed without an extension its suffix, and
  // the choice is offered again with the same suffix.
  auto chooseType = [](TPlotSaveDialog& dlg, const QString& filter) {
    // The object name is the one Qt's own file dialog gives its type list. The ASSERT below leaves
    // only this lambda, not the test.
    auto* types = dlg.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(types->findText(filter));
    // Setting the index from code doesn't emit textActivated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand to make the dialog react.
    emit types->textActivated(filter);
  };
  {
    TPlotSaveDialog dlg(nullptr, "Save Plot as");
    dlg.setDirectory(QString::fromStdString(dir));
    chooseType(dlg, "PNG (*.png)");
    EXPECT_EQ(dlg.defaultSuffix(), "png");
    auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("cycle");
    // QFileDialog declares accept as protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&dlg, "accept");
    ASSERT_FALSE(dlg.selectedFiles().isEmpty());
    EXPECT_TRUE(dlg.selectedFiles().first().endsWith("/cycle.png")) << dlg.selectedFiles().first().toStdString();
  }
  {
    TPlotSaveDialog dlg(nullptr, "Save Plot as");
    EXPECT_EQ(dlg.defaultSuffix(), "png");
    chooseType(dlg, "Picture (enhanced metafile) (*.emf)");
    EXPECT_EQ(dlg.defaultSuffix(), "emf");
    dlg.reject();
  }
  std::string why;
  ASSERT_TRUE(WritePlotPictureFile(1, dir + "/picture.wmf", 0, true, why)) << why;
  // The extension selects the format; a .wmf file starts with the placeable metafile key.
  EXPECT_EQ(Bytes(dir + "/picture.wmf", 4), std::string("\xD7\xCD\xC6\x9A", 4));
  // An extension that isn't known still succeeds and gives an enhanced metafile.
  ASSERT_TRUE(WritePlotPictureFile(1, dir + "/picture.xyz", 0, true, why)) << why;
  // The metafile signature sits at bytes 40 to 43, so 44 bytes are enough to reach it.
  const std::string emf = Bytes(dir + "/picture.xyz", 44);
  ASSERT_EQ(emf.size(), 44u);
  // The explicit length keeps the three zero bytes; without it the string would stop after the
  // first byte.
  EXPECT_EQ(emf.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  // The capital letters show that the extension is matched without regard to case.
  ASSERT_TRUE(WritePlotPictureFile(1, dir + "/picture.PNG", 1, false, why)) << why;
  EXPECT_EQ(Bytes(dir + "/picture.PNG", 4), "\x89PNG");
}

TEST_F(ModifyAxisGui, MenusAndTheWindowsOpenTheDialogs) {
  // The fixture owns the frame, so that TearDown can destroy it before the plots.
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  TPlotForm* form = AttachPlotWindow(frame.get());
  InstallPlotDialogHost(frame.get());
  frame->show();
  frame->UpdateNow();
  EXPECT_FALSE(frame->Action("ModifyAxes")->isEnabled());
  PlotTab& tab = NewTab(static_cast<uint8_t>(PlotKind::Both));
  // The tab was added straight to the list, so the form has to be told to catch up with it.
  form->Sync();
  ChildWindows().ShowChild(kSlotPlot);
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("ModifyAxes")->isEnabled());
  int opened = 0;
  // The callback is registered before the dialog opens, because the trigger runs a modal loop and
  // returns only once the dialog is closed. The callback must therefore close it itself.
  WhenModal([&opened](QWidget* w) {
    auto* d = qobject_cast<TModAxisDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Xaxis->isChecked());
    ++opened;
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  });
  frame->Action("ModifyAxes")->trigger();
  EXPECT_EQ(opened, 1);
  // The axis the user double-clicked.
  WhenModal([&opened](QWidget* w) {
    auto* d = qobject_cast<TModAxisDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->YAxis1->isChecked());
    ++opened;
    d->MaxVE->setText("20");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(PlotDialogs().ModifyAxis(tab, 2));
  EXPECT_EQ(opened, 2);
  EXPECT_DOUBLE_EQ(tab.Curves[0].MaxV[1], 20);
  // The tab menu's Information: a new title comes back to the tab.
  WhenModal([&opened](QWidget* w) {
    auto* d = qobject_cast<TTabInfoDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->TemplateGroup->isVisible());
    ++opened;
    d->TitleEdit->setText("Outlet");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  // The form counts tabs from 0, while Plots().Tab counts from 1, so both calls mean the same tab.
  form->TabInformation(0);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(Plots().Tab(1)->UserCaption, "Outlet");

  // Two templates applied, then Cancel: the look from before the first.
  const std::string dir = testing::TempDir();
  // Writes a template of the tab's present look with another curve color, border color and a width
  // 40 larger, so that applying it changes more than one part of the tab.
  auto writeTemplate = [&](const std::string& name, int color, int border) {
    PlotTemplate t = PlotTemplateOf(tab, FormatInfo());
    t.Curves[0] = {3, 8, color};
    t.BorderColor = border;
    t.RectWidth += 40;
    std::string why;
    EXPECT_TRUE(WritePlotTemplateFile(dir + "/" + name, t, why)) << why;
  };
  writeTemplate("a.zpt", 4, 2);
  writeTemplate("b.zpt", 6, 5);
  {
    // The file holds just the first line of a template, so reading it fails. The block closes the
    // stream, and with it writes the text out, before the dialog reads the file.
    std::ofstream bad(dir + "/bad.zpt", std::ios::binary);
    bad << "700 500  \\\\plot window width and height\r\n";
  }
  const PlotTab before = tab;
  ChosenFile files;
  InstallFileDialogHost(&files);
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TTabInfoDlg*>(w);
    ASSERT_NE(d, nullptr);
    files.path = dir + "/a.zpt";
    QTest::mouseClick(d->ApplyTemplateBtn, Qt::LeftButton);
    EXPECT_EQ(tab.Curves[0].ColorNo, 4);
    files.path = dir + "/b.zpt";
    QTest::mouseClick(d->ApplyTemplateBtn, Qt::LeftButton);
    EXPECT_EQ(tab.Curves[0].ColorNo, 6);
    EXPECT_EQ(tab.Settings.BorderColorNo, 5);
    files.path = dir + "/bad.zpt";
    QTest::mouseClick(d->ApplyTemplateBtn, Qt::LeftButton);
    EXPECT_NE(alerts.last_text.find("was not applied"), std::string::npos) << alerts.last_text;
    // The refused file leaves the look of the second template in place.
    EXPECT_EQ(tab.Curves[0].ColorNo, 6);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  });
  form->TabInformation(0);
  EXPECT_EQ(tab.Settings, before.Settings);
  EXPECT_EQ(tab.Curves, before.Curves);
  EXPECT_EQ(tab.Texts, before.Texts);
  // Three requests prove that the bad file was really asked for and not skipped.
  EXPECT_EQ(files.count, 3);

  // Delete: the tab goes and the solution values are cleared.
  struct CountingClear : SolutionValuesService {
    int cleared = 0;
    // Counts only calls with mode 1, so a clear of another kind would not satisfy the test.
    void Clear(int mode) override { cleared += mode == 1 ? 1 : 0; }
  } clears;
  InstallSolutionValuesService(&clears);
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TTabInfoDlg*>(w);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->DeleteBtn, Qt::LeftButton);
  });
  form->TabInformation(0);
  // The service is a local object, so it is uninstalled before it goes out of scope.
  InstallSolutionValuesService(nullptr);
  EXPECT_EQ(Plots().Count(), 0);
  EXPECT_EQ(clears.cleared, 1);
}

TEST_F(ModifyAxisGui, TableTabInformationOpensTheSharedDialog) {
  auto main = std::make_unique<ZorMainWindow>();
  main->resize(900, 620);
  AttachTableWindows(main.get());
  main->show();
  TableRec* table = NewLookupTable("Fan", 2, 2);
  ASSERT_NE(table, nullptr);
  table->Modified = true;
  // The lower-case extension of this name reaches the dialog as .CSV.
  table->CopyLookupName = "/data/fan.csv";
  QApplication::processEvents();
  TTableForm* f = TableForm(2);
  ASSERT_NE(f, nullptr);
  f->ShowInMainWindow();
  // Checks inside a callback that never ran would pass silently; this flag proves that it did.
  bool seen = false;
  WhenModal([&seen](QWidget* w) {
    auto* d = qobject_cast<TTabInfoDlg*>(w);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Information for Lookup Table 1");
    EXPECT_EQ(d->Fields().Ext, ".CSV");
    EXPECT_FALSE(d->AnimateGroup->isVisible());
    d->TitleEdit->setText("Fan data");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  f->OpenTabInfo(0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(TableByID(2, 1)->Name, "Fan data");
  // The table windows are detached while the local main window still exists.
  DetachTableWindows();
}

}  // namespace
}  // namespace zor
