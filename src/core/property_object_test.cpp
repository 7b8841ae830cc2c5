/*
 * Pins down what the base PropertyObject answers for operations a substance class does not supply:
 * the returned value, ErrorState and placeholder 1. The first test goes through Call on a subclass
 * with a single override, the second calls methods directly while checking and with an error
 * already pending, and the third covers the defaults that succeed plus two operation codes that
 * Call answers with failure. ErrorState and the placeholders are shared globals, so the fixture
 * resets them before each test.
 */
#include "core/property_object.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zor {
namespace {

// A substance class that supplies only Enthalpy.
class EnthalpyOnly : public PropertyObject {
 public:
  // Doubling the first item gives a result no default would produce: 300.0 in must come back as
  // 600.0.
  double Enthalpy(const PropInfoItems& p) override { return p[0] * 2.0; }
};

class PropertyObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    SetPlaceholder(1, "");
  }
  void TearDown() override { ClearError(); }
};

TEST_F(PropertyObjectTest, OperationsNotSuppliedReportByPattern) {
  struct Case {
    PropertyOp op;
    int message;
    const char* placeholder;  // nullptr: %%1 is not written
  };
  const Case cases[] = {
      {PropertyOp::MolarMass, 119, nullptr},
      {PropertyOp::Tcrit, 215, "Critical temperature"},
      {PropertyOp::diPoleF, 215, "Dipole"},
      {PropertyOp::Temperature, 215, "Temperature"},
      {PropertyOp::Volume, 215, "Volume"},
      {PropertyOp::SurfaceTension, 215, "Surface tension"},
      {PropertyOp::WetBulb, 118, "Wetbulb"},
      {PropertyOp::DewPoint, 118, "DewPoint"},
      {PropertyOp::AbsHum, 118, "AbsSum"},
      {PropertyOp::RelHum, 118, "RelHum"},
      {PropertyOp::T_sat, 118, "T_sat"},
      {PropertyOp::P_sat, 118, "P_sat"},
      {PropertyOp::aCentricFactor, 215, "AcentricFactor"},
      {PropertyOp::LJ_sigma, 215, "Lennard Jones potentials"},
      {PropertyOp::FreezingPt, 215, "FreezingPt"},
      {PropertyOp::Emissivity, 215, "Emissivity"},
      {PropertyOp::IsentropicExponent, 215, "IsentropicExponent"},
  };
  EnthalpyOnly obj;
  const PropInfoItems in{300.0, 100.0, 0.0};
  for (const Case& c : cases) {
    // All rows share the same expectations, so the trace adds the operation's number to a failure
    // message.
    SCOPED_TRACE(static_cast<int>(c.op));
    ClearError();
    // A marker text: a row with a null placeholder passes only if the call left it untouched, and
    // the other rows must overwrite it.
    SetPlaceholder(1, "old");
    EXPECT_EQ(obj.Call(c.op, in), kPropertyFailed);
    EXPECT_EQ(ErrorState, c.message);
    EXPECT_EQ(Placeholder[1], c.placeholder ? c.placeholder : "old");
  }
  ClearError();
  EXPECT_DOUBLE_EQ(obj.Call(PropertyOp::Enthalpy, in), 600.0);
  EXPECT_EQ(ErrorState, 0);
  // LoadMessage puts the current placeholder 1 into the text, so the name has to be set before the
  // message is loaded.
  SetPlaceholder(1, "T_sat");
  EXPECT_EQ(LoadMessage(kMsgNotApplicable), "T_sat is not applicable for this substance.");
}

TEST_F(PropertyObjectTest, CheckingAndPendingErrors) {
  PropertyObject obj;
  const PropInfoItems in{1.0, 1.0, 1.0};
  // Checking: B writes the name but sets no error; C writes nothing.
  obj.Checking = true;
  EXPECT_EQ(obj.Enthalpy(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(Placeholder[1], "Enthalpy");
  EXPECT_EQ(obj.FreezingPt(in), kPropertyFailed);
  // Still the name left by the Enthalpy call above, which shows that FreezingPt wrote none of its
  // own.
  EXPECT_EQ(Placeholder[1], "Enthalpy");
  EXPECT_EQ(obj.MolarMass(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, 0);
  // D always reports, even while checking.
  EXPECT_EQ(obj.WetBulb(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgNotApplicable);
  EXPECT_EQ(Placeholder[1], "Wetbulb");

  // A pending error wins over A, B and C; D replaces it.
  obj.Checking = false;
  ErrorState = kMsgFunctionArgCount;
  // Stands for the text of the earlier error; it must survive together with the code, or the
  // message shown later would name the wrong thing.
  SetPlaceholder(1, "x");
  EXPECT_EQ(obj.FreezingPt(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgFunctionArgCount);
  EXPECT_EQ(Placeholder[1], "x");
  EXPECT_EQ(obj.Pressure(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgFunctionArgCount);
  EXPECT_EQ(obj.MolarMass(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgFunctionArgCount);
  EXPECT_EQ(obj.DewPoint(in), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgNotApplicable);
}

TEST_F(PropertyObjectTest, DefaultsThatSucceed) {
  PropertyObject obj;
  EXPECT_EQ(obj.SubstanceNo, 0);
  EXPECT_EQ(obj.ExternalStrNo, 0);
  EXPECT_EQ(obj.NextObject, nullptr);
  const PropInfoItems in{};
  EXPECT_EQ(obj.isIdealGas(in), 1.0);
  EXPECT_EQ(obj.Phase(in), 0.0);
  EXPECT_EQ(obj.Compressibility(in), 1.0);
  InfoArray info;
  // Filled with a nonzero value first, so that the zeros found afterwards can only come from
  // Plots.
  info.fill(5.0);
  obj.Plots(in, info);
  for (double v : info) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(obj.Call(PropertyOp::Done, in), kPropertyFailed);
  EXPECT_EQ(obj.Call(static_cast<PropertyOp>(50), in), kPropertyFailed);
}

}  // namespace
}  // namespace zor
