/*
 * Tests the charge for information access: how its settings are read, how amounts pass between
 * text and cents, how the copies field is taken, and the print markup built from them. The
 * settings sit in one object that outlives a single test, so the fixture clears it before and
 * after each one. Asking for the charge fills that object from the profile, and later calls answer
 * from it. Tests that need particular values therefore write the profile first and ask afterwards.
 */
#include <gtest/gtest.h>

#include "estimates/InformationAccess.h"
#include "settings/ProfileFunctions.h"
#include "tests/estimates/EstimateFixture.h"

namespace {

using namespace kez;
using kez::sample::SampleIni;

class InformationAccessTest : public kez::test::EstimateFixture {
protected:
    void SetUp() override
    {
        EstimateFixture::SetUp();
        informationAccessSettings() = {};
    }
    void TearDown() override
    {
        informationAccessSettings() = {};
        EstimateFixture::TearDown();
    }
    std::string setting(const char* key)
    {
        return getProfileString(InformationAccessSettings::kSection, key, "<none>");
    }
};

TEST_F(InformationAccessTest, FreshSettingsOfferTheSheetWithoutCharge)
{
    // This call comes first because it loads the settings; the defaults below are what it leaves
    // for a profile without entries.
    EXPECT_TRUE(informationAccessCharge().isZero());
    const InformationAccessSettings& settings = informationAccessSettings();
    EXPECT_TRUE(settings.loaded);
    EXPECT_EQ(settings.print, 1);
    EXPECT_EQ(settings.active, 0);
    EXPECT_EQ(settings.count, 1);
}

TEST_F(InformationAccessTest, ChargeIsExactAndReadOnceARun)
{
    SampleIni ini;
    ini.set(InformationAccessSettings::kSection, "Active", "1");
    ini.set(InformationAccessSettings::kSection, "Amount", "1999");
    writeSettings(ini);
    // The profile holds the amount in whole cents, so 1999 is 19.99 with no binary rounding.
    EXPECT_EQ(informationAccessCharge(), Decimal::parse("19.99"));
    EXPECT_EQ(informationAccessCharge().fixedText(2), "19.99");
    writeProfileInt(InformationAccessSettings::kSection, "Amount", 500);
    EXPECT_EQ(informationAccessCharge().fixedText(2), "19.99");  // kept from the first read
}

TEST_F(InformationAccessTest, AmountsRoundTripThroughCents)
{
    // Half a cent rounds up (0.005 gives 1), and text without a number counts as 0 instead of
    // failing. Shown amounts are padded on the left to five characters, and longer ones are not
    // cut.
    const struct {
        const char* text;
        long long cents;
        const char* shown;
    } cases[] = {
        {"19.99", 1999, "19.99"}, {"9.5", 950, " 9.50"},  {" 0.005", 1, " 0.01"},
        {"abc", 0, " 0.00"},      {"-1.25", -125, "-1.25"}, {"999999", 99999900, "999999.00"},
    };
    for (const auto& c : cases) {
        // No case expects -7, so a parse that leaves the variable alone is noticed.
        long long cents = -7;
        ASSERT_TRUE(parseInformationAccessAmount(c.text, cents)) << c.text;
        EXPECT_EQ(cents, c.cents) << c.text;
        EXPECT_EQ(informationAccessAmountText(cents), c.shown) << c.text;
    }
    long long cents = 0;
    EXPECT_FALSE(parseInformationAccessAmount("99999999999", cents));

    storeInformationAccessSetup(1, 1, 1999);
    EXPECT_EQ(setting("Amount"), "1999");
    EXPECT_EQ(setting("Active"), "1");
    EXPECT_EQ(informationAccessCharge().fixedText(2), "19.99");
}

TEST_F(InformationAccessTest, CopiesFieldSetsCountOrSwitchesTheSheetOff)
{
    const struct {
        const char* text;
        InformationAccessCopies result;
        int copies;
        const char* count;
        const char* print;
    } cases[] = {
        {" 3 ", InformationAccessCopies::Copies, 3, "3", "<none>"},
        {"0", InformationAccessCopies::Copies, 0, "<none>", "<none>"},
        {"", InformationAccessCopies::Copies, 0, "<none>", "<none>"},
        {"-", InformationAccessCopies::Copies, 0, "<none>", "<none>"},
        {"-1", InformationAccessCopies::Copies, -1, "<none>", "0"},
        {"2x", InformationAccessCopies::Invalid, 99, "<none>", "<none>"},
        {"99999999999", InformationAccessCopies::Invalid, 99, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        writeSettings(SampleIni());
        informationAccessSettings() = {};
        loadInformationAccessSettings();
        int copies = 99;
        EXPECT_EQ(readInformationAccessCopies(c.text, copies), c.result) << c.text;
        EXPECT_EQ(copies, c.copies) << c.text;
        EXPECT_EQ(setting("Count"), c.count) << c.text;
        EXPECT_EQ(setting("Print"), c.print) << c.text;
    }
}

TEST_F(InformationAccessTest, TitleAndChargeRow)
{
    storeInformationAccessSetup(1, 1, 950);
    std::string title = informationAccessTitle("1995 Jeep Cherokee", "Kez ", "5.1");
    // The literals are split after \x9B because a hex escape takes in every hex digit that
    // follows, and "12C" would become part of it.
    EXPECT_EQ(title,
              "1995 Jeep Cherokee Kez 5.1\n\n\x9B"
              "12C\x9B"
              "10C\x9B"
              "5F\n\n\x9B"
              "5G\x9B 14CInformation accessed for a \x9B 1m1995 Jeep Cherokee\x9B 0m\x9B 12C\n\n");
    std::string list = "entries";
    appendInformationAccessChargeRow(list);
    EXPECT_EQ(list, "entries\n\n\x9B"
                    "5G\x9B 1mInformation Charge:  $9.50");
    EXPECT_EQ(indentCode(14), "\x9B"
                              "14G");
}

}  // namespace
