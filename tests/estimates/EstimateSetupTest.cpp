/*
 * Checks how EstimateSetup moves its values between the settings file and memory. A constructor
 * loads the section, setters change the object, and save writes it back, so the tests write
 * settings before constructing a setup and construct a second one to see what was stored. Reading
 * the raw keys beside the object shows the stored form: line breaks become "|" and long texts are
 * split over numbered keys. The last tests cover the control codes put around header, footer and
 * subheader lines.
 */
#include <gtest/gtest.h>

#include "estimates/EstimateSetup.h"
#include "tests/estimates/EstimateFixture.h"

namespace {

using namespace kez;
using kez::sample::SampleIni;

// Gives the byte 0x9B, the number in decimal and the letter: code(12, 'C') is that byte followed
// by "12C".
std::string code(int n, char letter) { return "\x9B" + std::to_string(n) + letter; }

class EstimateSetupTest : public kez::test::EstimateFixture {
protected:
    std::string setting(const std::string& key)
    {
        return getProfileString(EstimateSetup::kSection, key, "<none>");
    }
};

TEST_F(EstimateSetupTest, EmptySectionGivesTheDefaults)
{
    EstimateSetup setup;
    EXPECT_EQ(setup.laborTotalType(), 0);
    EXPECT_EQ(setup.printPartNumbers(), 1);
    EXPECT_EQ(setup.showTimeMode(), 0);
    EXPECT_EQ(setup.useTimeMode(), 0);
    EXPECT_EQ(setup.headerText(), "");
    EXPECT_EQ(setup.headerAlignment(), 1);
    EXPECT_EQ(setup.footerAlignment(), 1);
    EXPECT_EQ(setup.subheaderAlignment(), 1);
    EXPECT_EQ(setup.printDateAndTime(), 1);
    EXPECT_EQ(setup.defaultLaborRate(), 'A');
    EXPECT_EQ(setup.defaultCity(), "");
    EXPECT_EQ(setup.serviceTechs(), "");
    EXPECT_FALSE(setup.isModified());
}

TEST_F(EstimateSetupTest, OlderTimeKeysGiveTheTimeModes)
{
    const struct {
        // The older key must come first in a row, since the checks below read keys.front(). The
        // rows with a newer key show that it wins: "Show Time Mode" 0 gives 0 where the older key
        // alone gives 1.
        std::vector<std::pair<const char*, const char*>> keys;
        int showTimeMode, useTimeMode;
    } cases[] = {
        {{{"Show Warranty Time ", "0"}}, 1, 0},
        {{{"Warranty Only Time ", "1"}}, 2, 1},
        {{{"Show Warranty Time ", "0"}, {"Show Time Mode", "0"}}, 0, 0},
        {{{"Warranty Only Time ", "1"}, {"Show Time Mode", "1"}, {"Use Time Mode", "0"}}, 1, 0},
    };
    for (const auto& c : cases) {
        SampleIni ini;
        for (const auto& [key, value] : c.keys)
            ini.set(EstimateSetup::kSection, key, value);
        // Must happen before the setup is constructed, because that is when the keys are read.
        writeSettings(ini);
        EstimateSetup setup;
        EXPECT_EQ(setup.showTimeMode(), c.showTimeMode) << c.keys.front().first;
        EXPECT_EQ(setup.useTimeMode(), c.useTimeMode) << c.keys.front().first;
        setup.save();
        EXPECT_EQ(setting(c.keys.front().first), c.keys.front().second);  // never rewritten
    }
}

TEST_F(EstimateSetupTest, SetAndSaveRoundTrips)
{
    EstimateSetup setup;
    // Both values equal the defaults, so the setters leave the setup unmodified.
    setup.setDefaultCity("");
    setup.setHeaderAlignment(1);
    EXPECT_FALSE(setup.isModified());  // unchanged values
    setup.setDefaultCity("Tampa");
    setup.setCities("Tampa|Orlando|");
    setup.setDefaultTech("Ann");
    setup.setDefaultWriter("Bob");
    setup.setDefaultLaborRate('C');
    setup.setLaborTotalType(1);
    setup.setFooterText("Thank you\r\nfor your business\r\n");
    EXPECT_TRUE(setup.isModified());
    setup.save();
    // Saving does not clear the modified mark; a newly loaded setup starts without it.
    EXPECT_TRUE(setup.isModified());

    EstimateSetup again;
    EXPECT_FALSE(again.isModified());
    EXPECT_EQ(again.defaultCity(), "Tampa");
    EXPECT_EQ(again.cities(), "Tampa|Orlando|");
    EXPECT_EQ(again.defaultTech(), "Ann");
    EXPECT_EQ(again.defaultWriter(), "Bob");
    EXPECT_EQ(again.defaultLaborRate(), 'C');
    EXPECT_EQ(again.laborTotalType(), 1);
    EXPECT_EQ(again.footerText(), "Thank you|for your business|");
    EXPECT_EQ(again.footerEditText(), "Thank you\r\nfor your business\r\n");
    EXPECT_EQ(setting("Footer Text 1"), "Thank you|for your business|");
}

TEST_F(EstimateSetupTest, LongTextsLiveInNumberedPieces)
{
    std::string header;
    for (int i = 0; i < 600; ++i)
        header += static_cast<char>('a' + i % 26);
    // The 600 characters become pieces of 240, 240 and 120. A closing "#" says that another piece
    // follows, so the last has none.
    EstimateSetup::writeLongText("Header Text", header);
    EXPECT_EQ(setting("Header Text 1"), header.substr(0, 240) + "#");
    EXPECT_EQ(setting("Header Text 2"), header.substr(240, 240) + "#");
    EXPECT_EQ(setting("Header Text 3"), header.substr(480));
    EXPECT_EQ(EstimateSetup::readLongText("Header Text"), header);

    // A shorter text must also remove the pieces left by the longer one, or they would remain as
    // stale keys.
    EstimateSetup::writeLongText("Header Text", "0123456789");
    EXPECT_EQ(setting("Header Text 1"), "0123456789");
    EXPECT_EQ(setting("Header Text 2"), "<none>");
    EXPECT_EQ(setting("Header Text 3"), "<none>");

    // A text of 250 characters still fits one key. One more splits it into 240 and 11, so the cut
    // falls at 240 and not at the limit.
    std::string fits(250, 'x');
    EstimateSetup::writeLongText("Footer Text", fits);
    EXPECT_EQ(setting("Footer Text 2"), "<none>");
    EstimateSetup::writeLongText("Footer Text", fits + "y");
    EXPECT_EQ(setting("Footer Text 1"), std::string(240, 'x') + "#");
    EXPECT_EQ(setting("Footer Text 2"), std::string(10, 'x') + "y");

    // A "#" belonging to the text must not be taken for the continuation mark. The first text ends
    // in one; the second, 271 characters long, has one as its 240th character, right where a piece
    // would end.
    for (const std::string& text : {std::string("Price list #"), std::string(239, 'z') + "#|" +
                                                                    std::string(30, 'z')}) {
        EstimateSetup::writeLongText("Subheader Text", text);
        EXPECT_EQ(EstimateSetup::readLongText("Subheader Text"), text);
    }
    EstimateSetup::writeLongText("Subheader Text", "");
    EXPECT_EQ(setting("Subheader Text 1"), "<none>");
}

TEST_F(EstimateSetupTest, BlanksAtPieceEdgesSurvive)
{
    // The settings file trims values; a piece that starts at a blank would lose it.
    std::string header = "   Joe's Garage|" + std::string(224, '-') + " and Towing ";
    // The parts before " and Towing " come to 16 + 224 = 240 characters, which puts its leading
    // blank at index 240. The dots fill up to 300, and the quoted word ends the text with quotes
    // and a blank.
    header += std::string(300 - header.size(), '.') + " \"quoted\" ";
    EstimateSetup::writeLongText("Header Text", header);
    // Confirms that the text really has a blank at the cut; otherwise the round trip would prove
    // nothing about it.
    EXPECT_EQ(header[240], ' ');
    EXPECT_EQ(EstimateSetup::readLongText("Header Text"), header);
}

TEST_F(EstimateSetupTest, OlderSingleKeyMovesToPiecesOnSave)
{
    SampleIni ini;
    ini.set(EstimateSetup::kSection, "Header Text", "Main Street Auto|");
    writeSettings(ini);
    EstimateSetup setup;
    // With no numbered pieces present, the text is taken from the older unnumbered key; saving
    // then replaces that key.
    EXPECT_EQ(setup.headerText(), "Main Street Auto|");
    setup.save();
    EXPECT_EQ(setting("Header Text"), "<none>");
    EXPECT_EQ(setting("Header Text 1"), "Main Street Auto|");
}

TEST_F(EstimateSetupTest, Formatting)
{
    EstimateSetup setup;
    std::string out;
    // An empty header still yields its surrounding codes, an empty footer just the closing one.
    // The formatters replace what out held before.
    setup.formatHeader(out, 0, 105);
    EXPECT_EQ(out, code(12, 'C') + code(10, 'C') + code(5, 'F'));
    setup.formatFooter(out, 0, 105);
    EXPECT_EQ(out, code(5, 'F'));

    setup.setHeaderText("A\r\n\r\nB\r\n");
    setup.setHeaderAlignment(2);
    EXPECT_EQ(setup.headerText(), "A||B|");
    setup.formatHeader(out, 0, 105);
    // Each text line gets its own opening and closing codes, with the 105 from the call in the
    // second. The empty line between A and B comes out as a single blank without codes.
    EXPECT_EQ(out, code(12, 'C') + code(1, 'm') + code(105, 'R') + code(7, 'F') + "A" +
                       code(0, 'm') + "\n \n" + code(1, 'm') + code(105, 'R') + code(7, 'F') +
                       "B" + code(0, 'm') + "\n" + code(10, 'C') + code(5, 'F'));

    setup.setSubheaderText("\nService|Intervals");  // "|" typed into the box is kept as a break
    setup.setSubheaderAlignment(0);
    setup.formatSubheader(out, 4, 0);
    EXPECT_EQ(out, "\n" + code(4, 'G') + code(5, 'F') + "Service\n" + code(4, 'G') +
                       code(5, 'F') + "Intervals\n" + code(5, 'F'));
}

TEST(EstimateSetupLines, NextLine)
{
    std::string_view rest = "A||B";
    // Starts at a value the function does not return here, so the first check proves that it was
    // set.
    int breaks = -1;
    EXPECT_EQ(EstimateSetup::nextLine(rest, breaks), "A");
    EXPECT_EQ(breaks, 2);
    // The end of the text counts as one break, so 0 is left to mean that nothing remains, which
    // lets a loop stop there.
    EXPECT_EQ(EstimateSetup::nextLine(rest, breaks), "B");
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(EstimateSetup::nextLine(rest, breaks), "");
    EXPECT_EQ(breaks, 0);
}

}  // namespace
