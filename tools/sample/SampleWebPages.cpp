/*
 * Writes the HTML pages of a sample installation into its folders. The calculator page is copied
 * from a source file whose path the build supplies, while the partner page is a literal held here
 * and its logo is drawn pixel by pixel. One entry function first records a browser version in the
 * installation's registry, then writes the calculator, then the same partner page and logo at both
 * data locations.
 */
#include "tools/sample/SampleWebPages.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/sample/SampleImages.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

// The partner logo: a blue field with a light band, 8 bits per pixel.
void writeLogo(const std::string& path)
{
    BrimoltImage logo(120, 40, 8);
    tagHybridImage* record = logo;
    // Index 0 is the field and index 1 the band; read as red, green, blue the first is 0x336699,
    // the value of kAllianceLogoColour.
    record->palette[0] = {0x99, 0x66, 0x33, 0};  // RGBQUAD: blue, green, red
    record->palette[1] = {0xF0, 0xF0, 0xF0, 0};
    record->header.biClrUsed = 2;
    // Rows 16 to 23 take index 1, so the 8-row band has 16 field rows above and 16 below.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            record->rows[y][x] = (y >= 16 && y < 24) ? 1 : 0;
    writeImageFile(logo, "Gif", path);
}

// The image is named without a folder, so the logo must lie beside the page as "alliance.gif".
const char* const kAlliance = R"html(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">
<HTML>
<HEAD><TITLE>Brimolt Alliance Partners</TITLE></HEAD>
<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#0000FF" VLINK="#800080">
<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH="100%">
<TR><TD WIDTH=130><IMG SRC="alliance.gif" WIDTH=120 HEIGHT=40 ALT="Alliance"></TD>
<TD><FONT FACE="Arial" SIZE=5 COLOR="#003366"><B>Alliance Partners</B></FONT></TD></TR>
</TABLE>
<HR>
<P><FONT FACE="Arial" SIZE=2>Parts and services from the partners of the Brimolt alliance.
Choose a partner to see its offers.</FONT></P>
<TABLE BORDER=1 CELLPADDING=4 CELLSPACING=0 WIDTH="90%">
<TR BGCOLOR="#C0C0C0"><TH>Partner</TH><TH>Offer</TH><TH>Telephone</TH></TR>
<TR><TD><A HREF="http://www.example.com/partners/brakes">Brake Supply Company</A></TD>
<TD>Pads, rotors and calipers</TD><TD>800 555 0101</TD></TR>
<TR><TD><A HREF="http://www.example.com/partners/electrical">Electrical Parts Inc.</A></TD>
<TD>Starters, alternators and wiring</TD><TD>800 555 0102</TD></TR>
<TR><TD><A HREF="http://www.example.com/partners/tools">Shop Tools Ltd.</A></TD>
<TD>Scan tools and lifts</TD><TD>800 555 0103</TD></TR>
</TABLE>
<P><A HREF="br:select_vehicle">Choose a vehicle</A> &nbsp;|&nbsp;
<A HREF="br:conversion_calculator">Conversion calculator</A></P>
<CENTER><FONT SIZE=1>&copy; 2026 Brimolt Corporation</FONT></CENTER>
</BODY>
</HTML>
)html";

// The calculator's page from its one source, which the build also places beside the program.
std::string calculatorPage()
{
    // Binary mode keeps the line ends as they are in the source.
    std::ifstream in(KEZ_CALCULATOR_PAGE, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty source is refused like an unreadable one, so a blank page is never written.
    if (!in.is_open() || text.empty())
        throw std::runtime_error(std::string("cannot read ") + KEZ_CALCULATOR_PAGE);
    return text;
}

}  // namespace

void writeSampleWebPages(SampleInstallation& installation)
{
    // Kez opens the calculator only with a browser of version 4 or later installed.
    installation.registry.setString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer",
                                    "Version", "6.0");
    makeFolders(installation.file("conversioncalc"));
    // If the source cannot be read this throws, and the partner pages are not written.
    writeFile(installation.file(kConversionCalculatorPage), calculatorPage());
    for (const char* page : {kAlliancePage, kAllianceDiscPage}) {
        std::string alliance = installation.file(page);
        writeFile(alliance, kAlliance);
        // Cutting at the last slash puts the logo in the page's own folder:
        // "discs/BRIMP2611/alliance.htm" gives "discs/BRIMP2611/alliance.gif".
        writeLogo(alliance.substr(0, alliance.rfind('/')) + "/alliance.gif");
    }
}

}  // namespace kez::sample
