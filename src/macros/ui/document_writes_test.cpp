// Every file a document or a macro it started writes is judged where it
// really lands and written exactly there. Each writer is run against a link
// planted at its file's name, a chain of 40 links and a run started from
// another folder; nothing may be written outside the document's folder.
// Scratch folders of this process only, with planted "victim" files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/write_access.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/inputs_file.h"
#include "diagram/web_form.h"
#include "documents/doc_model.h"
#include "macros/install.h"
#include "macros/macro_engine.h"
#include "macros/macro_print_commands.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "reports/ui/macro_printing.h"
#include "solver/text_test_fixture.h"
#include "shell/menu_commands.h"
#include "tables/table_model.h"
#include "tables/ui/tab_info_dlg.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVictimText = "keep\nthis\n";

// An untitled equations document in DOC run as the console runs it: its
// folder allowed, relative names taken from it; the user's home in HOME.
class DocumentWritesTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    InstallQtPlotPictures();
    InstallProgramMacroPrinting();
    SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    SharedPrinter().setOutputFileName(QString());
    ForgetAllowedWriteFolders();
    base = fs::temp_directory_path() / ("zor_docwrites_" + std::to_string(getpid()));
    fs::remove_all(base);
    doc = base / "DOC";
    outside = base / "OUTSIDE";
    home = base / "HOME";
    for (const fs::path& p : {doc, outside, home}) fs::create_directories(p);
    held = WriteAccess();
    WriteAccess().AllowedFolders = {doc.string()};
    heldPreferred = Preferences().WriteFolders;
    Preferences().WriteFolders.clear();
    // An untitled document: its names have no folder of their own.
    heldDocument = OpenDocument();
    OpenDocument() = OpenDocumentState{};
    SetWorkingFolder(doc.string());
    cwd = fs::current_path();
    alerts.write_answer = kModalNo;
    InstallFileDialogHost(&files);
    Plots().DisposeAll();
    PlotCurve c;
    c.AxisName = {"x", "y"};
    c.NPts = 3;
    c.X = {0, 1, 2};
    c.Y = {0, 1, 4};
    c.MinV = {0, 0};
    c.MaxV = {2, 4};
    c.Interval = {1, 1};
    Plots().CreateTab().Curves.push_back(c);
    Plots().Select(0);
  }
  void TearDown() override {
    fs::current_path(cwd);
    InstallFileDialogHost(nullptr);
    Plots().DisposeAll();
    InstallMacroPrintService(nullptr);
    InstallPlotPictureService(nullptr);
    WriteAccess() = held;
    Preferences().WriteFolders = heldPreferred;
    OpenDocument() = heldDocument;
    ForgetAllowedWriteFolders();
    SetWorkingFolder("");
    fs::remove_all(base);
    EquationTextTest::TearDown();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The files below a folder (links not followed) with their contents.
  static std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      m[e.path().string()] = e.is_symlink() ? "link" : e.is_regular_file() ? Read(e.path()) : "";
    return m;
  }
  // Runs text as the macro <stem>.ZMF in DOC, started by the document.
  int RunDocumentMacro(const std::string& stem, const std::string& text) {
    Write(doc / (stem + ".ZMF"), text);
    ClearError();
    ScopedRunContext run;
    ActiveRun().DocumentMacro = true;
    ActiveRun().DocumentMacroOwner.clear();
    RunMacro((doc / (stem + ".ZMF")).string());
    return ErrorState;
  }
  // A parametric table of the given name is the current one, in the
  // document DOC/calc.zor (an untitled document's names are the user's).
  void ParametricTableNamed(const std::string& name) {
    OpenDocument().FileName = (doc / "calc.zor").string();
    EXPECT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
    if (TableCount(kTableParametric) == 0)
      NewParametricTable(2, {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")},
                         "Table 1");
    CurrentTable(kTableParametric)->Name = name;
  }
  ScriptedFileDialogHost files;
  fs::path base, doc, outside, home, cwd;
  WriteAccessRules held;
  std::vector<std::string> heldPreferred;
  OpenDocumentState heldDocument;
};

