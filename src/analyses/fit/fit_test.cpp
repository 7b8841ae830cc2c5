// Curve fitting, CurveFit1D and linear regression checked against the
// certified values of NIST's Statistical Reference Datasets, and their
// refusals of data they cannot fit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/fit/curve_fit.h"
#include "analyses/fit/regression.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "plots/model/plot_math.h"
#include "solver/least_squares.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Columns of a NIST data file (the rows after its "Data:" line): y first,
// then the predictors.
std::vector<std::vector<double>> ReadNist(const std::string& name) {
  std::ifstream in(std::string(ZOR_TESTDATA_DIR) + "/testdata/nist/" + name);
  std::vector<std::vector<double>> cols;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    // The last "Data:" line heads the values (Norris has one in its header too).
    if (line.rfind("Data:", 0) == 0) {
      data = true;
      cols.clear();
      continue;
    }
    if (!data) continue;
    std::istringstream s(line);
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    if (row.empty()) continue;
    if (cols.empty()) cols.resize(row.size());
    for (size_t i = 0; i < row.size() && i < cols.size(); ++i) cols[i].push_back(row[i]);
  }
  EXPECT_FALSE(cols.empty()) << name;
  return cols;
}

double Rel(double got, double want) { return std::fabs(got - want) / std::max(std::fabs(want), 1e-300); }

// ---- CurveFit1D ----------------------------------------------------------------

std::vector<double> Fit1D(const std::string& type, const std::vector<double>& x,
                          const std::vector<double>& y, int outputs) {
  std::vector<double> in(x);
  in.insert(in.end(), y.begin(), y.end());
  std::vector<double> out(static_cast<size_t>(outputs), -1.0);
  ClearError();
  EXPECT_TRUE(FitArraysByType(type, out.data(), outputs, in.data(), static_cast<int>(in.size())))
      << type << " error " << ErrorState;
  return out;
}

class CurveFit1DTest : public testing_support::EquationTextTest {};

// Fewer distinct x than coefficients is singular whatever the x are (the
// rank is judged against the design's scale, not by an exact zero), and a
// point that is not a number is refused by name, in CurveFit1D and in the
// Curve Fit dialog's fit.
TEST_F(CurveFit1DTest, RankDeficientAndNonFiniteDataAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* type;
    std::vector<double> x, y;
    int error;
    const char* text;
  } cases[] = {
      {"Poly2", {0, 0, 1, 1}, {1, 2, 3, 4}, kMsgSingular, "Singularity encountered."},
      {"Poly2", {3, 3, 7, 7}, {1, 2, 3, 4}, kMsgSingular, "Singularity encountered."},
      {"Poly3", {1e6, 1e6, 2e6, 2e6, 3e6}, {1, 2, 3, 4, 5}, kMsgSingular, "Singularity encountered."},
      {"Linear", {1, 2, 3}, {1, nan, 3}, kMsgStoredText, "Point 2 (x = 2, y = NaN) is not a finite number."},
      {"Bivariate", {1, 2, -INFINITY}, {1, 2, 3}, kMsgStoredText, "Point 3 (x = -Infinity, y = 3) is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + c.text);
    std::vector<double> in(c.x);
    in.insert(in.end(), c.y.begin(), c.y.end());
    std::vector<double> out(4, -5.0);
    ClearError();
    EXPECT_FALSE(FitArraysByType(c.type, out.data(), static_cast<int>(out.size()), in.data(),
                                 static_cast<int>(in.size())));
    EXPECT_EQ(ErrorState, c.error);
    EXPECT_NE(LoadMessage(ErrorState).find(c.text), std::string::npos) << LoadMessage(ErrorState);
    for (double v : out) EXPECT_EQ(v, -5.0);
  }
  ClearError();
  CurveFitInfoRec held = CurveFitInfo();
  CurveFitInfo().Button = kFitPolynomial;
  CurveFitInfo().PolyOrder = 1;
  CurveFit fit;
  fit.SetPoints({1, 2, 3, 4}, {2, 4, nan, 8}, 5);  // points 5 to 8 of a curve
  alerts.last_text.clear();
  EXPECT_FALSE(fit.Fit());
  EXPECT_NE(alerts.last_text.find("Point 7 (x = 3, y = NaN) is not a finite number."), std::string::npos)
      << alerts.last_text;
  CurveFitInfo() = held;
  ClearError();
}

