// Every document the program opens saves to a file that opens again with the
// same content, and a save never writes what the reader would refuse: counts
// past their 16-bit fields stop the save with a message and the old file
// stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "documents/doc_test_support.h"
#include "plots/model/plot_list.h"
#include "shell/program.h"

namespace zor::doctest {
namespace {

namespace fs = std::filesystem;

class DocumentRoundTripTest : public DocumentTest {
 protected:
  void SetUp() override {
    StartProgram();
    DocumentTest::SetUp();
  }
  void TearDown() override {
    ResetDocument();
    DocumentTest::TearDown();
  }
};

std::vector<std::string> TestDataDocuments() {
  const fs::path root = fs::path(ZOR_TESTDATA_DIR) / ".." / "..";
  std::vector<std::string> found;
  for (const fs::path& folder : {root / "src", root / "tests"})
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".zor" || ext == ".zoz") found.push_back(e.path().string());
    }
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(DocumentRoundTripTest, EveryTestDocumentSavesToACopyThatReadsBackTheSame) {
  int opened = 0;
  for (const std::string& doc : TestDataDocuments()) {
    SCOPED_TRACE(doc);
    ResetDocument();
    // Damaged documents are refused with a reason (tested with the readers).
    if (!ReadDocumentFile(false, doc)) continue;
    ++opened;
    // The first copy puts an older document in the current layout (and
    // drops what the current reader takes as run-time state, such as the
    // file an older table copied its runs into); from then on a copy reads
    // back and saves to the same bytes.
    std::vector<uint8_t> last;
    for (const char* name : {"first.zor", "second.zor", "third.zor"}) {
      alerts.last_text.clear();
      ASSERT_TRUE(SaveDocument(Path(name), false, true)) << name << ": " << alerts.last_text;
      const std::vector<uint8_t> bytes = ReadBytes(Path(name));
      if (std::string(name) == "third.zor") {
        EXPECT_EQ(FirstDifference(last, bytes), -1);
      }
      last = bytes;
      ResetDocument();
      ASSERT_TRUE(ReadDocumentFile(false, Path(name))) << name << ": " << alerts.last_text;
    }
  }
  EXPECT_GE(opened, 9);
}

TEST_F(DocumentRoundTripTest, CountsPastTheirFieldsStopTheSaveAndKeepTheOldFile) {
  ASSERT_EQ(Solve("x = 2"), 0);
  const std::string path = Path("kept.zor");
  ASSERT_TRUE(SaveDocument(path));
  const std::vector<uint8_t> before = ReadBytes(path);

  TheDiagram().TextList.resize(32768);
  alerts.last_text.clear();
  EXPECT_FALSE(SaveDocument(path));
  EXPECT_NE(alerts.last_text.find("at most 32767"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(ReadBytes(path), before);
  TheDiagram().TextList.clear();

  PlotTab& tab = Plots().CreateTab();
  PlotCurve curve;
  curve.NPts = 2;
  curve.X = {0, 1};
  curve.Y = {1, 2};
  tab.Curves.push_back(curve);
  PlotObject box;
  box.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.theRect = {10, 10, 40, 40};
  tab.Objects.assign(32768, box);
  alerts.last_text.clear();
  EXPECT_FALSE(SaveDocument(path));
  EXPECT_NE(alerts.last_text.find("objects in plot 1"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(ReadBytes(path), before);
  tab.Objects.resize(32767);
  EXPECT_TRUE(SaveDocument(path)) << alerts.last_text;
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, path)) << alerts.last_text;
  ASSERT_EQ(Plots().Count(), 1) << alerts.last_text;
  EXPECT_EQ(Plots().Tab(1)->Objects.size(), 32767u);
}

}  // namespace
}  // namespace zor::doctest