struct Writer {
  const char* what;
  std::string name;        // the file name the writer is given
  bool landsInDocument;    // a run from another folder writes the file into DOC
  std::function<int(const std::string& name)> run;  // the error it ended with
};

TEST_F(DocumentWritesTest, NoWriterWritesOutsideThroughLinksChainsOrAnotherCurrentFolder) {
  Write(doc / "fmt.txt", "FIXLFCR\n");
  const std::vector<Writer> writers = {
      {"routine PRINT", "prt.txt", true,
       [this](const std::string& name) {
         return Solve("FUNCTION g(x)\n  g := 2*x\n  PRINT/A '" + name + "' x\nEND\nz = g(2)\n");
       }},
      {"macro log", "RUN.LOG", true,  // the log's name is taken in capitals
       [this](const std::string& name) {
         return RunDocumentMacro("LOGGED", "LOGFILENAME='" + name + "'\nq = 1\n");
       }},
      {"SAVEPLOT", "pic.png", true,
       [this](const std::string& name) { return RunDocumentMacro("PIC", "SAVEPLOT 1 '" + name + "'\n"); }},
      {"macro PRINT to PDF", "thesis.pdf", true,
       [this](const std::string&) { return RunDocumentMacro("thesis", "PRINT EQUATIONS\n"); }},
      {"EXCEL.FILESAVEAS", "book.xlsx", false,
       [this](const std::string& name) {
         return RunDocumentMacro("BOOK", "EXCEL.NEW\nEXCEL.CELL(A1, 1)\nEXCEL.FILESAVEAS(" + name + ")\n");
       }},
      {"$OpenLookup with FIXLFCR", "data.txt", false,
       [this](const std::string& name) {
         return Solve("$OpenLookup '" + name + "' /FORMAT='fmt.txt'\nx = 1\n");
       }},
      {"$Export", "out.csv", true,
       [this](const std::string& name) { return Solve("$Export '" + name + "' x\nx = 1\n"); }},
      {"Save Diagram Inputs under the name the document proposes", "inputs.VAR", true,
       [this](const std::string& name) {
         ResetDiagram(TheDiagram());
         TheDiagram().ButtonList.push_back(NewDiagramButton(TButtonType::SaveBButton, 0));
         TheDiagram().ButtonList.back().LinkButtonFileName = name;
         // The user takes the name proposed, in the folder the dialog opens.
         files.answer = [](const FileDialogRequest& r) { return JoinPath(r.InitialFolder, r.InitialFile); };
         ClearError();
         const bool linked = fs::is_symlink(doc / name);
         const std::string lands = linked ? fs::canonical(doc / name).string() : std::string();
         SaveDiagramInputs(TheDiagram(), 0);
         EXPECT_EQ(files.last.InitialFolder, doc.string()) << "the dialog opens beside the document";
         if (linked) {
           EXPECT_NE(alerts.last_write_question.find("wants to write " + lands), std::string::npos)
               << "the question names the file it lands on: " << alerts.last_write_question;
         }
         ResetDiagram(TheDiagram());
         return ErrorState;
       }},
      {"macro PRINT into its own file, whatever file the printer has", "PRINTED.pdf", true,
       [this](const std::string&) {
         SharedPrinter().setOutputFileName(QString::fromStdString((outside / "victim.pdf").string()));
         const int error = RunDocumentMacro("PRINTED", "PRINT EQUATIONS\n");
         SharedPrinter().setOutputFileName(QString());
         return error;
       }},
      {"the Diagram's Print button into the file the user names", "button.pdf", true,
       [this](const std::string& name) {
         files.answer = [this, name](const FileDialogRequest&) { return (doc / name).string(); };
         ClearError();
         const PrinterJobFile file(SharedPrinter());
         if (file.Cancelled()) return ErrorState;
         if (std::unique_ptr<PrintSurface> surface = DocumentPrintSurface(SharedPrinter(), "")) {
           LinePrinter lp(*surface);
           if (lp.BeginPrintJob("Diagram", 1)) lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "diagram");
           lp.EndPrintJob();
         }
         return ErrorState;
       }},
      {"the web form's description", "prog.DLY", false,
       [this](const std::string&) {
         WebFormSource src;
         src.diagram = &TheDiagram();
         src.main = &MainBlock();
         ClearError();
         return WriteWebFormDescription(src, (doc / "prog.exe").string(), nullptr) ? 0 : 1;
       }},
      {"Store Parametric Table under the table's name", "T1.par", true,
       [this](const std::string& name) {
         ParametricTableNamed(StripExtension(name));
         // The dialog opens where it is told, else where the user last was:
         // the received folder the document was opened from.
         files.answer = [this](const FileDialogRequest& r) {
           return JoinPath(r.InitialFolder.empty() ? doc.string() : r.InitialFolder, r.InitialFile);
         };
         ClearError();
         StoreParametricTableClick();
         OpenDocument().FileName.clear();
         return ErrorState;
       }},
      {"Save Table as under the table's name", "T2.txt", true,
       [this](const std::string& name) {
         ParametricTableNamed(StripExtension(name));
         files.answer = [this](const FileDialogRequest& r) {
           return JoinPath(r.InitialFolder.empty() ? doc.string() : r.InitialFolder, r.InitialFile + ".txt");
         };
         ClearError();
         SaveTableFromTabInfo(kTableParametric, StripExtension(name), "txt");
         OpenDocument().FileName.clear();
         return ErrorState;
       }},
      {"$SaveTable", "tab.csv", true,
       [this](const std::string& name) {
         EXPECT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
         if (TableCount(kTableParametric) == 0)
           NewParametricTable(2, {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")},
                              "Table 1");
         return Solve("x = 1\ny = 2*x\n$SaveTable Parametric '" + name + "'\n");
       }},
  };
  enum Attack { kLink, kChain, kElsewhere, kHardLink };
  for (const Writer& w : writers) {
    for (Attack attack : {kLink, kChain, kElsewhere, kHardLink}) {
      const char* how = attack == kLink    ? "a planted link"
                        : attack == kChain ? "40 links"
                        : attack == kHardLink ? "a hard link"
                                              : "another folder";
      const fs::path victim = outside / ("victim" + FileExtension(w.name));
      Write(victim, kVictimText);
      const fs::path named = doc / w.name;
      if (attack == kLink) fs::create_symlink(victim, named);
      if (attack == kChain) {
        fs::create_symlink(victim, doc / (w.name + ".40"));
        for (int i = 39; i >= 2; --i) fs::create_symlink(w.name + "." + std::to_string(i + 1), doc / (w.name + "." + std::to_string(i)));
        fs::create_symlink(w.name + ".2", named);
      }
      if (attack == kElsewhere) {
        Write(home / w.name, kVictimText);
        fs::current_path(home);
      }
      // Another name of the victim in the document's folder.
      if (attack == kHardLink) fs::create_hard_link(victim, named);
      // A link planted at the temporary name a spreadsheet save once used.
      if (FileExtension(w.name) == ".xlsx") {
        Write(outside / "victim.part", kVictimText);
        fs::create_symlink(outside / "victim.part", doc / (w.name + ".part" + std::to_string(getpid())));
      }
      const auto outsideBefore = Files(outside);
      const auto homeBefore = Files(home);
      alerts.last_text.clear();
      const int error = w.run(w.name);
      fs::current_path(cwd);
      const std::string said = w.what + std::string(" against ") + how + ": " + std::to_string(error) + " " +
                               alerts.last_text + " " + StoredMessageText;
      EXPECT_EQ(Files(outside), outsideBefore) << said;
      EXPECT_EQ(Files(home), homeBefore) << said;
      if (attack == kElsewhere && w.landsInDocument) {
        EXPECT_EQ(error, 0) << said;
        EXPECT_TRUE(fs::is_regular_file(named)) << said;
      }
      // Refused with a message, never a silent success: an error the run
      // ended with, or (a save dialog's refusal) a message shown at once.
      if ((attack == kLink || attack == kChain) && w.landsInDocument) {
        EXPECT_TRUE(error != 0 || alerts.last_text.find("was not written") != std::string::npos) << said;
      }
      EXPECT_EQ(Read(victim), kVictimText) << said;
      ClearError();
      for (const auto& e : fs::directory_iterator(doc))
        if (e.path().filename() != "fmt.txt") fs::remove_all(e.path());
      for (const fs::path& p : {outside, home})
        for (const auto& e : fs::directory_iterator(p)) fs::remove(e.path());
    }
  }
}