TEST_F(CurveFit1DTest, NorrisThroughAnEquationsFileMatchesTheCertifiedLine) {
  const auto d = ReadNist("Norris.dat");
  const size_t n = d[0].size();
  ASSERT_EQ(n, 36u);
  std::ostringstream text;
  text.precision(17);
  for (size_t i = 0; i < n; ++i) text << "X[" << i + 1 << "]=" << d[1][i] << "\nY[" << i + 1 << "]=" << d[0][i] << "\n";
  // Outputs to the last digit: the solver stops at the residual tolerance.
  text << "$StopCriteria Residuals=1e-15 Variables=1e-15\n";
  text << "CALL CURVEFIT1D('Linear', X[1..36], Y[1..36]: a[1..2], rms, bias, R2, se[1..2])\n";
  ASSERT_EQ(Solve(text.str()), 0) << alerts.last_text;
  EXPECT_LT(Rel(Value("a[1]"), -0.262323073774029), 1e-10);
  EXPECT_LT(Rel(Value("a[2]"), 1.00211681802045), 1e-10);
  EXPECT_LT(Rel(Value("R2"), 99.9993745883712), 1e-12);
  // CurveFit1D divides by n: the certified residual SD times sqrt(34/36).
  const double k = std::sqrt(34.0 / 36.0);
  EXPECT_LT(Rel(Value("rms"), 0.884796396144373 * k), 1e-10);
  EXPECT_LT(Rel(Value("se[1]"), 0.232818234301152 * k), 1e-10);
  EXPECT_LT(Rel(Value("se[2]"), 0.429796848199937E-03 * k), 1e-10);
  EXPECT_NEAR(Value("bias"), 0, 1e-9);
}

TEST_F(CurveFit1DTest, PolynomialsReachTheCertifiedCoefficients) {
  const auto p = ReadNist("Pontius.txt");
  const auto a = Fit1D("Poly2", p[1], p[0], 3);
  EXPECT_LT(Rel(a[0], 0.673565789473684E-03), 1e-9);
  EXPECT_LT(Rel(a[1], 0.732059160401003E-06), 1e-9);
  EXPECT_LT(Rel(a[2], -0.316081871345029E-14), 1e-9);

  const auto w1 = ReadNist("Wampler1.txt");
  for (double c : Fit1D("poly5", w1[1], w1[0], 6)) EXPECT_NEAR(c, 1.0, 1e-5);
  const auto w2 = ReadNist("Wampler2.txt");
  const auto c2 = Fit1D("Polynomial5", w2[1], w2[0], 6);
  for (int i = 0; i < 6; ++i) EXPECT_LT(Rel(c2[static_cast<size_t>(i)], std::pow(10.0, -i)), 1e-8) << i;
}

