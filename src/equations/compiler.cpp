#include "equations/compiler.h"

#include "equations/directives.h"

#include <cmath>
#include <ctime>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/working_marks.h"
#include <algorithm>
#include <optional>
#include <vector>
#include "equations/call_statement.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/constants.h"
#include "equations/funccalls.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/reuse.h"
#include "equations/special_names.h"
#include "equations/string_names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

bool DetachedCompile = false;
bool CommandCompile = false;
bool GeneratedStatement = false;
bool ComplexCallInputs = false;
bool CallRangeFlag = false;
bool MacroCompile = false;
bool ForceFullRecompile = false;
bool ComplexModeChangedInFirstPass = false;
char ImaginaryUnitChar = 'i';
void SyncImaginaryUnit() { ImaginaryUnitChar = FormatInfo().Usingj ? 'j' : 'i'; }
std::vector<std::unique_ptr<EquationRec>> DetachedEquations;
std::vector<std::string> StringMaskList;
std::vector<std::string> PendingTexts;
int TextShift = 0;

namespace {

inline constexpr int kRoutineEndLabel = 32766;
// Labels a routine's text may carry and a GOTO written in it may name.
inline constexpr int kMaxUserLabel = 30000;

// Set by a subscript that depends on a variable known only at run time.
bool g_runtimeSubscript = false;

// Operator code of a working-text character: the character itself for the
// call codes, otherwise its position in OperatorChars.
int CodeOf(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 194 ? u : OperatorCode(c);
}

// Position in the Equations text of a working-text position (for re-casing).
int EditorPos(int workPos) { return StatementStart + workPos - 1 + TextShift; }

NameCompilerSet MakeDefaultCompilers() {
  NameCompilerSet s;
  s.BuiltinCall = {CompileFunctionCall, FunctionCallTakesPlainName};  // equations/funccalls.h
  s.SpecialName = {CompileSpecialName, SpecialNameTakesPlainName};
  return s;
}

// ---- call arguments --------------------------------------------------------

struct CallArgs {
  int close = -1;                    // position of the closing ")"
  std::vector<std::pair<int, int>> spans;  // [begin, end) of each argument
};

// Arguments of the call whose "(" is at open.
CallArgs ScanArguments(const std::string& w, int open) {
  CallArgs a;
  int depth = 0, bracket = 0;
  int begin = open + 1;
  for (int i = open; i < static_cast<int>(w.size()); ++i) {
    char c = w[i];
    if (c == '\'') {
      size_t q = w.find('\'', static_cast<size_t>(i) + 1);
      if (q == std::string::npos) break;
      i = static_cast<int>(q);
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        if (i > begin || !a.spans.empty()) a.spans.emplace_back(begin, i);
        a.close = i;
        return a;
      }
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      --bracket;
    } else if (c == ListSeparator && depth == 1 && bracket == 0) {
      a.spans.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  return a;
}

// Number of values an argument stands for: the elements of a range X[a..b],
// otherwise 1.
int ArgumentValueCount(const std::string& arg) {
  size_t lb = arg.find('[');
  size_t dots = arg.find("..");
  size_t rb = arg.find(']');
  if (lb == std::string::npos || dots == std::string::npos || rb == std::string::npos ||
      !(lb < dots && dots < rb))
    return 1;
  const int hold = ErrorState;
  int low = EvaluateIndexExpression(arg, static_cast<int>(lb) + 1, static_cast<int>(dots) - 1);
  size_t hiEnd = arg.find_first_of(std::string("]") + ListSeparator, dots + 2);
  int high = EvaluateIndexExpression(arg, static_cast<int>(dots) + 2, static_cast<int>(hiEnd) - 1);
  if (ErrorState != hold) {
    ErrorState = hold;
    return 1;
  }
  if (RefuseReversedRange(arg, low, high)) return 0;
  const long long n = static_cast<long long>(high) - low + 1;
  if (n > MaxVariables) {
    // More elements than a block can hold.
    SetPlaceholder(1, std::to_string(MaxVariables));
    MessageHelpContext = 628;
    SetError(kMsgTooManyVariables);
    return 0;
  }
  return static_cast<int>(std::max(0LL, n));
}

// The first two arguments of the call whose "(" stands at open, as written
// (split at separators outside parentheses, brackets and quotes).
std::pair<std::string, std::string> FirstTwoArguments(const std::string& text, size_t open) {
  std::string args[2];
  int k = 0, depth = 0;
  bool quoted = false;
  for (size_t i = open + 1; i < text.size() && k < 2; ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (!quoted) {
      if (c == '(' || c == '[') ++depth;
      else if ((c == ')' || c == ']') && --depth < 0) break;
      else if (c == ListSeparator && depth == 0) {
        ++k;
        continue;
      }
    }
    args[k] += c;
  }
  return {args[0], args[1]};
}

// Codes whose arguments need compilers of their own (unit, table, integral,
// message and seed arguments); they come with those compilers.
bool NeedsArgumentCompiler(int code, int sub) {
  switch (code) {
    case tok::SumMark: case tok::ProductMark: case tok::ErrorWarning: case tok::IfTest:
    case tok::Convert: case tok::Interpolate: case tok::Interpolate2D: case tok::TableStats:
    case tok::Lookup: case tok::LookupCol: case tok::LookupRow: case tok::UnitSystem:
    case tok::Integral: case tok::TableValue:
      return true;
    case tok::OneArg: return sub == 23 || sub == 27 || sub == 28;
    case tok::TwoArg: return sub == 3 || sub == 5;
    case tok::ThreeArg: return sub == 2 || sub == 3 || sub == 5;
    default: return false;
  }
}

// ---- variable operands -------------------------------------------------------

// In a macro expression a subscript may name a variable: its value, rounded,
// becomes the subscript (X[k] with k = 3 is X[3]).
std::string MacroSubscriptsByValue(const std::string& name) {
  size_t lb = name.find('[');
  size_t rb = name.rfind(']');
  if (lb == std::string::npos || rb == std::string::npos || rb < lb) return name;
  std::string out = name.substr(0, lb + 1);
  const std::string inner = name.substr(lb + 1, rb - lb - 1);
  size_t from = 0;
  for (;;) {
    size_t sep = inner.find(ListSeparator, from);
    std::string part = inner.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
    if (!part.empty() && !IsDigit(part[0])) {
      int k = FindOrAddVariable(part, -1);
      if (k <= 0) {
        StoredMessageText = "Index of variable " + name + " is not defined.";
        ErrorState = kMsgStoredText;
        return name;
      }
      const double v = CurrentBlock().Var(k).Value;
      part = std::isfinite(v) && std::fabs(v) < 2e9 ? std::to_string(static_cast<long long>(std::llround(v)))
                                                     : part;
    }
    out += part;
    if (sep == std::string::npos) break;
    out += ListSeparator;
    from = sep + 1;
  }
  return out + name.substr(rb);
}

// knownUC, when given, is the upper-case form of rawName.
int EmitVariableOperand(const std::string& rawName, int workPos, const std::string* knownUC = nullptr,
                        bool partAsReal = false) {
  std::string byValue;
  const bool rewritten = MacroCompile && rawName.find('[') != std::string::npos;
  if (rewritten) byValue = MacroSubscriptsByValue(rawName);
  const std::string& name = rewritten ? byValue : rawName;
  if (ErrorState != 0) return 0;
  int v = knownUC != nullptr && !rewritten && name.size() <= static_cast<size_t>(kMaxNameLength)
              ? FindOrAddVariableUpper(name, *knownUC, EditorPos(workPos))
              : FindOrAddVariable(name, EditorPos(workPos));
  if (v <= 0 || ErrorState != 0) return v;
  int32_t token = tok::Var;
  BlockRec& b = CurrentBlock();
  if (b.doComplex || b.holdDoComplex) {
    const std::string uc = UpperCase(name);
    auto link = [&](std::string_view from, std::string_view to, RealImagType t) {
      b.Var(v).EType = t;
      if (b.Var(v).PVarNo == 0) {
        std::string partner = name.substr(0, name.size() - from.size()) + std::string(to);
        int w = VariableIndexByName(partner);
        b.Var(v).PVarNo = static_cast<int16_t>(std::max(0, w));
        if (w > 0) b.Var(w).PVarNo = static_cast<int16_t>(v);
      }
    };
    if (EndsWith(uc, "_R")) {
      link("_R", "_I", RealImagType::realPart);
    } else if (EndsWith(uc, "_I")) {
      if (!partAsReal) token = tok::ImagVar;
      link("_I", "_R", RealImagType::imagPart);
    }
  }
  if (ErrorState == 0) {
    EmitToken(token);
    EmitToken(v);
  }
  return v;
}

int PreviousBracketPos(const std::string& name, int pos) {
  for (int i = pos - 1; i >= 1; --i)
    if (name[i] == '[' || name[i] == ListSeparator) return i;
  MessageHelpContext = 4;
  SetError(kMsgBadSubscript);
  return -1;
}

// A name holding "a..b": one operand per element.
void ExpandArrayRangeOperands(const std::string& name, int h, int workPos,
                              void (*emit)(const std::string&, int)) {
  int bp = PreviousBracketPos(name, h);
  if (bp < 0) return;
  int low = EvaluateIndexExpression(name, bp + 1, h - 1);
  if (ErrorState != 0) return;
  int e = h + 2;
  while (e < static_cast<int>(name.size()) && name[e] != ']' && name[e] != ListSeparator) ++e;
  if (e >= static_cast<int>(name.size())) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return;
  }
  int high = EvaluateIndexExpression(name, h + 2, e - 1);
  if (ErrorState != 0) return;
  if (RefuseReversedRange(name, low, high)) return;
  for (long long k = low; k <= high && ErrorState == 0; ++k) {
    std::string elem = name.substr(0, static_cast<size_t>(bp) + 1) + std::to_string(k) +
                       name.substr(static_cast<size_t>(e));
    size_t more = elem.find("..");
    if (more != std::string::npos)
      ExpandArrayRangeOperands(elem, static_cast<int>(more), workPos, emit);
    else
      emit(elem, workPos);
  }
}

void EmitVariableElement(const std::string& name, int workPos) { EmitVariableOperand(name, workPos); }

// In complex mode an element is the pair of its parts, as a plain complex
// variable is.
void EmitComplexElement(const std::string& name, int workPos) {
  if (name.size() + 2 > static_cast<size_t>(kMaxNameLength)) {
    SetPlaceholder(1, name.substr(0, kMaxNameLength));
    SetError(kMsgNameTooLong);
    return;
  }
  EmitVariableOperand(name + "_r", workPos);
  if (ErrorState == 0 && (!GeneratedStatement || ComplexCallInputs)) EmitVariableOperand(name + "_i", workPos);
}

void EmitRoutineVariable(const std::string& name, int workPos) {
  std::string n = name.substr(0, kMaxNameLength);
  if (n.empty()) return;
  int k = FindOrAddRoutineVariable(n, workPos);
  if (ErrorState != 0) return;
  EmitToken(tok::RoutineVar);
  EmitToken(k);
}

void CompileVariableOperand(std::string& w, int start, int& pos, const std::string& name,
                            const std::string& uc) {
  BlockRec& b = CurrentBlock();
  if (b.doComplex || b.holdDoComplex) {
    if (uc.size() == 1 && uc[0] == UpperAscii(ImaginaryUnitChar)) {
      EmitToken(tok::ImagUnit);
    } else {
      // Strings, string array elements and string ranges stay one variable.
      const bool isString = IsStringVariableReference(name);
      const bool onePart = (uc.size() > 2 && (EndsWith(uc, "_R") || EndsWith(uc, "_I"))) || isString;
      const bool range = (GeneratedStatement || CallRangeFlag) && name.find("..") != std::string::npos;
      if (onePart && range) {
        ExpandArrayRangeOperands(name, static_cast<int>(name.find("..")), start, EmitVariableElement);
      } else if (onePart) {
        if (name.size() > static_cast<size_t>(kMaxNameLength)) {
          SetPlaceholder(1, name.substr(0, kMaxNameLength));
          SetError(kMsgNameTooLong);
        } else {
          // A call compiles in real mode: an input named by one part, z_i, is
          // that part's value as a real number (the call's output, first on
          // the left, stays the part it names).
          const bool callInput = ComplexCallInputs && !b.doComplex && CurrentEquation != nullptr &&
                                 CurrentEquation->NPols() > 0 && !isString;
          int v = EmitVariableOperand(name, start, nullptr, callInput);
          if (v > 0 && ErrorState == 0) {
            b.Var(v).isStringVar = isString;
            if (CurrentEquation != nullptr && CurrentEquation->NPols() == 2) {
              if (EndsWith(uc, "_I")) CurrentEquation->ImagonLeft = true;
              else if (!isString) CurrentEquation->RealonLeft = true;
            }
          }
        }
      } else if (range) {
        ExpandArrayRangeOperands(name, static_cast<int>(name.find("..")), start, EmitComplexElement);
      } else if (name.size() + 2 > static_cast<size_t>(kMaxNameLength)) {
        // The part names would be cut to the same 30 characters.
        SetPlaceholder(1, name.substr(0, kMaxNameLength));
        SetError(kMsgNameTooLong);
      } else {
        EmitVariableOperand(name + "_r", start);
        if (ErrorState == 0 && (!GeneratedStatement || ComplexCallInputs)) EmitVariableOperand(name + "_i", start);
      }
    }
  } else if (name.size() > static_cast<size_t>(kMaxNameLength)) {
    SetPlaceholder(1, name.substr(0, kMaxNameLength));
    SetError(kMsgNameTooLong);
  } else {
    // A range stands for its elements only in generated statements and
    // call arguments.
    const size_t dots = GeneratedStatement || CallRangeFlag ? name.find("..") : std::string::npos;
    if (dots != std::string::npos)
      ExpandArrayRangeOperands(name, static_cast<int>(dots), start, EmitVariableElement);
    else
      EmitVariableOperand(name, start, &uc);
  }
  pos = start + static_cast<int>(name.size()) - 1;
  (void)w;
}

// X[i] with i known only at run time becomes ARRAYELMT('X',i).
void RewriteArrayElement(std::string& w, int start, int& pos, const std::string& name) {
  size_t lb = name.find('[');
  if (lb == std::string::npos) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return;
  }
  std::string sub = name.substr(lb + 1);
  if (!sub.empty() && sub.back() == ']') sub.back() = ')';
  std::string call = "ARRAYELMT('" + name.substr(0, lb) + "'" + ListSeparator + sub;
  w.replace(static_cast<size_t>(start), name.size(), call);
  pos = start - 1;
  g_runtimeSubscript = false;
}

