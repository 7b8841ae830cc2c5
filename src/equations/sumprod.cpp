/*
 * Expands an indexed sum or product into plain text before it is converted. The call is cut into
 * term, index and two bounds; the bounds are evaluated and written into the stored equation, and
 * one copy of the term per index value is queued in PendingTexts. The working text is then cut off
 * behind the opening parenthesis and ends in a mark that stands for the next queued piece.
 * Failures are passed on through ErrorState, so each step that may set it is followed by a test
 * before the next one runs.
 */
#include "equations/sumprod.h"

#include <algorithm>
#include <cctype>

#include "core/textutil.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/duplicate.h"
#include "equations/names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

namespace {

// A term that is one string: a quoted text, a string variable or an element
// of a string array.
bool TermIsAString(const std::string& text) {
  const std::string t = Trim(text);
  // Exactly two quotes are required, so that 'a'+'b', which also begins and ends with a quote, is
  // not taken for one text.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'' &&
      std::count(t.begin(), t.end(), '\'') == 2)
    return true;
  const size_t open = t.find('[');
  // Something after the subscript, as in S$[i]+1, makes the term more than a single element.
  if (open != std::string::npos && t.back() != ']') return false;
  const std::string base = t.substr(0, open);
  if (base.empty() || base.back() != '$') return false;
  // The final $ is left out of the scan. An operator or parenthesis before it means an expression,
  // not one name.
  for (size_t k = 0; k + 1 < base.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(base[k]);
    if (!(std::isalnum(c) || c == '_' || c >= 128)) return false;
  }
  return true;
}

int HelpOf(const std::string& fn) { return fn == "SUM" ? 122 : 116; }

// Replaces stand-alone occurrences of name (upper-case comparison) in text.
std::string ReplaceStandAlone(const std::string& text, const std::string& name,
                              const std::string& by, bool allowBracketAfter) {
  // The search runs on upper-case copies, but the output is cut from the original text, so the
  // case of everything not replaced survives.
  const std::string ut = UpperCase(text), un = UpperCase(name);
  std::string out;
  size_t from = 0;
  for (size_t p = ut.find(un); p != std::string::npos; p = ut.find(un, p + 1)) {
    // The search advances by one character, so it can find a match that overlaps the part just
    // replaced; such a match is skipped.
    if (p < from) continue;
    bool ok;
    if (allowBracketAfter) {
      const bool before = p == 0 || IsNameDelimiter(text[p - 1]);
      const size_t e = p + un.size();
      const bool after = e >= text.size() || IsNameDelimiter(text[e]);
      ok = before && after;
    } else {
      ok = IsDelimitedNameAt(un, ut, static_cast<int>(p), NameDelimiters);
    }
    if (!ok) continue;
    out += text.substr(from, p - from) + by;
    from = p + un.size();
  }
  return out + text.substr(from);
}

int BoundValue(const std::string& boundText, const std::string& fn) {
  int v = LimitValue(boundText, fn);
  // Only this error needs the function and the bound in its message. After other errors v is still
  // returned, so callers must test ErrorState and not the value.
  if (ErrorState == kMsgDuplicateLimit) {
    SetPlaceholder(1, fn);
    SetPlaceholder(2, boundText);
    MessageHelpContext = 102;
    return -1;
  }
  return v;
}

}  // namespace

void ReportSumProductError(int id, const std::string& fn) {
  // The first error wins: a later, more general one must not overwrite its message and
  // placeholders.
  if (ErrorState != 0) return;
  SetPlaceholder(1, fn);
  MessageHelpContext = HelpOf(fn);
  SetError(id);
}

void FreezeBoundInEquationText(const std::string& bound, int value) {
  const std::string v = std::to_string(value);
  if (bound.size() == 1 && bound[0] >= '0' && bound[0] <= '9') return;
  if (bound == v || CurrentEquation == nullptr) return;
  // With n = 12, SUM(x[i],i=1,n) is stored as SUM(x[i],i=1,12). The replacement covers the whole
  // equation, not just this call.
  CurrentEquation->PEqn = ReplaceStandAlone(CurrentEquation->PEqn, bound, v, true);
  PrefixTildeToEquation();
}

void CheckIndexNotInDuplicate(const std::string& index, const std::string& fn) {
  if (ErrorState != 0) return;
  // An empty answer means that no open block loops over this name.
  const std::string loopVar = OpenDuplicateLoopVariable(index);
  if (loopVar.empty()) return;
  SetPlaceholder(1, loopVar);
  SetPlaceholder(2, loopVar);
  SetPlaceholder(3, fn + " function");
  MessageHelpContext = 102;
  SetError(kMsgIndexInUse);
}