TEST_F(CurveFit1DTest, ExactLineAndItsOutputCounts) {
  const std::vector<double> x{1, 2, 3}, y{2, 4, 6};
  const auto all = Fit1D("Linear", x, y, 7);
  const double want[] = {0, 2, 0, 0, 100, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(all[static_cast<size_t>(i)], want[i], 1e-12) << i;
  // Three outputs: coefficients and rms; the rest untouched.
  const auto three = Fit1D("LINEAR", x, y, 3);
  EXPECT_NEAR(three[1], 2, 1e-12);
  EXPECT_NEAR(three[2], 0, 1e-12);
  // The perpendicular line through points on a falling line is that line.
  const auto biv = Fit1D("Bivariate", x, {6, 4, 2}, 2);
  EXPECT_NEAR(biv[0], 8, 1e-12);
  EXPECT_NEAR(biv[1], -2, 1e-12);
  // Exponential and power forms report a0 after the back-transform.
  const auto e = Fit1D("Exp", x, {2 * std::exp(0.5), 2 * std::exp(1.0), 2 * std::exp(1.5)}, 2);
  EXPECT_NEAR(e[0], 2, 1e-12);
  EXPECT_NEAR(e[1], 0.5, 1e-12);
}

TEST_F(CurveFit1DTest, RefusedCallsWriteNothing) {
  struct Case {
    const char* type;
    int nPoints;
    int outputs;
    bool oddInputs;
    bool zeroY;
    int error;
  } cases[] = {
      {"Linear", 3, 8, false, false, kMsgCurveFitOutputs},
      {"Poly9", 12, 10, false, false, kMsgUnknownFitType},
      {"Poly0", 12, 1, false, false, kMsgUnknownFitType},
      {"POLY12", 14, 13, false, false, kMsgUnknownFitType},
      {"Spline", 3, 2, false, false, kMsgUnknownFitType},
      {"Linear", 2, 2, true, false, kMsgCurveFitCountMismatch},
      {"Exp", 3, 2, false, true, kMsgNegativeBasePower},
      {"Poly8", 8, 9, false, false, kMsgTooFewFitPoints},
  };
  for (const Case& c : cases) {
    std::vector<double> in;
    for (int i = 0; i < c.nPoints; ++i) in.push_back(i + 1);
    for (int i = 0; i < c.nPoints; ++i) in.push_back(c.zeroY && i == 1 ? 0 : 2.0 * (i + 1));
    if (c.oddInputs) in.push_back(7);
    std::vector<double> out(static_cast<size_t>(c.outputs), -5.0);
    ClearError();
    EXPECT_FALSE(FitArraysByType(c.type, out.data(), c.outputs, in.data(), static_cast<int>(in.size())))
        << c.type;
    EXPECT_EQ(ErrorState, c.error) << c.type;
    for (double v : out) EXPECT_EQ(v, -5.0) << c.type;
  }
  ClearError();
  SetPlaceholder(1, "9");
  SetPlaceholder(2, "8");
  EXPECT_EQ(LoadMessage(kMsgTooFewFitPoints), "You can not fit 9 coefficients to 8 data points.");
  // Message 5 is shown at once for data the exponential cannot take.
  EXPECT_NE(alerts.last_text.find("negative number"), std::string::npos);
}

TEST_F(CurveFit1DTest, ErrorOfACallInTheEquationsStopsTheSolution) {
  EXPECT_NE(Solve("X[1]=1\nX[2]=2\nY[1]=1\nY[2]=2\n"
                  "CALL CURVEFIT1D('Poly9', X[1..2], Y[1..2]: a[1..10])\n"),
            0);
  EXPECT_NE(alerts.last_text.find("Poly9 is not a recognized fit type"), std::string::npos)
      << alerts.last_text;
}

// ---- Curve Fit (dialog engine) ---------------------------------------------------

class CurveFitTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    held_ = CurveFitInfo();
    ASSERT_EQ(Compile("q = 1\n"), 0);
  }
  void TearDown() override {
    CurveFitInfo() = held_;
    EquationTextTest::TearDown();
  }
  void SetCoefficient(int j, double guess, double lower = -1e300, double upper = 1e300) {
    const int v = VariableIndexByName(MainBlock(), "a" + std::to_string(j) + "!");
    ASSERT_GT(v, 0);
    MainBlock().Var(v).Guess = guess;
    MainBlock().Var(v).Lower = lower;
    MainBlock().Var(v).Upper = upper;
  }
  CurveFitInfoRec held_;
};

