// Every editing dialog of the Diagram opened on an existing item of the
// sample document through the opener the user reaches it by, then closed
// with OK without a change: the saved document keeps every byte. Then the
// radio group's dialog on a group whose second button is checked keeps both
// buttons' statements and the checked button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/ui/shown_text_test_support.h"
#include "core/ui/when_modal.h"
#include "core/model.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "diagram/draw_tools.h"
#include "diagram/modes.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "documents/doc_io.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

// Finds the test data from the path of this source: ".../diagram/ui/x.cpp" is cut at the last
// "/ui/" and gives ".../diagram/testdata/diagram.zor". It needs a path with forward slashes, and
// the source tree present at run time.
std::string SampleDocument() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/ui/")) + "/testdata/diagram.zor";
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// vector, so callers first assert that the save succeeded.
std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two files first differ, for the failure message.
std::string FirstDifference(const std::vector<char>& a, const std::vector<char>& b) {
  // Walks the common start of both. For {1, 2, 3} and {1, 9, 3} the answer names index 1 and the
  // pairs 2/9 3/3. If one is the start of the other, the index is the shorter size and no pairs
  // follow.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "same";
  std::string s = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
                  std::to_string(i) + ":";
  // Shows at most 12 pairs and stops at the end of the shorter file. The cast to unsigned char
  // prints byte 0xFF as 255 and not as -1.
  for (size_t k = i; k < i + 12 && k < a.size() && k < b.size(); ++k)
    s += " " + std::to_string(static_cast<unsigned char>(a[k])) + "/" + std::to_string(static_cast<unsigned char>(b[k]));
  return s;
}

// Runs a whole program with its main frame and Diagram window, because the dialogs are reached
// through the form and the global diagram. Alerts go to a headless host, so an error message
// cannot block a test and its text is there for the failure output.
class DiagramDialogOkTest : public ::testing::Test {
 protected:
  // The program is started before the frame is made, and the Diagram window is attached to its
  // slot before MainDiagramForm is asked for it.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    form = MainDiagramForm();
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    ShowDiagramToolBars(true);
    // The button cases open their dialogs through RunDiagramButtonDialog, so the Qt dialogs are
    // installed before a test starts.
    InstallQtDiagramButtonDialogs();
    QApplication::processEvents();
  }
  // Clears the slot before the frame is destroyed, so no pointer to a dead form stays behind, and
  // removes the alert host before the member it points to goes. Emptying the global diagram
  // matters to tests that do not load a document, such as the radio group one, which expects its
  // group at index 0.
  void TearDown() override {
    ShowDiagramToolBars(false);
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  std::string Path(const std::string& name) const { return ::testing::TempDir() + "/dialog_ok_" + name; }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TDiagramForm* form = nullptr;
};

// One kind of item to open. Both functions search the diagram anew when called and keep no index
// or pointer, since the document is read again between cases.
struct OpenCase {
  std::string what;
  std::function<bool(const DiagramModel&)> present;  // the sample holds one
  std::function<void(TDiagramForm*)> open;           // opens its dialog
};

// The index of the first matching text of window 0, or -1. The cases open their dialogs for that
// window, so texts of other windows are passed over.
int FirstText(const DiagramModel& m, const std::function<bool(const DiagramTextRec&)>& is) {
  for (size_t i = 0; i < m.TextList.size(); ++i)
    if (m.TextList[i].WindowNo == 0 && is(m.TextList[i])) return static_cast<int>(i);
  return -1;
}
// Unlike the text and object searches this one does not look at the window, as the button opener
// takes only the index.
int FirstButton(const DiagramModel& m, TButtonType type) {
  for (size_t i = 0; i < m.ButtonList.size(); ++i)
    if (m.ButtonList[i].ButtonType == type) return static_cast<int>(i);
  return -1;
}
int FirstObject(const DiagramModel& m, PlotObjectKind kind) {
  for (size_t i = 0; i < m.ObjectList.size(); ++i)
    if (m.ObjectList[i].Rec.ObjectType == static_cast<uint8_t>(kind) && m.ObjectList[i].Rec.WindowNo == 0)
      return static_cast<int>(i);
  return -1;
}

bool IsType(const DiagramTextRec& t, DiagTextType k) { return t.TextType == static_cast<uint8_t>(k); }

