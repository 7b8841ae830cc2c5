/*
 * Rewrites a property call inside the working text into its plain form and builds the object that
 * goes with it. CompilePropertyCall drives the work: ScanCall splits the arguments,
 * ParseSubstanceArgument settles the substance, the installed service makes the object, and the
 * indicator letters become codes stored in it. A trial calculation follows before the text is
 * replaced. Failures are passed through ErrorState, where a positive value is an error and a
 * negative one a warning, so it is tested after the steps that can set it. TextShift ties working
 * positions to the editor and changes only with the final replacement.
 */
#include "equations/propcalls.h"

#include <cctype>
#include <utility>
#include <vector>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/property_object.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/unitconv.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/names.h"
#include "equations/tokencode.h"

namespace zor {

namespace {

constexpr int kHelpPropSyntax = 129;
constexpr int kMoistAirSubstance = 2;   // AirH2O
constexpr int kSolidLiquidNo = 1000;
// A letter's place, counted from 1, is its indicator code: T is 1, C is 8, R is 14. V stands at 6
// and again at 10; the search stops at the first, so 10 is never returned, but removing the second
// V would shift B, D, W and R from 11 to 14 down by one.
constexpr const char* kIndicatorLetters = "TPHUSVXCKVBDWR";

void PropSyntaxError() {
  MessageHelpContext = kHelpPropSyntax;
  SetError(kMsgPropSyntax);
}

void IndicatorError() {
  MessageHelpContext = kHelpPropSyntax;
  SetError(kMsgPropIndicator);
}

// TextShift holds how much shorter the working text has become before this point. With a shift of
// 5, working position 20 maps to StatementStart + 24.
int EditorPos(int workPos) { return StatementStart + workPos - 1 + TextShift; }

// Arguments of the call whose "(" is at open: spans [begin, end) split at the
// argument separators of depth 1, and the position of the matching ")" (-1
// when the parentheses do not close). Quoted text and brackets are skipped.
struct CallSpans {
  std::vector<std::pair<int, int>> args;
  int close = -1;
};

// The scan begins on the "(" itself, so the call's own arguments lie at depth 1. With a comma as
// separator, "(Air,T=f(a,b))" gives two arguments, because the inner comma is at depth 2.
CallSpans ScanCall(const std::string& w, int open) {
  CallSpans r;
  int depth = 0, brackets = 0;
  bool quoted = false;
  int argStart = open + 1;
  for (int i = open; i < static_cast<int>(w.size()); ++i) {
    const char c = w[static_cast<size_t>(i)];
    if (quoted) {
      if (c == '\'') quoted = false;
      continue;
    }
    if (c == '\'') {
      quoted = true;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        // The last argument is added even when it is empty, so a closed call has at least one span
        // and the caller may read argument 0 without a size check.
        r.args.emplace_back(argStart, i);
        r.close = i;
        return r;
      }
    } else if (c == ListSeparator && depth == 1 && brackets == 0) {
      r.args.emplace_back(argStart, i);
      argStart = i + 1;
    } else if (c == kEndMarkChar) {
      // The end mark closes the statement, so a ")" beyond it cannot belong to this call. The
      // partial list is then dropped and close stays -1.
      break;
    }
  }
  r.args.clear();
  return r;
}

struct SubstanceArg {
  int number = -1;      // substance number, -1 on failure
  int stringIndex = 0;  // ExternalStrNo of the object
  std::string text;     // what the rewritten call carries as its last argument
};

// Resolves the substance argument as written (trimmed).
SubstanceArg ParseSubstanceArgument(const std::string& written, const std::string& wholeText) {
  SubstanceArg r;
  if (written.empty()) {
    PropSyntaxError();
    return r;
  }
  std::string name = written;
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  const bool quoted = name.size() >= 2 && name.front() == '\'' && name.back() == '\'';
  if (quoted) name = TrimBlanks(name.substr(1, name.size() - 2));
  // The quoted test must come first: a quoted blank leaves name empty, and back() may not be
  // called on an empty string. The second pattern takes an array element such as R$[2].
  if (!quoted && (name.back() == '$' ||
                  (name.back() == ']' && name.find("$[") != std::string::npos))) {
    // A string variable: the substance is known only at run time.
    r.number = kSubstanceDefer;
    r.text = written;
    if (SubstanceCount() >= 0) SubstanceTable()[0].Used = true;
    return r;
  }
  if (name.empty() || name.find('\'') != std::string::npos) {
    PropSyntaxError();
    return r;
  }
  const std::string uc = UpperCase(name);
  PropertyService& f = PropertyFactory();
  int solidIndex = 0;
  int n = -1;
  // K2CO3 is a brine only when a concentration is given; otherwise it is
  // looked for among the solids and liquids.
  if (uc == "K2CO3" && UpperCase(wholeText).find("C=") == std::string::npos && f.Available()) {
    // When nothing is found, n stays -1 and the general lookup below decides.
    solidIndex = f.FindSolidLiquid(uc);
    if (solidIndex > 0) n = kSolidLiquidNo;
  }
  if (n < 0) {
    if (!f.Available()) {
      StoredMessageText = "Property functions are not available in this version.";
      SetError(kMsgStoredText);
      return r;
    }
    n = f.Lookup(name, &solidIndex);
    if (n < 0) {
      // If the lookup has already reported an unknown substance, only the name as typed is filled
      // in. Another positive error is left as it is, and a failure that set no error gets one
      // here.
      if (ErrorState == kMsgNotASubstance) SetPlaceholder(1, written);
      if (ErrorState <= 0) {
        SetPlaceholder(1, written);
        MessageHelpContext = 360;
        SetError(kMsgNotASubstance);
      }
      return r;
    }
  }
  r.number = n;
  if (n == kSolidLiquidNo) {
    // Solids and liquids share one number, so the index is what tells them apart; it travels in
    // stringIndex to the object, not in the call text.
    r.stringIndex = solidIndex;
    r.text = "0";
  } else {
    // The name from the table replaces the typed spelling, both in the call text and in the
    // interned string.
    SubstanceRec& e = SubstanceTable()[static_cast<size_t>(n)];
    e.Used = true;
    r.text = "'" + e.Name + "'";
    r.stringIndex = InternString(e.Name);
  }
  return r;
}

// Shows a warning left by the factory and clears it.
void ShowFactoryWarning() {
  // Zero and real errors pass through untouched. For a warning without stored text, the message
  // number is the negated state. The state is cleared even when the equation has its warnings
  // turned off.
  if (ErrorState >= 0) return;
  std::string text = !StoredMessageText.empty() ? StoredMessageText : LoadMessage(-ErrorState);
  if (CurrentEquation == nullptr || CurrentEquation->DoWarning) Alert(text, kAlertWarning, true);
  ErrorState = 0;
  MessageHelpContext = 0;
}

// The check call of a new object: the operation of the call with inputs of
// 1.0 while Checking is set (the classes report only what cannot work).
void CheckCall(PropertyObject& obj, int code, int sub) {
  // The result of the trial is thrown away; only a positive ErrorState left behind matters to the
  // caller. Unit conversion is forced on for the trial and then put back as it was.
  PropertyOp op = CheckedPropertyOperation(code, sub, obj.SubstanceNo);
  if (op == PropertyOp::Done) return;
  const PropInfoItems ones{1.0, 1.0, 1.0};
  const bool savedConv = PropertyConversionOn;
  PropertyConversionOn = true;
  obj.Checking = true;
  obj.Call(op, ones);
  obj.Checking = false;
  PropertyConversionOn = savedConv;
  if (ErrorState < 0) ErrorState = 0;  // a warning of the trial values means nothing
}

}  // namespace

