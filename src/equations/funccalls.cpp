/*
 * Compiles calls of built-in functions inside a statement's working text, which is edited in
 * place. CompileFunctionCall, installed as the hook for such calls, finds the name in the
 * catalogue, checks the argument count, has the arguments compiled and at last lets EmitCallCode
 * turn the name into a code character; calls it does not take go to the other registered compilers
 * and then to the default. An array range is expanded into one reference entry per value, but
 * inside a function or procedure it becomes a string index with two bounds. Failures travel
 * through the shared ErrorState rather than the return values, so callers have to test it after a
 * step before using positions or counts.
 */
#include "equations/funccalls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/textutil.h"
#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/constants.h"
#include "equations/names.h"
#include "equations/strfuncs.h"
#include "equations/sumprod.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

// Raised when a one-argument call with sub-code 27 or 28 is compiled; nothing in this file lowers
// it again.
bool ArrayCountFunctionUsed = false;
bool RecompileEachRun = false;

namespace {

// SUM(X[a..b]) written as SUM(X[k_sum], k_sum=a,b): the text after the "("
// at open is rewritten when it is one array range with one subscript.
bool ComplexArrayFormToIndexForm(std::string& w, int open) {
  // The scan starts behind the opening parenthesis, so depth 0 is the call's own level and the ")"
  // met there is its partner. In "(A(1)+2)" the first ")" brings depth from 1 back to 0, and the
  // second one ends the loop.
  int depth = 0, close = -1;
  for (int i = open + 1; i < static_cast<int>(w.size()); ++i) {
    if (w[static_cast<size_t>(i)] == '(') ++depth;
    else if (w[static_cast<size_t>(i)] == ')' && depth-- == 0) {
      close = i;
      break;
    }
  }
  if (close < 0) return false;
  const std::string inside = w.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
  // With "X[1..5]" inside the parentheses, lb is 1, dots is 3 and rb is 6, which gives
  // "X[k_sum],k_sum=1,5". A list separator anywhere, a second "[" or text after the "]" refuses
  // the rewrite and leaves w untouched, so the caller can go on to the plain array form.
  const size_t lb = inside.find('['), dots = inside.find(".."), rb = inside.find(']');
  if (lb == std::string::npos || dots == std::string::npos || rb == std::string::npos || lb == 0 ||
      !(lb < dots && dots < rb) || rb + 1 != inside.size() || inside.find(ListSeparator) != std::string::npos ||
      inside.find('[', lb + 1) != std::string::npos)
    return false;
  const std::string index = "k_sum";
  const std::string rewritten = inside.substr(0, lb + 1) + index + "]" + ListSeparator + index + "=" +
                                inside.substr(lb + 1, dots - lb - 1) + ListSeparator +
                                inside.substr(dots + 2, rb - dots - 2);
  w.replace(static_cast<size_t>(open) + 1, inside.size(), rewritten);
  return true;
}

// A range with more elements than a block can hold variables.
void TooManyElements() {
  SetPlaceholder(1, std::to_string(MaxVariables));
  MessageHelpContext = 628;
  SetError(kMsgTooManyVariables);
}

// TextShift makes up for characters the working text has already lost to coded names, so that the
// position still points into the editor's text.
int EditorPos(int workPos) { return StatementStart + workPos - 1 + TextShift; }

// Replaces ".." by the range mark.
std::string MarkRanges(std::string s) {
  // With the range held in a single character, the later scans can test one position at a time,
  // and a bound ends right beside the mark. Positions after a mark are one lower than in the text
  // with "..".
  for (size_t p = s.find(".."); p != std::string::npos; p = s.find("..", p + 1))
    s.replace(p, 2, 1, kRangeMark);
  return s;
}
std::string UnmarkRanges(std::string s) {
  // The search goes on two characters further because the mark has just grown into two dots.
  for (size_t p = s.find(kRangeMark); p != std::string::npos; p = s.find(kRangeMark, p + 2))
    s.replace(p, 1, "..");
  return s;
}

// Codes whose calls this file compiles; the others go to the default.
bool TakenHere(int code, int sub) {
  // A code listed here needs its argument handling in the switch of CompileFunctionCall. Without a
  // case there the arguments stay as written and just the name is coded.
  switch (code) {
    case tok::SumMark: case tok::ProductMark: case tok::Convert: case tok::UnitSystem:
    case tok::NArgFunc: case tok::ErrorWarning:
      return true;
    case tok::OneArg: return sub == 23 || sub == 27 || sub == 28;
    case tok::TwoArg: return sub == 3 || sub == 5;
    case tok::ThreeArg: return sub == 2 || sub == 3 || sub == 5;
    case tok::TableStats: return sub == 101;
    default: return false;
  }
}

// The name at start (length len) becomes the code character; the sub-code
// text goes right after the "(".
void EmitCallCode(std::string& w, int start, int len, int code, int sub, int& pos) {
  // The sub-code goes in first, while open still matches the full length of the name; replacing
  // the name moves the parenthesis. For a three-letter name at 4 with sub-code 1, "1," is inserted
  // at 8, then the name shrinks to one character, the "(" lands at 5 and TextShift grows by 2.
  // Afterwards pos stands one before the code character.
  const int open = start + len;
  if (sub > 0) w.insert(static_cast<size_t>(open) + 1, std::to_string(sub) + ListSeparator);
  w.replace(static_cast<size_t>(start), static_cast<size_t>(len), 1, static_cast<char>(code));
  TextShift += len - 1;
  pos = start - 1;
}

// MIN, MAX, AVERAGE, PRINT and the array form of SUM and PRODUCT: one
// reference record with an entry per value; the count goes before ")".
// Answers the (possibly changed) sub-code.
int CompileNArgCall(std::string& w, int open, int sub, const std::string& uc) {
  FunctionRefRec fr = NewFunctionRef(-3, uc);
  CallRangeFlag = true;
  // A routine's range is not expanded into elements here: its bounds may be known only when the
  // routine runs. It is encoded as an index and two bounds, and 40 added to the sub-code tells
  // this form from a list of values.
  if (CurrentRoutineNo > 0) {
    std::string rest = w.substr(static_cast<size_t>(open));
    // The range of a string array is strings: refused as its elements are
    // where only numbers are taken (PRINT writes strings).
    const size_t dots = rest.find("..");
    const size_t lb = dots == std::string::npos ? std::string::npos : rest.rfind('[', dots);
    // A "$" right before the bracket marks a string array.
    if (lb != std::string::npos && lb > 0 && rest[lb - 1] == '$' &&
        CallTakesNumbersOnly(tok::NArgFunc, sub)) {
      MessageHelpContext = 190;
      SetError(kMsgStringUse);
      return sub;
    }
    if (EncodeRoutineArrayRange(rest)) {
      w.replace(static_cast<size_t>(open), std::string::npos, rest);
      sub += 40;
    }
    // EncodeRoutineArrayRange also answers true when it refused a reversed range, so its answer
    // alone does not mean success.
    if (ErrorState != 0) return sub;
  }
  // The scan must come after the encoding, because ClosePos and ArgCount have to describe the
  // final text. It cuts no strings here, so ClosePos is still right for the insertion below.
  CallParseState st;
  ScanCallArguments(w, open, false, &fr, st);
  if (ErrorState != 0) return sub;
  AppendNArgFunctionRef(std::move(fr));
  InFunctionCallArgs = true;
  // The count is that of the values, not of the written arguments: "(1,2,3)" becomes "(1,2,3,3)",
  // and "(X[1..5])" in the Main program becomes "(X[1..5],5)".
  w.insert(static_cast<size_t>(st.ClosePos), std::string(1, ListSeparator) + std::to_string(st.ArgCount));
  return sub;
}

}  // namespace