// A fit that reports convergence is at the certified minimum: estimates to
// 6 digits, standard deviations to 4. One that cannot get there says so.
TEST_F(CurveFitTest, UserEquationsReachTheCertifiedNonlinearFits) {
  struct Case {
    const char* file;
    const char* eqn;
    std::vector<double> guess, b, sd;
    bool mustConverge;
  } cases[] = {
      {"Misra1a.txt", "y = a0*(1-exp(-a1*x))", {250, 5E-4}, {2.3894212918E+02, 5.5015643181E-04},
       {2.7070075241E+00, 7.2668688436E-06}, true},
      // From the first start the chi-square falls by large steps for long:
      // they count as progress, so the fit goes on to the optimum.
      {"Misra1a.txt", "y = a0*(1-exp(-a1*x))", {500, 1E-4}, {2.3894212918E+02, 5.5015643181E-04},
       {2.7070075241E+00, 7.2668688436E-06}, true},
      {"DanWood.txt", "y = a0*x^a1", {1, 5}, {7.6886226176E-01, 3.8604055871E+00},
       {1.8281973860E-02, 5.1726610913E-02}, true},
      {"DanWood.txt", "y = a0*x^a1", {0.7, 4}, {7.6886226176E-01, 3.8604055871E+00},
       {1.8281973860E-02, 5.1726610913E-02}, true},
      // A right side that ends in a division is fitted as the quotient.
      {"Rat42.txt", "y = a0/(1+exp(a1-a2*x))", {100, 1, 0.1},
       {7.2462237576E+01, 2.6180768402E+00, 6.7359200066E-02},
       {1.7340283401E+00, 8.8295217536E-02, 3.4465663377E-03}, true},
      {"Rat42.txt", "y = a0/(1+exp(a1-a2*x))", {75, 2.5, 0.07},
       {7.2462237576E+01, 2.6180768402E+00, 6.7359200066E-02},
       {1.7340283401E+00, 8.8295217536E-02, 3.4465663377E-03}, true},
      {"MGH09.txt", "y = a0*(x^2+x*a1)/(x^2+x*a2+a3)", {0.25, 0.39, 0.415, 0.39},
       {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
       {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02}, true},
      {"MGH09.txt", "y = a0*(x^2+x*a1)/(x^2+x*a2+a3)", {25, 39, 41.5, 39},
       {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
       {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02}, false},
      // From here the first trial steps make exp(-a1*x) overflow: they are
      // rejected as too long, and shorter ones reach the minimum.
      {"Misra1a.txt", "y = a0*(1-exp(-a1*x))", {10, 0.1}, {2.3894212918E+02, 5.5015643181E-04},
       {2.7070075241E+00, 7.2668688436E-06}, true},
      // From NIST's first start the search reaches a1 where exp(-a1*x)
      // vanishes and the curvature is singular: said, not reported as a fit.
      {"BoxBOD.txt", "y = a0*(1-exp(-a1*x))", {1, 1}, {2.1380940889E+02, 5.4723748542E-01},
       {1.2354515176E+01, 1.0455993237E-01}, false},
      {"BoxBOD.txt", "y = a0*(1-exp(-a1*x))", {100, 0.75}, {2.1380940889E+02, 5.4723748542E-01},
       {1.2354515176E+01, 1.0455993237E-01}, true},
  };
  CurveFitInfo().MaxIt = 1000;
  for (const Case& c : cases) {
    const auto d = ReadNist(c.file);
    const int n = static_cast<int>(d[0].size()), p = static_cast<int>(c.b.size());
    const std::string what = std::string(c.file) + " from " + std::to_string(c.guess[0]);
    CurveFitInfo().Button = kFitUserEquation;
    CurveFit fit;
    fit.SetPoints(d[1], d[0]);
    ASSERT_TRUE(fit.CheckUserEqn(c.eqn, "x", "y")) << alerts.last_text;
    ASSERT_EQ(fit.NPars, p);
    for (int k = 0; k < p; ++k) SetCoefficient(k, c.guess[static_cast<size_t>(k)]);
    alerts.last_text.clear();
    ASSERT_TRUE(fit.Fit()) << what;
    if (c.mustConverge) {
      EXPECT_TRUE(fit.Converged) << what << ": " << alerts.last_text;
    }
    if (!fit.Converged) {
      EXPECT_FALSE(alerts.last_text.empty()) << what;
      continue;
    }
    EXPECT_EQ(alerts.last_text, "") << what;
    // The dialog divides by n - 1: certified SD times sqrt((n - p)/(n - 1)).
    const double ratio = std::sqrt(double(n - p) / (n - 1));
    for (int k = 0; k < p; ++k) {
      EXPECT_LT(Rel(static_cast<double>(fit.A[static_cast<size_t>(k)]), c.b[static_cast<size_t>(k)]), 1e-6)
          << what << " a" << k;
      EXPECT_LT(Rel(static_cast<double>(fit.StdError[static_cast<size_t>(k)]), c.sd[static_cast<size_t>(k)] * ratio),
                1e-4)
          << what << " sd" << k;
    }
    EXPECT_FALSE(fit.Stats.R2Defined);
  }
  // An iteration limit reached is said, with the coefficients reached.
  const auto d = ReadNist("Misra1a.txt");
  CurveFitInfo().MaxIt = 2;
  CurveFit fit;
  fit.SetPoints(d[1], d[0]);
  ASSERT_TRUE(fit.CheckUserEqn("y = a0*(1-exp(-a1*x))", "x", "y"));
  SetCoefficient(0, 500);
  SetCoefficient(1, 1E-4);
  fit.Fit();
  EXPECT_EQ(CurveFitInfo().Iters, 3);
  EXPECT_FALSE(fit.Converged);
  EXPECT_EQ(alerts.last_text, "Maximum number of iterations exceeded.");
}

// The quotient itself is fitted, whether or not the evaluator scales the
// residual of a division to help the solver converge.
TEST_F(CurveFitTest, RationalModelsFitTheQuotientWithOrWithoutEnhancement) {
  const auto d = ReadNist("Rat42.txt");
  std::vector<std::vector<FitReal>> results;
  for (const char* eqn : {"y = a0/(1+exp(a1-a2*x))", "y = (a0/(1+exp(a1-a2*x)))*1"}) {
    for (bool plain : {false, true}) {
      FormatInfo().DontEnhanceConvergence = plain;
      CurveFitInfo().Button = kFitUserEquation;
      CurveFit fit;
      fit.SetPoints(d[1], d[0]);
      ASSERT_TRUE(fit.CheckUserEqn(eqn, "x", "y"));
      SetCoefficient(0, 75);
      SetCoefficient(1, 2.5);
      SetCoefficient(2, 0.07);
      ASSERT_TRUE(fit.Fit());
      EXPECT_TRUE(fit.Converged) << eqn << " " << plain;
      // The predicted value is the quotient, not its numerator.
      EXPECT_NEAR(static_cast<double>(fit.YPredicted(79)), 67.08, 2.0) << eqn;
      results.push_back(fit.A);
    }
  }
  FormatInfo().DontEnhanceConvergence = false;
  for (const auto& a : results)
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(Rel(static_cast<double>(a[k]), static_cast<double>(results[0][k])), 1e-8);
}

TEST_F(CurveFitTest, BoundsHoldAndUnknownNamesAreRefused) {
  CurveFitInfo().Button = kFitUserEquation;
  CurveFit fit;
  fit.SetPoints({0, 1, 2, 3}, {1, 3, 5, 7});  // y = 1 + 2 x
  ASSERT_TRUE(fit.CheckUserEqn("y = a0 + a1*x", "x", "y"));
  SetCoefficient(0, 0.5);
  SetCoefficient(1, 0.5, 0, 1);
  ASSERT_TRUE(fit.Fit());
  EXPECT_TRUE(fit.Converged) << CurveFitInfo().Iters;
  EXPECT_DOUBLE_EQ(static_cast<double>(fit.A[1]), 1.0);
  EXPECT_NEAR(static_cast<double>(fit.A[0]), 2.5, 1e-6);  // the best a0 with a1 = 1
  EXPECT_NE(alerts.last_text.find("The value of a1 (1"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("constrained by the lower or upper bound"), std::string::npos);

  struct Refusal {
    const char* eqn;
    const char* message;
  } refusals[] = {
      {"y = a0 + a1x", "Unrecognized variable: a1x"},
      {"y = a0 + b*x", "Unrecognized variable: b"},
      {"y = a0 + a1", "Equation does not use independent variable x."},
      {"0 = a0 + a1*x", "The equation be of the form y=f(x)."},
      {"y = 2*x", "There are no parameters in this equation."},
  };
  for (const Refusal& r : refusals) {
    alerts.last_text.clear();
    CurveFit f;
    EXPECT_FALSE(f.CheckUserEqn(r.eqn, "x", "y")) << r.eqn;
    EXPECT_NE(alerts.last_text.find(r.message), std::string::npos) << r.eqn << ": " << alerts.last_text;
  }
  // Coefficients a0 and a2 only: two parameters, numbered 0 and 2.
  CurveFit two;
  ASSERT_TRUE(two.CheckUserEqn("y = a0 + a2*x^2", "x", "y"));
  EXPECT_EQ(two.NPars, 2);
  EXPECT_EQ(two.ROrderA[0], 0);
  EXPECT_EQ(two.ROrderA[1], 2);
  EXPECT_EQ(MarkCoefficientNames(" A1*(a2+a33)-a1x ", '.'), "A1!*(a2!+a33)-a1x");
}

TEST_F(CurveFitTest, BuiltInFormsAndTheirStatistics) {
  CurveFitInfo().Button = kFitPolynomial;
  CurveFitInfo().PolyOrder = 0;
  CurveFit mean;
  mean.SetPoints({1, 2, 3}, {1, 2, 6});
  ASSERT_TRUE(mean.Fit());
  EXPECT_NEAR(static_cast<double>(mean.A[0]), 3, 1e-15);
  EXPECT_NEAR(static_cast<double>(mean.Stats.R2), 0, 1e-12);

  // Power: a0 printed after the back-transform; its a1 error on the logarithms.
  CurveFitInfo().Button = kFitPower;
  CurveFit power;
  power.SetPoints({1, 2, 3, 4}, {3.1, 11.8, 27.3, 47.9});
  ASSERT_TRUE(power.Fit());
  EXPECT_NEAR(static_cast<double>(power.A[0]), 3, 0.1);
  EXPECT_NEAR(static_cast<double>(power.A[1]), 2, 0.05);
  EXPECT_NEAR(static_cast<double>(power.StdError[1]),
              std::sqrt(static_cast<double>(power.MX(1, 1))) * static_cast<double>(power.Stats.RmsLn), 1e-15);

  // One point: rms and R2 are not defined rather than infinite.
  CurveFitInfo().Button = kFitPolynomial;
  CurveFitInfo().PolyOrder = 0;
  CurveFit one;
  one.SetPoints({1}, {5});
  ASSERT_TRUE(one.Fit());
  EXPECT_FALSE(one.Stats.RmsDefined);
  EXPECT_FALSE(one.Stats.R2Defined);

  // Repeated x: singular, the coefficients stay, the message says so.
  CurveFitInfo().PolyOrder = 2;
  CurveFit sing;
  sing.SetPoints({1, 1, 1}, {1, 2, 3});
  alerts.last_text.clear();
  EXPECT_FALSE(sing.Fit());
  EXPECT_EQ(ErrorState, kMsgSingular);
  EXPECT_NE(alerts.last_text.find("Singularity encountered."), std::string::npos);

  // Exponential with a zero y: message 5, no fit.
  CurveFitInfo().Button = kFitExponential;
  CurveFit expo;
  expo.SetPoints({1, 2, 3}, {1, 0, 3});
  EXPECT_FALSE(expo.Fit());
  EXPECT_EQ(ErrorState, kMsgNegativeBasePower);
  ClearError();
}

// ---- Linear regression ----------------------------------------------------------

class RegressionTest : public testing_support::EquationTextTest {
 protected:
  // A Lookup table with the columns of a NIST file, y first.
  TableRec* Table(const std::vector<std::vector<double>>& cols) {
    TableRec* t = NewTable(kTableLookup, static_cast<int>(cols[0].size()), static_cast<int>(cols.size()), "Data");
    for (size_t c = 0; c < cols.size(); ++c) {
      t->Col(static_cast<int>(c) + 1)->Title = c == 0 ? "y" : "x" + std::to_string(c);
      for (size_t r = 0; r < cols[c].size(); ++r) t->SetCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, cols[c][r]);
    }
    return t;
  }
};

TEST_F(RegressionTest, LongleyMatchesTheCertifiedCoefficients) {
  const auto d = ReadNist("Longley.txt");
  LinearRegression r(*Table(d));
  r.DepVar = 0;
  r.IndepVar = {1, 2, 3, 4, 5, 6};
  r.PolyOrder = 1;
  r.MakeEqn(false);
  EXPECT_EQ(r.NCoef, 6);
  ASSERT_TRUE(r.Fit()) << alerts.last_text;
  const double b[] = {-3482258.63459582, 15.0618722713733, -0.358191792925910E-01, -2.02022980381683,
                      -1.03322686717359, -0.511041056535807E-01, 1829.15146461355};
  const double sd[] = {890420.383607373, 84.9149257747669, 0.334910077722432E-01, 0.488399681651699,
                       0.214274163161675, 0.226073200069370, 455.478499142212};
  for (int i = 0; i <= 6; ++i) {
    EXPECT_LT(Rel(static_cast<double>(r.A[static_cast<size_t>(i)]), b[i]), 1e-6) << i;
    EXPECT_LT(Rel(static_cast<double>(r.StdError[static_cast<size_t>(i)]), sd[i] * std::sqrt(9.0 / 16.0)), 1e-7) << i;
  }
  EXPECT_LT(Rel(static_cast<double>(r.R2), 99.5479004577296), 1e-9);
}

TEST_F(RegressionTest, NoInterceptWithTheConstantExcluded) {
  const auto d = ReadNist("NoInt1.txt");
  LinearRegression r(*Table(d));
  r.DepVar = 0;
  r.IndepVar = {1};
  r.PolyOrder = 1;
  r.MakeEqn(false);
  r.Exclude[0] = true;
  ASSERT_TRUE(r.Fit());
  EXPECT_LT(Rel(static_cast<double>(r.A[1]), 2.07438016528926), 1e-12);
  EXPECT_EQ(r.A[0], 0);
  EXPECT_EQ(RegressionCellText(r.StdError[0]), "  *****");
  EXPECT_LT(Rel(static_cast<double>(r.StdError[1]), 0.0165289256198347 * std::sqrt(10.0 / 11.0)), 1e-9);
  // R2 is not capped: without the constant it exceeds 100 %.
  EXPECT_NEAR(static_cast<double>(r.R2), 430.58, 0.01);
  r.MakeEqn(true);
  EXPECT_EQ(r.Buffer.find("+0.0"), std::string::npos) << r.Buffer;
  EXPECT_EQ(r.Buffer.rfind("y=", 0), 0u) << r.Buffer;
}

TEST_F(RegressionTest, TermsAndRefusals) {
  std::vector<std::vector<double>> cols(5, std::vector<double>(8));
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 8; ++i) cols[static_cast<size_t>(c)][static_cast<size_t>(i)] = (c + 1) * (i + 1) + i * i * c;
  TableRec* t = Table(cols);
  LinearRegression r(*t);
  r.DepVar = 0;
  r.IndepVar = {1, 2};
  r.PolyOrder = 2;
  r.doCrossTerms = true;
  r.MakeEqn(false);
  EXPECT_EQ(r.Buffer, "y=a0+a1*x1+a2*x1^2+a3*x2+a4*x2^2+a5*x1*x2");
  r.IndepVar = {1, 2, 3};
  r.PolyOrder = 6;
  r.MakeEqn(false);
  EXPECT_EQ(r.NCoef + 1, 94);
  r.IndepVar = {1, 2, 3, 4};
  r.MakeEqn(false);
  EXPECT_FALSE(r.Fit());
  EXPECT_NE(alerts.last_text.find("exceeded the limit of 100 coefficients"), std::string::npos);
  // Fewer rows than terms; an empty cell.
  r.IndepVar = {1};
  r.PolyOrder = 1;
  r.doCrossTerms = false;
  r.MakeEqn(false);
  r.FirstPt = 3;
  r.LastPt = 4;
  EXPECT_FALSE(r.Fit());  // the row range needs three rows
  r.LastPt = 5;
  EXPECT_TRUE(r.Fit());
  t->SetCell(4, 2, kNotSet);
  EXPECT_FALSE(r.Fit());
  EXPECT_NE(alerts.last_text.find("Missing data in row 4, column 2"), std::string::npos) << alerts.last_text;
  // A cell that holds no finite number is refused, not fitted into NaN
  // coefficients (+infinity reads as an empty cell, above).
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    t->SetCell(4, 2, 3);
    t->Columns[0].Data[5] = bad;
    EXPECT_FALSE(r.Fit());
    EXPECT_NE(alerts.last_text.find("The value in row 5, column 1 is not a finite number."), std::string::npos)
        << alerts.last_text;
    t->SetCell(5, 1, 7);
  }
}

