// The usage log on a test clock: the day's file with its header and entries, the age rule at the
// first entry of a day, the size rule (oldest first, never the day's file, the full mark), the
// settings that switch it off, the fields of a viewed node's entry, and a file cut off by a crash.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/os/ByteCodec.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "shell/usagelog/UsageLog.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;

// 14 December 2026, 09:41:00 local time (the tests run with TZ of the machine, so the time is
// made from local fields).
std::time_t testNow()
{
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 41;
    // A negative value lets mktime work out whether daylight saving applies in the machine's zone.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

constexpr std::time_t kDay = 86400;

class UsageLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops both the running clock and the date at known values, so that file names, entry
        // times and ages can be worked out beforehand. TearDown has to restore the real clock,
        // because the setting outlives the fixture.
        platform::Clock::setManual(1'000'000, testNow());
        setProfileFile(dir_.file("kez.ini"));
        writeProfileInt("Logging", "AllowLogging", 1);
        writeProfileString("Logging", "Directory", dir_.file("logs"));
        logs_ = dir_.file("logs") + "/";
    }
    void TearDown() override
    {
        clearProfileFile();
        platform::Clock::setReal();
    }

    std::string read(const std::string& name) const { return dir_.read("logs/" + name); }
    void oldFile(const std::string& name, size_t size, std::time_t age)
    {
        dir_.write("logs/" + name, std::string(size, 'x'));
        // The write above stamps the file with the present time, so the age is set afterwards. The
        // pruning tests depend on this time.
        platform::setFileModifiedTime(logs_ + name, testNow() - age);
    }
    static UsageLogSource source()
    {
        UsageLogSource s;
        // Four different bytes, so that their order in the file header can be seen.
        s.installationNumber = [] { return 0x01020304u; };
        return s;
    }

    test::TempDir dir_;
    std::string logs_;
};

// Splits a log into its fixed-size entries after the header. An incomplete tail is left out, and
// since each slice has the full entry size, the decoded value is taken without a check.
std::vector<UsageEntry> entriesOf(const std::string& bytes)
{
    std::vector<UsageEntry> list;
    for (size_t at = kUsageHeaderSize; at + kUsageEntrySize <= bytes.size(); at += kUsageEntrySize)
        list.push_back(*decodeUsageEntry(std::string_view(bytes).substr(at, kUsageEntrySize)));
    return list;
}

TEST_F(UsageLogTest, TheDayFileStartsWithItsHeaderAndTakesEntries)
{
    {
        // The inner scope ends the log's life before the file is read back, so the checks see what
        // a finished run leaves behind.
        UsageLog log(source());
        EXPECT_EQ(log.dayFile(), logs_ + "12142026.AUL");
        EXPECT_FALSE(log.isOpen()) << "nothing is opened before the first entry";
        log.writeEntry(3);
        log.writeEntry(7);
        log.writeEntry(12);
    }
    std::string bytes = read("12142026.AUL");
    ASSERT_EQ(bytes.size(), 9u + 3 * 15);
    // After the leading 2 come the installation number with its lowest byte first (04 03 02 01),
    // the month 0C = 12, the day 0E = 14 and the year EA 07 = 0x07EA = 2026: 9 bytes in all.
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x02\x04\x03\x02\x01\x0C\x0E\xEA\x07", 9));
    std::vector<UsageEntry> entries = entriesOf(bytes);
    // The kinds that stand for the codes 3, 7 and 12 written above, in that order.
    const std::uint8_t kinds[] = {kWhatsNewEntry, kTechnicianHelpEntry, kViewOutside};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].kind, kinds[i]);
        EXPECT_EQ(entries[i].hour, 9);
        EXPECT_EQ(entries[i].minute, 41);
        EXPECT_EQ(entries[i].carId, 0);
        EXPECT_EQ(entries[i].compId, -1);
        EXPECT_EQ(entries[i].itId, -1);
    }

    // A second run the same day appends without a new header.
    platform::Clock::advance(3'600'000);
    UsageLog again(source());
    again.writeEntry(3);
    bytes = read("12142026.AUL");
    ASSERT_EQ(bytes.size(), 9u + 4 * 15);
    // The clock moved on by 3,600,000 ms, one hour, so the appended entry says 10 while the
    // earlier ones said 9.
    EXPECT_EQ(entriesOf(bytes).back().hour, 10);
}

