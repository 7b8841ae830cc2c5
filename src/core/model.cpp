#include "core/model.h"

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

int VariableIndexByName(const BlockRec& b, std::string_view name) {
  std::string uc = UpperName(name);
  int slot = VariableHashSlot(b, uc);
  if (slot <= 0) return 0;
  int32_t k = b.VarNameHash[slot];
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
