#include "core/model.h"
#include <functional>
#include <string_view>

#include "core/errors.h"
#include "core/model_events.h"
#include "core/property_object.h"

namespace zor {

EquationRec::EquationRec() = default;
EquationRec::~EquationRec() = default;
EquationRec::EquationRec(EquationRec&&) noexcept = default;
EquationRec& EquationRec::operator=(EquationRec&&) noexcept = default;

namespace {
BlockList g_blocks;
BlockRec* g_current = nullptr;
}  // namespace

BlockList& Blocks() {
  if (g_blocks.blocks.empty()) ResetBlocks();
  return g_blocks;
}

BlockRec& MainBlock() { return *Blocks().blocks.front(); }

BlockRec& CurrentBlock() {
  if (g_current == nullptr) return MainBlock();
  return *g_current;
}

void SetCurrentBlock(BlockRec* b) { g_current = b; }

void ResetBlocks() {
  g_blocks.blocks.clear();
  auto main = std::make_unique<BlockRec>();
  main->Name = "Main";
  main->UCName = "MAIN";
  g_blocks.blocks.push_back(std::move(main));
  g_current = nullptr;
  SolutionEvents().Changed();
}

ModelEvents& SolutionEvents() {
  static ModelEvents events;
  return events;
}

std::string UpperName(std::string_view name) {
  std::string s(name.substr(0, kMaxNameLength));
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

int32_t BlockNameHashValue(std::string_view s) {
  s = s.substr(0, kMaxNameLength);
  const int m = static_cast<int>(s.size());
  if (m == 0) return 0;
  auto c = [&](int k) { return static_cast<int32_t>(static_cast<unsigned char>(s[k - 1])); };
  int32_t a = c(1) - 32;
  int32_t L = c(m);
  if (s[m - 1] == ']' && m >= 3) L = c(m - 2);
  int32_t d, e;
  if (m == 1) {
    d = -31;
    e = 199;
  } else {
    d = m - 33;
    e = c(2) - 32;
  }
  int32_t h = 1024 * L + 32 * d + 16 * e + a;
  if (m > 3) h += 3 * c(m - 2) - 20;
  return h;
}

int VariableHashSlot(const BlockRec& b, std::string_view ucName) {
  ucName = ucName.substr(0, kMaxNameLength);
  const int M = static_cast<int>(b.VarNameHash.size()) - 1;
  int32_t h = BlockNameHashValue(ucName);
  int slot = std::abs(h % M) + 1;
  int firstFree = 0;  // first tombstone met: reused when the name is absent
  for (int step = 0; step < M; ++step) {
    int32_t k = b.VarNameHash[slot];
    if (k == 0) return firstFree ? firstFree : slot;
    if (k < 0) {
      if (!firstFree) firstFree = slot;
    } else if (k <= b.NVars() && b.Var(k).UCName == ucName) {
      return slot;
    }
    slot = slot == M ? 1 : slot + 1;
  }
  return firstFree;  // 0 when the table is full of live names
}

namespace {

// FNV-1a of a few bytes: names are short, and for them this costs a fraction
// of the library's string hash. (Only the index's look-ups use it; nothing
// walks the index in the order of its codes.)
size_t NameBytesHash(const char* p, size_t n) {
  uint64_t h = 14695981039346656037ULL;
  for (size_t k = 0; k < n; ++k) {
    h ^= static_cast<unsigned char>(p[k]);
    h *= 1099511628211ULL;
  }
  return static_cast<size_t>(h);
}

}  // namespace

size_t BlockRec::NameIndexRec::NameHash::operator()(const std::string& uc) const {
  // NAME[..., n] with n of at most 9 digits: hash of the text before n, plus n.
  const size_t m = uc.size();
  if (m >= 3 && uc[m - 1] == ']') {
    size_t p = m - 1;
    uint32_t n = 0, scale = 1;
    while (p > 0 && uc[p - 1] >= '0' && uc[p - 1] <= '9' && m - 1 - p < 9) {
      --p;
      n += static_cast<uint32_t>(uc[p] - '0') * scale;
      scale *= 10;
    }
    if (p < m - 1 && p > 0 && (uc[p - 1] == '[' || uc[p - 1] == ',')) {
      // Leading zeros would give "X[01]" the code of "X[1]": only a
      // collision, still told apart by the key itself.
      return NameBytesHash(uc.data(), p) + n;
    }
  }
  return NameBytesHash(uc.data(), m);
}

namespace {

using NameIndexRec = BlockRec::NameIndexRec;

int NextSlot(int slot, int M) { return slot == M ? 1 : slot + 1; }

// The first slot at or after s (in probe order) that is not live.
int FindFree(NameIndexRec& ix, int s) {
  int r = s;
  while (ix.nextFree[static_cast<size_t>(r)] != r) r = ix.nextFree[static_cast<size_t>(r)];
  while (ix.nextFree[static_cast<size_t>(s)] != r) {
    const int n = ix.nextFree[static_cast<size_t>(s)];
    ix.nextFree[static_cast<size_t>(s)] = r;
    s = n;
  }
  return r;
}

void BuildFreeSlots(const BlockRec& b, NameIndexRec& ix) {
  const int M = static_cast<int>(b.VarNameHash.size()) - 1;
  ix.nextFree.assign(static_cast<size_t>(M) + 1, 0);
  ix.freeSlots = 0;
  for (int s = 1; s <= M; ++s) {
    const bool live = b.VarNameHash[static_cast<size_t>(s)] > 0;
    ix.nextFree[static_cast<size_t>(s)] = live ? NextSlot(s, M) : s;
    ix.freeSlots += live ? 0 : 1;
  }
}

void ResetIndex(NameIndexRec& ix) {
  ix.byName.clear();
  ix.nextFree.clear();
  ix.freeSlots = 0;
  ix.covered = 0;
}

// Brings the index up to the variables of b. Variables appended behind it
// (a test, a block filled by other code) are found by the probe, their
// slots taken from the hash itself; the last variable, not yet in the hash,
// is being created and is left to NoteVariableHashed.
void SyncIndex(const BlockRec& b, NameIndexRec& ix) {
  if (ix.covered > b.NVars()) ResetIndex(ix);
  for (int k = ix.covered + 1; k <= b.NVars(); ++k) {
    const std::string& uc = b.Var(k).UCName;
    const int slot = VariableHashSlot(b, uc);
    const bool hashed = slot > 0 && b.VarNameHash[static_cast<size_t>(slot)] == k;
    if (!hashed && k == b.NVars()) break;
    if (hashed) {
      ix.byName.insert_or_assign(uc, NameIndexRec::Entry{k, slot});
      ix.nextFree.clear();
    }
    ix.covered = k;
  }
}

}  // namespace

int LookupVariableName(const BlockRec& b, const std::string& ucName, int& slot) {
  NameIndexRec& ix = b.NameIndex;
  const int M = static_cast<int>(b.VarNameHash.size()) - 1;
  if (ucName.size() > static_cast<size_t>(kMaxNameLength) || M < 1 ||
      b.NVars() >= static_cast<int>(b.VarNameHash.size())) {
    slot = VariableHashSlot(b, ucName);
    return slot > 0 && b.VarNameHash[static_cast<size_t>(slot)] > 0 ? b.VarNameHash[static_cast<size_t>(slot)] : 0;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    SyncIndex(b, ix);
    auto it = ix.byName.find(ucName);
    if (it != ix.byName.end()) {
      const auto [k, s] = it->second;
      if (s >= 1 && s <= M && b.VarNameHash[static_cast<size_t>(s)] == k && k <= b.NVars() &&
          b.Var(k).UCName == ucName) {
        slot = s;
        return k;
      }
      ResetIndex(ix);  // stale
      continue;
    }
    // Absent: the name goes into the first slot of its probe sequence that
    // is not live (an empty slot or a tombstone, whichever comes first).
    if (ix.nextFree.size() != static_cast<size_t>(M) + 1) BuildFreeSlots(b, ix);
    const int start = std::abs(BlockNameHashValue(ucName) % M) + 1;
    if (ix.freeSlots <= 0) {
      slot = 0;
      return 0;
    }
    const int f = FindFree(ix, start);
    if (b.VarNameHash[static_cast<size_t>(f)] > 0 ||
        (b.VarNameHash[static_cast<size_t>(start)] <= 0 && f != start)) {
      ResetIndex(ix);  // the hash changed behind the index
      continue;
    }
    slot = f;
    return 0;
  }
  slot = VariableHashSlot(b, ucName);
  return slot > 0 && b.VarNameHash[static_cast<size_t>(slot)] > 0 ? b.VarNameHash[static_cast<size_t>(slot)] : 0;
}

void NoteVariableHashed(const BlockRec& b, int k, int slot) {
  NameIndexRec& ix = b.NameIndex;
  const int M = static_cast<int>(b.VarNameHash.size()) - 1;
  if (k != ix.covered + 1 || k != b.NVars() || slot < 1 || slot > M) {
    ResetIndex(ix);
    return;
  }
  ix.byName.insert_or_assign(b.Var(k).UCName, NameIndexRec::Entry{k, slot});
  ix.covered = k;
  if (ix.nextFree.size() == static_cast<size_t>(M) + 1 && ix.nextFree[static_cast<size_t>(slot)] == slot) {
    ix.nextFree[static_cast<size_t>(slot)] = NextSlot(slot, M);
    --ix.freeSlots;
  } else {
    ix.nextFree.clear();
  }
}

void ResetNameIndex(const BlockRec& b) { ResetIndex(b.NameIndex); }

int VariableIndexByName(const BlockRec& b, std::string_view name) {
  std::string uc = UpperName(name);
  int slot = 0;
  const int32_t k = LookupVariableName(b, uc, slot);
  if (k <= 0) return 0;
  if (b.Tag > 0 && uc == b.UCName) {
    SetPlaceholder(1, std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name);
    SetPlaceholder(2, b.Name);
    SetError(kMsgForbiddenVariable);
  }
  return k;
}

int VariableIndexByName(std::string_view name) {
  return VariableIndexByName(CurrentBlock(), name);
}

void PrefixTildeToEquation(EquationRec& eqn) {
  if (!eqn.HasText) return;
  if (!eqn.PEqn.empty() && eqn.PEqn[0] == '~') return;
  eqn.PEqn.insert(eqn.PEqn.begin(), '~');
  if (eqn.PEqn.size() > 255) eqn.PEqn.resize(255);
}

}  // namespace zor