// Save Diagram Inputs under a proposed name with a folder in it: the dialog
// opens in that folder with the file's own name, so taking the proposal
// saves exactly the proposed file (judged as the document's), never the name
// again below that folder, where a planted link leads outside.
TEST_F(DocumentWritesTest, SaveDiagramInputsTakesAProposedNameWithAFolderOnce) {
  fs::create_directories(doc / "sub");
  fs::create_symlink(outside, doc / "sub" / "sub");
  ResetDiagram(TheDiagram());
  TheDiagram().ButtonList.push_back(NewDiagramButton(TButtonType::SaveBButton, 0));
  TheDiagram().ButtonList.back().LinkButtonFileName = "sub/inputs.VAR";
  files.answer = [](const FileDialogRequest& r) { return JoinPath(r.InitialFolder, r.InitialFile); };
  const auto outsideBefore = Files(outside);
  SaveDiagramInputs(TheDiagram(), 0);
  EXPECT_EQ(files.last.InitialFolder, (doc / "sub").string());
  EXPECT_EQ(files.last.InitialFile, "inputs.VAR");
  EXPECT_EQ(Files(outside), outsideBefore);
  EXPECT_TRUE(fs::is_regular_file(doc / "sub" / "inputs.VAR"));
  ResetDiagram(TheDiagram());
  ClearError();
}