// ---- argument scan -------------------------------------------------------------------

int ScanCallArguments(std::string& w, int openPos, bool cutStrings, FunctionRefRec* ref,
                      CallParseState& st) {
  // The answer is the index of the last string cut out, -1 when the first of several arguments is
  // a string variable or string array, and otherwise 0. With cutStrings the text shrinks during
  // the scan, and the positions in st refer to the shortened text.
  int result = 0;
  st = CallParseState{};
  st.ScanPos = st.OpenPos = openPos;
  // The entry for the value being read waits in pending until the separator or ")" after it adds
  // it to ref: 0 for a plain value, a string index for a one-element range, -1 for the last
  // element of a longer one.
  int depth = 1, bracket = 0, pending = 0, nameStart = -1;
  int argStart = openPos + 1;
  bool firstSeparator = true;
  int i = openPos;
  while (depth > 0 && ErrorState == 0) {
    ++i;
    // Running off the end leaves depth above 0, which is reported as unmatched parentheses after
    // the loop.
    if (i >= static_cast<int>(w.size())) break;
    const char c = w[i];
    if (c == '\'') {
      size_t q = w.find('\'', static_cast<size_t>(i) + 1);
      if (q == std::string::npos) {
        SetError(kMsgMissingQuoteMark);
        break;
      }
      if (cutStrings) {
        result = InternString(w.substr(static_cast<size_t>(i) + 1, q - static_cast<size_t>(i) - 1));
        // Stepping back one place makes the loop read the character that moved into the gap;
        // otherwise the separator or ")" after the string would be skipped.
        w.erase(static_cast<size_t>(i), q - static_cast<size_t>(i) + 1);
        --i;
      } else {
        // Jumping to the closing quote keeps parentheses, brackets and separators inside the
        // string from being counted.
        i = static_cast<int>(q);
      }
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Each ")" overwrites ClosePos, so after a complete scan it holds the one that matches
      // openPos. ArgText likewise ends up as the last argument.
      st.ClosePos = i;
      if (depth == 1) {
        st.ArgText = w.substr(static_cast<size_t>(argStart), static_cast<size_t>(i - argStart));
        if (ref != nullptr) AddCallArgument(*ref, pending);
      }
      --depth;
    } else if (c == ListSeparator && depth == 1 && bracket == 0) {
      // Only the first argument decides whether a string variable is meant. A literal that was cut
      // out leaves nothing in front of the separator, so its index in result survives this test.
      if (firstSeparator) {
        firstSeparator = false;
        const std::string before = w.substr(static_cast<size_t>(openPos) + 1, static_cast<size_t>(i - openPos - 1));
        if ((i > 0 && w[i - 1] == '$') || before.find("$[") != std::string::npos) result = -1;
      }
      st.SeparatorPos = i;
      ++st.ArgCount;
      if (ref != nullptr) {
        AddCallArgument(*ref, pending);
        pending = 0;
      }
      st.ArgText = w.substr(static_cast<size_t>(argStart), static_cast<size_t>(i - argStart));
      argStart = i + 1;
    } else if (c == '[') {
      if (bracket == 0) {
        st.BracketPos = i;
        // The 1-based position of the delimiter before the name is the
        // 0-based position of the name's first character.
        nameStart = i >= 1 ? FindNameStart(w, i) : 0;
      }
      ++bracket;
    } else if (c == ']') {
      --bracket;
      if (bracket == 0 && ref != nullptr) {
        if (nameStart < 1 && i < 2) {
          SetError(kMsgSyntax);
          break;
        }
        if (ErrorState == kMsgSyntax) ClearError();
        // The name cannot begin before its argument does, so the later of the two positions is
        // taken.
        const int from = std::max(nameStart, argStart);
        const std::string sub = w.substr(static_cast<size_t>(from), static_cast<size_t>(i - from + 1));
        if (sub.find("..") != std::string::npos) {
          std::vector<std::string> list;
          std::string rest = MarkRanges(sub);
          std::string arg;
          // The list is empty on entry, so the whole range is expanded: for X[1..5], arg receives
          // X[1], list keeps the other four names, and idx is the string index of the range text.
          const int idx = NextCallArgument(list, arg, 30, rest);
          if (ErrorState != 0) break;
          // The elements after the first one taken ("?" when the range is
          // empty); the separator or ")" after the argument adds the entry
          // of the last element.
          const int k = static_cast<int>(list.size());
          if (k == 0 && arg != "?") {
            // A one-element range, X[1..1]: one value, like X[1].
            pending = idx;
          } else {
            // For X[1..5] k is 4: the entry with idx, three entries of -1 and the pending one make
            // five. ArgCount rises by 4 here, and the increment after the loop supplies the fifth.
            AddCallArgument(*ref, idx);
            NameCallArgument(*ref, Trim(sub.substr(0, sub.find('['))));
            for (int j = 1; j < k; ++j) AddCallArgument(*ref, -1);
            pending = -1;
            st.ArgCount += k;
            if (k == 0) --st.ArgCount;  // an empty range, X[3..1]: no value
          }
        }
      }
    }
  }
  st.ScanPos = i;
  // An error found inside the loop also leaves depth above 0; it is kept rather than replaced by
  // the message about parentheses.
  if (depth != 0 && ErrorState == 0) SetError(kMsgUnmatchedParens);
  // Separators were counted, so one is added for the last argument. Empty parentheses therefore
  // count as one argument.
  ++st.ArgCount;
  return result;
}

