// Markers of the Diagram's rich-text items replaced by live values, set as
// formatted names.
#include "diagram/rich_items.h"

#include <gtest/gtest.h>

#include <map>

#include "core/model.h"
#include "core/numformat.h"
#include "equations/diagram_inputs.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"

namespace zor {
namespace {

std::vector<RichParagraph> Para(const std::string& text) {
  RichParagraph p;
  RichRun r;
  r.text = text;
  p.runs.push_back(r);
  return {p};
}

// The runs of the first paragraph as text, subscripts in _{}, superscripts in ^{}.
std::string Shown(const std::vector<RichParagraph>& ps) {
  std::string s;
  for (const RichRun& r : ps[0].runs) {
    if (r.format.script == RichScript::Sub) s += "_{" + r.text + "}";
    else if (r.format.script == RichScript::Super) s += "^{" + r.text + "}";
    else s += r.text;
  }
  return s;
}

MarkerLookup Vars() {
  static const std::map<std::string, MarkerVariable> vars = {
      {"T_1", {"T_1", "300", "K"}},        {"P", {"P", "101.3", "kPa"}},
      {"N", {"N", "4", ""}},               {"Q_DOT", {"Q_dot", "12.5", "kW"}},
      {"DELTAP", {"DeltaP", "7", "kPa"}},  {"A", {"A", "2", "m^2"}},
  };
  return [](const std::string& name) -> std::optional<MarkerVariable> {
    std::string u;
    for (char c : name) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = vars.find(u);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DiagramRichItems, MarkersBecomeValuesUnitsAndFormattedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Inlet: #3T_1.", "Inlet: T_{1}=300 [K]."},
      {"#2P", "101.3 [kPa]"},
      {"#2N", "4"},
      {"#1Q_dot", "12.5"},
      {"#5Q_dot", "Q"},
      {"#4A", "[m^{2}]"},
      {"#7X and #", "X and "},
      {"#2UNKNOWN", "2UNKNOWN"},
      {"#3DELTAP", "\xCE\x94P=7 [kPa]"},
      {"no markers", "no markers"},
  };
  for (const auto& [written, shown] : cases) {
    bool replaced = false;
    EXPECT_EQ(Shown(ProcessRichTextMarkers(Para(written), Vars(), &replaced)), shown) << written;
  }
  bool replaced = true;
  ProcessRichTextMarkers(Para("plain"), Vars(), &replaced);
  EXPECT_FALSE(replaced);
}

TEST(DiagramRichItems, EveryRunOfALongTextIsFormatted) {
  std::string text, expected;
  for (int i = 1; i <= 40; ++i) {
    text += "x_" + std::to_string(i) + " ";
    expected += "x_{" + std::to_string(i) + "} ";
  }
  expected.pop_back();
  const auto runs = FormattedNameRuns(text);
  std::string got;
  int subs = 0;
  for (const auto& [t, s] : runs) {
    got += s == RichScript::Sub ? "_{" + t + "}" : t;
    subs += s == RichScript::Sub ? 1 : 0;
  }
  EXPECT_EQ(subs, 40);
  EXPECT_EQ(got, expected);
  // A second "_" inside a subscript is a comma; _BAR is dropped.
  EXPECT_EQ(FormattedNameRuns("v_a_b").back(), (std::pair<std::string, RichScript>{"a,b", RichScript::Sub}));
  EXPECT_EQ(FormattedNameRuns("X_bar").size(), 1u);
}

// A marker that shows a result follows the output items' rule: greyed while
// no solution of the equations as they stand gave it (and printed as stars,
// as a printed output is), in its own colour with a solution. An input given
// on the Diagram shows as it is in every state.
TEST(DiagramRichItems, AResultIsStaleWithoutASolutionAsOutputItemsAre) {
  ResetBlocks();
  ClearSolveReport();
  auto var = [](const char* name, double value) {
    const int k = FindOrAddVariable(name);
    VariableRec& v = MainBlock().Var(k);
    v.Value = value;
    v.InUse = 1;
    v.DisplayF = DecForm{DecStyle::FixedDecimal, 4};
    return k;
  };
  var("Q", 0.003927);
  const int d = var("D", 0.05);
  DiagramTextItem input;
  input.VarNo = d;
  DiagramInputs().TextList = {input};
  auto colour = [](const std::vector<RichParagraph>& ps, const std::string& text) -> std::optional<uint32_t> {
    for (const RichRun& r : ps[0].runs)
      if (r.text.find(text) != std::string::npos) return r.format.colour;
    return std::nullopt;
  };
  // Before the first solve the result has no value (the document's is no
  // result of this session); after one it is shown, and greyed once stale.
  const struct {
    const char* state;
    bool solved;
    const char* shownQ;
    bool grey;
    const char* printed;
  } states[] = {{"never solved", false, "????", true, "????"},
                {"after a Solve", true, "0.0039", false, "0.0039"},
                {"after a change", false, "0.0039", true, "******"}};
  for (const auto& st : states) {
    SCOPED_TRACE(st.state);
    if (st.solved) {
      SolveReport r;
      r.ran = r.available = r.converged = true;
      RecordSolveReport(r);
    } else {
      ForgetSolution();
    }
    const auto shown = ProcessRichTextMarkers(Para("Heater duty #1Q watts, #1D m"), MainBlockMarkerLookup());
    EXPECT_EQ(Shown(shown), std::string("Heater duty ") + st.shownQ + " watts, 0.0500 m");
    EXPECT_EQ(colour(shown, st.shownQ) == 0x808080u, st.grey);
    EXPECT_FALSE(colour(shown, "0.0500").has_value());
    EXPECT_EQ(Shown(ProcessRichTextMarkers(Para("#1Q"), MainBlockMarkerLookup(true))), st.printed);
  }
  DiagramInputs().TextList.clear();
  ClearSolveReport();
  ResetBlocks();
}

}  // namespace
}  // namespace zor
