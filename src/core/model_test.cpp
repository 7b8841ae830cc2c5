#include "core/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The side index answers every look-up as the probe of the hash does: the
// variable and its slot, or for an absent name the slot the probe offers,
// while element names pile up on a few start slots, variables are added
// behind the index (as a test or other code does), a tombstone lies in a
// probe sequence, and the variables are replaced wholesale.
TEST(NameHash, SideIndexAgreesWithTheProbe) {
  BlockRec b;
  auto expectSame = [&](const std::string& uc) {
    int slot = -1;
    const int k = LookupVariableName(b, uc, slot);
    const int probe = VariableHashSlot(b, uc);
    const int pk = probe > 0 && b.VarNameHash[probe] > 0 ? b.VarNameHash[probe] : 0;
    EXPECT_EQ(k, pk) << uc;
    EXPECT_EQ(slot, probe) << uc;
    return slot;
  };
  // The compiler's way in: look up, append, store, note.
  auto insert = [&](const std::string& name) {
    const std::string uc = UpperName(name);
    const int slot = expectSame(uc);
    VariableRec v;
    v.Name = name;
    v.UCName = uc;
    b.Variable.push_back(v);
    b.VarNameHash[slot] = b.NVars();
    NoteVariableHashed(b, b.NVars(), slot);
  };
  b.VarNameHash[StartSlot("X[1]") + 40] = -1;  // a tombstone inside the pile
  for (int i = 1; i <= 3000; ++i) {
    insert("X[" + std::to_string(i) + "]");
    if (i % 500 == 0) Add(b, "Behind" + std::to_string(i));
    if (i % 97 == 0) {
      for (int j : {1, i / 2, i, i + 1, i + 500}) expectSame("X[" + std::to_string(j) + "]");
      expectSame("BEHIND500");
    }
  }
  // A document read: new variables, the hash rebuilt, the index reset.
  std::vector<VariableRec> read(b.Variable.rbegin(), b.Variable.rbegin() + 100);
  b.Variable = std::move(read);
  b.VarNameHash.assign(kBlockHashSlots + 1, 0);
  ResetNameIndex(b);
  for (int k = 1; k <= b.NVars(); ++k) b.VarNameHash[VariableHashSlot(b, b.Var(k).UCName)] = k;
  for (int j : {1, 2901, 2950, 3000}) expectSame("X[" + std::to_string(j) + "]");
  EXPECT_EQ(VariableIndexByName(b, "x[3000]"), 2);  // after Behind3000
}

// The side index gives the elements of an array neighbouring codes; names
// whose codes coincide (leading zeros, a subscript past nine digits, the
// same number after another base) are still told apart.
TEST(NameHash, SideIndexKeepsElementsWithEqualCodesApart) {
  BlockRec b;
  const std::vector<std::string> names = {
      "Y[1]",  "Y[01]", "Y[001]", "Z[2,3]", "Z[2,03]", "Z[20,3]", "Y[1234567890]", "Y[234567890]",
      "Y[]",   "[5]",   "Y[I]",   "Y[-1]",  "Y1]",     "]",       "Y[1][2]",       "YY[0]"};
  for (const std::string& n : names) {
    int slot = -1;
    ASSERT_EQ(LookupVariableName(b, n, slot), 0) << n;
    VariableRec v;
    v.Name = v.UCName = n;
    b.Variable.push_back(v);
    b.VarNameHash[slot] = b.NVars();
    NoteVariableHashed(b, b.NVars(), slot);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    int slot = -1;
    EXPECT_EQ(LookupVariableName(b, names[i], slot), static_cast<int>(i) + 1) << names[i];
    EXPECT_EQ(slot, VariableHashSlot(b, names[i])) << names[i];
  }
  BlockRec::NameIndexRec::NameHash h;
  EXPECT_EQ(h("Y[1]") + 1, h("Y[2]"));  // neighbours
  EXPECT_EQ(h("Z[2,3]") + 1, h("Z[2,4]"));
  EXPECT_EQ(h("Y[1]"), h("Y[01]"));  // equal codes, told apart above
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
