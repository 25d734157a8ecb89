#pragma once
// The installation's own HTML pages: the conversion calculator (the page "conversioncalc.html"
// in the folder "conversioncalc" of the program's folder) and the partner page "alliance.htm"
// with its logo on both data locations (the partner feature reads it from the import disc, the
// domestic location being a cached copy), written as such pages were: HTML 3.2 with FONT,
// CENTER, tables with borders, padding and colours, links, a picture and a form. The hive says
// which browser is installed, as the calculator needs it.

namespace kez::sample {

struct SampleInstallation;

// Where the pages are, relative to the installation folder.
inline constexpr const char* kConversionCalculatorPage = "conversioncalc/conversioncalc.html";
inline constexpr const char* kAlliancePage = "drive_c/BRIMOLTData/BRDOM2611/alliance.htm";
inline constexpr const char* kAllianceDiscPage = "discs/BRIMP2611/alliance.htm";
// The colour of the logo on the partner page.
inline constexpr unsigned kAllianceLogoColour = 0x336699;  // 0xRRGGBB

void writeSampleWebPages(SampleInstallation& installation);

}  // namespace kez::sample
