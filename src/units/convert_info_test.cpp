#include "units/convert_info.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/engine.h"
#include "core/errors.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class ConvertInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
    ConvertInfoModel::RememberedGroup() = 0;
  }
  void TearDown() override {
    ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
    ConvertInfoModel::RememberedGroup() = 0;
    ClearError();
  }
  // The number between "= " and the next blank of a conversion line.
  static double Factor(const std::string& line) {
    const size_t eq = line.find("= ");
    return std::strtod(line.c_str() + eq + 2, nullptr);
  }
};

TEST_F(ConvertInfoTest, WithoutUnitsTheDialogDoesNotOpen) {
  FreeUnitList();
  ConvertInfoModel m;
  EXPECT_FALSE(m.Activate());
}

TEST_F(ConvertInfoTest, AreaListsDerivedUnitsAndConvertsBothWays) {
  ConvertInfoModel m;
  ASSERT_TRUE(m.Activate());
  EXPECT_TRUE(std::is_sorted(m.Groups().begin(), m.Groups().end()));
  EXPECT_EQ(m.ConversionLine(), "Select 2 items from the list on the right to obtain conversion factor");
  const int area = m.GroupIndexOf("Area ");
  ASSERT_GE(area, 0);
  m.ClickGroup(area);
  EXPECT_EQ(m.DimensionText(), "(L^2)");
  // The area units of the file, then every length unit with "^2".
  int lengthUnits = 0, areaUnits = 0;
  for (const UnitDefRec& u : UnitList()) {
    lengthUnits += u.Group == "Length ";
    areaUnits += u.Group == "Area ";
  }
  ASSERT_EQ(static_cast<int>(m.Units().size()), areaUnits + lengthUnits);
  EXPECT_EQ(m.Units()[static_cast<size_t>(areaUnits)].text, "m^2");
  for (size_t i = static_cast<size_t>(areaUnits); i < m.Units().size(); ++i)
    EXPECT_EQ(m.Units()[i].text.substr(m.Units()[i].text.size() - 2), "^2");

  const int m2 = m.UnitIndexOf("m^2"), ft2 = m.UnitIndexOf("ft^2"), cm2 = m.UnitIndexOf("cm^2");
  m.ClickUnit(m2, false);
  EXPECT_TRUE(m.CopyEnabled());
  EXPECT_EQ(m.CopyText(), "m^2");
  m.ClickUnit(ft2, true);
  EXPECT_FALSE(m.CopyEnabled());
  EXPECT_EQ(m.ConversionLine().substr(0, 6), "1 m^2 ");
  EXPECT_NEAR(Factor(m.ConversionLine()), 10.7639, 1e-4);
  EXPECT_EQ(m.InverseLine().substr(0, 7), "1 ft^2 ");
  EXPECT_NEAR(Factor(m.InverseLine()), 0.0929, 1e-4);

  // A third click deselects the oldest of the two.
  m.ClickUnit(cm2, true);
  EXPECT_FALSE(m.Selected()[static_cast<size_t>(m2)]);
  EXPECT_TRUE(m.Selected()[static_cast<size_t>(ft2)]);
  EXPECT_TRUE(m.Selected()[static_cast<size_t>(cm2)]);
  // A is the first of the two in list order: cm^2 comes before ft^2.
  EXPECT_EQ(m.ConversionLine().substr(0, 7), "1 cm^2 ");
  EXPECT_NEAR(Factor(m.InverseLine()), 929.0304, 1e-3);

  // Reopening shows the last group without its derived units; clicking the
  // chosen group changes nothing.
  ConvertInfoModel again;
  ASSERT_TRUE(again.Activate());
  EXPECT_EQ(again.Dimension(), "Area ");
  EXPECT_EQ(static_cast<int>(again.Units().size()), areaUnits);
  again.ClickGroup(again.GroupIndex());
  EXPECT_EQ(static_cast<int>(again.Units().size()), areaUnits);
}

TEST_F(ConvertInfoTest, CostListsItsSecondUnitFirst) {
  ConvertInfoModel m;
  ASSERT_TRUE(m.Activate());
  m.ClickGroup(m.GroupIndexOf("Cost "));
  ASSERT_GE(m.Units().size(), 2u);
  EXPECT_EQ(m.Units()[1].text, "$");
  EXPECT_EQ(m.Units()[0].text, "dollar");
}

}  // namespace
}  // namespace zor