// Each builder returns a pair of present and open made from the same condition. The tests call
// open only after present has answered true, so the opener does not receive the -1 of a failed
// search.
std::vector<OpenCase> Cases() {
  // The condition is captured by value because the lambdas live on in the returned vector after
  // the builder's argument is gone.
  auto text = [](std::function<bool(const DiagramTextRec&)> is) {
    return std::pair{[is](const DiagramModel& m) { return FirstText(m, is) >= 0; },
                     [is](TDiagramForm* f) { RunTextItemDialog(f, 0, FirstText(TheDiagram(), is)); }};
  };
  auto button = [](TButtonType type) {
    return std::pair{[type](const DiagramModel& m) { return FirstButton(m, type) >= 0; },
                     [type](TDiagramForm* f) { RunDiagramButtonDialog(f, FirstButton(TheDiagram(), type)); }};
  };
  auto object = [](PlotObjectKind kind) {
    return std::pair{[kind](const DiagramModel& m) { return FirstObject(m, kind) >= 0; },
                     [kind](TDiagramForm* f) { RunDiagramObjectDialog(f, 0, FirstObject(TheDiagram(), kind)); }};
  };
  auto control = [](DiagramControlTool tool) {
    return std::pair{
        [tool](const DiagramModel& m) {
          // Two tools are handled: whatever is not the check box is taken as the radio group, so
          // another control needs its own branch here and below.
          return tool == DiagramControlTool::CheckBox ? !m.CheckButtonList.empty() : !m.RadioGroupList.empty();
        },
        [tool](TDiagramForm* f) {
          // A selected control and its tool: the control's own dialog.
          DiagramModel& m = TheDiagram();
          if (tool == DiagramControlTool::CheckBox) m.CheckButtonList[0].Selected = true;
          else m.RadioGroupList[0].Selected = true;
          DiagramEditing(f)->StartControlTool(tool);
          // The selection was made only to reach the dialog, so it is cleared before the test
          // saves or goes on.
          ClearDiagramSelection(m);
        }};
  };
  std::vector<OpenCase> out;
  auto add = [&out](const std::string& what, auto p) { out.push_back({what, p.first, p.second}); };
  add("text", text([](const DiagramTextRec& t) { return IsType(t, DiagTextType::justtext); }));
  // The sample's numeric input is a slider: the plain input is the same
  // item without it (see the test).
  add("input", text([](const DiagramTextRec& t) {
        // Leaves out sliders and drop-downs, so this case and the two input cases below do not
        // pick the same item.
        return IsType(t, DiagTextType::inputvar) && !t.Slider && !t.DropDown;
      }));
  add("output", text([](const DiagramTextRec& t) { return IsType(t, DiagTextType::outputvar); }));
  add("slider", text([](const DiagramTextRec& t) { return IsType(t, DiagTextType::inputvar) && t.Slider; }));
  add("drop-down", text([](const DiagramTextRec& t) { return IsType(t, DiagTextType::inputvar) && t.DropDown; }));
  add("formatted text", object(PlotObjectKind::RichText));
  add("rectangle", object(PlotObjectKind::Box));
  add("check box", control(DiagramControlTool::CheckBox));
  add("radio group", control(DiagramControlTool::RadioGroup));
  add("calculate button", button(TButtonType::CalcBButton));
  add("plot button", button(TButtonType::PlotBButton));
  add("link button", button(TButtonType::LinkBButton));
  add("help button", button(TButtonType::HelpBButton));
  add("print button", button(TButtonType::PrintBButton));
  add("save inputs button", button(TButtonType::SaveBButton));
  add("load inputs button", button(TButtonType::LoadBButton));
  // Groups and hot areas have openers with signatures of their own, so they are added without a
  // builder.
  out.push_back({"group", [](const DiagramModel& m) { return FirstObject(m, PlotObjectKind::Group) >= 0; },
                 [](TDiagramForm* f) { RunGroupDialog(f, FirstObject(TheDiagram(), PlotObjectKind::Group)); }});
  out.push_back({"hot area", [](const DiagramModel& m) { return !m.HotAreaList.empty(); },
                 [](TDiagramForm* f) { RunHotAreaDialog(f, 0); }});
  return out;
}

