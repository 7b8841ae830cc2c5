// Auto Load: the lines of LibraryManager.txt load and unload library files,
// routine libraries and the textbook at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/userlib/outside_loader.h"
#include "app/userlib/textbook.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/funcinfo/auto_load.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives the test a scratch folder named by process id, so parallel runs do not share files. Loaded
// libraries and the textbook name live in program-wide state, which is why TearDown clears them
// before the next test.
class AutoLoadTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    dir_ = fs::temp_directory_path() / ("autoload_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    UnloadUserLibraries();
    Textbook().FileName.clear();
    fs::remove_all(dir_);
    EquationTextTest::TearDown();
  }
  // The name must be given in capitals, because it is compared with UCName as it stands.
  static bool HasRoutine(const std::string& uc) {
    for (int n = 1; n <= RoutineCount(); ++n)
      if (const FuncProcRec* r = Routine(n); r != nullptr && r->UCName == uc && r->FromLibrary) return true;
    return false;
  }
  // Searches the loader's list of outside routines, which is separate from the routine table that
  // HasRoutine walks.
  static bool HasOutside(const std::string& uc) {
    for (const LoadedRoutine& r : LoadedRoutines())
      if (r.Name == uc) return true;
    return false;
  }
  fs::path dir_;
};

TEST_F(AutoLoadTest, MarksLoadAndUnloadFilesAtOnce) {
  const std::string lib = (dir_ / "shapes.lib").string();
  std::ofstream(lib) << "FUNCTION CircleArea(d)\n  CircleArea := pi*d^2/4\nEND\n";
  const std::string dlf = (dir_ / "MYF.DLF").string();
  fs::copy_file(ZOR_USERLIB_EXAMPLE, dlf);
  const std::string txb = (dir_ / "book.txb").string();

  // Five lines go in and three load: the blanks before the first path are trimmed, "ab" is too
  // short to hold a path and a mark, and the .DLL extension matches no branch.
  AutoLoadResult r = ApplyAutoLoadLines({"  " + lib + " Y", dlf + " Y", txb + " Y", "ab", dir_.string() + "/X.DLL Y"});
  EXPECT_EQ(r.Loaded.size(), 3u);
  EXPECT_TRUE(HasRoutine("CIRCLEAREA"));
  EXPECT_TRUE(HasOutside("MYF"));
  EXPECT_TRUE(r.TextbookChanged);
  EXPECT_EQ(Textbook().FileName, txb);
  // Solving shows that the loaded routines can be called from equations, beyond merely being
  // listed.
  EXPECT_EQ(Solve("y = MYF(2)\nz = CircleArea(2)"), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 5);

  // Unchanged marks change nothing.
  r = ApplyAutoLoadLines({lib + " Y", dlf + " Y", txb + " Y"});
  EXPECT_TRUE(r.Loaded.empty());
  EXPECT_FALSE(r.TextbookChanged);

  // The files stay on disk here; the marks alone take their contents out of the program.
  r = ApplyAutoLoadLines({lib + " N", dlf + " N", txb + " N"});
  EXPECT_EQ(r.Unloaded.size(), 3u);
  EXPECT_FALSE(HasRoutine("CIRCLEAREA"));
  EXPECT_FALSE(HasOutside("MYF"));
  EXPECT_FALSE(IsLibraryFileLoaded(lib));
  EXPECT_TRUE(Textbook().FileName.empty());

  // Loaded again once nothing of it is left.
  r = ApplyAutoLoadLines({lib + " Y"});
  EXPECT_EQ(r.Loaded.size(), 1u);
  EXPECT_TRUE(HasRoutine("CIRCLEAREA"));
}

}  // namespace
}  // namespace zor
