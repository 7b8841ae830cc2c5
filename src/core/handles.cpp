#include "core/handles.h"

#include <cmath>
#include <deque>

#include "core/string_compare.h"
#include "core/textutil.h"

namespace zor {

namespace detail {
void NoteOutOfMemory() { ErrorState = kMsgNoMemory; }
}  // namespace detail

ByteBlock AllocBlock(std::size_t bytes) {
  ByteBlock b;
  AllocHandle(b, bytes);
  return b;
}

namespace {

struct StringTableData {
  // entries[i] is index i + 1; a deque, so that a reference that
  // StringByIndex gave stays valid while later strings are added.
  std::deque<std::string> entries;
  std::vector<int32_t> slots;        // slots[1..65532]; 0 = empty
  StringTableData() { Reset(); }
  void Reset() {
    entries.clear();
    slots.assign(kStringTableSlots + 1, 0);
    entries.emplace_back("??");
    slots[HomeSlot("??")] = 1;
  }
  static int HomeSlot(std::string_view s);
};

// The table's case-blind identity: a string in upper case, ASCII letters and
// the accented letters of the 8-bit set alike, so that 'é' and 'É' share an
// entry as 'e' and 'E' do.
std::string TableKey(std::string_view s) { return UpperCaseLetters(s); }

int StringTableData::HomeSlot(std::string_view text) {
  const std::string key = TableKey(text);
  const std::string_view s = key;
  // Weighted sum of up to eleven characters and the length, in wrapping 32-bit
  // arithmetic: characters m..1 (m = min(n, 6)), the length, then for longer
  // strings the last five characters.
  const size_t n = s.size();
  const size_t m = n < 6 ? n : 6;
  uint32_t sum = 0, w = 1;
  auto add = [&](uint32_t code) {
    sum += w * code;
    w = 17u * w - 1u;
  };
  for (size_t i = m; i >= 1; --i) add(static_cast<unsigned char>(s[i - 1]));
  add(static_cast<uint32_t>(n));
  if (n > 6) {
    for (size_t i = n - 4; i <= n; ++i) add(static_cast<unsigned char>(s[i - 1]));
  }
  int32_t signedSum = static_cast<int32_t>(sum);
  int32_t r = signedSum % kStringTableSlots;
  return (r < 0 ? -r : r) + 1;
}

StringTableData& Table() {
  static StringTableData t;
  return t;
}

// Adds s at an empty slot of the table; 0 with message 454 when it is full.
int AddStringAt(StringTableData& t, int slot, std::string_view s) {
  if (static_cast<int>(t.entries.size()) >= kMaxStringConstants) {
    SetPlaceholder(1, std::to_string(kMaxStringConstants));
    MessageHelpContext = 0;
    ErrorState = kMsgTooManyStrings;
    return 0;
  }
  t.entries.emplace_back(s);
  const int idx = static_cast<int>(t.entries.size());
  t.slots[slot] = idx;
  return idx;
}

}  // namespace

int StringTableHomeSlot(std::string_view s) { return StringTableData::HomeSlot(s); }

int StringTableSlot(std::string_view s) {
  StringTableData& t = Table();
  int slot = StringTableData::HomeSlot(s);
  const std::string key = TableKey(s);
  // The table never holds more than half the slots, so an empty slot ends
  // every probe.
  for (;;) {
    int32_t idx = t.slots[slot];
    if (idx == 0 || TableKey(t.entries[idx - 1]) == key) return slot;
    slot = slot == kStringTableSlots ? 1 : slot + 1;
  }
}

int InternString(std::string_view s) {
  s = UnquoteView(s);
  StringTableData& t = Table();
  // The probe goes past entries that differ from s in case only: a text
  // keeps its letters ('abc' and 'ABC' are two entries). Comparisons that
  // ignore case (IF of two texts, $IF, names of tables and files) compare the
  // texts themselves.
  int slot = StringTableData::HomeSlot(s);
  for (;;) {
    const int32_t idx = t.slots[slot];
    if (idx == 0) break;
    if (t.entries[idx - 1] == s) return idx;
    slot = slot == kStringTableSlots ? 1 : slot + 1;
  }
  return AddStringAt(t, slot, s);
}

int InternStringExact(std::string_view s) { return InternString(s); }

const std::string& StringByIndex(int n) {
  const StringTableData& t = Table();
  if (n < 1 || n > static_cast<int>(t.entries.size())) return t.entries[0];
  return t.entries[n - 1];
}

int StringTableCount() { return static_cast<int>(Table().entries.size()); }

void ResetStringTable() { Table().Reset(); }

bool SameTextIgnoringCase(int a, int b) {
  if (a == b) return true;
  const int n = StringTableCount();
  if (a < 1 || b < 1 || a > n || b > n) return false;
  return UpperCaseLetters(StringByIndex(a)) == UpperCaseLetters(StringByIndex(b));
}

double IfTextsFunction(double A, double B, double X, double Y, double Z) {
  const int a = static_cast<int>(std::lround(A)), b = static_cast<int>(std::lround(B));
  if (std::fabs(A) < 2e9 && std::fabs(B) < 2e9 && SameTextIgnoringCase(a, b)) return Y;
  return A < B ? X : (A == B ? Y : Z);
}

}  // namespace zor