PropertyOp PropertyOperation(int code, int sub) {
  using O = PropertyOp;
  switch (code) {
    case tok::PropTemperature: return O::Temperature;
    case tok::PropPressure: return O::Pressure;
    case tok::PropEnthalpy: return O::Enthalpy;
    case tok::PropIntEnergy: return O::IntEnergy;
    case tok::PropEntropy: return O::Entropy;
    case tok::PropVolume: return sub == 1 || sub == 2 ? O::Volume : O::Done;
    case tok::PropQuality: return O::Quality;
    case tok::PropMisc: {
      // Entry 0 fills the slot no sub-code uses, so the sub-code indexes directly: 3 gives
      // Conductivity, while 1 and 8 both give SpecHeat. The upper bound in the return must follow
      // the table's length, here and in the two tables below.
      static constexpr O ops[] = {O::Done, O::SpecHeat, O::Viscosity, O::Conductivity,
                                  O::Prandtl, O::SoundSpeed, O::SurfaceTension,
                                  O::VolExpCoef, O::SpecHeat, O::CVF, O::Fugacity, O::Phase,
                                  O::Compressibility, O::IsentropicExponent};
      return sub >= 1 && sub <= 13 ? ops[sub] : O::Done;
    }
    case tok::PropConstant: {
      static constexpr O ops[] = {O::Done, O::MolarMass, O::Tcrit, O::Pcrit, O::vcrit,
                                  O::isIdealGas, O::aCentricFactor, O::Ttriple, O::diPoleF,
                                  O::enthalpyoffusion, O::LJ_ek, O::LJ_sigma, O::isIdealGas,
                                  O::NormalBoilingPt};
      return sub >= 1 && sub <= 13 ? ops[sub] : O::Done;
    }
    case tok::PropSat: return sub == 1 ? O::T_sat : sub == 2 ? O::P_sat : O::Done;
    case tok::PropWetBulb: return O::WetBulb;
    case tok::PropDewPoint: return O::DewPoint;
    case tok::PropHumRat: return O::AbsHum;
    case tok::PropRelHum: return O::RelHum;
    case tok::PropSolid: {
      static constexpr O ops[] = {O::Done, O::FreezingPt, O::ElectricalResistivity,
                                  O::LinearExpCoef, O::TotalThermalExp, O::YoungsModulus,
                                  O::PoissonsRatio, O::UltimateStress, O::YieldStress,
                                  O::Emissivity, O::Enthalpy_vaporization, O::MolarMass_soln};
      return sub >= 1 && sub <= 11 ? ops[sub] : O::Done;
    }
    default: return O::Done;
  }
}

