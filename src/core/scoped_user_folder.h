// Test helper: while it lives, the user folder is a fresh folder of this
// process's own, so tests that write settings there neither touch the real
// user's files nor race other test processes running beside them.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace zor {

class ScopedUserFolder {
 public:
  explicit ScopedUserFolder(const std::string& tag) {
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) held_ = x;
    root_ = std::filesystem::temp_directory_path() /
            ("zor_config_" + tag + "_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::create_directories(root_, ec);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  ~ScopedUserFolder() {
    if (held_) ::setenv("XDG_CONFIG_HOME", held_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScopedUserFolder(const ScopedUserFolder&) = delete;
  ScopedUserFolder& operator=(const ScopedUserFolder&) = delete;

 private:
  std::filesystem::path root_;
  std::optional<std::string> held_;
};

}  // namespace zor