// Powers of x as columns, as a user builds them: a ninth-degree polynomial
// through exact values on x = -9..-3, where the normal equations would
// square the design's condition number and lose every digit.
TEST_F(RegressionTest, IllConditionedPolynomialKeepsItsDigits) {
  std::vector<std::vector<double>> cols(10);
  for (double x = -9; x <= -3; x += 0.25) {
    double y = 0, v = 1;
    for (int k = 0; k <= 9; ++k) {
      y += v;
      if (k > 0) cols[static_cast<size_t>(k)].push_back(v);
      v *= x;
    }
    cols[0].push_back(y);
  }
  LinearRegression r(*Table(cols));
  r.DepVar = 0;
  r.IndepVar = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  r.PolyOrder = 1;
  r.MakeEqn(false);
  ASSERT_TRUE(r.Fit()) << alerts.last_text;
  for (int k = 0; k <= 9; ++k) EXPECT_LT(Rel(static_cast<double>(r.A[static_cast<size_t>(k)]), 1.0), 1e-6) << k;

  // The same fit through CurveFit1D and the Curve Fit dialog's polynomial.
  std::vector<double> xs, ys;
  for (double x = -9; x <= -3; x += 0.25) {
    xs.push_back(x);
    double y = 0, v = 1;
    for (int k = 0; k <= 8; ++k, v *= x) y += v;
    ys.push_back(y);
  }
  for (double c : Fit1D("Poly8", xs, ys, 9)) EXPECT_LT(Rel(c, 1.0), 1e-7);
  CurveFitInfoRec held = CurveFitInfo();
  CurveFitInfo().Button = kFitPolynomial;
  CurveFitInfo().PolyOrder = 8;
  CurveFit fit;
  fit.SetPoints(xs, ys);
  ASSERT_TRUE(fit.Fit());
  for (FitReal c : fit.A) EXPECT_LT(Rel(static_cast<double>(c), 1.0), 1e-7);
  CurveFitInfo() = held;

  // A column that repeats another is a design of lower rank: singular.
  cols[2] = cols[1];
  LinearRegression dup(*Table(cols));
  dup.DepVar = 0;
  dup.IndepVar = {1, 2};
  dup.PolyOrder = 1;
  dup.MakeEqn(false);
  alerts.last_text.clear();
  EXPECT_FALSE(dup.Fit());
  EXPECT_NE(alerts.last_text.find("Singularity encountered."), std::string::npos) << alerts.last_text;
}

