// Shared set-up of the table tests: a clean table registry, loaded-file list,
// error state and Main block, and a scratch folder for written files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor::testing_tables {

inline std::string Fixture(const std::string& name) {
  return std::string(ZOR_TESTDATA_DIR) + "/testdata/" + name;
}

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    ResetAllTables();
    ResetLookupFiles(false);
    ResetBlocks();
    LookupReloadIntervalMs = 100;
    dir_ = std::filesystem::temp_directory_path() /
           ("zor_tables_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetAllTables();
    ResetLookupFiles(false);
    ClearError();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream f(Path(name), std::ios::binary);
    f << text;
  }
  // Adds a Main-block variable; answers its number.
  static int AddVar(const std::string& name, double value = kNotSet, std::string units = {}) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Value = value;
    v.Units = std::move(units);
    MainBlock().Variable.push_back(v);
    return MainBlock().NVars();
  }

  std::filesystem::path dir_;
};

}  // namespace zor::testing_tables
