#include "tools/sample/SampleWebPages.h"

#include "tools/sample/SampleImages.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

// The partner logo: a blue field with a light band, 8 bits per pixel.
void writeLogo(const std::string& path)
{
    BrimoltImage logo(120, 40, 8);
    tagHybridImage* record = logo;
    record->palette[0] = {0x99, 0x66, 0x33, 0};  // RGBQUAD: blue, green, red
    record->palette[1] = {0xF0, 0xF0, 0xF0, 0};
    record->header.biClrUsed = 2;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            record->rows[y][x] = (y >= 16 && y < 24) ? 1 : 0;
    writeImageFile(logo, "Gif", path);
}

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

const char* const kCalculator = R"html(<HTML>
<HEAD><TITLE>Conversion Calculator</TITLE></HEAD>
<BODY BGCOLOR="#ECE9D8">
<CENTER>
<H3><FONT FACE="Arial">Unit Conversion</FONT></H3>
<FORM ACTION="conversioncalc.html" METHOD=GET>
<TABLE BORDER=1 CELLPADDING=3 CELLSPACING=0 BGCOLOR="#FFFFFF">
<TR><TH>From</TH><TH>Value</TH><TH>To</TH></TR>
<TR><TD><SELECT NAME=from><OPTION SELECTED>Newton metres<OPTION>Foot pounds<OPTION>Inch pounds
</SELECT></TD>
<TD><INPUT TYPE=TEXT NAME=value SIZE=8 VALUE="35"></TD>
<TD><SELECT NAME=to><OPTION>Newton metres<OPTION SELECTED>Foot pounds<OPTION>Inch pounds
</SELECT></TD></TR>
<TR><TD COLSPAN=3 ALIGN=CENTER><INPUT TYPE=CHECKBOX NAME=round CHECKED> Round to two places
&nbsp; <INPUT TYPE=SUBMIT VALUE="Convert"></TD></TR>
</TABLE>
</FORM>
<TABLE BORDER=0 CELLPADDING=2>
<TR><TD COLSPAN=2><B>Common factors</B></TD></TR>
<TR><TD>1 N&middot;m</TD><TD>= 0.7376 ft&middot;lb</TD></TR>
<TR><TD>1 ft&middot;lb</TD><TD>= 12 in&middot;lb</TD></TR>
<TR><TD>1 bar</TD><TD>= 14.504 psi</TD></TR>
<TR><TD>1 l</TD><TD>= 1.057 US quarts</TD></TR>
</TABLE>
</CENTER>
</BODY>
</HTML>
)html";

}  // namespace

void writeSampleWebPages(const SampleInstallation& installation)
{
    makeFolders(installation.file("conversioncalc"));
    writeFile(installation.file(kConversionCalculatorPage), kCalculator);
    for (const char* page : {kAlliancePage, kAllianceDiscPage}) {
        std::string alliance = installation.file(page);
        writeFile(alliance, kAlliance);
        writeLogo(alliance.substr(0, alliance.rfind('/')) + "/alliance.gif");
    }
}

}  // namespace kez::sample
