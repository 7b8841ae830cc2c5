/*
 * Checks the units list model against the shared default-units record and real files in a
 * temporary folder. A typical test builds a model, which copies the record, edits it, closes it
 * and then looks at what reached the record. The order matters: a model built after another was
 * closed with KeepEdits or Paste starts from the list that one left.
 */
#include "units/units_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/engine.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/prefs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives each test the same start: three units, a file name, the default-file mark set and the
// changed mark clear. TearDown empties the shared record, the blocks and the error state again,
// since these are globals that outlive a test.
class UnitsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    ResetBlocks();
    DefaultUnitsList() = DefaultUnitsListRec{{"m", "kg", "kPa"}, "/x/SI_DefaultUnits.unt", true, false, true};
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = fs::temp_directory_path() / ("zor_units_list_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    DefaultUnitsList() = DefaultUnitsListRec{};
    ResetBlocks();
    ClearError();
  }
  // Appends straight to the block's variable vector, which is enough for Merge because it reads
  // variables by number and not by name.
  static void AddVar(BlockRec& b, const std::string& name, const std::string& units) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Units = units;
    b.Variable.push_back(v);
  }
  fs::path dir_;
};

TEST_F(UnitsListTest, AddNewTrimsAndRefusesTextsAlreadyListed) {
  UnitsListModel m;
  EXPECT_FALSE(m.AddNew("kPa"));
  EXPECT_FALSE(m.AddNew("   "));
  EXPECT_FALSE(m.ExitEnabled());
  // KeepEdits rather than Cancel, because Cancel would leave the record unmarked whatever the
  // model had done.
  m.Close(UnitsListClose::KeepEdits);
  EXPECT_FALSE(DefaultUnitsList().Changed);  // nothing added: the list is not marked

  UnitsListModel again;
  EXPECT_TRUE(again.AddNew("  kJ/kg "));
  EXPECT_TRUE(again.ExitEnabled());
  EXPECT_TRUE(again.AddNew("KPA"));  // the comparison is by exact text
  again.Close(UnitsListClose::KeepEdits);
  EXPECT_EQ(DefaultUnitsList().Lines, (std::vector<std::string>{"m", "kg", "kPa", "kJ/kg", "KPA"}));
  EXPECT_TRUE(DefaultUnitsList().Changed);
}

// The three additions are "C" from " C ", then "kJ/kg" and "kJ/kg-K". The blank unit, the listed
// "kPa" and the second "C" add nothing.
TEST_F(UnitsListTest, MergeAddsEachDistinctUnitOfTheSetsInUseInOrder) {
  BlockRec& main = MainBlock();
  main.inUse = true;
  AddVar(main, "T", " C ");
  AddVar(main, "x", "");
  AddVar(main, "p", "kPa");  // listed already
  AddVar(main, "T2", "C");
  auto sub = std::make_unique<BlockRec>();
  sub->inUse = true;
  AddVar(*sub, "h", "kJ/kg");
  AddVar(*sub, "s", "kJ/kg-K");
  auto idle = std::make_unique<BlockRec>();  // not in use: passed over
  AddVar(*idle, "q", "W");
  // The idle set goes in ahead of the used one, so the test also shows that a skipped set does not
  // end the walk.
  Blocks().blocks.push_back(std::move(idle));
  Blocks().blocks.push_back(std::move(sub));

  UnitsListModel m;
  EXPECT_EQ(m.Merge(), 3);
  EXPECT_EQ(m.Items(), (std::vector<std::string>{"m", "kg", "kPa", "C", "kJ/kg", "kJ/kg-K"}));
  EXPECT_EQ(m.Merge(), 0);
}

// The three scopes build on each other through the shared record: the first leaves m, kg, kPa, the
// second drops kg, and the third therefore finds kPa at row 1.
TEST_F(UnitsListTest, OnlyCancelLeavesTheListAsItWas) {
  {
    UnitsListModel m;
    ASSERT_TRUE(m.Remove(m.IndexOf("kg")));
    m.Close(UnitsListClose::Cancel);
    EXPECT_EQ(DefaultUnitsList().Lines, (std::vector<std::string>{"m", "kg", "kPa"}));
    EXPECT_FALSE(DefaultUnitsList().Changed);
  }
  {
    UnitsListModel m;
    ASSERT_TRUE(m.Remove(1));
    EXPECT_FALSE(m.Remove(7));
    m.Close(UnitsListClose::KeepEdits);  // Exit: kept, nothing pasted
    EXPECT_EQ(m.Units(), "");
    EXPECT_EQ(DefaultUnitsList().Lines, (std::vector<std::string>{"m", "kPa"}));
    EXPECT_TRUE(DefaultUnitsList().Changed);
  }
  {
    UnitsListModel m;
    m.Paste(-1);  // Paste with nothing selected: OK with an empty text
    m.Close(UnitsListClose::Paste);
    EXPECT_EQ(m.Units(), "");
    UnitsListModel n;
    n.Paste(1);
    EXPECT_EQ(n.Units(), "kPa");
    n.ClearAll();
    n.Close(UnitsListClose::Paste);
    EXPECT_TRUE(DefaultUnitsList().Lines.empty());
  }
}

