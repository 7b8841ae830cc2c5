// A document opened with File > Open from another folder names its files
// beside itself, whichever of the window's calculation commands runs it:
// $Import reads the document's copy, not the one of the same name in the
// program's folder, and $Export writes beside the document. The working
// folder comes back afterwards; an untitled document keeps the program's
// folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "analyses/install.h"
#include "analyses/minmax/minmax_dialog.h"
#include "app/child_windows.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/ui/qt_hosts.h"
#include "core/warning_list.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "tables/table_model.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class AnswerFile : public FileDialogHost {
 public:
  std::string AskForFile(const FileDialogRequest&) override { return path; }
  std::string path;
};

// Min/Max minimises f over x; Uncertainty propagates x's into y. Solve Table
// keeps the headless answer (every run of the table).
class ChosenAnalyses : public AnalysesDialogs {
 public:
  std::optional<SolveTableRequest> MinMax(MinMaxDialogModel& m) override {
    const BlockRec& main = MainBlock();
    for (size_t i = 0; i < m.List1.size(); ++i)
      if (main.Var(m.List1[i]).Name == "f") m.ClickObjective(static_cast<int>(i));
    for (size_t i = 0; i < m.List2.size(); ++i)
      if (main.Var(m.List2[i]).Name == "x") m.SetFreeSelected(static_cast<int>(i), true);
    if (!m.Ok()) return std::nullopt;
    return m.TableRequest();
  }
  std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel& m) override {
    for (auto& i : m.Calculated) i.Chosen = i.Name == "y";
    for (auto& i : m.Measured) {
      i.Chosen = i.Name == "x";
      if (i.Chosen) MainBlock().Var(i.VarNo).Uncertainty = 0.1;
    }
    bool openGrid = false;
    if (!m.Ok(openGrid)) return std::nullopt;
    return m.Choice();
  }
};

class DocumentFolderGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    InstallFileDialogHost(&dialog);
    InstallAnalysesDialogs(&analyses);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(1000, 700);
    equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    frame->AddChildWindow(new TSolutionForm, kSlotSolution);
    frame->show();
    root = fs::temp_directory_path() / ("zor_gui_docfolder_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "doc");
    fs::create_directories(root / "run");
    // The document's own input, and one of the same name where the program runs.
    std::ofstream(root / "doc" / "in.txt") << "3\n";
    std::ofstream(root / "run" / "in.txt") << "14\n";
    before = fs::current_path();
    fs::current_path(root / "run");
  }
  void TearDown() override {
    fs::current_path(before);
    frame.reset();
    InstallAnalysesDialogs(nullptr);
    InstallFileDialogHost(nullptr);
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
    fs::remove_all(root);
  }
  double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -1e300;
  }
  void Run(const char* command) {
    QAction* a = frame->Action(command);
    ASSERT_NE(a, nullptr) << command;
    frame->UpdateNow();
    ASSERT_TRUE(a->isEnabled()) << command;
    a->trigger();
    QApplication::processEvents();
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ModelWarningHost warnings;
  AnswerFile dialog;
  ChosenAnalyses analyses;
  std::unique_ptr<MainFrame> frame;
  EquationsStandIn* equations = nullptr;
  fs::path root, before;
};

TEST_F(DocumentFolderGui, EveryCalculationCommandReadsAndWritesBesideTheOpenedDocument) {
  struct Route {
    const char* command;
    const char* equations;  // after the $Import and $Export lines
    std::function<void()> prepare;
    // The command writes the $Export file: Check/Format only compiles; a
    // Min/Max search writes it at the point it ends, as a solve does.
    bool exports;
  };
  const Route routes[] = {
      {"Solve", "x = 1\n", {}, true},
      {"CheckFormat", "x = 1\n", {}, false},
      {"SolveTable", "",
       [this] {
         TableRec* t = NewParametricTable(2, {VariableIndexByName(MainBlock(), "x")}, "Table 1");
         ASSERT_NE(t, nullptr);
         t->SetCell(1, 1, 1);
         t->SetCell(2, 1, 2);
       },
       true},
      {"MinMax", "f = (x - a)^2\n",
       [this] {
         VariableRec& x = MainBlock().Var(VariableIndexByName(MainBlock(), "x"));
         x.Guess = 1;
         x.Lower = 0;
         x.Upper = 10;
       },
       true},
      {"Uncertainty", "x = 1\n", {}, true},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.command);
    fs::remove(root / "doc" / "out.csv");
    fs::remove(root / "run" / "out.csv");
    const fs::path document = root / "doc" / (std::string(r.command) + ".txt");
    std::ofstream(document) << "$Import 'in.txt' a\n$Export 'out.csv' a\ny = a + x\n" << r.equations;
    dialog.path = document.string();
    Run("Open");
    ASSERT_EQ(OpenDocument().FileName, document.string()) << alerts.last_text;
    if (r.prepare) r.prepare();
    alerts.last_text.clear();
    Run(r.command);
    EXPECT_EQ(Value("a"), 3) << alerts.last_text;
    if (std::string(r.command) == "MinMax") EXPECT_NEAR(Value("x"), 3, 1e-3);
    EXPECT_EQ(fs::exists(root / "doc" / "out.csv"), r.exports) << alerts.last_text;
    if (r.exports) EXPECT_EQ(Read(root / "doc" / "out.csv").rfind("3", 0), 0u) << Read(root / "doc" / "out.csv");
    EXPECT_FALSE(fs::exists(root / "run" / "out.csv"));
    // Only the calculation ran in the document's folder.
    EXPECT_EQ(WorkingFolder(), "");
    EXPECT_EQ(fs::current_path(), root / "run");
  }

  // An untitled document has no folder of its own: the program's folder.
  Run("New");
  editor.SetText("$Import 'in.txt' a\ny = a\n");
  Run("Solve");
  EXPECT_EQ(Value("a"), 14) << alerts.last_text;
}

}  // namespace
}  // namespace zor
