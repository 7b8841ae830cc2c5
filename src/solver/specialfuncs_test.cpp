/*
 * Checks the special-function kernels, the Bessel functions and the numbered rounding and string
 * functions against closed forms, high-precision references and expected refusals. The functions
 * answer through their return value and report trouble through shared globals (ErrorState,
 * Placeholder, MessageHelpContext) or sticky floating-point flags. The tests therefore clear that
 * state, make the call and read the state before the next call can change it. Tables of rows carry
 * most of the numbers, with a tolerance chosen per row or per table, and the string tests pass
 * texts as indexes held in doubles.
 */
#include "solver/specialfuncs.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "solver/bessel.h"
#include "solver/funcs_eval.h"

namespace zor {
namespace {

// One comparison: got is already computed when the row is built, and relTol is a fraction of the
// size of want, not an absolute error.
struct Case {
  const char* what;
  double got, want, relTol;
};

// The tolerance is |want| * relTol + absTol, so Gamma(5) = 24 with 1e-13 may be off by 2.4e-12.
// The added 1e-300 keeps the tolerance above zero where want is 0 and absTol is left out. EXPECT
// lets the remaining rows run after a failure, and what tells which row it was.
void CheckCases(const std::vector<Case>& cases, double absTol = 0) {
  for (const Case& c : cases)
    EXPECT_NEAR(c.got, c.want, std::fabs(c.want) * c.relTol + absTol + 1e-300) << c.what;
}

// Reference values: closed forms and 40-digit arbitrary-precision evaluations.
TEST(SpecialFunctions, ErrorFunctionGammaChiSquare) {
  // ErrorState is global and keeps its last value, so it is cleared here to make the check at the
  // end of the test speak for these calls alone.
  ErrorState = 0;
  // The whole list is evaluated before CheckCases starts, so a refusal by a kernel shows up in the
  // ErrorState check below and not beside its row. By the header's switch at x2 > k + 2,
  // chi_square(4,4) and (10,10) take the series, while (3.841459,1), (50,10), (500,10) and
  // (5000,4000) take the continued fraction.
  CheckCases({
      {"Gamma(0.5)", GammaFunction(0.5), 1.7724538509055159, 1e-13},
      {"Gamma(1)", GammaFunction(1.0), 1.0, 1e-14},
      {"Gamma(5)", GammaFunction(5.0), 24.0, 1e-13},
      {"Gamma(4.5)", GammaFunction(4.5), 11.631728396567446, 1e-13},
      {"Gamma(-0.5)", GammaFunction(-0.5), -3.544907701811032, 1e-13},
      {"Gamma(-1.5)", GammaFunction(-1.5), 2.3632718012073544, 1e-13},
      {"Gamma(-10.5)", GammaFunction(-10.5), -2.640121820547717e-07, 1e-12},
      {"Gamma(170.5)", GammaFunction(170.5), 5.56209241456e+305, 1e-10},
      {"chi_square(3.841459,1)", ChiSquareProbability(3.841459, 1), 0.95, 1e-6},
      {"chi_square(4,4)", ChiSquareProbability(4, 4), 0.5939941502901619, 1e-13},
      {"chi_square(10,10)", ChiSquareProbability(10, 10), 0.5595067149347877, 1e-13},
      {"chi_square(50,10)", ChiSquareProbability(50, 10), 0.999999733091657, 1e-13},
      {"chi_square(500,10) converges", ChiSquareProbability(500, 10), 1.0, 1e-13},
      {"chi_square(5000,4000)", ChiSquareProbability(5000, 4000), 1.0, 1e-9},
      {"Probability(-1.96,1.96,0,1)", NormalProbability(-1.96, 1.96, 0, 1), 0.9500042097035591,
       1e-12},
  });
  // At and below zero the answer must be exactly 0 and, as the last check of the test shows,
  // without an error.
  EXPECT_EQ(ChiSquareProbability(0, 3), 0.0);
  EXPECT_EQ(ChiSquareProbability(-2, 3), 0.0);
  EXPECT_EQ(NormalProbability(1, 1, 0, 2), 0.0);
  // Limits in reverse order give a signed result, not an error: the interval from 1 down to 0
  // counts negative.
  EXPECT_LT(NormalProbability(1, 0, 0, 1), 0.0);
  EXPECT_EQ(ErrorState, 0);
}

// erf and erfc to full relative accuracy on both sides of the hand-over from
// the series to the continued fraction, and where erfc is tiny. References:
// 30-digit arbitrary-precision evaluations.
TEST(SpecialFunctions, ErrorFunctionsKeepFullRelativeAccuracy) {
  // Both functions are listed for the same x because neither reference can be had from the other
  // at full accuracy: at x = 6 erf rounds to 1.0 while erfc is still 2.15e-17.
  struct Ref {
    double x, erfc, erf;
  };
  const Ref refs[] = {
      {-5, 1.9999999999984625, -0.99999999999846254},
      {-1.5, 1.9661051464753107, -0.96610514647531073},
      {0.1, 0.88753708398171511, 0.11246291601828489},
      {0.5, 0.47950012218695346, 0.52049987781304654},
      {0.75, 0.28884436634648487, 0.71115563365351513},
      {1, 0.15729920705028513, 0.84270079294971487},
      {1.5, 0.033894853524689273, 0.96610514647531073},
      {1.99, 0.0048885868003830028, 0.995111413199617},
      {2, 0.0046777349810472658, 0.99532226501895273},
      {2.5, 0.00040695201744495894, 0.99959304798255504},
      {3.5, 7.4309837234141275e-7, 0.99999925690162766},
      {3.7, 1.671510579091462e-7, 0.99999983284894209},
      {3.8, 7.7003927456964129e-8, 0.99999992299607254},
      {3.9, 3.4792248597231742e-8, 0.9999999652077514},
      {4, 1.5417257900280019e-8, 0.9999999845827421},
      {4.01, 1.4196939421371026e-8, 0.99999998580306058},
      {4.5, 1.9661604415428875e-10, 0.99999999980338396},
      {5, 1.5374597944280349e-12, 0.99999999999846254},
      {6, 2.1519736712498913e-17, 1.0},
      {10, 2.0884875837625448e-45, 1.0},
      {26, 5.6631924088561428e-296, 1.0},
  };
  // The tolerance is purely relative. Computing erfc(6) as 1 - erf(6) would give 0, since 2.15e-17
  // is lost beside 1, and the row would fail. At x = 26 the allowed error is about 5.7e-309, which
  // a double can still hold as a subnormal.
  for (const Ref& r : refs) {
    EXPECT_NEAR(ErfcFunction(r.x), r.erfc, 1e-13 * std::fabs(r.erfc)) << "erfc(" << r.x << ")";
    EXPECT_NEAR(ErfFunction(r.x), r.erf, 1e-13 * std::fabs(r.erf)) << "erf(" << r.x << ")";
  }
  EXPECT_EQ(ErfFunction(0.0), 0.0);
  EXPECT_EQ(ErfcFunction(0.0), 1.0);
  // erfc(40) is of the order of exp(-1600), far below the smallest double, so the exact answer
  // after rounding is 0.
  EXPECT_EQ(ErfcFunction(40.0), 0.0);
  EXPECT_EQ(ErfcFunction(-HUGE_VAL), 2.0);
  EXPECT_EQ(ErfFunction(HUGE_VAL), 1.0);
  // NaN compares unequal to everything, itself included, so it has to be tested with isnan.
  EXPECT_TRUE(std::isnan(ErfcFunction(std::nan(""))));
  EXPECT_TRUE(std::isnan(ErfFunction(std::nan(""))));
}

TEST(SpecialFunctions, GammaPolesAndHugeArgumentsEndQuickly) {
  // The clock covers every Gamma call below; the bound is checked at the end of the test.
  auto t0 = std::chrono::steady_clock::now();
  // Floating-point flags are sticky. Without a clear before each checked call, a flag raised by an
  // earlier one would satisfy the next fetestexcept.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(std::isinf(GammaFunction(0.0)));
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(std::isinf(GammaFunction(-3.0)));
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  std::feclearexcept(FE_ALL_EXCEPT);
  // A huge positive argument is reported as overflow, unlike the poles above, although both answer
  // infinity.
  EXPECT_TRUE(std::isinf(GammaFunction(1e300)));
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  std::feclearexcept(FE_ALL_EXCEPT);
  // Doubles of this size are whole numbers: above 2^53 they have no fractional bits left.
  EXPECT_TRUE(std::isinf(GammaFunction(-1e25)));  // a negative integer: a pole
  // The half is held exactly at this size, so the argument lies between two poles, where Gamma has
  // underflowed to 0.
  EXPECT_EQ(GammaFunction(-1e6 - 0.5), 0.0);
  // Leaves no raised flag behind for tests that run later in the same thread.
  std::feclearexcept(FE_ALL_EXCEPT);
  // A kernel that walked towards the argument in unit steps could not finish: adding 1 to -1e25
  // does not even change the double.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(SpecialFunctions, GuardedTrigAndTemperature) {
  // No double is a pole in radians: tan of the double nearest pi/2 is large
  // and finite, and the ends of the inverse functions are the full pi/2, pi.
  EXPECT_NEAR(GuardedTan(std::numbers::pi / 2), 1.633123935319537e16, 1e1);
  // Exact equality is intended for the ends of the range: a result one bit off would fail.
  EXPECT_EQ(GuardedArcSin(1.0), std::numbers::pi / 2);
  EXPECT_EQ(GuardedArcCos(-1.0), std::numbers::pi);
  EXPECT_EQ(GuardedArcCos(0.3), std::acos(0.3));
  ErrorState = 0;
  // InternString gives the index of a text, carried in a double as the evaluator's string operands
  // are. The lower-case k also checks that the case of a scale letter does not matter.
  const double c = InternString("C"), f = InternString("F"), k = InternString("k");
  EXPECT_NEAR(ConvertTempFunction(c, f, 100), 212, 1e-12);
  // The index raised by 216006 must be reduced to that of C again, so 0 C becomes 273.15 K.
  EXPECT_NEAR(ConvertTempFunction(c + 216006, k, 0), 273.15, 1e-12);
  // 491.67 R - 459.67 = 32 F; this entry point takes the letters themselves and needs no interned
  // strings.
  EXPECT_NEAR(ConvertTempByName("R", "F", 491.67), 32, 1e-12);
  EXPECT_EQ(ErrorState, 0);
  // A scale is a single letter, so a longer text is refused even though it ends in a valid one.
  const double bad = InternString("degC");
  EXPECT_EQ(ConvertTempFunction(bad, f, 0), -999);
  EXPECT_EQ(ErrorState, kMsgConvertTempScales);
  EXPECT_EQ(MessageHelpContext, 323);
  ErrorState = 0;
}

TEST(SpecialFunctions, RandomValuesAreRememberedPerEquationAndRun) {
  // Values remembered by an earlier test under the same equation text would otherwise be returned
  // here.
  ClearRandomValueMemory();
  EquationRec a, b;
  a.PEqn = "x = random(0,5)";
  b.PEqn = "y = random(0,5)";
  // The seed 99999 means no reseeding, and true asks for the value to be remembered under the
  // equation.
  const double v1 = RandomValue(&a, 0, 0, 5, 99999, true);
  EXPECT_GE(v1, 0);
  EXPECT_LE(v1, 5);
  // Every evaluation of the same equation (and a second call in it) sees the
  // same number; another equation draws its own.
  EXPECT_EQ(RandomValue(&a, 0, 0, 5, 99999, true), v1);
  // Kind 1 asks for a normal value, yet the uniform one comes back: the memory goes by equation
  // text and run, not by kind or arguments.
  EXPECT_EQ(RandomValue(&a, 1, 0, 5, 99999, true), v1);
  EXPECT_NE(RandomValue(&b, 0, 0, 5, 99999, true), v1);
  // A seed reseeds at every evaluation: fresh draws repeat.
  const double s1 = RandomValue(nullptr, 0, 0, 1, 7, false);
  // The null equation goes with remember = false, so the equality comes from reseeding with 7 and
  // not from the memory.
  const double s2 = RandomValue(nullptr, 0, 0, 1, 7, false);
  EXPECT_EQ(s1, s2);
  // Drops the values drawn for a and b so that they do not reach later tests.
  ClearRandomValueMemory();
  // The run number follows the upper-case text directly, with no separator: run 3 ends the key in
  // "5)3".
  EXPECT_EQ(RandomValueKey("x = Random(0,5)", 3), "X = RANDOM(0,5)3");
}

// The relative and absolute tolerances add up. For I1(10) the relative part rules, 2670.99 * 1e-7
// = 2.7e-4; for J0(1) it is 7.7e-9 and the absolute 1.1e-7 rules.
TEST(BesselFunctions, OrderZeroAndOne) {
  ErrorState = 0;
  // Independent values; the approximations are good to their published bounds.
  CheckCases({
      {"J0(1)", BesselJ0(1), 0.7651976866, 1e-8},
      {"J0(-2)", BesselJ0(-2), 0.2238907791, 1e-7},
      {"J0(5)", BesselJ0(5), -0.1775967713, 1e-8},
      {"Y0(0.5)", BesselY0(0.5), -0.4445187335, 1e-8},
      {"Y0(12)", BesselY0(12), -0.2252373126, 1e-8},
      {"J1(2.5)", BesselJ1(2.5), 0.4970941025, 1e-8},
      {"J1(12)", BesselJ1(12), -0.2234471045, 1e-7},
      {"Y1(0.5)", BesselY1(0.5), -1.4714723927, 1e-7},
      {"Y1(5)", BesselY1(5), 0.1478631434, 1e-7},
      {"I0(1)", BesselI0(1), 1.2660658778, 1e-7},
      {"I0(5)", BesselI0(5), 27.2398718236, 1e-7},
      {"I1(3)", BesselI1(3), 3.9533702174, 1e-8},
      {"I1(10)", BesselI1(10), 2670.9883037013, 1e-7},
      {"K0(1)", BesselK0(1), 0.4210244382, 1e-7},
      {"K0(10)", BesselK0(10), 1.778006232e-05, 1e-6},
      {"K1(0.5)", BesselK1(0.5), 1.6564411200, 1e-8},
      {"K1(3)", BesselK1(3), 0.0401564311, 1e-8},
  }, 1.1e-7);  // the absolute error bounds of the approximations
  // K0 decays like exp(-x), so at 20000 it underflows; that is an answer of 0, not a range error.
  EXPECT_EQ(BesselK0(20000), 0.0);
  EXPECT_EQ(ErrorState, 0);
}

TEST(BesselFunctions, RangeErrorsNameTheFunction) {
  // sub is the number by which BesselOrder01 selects the function; name and help are what the
  // error must report for it.
  struct Bad {
    int sub;
    double x;
    const char* name;
    int help;
  } cases[] = {{3, -4, "Bessel_J0", 94}, {7, -1, "Bessel_Y0", 98}, {7, 0, "Bessel_Y0", 98},
               {8, 0, "Bessel_Y1", 99},  {1, -4, "Bessel_I0", 92}, {5, 0, "Bessel_K0", 96}};
  for (const Bad& c : cases) {
    // Cleared for every row, or the error of the previous row would satisfy the check of this one.
    ErrorState = 0;
    // A refusal answers -1 here, whereas BesselRealOrder answers -999. J0 is refused at -4, though
    // the test above accepts BesselJ0(-2).
    EXPECT_EQ(BesselOrder01(c.sub, c.x), -1.0) << c.name;
    EXPECT_EQ(ErrorState, kMsgArgumentRange) << c.name;
    EXPECT_EQ(Placeholder[1], c.name);
    EXPECT_EQ(MessageHelpContext, c.help);
  }
  ErrorState = 0;
}

TEST(BesselFunctions, RealOrder) {
  ErrorState = 0;
  const double x = 3.0;
  const double s = std::sqrt(2 / (M_PI * x));
  CheckCases({
      {"J(0.5,3)", BesselRealOrder('J', 0.5, x), s * std::sin(x), 1e-12},
      {"Y(0.5,3)", BesselRealOrder('Y', 0.5, x), -s * std::cos(x), 1e-12},
      {"I(0.5,3)", BesselRealOrder('I', 0.5, x), s * std::sinh(x), 1e-12},
      {"K(0.5,3)", BesselRealOrder('K', 0.5, x), std::sqrt(M_PI / (2 * x)) * std::exp(-x), 1e-12},
      {"J(-0.5,3)", BesselRealOrder('J', -0.5, x), s * std::cos(x), 1e-10},
      {"J(1,1) continued fractions", BesselRealOrder('J', 1, 1), 0.440050585744934, 1e-13},
      {"Y(1,1)", BesselRealOrder('Y', 1, 1), -0.781212821300289, 1e-13},
      {"K(1,1)", BesselRealOrder('K', 1, 1), 0.601907230197235, 1e-13},
      {"J(2,3)", BesselRealOrder('J', 2, 3), 0.486091260585891, 1e-13},
      {"Y(2,3)", BesselRealOrder('Y', 2, 3), -0.160400393484924, 1e-13},
      {"I(2,3)", BesselRealOrder('I', 2, 3), 2.24521244092995, 1e-13},
      {"K(2,5)", BesselRealOrder('K', 2, 5), 0.00530894371222346, 1e-12},
      {"J(2.5,10)", BesselRealOrder('J', 2.5, 10), 0.196658483581818, 1e-12},
      {"Y(1.3,0.4)", BesselRealOrder('Y', 1.3, 0.4), -2.53927835589383, 1e-12},
      {"I(-1.5,2.5)", BesselRealOrder('I', -1.5, 2.5), 1.8152872165502, 1e-9},
      {"J(-1.3,4)", BesselRealOrder('J', -1.3, 4), 0.268869311811566, 1e-9},
      {"J(1,2) at XMIN", BesselRealOrder('J', 1, 2), 0.576724807756873, 1e-13},
  });
  // Compared bit for bit, not within a tolerance: at this argument order 0 must give the same
  // value as the order-zero function.
  EXPECT_EQ(BesselRealOrder('J', 0, 1.5), BesselJ0(1.5));
  EXPECT_EQ(ErrorState, 0);
  // Y is infinite at 0, so the call is refused with -999; the message receives the function name
  // and then "order, x" as one text.
  EXPECT_EQ(BesselRealOrder('Y', 0.5, 0), -999.0);
  EXPECT_EQ(ErrorState, kMsgBadFunctionArguments);
  EXPECT_EQ(Placeholder[1], "Bessel");
  EXPECT_EQ(Placeholder[2], "0.5, 0");
  ErrorState = 0;
}

// Real orders against 40-digit references at the double arguments: negative
// arguments of whole orders, arguments near the bottom of the range, x = 700
// and beyond, large orders, negative orders by reflection. Within 1E-14
// relative, or the rounding of a subnormal answer.
TEST(BesselFunctions, RealOrderToDoubleAccuracy) {
  // want is a long double so that the reference is not rounded to a double first, which matters
  // for the subnormal rows.
  struct Row {
    char which;
    double order, x;
    long double want;
  } rows[] = {
      {'J', 2, -1, 1.149034849319004804696468813351666053455e-1L},
      {'J', 0, -7.3, 2.882169476350143990357836720231257677578e-1L},
      {'I', 0, -7.3, 2.226587998730118662678185450691867198833e+2L},
      {'J', 0, -100, 1.998585030422312242422839095084899068063e-2L},
      {'K', 0.5, 10000000.0, 0L},
      {'K', 3, 1000000000000.0, 0L},
      {'K', 1000, 3000000.0, 0L},
      {'J', 3, -2.5, -2.166003910391135247666890035159637217168e-1L},
      {'I', 3, -2, -2.127399592398526552723543933759320372918e-1L},
      {'I', 2, -1.5, 3.378346183356807306736249150034441509299e-1L},
      {'J', -3, -4, 4.301714738756219403581834788533355563393e-1L},
      {'J', 2, 1e-160, 1.24999999999999997159161890046430632012e-321L},
      {'J', 0.3, 1e-160, 9.050461476895328705856186745539451043667e-49L},
      {'Y', 0.3, 1e-160, -1.172352323309314615051123925112861989632e+48L},
      {'I', 1, 1e-160, 4.999999999999999943183237800928612317425e-161L},
      {'K', 2, 1e-150, 1.999999999999999974818567071308144248946e+300L},
      {'J', -1.5, 1e-160, -7.978845608028653694798573259028389019085e+239L},
      {'Y', 1, 1e-300, -6.366197723675813271224217136211410513585e+299L},
      {'J', 2, 700, 6.372529105308853421765741245830416549287e-3L},
      {'Y', 2, 700, -2.947628149111824074403916321046389070658e-2L},
      {'J', 0.3, 700, 7.785371333616984963371269559962517502665e-3L},
      {'J', 10, 700, 8.377643454381674002971592800143592370314e-3L},
      {'Y', 100, 700, 1.423539348574256536637980149813057102708e-2L},
      {'J', -2.5, 700, 2.537518907203354452422616402893647994296e-2L},
      {'I', 2, 700, 1.525226203699776877207221390863693433801e+302L},
      {'K', 2, 700, 4.683128176818828212725843974895485542448e-306L},
      {'J', 1, 1500, -1.287620247319177033266587651543305202677e-2L},
      {'Y', 2.5, 1500, -2.230696466842837982353910988489076750701e-3L},
      {'J', 0.5, 1e12, -4.876979235916978097449458529342521020678e-7L},
      {'K', 0.5, 740, 1.929867401407003378718287243432174436732e-323L},
      {'J', 100, 1.9, 6.287471123381402272205257506342610726388e-161L},
      {'Y', 100, 50, -3.293800188202666614154150838031849562182e+18L},
      {'J', 99.5, 1000, 2.371209252329969131792710178543204957612e-2L},
      {'I', 400, 80, 5.520011830418948961276209927335059798877e-227L},
      {'K', 150, 20, 9.748913946848492604403821073086175430957e+109L},
      {'J', 1000, 1500, 2.292973350915239752797899204208131726982e-2L},
      {'I', 1000, 701, 3.591504658003131495725100948398799399267e+27L},
      {'J', 400, 1234.5, 1.287771384120351174922518501415291007355e-3L},
      {'Y', 150, 701, -1.276449693279591762297800590260108053658e-3L},
      {'J', 2000, 2300, 1.335765068499465760494542697483628630537e-3L},
      {'Y', 1.3, 0.4, -2.53927835589382678765779821940486743594L},
      {'K', -0.7, 1, 5.026012749793812293342478966717945474467e-1L},
      {'I', -1.5, 2.5, 1.815287216550195930989977111217689441704L},
      {'J', -0.3, 1.9, 1.333943272418082189869926126102548393844e-2L},
  };
  for (const Row& r : rows) {
    ErrorState = 0;
    // Cleared before the call because the flags are checked after it; a leftover from an earlier
    // row would be blamed on this one.
    std::feclearexcept(FE_ALL_EXCEPT);
    const double got = BesselRealOrder(r.which, r.order, r.x);
    // got widens to long double for the subtraction, so the difference is not itself rounded to a
    // double.
    const long double err = std::fabs(got - r.want);
    // For J(2, 1e-160) = 1.25e-321 the relative part is only about 1e-335, so the denorm_min term,
    // one subnormal step of 4.9e-324, is what allows for rounding. Where want is 0 it is the whole
    // tolerance.
    EXPECT_LE(err, 1e-14L * std::fabs(r.want) + std::numeric_limits<double>::denorm_min())
        << r.which << "(" << r.order << ", " << r.x << ") = " << got;
    EXPECT_EQ(ErrorState, 0) << r.which << "(" << r.order << ", " << r.x << ")";
    // A long double intermediate beyond the range leaves no overflow behind.
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO))
        << r.which << "(" << r.order << ", " << r.x << ")";
  }
  ErrorState = 0;
}

