/*
 * Gathers what the user entered outside the equations text and turns it into statement texts in
 * DiagramInputStatements. CollectDiagramInputs empties the lists on every call and refills them
 * either from a Diagram input file, which then replaces the window altogether, or from the
 * window's buttons, check boxes, radio groups and input items, in that order. The helpers decide
 * whether an item counts by reading variables of MainBlock, so variables must be set up first. A
 * string input takes another path: its value goes straight into its variable, with an entry in
 * DiagramStringInputs.
 */
#include "equations/diagram_inputs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

// Each entry pairs an assignment text, its variable name enclosed in \x01 and \x02, with the
// number of that variable in MainBlock.
std::vector<std::pair<std::string, int>> DiagramStringInputs;

DiagramInputModel& DiagramInputs() {
  static DiagramInputModel m;
  return m;
}

// Rounding makes 0.4 count as unset and 0.5 as set. A Value of -9999 sends the test to HoldValue
// instead, and a number outside 1..NVars answers false, so an item with number 0 is not hidden by
// it.
bool VisibilityVariableSet(int n) {
  BlockRec& m = MainBlock();
  if (n < 1 || n > m.NVars()) return false;
  const VariableRec& v = m.Var(n);
  double a = std::round(v.Value);
  if (a == -9999) return std::round(v.HoldValue) > 0;
  return a > 0;
}

// Text that matches none of the patterns tested here is dropped without a message. The upper-case
// copy serves the tests alone; the text is stored as written.
void AddDiagramStatement(const std::string& text, int controlling) {
  if (text.empty()) return;
  std::string u = UpperCase(text);
  const bool keep = u.find('=') != std::string::npos || u.find(".HIDE") != std::string::npos ||
                    u.find(".SHOW") != std::string::npos || StartsWith(u, "$") ||
                    u.find("CALL") != std::string::npos;
  if (!keep) return;
  // A .HIDE statement goes to the front, ahead of those gathered so far, so several end up in
  // reverse order: A.HIDE followed by B.HIDE is stored as B.HIDE, A.HIDE.
  if (u.find(".HIDE") != std::string::npos && !DiagramInputStatements.empty())
    DiagramInputStatements.insert(DiagramInputStatements.begin(), {text, controlling});
  else
    DiagramInputStatements.emplace_back(text, controlling);
}

namespace {

// A file name can stand between single quotes of a statement only when it
// holds no quote, no comment delimiter and no line break: any of those would
// end the string early and let the rest of the name be read as statements.
bool SafeQuotedText(const std::string& s) {
  for (char c : s) {
    // Without the unsigned cast, bytes above 127 could be negative where char is signed, and
    // accented letters would be refused as control characters.
    unsigned char uc = static_cast<unsigned char>(c);
    if (c == '\'' || c == '"' || c == '{' || c == '}' || uc < 32) return false;
  }
  return true;
}

// Warnings given in this compilation: each is given once, not once per pass.
std::vector<std::string> g_warned;

// The list is emptied in pass 1 alone, so a second pass that meets the same problem stays silent.
void WarnOnce(const std::string& text) {
  if (std::find(g_warned.begin(), g_warned.end(), text) != g_warned.end()) return;
  g_warned.push_back(text);
  Warnings().AddWarning(text);
}

void RefuseFileName(const std::string& name) {
  WarnOnce(("The file name " + name +
                         " of a Diagram window button cannot be passed to the equations: it holds a quote, a "
                         "brace or a line break. The button's input was ignored.")
                            .substr(0, 255));
}

// A caption made into a string variable name: letters, digits and "_" only.
std::string CaptionVariableName(const std::string& caption) {
  std::string n = Trim(caption);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  // A name may not start with a digit: "2nd file" becomes "_2nd_file". The cut to 29 leaves room
  // for the "$" the caller appends.
  if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0]))) n = "_" + n;
  return n.substr(0, 29);
}

// While an update runs, items without the update flag are left out. For an item in a group, the
// group's variable alone decides; its own HideVarNo and Hidden are not consulted. Group numbers
// start at 1, and one beyond the list counts as visible.
bool ItemCounts(const DiagramItemVisibility& it, bool updateFlag) {
  const DiagramInputModel& m = DiagramInputs();
  if (m.UpdateRunning && !updateFlag) return false;
  if (it.inGroup > 0) {
    size_t g = static_cast<size_t>(it.inGroup - 1);
    return !(g < m.GroupVisibilityVars.size() && VisibilityVariableSet(m.GroupVisibilityVars[g]));
  }
  return !VisibilityVariableSet(it.HideVarNo) && !it.Hidden;
}

