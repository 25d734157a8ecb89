/*
 * Checks how an estimate's general information is read, written, filled from settings and edited.
 * Sample values pass through a tagged-value writer into bytes, and the reader under test turns
 * those bytes into an EstimateInfo whose getters and rewritten bytes are compared. Some tests
 * alter the tail of a record by byte position, so they depend on the online vehicle id and the end
 * marker closing it at 16 bytes each. The setter tests follow the modified flag, clearing it
 * between steps because it stays set once raised.
 */
#include <gtest/gtest.h>

#include "data/KezException.h"
#include "estimates/EstimateInfo.h"
#include "tests/estimates/EstimateFixture.h"
#include "tests/estimates/EstimateLineSamples.h"

namespace {

using namespace kez;
using kez::sample::SampleEstimateInfo;

std::string infoRecord(const SampleEstimateInfo& info)
{
    sample::TaggedValueWriter out;
    sample::writeEstimateInfo(out, info);
    return out.bytes();
}

// The online vehicle id is left at the sample's own default; the tests that cut or damage the tail
// of the record work on that value.
SampleEstimateInfo brakeJobInfo()
{
    SampleEstimateInfo info;
    info.customerName = "Dana Whitfield";
    info.address = "418 Palmetto Ave";
    info.city = "Tampa";
    info.state = "FL";
    info.zip = "33602";
    info.dayPhone = "813-555-0142";
    info.mileage = "84211";
    info.vid = "1HGCM82633A004352";
    info.serviceWriter = "Ann";
    info.serviceTech = "Luis";
    info.fileName = "00000012.KEZ";
    info.olderFileName = "00000012.EST";
    info.estimateName = "Whitfield brakes";
    info.lastSaved = "20260316101500";
    info.firstSaved = "20260314093512";
    info.guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    info.created = "20260314093000";
    info.rateLetter = 'B';
    info.carId = 20417;
    info.vehicleText = "2003 Honda Accord EX 2.4L L4";
    info.yearId = 2003;
    info.makeId = 14;
    info.modelId = 311;
    info.engineId = 5;
    info.carFlag = 1;
    info.yearText = "2003";
    info.makeText = "Honda";
    info.modelText = "Accord";
    info.engineText = "2.4L L4";
    info.catalogVehicleId = 99120;
    return info;
}

// The record starts value-initialised, so fields other than the id and the text hold no leftover
// memory.
CarRecord carWithId(std::int32_t id, const std::string& text)
{
    CarRecord car{};
    car_record::setIntAt(car, car_record::kCarId, id);
    car_record::setTextAt(car, car_record::kVehicleText, car_record::kVehicleTextRoom, text, 160);
    return car;
}

class EstimateInfoTest : public kez::test::EstimateFixture {};

TEST_F(EstimateInfoTest, RecordRoundTripsByteForByte)
{
    std::string bytes = infoRecord(brakeJobInfo());
    EstimateInfo info;
    kez::test::readRecord(info, bytes);
    EXPECT_EQ(info.makeText(), "Honda");
    EXPECT_EQ(info.carId(), 20417);
    // The engine id is read straight from the car record by its field constant, which shows that
    // the ids land in the record itself.
    EXPECT_EQ(car_record::intAt(info.car(), car_record::kEngineId), 5);
    EXPECT_EQ(info.rateLetter(), 'B');
    EXPECT_EQ(info.catalogVehicleId(), 99120);
    EXPECT_FALSE(info.isModified());
    // Comparing all the bytes also covers the fields that have no expectation of their own above.
    EXPECT_EQ(kez::test::writtenBytes(info), bytes);
}

TEST_F(EstimateInfoTest, ReadingCutsVehicleTextsAndKeepsMissingIdsAtZero)
{
    SampleEstimateInfo stored = brakeJobInfo();
    // Both texts are longer than the reader keeps: 200 letters come back as 159 and 100 as 79.
    stored.vehicleText = std::string(200, 'v');
    stored.modelText = std::string(100, 'm');
    std::string bytes = infoRecord(stored);
    // A file of an earlier version: no catalog or online vehicle ids.
    bytes.resize(bytes.size() - 16 - 2 * 16);
    // The cut removed 48 bytes, two id values and the end marker, so a new end marker has to close
    // the record again.
    sample::TaggedValueWriter end;
    sample::endRecord(end, EstimateInfo::kRecordId);
    bytes += end.bytes();

    EstimateInfo info;
    // Set before reading, so that the 5 found afterwards proves the reader left the field alone
    // rather than resetting it.
    info.setCatalogVehicleId(5);
    kez::test::readRecord(info, bytes);
    EXPECT_EQ(info.vehicleText(), std::string(159, 'v'));
    EXPECT_EQ(info.modelText(), std::string(79, 'm'));
    EXPECT_EQ(info.catalogVehicleId(), 5);  // untouched by a record without it
    EXPECT_EQ(info.onlineVehicleId(), 0);
}

TEST_F(EstimateInfoTest, NewInformationTakesTheSetupDefaults)
{
    sample::SampleIni ini;
    ini.set("Estimate Setup", "Default City", "Tampa");
    ini.set("Estimate Setup", "Default Tech", "Ann");
    ini.set("Estimate Setup", "Default Writer", "Luis");
    // The setting holds a character code: 67 is the letter C, the rate letter expected below.
    ini.set("Estimate Setup", "Default Labor Rate", "67");
    // The settings must be on disk before the object is constructed, since construction is what
    // picks up the defaults.
    writeSettings(ini);
    EstimateInfo info;
    EXPECT_EQ(info.city(), "Tampa");
    EXPECT_EQ(info.serviceWriter(), "Ann");
    EXPECT_EQ(info.serviceTech(), "Luis");
    EXPECT_EQ(info.rateLetter(), 'C');
    EXPECT_TRUE(info.isTaxable());
    EXPECT_TRUE(platform::isNullGuid(info.guid()));
    EXPECT_FALSE(info.isModified());
}

// The estimate name follows the customer name through both changes, and stops following once it
// has been set to something else.
TEST_F(EstimateInfoTest, CustomerNameNamesTheEstimateUntilNamedApart)
{
    EstimateInfo info;
    info.setCustomerName("Dana");
    EXPECT_EQ(info.estimateName(), "Dana");
    EXPECT_TRUE(info.isModified());
    info.setCustomerName("Dana Whitfield");
    EXPECT_EQ(info.estimateName(), "Dana Whitfield");
    info.setEstimateName("Brakes");
    info.setCustomerName("D. Whitfield");
    EXPECT_EQ(info.estimateName(), "Brakes");
}

TEST_F(EstimateInfoTest, VehicleAndSaveTimes)
{
    EstimateInfo info;
    info.setCar(carWithId(20417, "2003 Honda Accord"));
    EXPECT_FALSE(info.isModified());  // a first vehicle is no change
    EXPECT_EQ(info.vehicleText(), "2003 Honda Accord");
    // The id equals that of the current car, so the call is ignored and the earlier text stays.
    info.setCar(carWithId(20417, "something else"));
    EXPECT_EQ(info.vehicleText(), "2003 Honda Accord");
    info.setCar(carWithId(31000, "2011 Ford F-150"));
    EXPECT_TRUE(info.isModified());
    // The setter keeps 160 characters, one more than the 159 that survive reading a record.
    info.setVehicleText(std::string(300, 'x'));
    EXPECT_EQ(info.vehicleText().size(), 160u);

    info.clearModified();
    EXPECT_FALSE(info.setFileName(""));
    EXPECT_TRUE(info.setFileName("00000003.KEZ"));
    info.setFirstSaved("20260314093512");
    // The first save time is kept once set; a later one does not replace it.
    info.setFirstSaved("20260320120000");
    EXPECT_EQ(info.firstSaved(), "20260314093512");
    EXPECT_EQ(info.firstSavedDisplay(), "Mar. 14, 9:35AM");
    info.clearModified();
    // Forgetting the save times empties the display text but does not count as an edit.
    info.clearSaveTimes();
    EXPECT_EQ(info.firstSavedDisplay(), "");
    EXPECT_FALSE(info.isModified());

    // A new object is already taxable, so this sets the same value and leaves the flag down; the
    // change to false raises it.
    info.setTaxable(true);
    EXPECT_FALSE(info.isModified());
    info.setTaxable(false);
    EXPECT_TRUE(info.isModified());
}

// Hours turn into a twelve-hour clock: 17 becomes 5PM, 00 becomes 12AM and 12 stays 12PM. Seconds
// are dropped, the day loses its leading zero, and a text too short to be a stamp gives an empty
// string.
TEST(EstimateInfoTimes, DisplayForm)
{
    EXPECT_EQ(EstimateInfo::formatTimeText("20261225170500"), "Dec. 25, 5:05PM");
    EXPECT_EQ(EstimateInfo::formatTimeText("20260101000000"), "Jan. 1, 12:00AM");
    EXPECT_EQ(EstimateInfo::formatTimeText("20260101120000"), "Jan. 1, 12:00PM");
    EXPECT_EQ(EstimateInfo::formatTimeText("2026"), "");
}

TEST_F(EstimateInfoTest, CorruptRecordsRaiseTheDataStreamException)
{
    SampleEstimateInfo badTime = brakeJobInfo();
    // Neither the 30th of February nor hour 25 exists.
    badTime.created = "20260230250000";
    std::string wrongType = infoRecord(brakeJobInfo());
    // Counting back from the end, the end marker takes 16 bytes and the online vehicle id the 16
    // before it, so this is the first byte of that value, which holds its type.
    wrongType[wrongType.size() - 32] = 8;  // the online vehicle id as a text
    for (const std::string& bytes : {infoRecord(badTime), wrongType}) {
        EstimateInfo info;
        EXPECT_THROW(kez::test::readRecord(info, bytes), DataStreamException);
    }
}

}  // namespace
