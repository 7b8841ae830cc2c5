#include "reports/report_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/variable_references.h"
#include "core/document_state.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "diagram/diagram_model.h"
#include "diagram/install.h"
#include "documents/doc_test_support.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "plots/model/install.h"
#include "plots/model/plot_list.h"
#include "reports/report_dialogs_model.h"
#include "windows/equations/commands.h"

namespace zor {
namespace {

// Joined text of display pieces, with sub- and superscripts marked _{} ^{}.
std::string Shown(const std::vector<ReportTextPiece>& pieces) {
  std::string s;
  for (const ReportTextPiece& p : pieces)
    s += p.script == RichScript::Sub ? "_{" + p.text + "}" : p.script == RichScript::Super ? "^{" + p.text + "}" : p.text;
  return s;
}

// The visible text of a report and the hidden markers with it.
std::string Visible(const ReportDocument& r) { return RichTextPlain(r.text.paragraphs); }
std::string WithHidden(const ReportDocument& r) { return RichTextPlain(r.text.paragraphs, true); }

class ReportModelTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallPlotModel();
    InstallDiagramModel();
    InstallReportModel();
    TheReport() = ReportDocument{};
    Solved(true);
  }
  // The values the tests give the variables count as a solution of the
  // current equations, or (false) as none.
  static void Solved(bool on) {
    SolveReport s;
    s.ran = s.available = on;
    RecordSolveReport(s);
  }
  void TearDown() override {
    UninstallReportModel();
    UninstallDiagramModel();
    UninstallPlotModel();
    TheReport() = ReportDocument{};
    DocumentTest::TearDown();
  }
  int Var(const char* name, double value, const char* units = "", int inUse = 1) {
    const int k = FindOrAddVariable(name);
    VariableRec& v = MainBlock().Var(k);
    v.Value = value;
    v.Units = units;
    v.InUse = static_cast<int16_t>(inUse);
    v.DisplayF = DecForm{DecStyle::FixedDecimal, 2};
    return k;
  }
  // A report of one paragraph: "Q is ", the inserted variable, " here".
  static ReportDocument Inserted(int type, int varNo) {
    ReportDocument r;
    RichParagraph p;
    RichCharFormat f;
    f.face = "Arial";
    f.halfPoints = 20;
    p.runs.push_back({"Q is ", f, std::nullopt});
    for (RichRun& run : VariableInsertionRuns(type, varNo, f, false)) p.runs.push_back(run);
    p.runs.push_back({" here", f, std::nullopt});
    r.text.paragraphs.push_back(p);
    return r;
  }
};

// The stored form: a hidden, protected prefix, the display text, a hidden
// suffix; read back as one inserted variable and written back byte for byte.
TEST_F(ReportModelTest, StoredFormReadsAsOneInsertedVariable) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\r\n\\pard\\plain\\f0\\fs20 Q is "
      "{\\protect\\v ##03_12_}{\\protect Q=5.00}{\\protect\\v ##99}\\plain\\f0\\fs20  kJ \\strike gone\\strike0\\par\r\n}";
  RichText t;
  std::string why;
  ASSERT_TRUE(ReadRichText(rtf, t, why)) << why;
  const auto markers = FindReportMarkers(t.paragraphs);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_FALSE(markers[0].plot);
  EXPECT_EQ(markers[0].type, 3);
  EXPECT_EQ(markers[0].varNo, 12);
  EXPECT_EQ(WriteRichText(t), rtf);
  // Strike-out stays strike-out, never hidden.
  bool struck = false;
  for (const RichRun& r : t.paragraphs[0].runs) struck |= r.format.strike && !r.format.hidden && r.text == "gone";
  EXPECT_TRUE(struck);
  // Typed text that looks like a marker is no marker.
  ASSERT_TRUE(ReadRichText("{\\rtf1 C## and ##03_12_ x ##99\\par}", t, why));
  EXPECT_TRUE(FindReportMarkers(t.paragraphs).empty());
}