namespace {

// Whether text (blanks around it aside) is a whole number, and its value.
bool WholeNumberText(std::string_view text, long long& value) {
  const std::string t = Trim(std::string(text));
  if (t.empty()) return false;
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over. A number
  // too large for long long fails here and is treated as text that is not a number.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last;
}

}  // namespace

// Answers false when there is no range to encode. True means that a range was met, not that it was
// encoded: a reversed range sets ErrorState, and a missing "]" leaves the text as it was.
bool EncodeRoutineArrayRange(std::string& text) {
  if (CurrentRoutineNo <= 0) return false;
  const size_t dots = text.find("..");
  if (dots == std::string::npos) return false;
  const size_t lb = text.rfind('[', dots);
  if (lb == std::string::npos) return false;
  size_t nameStart = lb;
  // Bytes from 192 upwards end the name just as the delimiters do.
  while (nameStart > 0 && !IsNameDelimiter(text[nameStart - 1]) &&
         static_cast<unsigned char>(text[nameStart - 1]) < 192)
    --nameStart;
  const size_t rb = text.find(']', dots);
  if (rb == std::string::npos) return true;
  // Only the dimension that holds the range is taken apart. X[2,1..5] gives the prefix "2," with
  // bounds 1 and 5, and X[1..3,4] has its upper bound end at the separator.
  std::string lowerText = text.substr(lb + 1, dots - lb - 1);
  const size_t sep = lowerText.find(ListSeparator);
  std::string prefix;  // earlier dimensions stay in the name
  if (sep != std::string::npos) {
    prefix = lowerText.substr(0, sep + 1);
    lowerText = lowerText.substr(sep + 1);
  }
  size_t upperEnd = text.find(ListSeparator, dots + 2);
  if (upperEnd == std::string::npos || upperEnd > rb) upperEnd = rb;
  const std::string upperText = text.substr(dots + 2, upperEnd - dots - 2);
  // Bounds written as numbers are checked now; others when the routine runs.
  long long lowValue = 0, highValue = 0;
  if (WholeNumberText(lowerText, lowValue) && WholeNumberText(upperText, highValue) &&
      RefuseReversedRange(text.substr(nameStart, rb - nameStart + 1), lowValue, highValue))
    return true;
  // The character 2 stands where the running subscript goes, with the fixed subscripts kept around
  // it: X[2,1..5] is interned as X[2,#], with # for that character, and the text becomes the
  // string index followed by ",1,5".
  std::string name = text.substr(nameStart, lb - nameStart + 1) + prefix + std::string(1, '\x02') +
                     text.substr(upperEnd, rb - upperEnd + 1);
  if (name.size() > 30) name.resize(30);
  const int idx = InternString(name);
  text.replace(nameStart, rb - nameStart + 1,
               std::to_string(idx) + ListSeparator + lowerText + ListSeparator + upperText);
  return true;
}

