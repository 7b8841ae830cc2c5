#include "windows/equations/selected_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/model.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/routines.h"

namespace zor {

namespace {

// CompileText from the 0-based from up to to, cut at its first comment
// (a double quote, then a brace) and its line end, blanks trimmed.
std::string SourceRange(int from, int to) {
  const int n = static_cast<int>(CompileText.size());
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  std::string t = CompileText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  for (char stop : {'"', '{', '\r', '\n', '\0'}) {
    const size_t p = t.find(stop);
    if (p != std::string::npos) t.erase(p);
  }
  return TrimBlanksTabs(t);
}

BlockRec* BlockWithTag(int tag) {
  for (const auto& b : Blocks().blocks)
    if (b && b->Tag == tag) return b.get();
  return nullptr;
}

// The labels the compiler gives an IF block, a DUPLICATE loop or a REPEAT
// stand alone on a line of their own, "nnnnn:": none was written.
bool IsCompilerLabel(const std::string& t) {
  if (t.size() < 2 || t.size() > 10 || t.back() != ':') return false;
  if (!std::all_of(t.begin(), t.end() - 1, [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int n = std::stoi(t.substr(0, t.size() - 1));
  return IsLabelPairLabel(n) || IsRepeatLabel(n);
}

// The compiler kept its own form of the statement, not the user's: an IF
// test or a module's argument equation (marked "@"), or a CALL, which is
// kept as the equation of its outputs.
bool RewrittenByCompiler(const std::string& stored, const std::string& source) {
  if (stored.find_first_of("@\xFE\xC7") != std::string::npos) return true;
  return StartsWithUpper(source, "CALL ");
}

// A one-line IF carries its THEN and ELSE statements: they were compiled
// from the same line, and are not copied again after it.
void UnselectCarriedStatements(const EquationRec& ifLine, int routine) {
  const FuncProcRec* f = routine > 0 ? Routine(routine) : nullptr;
  if (f == nullptr) return;
  for (const auto& e : f->Eqns)
    if (e && e.get() != &ifLine && e->SelBeg >= ifLine.SelBeg && e->SelEnd <= ifLine.SelEnd)
      e->FormatEqnSelected = false;
}

std::string EquationText(FormattedPageModel& page, const FormatRec& r) {
  EquationRec& shown = *r.theEqn;
  const bool loop = shown.IsLoopEqn && shown.LoopEqnInfo && shown.LoopEqnInfo->LoopEqn;
  EquationRec& used = loop ? *shown.LoopEqnInfo->LoopEqn : shown;
  page.SetObjectSelected(r, false);
  used.FormatEqnSelected = false;
  std::string text = used.PEqn;
  if (IsCompilerLabel(text)) return {};
  const std::string source = SourceRange(shown.SelBeg - 1, shown.SelEnd - 1);
  if (RewrittenByCompiler(text, source)) {
    text = source;
    if (UpperCase(text).find(" THEN ") != std::string::npos) UnselectCarriedStatements(shown, std::abs(r.FuncNo));
  }
  if (!text.empty() && text[0] == '~') text.erase(0, 1);
  if (loop)
    for (const LoopIndexRec& l : shown.LoopEqnInfo->LoopIndexInfo)
      text += "    for " + l.LoopVar + "=" + l.LowLoopS + " to " + l.HighLoopS;
  return text;
}

}  // namespace

std::string RemoveConstantUnits(const std::string& text) {
  std::string t = text;
  size_t at = 0;
  while ((at = t.find('[', at)) != std::string::npos) {
    const size_t before = at == 0 ? std::string::npos : t.find_last_not_of(' ', at - 1);
    const bool afterNumber = before != std::string::npos && std::isdigit(static_cast<unsigned char>(t[before])) != 0;
    const size_t close = t.find(']', at);
    if (afterNumber && close != std::string::npos) {
      t.erase(at, close - at + 1);
    } else {
      ++at;
    }
  }
  return t;
}

std::string GetSelectedText(FormattedPageModel& page, const FormatRec& r) {
  if (!page.ObjectSelected(r)) return {};
  std::string text;
  if (r.theEqn != nullptr) {
    text = EquationText(page, r);
  } else {
    page.SetObjectSelected(r, false);
    if (r.FuncNo > 0) {
      if (const FuncProcRec* f = Routine(r.FuncNo)) text = SourceRange(f->HeaderStart - 1, f->HeaderEnd);
    } else if (r.FuncNo < 0 || r.BlockNo < 0) {
      // END lines of routines, modules and subprograms alike, without the name.
      text = "End \n\n";
    } else if (const BlockRec* b = BlockWithTag(r.BlockNo)) {
      text = SourceRange(b->StartPos - 1, static_cast<int>(CompileText.size()));
    }
  }
  if (!text.empty() && !page.Display.ShowConstantUnits) text = RemoveConstantUnits(text);
  return text;
}

std::vector<std::string> SelectedSourceTexts(FormattedPageModel& page) {
  std::vector<std::string> out;
  for (const FormatRec& r : page.Records())
    if (std::string t = GetSelectedText(page, r); !t.empty()) out.push_back(std::move(t));
  return out;
}

}  // namespace zor