// For SUM(x[i],i=1,3) the working text ends as "SUM(" plus the pending mark, and the queue holds
// "(x[1])+" and "(x[2])+", each with the mark, then "(x[3])" with the separator, two end codes and
// the rest of the text from the closing parenthesis on.
void CompileSumProductCall(std::string& w, int namePos, int openPos, char op,
                           const std::string& fn) {
  (void)namePos;
  const int termStart = openPos + 1;
  bool found = false;
  const int sep = NextListSeparator(w, termStart, found);
  if (!found) return ReportSumProductError(kMsgSumForm, fn);
  // The separator must stand inside this call: in SUM(X[1..3])+SUM(x[i],i=1,3)
  // the first call has none of its own.
  for (int i = termStart, depth = 0; i < sep; ++i) {
    if (w[i] == '(') ++depth;
    else if (w[i] == ')' && --depth < 0) return ReportSumProductError(kMsgSumForm, fn);
  }
  const std::string term = w.substr(static_cast<size_t>(termStart), static_cast<size_t>(sep - termStart));
  // A sum or product of texts has no value, however many terms it has:
  // sum(S$[i], i=1, 1) is refused as S$[1]+S$[2] is.
  if (TermIsAString(term)) {
    MessageHelpContext = 190;
    SetError(kMsgStringUse);
    return;
  }
  // Finds the parenthesis that closes the call. Those inside the bounds are paired off first, so a
  // bound may itself contain a function call.
  int depth = 0, close = -1;
  for (int i = sep + 1; i < static_cast<int>(w.size()); ++i) {
    if (w[i] == '(') ++depth;
    else if (w[i] == ')') {
      if (depth == 0) {
        close = i;
        break;
      }
      --depth;
    }
  }
  if (close < 0) return ReportSumProductError(kMsgSumForm, fn);
  const std::string spec = w.substr(static_cast<size_t>(sep) + 1, static_cast<size_t>(close - sep - 1));
  const size_t eq = spec.find('=');
  if (eq == std::string::npos || eq == 0) return ReportSumProductError(kMsgSumForm, fn);
  const std::string index = spec.substr(0, eq);
  CheckIndexNotInDuplicate(index, fn);
  if (ErrorState != 0) return;
  NoteReplacedIndex(index, fn + " function");
  const std::string range = spec.substr(eq + 1);
  const size_t comma = range.find(ListSeparator);
  if (comma == std::string::npos) return ReportSumProductError(kMsgSumForm, fn);
  const std::string lowText = range.substr(0, comma), highText = range.substr(comma + 1);

  SumProdInfoRec info;
  info.FirstS = lowText;
  // A scratch compile takes 1 and 2 as bounds, giving two terms, and leaves the stored text alone.
  // While a macro runs, the upper bound is evaluated and frozen even then.
  const int low = ScratchCompile ? 1 : BoundValue(lowText, fn);
  if (ErrorState != 0) return;
  if (!ScratchCompile) FreezeBoundInEquationText(lowText, low);
  info.LastS = highText;
  const bool scratchHigh = ScratchCompile && !Routes().MacroRunning && !Routes().DiagramMacroRunning;
  const int high = scratchHigh ? 2 : BoundValue(highText, fn);
  if (ErrorState != 0) return;
  if (!scratchHigh) FreezeBoundInEquationText(highText, high);
  info.Index = LowerCase(index);
  info.Term = term;
  // Recorded before the checks below, so the equation keeps this entry even when the call is
  // refused for nesting or for its range.
  if (CurrentEquation != nullptr) CurrentEquation->SumProdInfos.push_back(info);

  // Pieces still waiting belong to another expansion, and queuing more behind them would mix the
  // two texts.
  if (!PendingTexts.empty()) {
    SetPlaceholder(1, fn);
    SetError(kMsgNestedSum);
    return;
  }
  if (high < low) {
    MessageHelpContext = HelpOf(fn);
    SetError(kMsgLowAboveHigh);
    return;
  }
  // Subtracted in 64 bits, because two extreme bounds could overflow an int. Past this check the
  // piece count fits in one.
  if (static_cast<long long>(high) - low > MaxVariables) {
    SetError(kMsgNoMemory);
    return;
  }
  // Starts at the closing parenthesis, so the text after the call is kept in the last piece when w
  // is cut.
  const std::string rest = w.substr(static_cast<size_t>(close));
  std::vector<std::string> pieces;
  pieces.reserve(static_cast<size_t>(high - low + 1));
  for (int v = low; v <= high; ++v) {
    // Each copy of the term is parenthesised: PRODUCT(x[j]+1, j=1,2) is
    // (x[1]+1)*(x[2]+1), not x[1]+1*x[2]+1.
    std::string piece = "(" + ReplaceStandAlone(term, index, std::to_string(v), false) + ")";
    if (v < high) {
      piece += op;
      piece += kPendingTextChar;
    } else {
      piece += ListSeparator;
      piece += kSumProdEndChar;
      piece += kSumProdEndChar;
      piece += rest;
    }
    pieces.push_back(std::move(piece));
  }
  for (auto& p : pieces) PendingTexts.push_back(std::move(p));
  w.erase(static_cast<size_t>(termStart));
  w += kPendingTextChar;
}

}  // namespace zor