TEST_F(UnitsListTest, LoadAndSaveSwitchTheListToTheUsersFile) {
  const fs::path file = dir_ / "mine.unt";
  // Code page 1252: the middle dot of "N·m" is byte 183.
  { std::ofstream(file, std::ios::binary) << "Btu/hr\r\nN\xB7m\r\n\r\n"; }
  UnitsListModel m;
  ASSERT_TRUE(m.Load(file.string()));
  // The blank last line of the file gives no item, and byte B7 arrives as the two-byte UTF-8
  // middle dot.
  EXPECT_EQ(m.Items(), (std::vector<std::string>{"Btu/hr", "N\u00B7m"}));
  EXPECT_EQ(m.FileName(), file.string());
  EXPECT_TRUE(m.ExitEnabled());

  // Cancel after a load forgets the file as well as its lines.
  m.Close(UnitsListClose::Cancel);
  EXPECT_EQ(DefaultUnitsList().FileName, "/x/SI_DefaultUnits.unt");
  EXPECT_TRUE(DefaultUnitsList().DefaultFile);

  UnitsListModel k;
  ASSERT_TRUE(k.Load(file.string()));
  k.AddNew("lbf");
  const fs::path saved = dir_ / "saved.unt";
  ASSERT_TRUE(k.Save(saved.string()));
  k.Close(UnitsListClose::KeepEdits);
  EXPECT_EQ(DefaultUnitsList().FileName, saved.string());
  EXPECT_FALSE(DefaultUnitsList().DefaultFile);
  // AddNew had marked the model as changed, but Save cleared the mark, and no edit followed before
  // Close.
  EXPECT_FALSE(DefaultUnitsList().Changed);
  std::ifstream in(saved, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Btu/hr\r\nN\u00B7m\r\nlbf\r\n");  // written as UTF-8

  // An unreadable file or folder reports and changes nothing.
  UnitsListModel bad;
  EXPECT_FALSE(bad.Load((dir_ / "absent.unt").string()));
  EXPECT_EQ(ErrorState, kMsgFileNotFound);
  // Cleared so that the next check sees the error set by Save and not the one left by Load.
  ClearError();
  EXPECT_FALSE(bad.Save((dir_ / "no" / "such" / "x.unt").string()));
  // The "cannot write" message, naming the file and why.
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("Can not write to "), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("x.unt."), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("(cannot open the folder"), std::string::npos) << StoredMessageText;
  EXPECT_EQ(bad.Items(), DefaultUnitsList().Lines);
}

// A file of other bytes than text is refused by name and leaves the list as
// it was; text in UTF-8 with accented units, or an empty file, is a list.
TEST_F(UnitsListTest, LoadTakesTextAndRefusesOtherBytes) {
  struct Case {
    std::string bytes;
    bool loads;
    std::vector<std::string> items;
  };
  // The explicit lengths keep the NUL bytes, at which a plain literal would be cut short. The
  // degree sign's literal is split before C because C is a hex digit and would be read as part of
  // the escape.
  const Case cases[] = {
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, {}},
      {std::string("ft\nlbm\n\0", 8), false, {}},                          // a NUL at its end
      {std::string("\xFF\xFEm\0s\0", 6), false, {}},                       // UTF-16
      {"\xC2\xB5m\n\xC2\xB0" "C\nkJ/kg\xC2\xB7K\n", true, {"\u00B5m", "\u00B0C", "kJ/kg\u00B7K"}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "list.unt";
    { std::ofstream(file, std::ios::binary) << c.bytes; }
    // The stream above is a temporary, so the file is already flushed and closed when Load opens
    // it. Each case overwrites the same file.
    UnitsListModel m;
    const std::vector<std::string> before = m.Items();
    ClearError();
    EXPECT_EQ(m.Load(file.string()), c.loads) << c.bytes;
    if (c.loads) {
      EXPECT_EQ(m.Items(), c.items) << c.bytes;
    } else {
      EXPECT_EQ(ErrorState, kMsgNotUnitsListFile) << c.bytes;
      EXPECT_EQ(m.Items(), before) << c.bytes;
      EXPECT_NE(m.FileName(), file.string()) << c.bytes;
    }
    // Cancel keeps a loaded list out of the shared record, so the next case starts from the
    // fixture's list again.
    m.Close(UnitsListClose::Cancel);
  }
}

}  // namespace
}  // namespace zor
