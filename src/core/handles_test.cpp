#include "core/handles.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/string_compare.h"

namespace zor {
namespace {

TEST(Handles, AllocZeroFillsAndFreeEmpties) {
  ClearError();
  DataHndl d;
  ASSERT_TRUE(AllocHandle(d, 1000));
  ASSERT_EQ(d.size(), 1000u);
  for (double v : d) ASSERT_EQ(v, 0.0);
  d[999] = 5;
  ASSERT_TRUE(ResizeHandle(d, 2000));
  EXPECT_EQ(d[999], 5.0);
  FreeHandle(d);
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.capacity(), 0u);
  EXPECT_EQ(ErrorState, 0);
}

TEST(Handles, ImpossibleSizeIsMessage75NotACrash) {
  ClearError();
  BigIntHandle h = {1, 2, 3};
  EXPECT_FALSE(AllocHandle(h, std::numeric_limits<std::size_t>::max() / 2));
  EXPECT_TRUE(h.empty());
  EXPECT_EQ(ErrorState, kMsgNoMemory);
  ClearError();
  BigIntHandle g = {1, 2, 3};
  EXPECT_FALSE(ResizeHandle(g, std::size_t{1} << 40));
  EXPECT_EQ(g.size(), 3u);  // unchanged on failure
  EXPECT_EQ(ErrorState, kMsgNoMemory);
  ClearError();
  EXPECT_TRUE(AllocBlock(std::size_t{1} << 40).empty());
  EXPECT_EQ(ErrorState, kMsgNoMemory);
  ClearError();
  EXPECT_EQ(AllocBlock(16).size(), 16u);
  EXPECT_EQ(ErrorState, 0);
}

struct Node {
  int value = 0;
  std::unique_ptr<Node> Next;
};

TEST(Handles, FreeLinkedListFreesLongChainsAndEmptyHeads) {
  std::unique_ptr<Node> head;
  FreeLinkedList(head);  // empty head: nothing happens
  EXPECT_EQ(head, nullptr);
  // A chain long enough to overflow the stack if freed recursively.
  for (int i = 0; i < 1000000; ++i) {
    auto n = std::make_unique<Node>();
    n->value = i;
    n->Next = std::move(head);
    head = std::move(n);
  }
  FreeLinkedList(head);
  EXPECT_EQ(head, nullptr);
}

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStringTable();
    ClearError();
  }
  void TearDown() override {
    ResetStringTable();
    ClearError();
  }
};

// A text keeps its letters: texts that differ in case are entries of their
// own, and the comparisons that ignore case compare the texts.
TEST_F(StringTableTest, EntriesKeepTheirLettersAndCompareIgnoringCase) {
  int a = InternString("'abc'");
  EXPECT_EQ(a, 2);
  EXPECT_EQ(InternString("abc"), a);
  const int upper = InternString("ABC");
  EXPECT_EQ(upper, 3);
  EXPECT_EQ(StringByIndex(a), "abc");
  EXPECT_EQ(StringByIndex(upper), "ABC");
  EXPECT_EQ(InternString("'ABC'"), upper);
  EXPECT_EQ(InternString("abd"), 4);
  EXPECT_EQ(InternString("??"), 1);
  EXPECT_EQ(InternStringExact("ABC"), upper);
  // A lone quote is a one-character string, not an empty quoted one.
  int q = InternString("'");
  EXPECT_EQ(StringByIndex(q), "'");
  EXPECT_EQ(InternString("''"), InternString(""));
  // Same text, case ignored: accented letters of the 8-bit set are letters
  // with a case too; other letters are their own.
  const int cafe = InternString("caf\xC3\xA9");                           // café
  const int CAFE = InternString("CAF\xC3\x89");                           // CAFÉ
  EXPECT_NE(CAFE, cafe);
  EXPECT_EQ(StringByIndex(CAFE), "CAF\xC3\x89");
  struct Case {
    int a, b;
    bool same;
  } cases[] = {
      {a, upper, true},
      {a, a, true},
      {cafe, CAFE, true},
      {InternString("\xC5\xB8"), InternString("\xC3\xBF"), true},   // Ÿ ÿ
      {InternString("\xCE\x94"), InternString("\xCE\xB4"), false},  // Δ δ
      {a, InternString("abd"), false},
      {a, InternString("abc "), false},
      {0, 1, false},  // an index outside the table is no text
      {StringTableCount() + 1, StringTableCount() + 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringByIndex(c.a) + " / " + StringByIndex(c.b));
    EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(SameTextIgnoringCase(c.b, c.a), c.same);
  }
  // If of two texts: Y when they are the same text, case ignored.
  EXPECT_EQ(IfTextsFunction(a, upper, 1, 2, 3), 2);
  EXPECT_EQ(IfTextsFunction(a, InternString("abd"), 1, 2, 3), 1);
  EXPECT_EQ(IfTextsFunction(InternString("abd"), a, 1, 2, 3), 3);
}

TEST_F(StringTableTest, BadIndexesGiveQuestionMarks) {
  InternString("x");
  EXPECT_EQ(StringByIndex(0), "??");
  EXPECT_EQ(StringByIndex(-5), "??");
  EXPECT_EQ(StringByIndex(1), "??");
  EXPECT_EQ(StringByIndex(StringTableCount() + 1), "??");
  EXPECT_EQ(StringByIndex(2), "x");
}

TEST_F(StringTableTest, HashWeightsAndCollisions) {
  // 'A' * 1 + length 1 * 16 = 81 -> slot 82; case does not matter.
  EXPECT_EQ(StringTableHomeSlot("A"), 82);
  EXPECT_EQ(StringTableHomeSlot("a"), 82);
  EXPECT_EQ(StringTableHomeSlot("AB"), 66 + 65 * 16 + 2 * 271 + 1);
  // Long strings that share their first six and last five characters share
  // the home slot and are told apart by the probe.
  std::string s1 = "abcdef_middle_one_vwxyz", s2 = "abcdef_MIDDLE_two_vwxyz";
  ASSERT_EQ(StringTableHomeSlot(s1), StringTableHomeSlot(s2));
  int i1 = InternString(s1), i2 = InternString(s2);
  EXPECT_NE(i1, i2);
  EXPECT_EQ(InternString(s1), i1);
  EXPECT_EQ(StringByIndex(i2), s2);
  EXPECT_NE(StringTableSlot(s1), StringTableSlot(s2));
}

TEST_F(StringTableTest, FullTableRefusesNewStringsWithMessage454) {
  for (int i = 2; i <= kMaxStringConstants; ++i) {
    ASSERT_EQ(InternString("s" + std::to_string(i)), i);
  }
  ASSERT_EQ(ErrorState, 0);
  EXPECT_EQ(StringTableCount(), kMaxStringConstants);
  EXPECT_EQ(InternString("one more"), 0);
  EXPECT_EQ(ErrorState, kMsgTooManyStrings);
  EXPECT_EQ(Placeholder[1], "32766");
  EXPECT_EQ(StringTableCount(), kMaxStringConstants);
  // Strings already there are still found.
  ClearError();
  EXPECT_EQ(InternString("s32766"), kMaxStringConstants);
  EXPECT_EQ(InternString("s2"), 2);
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