bool InputHidden(const DiagramTextItem& it) {
  const DiagramInputModel& m = DiagramInputs();
  if (it.inGroup > 0) {
    size_t g = static_cast<size_t>(it.inGroup - 1);
    return g < m.GroupVisibilityVars.size() && VisibilityVariableSet(m.GroupVisibilityVars[g]);
  }
  // The sign does not matter here: -1 hides an input, whereas VisibilityVariableSet needs a
  // positive value.
  if (MainVariableHasValue(it.HideVarNo)) {
    const VariableRec& h = MainBlock().Var(it.HideVarNo);
    return std::fabs(h.Value) > 0.001 && std::fabs(h.HoldValue) < 9.99e307;
  }
  if (it.HideVarNo <= 0) return it.Hidden;
  if (it.HideVarNo > MainBlock().NVars()) return false;
  // Until the hide variable is known, the input is treated as shown, so its value takes part in
  // the first pass.
  if (CompilePass != 2) {
    // The hide variable gets its value from the equations: decided in the
    // second pass, when the value of the first is held.
    SecondPassNeeded = true;
    return false;
  }
  const VariableRec& h = MainBlock().Var(it.HideVarNo);
  // The value the first pass found is held in HoldValue (InUse was cleared
  // for the new pass, so it tells nothing here).
  return h.Value == kCleared && std::fabs(h.HoldValue) > 0.001 && !IsNotSet(std::fabs(h.HoldValue));
}