// ---- argument lists ----------------------------------------------------------------------

std::string TakeFirstListedName(std::vector<std::string>& list) {
  // The "?" stands for an empty list; ScanCallArguments relies on it to tell an empty range from a
  // range of one element.
  if (list.empty()) return "?";
  std::string s = std::move(list.front());
  list.erase(list.begin());
  return s;
}

int RangeTextIndex(std::string text) {
  text = UnmarkRanges(std::move(text));
  size_t p = text.find('[');
  // The interned text has its first "[" turned into "_" and its first "]" into character 11, so
  // X[1..5] is stored as X_1..5 followed by that character. Code that looks up the range by this
  // index has to expect that spelling.
  if (p != std::string::npos) text[p] = '_';
  p = text.find(']');
  if (p != std::string::npos) text[p] = '\x0b';
  return InternString(text);
}

void ExpandArrayRange(const std::string& arg, int mark, std::vector<std::string>& list) {
  // Without a bracket nothing is added to the list and no error is set.
  if (arg.find('[') == std::string::npos) return;
  int open = -1;
  // The bounds of the marked dimension reach out to the nearest bracket or separator on either
  // side, so the other subscripts stay outside the expression that is evaluated.
  for (int i = mark - 1; i >= 0; --i)
    if (arg[i] == '[' || arg[i] == ListSeparator) {
      open = i;
      break;
    }
  int close = -1;
  for (int i = mark + 1; i < static_cast<int>(arg.size()); ++i)
    if (arg[i] == ']' || arg[i] == ListSeparator) {
      close = i;
      break;
    }
  if (open < 0 || close < 0) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return;
  }
  const int low = EvaluateIndexExpression(arg, open + 1, mark - 1);
  if (ErrorState != 0) return;
  const int high = EvaluateIndexExpression(arg, mark + 1, close - 1);
  if (ErrorState != 0) return;
  if (RefuseReversedRange(arg, low, high)) return;
  // The subtraction is done in 64 bits because two int bounds can lie further apart than an int
  // can hold. The check comes before the loop so that a huge range builds no names.
  if (static_cast<long long>(high) - low > MaxVariables) {
    TooManyElements();
    return;
  }
  // A 64-bit counter lets the loop end even when high is the largest int.
  for (long long v = low; v <= high; ++v) {
    std::string e = arg.substr(0, static_cast<size_t>(open) + 1) + std::to_string(v) +
                    arg.substr(static_cast<size_t>(close));
    const size_t m = e.find(kRangeMark);
    // A further range in the same subscript is expanded by recursion, so the last dimension runs
    // fastest: X[1..2,1..2] gives X[1,1], X[1,2], X[2,1], X[2,2].
    if (m != std::string::npos) {
      ExpandArrayRange(e, static_cast<int>(m), list);
      if (ErrorState != 0) return;
    } else {
      list.push_back(e.substr(0, 30));
    }
  }
}

