// Every message id that engine code raises must have a text in the message
// table: a missing one would show the user "Error n." in place of a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "core/errors.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> EngineSources() {
  const fs::path src = fs::path(ZOR_TESTDATA_DIR).parent_path();
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if ((ext != ".cpp" && ext != ".h") || name.ends_with("_test.cpp")) continue;
    out.push_back(e.path());
  }
  return out;
}

TEST(MessageTable, EveryRaisedIdHasAText) {
  const auto files = EngineSources();
  ASSERT_FALSE(files.empty());
  // Named message ids: kMsgXxx = 123, in core/message_ids.h.
  const std::regex named(R"(\b(kMsg\w+)\s*=\s*(\d+)\s*[,;])");
  std::map<std::string, int> ids;
  for (const auto& p : files) {
    std::ifstream f(p);
    std::string line;
    while (std::getline(f, line)) {
      std::smatch m;
      if (std::regex_search(line, m, named)) ids[m[1].str()] = std::stoi(m[2].str());
    }
  }
  const std::regex raised(R"((?:\bSetError\s*\(\s*|\bErrorState\s*=\s*)(\d+|kMsg\w+)\b)");
  std::string missing;
  int found = 0;
  for (const auto& p : files) {
    std::ifstream f(p);
    std::string line;
    for (int lineNo = 1; std::getline(f, line); ++lineNo) {
      for (std::sregex_iterator it(line.begin(), line.end(), raised), end; it != end; ++it) {
        const std::string what = (*it)[1].str();
        int id = 0;
        if (what[0] == 'k') {
          auto k = ids.find(what);
          if (k == ids.end()) continue;  // not a plain constant
          id = k->second;
        } else {
          id = std::stoi(what);
        }
        if (id == 0) continue;
        ++found;
        if (!HasMessageText(id)) {
          missing += p.string() + ":" + std::to_string(lineNo) + " raises " + std::to_string(id) + "\n";
        }
      }
    }
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(missing, "") << "message ids without a text";
}

}  // namespace
}  // namespace zor
