/*
 * Checks how the navigator finds the catalog element to show for Kez's car, and how it carries a
 * vehicle chosen in the catalog back to Kez. A fake catalog supplies elements by car id, and Host
 * plays the user and the application: it answers questions from preset fields and records what it
 * is told. mapCurrentVehicle comes first in most tests, and noteShown must follow it before an
 * element counts for back(). Tables of cases build a new host and navigator for each row, while
 * the fake catalog is shared and reset where a row needs it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "estimates/aftermarket/AftermarketNavigator.h"
#include "resources/kez/AftermarketResources.h"
#include "tests/estimates/aftermarket/FakeCatalog.h"

namespace kez {
namespace {

using namespace test;

// Preset answers go in through the fields and the calls are counted or stored. The navigator works
// on this very object, so a test may change an answer between two calls.
struct Host : AftermarketNavigatorHost {
    std::int32_t estimateVehicle = 0;
    bool save = true;
    int carsCleared = 0;
    int choices = 0;
    // Empty and 0 differ: empty makes chooseMapping return false, while 0 is an accepted answer
    // that names no car.
    std::optional<LONG> choice;  // nothing: cancel
    std::vector<CatalogFailure> reports;

    std::int32_t estimateCatalogVehicleId() override { return estimateVehicle; }
    bool confirmSave() override { return save; }
    void clearCurrentCar() override { ++carsCleared; }
    bool chooseMapping(IDataCollection*, LONG& chosen) override
    {
        ++choices;
        if (!choice)
            return false;
        chosen = *choice;
        return true;
    }
    void report(const CatalogFailure& failure) override { reports.push_back(failure); }
    void makeCarCurrent(std::int32_t carId) override { current = carId; }
    std::int32_t current = 0;
};

ComPtr<ComObject<FakeElement>> element(CatalogElementType type)
{
    auto e = makeObject<FakeElement>();
    e->type = type;
    return e;
}

class AftermarketNavigatorTest : public ::testing::Test {
protected:
    // The car id decides the path: 0 leads to the years, 1068 has one candidate, 2 has two and 99
    // has none. The navigator already exists when this runs, so it sees the elements through the
    // shared catalog object.
    void SetUp() override
    {
        years_->add("2004", 2004);
        years_->add("2005", 2005);
        catalog_->vehicles[0] = years_;
        catalog_->partGroups = categories_;

        auto one = element(BRVehicleMapping);
        one->add("Kestrel 2.0L", 77, categories_);
        catalog_->vehicles[1068] = one;

        auto engines = element(BRVehicleMapping);
        engines->add("1.6L", 81, categories_);
        engines->add("2.0L", 82, categories_);
        catalog_->vehicles[2] = engines;

        catalog_->vehicles[99] = element(BRVehicleMapping);  // knows no vehicle
    }

    ComPtr<ComObject<FakeCatalog>> catalog_ = makeObject<FakeCatalog>();
    ComPtr<ComObject<FakeElement>> years_ = element(VehicleYears);
    ComPtr<ComObject<FakeElement>> categories_ = element(NavigationPartCategories);
    Host host_;
    // Declared last because members are built in order of declaration, and the navigator needs the
    // catalog and the host.
    AftermarketNavigator navigator_{catalog_.get(), host_};
};

TEST_F(AftermarketNavigatorTest, MapsCarsToTheElementShown)
{
    const struct {
        const char* name;
        std::int32_t car;
        std::optional<LONG> choice;
        bool save;
        bool shown;
        ICatalogElement* element;
        int choices, carsCleared;
        bool armed;
    } cases[] = {
        {"no car: the catalog's years", 0, {}, true, true, years_.get(), 0, 0, true},
        {"one candidate: straight to the categories", 1068, {}, true, true, categories_.get(),
         0, 0, true},
        {"two candidates: the user's choice", 2, 82, true, true, categories_.get(), 1, 0, true},
        {"two candidates, cancelled", 2, {}, true, false, nullptr, 1, 0, true},
        {"unknown car: cleared, the years", 99, {}, true, true, years_.get(), 0, 1, false},
        {"unknown car, save declined", 99, {}, false, false, nullptr, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.choice = c.choice;
        host.save = c.save;
        // Set again for each row because the rows share one catalog.
        catalog_->currentVehicle = 77;
        AftermarketNavigator navigator(catalog_.get(), host);
        EXPECT_EQ(navigator.mapCurrentVehicle(c.car), c.shown);
        if (c.shown) {
            EXPECT_TRUE(sameObject(navigator.currentElement(), c.element));
        }
        EXPECT_EQ(host.choices, c.choices);
        EXPECT_EQ(host.carsCleared, c.carsCleared);
        EXPECT_EQ(navigator.remapArmed(), c.armed);
        EXPECT_TRUE(host.reports.empty());
        // The id comes from the catalog's current vehicle, not from the entry picked: the row that
        // chooses 82 still expects 77.
        if (c.element == categories_.get()) {
            EXPECT_EQ(navigator.catalogVehicleId(), 77);
            EXPECT_EQ(navigator.mappedCarId(), c.car);
            EXPECT_EQ(navigator.vehicleText(), "2004 Kestrel 2.0L");
        }
    }
}

TEST_F(AftermarketNavigatorTest, AnotherCarStartsAgainAndTheEstimatesVehicleReturns)
{
    catalog_->currentVehicle = 77;
    ASSERT_TRUE(navigator_.mapCurrentVehicle(1068));
    navigator_.noteShown();
    EXPECT_TRUE(navigator_.mapCurrentVehicle(1068)) << "the same car keeps its element";
    // The count includes the element on show, so one noteShown gives 1. Mapping the same car again
    // leaves it alone; mapping car 2 below brings it to 0.
    EXPECT_EQ(navigator_.backCount(), 1u);

    host_.choice = 81;
    ASSERT_TRUE(navigator_.mapCurrentVehicle(2));
    EXPECT_EQ(navigator_.backCount(), 0u);
    EXPECT_EQ(navigator_.mappedCarId(), 2);

    // With no car, the vehicle id stored in the estimate takes over from the years: 77 is looked
    // up in qsVehicles, and its single entry leads straight to the categories.
    navigator_.vehicleChanged();
    auto stored = element(QSVehicleMapping);
    stored->add("Kestrel 2.0L", 77, categories_);
    catalog_->qsVehicles[77] = stored;
    host_.estimateVehicle = 77;
    ASSERT_TRUE(navigator_.mapCurrentVehicle(0));
    EXPECT_TRUE(sameObject(navigator_.currentElement(), categories_.get()));
}

TEST_F(AftermarketNavigatorTest, FailuresAreReportedWithTheirText)
{
    catalog_->vehicleFailure = AftermarketNavigator::kVehicleNotFound;
    EXPECT_FALSE(navigator_.mapCurrentVehicle(1068));
    ASSERT_EQ(host_.reports.size(), 1u);
    EXPECT_EQ(host_.reports[0].messageId, static_cast<UINT>(IDS_AFT_MAPPING_FAILED));
    EXPECT_EQ(host_.reports[0].text, "Vehicle not found");

    // Another failure code must give some text of its own, not the one for a vehicle that was not
    // found. Reports add up in the host, hence the second entry.
    catalog_->vehicleFailure = E_OUTOFMEMORY;
    EXPECT_FALSE(navigator_.mapCurrentVehicle(2));
    ASSERT_EQ(host_.reports.size(), 2u);
    EXPECT_NE(host_.reports[1].text, "Vehicle not found");
    EXPECT_FALSE(host_.reports[1].text.empty());
}

// A catalog that lost its vehicle is not set to one by id: that would choose its first year.
TEST_F(AftermarketNavigatorTest, KeepAliveLeavesALostVehicleToTheUser)
{
    catalog_->currentVehicle = 77;
    ASSERT_TRUE(navigator_.mapCurrentVehicle(1068));
    catalog_->currentVehicle = 0;
    // The call succeeds and the catalog's vehicle stays 0; the call count shows that no lookup by
    // id was tried.
    EXPECT_TRUE(navigator_.mapCurrentVehicle(1068));
    EXPECT_EQ(navigator_.catalogVehicleId(), 0);
    EXPECT_EQ(catalog_->qsVehicleCalls, 0);
}

TEST_F(AftermarketNavigatorTest, BackReturnsToThePreviousElement)
{
    ASSERT_TRUE(navigator_.mapCurrentVehicle(0));
    navigator_.noteShown();
    navigator_.noteShown();
    EXPECT_EQ(navigator_.backCount(), 1u) << "the same element once";
    // One noted element is the one on show, so there is nothing to go back to.
    EXPECT_FALSE(navigator_.back());
    navigator_.setCurrentElement(categories_.get());
    navigator_.noteShown();
    ASSERT_TRUE(navigator_.back());
    EXPECT_TRUE(sameObject(navigator_.currentElement(), years_.get()));
    // Going back drops both the element left and the one returned to, so the count falls from two
    // to 0 until noteShown is called again.
    EXPECT_EQ(navigator_.backCount(), 0u);
}

// A vehicle chosen inside the catalog becomes Kez's car before another feature shows.
TEST_F(AftermarketNavigatorTest, CarriesTheCatalogsVehicleToKez)
{
    // keepGoing turns a cancelled choice into success but does not cover a failed lookup, as the
    // last row shows. Finding no car is reported and still counts as carried. A single car is
    // taken without asking: its row has no choice set, which would otherwise cancel.
    const struct {
        const char* name;
        std::vector<LONG> cars;
        std::optional<LONG> choice;
        bool keepGoing;
        HRESULT failure;
        bool carried;
        std::int32_t current;
        UINT message;
    } cases[] = {
        {"one car", {1068}, {}, false, S_OK, true, 1068, 0},
        {"two cars, chosen", {1068, 2}, 2, false, S_OK, true, 2, 0},
        {"two cars, no choice", {1068, 2}, 0, false, S_OK, true, 0, 0},
        {"two cars, cancelled", {1068, 2}, {}, false, S_OK, false, 0, 0},
        {"two cars, cancelled for the worksheet", {1068, 2}, {}, true, S_OK, true, 0, 0},
        {"no car", {}, {}, false, S_OK, true, 0, IDS_AFT_NO_CAR},
        {"failure", {}, {}, true, E_FAIL, false, 0, IDS_AFT_CAR_LOOKUP_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.choice = c.choice;
        auto cars = element(BRVehicleMapping);
        for (LONG car : c.cars)
            cars->add("car", car);
        catalog_->cars = cars;
        catalog_->carFailure = c.failure;
        catalog_->currentVehicle = 77;
        AftermarketNavigator navigator(catalog_.get(), host);
        // Starts without a car, so that the vehicle has to come from the catalog.
        ASSERT_TRUE(navigator.mapCurrentVehicle(0));
        navigator.setCurrentElement(categories_.get());  // the user chose in the catalog
        EXPECT_EQ(navigator.vehicleDescription(), "2004 Kestrel 2.0L");
        EXPECT_EQ(navigator.carryCatalogVehicle(c.keepGoing), c.carried);
        EXPECT_EQ(host.current, c.current);
        // A message of 0 stands for a row that expects no report.
        if (c.message) {
            ASSERT_EQ(host.reports.size(), 1u);
            EXPECT_EQ(host.reports[0].messageId, c.message);
        } else {
            EXPECT_TRUE(host.reports.empty());
        }
    }
}

TEST_F(AftermarketNavigatorTest, SearchShowsFoundPartTypesOnly)
{
    auto found = element(NavigationPartTypes);
    found->add("Brake Pads", 5);
    catalog_->searches["brake"] = found;
    // An element without entries is a successful search that found nothing; it must be reported
    // and give false.
    catalog_->searches["nothing"] = element(NavigationPartTypes);

    EXPECT_TRUE(navigator_.search("brake"));
    EXPECT_TRUE(sameObject(navigator_.currentElement(), found.get()));
    EXPECT_FALSE(navigator_.search("nothing"));
    ASSERT_EQ(host_.reports.size(), 1u);
    EXPECT_EQ(host_.reports[0].messageId, static_cast<UINT>(IDS_AFT_SEARCH_EMPTY));
}

}  // namespace
}  // namespace kez
