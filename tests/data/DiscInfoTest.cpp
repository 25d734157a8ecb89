/*
 * Parses the marker text of a disc into its lines and release date, and reads that marker through
 * a device. Parsing also compares the disc's date with the program's release and may end the
 * program, which the test host turns into a ProgramEnded exception. The reading tests cover the
 * retry in the root folder, the error when no marker is found, and the size limit.
 */
#include <gtest/gtest.h>

#include "data/Device.h"
#include "data/DiscInfo.h"
#include "data/KezException.h"
#include "tests/data/LocationFixture.h"

namespace {

using namespace kez;
using kez::test::ProgramEnded;

class DiscInfoTest : public kez::test::LocationTest {
protected:
    DiscInfo parsed(const std::string& text)
    {
        DiscInfo info;
        DiscInfo::parse(text, info);
        return info;
    }
};

TEST_F(DiscInfoTest, MarkerLinesAndDate)
{
    sample::DiscMarker marker{"Domestic 11/2026", "Brimolt for Windows", "Repair Information",
                              "12/25/2007", "Disc 1 of 2"};
    DiscInfo info = parsed(sample::discMarker(marker));
    EXPECT_EQ(info.name(), "Domestic 11/2026");
    EXPECT_EQ(info.secondText(), "Brimolt for Windows");
    EXPECT_EQ(info.thirdText(), "Repair Information");
    EXPECT_EQ(info.fifthText(), "Disc 1 of 2");
    // The fields follow std::tm: months count from 0 and years from 1900, so 12/25/2007 gives 11,
    // 25 and 107.
    EXPECT_EQ(info.releaseDate().tm_mon, 11);
    EXPECT_EQ(info.releaseDate().tm_mday, 25);
    EXPECT_EQ(info.releaseDate().tm_year, 107);

    // Lines end at a carriage return, and the character after it is skipped: line feeds alone
    // end no line, so such a marker gives empty lines and no date.
    struct Case {
        const char* name;
        std::string text;
        const char* discName;
        const char* second;
    };
    // In the third case the X is the character skipped after the carriage return, which leaves
    // SECOND as the next line.
    const Case cases[] = {
        {"line feeds only", sample::discMarker(marker, "\n"), "", ""},
        {"one line without an end", "ONLY", "", ""},
        {"carriage returns only", "NAME\rXSECOND\r", "NAME", "SECOND"},
        {"last line without its line feed", "NAME\r", "NAME", ""},
    };
    for (const Case& c : cases) {
        DiscInfo lines = parsed(c.text);
        EXPECT_EQ(lines.name(), c.discName) << c.name;
        EXPECT_EQ(lines.secondText(), c.second) << c.name;
        EXPECT_EQ(lines.releaseDate().tm_year, 0) << c.name;
    }

    // Numbers are assigned by position, so the second one is taken as the day even if it looks
    // like a year, and the year stays 0.
    std::tm partial = parseDate("7/2008");
    EXPECT_EQ(partial.tm_mon, 6);
    EXPECT_EQ(partial.tm_mday, 2008);
    EXPECT_EQ(partial.tm_year, 0);
    EXPECT_EQ(parseDate("99999999999/1/2026").tm_mon, 999999);  // held, never overflowing
}

// The program was released on 03/15/2008. The months compare as stored (the program's 1-12,
// the disc's 0-11), so a disc of the following month still passes.
TEST_F(DiscInfoTest, DiscsTwoMonthsNewerThanTheProgramEndIt)
{
    host_.release = ReleaseDate{3, 15, 2008};
    struct Case {
        const char* date;
        bool accepted;
    };
    // April is stored as 3, which does not exceed the program's 3, so it passes; May is stored as
    // 4 and ends the program. The year counts first: December 2007 passes with month 11, and
    // January 2009 fails with month 0.
    const Case cases[] = {
        {"12/1/2007", true}, {"3/31/2008", true}, {"4/30/2008", true},
        {"5/1/2008", false}, {"1/5/2009", false},
    };
    // With IN_HOUSE set, the dates refused otherwise are accepted too, and no message appears.
    for (bool inHouse : {false, true}) {
        setting("Options", "IN_HOUSE", inHouse ? "yes" : "");
        for (const auto& c : cases) {
            platform::MessageBoxes::clearLog();
            std::string text = sample::discMarker({"D", "", "", c.date, ""});
            bool accepted = true;
            try {
                parsed(text);
            } catch (const ProgramEnded& e) {
                EXPECT_NE(e.exitCode, 0);
                accepted = false;
            }
            EXPECT_EQ(accepted, c.accepted || inHouse) << c.date;
            // This has to stop the test on a wrong count, since the first log entry is read next.
            ASSERT_EQ(platform::MessageBoxes::log().size(), accepted ? 0u : 1u);
            if (!accepted) {
                EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3037u);
            }
        }
    }
}

TEST_F(DiscInfoTest, MarkerOfAFolderFallsBackToTheRoot)
{
    // The marker lies in the root alone, so the read from the data folder succeeds just through
    // the second attempt.
    dir_.write("disc/brimolt.ver", sample::discMarker({"ROOT DISC", "", "", "11/1/2026", ""}));
    DOSDevice device(dir_.file("disc"), false);
    EXPECT_EQ(DiscInfo::read(device, "\\data\\brimolt.ver")->name(), "ROOT DISC");

    DOSDevice empty(dir_.file("local"), false);
    try {
        DiscInfo::read(empty, "\\data\\brimolt.ver");
        FAIL() << "no marker";
    } catch (const DeviceException& e) {
        EXPECT_EQ(e.code(), MessageCode::DeviceError);
        EXPECT_NE(e.text().find("Opening discInfo"), std::string::npos);
        EXPECT_NE(e.text().find("\\brimolt.ver"), std::string::npos);
    }
    // A bare file name has no folder to fall back from; a missing marker then gives empty
    // information instead of an exception.
    EXPECT_EQ(DiscInfo::read(empty, "brimolt.ver")->name(), "");  // not retried

    // Only the beginning of an oversized marker is read: a line ending beyond it ends no line.
    dir_.write("big/brimolt.ver", std::string(DiscInfo::kMaxMarkerSize * 2, 'x') + "\r\n");
    DOSDevice big(dir_.file("big"), false);
    EXPECT_EQ(DiscInfo::read(big, DiscInfo::kMarkerName)->name(), "");
}

}  // namespace
