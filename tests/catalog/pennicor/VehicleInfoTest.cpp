// The supplier vehicle record: packed ids, the levels a setter clears, trimmed texts.

#include <gtest/gtest.h>

#include <climits>

#include "catalog/pennicor/VehicleInfo.h"

namespace {

TEST(VehicleInfo, PacksItsIdsWrappingAt32Bits)
{
    // The packed value is year * 1000 + (make % 100) * 100 + (model % 10) * 10 + engine % 10 -
    // 1930000: 2005, 117, 123, 4 gives 2005000 + 1700 + 30 + 4 - 1930000 = 76734. Remainders keep
    // their sign, so -5, -1, -12 take away 500, 10 and 2. A year or model of 0 makes the whole id
    // 0; an engine of 0 does not.
    const struct {
        std::int32_t year, make, model, engine, packed;
    } cases[] = {
        {2005, 117, 123, 4, 76734},
        {2005, 117, 123, 0, 76730},
        {1999, 5, 1, 12, 69512},
        {2005, 117, 0, 4, 0},
        {0, 117, 123, 4, 0},
        {1999, -5, -1, -12, 68488},
        {INT_MAX, 99, 9, 9, static_cast<std::int32_t>(0x7FFFFFFFu * 1000u + 9999u - 1930000u)},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN,
         static_cast<std::int32_t>(0x80000000u * 1000u - 4800u - 80u - 8u - 1930000u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.make) + "/" +
                     std::to_string(c.model) + "/" + std::to_string(c.engine));
        CVehicleInfo v;
        // Top level first: setMake() clears the model and engine, so a lower level set earlier
        // would be lost.
        v.setYear(c.year, u"y");
        v.setMake(c.make, u"m");
        v.setModel(c.model, u"o");
        v.setEngine(c.engine, u"e");
        EXPECT_EQ(v.vehicleId(), c.packed);
    }
}

TEST(VehicleInfo, SettersTrimAndClearTheLevelsBelow)
{
    CVehicleInfo v;
    v.setAaiaCode(12345);
    v.setCarId(1068);
    v.setYear(1995, u"1995");
    v.setMake(7, u"\t Jeep  ");
    v.setModel(123, u"Cherokee\r\n");
    v.setEngine(4, u"4.0L");
    EXPECT_EQ(v.text(), u"1995 Jeep Cherokee 4.0L");
    EXPECT_TRUE(v.hasEngine());

    CVehicleInfo copy = v;
    copy.setMake(8, u"Eagle");
    // The two blanks at the end are the separators before the now empty model and engine texts.
    EXPECT_EQ(copy.text(), u"1995 Eagle  ");
    EXPECT_EQ(copy.modelId(), 0);
    EXPECT_EQ(copy.engineId(), 0);
    EXPECT_FALSE(copy.hasEngine());
    EXPECT_EQ(copy.yearId(), 1995);
    EXPECT_EQ(copy.aaiaCode(), 12345);
    EXPECT_EQ(copy.carId(), 1068);

    copy.swap(v);
    EXPECT_EQ(copy.text(), u"1995 Jeep Cherokee 4.0L");
    EXPECT_EQ(v.makeText(), u"Eagle");
}

}  // namespace