void CompileRoutineVariable(std::string& w, int start, int& pos, const std::string& name) {
  if (g_runtimeSubscript) {
    RewriteArrayElement(w, start, pos, name);
    return;
  }
  size_t dots = name.find("..");
  if ((GeneratedStatement || CallRangeFlag) && dots != std::string::npos)
    ExpandArrayRangeOperands(name, static_cast<int>(dots), start, EmitRoutineVariable);
  else
    EmitRoutineVariable(name, start);
  pos = start + static_cast<int>(name.size()) - 1;
}

void LinkRecord(std::unique_ptr<EquationRec> rec) {
  if (DetachedCompile) {
    // CompileApartAll takes every record its statement made from here.
    DetachedEquations.push_back(std::move(rec));
    return;
  }
  if (CurrentRoutineNo > 0) {
    if (RoutineHooks().AdoptEquation) {
      RoutineHooks().AdoptEquation(std::move(rec));
    } else {
      DetachedEquations.push_back(std::move(rec));
    }
    return;
  }
  CurrentBlock().Equations.push_back(std::move(rec));
}

// A function whose name ends in $ gives a string: once its call at start is
// compiled (a built-in's code and "(", or a user function's
// "((arguments,slot)code)"), the call is a string operand wherever it
// stands, as a string variable is. A form not recognised is left alone.
bool CheckStringCallPlace(const std::string& w, int start) {
  const int n = static_cast<int>(w.size());
  if (start < 0 || start + 1 >= n || w[static_cast<size_t>(start) + 1] != '(') return true;
  const auto head = static_cast<unsigned char>(w[static_cast<size_t>(start)]);
  if (head < 194 && head != '(') return true;
  const int open = head == '(' ? start : start + 1;
  int depth = 0;
  bool quoted = false;
  for (int i = open; i < n; ++i) {
    const char c = w[static_cast<size_t>(i)];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return CheckStringOperandPlace(w, start, i);
    }
  }
  return true;
}

}  // namespace

