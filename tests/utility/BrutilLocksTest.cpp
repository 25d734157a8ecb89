// The estimate locks the utility lists and removes: rows oldest first, only for estimates of
// the index, a damaged index listing what lies before the damage, and every checked lock removed
// whatever its age, without a second question.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "estimates/EstimateTime.h"
#include "tests/utility/UtilityFixture.h"
#include "utility/EstimateLocks.h"

namespace kez::test {
namespace {

class BrutilLocksTest : public UtilityFixture {
protected:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        addEstimate("install/estimate", "00000000.KEZ", "Brakes", "a");
        addEstimate("install/estimate", "00000001.KEZ", "Water pump", "b");
        addEstimate("install/estimate", "00000002.KEZ", "Clutch", "c");
        now_ = folderNow(file("install/estimate"));
    }

    void lock(const std::string& name, const std::string& machine, std::time_t age)
    {
        write("install/estimate/" + name, machine + "\r\n12/14/2026 09:00:00\r\n");
        platform::setFileModifiedTime(file("install/estimate/" + name), now_ - age);
    }

    std::vector<std::string> names(const std::vector<EstimateLockRow>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.name + "@" + row.machine);
        return out;
    }

    std::time_t now_ = 0;
};

TEST_F(BrutilLocksTest, RowsRunFromTheOldestLock)
{
    lock("00000000.LOC", "SHOP-PC1", 3600);
    lock("00000002.loc", "SHOP-PC2", 7200);  // the name's case does not matter
    write("install/estimate/00000007.LOC", "UNLISTED\r\n");
    auto list = listEstimateLocks(file("install/estimate"));
    EXPECT_TRUE(list.error.empty());
    ASSERT_EQ(names(list.rows), (std::vector<std::string>{"Clutch@SHOP-PC2", "Brakes@SHOP-PC1"}));
    EXPECT_EQ(list.rows[0].vid, "VID-Clutch");
    EXPECT_EQ(list.rows[0].number, 1006);
    EXPECT_EQ(list.rows[0].lockedText, lockTimeText(now_ - 7200));
}

TEST_F(BrutilLocksTest, DamagedIndexListsTheEntriesBeforeTheDamage)
{
    lock("00000000.LOC", "SHOP-PC1", 3600);
    lock("00000002.LOC", "SHOP-PC2", 3600);
    std::string index = read("install/estimate/DIR.KEZ");
    // The last entry's bytes are cut and followed by rubbish.
    write("install/estimate/DIR.KEZ", index.substr(0, index.size() - 40) + std::string(30, '\xEE'));
    auto list = listEstimateLocks(file("install/estimate"));
    EXPECT_EQ(names(list.rows), (std::vector<std::string>{"Brakes@SHOP-PC1"}));
}

// Fresh or left behind, of another computer or of this one: each checked lock goes, and the
// user is asked nothing more.
TEST_F(BrutilLocksTest, RemovesFreshAndStaleLocksAlike)
{
    struct Case {
        const char* lock;
        const char* machine;  // "": this computer
        std::time_t age;
    } cases[] = {
        {"00000000.LOC", "SHOP-PC2", 60},
        {"00000001.LOC", "SHOP-PC2", 3600},
        {"00000002.loc", "", 60},
    };
    for (const Case& c : cases)
        lock(c.lock, *c.machine ? c.machine : computerName(), c.age);
    auto list = listEstimateLocks(file("install/estimate"));
    ASSERT_EQ(list.rows.size(), std::size(cases));
    std::filesystem::remove(file("install/estimate/00000002.loc"));  // gone since it was listed
    EXPECT_TRUE(removeEstimateLocks(list.rows).empty());
    for (const Case& c : cases)
        EXPECT_FALSE(exists(std::string("install/estimate/") + c.lock)) << c.lock;
    EXPECT_TRUE(messages().empty());
}

// A lock its holder refreshed since the list was shown (Kez moves its write time while the
// estimate is open) is still the lock the user checked, and goes; one that another computer
// put in its place is not: it stays, and its estimate is named among those not unlocked.
TEST_F(BrutilLocksTest, ALockRefreshedGoesAndALockReplacedStays)
{
    struct Case {
        const char* name;
        bool replaced;  // else refreshed in place
    } cases[] = {{"refreshed", false}, {"replaced", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock("00000000.LOC", "SHOP-PC1", 3600);
        auto list = listEstimateLocks(file("install/estimate"));
        ASSERT_EQ(names(list.rows), std::vector<std::string>{"Brakes@SHOP-PC1"});
        if (c.replaced) {
            // Made beside it and renamed over it: another file, whatever inode numbers are reused.
            write("install/estimate/taken.tmp", "SHOP-PC2\r\n12/14/2026 09:30:00\r\n");
            std::filesystem::rename(file("install/estimate/taken.tmp"),
                                    file("install/estimate/00000000.LOC"));
        } else {
            platform::setFileModifiedTime(file("install/estimate/00000000.LOC"), now_);
        }
        EXPECT_EQ(removeEstimateLocks(list.rows),
                  c.replaced ? std::vector<std::string>{"Brakes"} : std::vector<std::string>{});
        EXPECT_EQ(exists("install/estimate/00000000.LOC"), c.replaced);
        std::filesystem::remove(file("install/estimate/00000000.LOC"));
    }
}

TEST_F(BrutilLocksTest, LiveLockOfASecondProcessIsRemovedWithoutAQuestion)
{
    std::string lockPath = file("install/estimate/00000002.LOC");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("KEZ_COMPUTERNAME", "SERVICE-BAY", 1);
        bool made = createNewFile(lockPath, computerName() + "\r\n12/14/2026 09:00:00\r\n");
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto list = listEstimateLocks(file("install/estimate"));
    ASSERT_EQ(names(list.rows), std::vector<std::string>{"Clutch@SERVICE-BAY"});
    EXPECT_TRUE(removeEstimateLocks(list.rows).empty());
    EXPECT_FALSE(exists("install/estimate/00000002.LOC"));
}

}  // namespace
}  // namespace kez::test