// Names are set as the Solution window sets them (Greek letters, DELTA
// joined to what follows, subscripts after "_", accents); a value, a
// string's too, stands as it is.
TEST_F(ReportModelTest, DisplayTexts) {
  const int h = Var("H", 12.5, "kJ/kg");
  const int idle = Var("IDLE", 3, "m", 0);
  const int t1 = Var("T_1", 300);
  const int dp = Var("DELTAP", 5, "kPa");
  const int dt = Var("DELTAT_max", 10, "K");
  const int eta = Var("eta_pump", 0.8);
  const int xbar = Var("x_bar", 1);
  const int area = Var("A", 2, "m^2");
  const int pipe = Var("Pipe$", InternString("pipe_1 & b"));
  MainBlock().Var(pipe).isStringVar = true;
  struct Case {
    int type, var;
    std::string shown;
  } cases[] = {
      {1, h, "12.50"},
      {2, h, "12.50 [kJ/kg]"},
      {3, h, "H=12.50 [kJ/kg]"},
      {4, h, " [kJ/kg]"},
      {5, h, "H"},
      {2, idle, "n/a [m]"},
      {6, t1, "T_{1}=300.00"},
      {2, area, "2.00 [m^{2}]"},
      {3, dp, "\u0394P=5.00 [kPa]"},
      {3, dt, "\u0394T_{max}=10.00 [K]"},
      {6, eta, "\u03B7_{pump}=0.80"},
      {5, xbar, "x\u0304"},
      {6, pipe, "Pipe$='pipe_1 & b'"},
      {1, pipe, "'pipe_1 & b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(VariableDisplayText(c.type, c.var)), c.shown) << c.type;
  // The window, its print and its exports show the same text.
  ReportDocument r = Inserted(3, dt);
  EXPECT_EQ(Visible(r), "Q is \u0394Tmax=10.00 [K] here");
  EXPECT_EQ(ReportExportText(StripReportMarkers(r.text.paragraphs)), "Q is \u0394Tmax=10.00 [K] here\r\n");
  EXPECT_NE(ReportExportRtf(StripReportMarkers(r.text.paragraphs)).find("\\u916?T\\plain\\f0\\fs13\\dn6 max\\plain"),
            std::string::npos);
  // No limit on the number of runs.
  std::string many;
  for (int k = 1; k <= 45; ++k) many += "x_" + std::to_string(k) + " ";
  int subs = 0;
  for (const ReportTextPiece& p : MarkSubSupInText(many)) subs += p.script == RichScript::Sub;
  EXPECT_EQ(subs, 45);
}

TEST_F(ReportModelTest, ValueChangeRule) {
  struct Case {
    double shown, current;
    bool changed;
  } cases[] = {
      {100, 100.0000005, false}, {100, 100.00001, true},  {-100, -100.0000005, false},
      {-100, -100.00001, true},  {0.005, 0.005000005, false}, {0.005, 0.00500002, true},
      {5, -9999, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportValueChanged(c.shown, c.current), c.changed) << c.shown << " " << c.current;
}

TEST_F(ReportModelTest, RefreshRewritesOnlyWhatChanged) {
  const int q = Var("Q", 5, "kJ");
  ReportDocument r = Inserted(2, q);
  r.text.stored = "stored";
  EXPECT_EQ(Visible(r), "Q is 5.00 [kJ] here");
  // A fresh list is out of date everywhere, but the same text is no change.
  RebuildReportVars(r);
  EXPECT_FALSE(RefreshReport(r));
  EXPECT_EQ(r.text.stored, "stored");
  MainBlock().Var(q).Value = 5.0000000001;
  EXPECT_FALSE(RefreshReport(r));
  MainBlock().Var(q).Value = 7.25;
  EXPECT_TRUE(RefreshReport(r));
  EXPECT_TRUE(r.text.stored.empty());
  EXPECT_EQ(Visible(r), "Q is 7.25 [kJ] here");
  EXPECT_EQ(WithHidden(r), "Q is ##02_1_7.25 [kJ]##99 here");
  EXPECT_FALSE(RefreshReport(r));
  MainBlock().Var(q).InUse = 0;
  EXPECT_TRUE(RefreshReport(r));
  EXPECT_EQ(Visible(r), "Q is n/a [kJ] here");
}

// Without a solution of the current equations (a document just read, an
// edit since the last solve) a shown value is left out, greyed, in the
// window and in every text made of the report (LaTeX, export); names and
// units still follow, and a value given from outside the equations (a
// macro's) shows as it is. The next solution writes the value again.
TEST_F(ReportModelTest, ValuesFollowOnlyASolutionOfTheCurrentEquations) {
  const int q = Var("Q", 5, "kJ");
  const int given = Var("N", 4, "", -4);
  ReportDocument r = Inserted(2, q);
  ReportDocument named = Inserted(5, q);
  ReportDocument macro = Inserted(1, given);
  RebuildReportVars(r);
  RebuildReportVars(named);
  RebuildReportVars(macro);
  Solved(false);
  MainBlock().Var(q).Value = 1;  // a guess
  EXPECT_TRUE(RefreshReport(r));
  EXPECT_EQ(Visible(r), "Q is **** [kJ] here");
  EXPECT_EQ(ReportExportText(r.text.paragraphs), "Q is **** [kJ] here\r\n");
  bool grey = false;
  for (const RichRun& run : r.text.paragraphs[0].runs)
    if (run.text.find('*') != std::string::npos) grey = run.format.colour == 0x808080u;
  EXPECT_TRUE(grey);
  EXPECT_FALSE(RefreshReport(r)) << "left out once";
  EXPECT_FALSE(RefreshReport(macro));
  EXPECT_EQ(Visible(macro), "Q is 4.00 here");
  MainBlock().Var(q).Name = "Heat";
  EXPECT_TRUE(RefreshReport(named));
  EXPECT_EQ(Visible(named), "Q is Heat here");
  Solved(true);
  EXPECT_TRUE(RefreshReport(r)) << "the same value as before the edit is written again";
  EXPECT_EQ(Visible(r), "Q is 1.00 [kJ] here");
  MainBlock().Var(q).Value = 7.25;
  EXPECT_TRUE(RefreshReport(r));
  EXPECT_EQ(Visible(r), "Q is 7.25 [kJ] here");
  for (const RichRun& run : r.text.paragraphs[0].runs) EXPECT_FALSE(run.format.colour.has_value()) << run.text;
}

// A report read from a document rewrites every inserted variable at its
// first refresh: the shown "Q=5" was stored, the value is now 9.
TEST_F(ReportModelTest, StoredReportIsRewrittenAtFirstRefresh) {
  Var("A", 1);
  const int q = Var("Q", 9, "kJ");
  ASSERT_EQ(q, 2);
  ReportDocument r;
  std::string why;
  ASSERT_TRUE(ReadRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 {\\protect\\v ##03_2_}{\\protect Q=5}"
                           "{\\protect\\v ##99} and {\\protect\\v ##01_77_}{\\protect 1}{\\protect\\v ##99}\\par}",
                           r.text, why))
      << why;
  RebuildReportVars(r);
  ASSERT_EQ(r.vars.size(), 1u);  // variable 77 does not exist
  EXPECT_EQ(r.vars[0].Value, -9999);
  EXPECT_TRUE(RefreshReport(r));
  EXPECT_EQ(Visible(r), "Q=9.00 [kJ] and 1");
}

TEST_F(ReportModelTest, PurgeRenumbersInsertions) {
  for (int k = 1; k <= 12; ++k) Var(("V" + std::to_string(k)).c_str(), k);
  ReportDocument r = Inserted(3, 12);
  TheReport() = r;
  std::vector<int> refs;
  for (VariableReferenceHolder* h : VariableReferenceHolders()) h->CollectReferences(refs);
  EXPECT_NE(std::find(refs.begin(), refs.end(), 12), refs.end());
  std::vector<int> map(13, 0);
  map[12] = 7;
  for (VariableReferenceHolder* h : VariableReferenceHolders()) {
    EXPECT_EQ(h->CannotRenumber(), "");
    h->Renumber(map);
  }
  EXPECT_NE(WithHidden(TheReport()).find("##03_7_V12=12.00##99"), std::string::npos) << WithHidden(TheReport());
  EXPECT_FALSE(DocumentSaved());
}

TEST_F(ReportModelTest, ExportAndImport) {
  const int q = Var("Q", 5, "kJ");
  ReportDocument r = Inserted(3, q);
  RichCharFormat f;
  r.text.paragraphs.push_back({});
  r.text.paragraphs.back().runs.push_back({"C## and ##1abc_ stay", f, std::nullopt});
  const std::string rtf = ReportExportRtf(r.text.paragraphs);
  EXPECT_EQ(rtf.find("##0"), std::string::npos);
  EXPECT_EQ(rtf.find("##99"), std::string::npos);
  EXPECT_EQ(rtf.find("\\v"), std::string::npos);
  EXPECT_EQ(rtf.find("\\protect"), std::string::npos);
  EXPECT_NE(rtf.find("C## and ##1abc_ stay"), std::string::npos);
  EXPECT_EQ(ReportExportText(r.text.paragraphs), "Q is Q=5.00 [kJ] here\r\nC## and ##1abc_ stay\r\n");

  std::string why;
  ASSERT_TRUE(ExportReportFile(r.text.paragraphs, Path("report.RTF"), why)) << why;
  std::string text;
  bool missing = false;
  ASSERT_TRUE(ImportReportFile(Path("report.RTF"), text, missing, why)) << why;
  EXPECT_EQ(text, "Q is Q=5.00 [kJ] here\r\nC## and ##1abc_ stay");
  ASSERT_TRUE(ExportReportFile(r.text.paragraphs, Path("report.txt"), why));
  ASSERT_TRUE(ImportReportFile(Path("report.txt"), text, missing, why));
  EXPECT_EQ(text, "Q is Q=5.00 [kJ] here\r\nC## and ##1abc_ stay\r\n");
  EXPECT_FALSE(ImportReportFile(Path("none.rtf"), text, missing, why));
  EXPECT_TRUE(missing);
  EXPECT_FALSE(ExportReportFile(r.text.paragraphs, Path("no/such/dir/r.rtf"), why));
  // A hard link at the name (another name of someone's file) is replaced by
  // the new file, never emptied and written.
  std::ofstream(Path("victim.txt"), std::ios::binary) << "keep";
  std::filesystem::create_hard_link(Path("victim.txt"), Path("linked.txt"));
  ASSERT_TRUE(ExportReportFile(r.text.paragraphs, Path("linked.txt"), why)) << why;
  ASSERT_TRUE(ImportReportFile(Path("victim.txt"), text, missing, why));
  EXPECT_EQ(text, "keep");
  ASSERT_TRUE(ImportReportFile(Path("linked.txt"), text, missing, why));
  EXPECT_EQ(text, "Q is Q=5.00 [kJ] here\r\nC## and ##1abc_ stay\r\n");
}

class RecordingCommands : public EquationsCommands {
 public:
  bool table = false;
  std::vector<std::string> ran;
  bool WindowExists(int slot) override { return table && slot == kSlotParametric; }
  void Run(std::string_view command) override { ran.emplace_back(command); }
};

TEST_F(ReportModelTest, Links) {
  RecordingCommands commands;
  EquationsCommands& before = EqCommands();
  InstallEquationsCommands(&commands);
  ReportLinkClick("\\\\ZOR_SOLVETABLE");
  commands.table = true;
  ReportLinkClick("\\\\zor_SolveTable");
  InstallEquationsCommands(&before);
  EXPECT_EQ(commands.ran, (std::vector<std::string>{"Solve", "SolveTable"}));
  const LinkRequest web = ReportLinkClick("file:///bin/sh");
  EXPECT_EQ(web.kind, LinkRequest::Kind::Web);
  EXPECT_EQ(web.target, "file:///bin/sh");
}

// A document with a Report holding an inserted variable: solved, the Report
// shows the value; written and read back, its bytes stay as they were.
TEST_F(ReportModelTest, DocumentRoundTripAndSolve) {
  ASSERT_EQ(Solve("P = 2*3.5\nQ = P^2"), 0) << alerts.last_text;
  const int p = VariableIndexByName(MainBlock(), "P");
  ReportDocument& r = TheReport();
  r = Inserted(6, p);
  RebuildReportVars(r);
  CommitReport();
  ASSERT_TRUE(SaveDocument(Path("a.zor")));
  const std::vector<uint8_t> stored = TheDiagram().ReportText;
  ASSERT_FALSE(stored.empty());
  ResetDocument();
  EXPECT_TRUE(TheReport().text.paragraphs.empty());
  ASSERT_TRUE(ReadDocumentFile(false, Path("a.zor")));
  EXPECT_EQ(TheDiagram().ReportText, stored);
  ASSERT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 1u);
  const DecForm form = MainBlock().Var(p).DisplayF;
  EXPECT_EQ(Visible(TheReport()), "Q is P=" + FormatNumber(7, form) + " here");
  // Solving a changed problem: the refresh shows the new value.
  ASSERT_EQ(Solve("P = 2*4.5\nQ = P^2"), 0);
  EXPECT_TRUE(RefreshReport(TheReport()));
  EXPECT_EQ(Visible(TheReport()), "Q is P=" + FormatNumber(9, MainBlock().Var(p).DisplayF) + " here");
  CommitReport();
  ASSERT_TRUE(SaveDocument(Path("b.zor")));
  const std::vector<uint8_t> second = TheDiagram().ReportText;
  ASSERT_TRUE(ReadDocumentFile(false, Path("b.zor")));
  EXPECT_EQ(TheDiagram().ReportText, second);
  // Read back, no solution stands: the value is left out until a solve.
  EXPECT_TRUE(RefreshReport(TheReport()));
  EXPECT_EQ(Visible(TheReport()).find("P=9"), std::string::npos) << Visible(TheReport());
  ASSERT_EQ(Solve("P = 2*4.5\nQ = P^2"), 0);
  EXPECT_TRUE(RefreshReport(TheReport()));
  CommitReport();
  ASSERT_TRUE(SaveDocument(Path("c.zor")));
  EXPECT_EQ(doctest::FirstDifference(doctest::ReadBytes(Path("c.zor")), doctest::ReadBytes(Path("b.zor"))), -1);
}

TEST_F(ReportModelTest, InsertVariableListAndTypes) {
  Var("A", 1);
  Var("A[1]", 1);
  Var("A[2]", 1);
  Var("@hidden", 1);
  Var("b", 1);
  Var("COLUMN", 1, "", -9);
  auto captions = [](bool hide) {
    std::vector<std::string> out;
    for (const InsertVariableItem& i : InsertVariableItems(hide)) out.push_back(i.caption);
    return out;
  };
  EXPECT_EQ(captions(false), (std::vector<std::string>{"A", "A[1]", "A[2]", "B"}));
  EXPECT_EQ(captions(true), (std::vector<std::string>{"A", "B"}));
  struct Case {
    bool name, value, units;
    int type;
  } cases[] = {{false, true, false, 1}, {false, true, true, 2}, {true, true, true, 3}, {false, false, true, 4},
               {true, false, false, 5}, {true, true, false, 6}, {true, false, true, 0}, {false, false, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(InsertTypeFromBoxes(c.name, c.value, c.units), c.type);
}

// Two plot tabs of one caption: a marker tells its tab by number, and a
// number gone stale falls back to the caption; a caption of its own keeps
// the plain marker.
TEST_F(ReportModelTest, PlotMarkersOfSharedCaptions) {
  Plots() = PlotList{};
  for (int k = 0; k < 2; ++k) {
    Plots().Tabs.emplace_back();
    Plots().Tabs.back().UserCaption = "Psychrometric Plot";
  }
  EXPECT_EQ(ReportPlotMarkerName(1), "Psychrometric Plot_1");
  EXPECT_EQ(ReportPlotMarkerName(2), "Psychrometric Plot_2");
  EXPECT_EQ(ReportPlotOfMarker("Psychrometric Plot_2"), 2);
  EXPECT_EQ(ReportPlotOfMarker("Psychrometric Plot"), 1);  // a marker of an older document
  EXPECT_EQ(ReportPlotOfMarker("Other"), 0);
  Plots().Tabs[1].UserCaption = "Chart at 83.5 kPa";
  EXPECT_EQ(ReportPlotMarkerName(1), "Psychrometric Plot");
  EXPECT_EQ(ReportPlotOfMarker("Psychrometric Plot_2"), 1);
  EXPECT_EQ(ReportPlotOfMarker("Chart at 83.5 kPa"), 2);
  Plots().Tabs[1].UserCaption = "Plot_2";  // a caption that reads like a numbered marker
  EXPECT_EQ(ReportPlotOfMarker("Plot_2"), 2);
  Plots() = PlotList{};
}

TEST_F(ReportModelTest, TabPositions) {
  TabPositionList tabs;
  tabs.Load({72, 216});
  EXPECT_EQ(tabs.Items(), (std::vector<std::string>{"1.00", "3.00"}));
  EXPECT_TRUE(tabs.Add("2.5"));
  EXPECT_TRUE(tabs.Add("1.00"));
  EXPECT_EQ(tabs.Items(), (std::vector<std::string>{"1.00", "2.5", "3.00"}));
  EXPECT_FALSE(tabs.Add("wide"));
  EXPECT_EQ(tabs.Items().size(), 3u);
  EXPECT_EQ(tabs.Points(), (std::vector<int>{72, 180, 216}));
  tabs.ToggleUnits();
  EXPECT_EQ(tabs.Items()[0], "2.54");
  EXPECT_EQ(tabs.Points(), (std::vector<int>{72, 180, 216}));
  tabs.Remove(1);
  EXPECT_EQ(tabs.Items(), (std::vector<std::string>{"2.54", "7.62"}));
}

}  // namespace
}  // namespace zor