int NextCallArgument(std::vector<std::string>& list, std::string& arg, int maxLen,
                     std::string& text) {
  // Elements left from an earlier range are handed out first, with -1 as the answer and text
  // untouched. Otherwise the answer is the string index of a range just met, or 0 for a plain
  // argument and for a name that is too long.
  if (!list.empty()) {
    arg = TakeFirstListedName(list).substr(0, static_cast<size_t>(maxLen));
    return -1;
  }
  int paren = 0, bracket = 0;
  size_t i = 0;
  const size_t n = text.size();
  for (; i < n; ++i) {
    const char c = text[i];
    // Separators inside parentheses or brackets belong to the argument. A ")" ends it only as the
    // last character of the text, where it closes the call itself.
    if (c == ListSeparator && paren == 0 && bracket == 0) break;
    if (c == ':' && bracket == 0) break;
    if (c == ')' && i + 1 == n && paren == 0 && bracket == 0) break;
    if (c == '(') ++paren;
    else if (c == ')') --paren;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
  }
  std::string a = text.substr(0, i);
  // An operator or "(" anywhere in text means an expression may be present, which may be longer
  // than a name.
  if (a.size() > 30 && text.find_first_of("*/+-(^") == std::string::npos) {
    SetPlaceholder(1, UnmarkRanges(a.substr(0, 30)));
    SetError(kMsgNameTooLong);
    return 0;
  }
  if (a.size() > static_cast<size_t>(maxLen)) a.resize(static_cast<size_t>(maxLen));
  int code = 0;
  const size_t m = a.find(kRangeMark);
  if (m != std::string::npos) {
    ExpandArrayRange(a, static_cast<int>(m), list);
    // The index is taken from the full range text before a is replaced by the first element's
    // name. If the expansion failed, ErrorState is set and arg may be just "?".
    code = RangeTextIndex(a);
    a = TakeFirstListedName(list).substr(0, static_cast<size_t>(maxLen));
  }
  arg = a;
  text = i < n ? text.substr(i + 1) : std::string();
  return code;
}

