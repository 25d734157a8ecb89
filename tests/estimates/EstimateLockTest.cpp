// Lock files of open estimates and the lock keeper, by the clock of the estimates folder (the
// manual clock in these tests).

#include <gtest/gtest.h>

#include "estimates/Estimate.h"
#include "estimates/EstimateLock.h"
#include "platform/os/Paths.h"
#include "tests/estimates/EstimateStorageFixture.h"

namespace {

using namespace kez;

// A fixed time lets the tests compute lock ages and expected file times to the second.
constexpr std::time_t kNow = 1773400000;

class EstimateLockTest : public kez::test::EstimateStorageFixture {
protected:
    void SetUp() override
    {
        EstimateStorageFixture::SetUp();
        platform::Clock::setManual(0, kNow);
    }
    // A missing file gives -1, which no test expects, so an absent lock fails the comparison
    // instead of passing for a real time.
    std::time_t writeTime(const std::string& name) const
    {
        return platform::fileModifiedTime(estimatePath(name)).value_or(-1);
    }
    // A lock file another computer wrote `age` seconds ago.
    void otherComputerLocked(const std::string& name, std::time_t age) const
    {
        // The text is the same for any age; only the modification time set below differs, so the
        // age of a lock is judged by that time and not by the date written inside.
        dir_.write("estimate/" + name, "BAY2\r\n03/13/2026 09:00:00\r\n");
        platform::setFileModifiedTime(estimatePath(name), kNow - age);
    }
    // The folder's clock can no longer be read: the estimates folder named by the settings
    // cannot take a file, while the lock files stay where they are.
    void breakTheFolderClock() const
    {
        sample::SampleIni ini;
        // The path runs through kez.ini, which is a file, so no folder can exist there and nothing
        // can be written to it.
        ini.set("Directories", "Estimate", dir_.file("kez.ini") + "/estimate");
        writeSettings(ini);
    }
};

// Only an upper-case .KEZ at the end of the path is replaced by .LOC. Any other name, lower-case
// .kez included, gets .LOC appended, and a .KEZ inside a folder name is left alone.
TEST_F(EstimateLockTest, LockFileNamesFollowTheEstimateFile)
{
    EXPECT_EQ(lockFilePath("/shop/estimate/00000012.KEZ"), "/shop/estimate/00000012.LOC");
    EXPECT_EQ(lockFilePath("/shop/estimate/00000012.kez"), "/shop/estimate/00000012.kez.LOC");
    EXPECT_EQ(lockFilePath("/shop/estimate/notes"), "/shop/estimate/notes.LOC");
    EXPECT_EQ(lockFilePath("/shop/old.KEZ/00000012.KEZ"), "/shop/old.KEZ/00000012.LOC");
}

TEST_F(EstimateLockTest, ALockIsReplacedOnlyOnceNineHundredSecondsOld)
{
    struct Case {
        std::time_t age;
        bool opens;
    };
    // The limit includes 900 itself. An age of -60 is a lock stamped ahead of the clock, which
    // counts as held.
    const Case cases[] = {{899, false}, {900, true}, {-60, false}, {86400, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        otherComputerLocked("00000003.LOC", c.age);
        // The log gathers boxes across passes, so it is emptied to let each case count its own.
        platform::MessageBoxes::clearLog();
        Estimate estimate;
        EXPECT_EQ(estimate.lock(estimatePath("00000003.KEZ")), c.opens);
        if (c.opens) {
            EXPECT_EQ(writeTime("00000003.LOC"), kNow);
            EXPECT_TRUE(platform::MessageBoxes::log().empty());
        } else {
            // A refused attempt must not refresh the other computer's lock, or that lock would
            // never grow old.
            EXPECT_EQ(writeTime("00000003.LOC"), kNow - c.age);
            ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
            const auto& box = platform::MessageBoxes::log()[0];
            EXPECT_NE(box.text.find("(INFORMATIONAL MESSAGE #1059)"), std::string::npos);
            EXPECT_EQ(box.helpId, 4037u);
            EXPECT_EQ(box.type & MB_ICONINFORMATION, MB_ICONINFORMATION);
        }
    }
}

TEST_F(EstimateLockTest, TheKeeperRefreshesTheLockSoAnotherComputerStaysOutForHours)
{
    ASSERT_EQ(takeEstimateLock(estimatePath("00000004.KEZ")), EstimateLockResult::Taken);
    std::string text = dir_.read("estimate/00000004.LOC");
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(estimateLockKeeper().fileName(), estimatePath("00000004.LOC"));
    ASSERT_TRUE(host_.timerTick);
    // The interval is in milliseconds: 300 seconds, a third of the age at which a lock may be
    // replaced.
    EXPECT_EQ(host_.interval, 300000u);

    // 36 ticks of 300 seconds make 10800 seconds, the 3 * 3600 expected below.
    for (int tick = 0; tick < 36; ++tick) {  // three hours
        platform::Clock::advance(300000);
        host_.timerTick();
    }
    EXPECT_EQ(writeTime("00000004.LOC"), kNow + 3 * 3600);
    // The lock is refused even to the process that holds it, because the last tick has just
    // renewed its time.
    EXPECT_EQ(takeEstimateLock(estimatePath("00000004.KEZ")), EstimateLockResult::Locked);

    estimateLockKeeper().stop();
    EXPECT_FALSE(host_.timerTick);
    platform::Clock::advance(300000);
    // With the keeper stopped, touching does nothing, so the file time stays behind the advanced
    // clock.
    estimateLockKeeper().touch();
    EXPECT_EQ(writeTime("00000004.LOC"), kNow + 3 * 3600);
}

TEST_F(EstimateLockTest, AClockThatCannotBeReadStampsNoTimeAndBreaksNoLock)
{
    ASSERT_EQ(takeEstimateLock(estimatePath("00000005.KEZ")), EstimateLockResult::Taken);
    // At 3600 seconds this lock is old enough to be replaced, so the refusal below comes from the
    // unreadable clock alone.
    otherComputerLocked("00000006.LOC", 3600);
    breakTheFolderClock();
    platform::Clock::advance(300000);
    estimateLockKeeper().touch();
    EXPECT_EQ(writeTime("00000005.LOC"), kNow);  // not time 0
    EXPECT_EQ(takeEstimateLock(estimatePath("00000006.KEZ")), EstimateLockResult::Locked);
}

TEST_F(EstimateLockTest, ReleasingStopsTheKeeperOfThatLockOnly)
{
    ASSERT_EQ(takeEstimateLock(estimatePath("00000007.KEZ")), EstimateLockResult::Taken);
    otherComputerLocked("00000008.LOC", 0);
    // Releasing a lock the keeper does not watch leaves it on its own file; releasing the watched
    // one empties the keeper's file name and removes the file.
    releaseEstimateLock(estimatePath("00000008.LOC"));
    EXPECT_EQ(estimateLockKeeper().fileName(), estimatePath("00000007.LOC"));
    releaseEstimateLock(estimatePath("00000007.LOC"));
    EXPECT_EQ(estimateLockKeeper().fileName(), "");
    EXPECT_FALSE(inFolder("00000007.LOC"));
}

}  // namespace
