/*
 * Checks the steps that turn a stored specification value into text in another unit, from single
 * strings up to whole tables. The scanners cut a value into numbers and the texts between them,
 * and formatConvertedValue applies factors and offsets given by hand. convertSpecTableUnits then
 * does the same with the conversions of the sample data base; it changes the entries of a table in
 * place, so within a test the order of the conversions matters. The last test looks at the units a
 * table offers for conversion.
 */
#include <gtest/gtest.h>

#include "pages/UnitConversion.h"
#include "tests/pages/SpecFixture.h"

namespace {

using namespace kez;
using namespace kez::test;

TEST(UnitConversionTest, ValueTextsForDisplay)
{
    // A lone dash stands for no value, and blanks and tabs at the end go. Brackets go only as a
    // pair, so a single "<" stays. A line break becomes one blank whether it is written \r\n, \r
    // or \n.
    const std::pair<const char*, const char*> cases[] = {
        {"-", ""},
        {"30  \t", "30"},
        {"<25>", "25"},
        {"<", "<"},
        {"12\r\n13\r14\n15", "12 13 14 15"},
        {"<a\r\nb>", "a b"},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(formatSpecValue(text), expected) << text;

    // The point goes together with the last zero behind it. The function does not look whether
    // there is a point at all, so a caller has to pass a number written with decimals: "100" loses
    // its zeros too and becomes "1".
    const std::pair<const char*, const char*> trims[] = {
        {"22.1200", "22.12"}, {"40.0000", "40"}, {"0.0000", "0"}, {"100", "1"}};
    for (auto [text, expected] : trims)
        EXPECT_EQ(trimTrailingZeros(text), expected) << text;
}

TEST(UnitConversionTest, NumbersAndTextBetweenThem)
{
    // The scan starts at from, and to is where the position must stand afterwards. The second list
    // uses number for the text that was read.
    struct Scan {
        const char* text;
        size_t from;
        const char* number;
        size_t to;
    };
    // A minus counts as a sign only where the scan starts, so "12.5-13.5" stops at 4 when read
    // from 0 and gives "-13.5" when read from 4. A comma between thousands is passed over but not
    // returned: "1,250" yields four digits and moves five characters. A point without a digit
    // behind it is left unread.
    const Scan numbers[] = {
        {"12.5-13.5", 0, "12.5", 4},
        {"-40", 0, "-40", 3},
        {"1,250 N", 0, "1250", 5},
        {"5. ", 0, "5", 1},
        {"1.2.3", 0, "1.2", 3},
        {"--5", 0, "-", 1},
        {"x", 0, "", 0},
        {"12.5-13.5", 4, "-13.5", 9},
    };
    for (const auto& c : numbers) {
        size_t position = c.from;
        EXPECT_EQ(scanSpecNumber(c.text, position), c.number) << c.text;
        EXPECT_EQ(position, c.to) << c.text;
    }
    // A minus right behind a digit is a dash and belongs to the text, as in "12-13" read from 2.
    // At the start or behind a blank it is the sign of the next number, so the text ends before
    // it. A point without a digit in front of it is text as well.
    const Scan texts[] = {
        {"-40", 0, "", 0},
        {"approx -5", 0, "approx ", 7},
        {"approx. 5", 0, "approx. ", 8},
        {"12-13", 2, "-", 3},
        {" .5", 0, " .", 2},
    };
    for (const auto& c : texts) {
        size_t position = c.from;
        EXPECT_EQ(scanSpecText(c.text, "0123456789", position), c.number) << c.text;
        EXPECT_EQ(position, c.to) << c.text;
    }
}

TEST(UnitConversionTest, ConvertingOneValue)
{
    struct Case {
        const char* raw;
        // Up to three pairs of factor and offset, one for each part of a value around "at". Places
        // not given are zero.
        float pairs[6];
        const char* expected;  // null: the value cannot be converted
    };
    // With 1.8 and 32, 100 becomes 100 * 1.8 + 32 = 212. Parts beyond the third go on with the
    // third pair, so 3 and 4 become 15 and 20 at a factor of 5. A range turned negative is written
    // with one dash, -5-7. An "at" in the text keeps its own blank and gets another, while "@" is
    // written out with one on each side. 600000000 would fit 32 bits and is refused all the same,
    // so the range allowed is narrower.
    const Case cases[] = {
        {"-40", {1.8f, 32}, "-40"},
        {"100", {1.8f, 32}, "212"},
        {"12.5-13.5", {2, 0}, "25-27"},
        {"5-7", {-1, 0}, "-5-7"},
        {"approx -5", {2, 0}, "approx -10"},
        {"50 at 20", {2, 0, 3, 0}, "100  at 60"},
        {"50@20", {2, 0, 3, 0}, "100 at 60"},
        {"50 at 20", {1, 0, 3, 0}, "50  at 60"},
        {"1 at 2 at 3 at 4", {2, 0, 3, 0, 5, 0}, "2  at  6  at 15 at 20"},
        {"- 6", {2, 0}, "- 12"},
        // A decimal comma, a comma that groups no thousands, a number out of range: the value
        // is not one to convert.
        {"1,250", {2, 0}, "2500"},
        {"12,5", {2, 0}, nullptr},
        {"1,25", {2, 0}, nullptr},
        {"2.5,5", {2, 0}, nullptr},
        {"99999999999", {2, 0}, nullptr},
        {"600000000", {2, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        ConversionRow conversion;
        std::copy(std::begin(c.pairs), std::end(c.pairs), conversion.numbers);
        auto text = formatConvertedValue(c.raw, true, conversion, nullptr);
        if (c.expected) {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.expected);
        } else {
            // The text is read for the message only when the expectation fails, and then it holds
            // a value.
            EXPECT_FALSE(text.has_value()) << *text;
        }
    }
    ConversionRow doubling;
    doubling.numbers[0] = 2;
    // With false as the second argument no number is changed, so the factor of 2 has no effect.
    // The "@" is still written out as "at".
    EXPECT_EQ(formatConvertedValue("1/2", false, doubling, nullptr), "1/2");
    EXPECT_EQ(formatConvertedValue("5@6", false, doubling, nullptr), "5 at 6");
}

TEST(UnitConversionTest, ValuesConvertedByTheSampleTable)
{
    SampleDb sample;
    struct Case {
        const char* value;
        std::int32_t unit, target;
        const char* expected;
        // Checked apart from the text, because the two can differ: "1/2 in." keeps its text while
        // its current unit becomes the target.
        std::int32_t expectedUnit;
    };
    const Case cases[] = {
        {"30", NewtonMeters, FootPounds, "22.1269 ft. lbs.", FootPounds},
        {"30", NewtonMeters, NewtonMeters, "30 N.m", NewtonMeters},
        {"22", FootPounds, NewtonMeters, "29.828 N.m", NewtonMeters},
        {"12.5-13.5", Millimeters, Inches, "0.4921-0.5315 in.", Inches},
        {"1,250", NewtonMeters, FootPounds, "921.9525 ft. lbs.", FootPounds},
        {"4.0", Liters, Quarts, "4.2268 qts.", Quarts},
        // A pressure at an engine speed keeps its speed, the unit's two parts around "at".
        {"290 at 2000", KilopascalsAtRpm, PsiAtRpm, "42.061  psi at 2000 rpm", PsiAtRpm},
        {"290 at 2000", KilopascalsAtRpm, KilopascalsAtRpm, "290 kPa at 2000 rpm",
         KilopascalsAtRpm},
        // A pressure alone has no conversion into one at a speed.
        {"290 at 2000", KilopascalsAtRpm, PoundsPerSquareInch, "290 kPa at 2000 rpm",
         KilopascalsAtRpm},
        // No conversion from the unit to the target: the value stays as it was.
        {"30", NewtonMeters, Inches, "30 N.m", NewtonMeters},
        {"firm", 0, Inches, "firm", 0},
        // Not convertible (a fraction): the text stays in its own unit.
        {"1/2", Inches, Millimeters, "1/2 in.", Millimeters},
        // Values that do not read as numbers keep their text and their unit.
        {"12,5", Millimeters, Inches, "12,5 mm", Millimeters},
        {"6,8", Liters, Quarts, "6,8 L", Liters},
        {"99999999999", Millimeters, Inches, "99999999999 mm", Millimeters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new table for each case, since the conversion changes the entry in place. Its one
        // value is the entry at row 1, column 1.
        auto data = sample.table({{c.value, c.unit}});
        convertSpecTableUnits(*data, c.target);
        const SpecificationEntry& entry = *data->findEntry(1, 1);
        EXPECT_EQ(entry.value, c.expected);
        EXPECT_EQ(entry.currentUnitId, c.expectedUnit);
    }
}

// Every value of the sample's tables that has a unit converts into another unit of its type, so
// that a shop can see each table in one system of units.
TEST(UnitConversionTest, EveryValueWithAUnitInTheSampleTablesConverts)
{
    SampleDb sample;
    const std::vector<std::pair<std::int32_t, std::vector<std::string>>> tables = {
        {1068, {"Engine*", "Specifications", "L6 Engine Mechanical"}},
        {1075, {"Engine*", "Specifications", "L4 Engine Mechanical"}},
        {1075, {"Engine*", "Specifications", "Cooling System"}},
        {1075, {"Brakes", "Specifications", "Disc Brake Specifications"}},
    };
    for (const auto& [car, path] : tables) {
        SCOPED_TRACE(path.back());
        auto node = sample.node(car, path);
        ASSERT_NE(node, nullptr);
        std::shared_ptr<SpecificationData> data = node->getSpecTable();
        for (std::int32_t row = 1; row <= data->rowCount(); ++row)
            for (std::int32_t column = 1; column <= data->columnRecordCount(); ++column) {
                const SpecificationEntry* entry = data->findEntry(row, column);
                // Places without a cell give null, and an entry without a unit has nothing to
                // convert.
                if (!entry || entry->unitId <= 0)
                    continue;
                SCOPED_TRACE(entry->storedValue);
                const UnitRow* unit = sample.db->specTables().findUnit(entry->unitId);
                ASSERT_NE(unit, nullptr);
                std::vector<std::int32_t> targets;
                // The unit row's extra field is what is passed as the unit type here, so only
                // units of the same type come back.
                specTargetUnits(*data, unit->extra, targets);
                bool converted = false;
                for (std::int32_t target : targets) {
                    if (target == entry->unitId)
                        continue;
                    convertSpecTableUnits(*data, target);
                    // entry points into the table, so it shows the result of the conversion just
                    // made. One target that works is enough.
                    converted = converted || entry->currentUnitId == target;
                }
                EXPECT_TRUE(converted);
                // A conversion touches the whole table and not only this entry, so the table is
                // set back to this entry's unit before the next one is looked at.
                convertSpecTableUnits(*data, entry->unitId);
            }
    }
}

TEST(UnitConversionTest, ConversionsStartFromTheStoredValue)
{
    SampleDb sample;
    auto data = sample.table({{"30", NewtonMeters}, {"2.5", Millimeters}});
    convertSpecTableUnits(*data, FootPounds);
    convertSpecTableUnits(*data, Inches);
    EXPECT_EQ(data->findEntry(1, 1)->value, "22.1269 ft. lbs.");
    EXPECT_EQ(data->findEntry(2, 1)->value, "0.0984 in.");
    // Going back from the shown text would lose digits: 0.0984 times 25.4 is 2.4994. That 2.5 mm
    // returns shows that the stored value was read. The conversion to inches in between left the
    // torque alone, as inches are no unit for it.
    convertSpecTableUnits(*data, NewtonMeters);
    convertSpecTableUnits(*data, Millimeters);
    EXPECT_EQ(data->findEntry(1, 1)->value, "30 N.m");
    EXPECT_EQ(data->findEntry(2, 1)->value, "2.5 mm");
    EXPECT_EQ(data->findEntry(1, 1)->currentUnitId, NewtonMeters);
}

TEST(UnitConversionTest, UnitsOfferedForTheEngineTable)
{
    SampleDb sample;
    auto node = sample.node(1075, {"Engine*", "Specifications", "L4 Engine Mechanical"});
    ASSERT_NE(node, nullptr);
    auto data = node->getSpecTable();
    std::vector<std::int32_t> types;
    specUnitTypes(*data, types);
    // The types come in the order in which the rows first use them, each once: the table has two
    // pressures, and Pressure is listed a single time.
    EXPECT_EQ(types, (std::vector<std::int32_t>{Torque, Pressure, Capacity, Length}));

    const struct {
        std::int32_t type;
        std::vector<std::int32_t> units;
    } offers[] = {
        {Torque, {FootPounds, NewtonMeters}},
        {Pressure, {Kilopascals, PoundsPerSquareInch}},
        {Capacity, {Liters, Quarts}},
        {Length, {Inches, Millimeters}},
    };
    for (const auto& offer : offers) {
        std::vector<std::int32_t> units;
        specTargetUnits(*data, offer.type, units);
        // The order pays no regard to case: "ft. lbs." comes before "N.m", although by character
        // codes the capital N would be first.
        sortUnitsByAbbreviation(*data, offer.type, units);
        EXPECT_EQ(units, offer.units) << offer.type;
    }

    // Values without a unit, or that cannot be converted, offer nothing.
    std::vector<std::int32_t> none;
    // The temporary table lives until the end of this statement, which is as long as the call
    // needs it.
    specTargetUnits(*sample.table({{"firm", 0}, {"1/2", Inches}}), Length, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