// Compares two saves made by this program, one before and one after the dialog, and not the sample
// file itself, so only what the dialog did can show as a difference. The sample is read again for
// each case to keep the cases independent.
TEST_F(DiagramDialogOkTest, OkWithoutAChangeKeepsTheDocumentByteForByte) {
  for (const OpenCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ReadDocumentFile(false, SampleDocument())) << alerts.last_text;
    QApplication::processEvents();
    // Done before the first save, so that the missing slider is in both files and does not count
    // as a change.
    if (c.what == "input")
      for (DiagramTextRec& t : TheDiagram().TextList)
        if (IsType(t, DiagTextType::inputvar)) t.Slider.reset();
    // A missing kind fails the test but lets the other cases run, where an ASSERT would end it
    // here.
    if (!c.present(TheDiagram())) {
      ADD_FAILURE() << "the sample document holds no " << c.what;
      continue;
    }
    ASSERT_TRUE(SaveDocument(Path("before.zor"), false, true));
    // Armed before the opener is called, because the opener does not return until its dialog is
    // closed.
    OkClicker ok;
    ok.Arm();
    c.open(form);
    QApplication::processEvents();
    // An empty title means the clicker met no dialog; without this check the two files would match
    // and the case would pass for nothing.
    EXPECT_FALSE(ok.title.empty()) << "no dialog opened";
    EXPECT_FALSE(ok.refused) << ok.title << " refused its own OK";
    ASSERT_TRUE(SaveDocument(Path("after.zor"), false, true));
    const std::vector<char> before = Bytes(Path("before.zor")), after = Bytes(Path("after.zor"));
    EXPECT_TRUE(before == after) << ok.title << " changed the document: " << FirstDifference(before, after);
  }
}

// A radio group with the second of its buttons checked: the dialog opens on
// that button, shows its statements, and OK keeps both buttons' statements
// and the checked button.
TEST_F(DiagramDialogOkTest, TheRadioGroupDialogKeepsEveryButtonsStatements) {
  // Works on an empty diagram, so the group pushed below is at index 0.
  DiagramModel& m = TheDiagram();
  DiagramRadioGroupRec g;
  g.Caption = "Case";
  g.Items = {"one", "two"};
  g.DowhenChecked = {{"a = 1"}, {"a = 2"}};
  // Indexes count from 0, so 1 is the second button, "two", whose statement is "a = 2".
  g.ItemIndex = 1;
  g.LastButtonChecked = 1;
  g.HoldLeft = 40, g.HoldTop = 200, g.Width = 160, g.Height = 80;
  m.RadioGroupList.push_back(g);
  RedrawDiagramWindows();
  QApplication::processEvents();
  std::string memo;
  // Scheduled before the dialog opens and run by the dialog's own event loop, as the call that
  // opens it blocks. If no dialog is up, memo stays empty and the check below fails.
  QTimer::singleShot(0, [&memo] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    if (auto* e = d->findChild<QPlainTextEdit*>()) memo = e->toPlainText().toStdString();
    // The button text may carry a mnemonic mark, so the ampersand is removed before the
    // comparison.
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  });
  m.RadioGroupList[0].Selected = true;
  DiagramEditing(form)->StartControlTool(DiagramControlTool::RadioGroup);
  // Seen from inside the dialog: it opened on the checked button and not on the first one.
  EXPECT_EQ(memo, "a = 2");
  const DiagramRadioGroupRec& after = m.RadioGroupList[0];
  EXPECT_EQ(after.DowhenChecked, (std::vector<std::vector<std::string>>{{"a = 1"}, {"a = 2"}}));
  EXPECT_EQ(after.ItemIndex, 1);
  EXPECT_EQ(after.LastButtonChecked, 1);
}

