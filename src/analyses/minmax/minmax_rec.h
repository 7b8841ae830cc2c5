// The min/max settings the document keeps: a 512-byte block of the document
// (documents/doc_model.h, OpenDocument().OptionsBlock) seen through a typed
// record. Decoding and encoding go field by field at the block's fixed
// little-endian offsets; bytes the record does not name are kept as they lie.
#pragma once
#include <array>
#include <cstdint>

namespace zor {

inline constexpr int kMaxFreeVariables = 80;

// Method codes; with one free variable every code but 2 is golden section.
enum MinMaxMethod : int16_t {
  kMethodConjugate = 1,       // golden section / conjugate directions
  kMethodVariableMetric = 2,  // quadratic approximations / variable metric
  kMethodGenetic = 3,
  kMethodNelderMead = 4,
  kMethodDirect = 5,
};

struct MinMaxRec {
  bool Maximize = false;                 // offset 0
  int16_t ObjectiveVarNo = 0;            // 1
  uint16_t MaxCallsShort = 400;          // 3
  double Tolerance = 1e-4;               // 5 (10-byte extended)
  int16_t NFree = 0;                     // 15
  std::array<int16_t, 10> OldFreeVars{}; // 17
  int16_t MethodNo = 2;                  // 37
  bool StopIfError = false;              // 39
  uint8_t MutationStep = 2;              // 40
  int16_t OldGeneticCode = 1;            // 41
  int32_t Individuals = 32;              // 43
  int32_t Generations = 128;             // 47
  int32_t CallCount = 0;                 // 51
  int32_t GenerationsDone = 0;           // 55
  int32_t ProgressPosition = 0;          // 59
  double MaxMutationRate = 0;            // 63 (10-byte extended)
  std::array<int16_t, kMaxFreeVariables> FreeVars{};  // 73
  int32_t CallLimit = 0;                 // 233
};

using MinMaxBlock = std::array<uint8_t, 512>;

MinMaxRec DecodeMinMaxRec(const MinMaxBlock& b);
// Writes the record's fields into the block. An extended field is rewritten
// only when its value changed, so an untouched block stays byte for byte.
void EncodeMinMaxRec(const MinMaxRec& r, MinMaxBlock& b);

// The open document's settings.
MinMaxRec LoadMinMaxRec();
void StoreMinMaxRec(const MinMaxRec& r);

// The call limit a run uses: CallLimit, or the short copy when no limit was
// stored yet, and never below 1 (a limit of 0 would make the doubling
// question come back for ever).
int32_t EffectiveCallLimit(const MinMaxRec& r);

}  // namespace zor
