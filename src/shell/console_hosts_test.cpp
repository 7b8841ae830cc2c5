// The console's warning list: each text once, in the order the texts came,
// and a flush starts the list again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/console_hosts.h"

namespace zor {
namespace {

std::string Printed(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) s += static_cast<char>(c);
  return s;
}

TEST(ConsoleWarningHost, PrintsEachTextOnceInTheOrderTheyCameAndAgainAfterAFlush) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ConsoleWarningHost host(f);
  for (const char* t : {"b", "a", "b", "c", "a"}) host.AddWarning(t);
  host.Flush();
  host.AddWarning("a");
  host.AddWarning("a");
  host.Flush();
  EXPECT_EQ(Printed(f), "Warning: b\nWarning: a\nWarning: c\nWarning: a\n");
  std::fclose(f);
}

}  // namespace
}  // namespace zor