// The check box and radio group dialogs opened on an existing item, twice
// over: each time the dialog has the same size and every label shows its
// whole text.
// Every item's dialog shows the captions, texts and file names a document
// brings as written, in its labels and tooltips.
TEST_F(DiagramDialogOkTest, EveryDialogShowsTheDocumentsTextAsWritten) {
  // Text that Qt would take for rich text if a label guessed its format; it would then show as
  // "Pump OK" without the tags.
  const std::string kText = "<h1><u>Pump OK</u></h1>";
  ASSERT_TRUE(ReadDocumentFile(false, SampleDocument())) << alerts.last_text;
  DiagramModel& m = TheDiagram();
  for (DiagramTextRec& t : m.TextList)
    if (t.TextType == static_cast<uint8_t>(DiagTextType::justtext)) t.theText = kText;
  for (DiagramButtonRec& b : m.ButtonList) {
    b.Caption = kText;
    b.LinkButtonFileName = kText + ".zor";
  }
  for (DiagramCheckBoxRec& c : m.CheckButtonList) c.Caption = kText;
  for (DiagramRadioGroupRec& r : m.RadioGroupList) {
    r.Caption = kText;
    for (std::string& item : r.Items) item = kText;
  }
  for (HotAreaRec& h : m.HotAreaList) h.Name = kText;
  QApplication::processEvents();
  for (const OpenCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Skipped without a failure, since the byte-for-byte test already reports a kind the sample
    // lacks.
    if (!c.present(TheDiagram())) continue;
    // Read once the dialog is up, then closed; a shared state outlives a
    // case whose dialog never comes.
    struct Read {
      bool opened = false;
      std::vector<std::string> shown;
    };
    auto state = std::make_shared<Read>();
    const bool screenshot = c.what == "check box";
    // The function schedules itself again until a dialog is up. It holds itself only weakly,
    // because a strong pointer would form a cycle and never be freed; the pending timer holds the
    // strong one between turns.
    auto read = std::make_shared<std::function<void(int)>>();
    *read = [state, screenshot, weak = std::weak_ptr<std::function<void(int)>>(read), kText](int turns) {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) {
        // Gives up when the turns run out, so a case whose dialog never opens ends in a failed
        // check and not in an endless chain of timers.
        if (auto again = weak.lock(); again && turns > 0) QTimer::singleShot(0, [again, turns] { (*again)(turns - 1); });
        return;
      }
      state->opened = true;
      if (screenshot) SaveScreenshot(d, "diagram_check_box_dialog_markup_caption");
      state->shown = testing_support::ShownAsMarkup(d, QString::fromStdString(kText), "Pump OK");
      // Closed by reject, so the document keeps its marked-up texts for the cases that follow; it
      // is not read again between them.
      d->reject();
    };
    QTimer::singleShot(0, [read] { (*read)(400); });
    c.open(form);
    QApplication::processEvents();
    // Checked apart from the list, which is also empty when no dialog was ever read.
    EXPECT_TRUE(state->opened);
    EXPECT_EQ(state->shown, std::vector<std::string>{});
  }
}

TEST_F(DiagramDialogOkTest, ReopenedControlDialogsKeepTheirSizeAndWholeLabels) {
  ASSERT_TRUE(ReadDocumentFile(false, SampleDocument())) << alerts.last_text;
  QApplication::processEvents();
  for (DiagramControlTool tool : {DiagramControlTool::CheckBox, DiagramControlTool::RadioGroup}) {
    const bool box = tool == DiagramControlTool::CheckBox;
    SCOPED_TRACE(box ? "check box" : "radio group");
    // Guards the access to element 0 in the rounds below.
    ASSERT_FALSE(box ? TheDiagram().CheckButtonList.empty() : TheDiagram().RadioGroupList.empty());
    std::vector<QSize> sizes;
    for (int round = 1; round <= 2; ++round) {
      std::vector<std::string> clipped;
      // Captures the locals by reference. This holds because the timer runs during the opener, or
      // at the latest in the processEvents at the end of the round, while they still exist.
      QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        // Lets pending layout work finish, so the size and the label widths measured next are the
        // ones a user would see.
        QApplication::processEvents();
        sizes.push_back(d->size());
        SaveScreenshot(d, QString("diagram_%1_dialog_reopened_%2").arg(box ? "check_box" : "radio").arg(round));
        for (QLabel* l : d->findChildren<QLabel*>())
          if (l->isVisible() && l->width() < l->sizeHint().width()) clipped.push_back(l->text().toStdString());
        // Reject leaves the control as it was, so both rounds open the same dialog on the same
        // data.
        d->reject();
      });
      DiagramModel& m = TheDiagram();
      if (box) m.CheckButtonList[0].Selected = true;
      else m.RadioGroupList[0].Selected = true;
      DiagramEditing(form)->StartControlTool(tool);
      ClearDiagramSelection(m);
      QApplication::processEvents();
      // The message is built only on failure, so front() is not called on an empty list.
      EXPECT_TRUE(clipped.empty()) << "round " << round << ", clipped: " << clipped.front();
    }
    // A round whose dialog did not open adds no size; stopping here keeps the two indexes below in
    // range.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], sizes[1]);
  }
}

}  // namespace
}  // namespace zor