// Answers beyond the double's range are overflows; outside the domain (Y and K
// at x <= 0, J and I of orders that are not whole at x < 0, infinite at 0)
// the arguments are refused; far below the range the answer is 0.
TEST(BesselFunctions, RealOrderRangeAndDomain) {
  enum Outcome { kOverflow, kRefused, kZero };
  // Besides the domain errors, the rows include J of order 1e7 at x = 3, which is refused for its
  // order alone.
  struct Row {
    char which;
    double order, x;
    Outcome outcome;
  } rows[] = {
      {'Y', 2, 1e-160, kOverflow}, {'Y', 100, 1e-10, kOverflow}, {'K', 30, 1e-160, kOverflow},
      {'Y', -3, 1e-160, kOverflow}, {'I', 2, 1500, kOverflow},   {'I', -1.5, 800, kOverflow},
      {'Y', 2, -1, kRefused},      {'K', 2, 0, kRefused},        {'J', 2.5, -1, kRefused},
      {'I', 0.5, -3, kRefused},    {'J', -2.5, 0, kRefused},     {'Y', 0.5, 0, kRefused},
      {'J', 1e7, 3, kRefused},     {'J', 100, 1e-10, kZero},     {'I', 30, 1e-160, kZero},
      {'J', 2, 0, kZero},          {'I', -3, 0, kZero},          {'J', 0.5, 0, kZero},
      {'K', 2, 1e5, kZero},
  };
  for (const Row& r : rows) {
    ErrorState = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double got = BesselRealOrder(r.which, r.order, r.x);
    // Read straight after the call: the next line wipes the flags so that they cannot leak into
    // the following row.
    const bool overflow = std::fetestexcept(FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::string what =
        std::string(1, r.which) + "(" + std::to_string(r.order) + ", " + std::to_string(r.x) + ")";
    // The three outcomes are told apart by different signals: the overflow flag with an infinity,
    // ErrorState with -999, or a plain 0 with neither raised.
    switch (r.outcome) {
      case kOverflow:
        // Flag and infinity are both required. isinf accepts either sign, as Y(2, x) falls to
        // minus infinity near 0 while K(30, x) rises to plus infinity.
        EXPECT_TRUE(overflow && std::isinf(got)) << what << " = " << got;
        break;
      case kRefused:
        EXPECT_EQ(ErrorState, kMsgBadFunctionArguments) << what;
        EXPECT_EQ(got, -999.0) << what;
        break;
      case kZero:
        // An underflow, as in J(100, 1e-10), and a true zero, as in J(2, 0), are treated alike.
        EXPECT_EQ(got, 0.0) << what;
        EXPECT_EQ(ErrorState, 0) << what;
        EXPECT_FALSE(overflow) << what;
        break;
    }
  }
  ErrorState = 0;
}

// Both results exceed the 32-bit limit of 2147483647, so a conversion through int would spoil
// them. The halves are exact in a double, so rounding down gives 1e12 and rounding up gives -5e10.
TEST(FunctionFamilies, FloorCeilBeyond32Bits) {
  double r = 0;
  bool handled = false;
  EvalOneArgFunction(16, 1e12 + 0.5, 0, r, handled);
  EXPECT_EQ(r, 1e12);
  EvalOneArgFunction(26, -5e10 - 0.5, 0, r, handled);
  EXPECT_EQ(r, -5e10);
  // handled starts false and is shared by both calls, so this shows that it was set, not which
  // call set it.
  EXPECT_TRUE(handled);
}

TEST(FunctionFamilies, StringMembers) {
  ResetStringTable();  // strings differing only in case share an entry
  ErrorState = 0;
  // r carries either a number or the index of a string, depending on the function called;
  // StringOperandText turns an index back into its text. Each result is checked before the next
  // call reuses r.
  double r = 0;
  bool h = true;
  const double abc = InternString("  Abc  ");
  EvalOneArgFunction(24, abc, 0, r, h);
  EXPECT_EQ(StringOperandText(r), "Abc");
  // The interned text keeps its outer blanks: 2 + 3 + 2 = 7 characters.
  EvalOneArgFunction(13, abc, 0, r, h);
  EXPECT_EQ(r, 7);
  // Positions count from 1 and blanks count too: in "  Abc  " the text "c " begins at 5.
  EvalTwoArgFunction(2, InternString("c "), abc, r, h);
  EXPECT_EQ(r, 5);
  EvalTwoArgFunction(1, InternString("x"), InternString("yz"), r, h);
  EXPECT_EQ(StringOperandText(r), "xyz");
  // Takes 3 characters starting at the second, counted from 1.
  EvalThreeArgFunction(1, InternString("hello"), 2, 3, nullptr, 0, r, h);
  EXPECT_EQ(StringOperandText(r), "ell");
  // Blanks around the number and an exponent are accepted: 2.5E3 becomes 2500.
  EvalOneArgFunction(6, InternString(" 2.5E3 "), 0, r, h);
  EXPECT_EQ(r, 2500);
  EvalTwoArgFunction(8, 31, InternString("A4"), r, h);
  EXPECT_EQ(StringOperandText(r), "31");
  EvalTwoArgFunction(8, 2.5, InternString("F3"), r, h);
  EXPECT_EQ(StringOperandText(r), "2.500");
  // A missing file is an ordinary answer for functions 31, 32 and 33: a text, -1 and 0 in turn.
  // The check below confirms that no error is set.
  EvalOneArgFunction(31, InternString("/no/such/file"), 0, r, h);
  EXPECT_EQ(StringOperandText(r), "File not found");
  EvalOneArgFunction(32, InternString("/no/such/file"), 0, r, h);
  EXPECT_EQ(r, -1);
  EvalOneArgFunction(33, InternString("/no/such/file"), 0, r, h);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ErrorState, 0);
  // 300 is outside the range of character codes. A failing call must return FuncEnd::AtOnce as
  // well as set ErrorState.
  EXPECT_EQ(EvalOneArgFunction(25, 300, 0, r, h), FuncEnd::AtOnce);
  EXPECT_EQ(ErrorState, kMsgChrRange);
  // Cleared between the two failures so that the second code is known to come from the second
  // call.
  ErrorState = 0;
  EXPECT_EQ(EvalOneArgFunction(6, InternString("abc"), 0, r, h), FuncEnd::AtOnce);
  EXPECT_EQ(ErrorState, kMsgStringValConvert);
  ErrorState = 0;
}

}  // namespace
}  // namespace zor
