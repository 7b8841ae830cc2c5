// Markers of the Diagram's rich-text items replaced by live values, set as
// formatted names.
#include "diagram/rich_items.h"

#include <gtest/gtest.h>

#include <map>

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

}  // namespace
}  // namespace zor
