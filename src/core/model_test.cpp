#include "core/model.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zor {
namespace {

int StartSlot(std::string_view name) {
  return std::abs(BlockNameHashValue(name) % kBlockHashSlots) + 1;
}

// Adds a variable and puts it into the name hash.
int Add(BlockRec& b, std::string_view name) {
  VariableRec v;
  v.Name = std::string(name);
  v.UCName = UpperName(name);
  int slot = VariableHashSlot(b, v.UCName);
  b.Variable.push_back(v);
  b.VarNameHash[slot] = b.NVars();
  return slot;
}

TEST(NameHash, WorkedValues) {
  struct Case {
    const char* name;
    int32_t hash;
    int slot;
  } cases[] = {
      {"X", 92360, 12361},     {"T1", 49508, 1509}, {"T[1]", 93505, 13506},
      {"T[12]", 50403, 2404}, {"PRESSURE", 70939, 6940},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockNameHashValue(c.name), c.hash) << c.name;
    EXPECT_EQ(StartSlot(c.name), c.slot) << c.name;
  }
  // The last subscript digit does not enter the value: T[1]..T[9] share it.
  EXPECT_EQ(BlockNameHashValue("T[7]"), BlockNameHashValue("T[1]"));
  // Names are hashed and compared by their first 30 characters.
  std::string longName(40, 'A');
  EXPECT_EQ(BlockNameHashValue(longName), BlockNameHashValue(longName.substr(0, 30)));
}

TEST(NameHash, LookupIgnoresCaseAndProbesPastCollisions) {
  BlockRec b;
  Add(b, "T[1]");
  int s2 = Add(b, "T[2]");  // same start slot: the probe takes the next one
  EXPECT_EQ(s2, StartSlot("T[1]") + 1);
  Add(b, "Pressure");
  EXPECT_EQ(VariableIndexByName(b, "t[2]"), 2);
  EXPECT_EQ(VariableIndexByName(b, "PRESSURE"), 3);
  EXPECT_EQ(VariableIndexByName(b, "T[3]"), 0);
}

TEST(NameHash, ProbeWrapsAndPassesTombstones) {
  BlockRec b;
  // Occupy slot 16000 with a tombstone and slot 1 with a variable: a name
  // starting at 16000 must wrap to slot 2.
  b.VarNameHash[kBlockHashSlots] = -1;
  Add(b, "X");  // slot 12361, unrelated
  b.VarNameHash[1] = 1;
  const std::string name = "PQAN";  // starts at the last slot
  ASSERT_EQ(StartSlot(name), kBlockHashSlots);
  // Absent: the first tombstone of the probe is offered for reuse.
  EXPECT_EQ(VariableHashSlot(b, UpperName(name)), kBlockHashSlots);
  b.VarNameHash[kBlockHashSlots] = -1;
  VariableRec v;
  v.Name = name;
  v.UCName = UpperName(name);
  b.Variable.push_back(v);
  b.VarNameHash[2] = b.NVars();  // stored past the tombstone and the wrap
  EXPECT_EQ(VariableIndexByName(b, name), b.NVars());
}

TEST(NameHash, FullTableEndsTheProbe) {
  BlockRec b;
  VariableRec other;
  other.Name = other.UCName = "OTHER";
  b.Variable.push_back(other);
  for (int s = 1; s <= kBlockHashSlots; ++s) b.VarNameHash[s] = 1;
  EXPECT_EQ(VariableHashSlot(b, "X"), 0);  // no endless loop, no slot
  EXPECT_EQ(VariableIndexByName(b, "X"), 0);
}

TEST(NameHash, ModuleCannotHaveVariableOfItsOwnName) {
  BlockRec b;
  b.Tag = 1;
  b.Name = "Pump";
  b.UCName = "PUMP";
  Add(b, "pump");
  ClearError();
  EXPECT_EQ(VariableIndexByName(b, "pump"), 1);
  EXPECT_EQ(ErrorState, kMsgForbiddenVariable);
  EXPECT_EQ(LoadMessage(kMsgForbiddenVariable), "Module Pump can not have a variable named Pump.");
  ClearError();
}

}  // namespace
}  // namespace zor