// Statements written after "//" in a drop-down item.
void AddDropDownStatements(const std::string& s) {
  std::string left = TrimLeft(s);
  size_t p = left.find("//");
  if (p == std::string::npos) return;
  std::string part = left.substr(p + 2);
  // Closes the gap before a question mark, so "x = ?" becomes "x =?" and the "=?" test below
  // recognises and drops it.
  for (const char* mark : {"=?", "?"}) {
    size_t q;
    while ((q = part.find(std::string(" ") + mark)) != std::string::npos) part.erase(q, 1);
  }
  const int heldLine = CompileLineNo;
  CompileLineNo = -99;
  const char sep = StatementSeparator;
  std::vector<std::string> pieces;
  // With ':' as separator, a CALL is kept in one piece so that a colon inside it does not cut it.
  if (StartsWith(UpperCase(TrimLeft(part)), "CALL") && sep == ':') {
    pieces.push_back(part);
  } else {
    std::string cur;
    bool quoted = false;
    for (char c : part) {
      // Separators between single quotes do not split: with ';', a=1;b$='x;y' gives a=1 and
      // b$='x;y'.
      if (c == '\'') quoted = !quoted;
      if (c == sep && !quoted) {
        pieces.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    pieces.push_back(cur);
  }
  for (const std::string& piece : pieces) {
    std::string t = TrimLeft(piece);
    if (!t.empty() && t.find("=?") == std::string::npos) DiagramInputStatements.emplace_back(t, 0);
  }
  CompileLineNo = 0;
  (void)heldLine;
}

}  // namespace

double DiagramInputValue(const VariableRec& v) {
  // A compilation moves the value into HoldValue and clears it (driver.cpp).
  double val = v.HoldValue;
  // A current value wins over the held one, but an infinite or NaN one gives way to the guess, as
  // does a held value that is cleared or not set.
  if (v.Value != kCleared) val = std::isfinite(v.Value) ? v.Value : v.Guess;
  if (val == kCleared || IsNotSet(val)) val = v.Guess;
  return val;
}

void CollectDiagramInputs() {
  DiagramInputModel& m = DiagramInputs();
  if (CompilePass == 1) g_warned.clear();
  DiagramStringInputs.clear();
  DiagramInputStatements.clear();
  DiagramSetCount = 0;
  // 2. A Diagram input file named on the command line.
  const std::string& file = Routes().DiagramInputFileName;
  if (!file.empty()) {
    Windows().HideWindow("Diagram");
    m.HideRequested = true;
    auto path = LocateFile(file);
    std::string data;
    if (!path || !ReadWholeFile(*path, data, std::size_t{16} << 20)) {
      SetPlaceholder(1, file);
      ErrorState = kMsgFileNotFound;
      StoredMessageText = LoadMessage(kMsgFileNotFound).substr(0, 255);
      return;
    }
    std::string cur;
    int lines = 0;
    // Blank lines are counted but not stored.
    auto flush = [&] {
      ++lines;
      if (!Trim(cur).empty()) DiagramInputStatements.emplace_back(cur, -1);
      cur.clear();
    };
    for (size_t i = 0; i < data.size(); ++i) {
      char c = data[i];
      if (c == '\r' || c == '\n') {
        flush();
        // Skips the second half of a CR LF pair, which would otherwise count as an extra blank
        // line.
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) flush();
    // One less than the lines read, blank ones included: three lines give 2.
    DiagramSetCount = std::max(0, lines - 1);
    return;
  }
  // 3. Only a visible Diagram window of a calculation command contributes.
  if (!m.IsVisible || !m.TakesInputs) return;
  BlockRec& main = MainBlock();
  // 4. Buttons.
  for (const DiagramButton& b : m.ButtonList) {
    // For a load button, LinkButtonNo is the number of the variable that receives the file name.
    // This test comes first, so such a button with number 6 takes the caption route below just
    // when there are fewer than 6 variables.
    if (b.ButtonType == TButtonType::LoadBButton && b.LinkButtonNo > 0 && b.LinkButtonNo <= main.NVars()) {
      if (!SafeQuotedText(b.LinkButtonFileName)) {
        RefuseFileName(b.LinkButtonFileName);
        continue;
      }
      DiagramInputStatements.emplace_back(main.Var(b.LinkButtonNo).Name + "='" + b.LinkButtonFileName + "'", -1);
    } else if (b.LinkButtonNo == 6) {
      std::string name = CaptionVariableName(b.Caption);
      if (name.empty()) continue;
      if (!SafeQuotedText(b.LinkButtonFileName)) {
        RefuseFileName(b.LinkButtonFileName);
        continue;
      }
      DiagramInputStatements.emplace_back(name + "$='" + b.LinkButtonFileName + "'", -1);
    }
  }
  // 5. Check boxes.
  for (const DiagramCheckBox& c : m.CheckButtonList) {
    if (!ItemCounts(c, c.UpdateFlag)) continue;
    for (const std::string& s : c.Checked ? c.CheckedStatements : c.UncheckedStatements) AddDiagramStatement(s, -1);
  }
  // 6. Radio groups.
  for (const DiagramRadioGroup& g : m.RadioGroupList) {
    if (!ItemCounts(g, g.UpdateFlag)) continue;
    // An index of -1, or one past the statements, contributes nothing.
    if (g.ItemIndex < 0 || static_cast<size_t>(g.ItemIndex) >= g.ItemStatements.size()) continue;
    for (const std::string& s : g.ItemStatements[static_cast<size_t>(g.ItemIndex)]) AddDiagramStatement(s, -1);
  }
  // 7. Input items.
  int stringInputs = 0;
  for (DiagramTextItem& it : m.TextList) {
    if (it.TextType != kInputVarText) continue;
    if (InputHidden(it)) continue;
    if (it.VarNo < 1 || it.VarNo > main.NVars()) continue;
    VariableRec& v = main.Var(it.VarNo);
    // A string input sets InUse to -1 further down, so a second input item for the same string
    // variable ends here, with DiagramSetCount still 0.
    if (v.InUse < 0) {
      main.LastEqnHndl = nullptr;
      SetPlaceholder(1, v.Name);
      ErrorState = kMsgDiagramResetsVariable;
      StoredMessageText = LoadMessage(kMsgDiagramResetsVariable).substr(0, 255);
      return;
    }
    // The selected choice replaces the item's text, and statements after its "//" are stored
    // before the item's own assignment.
    if (it.DropDown && it.Selected >= 0 && static_cast<size_t>(it.Selected) < it.Choices.size()) {
      const std::string& s = it.Choices[static_cast<size_t>(it.Selected)];
      it.Value = InternString(s);
      it.theText = s;
      AddDropDownStatements(s);
    }
    if (v.isStringVar) {
      ++stringInputs;
      it.Value = InternString(it.theText);
      VariableRec& sv = main.Var(it.VarNo);
      sv.Value = it.Value;
      sv.DidJCCalc = true;
      RegisterVariableInUse(it.VarNo, "");
      RemoveVariableReference(it.VarNo);
      // Comes after the two calls above so that InUse ends at -1 whatever they do to it.
      main.Var(it.VarNo).InUse = -1;
      if (it.theText.find("//") == std::string::npos)
        DiagramStringInputs.emplace_back(std::string(1, '\x01') + main.Var(it.VarNo).Name + '\x02' + "='" +
                                             it.theText + "'",
                                         it.VarNo);
      continue;
    }
    const double val = DiagramInputValue(v);
    // The value as the user typed it, never rounded to the item's display
    // format; infinity and the sentinels keep their display text.
    const bool plain = std::isfinite(val) && std::fabs(val) < 9.99E307;
    std::string stmt = v.Name + "=" + (plain ? ExactNumberText(val) : FormatNumberUngrouped(val, v.DisplayF));
    // The whole text is compared: x=1 entered twice is stored once, while x=1 and x=2 are both
    // stored.
    bool present = false;
    for (const auto& e : DiagramInputStatements)
      if (e.first == stmt) present = true;
    if (!present) {
      DiagramInputStatements.emplace_back(stmt, it.HideVarNo);
    } else if (!it.Hidden && it.HideVarNo == 0) {
      SetPlaceholder(1, v.Name);
      const bool child = it.WindowNo >= 1 && static_cast<size_t>(it.WindowNo) <= m.HotAreaNames.size();
      SetPlaceholder(2, child ? m.HotAreaNames[static_cast<size_t>(it.WindowNo - 1)] : "the Main Diagram window");
      WarnOnce(LoadMessage(kMsgDiagramInputTwice));
    }
  }
  // String inputs are added separately because they have no entry in DiagramInputStatements.
  DiagramSetCount = static_cast<int>(DiagramInputStatements.size()) + stringInputs;
}

}  // namespace zor
