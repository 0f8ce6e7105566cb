// Millimetre and point conversions through the host's measurement system.
// The service lives on the session's utilities boss, so these tests start
// the host (without the plug-in); without a running host there is no
// service and the conversions give 0.
#include <gtest/gtest.h>

#include "IMeasurementSystem.h"
#include "ISession.h"
#include "TGeneric.h"
#include "TestSupport.h"

namespace {

// Starts a host for each test and ends it afterwards, so no session is left over for tests that
// need to run without one.
class Units : public ::testing::Test {
protected:
    // Must stand before fHost: members are built in this order and destroyed in reverse, so the
    // folder exists when the host gets its path and goes only after the host has ended.
    TempDir fCache;
    ScopedHost fHost{fCache.Path(), 0x100, false};
    // A failed assertion in SetUp keeps the test body from running, so a host that did not start
    // is reported once with its own error and not as wrong numbers.
    void SetUp() override { ASSERT_TRUE(fHost.Started()) << fHost.Error(); }
};

TEST(UnitsWithoutHost, ConversionsGiveZero) {
    // The zeros below mean something only while no session exists, so the test stops if one is
    // there.
    ASSERT_EQ(GetExecutionContextSession(), nullptr);
    EXPECT_EQ(TGeneric::ConvertMMToPoint(25.4), 0.0);
    EXPECT_EQ(TGeneric::ConvertPointToMM(72.0), 0.0);
    EXPECT_EQ(TGeneric::ConvertMMToPoint(1, WideString("25.4")), 0.0);
}

TEST_F(Units, MeasurementSystemHasTheMillimetreUnit) {
    InterfacePtr<IMeasurementSystem> system(UtilsBoss::QueryUtils<IMeasurementSystem>());
    ASSERT_TRUE(system);
    EXPECT_GE(system->GetNoOfUnits(), 1);
    const int32 at = system->Location(kMillimetersBoss);
    // Location answers -1 for a unit it does not know; the test ends then, since the index is used
    // for the query below.
    ASSERT_GE(at, 0);
    InterfacePtr<IUnitOfMeasure> unit(system->QueryUnitOfMeasure(at));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetUnitClass(), kMillimetersBoss);
    EXPECT_EQ(system->Location(ClassID(0x1206)), -1);
    // -1 and the number of units are the nearest indexes outside the valid range, which ends at
    // one less than that number.
    EXPECT_EQ(system->QueryUnitOfMeasure(-1), nullptr);
    EXPECT_EQ(system->QueryUnitOfMeasure(system->GetNoOfUnits()), nullptr);
}

TEST_F(Units, MillimetresToPointsTable) {
    // The expected points are written in the order multiply, then divide, because the comparison
    // below is exact: 210.0 * (72.0 / 25.4) could differ in its last bit. The written form has up
    // to 15 significant digits, so 210 mm reads 595.275590551181.
    const struct {
        PMReal mm;
        PMReal points;
        const char* written;  // as the export side writes numbers
    } cases[] = {
        {0.0, 0.0, "0"},
        {25.4, 25.4 * 72.0 / 25.4, "72"},
        {-25.4, -25.4 * 72.0 / 25.4, "-72"},
        {210.0, 210.0 * 72.0 / 25.4, "595.275590551181"},
        {297.0, 297.0 * 72.0 / 25.4, "841.889763779528"},
        {3.0, 3.0 * 72.0 / 25.4, "8.50393700787402"},
        {1.0, 72.0 / 25.4, "2.83464566929134"},
    };
    for (const auto& c : cases) {
        const PMReal points = TGeneric::ConvertMMToPoint(c.mm);
        EXPECT_EQ(points, c.points) << c.mm;  // exact: nothing is rounded
        EXPECT_EQ(PMString::AsNumber(points).GetUTF8String(), c.written) << c.mm;
    }
}

TEST_F(Units, PointsToMillimetresTable) {
    const struct {
        PMReal points;
        PMReal mm;
        const char* written;
    } cases[] = {
        {72.0, 72.0 * 25.4 / 72.0, "25.4"},      {0.0, 0.0, "0"},
        {1.0, 25.4 / 72.0, "0.352777777777778"}, {595.0, 595.0 * 25.4 / 72.0, "209.902777777778"},
        {-36.0, -36.0 * 25.4 / 72.0, "-12.7"},
    };
    for (const auto& c : cases) {
        const PMReal mm = TGeneric::ConvertPointToMM(c.points);
        EXPECT_EQ(mm, c.mm) << c.points;
        EXPECT_EQ(PMString::AsNumber(mm).GetUTF8String(), c.written) << c.points;
    }
}

TEST_F(Units, RoundTripKeepsTheValue) {
    // Compared with EXPECT_DOUBLE_EQ, which allows a few units in the last place: each of the two
    // conversions may round.
    const PMReal values[] = {0.0, 0.1, 1.0, 2.5, 10.0, 12.7, 99.99, 210.0, 297.0, 1000.0, 5486.4, -3.3, 1e-6};
    for (PMReal v : values) {
        EXPECT_DOUBLE_EQ(TGeneric::ConvertPointToMM(TGeneric::ConvertMMToPoint(v)), v) << v;
        EXPECT_DOUBLE_EQ(TGeneric::ConvertMMToPoint(TGeneric::ConvertPointToMM(v)), v) << v;
        // What the export side writes reads back to the same length.
        PMString written = PMString::AsNumber(TGeneric::ConvertPointToMM(TGeneric::ConvertMMToPoint(v)));
        EXPECT_DOUBLE_EQ(TGeneric::ToPMReal(WideString(written)), v) << v;
    }
}

TEST_F(Units, TextLengthsFollowUseMM) {
    // With 0 the number is taken as points and comes back unchanged; otherwise it is millimetres,
    // so 12.7 with -1 gives 36.
    const struct {
        int16 useMM;
        const char* text;
        PMReal expected;
    } cases[] = {
        {0, "25.4", 25.4},  {1, "25.4", 72.0}, {2, "25.4", 72.0},  // any non-zero value means millimetres
        {-1, "12.7", 36.0}, {1, "", 0.0},      {1, "abc", 0.0},   {0, "595.275590551181", 595.275590551181},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TGeneric::ConvertMMToPoint(c.useMM, WideString(c.text)), c.expected)
            << c.useMM << " " << c.text;
}

}  // namespace
