#include "tools/sample/EstimateSettings.h"

namespace kez::sample {

void addEstimateSettings(SampleInstallation& installation)
{
    auto& ini = installation.settings;
    const char* setup = "Estimate Setup";
    ini.set(setup, "Labor Total Type", "0");
    ini.set(setup, "Print Part Numbers", "1");
    ini.set(setup, "Show Time Mode", "0");
    ini.set(setup, "Use Time Mode", "0");
    // Long texts live in numbered pieces; each of these fits in one.
    ini.set(setup, "Header Text 1",
            "Main Street Auto Repair|1820 Main Street, Tampa, FL 33602|(813) 555-0100|");
    ini.set(setup, "Header Alignment", "1");
    ini.set(setup, "Footer Text 1",
            "This estimate is valid for 30 days.|Hidden damage found during repair is quoted "
            "separately.||Thank you for your business!|");
    ini.set(setup, "Footer Alignment", "1");
    ini.set(setup, "Subheader Text 1", "Recommended maintenance for your vehicle|");
    ini.set(setup, "Subheader Alignment", "0");
    ini.set(setup, "Print Date and Time", "1");
    ini.set(setup, "Default City", "Tampa");
    ini.set(setup, "Default State", "FL");
    ini.set(setup, "Default Zip", "33602");
    ini.set(setup, "Default Tech", "Ann Porter");
    ini.set(setup, "Default Writer", "Luis Ortega");
    ini.set(setup, "Default Labor Rate", "65");
    ini.set(setup, "Cities", "Tampa|Brandon|Clearwater|St. Petersburg|");
    ini.set(setup, "States", "FL|GA|");
    ini.set(setup, "Zips", "33602|33511|33755|33701|");
    ini.set(setup, "Service Writers", "Ann Porter|Mike Chen|");
    ini.set(setup, "Service Techs", "Luis Ortega|Dee Hall|Sam Reyes|");

    const char* rates = "Estimate Rates";
    ini.set(rates, "Labor Rate 1", "95.00");
    ini.set(rates, "Labor Rate 2", "110.00");
    ini.set(rates, "Labor Rate 3", "135.00");
    ini.set(rates, "Parts Tax", "7.0");
    ini.set(rates, "Labor Tax", "0.0");
    ini.set(rates, "Service Tax", "0.0");
    ini.set(rates, "OE Parts Markup", "35.0");
    ini.set(rates, "APO Parts Markup", "25.0");
    ini.set(rates, "Labor Markup", "0.0");
}

}  // namespace kez::sample
