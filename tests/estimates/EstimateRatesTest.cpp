/*
 * Checks the labor rates, taxes and markups of an estimate: how they are read from the settings,
 * scaled, stored in a record, compared with the shop's defaults and edited in the rates dialog.
 * Tests write a settings file first, then load rates from it and look at both the values and the
 * keys left behind. Dialogs are replaced by callbacks that return a chosen answer, and counters
 * show whether a question was asked at all. Two flags are followed throughout, whether the rates
 * were modified and whether they still follow the defaults.
 */
#include <gtest/gtest.h>

#include "data/KezException.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateRatesForm.h"
#include "estimates/EstimateSetup.h"
#include "tests/estimates/EstimateFixture.h"
#include "tests/estimates/EstimateLineSamples.h"
#include "tools/sample/SampleInstallation.h"

namespace {

using namespace kez;
using Rates = EstimateRateValues;

class EstimateRatesTest : public kez::test::EstimateFixture {
protected:
    // The settings have to be written before Rates::fromSettings is called, as the rates are taken
    // from the file at that moment.
    void writeRates(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        sample::SampleIni ini;
        for (const auto& [key, value] : keys)
            ini.set(Rates::kSection, key, value);
        writeSettings(ini);
    }
    std::string setting(const char* key)
    {
        // The fallback text tells an absent key from one that is present but empty.
        return getProfileString(Rates::kSection, key, "<none>");
    }
};

TEST_F(EstimateRatesTest, DefaultsFromTheSettings)
{
    // Each key shows one reading rule. Blanks around a number are dropped and ".5" is accepted,
    // but "12.5.0" is refused as a whole and not read as 12.5. A markup may be negative, a tax may
    // not and becomes zero.
    writeRates({{"Labor Rate A", "45"}, {"Labor Rate 2", ".5"}, {"Labor Rate 3", "12.5.0"},
                {"Parts Tax", "-2"}, {"Labor Tax", " 6.5 "}, {"Labor Markup", "-10"},
                {"APO Parts Markup", "x"}});
    Rates rates = Rates::fromSettings();
    EXPECT_EQ(rates.valueText(Rates::LaborRate1), "45.00");
    EXPECT_EQ(rates.valueText(Rates::LaborRate2), "0.50");
    EXPECT_EQ(rates.valueText(Rates::LaborRate3), "0.00");  // refused
    EXPECT_EQ(rates.valueText(Rates::PartsTax), "0.0");     // taxes are never negative
    EXPECT_EQ(rates.valueText(Rates::LaborTax), "6.5");
    EXPECT_EQ(rates.valueText(Rates::LaborMarkup), "-10.0");
    EXPECT_EQ(rates.valueText(Rates::ApoPartsMarkup), "0.0");
    EXPECT_EQ(rates.valueText(Rates::ServiceTax), "0.0");  // an absent key
    EXPECT_FALSE(rates.isModified());
    EXPECT_TRUE(rates.followsDefaults());

    EXPECT_EQ(setting("Labor Rate A"), "<none>");  // moved to the current key
    // The old key's text is moved as it was typed, so the file holds "45" although the value is
    // shown as "45.00".
    EXPECT_EQ(setting("Labor Rate 1"), "45");
}

TEST_F(EstimateRatesTest, ScaledValuesAndTexts)
{
    Rates rates;
    EXPECT_TRUE(rates.setValueText(Rates::PartsTax, "6.5"));
    EXPECT_TRUE(rates.setValueText(Rates::LaborRate1, "65"));
    EXPECT_TRUE(rates.setValueText(Rates::OePartsMarkup, "100"));
    EXPECT_TRUE(rates.setValueText(Rates::ServiceTax, "8.25"));
    EXPECT_TRUE(rates.setValueText(Rates::LaborTax, "7"));
    EXPECT_TRUE(rates.isModified());
    // Taxes and markups are typed as percentages and held as fractions, so 6.5 becomes 0.065,
    // while labor rates are held unscaled. As text, labor rates have two decimals and percentages
    // at least one, so 7 reads "7.0" and 8.25 keeps both of its places.
    EXPECT_EQ(rates.value(Rates::PartsTax), Decimal::parse("0.065"));
    EXPECT_EQ(rates.value(Rates::LaborRate1), Decimal::parse("65"));
    EXPECT_EQ(rates.valueText(Rates::LaborRate1), "65.00");
    EXPECT_EQ(rates.valueText(Rates::PartsTax), "6.5");
    EXPECT_EQ(rates.valueText(Rates::ServiceTax), "8.25");
    EXPECT_EQ(rates.valueText(Rates::LaborTax), "7.0");
    EXPECT_EQ(rates.valueText(Rates::OePartsMarkup), "100.0");
    EXPECT_EQ(rates.valueText(Rates::LaborMarkup), "0.0");
    // Ids outside the list are answered with zero and do not fail.
    EXPECT_EQ(rates.valueText(9), "0.0");
    EXPECT_TRUE(rates.value(-1).isZero());
    // A refused text returns false and leaves the earlier value in place.
    EXPECT_FALSE(rates.setValueText(Rates::LaborRate1, "1,5"));
    EXPECT_EQ(rates.valueText(Rates::LaborRate1), "65.00");
}

TEST_F(EstimateRatesTest, Record32002)
{
    sample::TaggedValueWriter zero;
    sample::writeEstimateRates(zero, {"0.00", "0.00", "0.00", "0.0", "0.0", "0.0", "0.0", "0.0",
                                      "0.0"});
    EXPECT_EQ(kez::test::writtenBytes(Rates()), zero.bytes());

    sample::SampleEstimateRates stored = {"65.00", "80.00", "95.50", "7.0",  "6.5",
                                          "1.25",  "35.0",  "20.0",  "-5.0"};
    sample::TaggedValueWriter shop;
    sample::writeEstimateRates(shop, stored);
    Rates rates;
    rates.setFollowsDefaults(false);
    // Reading a record must not mark the rates as modified, and writing them again has to give the
    // same bytes.
    kez::test::readRecord(rates, shop.bytes());
    EXPECT_FALSE(rates.isModified());
    EXPECT_EQ(kez::test::writtenBytes(rates), shop.bytes());

    // Unknown ids are skipped; the end of the stream ends the record with what was read.
    sample::TaggedValueWriter partial;
    sample::beginRecord(partial, Rates::kRecordId);
    partial.addString(150, "later");
    // Id 102 is the second labor rate. It follows an unknown id, so it is found only if the reader
    // steps over the unknown value correctly.
    partial.addString(102, "42");
    Rates cut;
    kez::test::readRecord(cut, partial.bytes());
    EXPECT_EQ(cut.valueText(Rates::LaborRate2), "42.00");

    std::string wrongType = shop.bytes();
    wrongType[16] = 8;  // the version, id 100, as a text
    // A known id with the wrong type is an error, unlike an unknown id, which is skipped.
    EXPECT_THROW(kez::test::readRecord(cut, wrongType), DataStreamException);
}

TEST_F(EstimateRatesTest, ComparingWithTheDefaults)
{
    writeRates({{"Labor Rate 1", "65"}, {"Parts Tax", "7"}});
    Rates estimate = Rates::fromSettings();
    int shown = 0;
    auto answer = [&](int id) {
        return [&shown, id](const Rates&, const Rates&) {
            ++shown;
            return id;
        };
    };
    // Values are compared as they are held, so a difference this small disappears and the dialog
    // is not opened.
    estimate.setValue(Rates::PartsTax, Decimal::parse("7.000001"));  // the same after scaling
    estimate.compareWithDefaults(answer(RateCompareDialog::kUseDefaults));
    EXPECT_EQ(shown, 0);

    estimate.setValue(Rates::LaborRate1, Decimal::parse("70"));
    estimate.setValue(Rates::LaborMarkup, Decimal::parse("10"));
    std::vector<std::string> rows = RateCompareDialog::rows(estimate, Rates::fromSettings());
    // Only rates that differ get a row: the name, the estimate's value and the default, separated
    // by tabs. The parts tax is missing because it equals its default.
    EXPECT_EQ(rows, (std::vector<std::string>{"Labor Rate 1\t70.00\t65.00",
                                              "Labor Markup\t10.0\t0.0"}));

    estimate.compareWithDefaults(answer(RateCompareDialog::kKeepRates));
    EXPECT_EQ(shown, 1);
    // Keeping the rates cuts the estimate loose from the defaults but changes no value.
    EXPECT_FALSE(estimate.followsDefaults());
    EXPECT_EQ(estimate.valueText(Rates::LaborRate1), "70.00");

    // Clearing the flag first shows that it is the return to the defaults that marks the estimate
    // as modified.
    estimate.setModified(false);
    estimate.compareWithDefaults(answer(RateCompareDialog::kUseDefaults));
    EXPECT_EQ(estimate.valueText(Rates::LaborRate1), "65.00");
    EXPECT_TRUE(estimate.followsDefaults());
    EXPECT_TRUE(estimate.isModified());
}

TEST_F(EstimateRatesTest, RatesDialogStoresFieldsAndDecidesTheBase)
{
    writeRates({{"Labor Rate 1", "65"}, {"Service Tax", "2.5"}, {"Labor Rate A", ""}});
    Rates estimate = Rates::fromSettings();
    EstimateRatesForm form(estimate);
    // The fields are texts indexed by rate id, and later steps change single entries of this same
    // array.
    std::array<std::string, Rates::kCount> fields;
    for (int i = 0; i < Rates::kCount; ++i)
        fields[static_cast<size_t>(i)] = form.fieldText(i);
    EXPECT_EQ(fields[Rates::ServiceTax], "2.5");
    // The combo's choice follows from the field: 1 for a tax that is not zero, 0 for none.
    EXPECT_EQ(EstimateRatesForm::serviceTaxChoiceFor(fields[Rates::ServiceTax]), 1);
    EXPECT_EQ(EstimateRatesForm::serviceTaxChoiceFor("0.0"), 0);

    // The combo switched off with the field unchanged: no service tax.
    form.storeFields(fields, 0);
    EXPECT_EQ(form.values().valueText(Rates::ServiceTax), "0.0");
    // A number typed into the field wins whatever the combo shows.
    fields[Rates::ServiceTax] = "3";
    fields[Rates::LaborRate1] = "72.5";
    form.storeFields(fields, 0);
    EXPECT_EQ(form.values().valueText(Rates::ServiceTax), "3.0");

    int asked = 0;
    // Making the rates the defaults writes them to the settings in their formatted form, 72.5 as
    // "72.50", including rates that were not edited.
    form.commit(estimate, [&] { ++asked; return std::optional<int>(RateBaseDialog::MakeDefaults); },
                true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(setting("Labor Rate 1"), "72.50");
    EXPECT_EQ(setting("Service Tax"), "3.0");
    EXPECT_EQ(setting("Labor Markup"), "0.0");
    EXPECT_EQ(estimate.valueText(Rates::LaborRate1), "72.50");
    EXPECT_FALSE(estimate.isModified());  // an untouched new estimate stays unchanged
    EXPECT_TRUE(estimate.followsDefaults());

    EstimateRatesForm onlyHere(estimate);
    fields[Rates::LaborRate1] = "80";
    onlyHere.storeFields(fields, 1);
    // Rates meant for this estimate only leave the settings at 72.50, mark the estimate as
    // modified and end its link to the defaults.
    onlyHere.commit(estimate, [] { return std::optional<int>(RateBaseDialog::ThisEstimateOnly); },
                    true);
    EXPECT_EQ(setting("Labor Rate 1"), "72.50");
    EXPECT_EQ(estimate.valueText(Rates::LaborRate1), "80.00");
    EXPECT_TRUE(estimate.isModified());
    EXPECT_FALSE(estimate.followsDefaults());

    // Unchanged fields commit nothing and ask nothing.
    EstimateRatesForm unchanged(estimate);
    // The fields still say "80" and "3" while the estimate shows "80.00" and "3.0". These count as
    // unchanged, so typed text is not compared letter by letter.
    unchanged.storeFields(fields, 1);
    unchanged.commit(estimate, [&] { ++asked; return std::optional<int>(); }, false);
    EXPECT_EQ(asked, 1);
}

TEST(EstimateRatesFormText, InvalidFieldsMessage)
{
    // Each pair becomes a line of its own in the order given, and the error number closes the
    // message.
    EXPECT_EQ(EstimateRatesForm::invalidFieldsMessage(
                  {{"Labor Rate 1", "Enter a number"}, {"Parts Tax", "Too many decimals"}}),
              "The following fields are invalid:\n\nLabor Rate 1: Enter a number\nParts Tax: Too "
              "many decimals\n (ERROR #3090)");
}

TEST_F(EstimateRatesTest, SampleInstallationSettingsRead)
{
    kez::sample::writeSampleInstallation(dir_.file("shop"));
    // The profile file has to be switched before the objects below are made, since the rates, the
    // setup and a new EstimateInfo all take their values from it.
    setProfileFile(dir_.file("shop/kez.ini"));
    Rates rates = Rates::fromSettings();
    EXPECT_EQ(rates.valueText(Rates::LaborRate3), "135.00");
    EXPECT_EQ(rates.value(Rates::OePartsMarkup), Decimal::parse("0.35"));
    EstimateSetup setup;
    EXPECT_EQ(setup.headerEditText(),
              "Main Street Auto Repair\r\n1820 Main Street, Tampa, FL 33602\r\n(813) 555-0100\r\n");
    EXPECT_EQ(setup.defaultTech(), "Ann Porter");
    EXPECT_EQ(EstimateInfo().serviceWriter(), "Ann Porter");
}

}  // namespace