// Answers a 1-based position, 0 for none: "(X:Y)" gives 3. Colons in strings or subscripts do not
// separate outputs.
int FindOutputColon(std::string_view text) {
  bool quote = false;
  int bracket = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quote = !quote;
    else if (quote) continue;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ':' && bracket == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Counts the values of a call whose "(" stands at start, expanding ranges, and separately the
// arguments as written: "(X[1..5],2:Y)" has 6 input values in 2 written inputs, and 1 output. The
// text is a copy in which ".." is one character, so NthInputEnd and EndPos are positions in that
// marked copy.
CallCountResult CountCallArguments(std::string text, int start, int n, FunctionRefRec* ref) {
  CallCountResult r;
  text = MarkRanges(std::move(text));
  int depth = 1, bracket = 0, values = 0, written = 0, pending = 0;
  bool quote = false;
  int lb = -1, nameStart = -1;
  long long dims = 0;  // element count of the current subscript, 0 none
  auto rangeBounds = [&](int markPos) {
    int open = -1;
    for (int k = markPos - 1; k >= 0; --k)
      if (text[k] == '[' || text[k] == ListSeparator) {
        open = k;
        break;
      }
    int close = -1;
    for (int k = markPos + 1; k < static_cast<int>(text.size()); ++k)
      if (text[k] == ']' || text[k] == ListSeparator) {
        close = k;
        break;
      }
    if (open < 0 || close < 0) {
      SetError(kMsgSyntax);
      return;
    }
    const int lo = EvaluateIndexExpression(text, open + 1, markPos - 1);
    const int hi = EvaluateIndexExpression(text, markPos + 1, close - 1);
    if (ErrorState != 0) return;
    const int from = nameStart >= 0 && nameStart < open ? nameStart : open + 1;
    if (RefuseReversedRange(UnmarkRanges(text.substr(static_cast<size_t>(from), static_cast<size_t>(close - from + 1))),
                            lo, hi))
      return;
    // Dimensions multiply: X[1..2,1..3] gives 2 at the first mark and 6 at the second.
    dims = (dims == 0 ? 1 : dims) * std::max(0LL, static_cast<long long>(hi) - lo + 1);
  };
  auto section = [&](bool inputs) {
    int i = start;
    while (ErrorState == 0) {
      ++i;
      if (i >= static_cast<int>(text.size())) {
        if (inputs && quote) SetError(kMsgMissingQuoteMark);
        break;
      }
      const char c = text[i];
      if (inputs && c == '\'') {
        quote = !quote;
        continue;
      }
      if (quote) continue;
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
        if (ref != nullptr) AddCallArgument(*ref, pending);
        if (depth == 0) break;
      } else if (c == ListSeparator) {
        if (depth == 1 && bracket == 0) {
          ++values;
          ++written;
          // Since values includes range elements, the count can jump past n: with X[1..5] as the
          // first argument it is 5 at the first separator, and no end is recorded for n = 2.
          if (inputs && values == n) r.NthInputEnd = i;
        }
        if (ref != nullptr && (inputs || (depth == 1 && bracket == 0))) {
          AddCallArgument(*ref, pending);
          pending = 0;
        }
      } else if (inputs && c == ':') {
        if (ref != nullptr) AddCallArgument(*ref, pending);
        pending = 0;
        // Leaving start on the colon tells the code after this section that outputs follow, and
        // the next section begins right behind it.
        start = i;
        return;
      } else if (c == '[') {
        ++bracket;
        lb = i;
        nameStart = i >= 1 ? FindNameStart(text, i) : 0;
        if (ErrorState != 0) return;
        dims = 0;
      } else if (c == kRangeMark) {
        rangeBounds(i);
        if (bracket < 0) SetError(kMsgSyntax);
      } else if (c == ']') {
        --bracket;
        if (dims > 0) {
          if (dims > MaxVariables) {
            TooManyElements();
            return;
          }
          // One value is left out here because the separator, or the final increment, counts it.
          values += static_cast<int>(dims) - 1;
          if (ref != nullptr) {
            if (nameStart < 1) {
              SetError(kMsgSyntax);
              return;
            }
            // The first entry carries the range text, the loop below adds the middle ones and
            // pending the last: six elements make one index, four entries of -1 and a pending -1.
            AddCallArgument(*ref, RangeTextIndex(text.substr(static_cast<size_t>(nameStart),
                                                             static_cast<size_t>(i - nameStart + 1))));
            if (lb > nameStart)
              NameCallArgument(*ref, Trim(text.substr(static_cast<size_t>(nameStart), static_cast<size_t>(lb - nameStart))));
            for (long long k = 2; k < dims; ++k) AddCallArgument(*ref, -1);
            pending = -1;
          }
          dims = 0;
        }
      }
    }
    start = i;
  };
  (void)lb;
  section(true);
  // The last value has no separator after it, hence the added one.
  r.InputValues = values + 1;
  r.InputsWritten = written + 1;
  // Outputs are read only when the first section stopped on a colon with the call still open.
  if (ErrorState == 0 && depth != 0 && start < static_cast<int>(text.size()) && text[start] == ':') {
    values = written = 0;
    pending = 0;
    section(false);
    if (depth != 0 && ErrorState == 0) SetError(kMsgUnmatchedParens);
    r.OutputValues = values + 1;
    r.OutputsWritten = written + 1;
  }
  r.EndPos = start;
  if (ref != nullptr) {
    ref->NIns = r.InputValues;
    ref->NOuts = r.OutputValues;
  }
  return r;
}

