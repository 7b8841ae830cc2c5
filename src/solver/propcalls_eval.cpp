#include "solver/propcalls_eval.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/handles.h"
#include "core/held_warnings.h"
#include "core/host.h"
#include "core/model.h"
#include "core/property_object.h"
#include "core/tokens.h"
#include "core/unitconv.h"
#include "equations/propcalls.h"
#include "equations/tokencode.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

constexpr int kSolidLiquidNo = 1000;

int RoundIndex(double v) {
  if (!(std::fabs(v) < 2.0e9)) return 0;
  return static_cast<int>(std::lround(v));
}

// The object of a property call: the one the cursor expects, else the first
// object of the chain for the token not used yet in this evaluation. Answers
// its index in the chain, -1 when there is none (error 328).
int TakePropertyObject(EquationRec& eqn, int32_t t) {
  auto& chain = eqn.PropFuncs;
  const int n = static_cast<int>(chain.size());
  const int cursor = eqn.PropCursor;
  int k = cursor;
  if (k < 0 || k >= n || chain[static_cast<size_t>(k)]->CodeCharNo != t) {
    k = -1;
    for (int i = 0; i < n; ++i) {
      if (chain[static_cast<size_t>(i)]->CodeCharNo == t) {
        k = i;
        break;
      }
    }
    if (k < 0) {
      SetError(kMsgNestedProperty);
      return -1;
    }
  }
  PropertyObject* obj = chain[static_cast<size_t>(k)].get();
  obj->CodeCharNo = -obj->CodeCharNo;
  // The cursor moves on from where it was, whichever object answered; the
  // chain keeps its positions when an object is replaced.
  eqn.PropCursor = cursor >= 0 && cursor < n ? cursor + 1 : n;
  return k;
}

// Index of an object of the chain not used yet in this evaluation that
// answers token t for string constant d; -1 when there is none.
int UnusedObjectFor(const EquationRec& eqn, int32_t t, int d) {
  const auto& chain = eqn.PropFuncs;
  for (size_t i = 0; i < chain.size(); ++i)
    if (chain[i]->CodeCharNo == t && chain[i]->ExternalStrNo == d) return static_cast<int>(i);
  return -1;
}

// Replaces the object at chain index k for the substance named by string
// constant d; answers the object now at k.
PropertyObject* ResolveAt(EquationRec& eqn, int k, int d) {
  PropertyObject* obj = eqn.PropFuncs[static_cast<size_t>(k)].get();
  PropertyService& f = PropertyFactory();
  if (!f.Available()) {
    StoredMessageText = "Property functions are not available in this version.";
    SetError(kMsgStoredText);
    return obj;
  }
  f.Resolve(d, eqn, obj);
  return eqn.PropFuncs[static_cast<size_t>(k)].get();
}

const char* FluidTypeText(double v) {
  switch (RoundIndex(v)) {
    case -2: return "Brine";
    case -1: return "Incompressible";
    case 0: return "Real";
    default: return "Ideal";
  }
}

// The call's answer, from its memo when the same operation meets the same
// inputs again in this generation (a property call is a pure function of
// its inputs and the settings, which stay put within one generation). Only
// answers that left no error or warning are kept. An answer made while a
// Jacobian is filled (range warnings are not given then) is kept for
// Jacobians only: an evaluation at the same point outside one calls again,
// so that the warnings that hold there are given (the final iteration must
// raise what holds at the solution).
double MemoCall(PropertyObject& obj, PropertyOp op, const PropInfoItems& inputs) {
  PropertyObject::CallMemo& m = obj.Memo;
  const uint64_t gen = PropertyMemoGeneration();
  const int code = static_cast<int>(op);
  const int quietCode = -code - 1000;  // the same operation, answered with warnings off
  if (ErrorState != 0 || obj.Checking) return obj.Call(op, inputs);
  if (m.Generation == gen && (m.Op == code || (JacobianDepth > 0 && m.Op == quietCode)) &&
      m.Substance == obj.SubstanceNo &&
      m.Name == obj.ExternalStrNo &&
      std::memcmp(m.Inputs.data(), inputs.data(), sizeof(double) * inputs.size()) == 0) {
    return m.Result;
  }
  CountedWarnings raised;
  const double v = obj.Call(op, inputs);
  if (ErrorState == 0 && raised.Count() == 0) {
    m.Generation = gen;
    m.Op = JacobianDepth > 0 ? quietCode : code;
    m.Substance = obj.SubstanceNo;
    m.Name = obj.ExternalStrNo;
    m.Inputs = inputs;
    m.Result = v;
  } else {
    m.Generation = 0;
  }
  return v;
}

