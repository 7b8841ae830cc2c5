#include "solver/complexmode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tokens.h"
#include "solver/evaluator.h"
#include "solver/test_support.h"

namespace zor {
namespace {

using testing_support::C;
using testing_support::SetBuilder;
using testing_support::V;
constexpr int32_t I = tok::ImagVar;

TEST(ComplexMode, KernelsAndSelectors) {
  SetBuilder s;
  s.b().doComplex = true;
  int zr = s.Var("z_r", 3), zi = s.Var("z_i", 4);
  struct Case {
    int sel;
    double re, im;
  } cases[] = {{1, 3, 0}, {2, 0, 4}, {3, 5, 0}, {6, std::atan2(4.0, 3.0), 0}, {7, 3, -4}};
  for (const Case& c : cases) {
    // sel(z) = 0: the real-part equation answers the real part, the
    // imaginary-part equation the imaginary part.
    EquationRec& re = s.Eq({C, V, zr, I, zi, tok::ComplexPart, C, tok::Equal}, {double(c.sel), 0});
    EquationRec& ie = s.Eq({C, V, zr, I, zi, tok::ComplexPart, C, tok::Equal}, {double(c.sel), 0});
    ie.EType = RealImagType::imagPart;
    EXPECT_NEAR(EvaluateComplexEquation(re), c.re, 1e-14) << c.sel;
    EXPECT_NEAR(EvaluateComplexEquation(ie), c.im, 1e-14) << c.sel;
    EXPECT_EQ(ErrorState, 0);
  }
  // i * i = -1; sqrt(-4) = 2i; 0^(2+i) = 0.
  EquationRec& ii = s.Eq({tok::ImagUnit, tok::ImagUnit, tok::Times, C, tok::Equal}, {0});
  EXPECT_EQ(EvaluateComplexEquation(ii), -1.0);
  EquationRec& sq = s.Eq({C, tok::Negate, tok::Sqrt, C, tok::Equal}, {4, 0});
  sq.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(sq), 2.0, 1e-15);
  EquationRec& zp = s.Eq({C, C, tok::ImagUnit, tok::Plus, tok::Power, C, tok::Equal}, {0, 2, 0});
  EXPECT_EQ(EvaluateComplexEquation(zp), 0.0);
  EXPECT_EQ(ErrorState, 0);
  // cis(90) in degrees is i (to the precision of pi = 3.14159265359).
  EquationRec& cis = s.Eq({C, C, tok::ComplexPart, C, tok::Equal}, {8, 90, 0});
  cis.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(cis), 1.0, 1e-12);
}

TEST(ComplexMode, ResidualOfZSquaredPlusFour) {
  SetBuilder s;
  s.b().doComplex = true;
  int zr = s.Var("z_r", 0), zi = s.Var("z_i", 2);
  // z^2 = -4 at z = 2i: both parts vanish; at z = 1 + 2i they do not.
  std::vector<int32_t> prog = {V, zr, I, zi, C, tok::Power, C, tok::Negate, tok::Equal};
  EquationRec& re = s.Eq(prog, {2, 4});
  EquationRec& ie = s.Eq(prog, {2, 4});
  ie.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(re), 0.0, 1e-14);
  EXPECT_NEAR(EvaluateComplexEquation(ie), 0.0, 1e-14);
  s.b().Var(zr).Value = 1;
  EXPECT_NEAR(EvaluateComplexEquation(re), 1.0, 1e-13);  // (1+2i)^2 + 4 = 1 + 4i
  EXPECT_NEAR(EvaluateComplexEquation(ie), 4.0, 1e-13);
}

TEST(ComplexMode, RefusedFunctions) {
  SetBuilder s;
  s.b().doComplex = true;
  struct Case {
    std::vector<int32_t> prog;
    std::vector<double> cons;
    const char* name;
  } cases[] = {
      {{C, C, C, C, tok::NArgFunc, C, tok::Equal}, {1, 1, 2, 2, 0}, "PRINT, MIN, MAX, and AVERAGE are"},
      {{C, tok::ArcCos, C, tok::Equal}, {0.5, 0}, "ARCCOS is"},
      {{C, C, tok::OneArg, C, tok::Equal}, {15, 0.5, 0}, "GAMMA_"},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {11, 1, 2, 0}, "BesselJ"},
      {{C, C, C, C, tok::ThreeArg, C, tok::Equal}, {3, 0, 5, 99999, 0}, "RANDOM"},
  };
  for (const Case& c : cases) {
    ErrorState = 0;
    EquationRec& e = s.Eq(c.prog, c.cons);
    EXPECT_EQ(EvaluateComplexEquation(e), kFailedValue) << c.name;
    EXPECT_EQ(ErrorState, 261) << c.name;
    EXPECT_EQ(Placeholder[1], c.name);
  }
  ErrorState = 0;
}

}  // namespace
}  // namespace zor
