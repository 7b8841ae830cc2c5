// The engine's window requests by name, carried to the window table: the
// names that are no slot of the table (the Warnings window, an Arrays tab).
#include "app/child_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "core/window_slots.h"

namespace zor {
namespace {

TEST(WindowRequests, WarningsRunItsCommandAndArraysOpenOnTheNamedTab) {
  HeadlessChildWindows windows;
  windows.Create(kSlotArrays, "Arrays Table", {"Main", "Pump\\1", "Pump\\2"});
  windows.At(kSlotArrays).tab = 2;
  InstallChildWindows(&windows);
  const CommandSpec* held = Commands().Find("ShowWarnings");
  const CommandSpec before = held != nullptr ? *held : CommandSpec{"ShowWarnings", "Warnings", "", {}, {}};
  int shown = 0;
  Commands().Add({"ShowWarnings", "Warnings", "", {}, [&shown] { ++shown; }});
  WindowTableHost host;

  host.ShowWindow("Warnings");
  EXPECT_EQ(shown, 1);

  const struct {
    const char* request;
    int tab;
  } cases[] = {
      {"Arrays:MAIN", 0},   // names compare without case
      {"Arrays:Pump", 1},   // a module's first call
      {"Arrays:Other", 1},  // no such tab: the current one
  };
  for (const auto& c : cases) {
    windows.At(kSlotArrays).shown = false;
    host.ShowWindow(c.request);
    EXPECT_TRUE(windows.At(kSlotArrays).shown) << c.request;
    EXPECT_EQ(windows.At(kSlotArrays).tab, c.tab) << c.request;
  }
  // A window of the table by its name, as before.
  host.ShowWindow(WindowSlotName(kSlotArrays));
  EXPECT_TRUE(windows.At(kSlotArrays).shown);

  Commands().Add(before);
  InstallChildWindows(nullptr);
}

}  // namespace
}  // namespace zor