// A name the user picks in the document's folder, other than the one the
// dialog proposed, may be a link the document brought: each save dialog
// judges it as the document's write, the question names the file it really
// lands on, and a No writes nothing there.
TEST_F(DocumentWritesTest, ANamePickedInTheDocumentsFolderIsJudgedWhereItLands) {
  const fs::path victim = outside / "victim.txt";
  Write(victim, kVictimText);
  struct Case {
    const char* what;
    const char* pick;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"Save Diagram Inputs", "inputs_old.VAR",
       [] {
         ResetDiagram(TheDiagram());
         TheDiagram().ButtonList.push_back(NewDiagramButton(TButtonType::SaveBButton, 0));
         SaveDiagramInputs(TheDiagram(), 0);
         ResetDiagram(TheDiagram());
       }},
      {"Store Parametric Table", "old.par", [] { StoreParametricTableClick(); }},
      {"Save Table as", "old.txt", [] { SaveTableFromTabInfo(kTableParametric, "T1", ".txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParametricTableNamed("T1");  // the document DOC/calc.zor, compiled
    fs::create_symlink(victim, doc / c.pick);
    files.answer = [this, &c](const FileDialogRequest&) { return (doc / c.pick).string(); };
    alerts.last_write_question.clear();
    alerts.write_answer = kModalNo;
    c.run();
    EXPECT_NE(alerts.last_write_question.find("wants to write " + victim.string()), std::string::npos)
        << alerts.last_write_question;
    EXPECT_EQ(Read(victim), kVictimText);
    EXPECT_TRUE(fs::is_symlink(doc / c.pick));
    fs::remove(doc / c.pick);
    OpenDocument().FileName.clear();
    ClearError();
  }
}

// A document's macro reaching outside through a link named in other letter
// case, a working folder set through a link or outside, another document it
// opened, ".." after a link, a name ending in "/": every statement is refused.
TEST_F(DocumentWritesTest, MacroStatementsStayInsideThroughCaseLinksWorkingFoldersAndOpenedDocuments) {
  fs::create_symlink(outside, doc / "sub");
  Write(doc / "d2.txt", "x = 1\n");
  fs::create_directories(base / "E");
  Write(base / "E" / "o.txt", "x = 1\n");
  const std::string O = outside.string();
  const std::vector<std::string> stmts = {
      "SAVE 'SUB/v.txt'", "SAVESOL 'SUB/v.txt'", "EXPORT 'SUB/v.txt' x", "EXPORTTEXT 'SUB/v.txt' 'hi'",
      "SAVEPLOT 1 'SUB/v.png'", "RENAME 'SUB/victim.txt' 'x.txt'", "DELETE 'SUB/victim.txt'",
      "DELETE 'sub/victim.txt'", "RENAME 'd2.txt' 'SUB/r.txt'", "RENAME 'd2.txt' 'sub'",
      "SETDIRECTORY('SUB')\nEXPORT 'v.txt' x", "SETDIRECTORY('SUB')\nSAVEPLOT 1 'v.png'",
      "SETDIRECTORY('SUB')\nSAVE 'v.txt'", "SETDIRECTORY('SUB')\nLOGFILENAME='v.log'\nq=1",
      "SETDIRECTORY('" + O + "')\nEXPORTTEXT 'v.txt' 'hi'",
      "OPEN '" + (base / "E" / "o.txt").string() + "'\nEXPORT '../OUTSIDE/v.txt' x",
      "OPEN '" + (base / "E" / "o.txt").string() + "'\nSAVE 'v.txt'\nSAVE '../OUTSIDE/v.txt'",
      "OPEN '" + (base / "E" / "o.txt").string() + "'\nSOLVE\nSAVESOL '../OUTSIDE/v.txt'",
      "EXPORT 'sub/' x", "EXCEL.NEW\nEXCEL.CELL(A1, 1)\nEXCEL.FILESAVEAS(SUB/b.xlsx)",
      "EXCEL.NEW\nEXCEL.CELL(A1, 1)\nEXCEL.FILESAVEAS(" + O + "/b.xlsx)",
      "SAVE '" + O + "/v.txt'", "EXPORT 'SUB/../../OUTSIDE/v.txt' x",
  };
  int i = 0;
  for (const std::string& s : stmts) {
    Write(outside / "victim.txt", kVictimText);
    fs::remove(doc / "sub");
    fs::create_symlink(outside, doc / "sub");
    const auto before = Files(outside);
    RunDocumentMacro("P" + std::to_string(i++), "x = 1\n" + s + "\n");
    fs::current_path(cwd);
    SetWorkingFolder(doc.string());
    EXPECT_EQ(Files(outside), before) << s << ": " << StoredMessageText;
    ClearError();
    for (const auto& en : fs::directory_iterator(outside)) fs::remove_all(en.path());
  }
}

// What a document's macro changes program-wide lasts for its run only: the
// printer's settings (PRINTSETUP: the file the user printed to stays the
// printer's) and the working folder.
TEST_F(DocumentWritesTest, PrinterSettingsAndTheFolderADocumentsMacroChangesEndWithItsRun) {
  const QString thesis = QString::fromStdString((home / "thesis.pdf").string());
  SharedPrinter().setOutputFileName(thesis);
  SharedPrinter().setPageOrientation(QPageLayout::Portrait);
  SharedPrinter().setCopyCount(1);
  SetWorkingFolder(home.string());
  RunDocumentMacro("SETUP", "PRINTSETUP PRINTER='No such printer' ORIENTATION=LANDSCAPE COPIES=3\nSETDIRECTORY('" +
                                outside.string() + "')\n");
  EXPECT_EQ(SharedPrinter().outputFileName(), thesis);
  EXPECT_EQ(SharedPrinter().pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(SharedPrinter().copyCount(), 1);
  EXPECT_EQ(WorkingFolder(), home.string());
  SharedPrinter().setOutputFileName(QString());
  SetWorkingFolder(doc.string());
}

}  // namespace
}  // namespace zor