// Filters the pairs before the full mapping, so a valid operation can still come back as Done.
// Sub-code 10 of PropSolid, for example, maps to Enthalpy_vaporization but is not tried. Codes
// without a case of their own, such as enthalpy or volume, go straight to the mapping.
PropertyOp CheckedPropertyOperation(int code, int sub, int substanceNo) {
  switch (code) {
    case tok::PropMisc:
      if (!(sub >= 1 && sub <= 4) && sub != 11) return PropertyOp::Done;
      break;
    case tok::PropConstant:
      if (!(sub >= 1 && sub <= 8) && sub != 12) return PropertyOp::Done;
      break;
    case tok::PropSat:
      if (sub != 1) return PropertyOp::Done;
      break;
    case tok::PropSolid:
      if (substanceNo < 1 || sub < 1 || sub > 9) return PropertyOp::Done;
      break;
    case tok::PropWetBulb: case tok::PropDewPoint: case tok::PropHumRat: case tok::PropRelHum:
      return PropertyOp::Done;
    default:
      break;
  }
  return PropertyOperation(code, sub);
}

namespace {
PropertyService g_noProperties;
PropertyService* g_properties = &g_noProperties;
}  // namespace

PropertyService& PropertyFactory() { return *g_properties; }
// The pointer is never null, so PropertyFactory can dereference it unchecked. The service is not
// owned here and must outlive its installation.
void InstallPropertyService(PropertyService* s) { g_properties = s ? s : &g_noProperties; }