TEST_F(UsageLogTest, TheFirstEntryOfADayDeletesFilesBeyondTheAgeLimit)
{
    // With a limit of 10 days, the files aged 43 and 11 days must go and the one aged 9 days must
    // stay. keep.txt is 90 days old and shows that the name pattern is checked as well as the age.
    writeProfileInt("Logging", "MaxDaysTracked", 10);
    dir_.write("logs/keep.txt", "");
    platform::setFileModifiedTime(logs_ + "keep.txt", testNow() - 90 * kDay);
    oldFile("11012026.AUL", 24, 43 * kDay);
    oldFile("12035026.aul", 24, 11 * kDay);   // any name matching "*.AUL", in any case
    oldFile("12052026.AUL", 24, 9 * kDay);
    UsageLog log(source());
    log.writeEntry(3);
    EXPECT_FALSE(dir_.exists("logs/11012026.AUL"));
    EXPECT_FALSE(dir_.exists("logs/12035026.aul"));
    EXPECT_TRUE(dir_.exists("logs/12052026.AUL"));
    EXPECT_TRUE(dir_.exists("logs/keep.txt")) << "only log files go";

    // The day's file exists now: a later run that day prunes nothing by age.
    oldFile("10012026.AUL", 24, 70 * kDay);
    UsageLog later(source());
    later.writeEntry(3);
    EXPECT_TRUE(dir_.exists("logs/10012026.AUL"));
}

TEST_F(UsageLogTest, TheSizeLimitDeletesTheOldestFilesThenMarksTheDayFileFull)
{
    writeProfileInt("Logging", "MaxDiskSpace", 1);  // 1024 bytes
    // The files are created out of age order, so deletion cannot simply follow the order in which
    // they were made. Together they take 1200 bytes; removing the one aged 6 days leaves 800,
    // which is within 1024.
    oldFile("12102026.AUL", 400, 4 * kDay);
    oldFile("12082026.AUL", 400, 6 * kDay);
    oldFile("12122026.AUL", 400, 2 * kDay);
    UsageLog log(source());
    log.writeEntry(3);
    EXPECT_FALSE(dir_.exists("logs/12082026.AUL")) << "the oldest goes first";
    EXPECT_TRUE(dir_.exists("logs/12102026.AUL")) << "until the total is within the limit";
    EXPECT_TRUE(dir_.exists("logs/12122026.AUL"));

    // 800 bytes of older files and the day's file: entries until total + 15 reaches 1024.
    int written = 1;
    // 800 + 9 for the header + 14 entries of 15 bytes is 1019, and one more would pass 1024. The
    // 15th call therefore overwrites the 14th entry with the mark, which leaves written - 1 = 14
    // entries. The bound of 100 ends the loop if the limit never takes effect.
    while (!log.stopped() && written < 100) {
        log.writeEntry(7);
        ++written;
    }
    ASSERT_TRUE(log.stopped());
    std::string bytes = read("12142026.AUL");
    EXPECT_LE(800 + bytes.size(), 1024u);
    std::vector<UsageEntry> entries = entriesOf(bytes);
    EXPECT_EQ(entries.back().kind, kLogFull) << "the mark replaces the last entry";
    EXPECT_EQ(entries.size(), static_cast<size_t>(written - 1));
    log.writeEntry(3);
    EXPECT_EQ(read("12142026.AUL"), bytes) << "nothing more in this run";
}

TEST_F(UsageLogTest, TheDayFileIsNeverDeletedForSize)
{
    writeProfileInt("Logging", "MaxDiskSpace", 1);
    // The day's file alone is 9 + 1200 = 1209 bytes, over the limit even after the older file has
    // gone. It is kept, its last entry becomes the full mark, and the log stops at once.
    dir_.write("logs/12142026.AUL", std::string(9, '\0') + std::string(15 * 80, '\0'));
    oldFile("12012026.AUL", 300, 13 * kDay);
    UsageLog log(source());
    log.writeEntry(3);
    EXPECT_FALSE(dir_.exists("logs/12012026.AUL"));
    EXPECT_TRUE(dir_.exists("logs/12142026.AUL"));
    EXPECT_TRUE(log.stopped());
    EXPECT_EQ(entriesOf(read("12142026.AUL")).back().kind, kLogFull);
}