bool EvaluateToken(EquationRec& eqn, int32_t t, double* st, int& sp);

}  // namespace

bool ErrorFromPropertyCall() { return ErrorState > 0 && ErrorState == g_propertyCallError; }

bool EvaluatePropertyToken(EquationRec& eqn, int32_t t, double* st, int& sp) {
  const bool before = ErrorState > 0;
  const bool go = EvaluateToken(eqn, t, st, sp);
  if (!before && ErrorState > 0) g_propertyCallError = ErrorState;
  return go;
}

void StartPropertyCalls(EquationRec& eqn) {
  for (auto& o : eqn.PropFuncs) o->CodeCharNo = std::abs(o->CodeCharNo);
  eqn.PropCursor = 0;
}

namespace {

bool EvaluateToken(EquationRec& eqn, int32_t t, double* st, int& sp) {
  int k = TakePropertyObject(eqn, t);
  if (k < 0) return false;
  PropertyObject* obj = eqn.PropFuncs[static_cast<size_t>(k)].get();
  UnitSettingsUsed = true;

  if (t == tok::PropConstant) {
    // selector, name: constants of the substance, no inputs.
    if (sp < 2) {
      SetError(kMsgSyntaxMissingOperator);
      return false;
    }
    const int d = RoundIndex(st[sp]);
    if (d >= 1 && d != obj->ExternalStrNo) obj = ResolveAt(eqn, k, d);
    const int sel = RoundIndex(st[sp - 1]);
    --sp;
    if (ErrorState == kMsgNotASubstance && (sel == 5 || sel == 12)) {
      st[sp] = sel == 5 ? -1.0 : static_cast<double>(InternString("SL fluid"));
      return true;
    }
    if (ErrorState > 0) return true;
    const PropertyOp op = PropertyOperation(t, sel);
    if (op == PropertyOp::Done) {
      SetError(kMsgSyntaxMissingOperator);
      return false;
    }
    PropertyConversionOn = true;
    const PropInfoItems none{0.0, 0.0, 0.0};
    double v = obj->Call(op, none);
    if (sel == 12 && ErrorState <= 0) v = InternString(FluidTypeText(v));
    st[sp] = v;
    return true;
  }

  // The substance name index, then the inputs.
  if (sp < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  const int d = RoundIndex(st[sp]);
  --sp;
  if (obj->SubstanceNo >= kSolidLiquidNo) {
    PrefixTildeToEquation(&eqn);
    if (obj->ExternalStrNo <= 0) obj->ExternalStrNo = d;
  }
  if (d != 0 && d != obj->ExternalStrNo) {
    // A call met out of the compiled order (a property call inside the
    // arguments of another one) takes an unused object of its own substance
    // when there is one, so that no object is replaced on every evaluation.
    const int other = UnusedObjectFor(eqn, t, d);
    if (other >= 0) {
      obj->CodeCharNo = -obj->CodeCharNo;  // unused again
      k = other;
      obj = eqn.PropFuncs[static_cast<size_t>(k)].get();
      obj->CodeCharNo = -obj->CodeCharNo;
    } else {
      obj = ResolveAt(eqn, k, d);
    }
  }
  const bool withSelector =
      t == tok::PropVolume || t == tok::PropMisc || t == tok::PropSat || t == tok::PropSolid;
  if (ErrorState > 0) {
    if (t == tok::PropMisc || t == tok::PropSat || t == tok::PropSolid) return false;
    return true;
  }
  const int ni = obj->NIndVar;
  if (ni < 0 || ni > 3 || sp < ni + (withSelector ? 1 : 0)) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  PropInfoItems inputs{0.0, 0.0, 0.0};
  for (int i = ni - 1; i >= 0; --i) inputs[static_cast<size_t>(i)] = st[sp--];
  ++sp;  // the result slot: the lowest slot of the inputs (or of the name)
  PropertyConversionOn = true;

  if (!withSelector) {
    st[sp] = MemoCall(*obj, PropertyOperation(t, 0), inputs);
    return true;
  }
  const int sel = RoundIndex(st[sp - 1]);
  --sp;
  const PropertyOp op = PropertyOperation(t, sel);
  if (op == PropertyOp::Done) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  double v = MemoCall(*obj, op, inputs);
  if (t == tok::PropVolume && sel == 2 && ErrorState <= 0) v = 1.0 / v;
  st[sp] = v;
  return true;
}

}  // namespace

}  // namespace zor