TEST(RegressionAxesTest, RoundsToRoundNumbers) {
  const RegressionAxes a = RoundRegressionAxes(0.13, 0.87);
  EXPECT_NEAR(a.Min, 0.1, 1e-12);
  EXPECT_NEAR(a.Max, 0.9, 1e-12);
  const RegressionAxes raw = RoundRegressionAxes(1, 1.0000001);
  EXPECT_EQ(raw.Min, 1);
  EXPECT_EQ(raw.Max, 1.0000001);
}

// ---- Polynomial smoothing of plotted curves ------------------------------------

TEST(PolynomialSmoothingTest, DegreeFollowsThePointsAndTheCap) {
  std::vector<double> c;
  ASSERT_TRUE(FitPolynomialCurve({0, 1, 2}, {1, 2, 5}, 3, c));
  EXPECT_EQ(c.size(), 3u);  // degree 2 through three points
  EXPECT_NEAR(EvalFitPolynomial(c, 3), 10, 1e-12);
  std::vector<double> x, y;
  for (int i = 0; i < 20; ++i) {
    x.push_back(i * 0.1);
    y.push_back(std::sin(x.back()));
  }
  ASSERT_TRUE(FitPolynomialCurve(x, y, 11, c));
  EXPECT_EQ(c.size(), 9u);  // orders above 8 are smoothed as 8
  EXPECT_NEAR(EvalFitPolynomial(c, 0.55), std::sin(0.55), 1e-8);
  ASSERT_TRUE(FitPolynomialCurve(x, y, 0, c));
  EXPECT_EQ(c.size(), 1u);
}

}  // namespace
}  // namespace zor