// ---- the call compiler -------------------------------------------------------------------

bool CompileFunctionCall(std::string& w, int& pos, const std::string& uc) {
  // Answers true when the name was dealt with, also when that ended in an error, and false when it
  // is no built-in call for this path. The name must arrive in upper case with pos on its first
  // character.
  const int start = pos;
  const int len = static_cast<int>(uc.size());
  if (uc.empty() || !(uc[0] >= 'A' && uc[0] <= 'Z')) return false;
  const bool call = start + len < static_cast<int>(w.size()) && w[start + len] == '(';
  if (!call) return CompileBuiltinCall(w, pos, uc);
  const FunctionCatalogueRec* rec = FindBuiltinFunction(uc);
  if (rec == nullptr || rec->Code == 1) return false;
  int code = rec->Code;
  int sub = rec->SubCode;
  if (!TakenHere(code, sub)) {
    // The other compilers are tried in order and the first to answer true takes the call; the
    // default gets the catalogue record already found.
    for (const CodedCallCompiler& c : NameCompilers().OtherCalls)
      if (c && c(w, pos, uc, code, sub)) return true;
    return CompileBuiltinCall(w, pos, uc, rec);
  }

  const std::string typed = w.substr(static_cast<size_t>(start), static_cast<size_t>(len));
  // The name's case is settled while the name still stands in the text; EmitCallCode removes it
  // later.
  FixVariableCase(typed, rec->Name, EditorPos(start), NameKind::Function);
  const int open = start + len;
  const int n = rec->NArgs;
  CallParseState st;
  if (n > 0 && code != tok::NArgFunc) {
    // This scan changes no text, so st is still valid when the conversion and random calls below
    // receive it.
    ScanCallArguments(w, open, false, nullptr, st);
    if (ErrorState != 0) return true;
    // The random functions may be called with two arguments although the catalogue lists another
    // count. The codes in ownCountCheck are left out of this test as well.
    const bool randomForm = code == tok::ThreeArg && (sub == 3 || sub == 5) && st.ArgCount == 2;
    const bool ownCountCheck =
        code == tok::Convert || code == tok::ErrorWarning || (code == tok::ThreeArg && sub == 2);
    if (st.ArgCount != n && !randomForm && !ownCountCheck) {
      SetPlaceholder(1, LowerCase(typed));
      SetPlaceholder(2, std::to_string(n));
      MessageHelpContext = rec->HelpContext;
      SetError(kMsgArgCount);
      return true;
    }
  }
  switch (code) {
    case tok::NArgFunc:
      sub = CompileNArgCall(w, open, sub, uc);
      break;
    case tok::SumMark:
    case tok::ProductMark: {
      const bool isSum = code == tok::SumMark;
      // The index form is tried first. The error kMsgSumForm is the signal to try another form,
      // while a different error is final and leaves through the test after the switch.
      CompileSumProductCall(w, start, open, isSum ? '+' : '*', isSum ? "SUM" : "PRODUCT");
      if (ErrorState == kMsgSumForm && CurrentBlock().doComplex && CurrentRoutineNo <= 0 &&
          ComplexArrayFormToIndexForm(w, open)) {
        // In complex mode each element is a complex pair: the array form
        // SUM(X[1..5]) is the index form over the elements.
        ClearError();
        CompileSumProductCall(w, start, open, isSum ? '+' : '*', isSum ? "SUM" : "PRODUCT");
        break;
      }
      if (ErrorState == kMsgSumForm) {
        // Not the index form: the array form SUM(X[1..5]).
        ClearError();
        // From here the call counts as a multi-argument function with sub-code 4 for a sum or 5
        // for a product, and code is changed below to match. Inside a routine CompileNArgCall can
        // raise these to 44 and 45.
        sub = isSum ? 4 : 5;
        // A scan without a reference record finds the closing parenthesis, so the operator test
        // can run before any entries are made.
        ScanCallArguments(w, open, false, nullptr, st);
        if (ErrorState != 0) return true;
        const std::string inside =
            w.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(st.ClosePos - open - 1));
        // An operator between the elements is refused; a sign inside a
        // subscript, as in X[-2..1], belongs to the subscript.
        bool operatorFound = false;
        for (size_t k = 0, depth = 0; k < inside.size() && !operatorFound; ++k) {
          if (inside[k] == '[') ++depth;
          else if (inside[k] == ']' && depth > 0) --depth;
          else if (depth == 0 && std::string_view("+-*/^").find(inside[k]) != std::string_view::npos)
            operatorFound = true;
        }
        if (operatorFound) {
          SetPlaceholder(1, isSum ? "SUM" : "PRODUCT");
          MessageHelpContext = isSum ? 122 : 116;
          SetError(kMsgOperatorInSum);
          return true;
        }
        sub = CompileNArgCall(w, open, sub, uc);
        code = tok::NArgFunc;
      }
      break;
    }
    case tok::ErrorWarning: {
      // ERROR('text XXXF1', X): the message leaves the text as its string
      // index, the first argument; -1 stands for a message in a string variable.
      CallParseState cut;
      int r = ScanCallArguments(w, open, true, nullptr, cut);
      if (ErrorState != 0) return true;
      // With a single argument there is no separator, so the scan had no chance to report a string
      // variable; a "$" in the text stands in for that test.
      if (cut.ArgCount == 1 && r == 0 && w.find('$') != std::string::npos) r = -1;
      w.insert(static_cast<size_t>(open) + 1, std::to_string(r) + ListSeparator);
      break;
    }
    case tok::Convert: CompileConvertCall(w, open, st); break;
    case tok::UnitSystem: CompileUnitSystemCall(w, open); break;
    case tok::OneArg:
      if (sub == 23) {
        CompileUnitsOfCall(w, open, false);
      } else {
        // The counts are those of the Arrays table this compile makes: the
        // driver sizes it after the first pass, and only the second pass
        // solves (the $DOLAST run keeps the sizes of its compile).
        ArrayCountFunctionUsed = true;
        // The $DOLAST run asks for no second pass, as its table sizes are already settled.
        if (CompilePass == 1 && !InDoLastRun) SecondPassNeeded = true;
        // The "~" marks the equation as one to compile again, which PruneOldEquations looks for,
        // so a record made with an earlier table size is not taken over.
        PrefixTildeToEquation();
      }
      break;
    case tok::TwoArg:
      if (sub == 3) CompileIntegralValueCall(w, open);
      else CompileUnitsOfCall(w, open, true);
      break;
    case tok::ThreeArg:
      if (sub == 2) CompileConvertTempCall(w, open, st);
      else CompileRandomCall(w, open, st);
      break;
    default: break;  // Probability: four plain values
  }
  // On an error the name stays uncoded and pos is unchanged, yet the answer is true: the caller
  // learns of the failure from ErrorState.
  if (ErrorState != 0) return true;
  EmitCallCode(w, start, len, code, sub, pos);
  return true;
}

// PI is the one name accepted here without parentheses. The comparison expects upper case.
bool FunctionCallTakesPlainName(const std::string& uc) {
  return uc.size() == 2 && uc[0] == 'P' && uc[1] == 'I';
}

// Has to run before the first compile that should use these calls, since the name compiler reaches
// them through this hook.
void InstallFunctionCallCompilers() {
  NameCompilers().BuiltinCall = {CompileFunctionCall, FunctionCallTakesPlainName};
}

}  // namespace zor
