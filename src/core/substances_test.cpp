#include "core/substances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/host.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const std::string kPropLib = std::string(ZOR_TESTDATA_DIR) + "/testdata/proplib";

// A scratch program folder with a USERLIB of its own, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    root_ = fs::temp_directory_path() /
            ("zor_subst_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "USERLIB");
  }
  ~ScratchFolder() { fs::remove_all(root_); }
  std::string Root() const { return root_.string(); }
  std::string Write(const std::string& rel, const std::string& text) {
    const fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  fs::path root_;
};

class SubstanceTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAlertHost(&alerts_);
    ClearError();
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    ClearError();
  }
  HeadlessAlertHost alerts_;
};

TEST_F(SubstanceTableTest, BuiltInEntriesInOrder) {
  BuildSubstanceTable({});
  ASSERT_EQ(SubstanceCount(), 150);
  const auto& t = SubstanceTable();
  struct Case {
    int no;
    const char* name;
    int kind;
  };
  const Case cases[] = {{0, "DEFER", 0},        {1, "Air", 1},           {2, "AirH2O", 3},
                        {3, "Ammonia_mh", 2},   {17, "R123", -2},        {26, "Steam", 2},
                        {35, "n-Pentane", -2},  {56, "Steam_IAPWS", -2}, {74, "Air_ha", -2},
                        {77, "Ice", 2},         {103, "CH3OH", 1},       {111, "HFE7500", 2},
                        {112, "EG", 102},       {124, "LiCl", 102},      {125, "Benzene", -2},
                        {147, "trans-2-butene", -2}, {150, "R236fa", -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t[c.no].Name, c.name);
    EXPECT_EQ(t[c.no].Kind, c.kind);
    EXPECT_TRUE(t[c.no].FilePath.empty());
  }
  EXPECT_EQ(t[112].Description, "Ethylene Glycol-Water");
  EXPECT_EQ(t[120].Description, "Magnesium Chloride-Water");
  EXPECT_EQ(t[0].HelpContext, 0);
  EXPECT_EQ(t[103].HelpContext, 0);
  EXPECT_EQ(t[120].HelpContext, 0);
  EXPECT_GT(t[1].HelpContext, 0);
  for (int k = 1; k <= 150; ++k) {
    if (k == 103 || k == 120) continue;
    EXPECT_GT(t[k].HelpContext, 0) << k;
  }
  // Names are unique, and upper-case keys are filled.
  for (int a = 1; a <= 150; ++a) EXPECT_EQ(FindSubstance(t[a].Name), a) << t[a].Name;
  EXPECT_EQ(FindSubstance("r134A"), 47);
  EXPECT_EQ(FindSubstance("DEFER"), -1);  // the placeholder is not a name
  EXPECT_EQ(FindSubstance("Unobtainium"), -1);
}

TEST_F(SubstanceTableTest, SortRanksFollowByteOrderOfUpperCaseNames) {
  BuildSubstanceTable({});
  const auto& t = SubstanceTable();
  EXPECT_EQ(t[0].SortRank, 0);
  EXPECT_LT(t[FindSubstance("Air")].SortRank, t[FindSubstance("AirH2O")].SortRank);
  EXPECT_LT(t[FindSubstance("C2H6")].SortRank, t[FindSubstance("CH4")].SortRank);
  const auto order = SubstancesInSortOrder();
  ASSERT_EQ(order.size(), 150u);
  EXPECT_EQ(t[order[0]].UCName, "ACETONE");
  for (size_t k = 1; k < order.size(); ++k) {
    EXPECT_LT(t[order[k - 1]].UCName, t[order[k]].UCName);
    EXPECT_EQ(t[order[k]].SortRank, static_cast<int>(k) + 1);
  }
}

TEST_F(SubstanceTableTest, UserFilesAreAppendedFromTheirHeaders) {
  BuildSubstanceTable({"", kPropLib, false});
  ASSERT_EQ(SubstanceCount(), 152);
  EXPECT_EQ(alerts_.count, 0);
  const auto& t = SubstanceTable();
  // USERLIB first, then its "mhe Property Files" folder.
  EXPECT_EQ(t[151].Name, "MyFluid");
  EXPECT_EQ(t[151].UCName, "MYFLUID");
  EXPECT_EQ(t[151].Kind, kSubstanceRealFluid);
  EXPECT_EQ(t[151].HelpContext, -1);
  ASSERT_EQ(SubstanceDescriptions().size(), 1u);
  EXPECT_EQ(SubstanceDescriptions()[0], "My refrigerant");
  EXPECT_NE(t[151].FilePath.find("MYFLUID.MHE"), std::string::npos);
  // Comment lines are skipped; a lower-case extension is found too.
  EXPECT_EQ(t[152].Name, "MyGas");
  EXPECT_EQ(t[152].Kind, kSubstanceIdealGas);
  EXPECT_EQ(t[152].HelpContext, 0);
  EXPECT_EQ(FindSubstance("mygas"), 152);
  // User entries take part in the alphabetical order.
  EXPECT_LT(t[FindSubstance("MyFluid")].SortRank, t[FindSubstance("MyGas")].SortRank);
  EXPECT_LT(t[FindSubstance("Methanol")].SortRank, t[FindSubstance("MyFluid")].SortRank);

  // Holding Ctrl loads no user files.
  BuildSubstanceTable({"", kPropLib, true});
  EXPECT_EQ(SubstanceCount(), 150);
}

