// The typesetter on equations compiled from text by the real compiler, laid
// out and drawn on the fixed-metrics recording canvas.
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor::typeset {
namespace {

// "text" for a text item, "{sc}" for a drawn one, "<op>" marks, "[" "]" the
// drawn parentheses; group heads are left out.
std::string Describe(const ItemList& l) {
  std::ostringstream os;
  for (const Item& it : l) {
    if (it.Size == -1) continue;
    if (!os.str().empty()) os << ' ';
    switch (it.SpecialChar) {
      case special::LeftParen: os << "["; continue;
      case special::RightParen: os << "]"; continue;
      case special::Bar:
      case special::MainBar: os << "--"; continue;
      case special::Pi: os << "pi"; continue;
      case special::Root: os << "sqrt"; continue;
      case special::AbsBar: os << "|"; continue;
      default: break;
    }
    std::string s = Printable(it.S);
    os << "'" << s << "'";
    if (it.Style != 0) os << "/" << it.Style;
    if (it.Operator == kOpExpFirst || it.Operator == kOpExpLast) os << "^";
    if (it.SpecialChar == special::ExpNumber) os << "e";
  }
  return os.str();
}

std::string Tokens(const EquationRec& e) {
  std::ostringstream os;
  for (int32_t t : e.PolArray) os << t << ' ';
  return os.str();
}

class Typeset : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().ShowSubscripts = true;
    ts.SetupFonts(10);
    ts.ResetPage();
  }
  // Compiles text (without solving) and lays out its first equation.
  std::optional<ItemList> LayoutFirst(const std::string& text, int index = 0) {
    EXPECT_EQ(Compile(text), 0) << text;
    auto& eqs = MainBlock().Equations;
    if (static_cast<int>(eqs.size()) <= index) {
      ADD_FAILURE() << "no equation " << index << " for " << text;
      return std::nullopt;
    }
    last = eqs[static_cast<size_t>(index)].get();
    ErrorState = 0;
    return ts.Layout(*last, 0, 0);
  }
  const Item* Find(const ItemList& l, const std::string& s) {
    for (const Item& it : l)
      if (it.Size > 0 && it.S == s) return &it;
    return nullptr;
  }
  RecordingCanvas canvas;
  Typesetter ts{canvas};
  EquationRec* last = nullptr;
};

struct GoldenCase {
  const char* text;
  int index;          // equation of the text laid out
  const char* items;  // Describe() of the layout
};

// The layout of equations compiled by the real compiler: a change of the
// compiler's operand order or of a construct shows here.
TEST_F(Typeset, GoldenLayouts) {
  const GoldenCase cases[] = {
      {"x = 3/4", 0, "'x' '  =  ' '3' ' / ' '4'"},
      {"x = 12/4", 0, "'x' '  =  ' '12' -- '4'"},
      {"x = a/b/c", 0, "'x' '  =  ' 'a' -- 'b' ' <183> ' 'c'"},
      {"y = sin(x)^2\nx=1", 0, "'y' '  =  ' 'sin'/1 '2'^ '(' 'x' ')'"},
      {"y = (a+b)^2\na=1;b=1", 0, "'y' '  =  ' '(' 'a' ' + ' 'b' ')' '2'^"},
      {"y = (a/b+c)^2\na=1;b=1;c=1", 0, "'y' '  =  ' [ 'a' -- 'b' ' + ' 'c' ] '2'^"},
      {"y = x - (a+b)\na=1;b=1;x=1", 0, "'y' '  =  ' 'x' ' <150> ' '(' 'a' ' + ' 'b' ')'"},
      {"y = x - (a+b)*(c+d)\na=1;b=1;c=1;d=1;x=1", 0,
       "'y' '  =  ' 'x' ' <150> ' '(' '(' 'a' ' + ' 'b' ')' ' <183> ' '(' 'c' ' + ' 'd' ')' ')'"},
      {"y = 3.14159265359*r\nr=1", 0, "'y' '  =  ' pi ' <183> ' 'r'"},
      {"y = 2.5E-8", 0, "'y' '  =  ' '2.5E<150>8'e"},
      {"y = 1.5E-3", 0, "'y' '  =  ' '0.0015'"},
      {"y = -x\nx=1", 0, "'y' '  =  ' '<150>' 'x'"},
      {"y = sqrt(x) + abs(x)\nx=1", 0, "'y' '  =  ' sqrt 'x' ' + ' | 'x' |"},
      {"z = round(x)\nx=1", 0, "'z' '  =  ' 'Round'/1 '(' 'x' ')'"},
      {"z = GAMMA_(x)\nx=1", 0, "'z' '  =  ' 'G'/55 '(' 'x' ')'"},
      {"z = chi_square(a, b)\na=1;b=2", 0, "'z' '  =  ' 'c2'/55 '(' 'a' ', ' 'b' ')'"},
      {"T_in = alpha\nalpha=1", 0, "'T_in' '  =  ' 'a'/5"},
      {"x[2] = 1", 0, "'x_2' '  =  ' '1'"},
      {"n=3\ny = sum(i^2, i=1, n)", 1, "'y' '  =  ' 'S'/5 'i=1' 'n' '(' 'i' '2'^ ')'"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    std::optional<ItemList> items = LayoutFirst(c.text, c.index);
    EXPECT_EQ(ErrorState, 0);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(Describe(*items), c.items) << Tokens(*last);
  }
}

}  // namespace
}  // namespace zor::typeset