int PropertyIndicatorCode(char letter) {
  // Case does not matter: h and H both give 3. The cast to unsigned char is needed because toupper
  // is undefined for negative char values.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (int k = 0; kIndicatorLetters[k] != 0; ++k)
    if (kIndicatorLetters[k] == u) return k + 1;
  return 0;
}

void InstallPropertyCallCompiler() {
  NameCompilers().PropertyCall = {CompilePropertyCall, TakesNoPlainName};
}

// False means the name is not a property call and w and pos are unchanged. True means the call was
// taken, either rewritten or stopped by an error, so the caller has to look at ErrorState. uc must
// have the same length as the name standing at pos.
bool CompilePropertyCall(std::string& w, int& pos, const std::string& uc) {
  const int start = pos;
  const int len = static_cast<int>(uc.size());
  const int open = start + len;
  if (open >= static_cast<int>(w.size()) || w[static_cast<size_t>(open)] != '(') return false;
  const PropertyFunctionRec* rec = FindPropertyFunction(uc);
  if (rec == nullptr) return false;

  FixVariableCase(w.substr(static_cast<size_t>(start), static_cast<size_t>(len)), rec->Name,
                  EditorPos(start), NameKind::Function);
  const int code = rec->Code;
  const int sub = rec->SubCode;
  const int count = rec->NIndicators;

  // The spans are offsets into w, so the text must keep its length until the values have been
  // copied into the new call.
  CallSpans call = ScanCall(w, open);
  if (call.close < 0) {
    PropSyntaxError();
    return true;
  }
  auto argText = [&](size_t k) {
    auto [b, e] = call.args[k];
    return TrimBlanks(std::string_view(w).substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
  };
  const std::string written = argText(0);
  const std::string& whole = StringMaskList.empty() ? w : StringMaskList[0];
  SubstanceArg sa = ParseSubstanceArgument(written, whole);
  if (ErrorState > 0 || sa.number < 0) {
    if (ErrorState <= 0) PropSyntaxError();
    return true;
  }
  // Only table entries have a name to correct the spelling from, and the range test also guards
  // the index. An empty argument has already ended in an error, so front() has a character to
  // read.
  if (sa.number >= 1 && sa.number < kSolidLiquidNo && written.front() != '\'') {
    // The span still holds the blanks that argText trimmed, so they are stepped over to find where
    // the name begins.
    int b = call.args[0].first;
    while (w[static_cast<size_t>(b)] == ' ') ++b;
    FixVariableCase(written, SubstanceTable()[static_cast<size_t>(sa.number)].Name,
                    EditorPos(b), NameKind::Keyword);  // substance names go with keywords
  }

  // The object of this call joins the chain of the equation.
  EquationRec* eqn = CurrentEquation;
  // Availability is tested again because a string variable leaves ParseSubstanceArgument before
  // the test there.
  if (eqn == nullptr || !PropertyFactory().Available()) {
    StoredMessageText = "Property functions are not available in this version.";
    SetError(kMsgStoredText);
    return true;
  }
  std::unique_ptr<PropertyObject> made = PropertyFactory().Create(sa.number);
  // Warnings are shown and cleared first, so only a real error ends the compilation. A null object
  // without an error gets its own message below.
  ShowFactoryWarning();
  if (ErrorState > 0) return true;
  if (!made) {
    SetError(kMsgPropertyAllocation);
    return true;
  }
  PrefixTildeToEquation();
  PropertyObject* obj = made.get();
  obj->ExternalStrNo = sa.stringIndex;
  obj->CodeCharNo = code;
  obj->NIndVar = 0;
  obj->VarType = {0, 0, 0};
  // The link is set before push_back, while back() is still the previous object. The raw pointer
  // stays valid after the move because only ownership changes hands. An error return from here on
  // leaves the object in the chain.
  if (!eqn->PropFuncs.empty()) eqn->PropFuncs.back()->NextObject = obj;
  eqn->PropFuncs.push_back(std::move(made));

  // Indicators: "L=value" arguments after the substance, in the order written.
  const int nArgs = static_cast<int>(call.args.size());
  std::vector<std::pair<int, int>> values;  // spans of the value texts
  // A count of zero forbids indicators, a positive one demands at least one, and a negative one
  // accepts the substance alone or with indicators. The number given is not compared with count
  // beyond that.
  if (count == 0) {
    if (nArgs != 1) {
      PropSyntaxError();
      return true;
    }
  } else if (nArgs == 1) {
    if (count > 0) {
      PropSyntaxError();
      return true;
    }
  } else {
    const int d = sa.number;
    // The range test comes first because a deferred substance or a solid must not be used as a
    // table index here.
    const bool brine = d >= 1 && d < kSolidLiquidNo &&
                       SubstanceTable()[static_cast<size_t>(d)].Kind == kSubstanceBrine;
    for (int k = 1; k < nArgs; ++k) {
      auto [b, e] = call.args[static_cast<size_t>(k)];
      while (b < e && w[static_cast<size_t>(b)] == ' ') ++b;
      // An indicator is one letter followed by "=".
      if (e - b < 2 || w[static_cast<size_t>(b) + 1] != '=') {
        const std::string a = w.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
        // An argument with no "=" at all, such as "300", is a syntax error. One with "=" in the
        // wrong place, such as "T1=5" or "T =300", is reported as a bad indicator.
        if (a.find('=') == std::string::npos) PropSyntaxError();
        else IndicatorError();
        return true;
      }
      int ind = PropertyIndicatorCode(w[static_cast<size_t>(b)]);
      if (ind == 0 || !std::isalpha(static_cast<unsigned char>(w[static_cast<size_t>(b)]))) {
        IndicatorError();
        return true;
      }
      // C is accepted for brines only, K for none of these substances, and B, D, W and R for moist
      // air only. A substance given at run time falls outside the range and skips these limits.
      if (d >= 1 && d <= kSolidLiquidNo) {
        if ((ind == 8 && !brine) || ind == 9 || (ind > 10 && d != kMoistAirSubstance)) {
          IndicatorError();
          return true;
        }
      }
      // VarType has three places, so a fourth indicator is refused before it could be written past
      // the end.
      if (obj->NIndVar >= 3) {
        IndicatorError();
        return true;
      }
      // C is stored as 102 once the substance is known to be a brine; for a substance given at run
      // time it stays 8.
      if (ind == 8 && brine) ind = 102;
      obj->VarType[static_cast<size_t>(obj->NIndVar)] = ind;
      ++obj->NIndVar;
      // Catches "T=" with nothing behind it.
      if (b + 2 >= e) {
        PropSyntaxError();
        return true;
      }
      // The span starts after the "=". Values and VarType grow together, so the same index in both
      // belongs to one indicator.
      values.emplace_back(b + 2, e);
    }
  }

  // Runs only after the indicator codes are in the object, and before w is changed.
  CheckCall(*obj, code, sub);
  if (ErrorState > 0) return true;

  // The plain form: code ( [sub ,] values... , substance ).
  std::string head(1, static_cast<char>(code));
  head += '(';
  if (sub > 0) head += std::to_string(sub) + ListSeparator;
  std::string out = head;
  for (auto [b, e] : values) {
    out.append(w, static_cast<size_t>(b), static_cast<size_t>(e - b));
    out += ListSeparator;
  }
  out += sa.text;
  out += ')';
  // Editor positions stay right for the text after the call; the values
  // inside it map a little to the left of where they were typed (the "L="
  // and the substance moved), which the re-casing search, going forward on
  // the line, tolerates.
  TextShift += (call.close + 1 - start) - static_cast<int>(out.size());
  w.replace(static_cast<size_t>(start), static_cast<size_t>(call.close + 1 - start), out);
  // The values were copied uncompiled. Standing one before the new text lets a scan that steps
  // forward by one meet it from its first character; for a call at the very start pos becomes -1.
  pos = start - 1;
  return true;
}

}  // namespace zor
