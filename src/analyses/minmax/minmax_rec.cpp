/*
 * Translates the min/max settings between the open document's raw bytes and a typed record.
 * Loading yields a separate copy, so a change to the record reaches the document only when it is
 * stored again. Decoder and encoder spell out the same offsets independently, so a field moved in
 * one must move in the other.
 */
#include "analyses/minmax/minmax_rec.h"

#include <algorithm>
#include <cstring>

#include "core/binio.h"
#include "documents/doc_model.h"

namespace zor {

namespace {

// The unsigned step comes first so that the top bit becomes the sign: bytes FF FF give 65535, then
// -1.
int16_t I16(const MinMaxBlock& b, size_t o) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[o] | (b[o + 1] << 8)));
}
int32_t I32(const MinMaxBlock& b, size_t o) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | b[o + static_cast<size_t>(k)];
  return static_cast<int32_t>(v);
}
void Put16(MinMaxBlock& b, size_t o, int v) {
  const auto u = static_cast<uint16_t>(v);
  b[o] = static_cast<uint8_t>(u & 0xFF);
  b[o + 1] = static_cast<uint8_t>(u >> 8);
}
void Put32(MinMaxBlock& b, size_t o, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) {
    b[o + static_cast<size_t>(k)] = static_cast<uint8_t>(u & 0xFF);
    u >>= 8;
  }
}
// Extended holds more mantissa bits than double, so rewriting an equal value would drop the extra
// ones. A NaN compares unequal and is rewritten each time.
void PutExtended(MinMaxBlock& b, size_t o, double v) {
  if (ExtendedToDouble(b.data() + o) == v) return;
  const auto e = DoubleToExtended(v);
  std::memcpy(b.data() + o, e.data(), e.size());
}

}  // namespace

MinMaxRec DecodeMinMaxRec(const MinMaxBlock& b) {
  MinMaxRec r;
  r.Maximize = b[0] != 0;
  r.ObjectiveVarNo = I16(b, 1);
  // Casting back undoes the sign: a stored 40000 comes out of I16 as -25536 and becomes 40000
  // again.
  r.MaxCallsShort = static_cast<uint16_t>(I16(b, 3));
  r.Tolerance = ExtendedToDouble(b.data() + 5);
  r.NFree = I16(b, 15);
  for (size_t i = 0; i < r.OldFreeVars.size(); ++i) r.OldFreeVars[i] = I16(b, 17 + 2 * i);
  r.MethodNo = I16(b, 37);
  r.StopIfError = b[39] != 0;
  r.MutationStep = b[40];
  r.OldGeneticCode = I16(b, 41);
  r.Individuals = I32(b, 43);
  r.Generations = I32(b, 47);
  r.CallCount = I32(b, 51);
  r.GenerationsDone = I32(b, 55);
  r.ProgressPosition = I32(b, 59);
  r.MaxMutationRate = ExtendedToDouble(b.data() + 63);
  for (size_t i = 0; i < r.FreeVars.size(); ++i) r.FreeVars[i] = I16(b, 73 + 2 * i);
  r.CallLimit = I32(b, 233);
  return r;
}

void EncodeMinMaxRec(const MinMaxRec& r, MinMaxBlock& b) {
  b[0] = r.Maximize ? 1 : 0;
  Put16(b, 1, r.ObjectiveVarNo);
  Put16(b, 3, r.MaxCallsShort);
  PutExtended(b, 5, r.Tolerance);
  Put16(b, 15, r.NFree);
  for (size_t i = 0; i < r.OldFreeVars.size(); ++i) Put16(b, 17 + 2 * i, r.OldFreeVars[i]);
  Put16(b, 37, r.MethodNo);
  b[39] = r.StopIfError ? 1 : 0;
  b[40] = r.MutationStep;
  Put16(b, 41, r.OldGeneticCode);
  Put32(b, 43, r.Individuals);
  Put32(b, 47, r.Generations);
  Put32(b, 51, r.CallCount);
  Put32(b, 55, r.GenerationsDone);
  Put32(b, 59, r.ProgressPosition);
  PutExtended(b, 63, r.MaxMutationRate);
  // The last of the 80 entries starts at 73 + 2 * 79 = 231 and ends right before CallLimit at 233,
  // so a larger array would overlap it.
  for (size_t i = 0; i < r.FreeVars.size(); ++i) Put16(b, 73 + 2 * i, r.FreeVars[i]);
  Put32(b, 233, r.CallLimit);
}

MinMaxRec LoadMinMaxRec() { return DecodeMinMaxRec(OpenDocument().OptionsBlock); }

// Overwrites every named field, so start from a loaded record to keep the other settings.
void StoreMinMaxRec(const MinMaxRec& r) { EncodeMinMaxRec(r, OpenDocument().OptionsBlock); }

int32_t EffectiveCallLimit(const MinMaxRec& r) {
  // A negative CallLimit falls back like 0 does: -5 with a short copy of 400 gives 400.
  const int32_t limit = r.CallLimit > 0 ? r.CallLimit : static_cast<int32_t>(r.MaxCallsShort);
  return std::max<int32_t>(1, limit);
}

}  // namespace zor