TEST_F(SubstanceTableTest, UserLibraryFolderComesFirstAndDuplicatesAreRefused) {
  ScratchFolder prog;
  prog.Write("USERLIB/Zeta.MHE", "ZetaFluid\n");
  prog.Write("USERLIB/AIRCOPY.IDG", "Air\n");  // repeats a built-in name
  prog.Write("MYLIB/Zeta.MHE", "ZetaFluid|from my library\n");
  BuildSubstanceTable({prog.Root() + "/MYLIB", prog.Root(), false});
  // The preferences' folder is scanned first; the same fluid in USERLIB and
  // the .IDG named Air are each refused with message 651, shown at once.
  ASSERT_EQ(SubstanceCount(), 151);
  EXPECT_EQ(SubstanceTable()[151].Name, "ZetaFluid");
  EXPECT_EQ(SubstanceTable()[151].HelpContext, -1);
  EXPECT_EQ(alerts_.count, 2);
  SetPlaceholder(1, "Air");  // *.IDG files are scanned after *.MHE
  EXPECT_EQ(alerts_.last_text, LoadMessage(kMsgDuplicateFluid));
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(SubstanceDescriptions().size(), 1u);
}

TEST_F(SubstanceTableTest, MissingOrSameUserLibraryFolder) {
  ScratchFolder prog;
  prog.Write("USERLIB/One.mhe", "OneFluid\n");
  // A preferences' folder that does not exist does not hide USERLIB.
  BuildSubstanceTable({prog.Root() + "/gone", prog.Root(), false});
  EXPECT_EQ(SubstanceCount(), 151);
  // USERLIB named as the preferences' folder is scanned once.
  BuildSubstanceTable({prog.Root() + "\\USERLIB", prog.Root(), false});
  EXPECT_EQ(SubstanceCount(), 151);
  EXPECT_EQ(alerts_.count, 0);
}

TEST_F(SubstanceTableTest, HeaderFileFailures) {
  BuildSubstanceTable({});
  ScratchFolder dir;
  // Not readable.
  EXPECT_EQ(LoadPropertyFileHeader(dir.Root() + "/missing.MHE"), -1);
  EXPECT_EQ(ErrorState, kMsgReadIOError);
  EXPECT_EQ(Placeholder[2], dir.Root() + "/missing.MHE");
  EXPECT_EQ(StoredMessageText, LoadMessage(kMsgReadIOError));
  ClearError();
  // Empty, or comments only: no header line.
  for (const char* text : {"", "// only\n// comments\n", "|no name\n"}) {
    const std::string p = dir.Write("bad.IDG", text);
    EXPECT_EQ(LoadPropertyFileHeader(p), -1) << text;
    EXPECT_EQ(ErrorState, kMsgReadIOError);
    ClearError();
  }
  // Megabytes of comment lines: the search for the header gives up.
  std::string comments;
  while (comments.size() < (size_t{3} << 20)) comments += "// " + std::string(1000, 'c') + "\n";
  EXPECT_EQ(LoadPropertyFileHeader(dir.Write("huge.MHE", comments + "Late\n")), -1);
  EXPECT_EQ(ErrorState, kMsgReadIOError);
  ClearError();
  EXPECT_EQ(SubstanceCount(), 150);
  // A long name is cut to 30 characters; a long line is read in part.
  const std::string longName(40, 'Q');
  const std::string p = dir.Write("long.MHE", longName + "|" + std::string(5000, 'd') + "\n");
  const int no = LoadPropertyFileHeader(p);
  ASSERT_EQ(no, 151);
  EXPECT_EQ(SubstanceTable()[no].Name, std::string(30, 'Q'));
  EXPECT_EQ(SubstanceDescriptions().back().size(), 255u - 41u);
  // A header in code page 1252 is converted to UTF-8.
  const int latin = LoadPropertyFileHeader(dir.Write("l.MHE", "K\xe4ltemittel|\x93quoted\x94\n"));
  ASSERT_GT(latin, 0);
  EXPECT_EQ(SubstanceTable()[latin].Name, "K\u00e4ltemittel");
  EXPECT_EQ(SubstanceDescriptions().back(), "\u201cquoted\u201d");
  // Loading the same file again is a duplicate.
  EXPECT_EQ(LoadPropertyFileHeader(p), -1);
  EXPECT_EQ(ErrorState, kMsgDuplicateFluid);
  ClearError();
}

TEST_F(SubstanceTableTest, TableHoldsAtMostAThousandEntries) {
  BuildSubstanceTable({});
  ScratchFolder dir;
  const std::string p = dir.Write("Extra.MHE", "ExtraFluid\n");
  while (SubstanceCount() < 999) {
    SubstanceRec rec;
    rec.Name = "NASA" + std::to_string(SubstanceCount());
    rec.Kind = kSubstanceNasa;
    ASSERT_GT(AppendSubstance(rec), 0);
  }
  EXPECT_EQ(LoadPropertyFileHeader(p), -1);
  EXPECT_EQ(ErrorState, kMsgTooManySubstances);
  EXPECT_EQ(Placeholder[1], "1000");
  ClearError();
  EXPECT_EQ(AppendSubstance(SubstanceRec{}), -1);
  EXPECT_EQ(ErrorState, kMsgTooManySubstances);
  EXPECT_EQ(SubstanceCount(), 999);
  ClearError();
  BuildSubstanceTable({});
}

int g_invalidated = 0;
void RecordInvalidation(int no) { g_invalidated = no; }

TEST_F(SubstanceTableTest, LoadingAFileClearsTheCachesOfItsNumber) {
  BuildSubstanceTable({});
  SetPropertyCacheInvalidator(&RecordInvalidation);
  ScratchFolder dir;
  EXPECT_EQ(LoadPropertyFileHeader(dir.Write("g.idg", "NewGas\n")), 151);
  EXPECT_EQ(g_invalidated, 151);
  SetPropertyCacheInvalidator(nullptr);
}

}  // namespace
}  // namespace zor