bool TakesNoPlainName(const std::string& /*ucName*/) { return false; }

NameCompilerSet& NameCompilers() {
  static NameCompilerSet s = MakeDefaultCompilers();
  return s;
}

RoutineCompileHooks& RoutineHooks() {
  static RoutineCompileHooks h;
  return h;
}

// ---- built-in calls and special names ---------------------------------------

bool CompileBuiltinCall(std::string& w, int& pos, const std::string& uc) {
  const int len = static_cast<int>(uc.size());
  const bool call = pos + len < static_cast<int>(w.size()) && w[pos + len] == '(';
  if (uc.empty() || !(uc[0] >= 'A' && uc[0] <= 'Z')) return false;
  if (!call && uc != "PI") return false;
  return CompileBuiltinCall(w, pos, uc, FindBuiltinFunction(uc));
}

bool CompileBuiltinCall(std::string& w, int& pos, const std::string& uc,
                        const FunctionCatalogueRec* rec) {
  const int start = pos;
  const int len = static_cast<int>(uc.size());
  const bool call = start + len < static_cast<int>(w.size()) && w[start + len] == '(';
  if (uc.empty() || !(uc[0] >= 'A' && uc[0] <= 'Z')) return false;
  if (!call && uc != "PI") return false;
  if (rec == nullptr || rec->Code == 1) return false;
  if (rec->Code == 0 || rec->Code == 32) {
    if (uc != "PI") return false;  // special names: CompileSpecialName
    FixVariableCase(w.substr(static_cast<size_t>(start), static_cast<size_t>(len)), rec->Name,
                    EditorPos(start), NameKind::Function);
    EmitConstant("", rec->Value);
    pos = start + len - 1;
    return true;
  }
  if (!call) return false;
  const int code = rec->Code;
  int sub = rec->SubCode;
  if (NeedsArgumentCompiler(code, sub)) {
    // Compiled once the compilers of these arguments are installed.
    SetPlaceholder(1, "Function " + w.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
    MessageHelpContext = 84;
    SetError(kMsgUndefinedName);
    return true;
  }
  FixVariableCase(w.substr(static_cast<size_t>(start), static_cast<size_t>(len)), rec->Name,
                  EditorPos(start), NameKind::Function);
  const int open = start + len;
  CallArgs args = ScanArguments(w, open);
  if (args.close < 0) {
    SetError(kMsgSyntax);
    return true;
  }
  const int count = static_cast<int>(args.spans.size());
  std::string beforeClose;  // inserted before the closing ")"
  if (code == tok::NArgFunc) {
    FunctionRefRec fr = NewFunctionRef(-3, uc);
    int values = 0;
    for (auto [b, e] : args.spans) {
      int n = ArgumentValueCount(w.substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
      if (ErrorState != 0) return true;
      if (n <= 0) continue;
      AddCallArgument(fr, 0);
      for (int k = 1; k < n; ++k) AddCallArgument(fr, -1);
      values += n;
    }
    AppendNArgFunctionRef(std::move(fr));
    CallRangeFlag = true;
    InFunctionCallArgs = true;
    beforeClose = std::string(1, ListSeparator) + std::to_string(values);
  } else if (code == tok::ArrayElmt) {
    beforeClose = std::string(1, ListSeparator) + std::to_string(count);
  } else if (code == tok::TwoArg && sub == 8 && count == 1) {
    beforeClose = std::string(1, ListSeparator) + "'A4'";  // STRING$ with its default format
  } else if (rec->NArgs > 0 && count != rec->NArgs) {
    SetPlaceholder(1, LowerCase(w.substr(static_cast<size_t>(start), static_cast<size_t>(len))));
    SetPlaceholder(2, std::to_string(rec->NArgs));
    MessageHelpContext = rec->HelpContext;
    SetError(kMsgArgCount);
    return true;
  }
  if (ErrorState != 0) return true;
  if (!beforeClose.empty()) w.insert(static_cast<size_t>(args.close), beforeClose);
  if (sub > 0) w.insert(static_cast<size_t>(open) + 1, std::to_string(sub) + ListSeparator);
  w.replace(static_cast<size_t>(start), static_cast<size_t>(len), 1, static_cast<char>(code));
  TextShift += len - 1;
  pos = start - 1;
  return true;
}

bool SpecialNameTakesPlainName(const std::string& uc) {
  // Every special name ends in "#" or "$".
  return !uc.empty() && (uc.back() == '#' || uc.back() == '$');
}

bool CompileSpecialName(std::string& w, int& pos, const std::string& uc) {
  if (!SpecialNameTakesPlainName(uc)) return false;
  const int len = static_cast<int>(uc.size());
  auto done = [&] {
    pos += len - 1;
    return true;
  };
  if (uc == "TABLERUN#") {
    EmitToken(tok::TableRunNo);
    if (CurrentEquation != nullptr) CurrentEquation->UsesTableRunNo = true;
    // An equation of it may be solved while compiling: the runs of a table
    // then compile again for each run, as for a subscript of it.
    DependsOnTableRun = true;
    return done();
  }
  if (uc == "TABLENAME$") {
    if (UpperCase(w).find("(TABLENAME$)=") != std::string::npos) {
      SetPlaceholder(1, "TABLENAME$");
      SetPlaceholder(2, "string function");
      SetError(kMsgExistingName);
      return true;
    }
    EmitToken(tok::TableName);
    return done();
  }
  if (uc == "LOOP#") {
    EmitToken(tok::LoopNo);
    return done();
  }
  if (uc == "PIXELSPERINCH#") {
    EmitToken(tok::PixelsPerInch);
    return done();
  }
  if (uc == "DATE$" || uc == "TIME$" || uc == "ZORFILEDIR$" || uc == "ZORFILENAME$" ||
      uc == "ZORPROGRAMDIR$") {
    int idx = InternString(SpecialNames().Text(uc));
    if (ErrorState != 0) return true;
    EmitStringConstant(idx);
    PrefixTildeToEquation();
    return done();
  }
  return false;
}

// ---- the conversion ------------------------------------------------------------

void CompileNameOperand(std::string& w, int& pos) {
  ClearError();
  const int start = pos;
  int i = pos;
  bool hadSubscript = false;
  int afterBracket = -1;
  g_runtimeSubscript = false;
  while (i < static_cast<int>(w.size())) {
    const char c = w[i];
    if (c == '[') {
      bool symbolic = false;
      int r = CheckSubscript(w, i, symbolic);
      if (r == kMsgStoredWarning || r == kStatementHandledElsewhere) {
        pos = i;
        return;
      }
      if (r == kMsgSubscriptNotSet || (CurrentRoutineNo > 0 && r == kMsgBadSubscript)) {
        if (!DetachedCompile) {
          g_runtimeSubscript = true;
          ClearError();
        }
      }
      if (ErrorState != 0) {
        pos = i;
        return;
      }
      if (symbolic) PrefixTildeToEquation();
      hadSubscript = true;
      afterBracket = i + 1;
      // Inside a routine a subscript read only up to an argument separator
      // (one known at run time) is passed over to its "]"; a subscript read
      // whole ends on its "]", and a separator after it is the next
      // argument's: X[j], X[2] as the arguments of a call are two names.
      if (CurrentRoutineNo > 0 && w[i] != ']' && i + 1 < static_cast<int>(w.size()) &&
          w[i + 1] == ListSeparator) {
        size_t next = w.find(']', static_cast<size_t>(i) + 1);
        if (next != std::string::npos) i = static_cast<int>(next);
      }
      ++i;
      continue;
    }
    if (IsNameDelimiter(c) || static_cast<unsigned char>(c) >= 192) break;
    ++i;
  }
  if (hadSubscript && i > afterBracket) {
    const BlockRec& b = CurrentBlock();
    bool ok = false;
    if ((b.doComplex || b.holdDoComplex) && afterBracket + 1 < static_cast<int>(w.size())) {
      const std::string part = UpperCase(w.substr(static_cast<size_t>(afterBracket), 2));
      ok = part == "_R" || part == "_I";
    }
    if (!ok) {
      MessageHelpContext = 4;
      SetError(kMsgBadSubscript);
      pos = i - 1;
      return;
    }
  }
  const std::string name = w.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
  const std::string uc = UpperCase(name);
  const bool followedByParen = i < static_cast<int>(w.size()) && w[i] == '(';

  // The compilers in the order they are offered a name.
  static constexpr NameCompilerSlot NameCompilerSet::*kOffered[] = {
      &NameCompilerSet::BuiltinCall,      &NameCompilerSet::ExternalFunctionCall,
      &NameCompilerSet::PropertyCall,     &NameCompilerSet::BlockCall,
      &NameCompilerSet::UserFunctionCall, &NameCompilerSet::NamedConstant,
      &NameCompilerSet::SpecialName};
  const NameCompilerSet& nc = NameCompilers();
  // Read before the call's compiler rewrites them.
  const std::vector<std::string> stringArgs =
      followedByParen ? StringArgumentsAsWritten(w, i, uc) : std::vector<std::string>{};
  for (NameCompilerSlot NameCompilerSet::*slot : kOffered) {
    const NameCompilerSlot& f = nc.*slot;
    if ((!followedByParen && !f.MayTakePlainName(uc)) || !f) continue;
    int p = start;
    bool took = f(w, p, uc);
    if (took || ErrorState != 0) {
      pos = took ? p : std::max(start, i - 1);
      // A function or special name ending in $ gives a string, which stands
      // only where a string variable may.
      // IF and IF$ compare two strings or two numbers; IF gives numbers.
      if (took && ErrorState == 0 && followedByParen && (uc == "IF" || uc == "IF$") &&
          static_cast<unsigned char>(w[static_cast<size_t>(start)]) == tok::IfFunc) {
        CheckIfArguments(w, start + 1, uc == "IF$");
        // Two texts compare by their letters, case ignored ('abc' is 'ABC').
        const auto [a, b] = FirstTwoArguments(w, static_cast<size_t>(start) + 1);
        if (ErrorState == 0 && IsStringOperand(a) && IsStringOperand(b))
          w[static_cast<size_t>(start)] = static_cast<char>(tok::IfTexts);
      }
      // The arguments of a built-in function that take a text.
      if (took && ErrorState == 0 && !stringArgs.empty() && slot == &NameCompilerSet::BuiltinCall)
        CheckStringArguments(uc, stringArgs);
      if (took && ErrorState == 0 && uc.back() == '$') {
        if (followedByParen) CheckStringCallPlace(w, start);
        else if (w.compare(static_cast<size_t>(start), name.size(), name) == 0)
          CheckStringOperandPlace(w, start, start + static_cast<int>(name.size()) - 1);
      }
      return;
    }
  }
  if (followedByParen) {
    SetPlaceholder(1, "Function " + name);
    if (CompilePass == 1) {
      SetError(kMsgExternalFormat);
      PrefixTildeToEquation();
    } else {
      MessageHelpContext = 84;
      SetError(kMsgUndefinedName);
    }
    pos = i - 1;
    return;
  }
  // A string variable, or an element of a string array, is a string operand
  // wherever it stands, as a string constant is.
  if (IsStringVariableName(name) && !CheckStringOperandPlace(w, start, i - 1)) {
    pos = i - 1;
    return;
  }
  if (CurrentRoutineNo > 0)
    CompileRoutineVariable(w, start, pos, name);
  else
    CompileVariableOperand(w, start, pos, name, uc);
}

// Whether c, after the operator op, is a minus sign (as written or marked
// unary): the refusal of x^-2 and x*-2.
static bool IsNegativeOperandAfterOperator(char op, char c) {
  return (c == '-' || c == kUnaryMinusChar) && std::string_view("^*/+-").find(op) != std::string_view::npos;
}

void ConvertToPostfix(std::string& text) {
  ClearError();
  std::string w;
  w.swap(text);
  // An equation has about one token for each character of its working text:
  // its tokens then take one allocation.
  if (CurrentEquation != nullptr)
    CurrentEquation->PolArray.reserve(CurrentEquation->PolArray.size() + w.size());
  std::string stack(1, ' ');
  auto emitCode = [](char c) {
    int t = CodeOf(c);
    if (t > 0) EmitToken(t);
  };
  // Per open parenthesis: whether it holds a call's arguments, and whether
  // a separator stood directly inside it. A separator belongs to a call (a
  // code before the "(", or a user function's code after the ")"); inside a
  // plain group, "(1,5)", it would leave two values where one is expected.
  struct Group {
    bool call = false, separated = false;
  };
  std::vector<Group> groups;
  groups.reserve(16);
  int i = 0;
  while (stack.back() != kEndMarkChar && ErrorState == 0 && i < static_cast<int>(w.size())) {
    const char c = w[i];
    const int k = CodeOf(c);
    if (k == 3) {
      groups.push_back({i > 0 && CodeOf(w[i - 1]) >= 194, false});
    } else if (k == 2 && !groups.empty()) {
      const Group g = groups.back();
      groups.pop_back();
      const bool userCall = i + 1 < static_cast<int>(w.size()) && CodeOf(w[i + 1]) == tok::UserFunction;
      if (g.separated && !g.call && !userCall) {
        SetError(kMsgSyntax);
        break;
      }
    } else if (k == tok::ArgSep && !groups.empty()) {
      groups.back().separated = true;
    }
    switch (k) {
      case 0:
        if (IsDigit(c) || c == DecimalSeparator) {  // IntegerChars
          CompileNumberOperand(w, i);
        } else if (c == '\'') {
          CompileStringOperand(w, i);
        } else if (IsLetter(c) || c == '@') {
          CompileNameOperand(w, i);
        } else {
          SetPlaceholder(1, std::string(1, c));
          SetError(kMsgIllegalName);
        }
        break;
      case 3:
        stack.push_back(c);
        break;
      case 2:
        while (stack.back() != '(' && stack.size() > 1) {
          emitCode(stack.back());
          stack.pop_back();
        }
        if (stack.size() > 1) stack.pop_back();
        break;
      case 12:
        SetError(kMsgReservedColon);
        break;
      case 194:
        if (PendingTexts.empty()) {
          SetError(kMsgSyntax);
          break;
        }
        w = std::move(PendingTexts.front());
        PendingTexts.erase(PendingTexts.begin());
        i = 0;
        continue;
      case tok::SumMark: case tok::ProductMark: case tok::SumProdEnd:
        EmitToken(k);
        break;
      case tok::UserFunction:
        TakePendingFunctionRef();
        break;
      default: {
        // End mark, separator, binary and unary operators, call codes.
        const int p = i > 0 ? CodeOf(w[i - 1]) : 0;
        if (p > 4 && k <= 11) {
          // Two operators in a row: a minus after one (x^-2) is a negative
          // operand that wants its parentheses, and the message says so.
          if (IsNegativeOperandAfterOperator(w[i - 1], c)) {
            SetPlaceholder(1, std::string(1, w[i - 1]));
            SetError(kMsgSyntaxNegativeOperand);
          } else {
            SetError(kMsgSyntax);
          }
          break;
        }
        int t = CodeOf(stack.back());
        while (k <= t || t > 11) {
          emitCode(stack.back());
          stack.pop_back();
          t = CodeOf(stack.back());
        }
        stack.push_back(c);
        break;
      }
    }
    ++i;
  }
  if (ErrorState == 0 && stack.back() != kEndMarkChar) SetError(kMsgSyntax);
}

// ---- routine statements ---------------------------------------------------------

namespace {

// The label a GOTO names: the digits after "GOTO " (blanks left out), read
// as a label before ":" is, leading zeros and all, up to nine digits; none
// when that is not what follows.
std::optional<long> GotoLabel(const std::string& text) {
  std::string label;
  for (size_t i = 5; i < text.size(); ++i)
    if (text[i] != ' ') label += text[i];
  if (label.empty() || label.size() > 9) return std::nullopt;
  for (char c : label)
    if (!IsDigit(c)) return std::nullopt;
  return std::stol(label);
}

// Whether text is a GOTO whose label lies above those the text may carry.
bool GotoNamesCompilerLabel(const std::string& text) {
  if (UpperCase(text.substr(0, 5)) != "GOTO ") return false;
  const std::optional<long> label = GotoLabel(text);
  return label && *label > kMaxUserLabel;
}

}  // namespace

bool CompileGotoStatement(std::string& text, bool ownJump) {
  if (UpperCase(text.substr(0, 5)) != "GOTO ") return false;
  FixVariableCase(text.substr(0, 4), "GOTO", StatementStart, NameKind::Keyword);
  const std::optional<long> label = GotoLabel(text);
  if (label) {
    const long n = *label;
    // The labels above the user's range belong to the jumps the compiler
    // writes for IF blocks, REPEAT and RETURN: a GOTO written in the text
    // reaching one of them would run into the middle of a construct.
    if (n > 0 && (n <= kMaxUserLabel || ownJump)) {
      EmitToken(tok::Jump);
      EmitToken(static_cast<int>(n));
    } else {
      MessageHelpContext = 324;
      SetError(kMsgBadGoto);
    }
  } else {
    SetError(kMsgBadGoto);
  }
  return label.has_value();
}

void CheckRoutineAssignment(std::string& text) {
  size_t p = text.find(":=");
  if (p != std::string::npos) {
    text.erase(p, 1);
    return;
  }
  if (text.find('=') != std::string::npos && !FormatInfo().AllowEqual && !ActiveRun().LoadingLibrary) {
    MessageHelpContext = 210;
    SetError(kMsgRoutineEqual);
  }
}

void CompileStatementLabel(std::string& text, bool condition) {
  size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0 && colon < 10) {
    bool digits = true;
    for (size_t i = 0; i < colon; ++i) digits = digits && IsDigit(text[i]);
    if (digits) {
      long n = std::stol(text.substr(0, colon));
      // The labels above the text's range are the compiler's own: only
      // the lines it writes carry them.
      const bool flag = RoutineHooks().LabelFlag && RoutineHooks().LabelFlag();
      if (flag || (n >= 1 && n <= kMaxUserLabel)) {
        FixVariableCase(text.substr(0, colon), text.substr(0, colon), StatementStart,
                        NameKind::Keyword);
        if (CurrentEquation != nullptr) CurrentEquation->EqnLabel = static_cast<int32_t>(n);
        text.erase(0, colon + 1);
      } else {
        MessageHelpContext = 324;
        SetError(kMsgBadLabel);
        return;
      }
    }
  }
  if (condition || text.empty()) return;
  std::string left = text.substr(0, std::min<size_t>(text.find('='), 50));
  if (ErrorState != 0) return;
  CheckVariableName(left);
  if (ErrorState == 0) return;
  const bool range = left.find("..") != std::string::npos && left.find(']') != std::string::npos;
  if ((ErrorState == kMsgBadSubscript && range) || ErrorState == kMsgSubscriptNotSet) {
    ClearError();
    return;
  }
  if (ErrorState == kMsgStoredText) return;
  const std::string ul = UpperCase(left);
  if (ul.rfind("LOOKUP(", 0) == 0 || ul.rfind("LOOKUP$", 0) == 0 ||
      UpperCase(text).find("LOOKUPCOLNAME$(") != std::string::npos) {
    ClearError();
    return;
  }
  ClearError();
  MessageHelpContext = 147;
  SetError(kMsgRoutineSyntax);
}

// ---- records ----------------------------------------------------------------------

bool NewEquationRecord(const std::string& text, int lineNo) {
  auto rec = std::make_unique<EquationRec>();
  EquationRec* e = rec.get();
  CurrentEquation = e;
  bool reused = false;
  if (!DetachedCompile && !ForceFullRecompile) reused = ReuseCompiledEquation(text);
  if (!reused) {
    ForgetSolution();
    e->OneUnknown = !CurrentBlock().isSubProgram;
  }
  e->CountUse = e->CountUseWarning = e->IterationNo = e->DuplicateInd = 0;
  e->DoWarning = FormatInfo().ShowWarnings;
  e->UsesTableRunNo = false;
  e->isArrayAssignment = 0;
  e->ArrayAssignmentEqn.clear();
  LinkRecord(std::move(rec));
  e->LineNo = lineNo;
  e->SelBeg = StatementStart;
  e->SelEnd = StatementEnd;
  e->DoCheckUnits = UnitCheckSetting(CheckUnitsSwitch, text);
  e->EHide = ReadingInclude;
  NoteEquationOfCall(*e);
  if (!DetachedCompile) CurrentBlock().LastEqnHndl = e;
  return reused;
}

void CompileEquation(std::string& text, int stmtStart, int lineOffset, bool condition,
                     int lineNo) {
  (void)stmtStart;
  (void)lineOffset;
  PendingFunctionRefs.clear();
  PendingTexts.clear();
  CurrentBlock().LastEqnHndl = CurrentEquation;
  ClearError();
  TextShift = 0;
  CallRangeFlag = false;
  InFunctionCallArgs = false;
  g_runtimeSubscript = false;

  RestoreWorkingMarks(text);
  RemoveStatementBlanks(text);
  if (ErrorState != 0 || text.empty()) return;
  // Each call scans its arguments up to its ")": compiling costs the square
  // of the nesting depth. No equation written by hand nests this deep. A
  // text no longer than the limit cannot hold more "(" than that.
  if (text.size() > static_cast<size_t>(kMaxNestingDepth)) {
    int depth = 0, deepest = 0;
    for (char c : text) {
      if (c == '(') deepest = std::max(deepest, ++depth);
      else if (c == ')') --depth;
    }
    if (deepest > kMaxNestingDepth) {
      SetPlaceholder(1, std::to_string(kMaxNestingDepth));
      SetError(kMsgNestedTooDeep);
      return;
    }
  }

  // A GOTO of the text is checked before a jump of the same text that the
  // compiler wrote in an earlier compile could be taken over unchecked.
  if (CurrentRoutineNo > 0 && !(RoutineHooks().OwnJump && RoutineHooks().OwnJump()) &&
      GotoNamesCompilerLabel(text)) {
    MessageHelpContext = 324;
    SetError(kMsgBadGoto);
    return;
  }
  const bool reused = NewEquationRecord(text, lineNo);
  EquationRec* const record = ErrorState == 0 ? CurrentEquation : nullptr;
  if (ErrorState == 0 && !reused) {
    if (CommandCompile && CurrentRoutineNo > 0 && RoutineHooks().MarkValueAssigned)
      RoutineHooks().MarkValueAssigned();
    CurrentEquation->PEqn = text;
    bool stop = false;
    if (CurrentRoutineNo > 0) {
      bool ownJump = RoutineHooks().OwnJump && RoutineHooks().OwnJump();
      if (UpperCase(text) == "RETURN") {
        text = "GOTO " + std::to_string(kRoutineEndLabel);
        ownJump = true;
      }
      if (CompileGotoStatement(text, ownJump)) {
        stop = true;
      } else if (ErrorState == 0) {
        if (!condition) CheckRoutineAssignment(text);
        if (ErrorState == 0) CompileStatementLabel(text, condition);
        if (ErrorState == 0 && text.empty()) stop = true;
      }
    }
    if (!stop && ErrorState == 0) {
      PreprocessEquation(text);
      if (ErrorState == 0) ConvertToPostfix(text);
    }
    if (stop && ErrorState == 0) text.clear();
  }
  if (ErrorState == kStatementHandledElsewhere) {
    ClearError();
    text.clear();
    return;
  }
  if (ErrorState != 0 && CurrentEquation != nullptr) CurrentEquation->Skip = false;
  if (ErrorState > 0) MarkCompileFailed(record);
  DetectDirectAssignment();
  if (ErrorState == 0) text.clear();
}

}  // namespace zor