TEST_F(UsageLogTest, SettingsThatSwitchTheLogOff)
{
    struct Case {
        const char* name;
        int allow;
        int active;
    };
    // Either way the log's folder is made when the log starts, and no file is written.
    for (Case c : {Case{"not allowed", 0, 1}, Case{"not active", 1, 0}}) {
        // A fresh folder for each case, so that the second cannot find the folder made by the
        // first.
        test::TempDir dir;
        writeProfileString("Logging", "Directory", dir.file("off"));
        writeProfileInt("Logging", "AllowLogging", c.allow);
        writeProfileInt("Logging", "Active", c.active);
        UsageLog log(source());
        log.writeEntry(3);
        EXPECT_TRUE(dir.exists("off")) << c.name;
        EXPECT_FALSE(dir.exists("off/12142026.AUL")) << c.name;
        EXPECT_FALSE(log.isOpen()) << c.name;
    }
}

TEST_F(UsageLogTest, AFileCutOffInAnEntryIsCutBackToItsLastWholeEntry)
{
    {
        UsageLog log(source());
        log.writeEntry(3);
        log.writeEntry(3);
    }
    std::string bytes = read("12142026.AUL");
    // The whole file is 39 bytes; taking off 6 leaves the header, one entry and 9 bytes of the
    // second. The next run cuts back to 24 bytes before it appends. Otherwise the new entry would
    // start in the middle of a slot and every later one would be read shifted.
    dir_.write("logs/12142026.AUL", bytes.substr(0, bytes.size() - 6));  // a torn write
    UsageLog log(source());
    log.writeEntry(7);
    bytes = read("12142026.AUL");
    ASSERT_EQ(bytes.size(), 9u + 2 * 15);
    EXPECT_EQ(entriesOf(bytes)[1].kind, kTechnicianHelpEntry);

    dir_.write("logs/12142026.AUL", std::string("\x02\x04", 2));  // a torn header
    UsageLog fresh(source());
    fresh.writeEntry(3);
    bytes = read("12142026.AUL");
    // Two bytes are no usable header, so the file is begun again with a complete one; byte 5 is
    // its month.
    ASSERT_EQ(bytes.size(), 9u + 15);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[5], 12);
}

TEST(UsageLogEntry, AViewedNodeIsPlacedByItsAncestors)
{
    // Gives the node id of each numbered root. The ids are not in ascending order (1 is 3000, 2 is
    // 2000), so a mix-up of root number and id order would show.
    auto roots = [](std::int32_t id) -> std::optional<std::int32_t> {
        switch (id) {
        case 0: return 1000;
        case 1: return 3000;
        case 2: return 2000;
        default: return std::nullopt;
        }
    };
    // The last value is the node's id, which is matched against the roots. In the cases below, 812
    // and 44 come out as compId and itId, while 0 and -1 in those places mean that the step has
    // none.
    const ViewedStep article{5, 0, -1, 7100};
    const ViewedStep infoType{2, 0, 44, 7000};
    const ViewedStep component{0, 812, -1, 6000};
    const ViewedStep otherComponent{0, 813, -1, 5000};
    struct Case {
        const char* name;
        std::vector<ViewedStep> upwards;
        std::uint8_t kind;
        std::int32_t compId;
        std::int32_t itId;
    };
    // Steps run from the viewed node up to the top. The first component met wins, so 812 is taken
    // and 813 above it is ignored. A walk that ends at an unknown id such as 4000 counts as
    // outside, but keeps the itId found on the way.
    const Case cases[] = {
        {"under root 0", {article, infoType, component, {9, 0, -1, 1000}}, kViewRoot0, 812, 44},
        {"nearest component", {infoType, component, otherComponent, {9, 0, -1, 2000}}, kViewRoot2, 812, 44},
        {"under root 1", {article, {9, 0, -1, 3000}}, kViewRoot1, 0, -1},
        {"outside the roots", {article, infoType, {9, 0, -1, 4000}}, kViewOutside, 0, 44},
        {"nothing to walk", {}, kViewOutside, 0, -1},
    };
    for (const Case& c : cases) {
        UsageEntry e = viewEntry(c.upwards, 1068, roots);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.compId, c.compId) << c.name;
        EXPECT_EQ(e.itId, c.itId) << c.name;
        EXPECT_EQ(e.carId, 1068) << c.name;
    }
    UsageEntry e{23, 59, -5, kLogFull, 0x7FFFFFFF, -1};
    std::string bytes = encodeUsageEntry(e);
    // Numbers are stored with the lowest byte first: 23 and 59 are 17 and 3B, -5 is FB FF FF FF,
    // the kind takes one byte, and the last two numbers take four each, 15 bytes in total. One
    // byte fewer must decode to nothing.
    EXPECT_EQ(bytes, std::string("\x17\x3B\xFB\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF", 15));
    EXPECT_FALSE(decodeUsageEntry(bytes.substr(0, 14)));
}

}  // namespace
