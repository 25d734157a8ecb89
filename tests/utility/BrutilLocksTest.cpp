// The estimate locks the utility lists and removes: rows oldest first, only for estimates of
// the index, a damaged index listing what lies before the damage, and every checked lock removed
// whatever its age, without a second question, unless another computer has taken it since.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sys/stat.h>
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

// A lock its holder refreshed since the list was shown (Kez's lock keeper moves its write time
// while the estimate is open, and writes nothing) is still the lock the user checked, and goes.
// One that another computer holds now is not: taken over as Kez takes a stale lock (deleted,
// then made anew with that computer's name and time, where the file system commonly hands the
// new file the inode number just freed), written over in place, or renamed over it: it stays,
// and its estimate is named among those not unlocked.
TEST_F(BrutilLocksTest, ALockRefreshedGoesAndALockTakenSinceStays)
{
    const std::string path = file("install/estimate/00000000.LOC");
    const std::string taken = "SHOP-PC2\r\n12/14/2026 09:30:00\r\n";
    struct Case {
        const char* name;
        std::function<void()> change;
        bool stays;
    };
    const Case cases[] = {
        {"refreshed by its keeper",
         [&] {
             int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const timespec times[2] = {{now_, 0}, {now_, 0}};
             ::futimens(fd, times);
             ::close(fd);
         },
         false},
        {"taken over by another computer",
         [&] {
             ASSERT_EQ(::unlink(path.c_str()), 0);
             ASSERT_TRUE(createNewFile(path, taken));
         },
         true},
        {"written over in place by another computer",
         [&] {
             int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, taken.data(), taken.size()), static_cast<ssize_t>(taken.size()));
             ::close(fd);
         },
         true},
        {"renamed over by another computer",
         [&] {
             write("install/estimate/taken.tmp", taken);
             std::filesystem::rename(file("install/estimate/taken.tmp"), path);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock("00000000.LOC", "SHOP-PC1", 3600);
        auto list = listEstimateLocks(file("install/estimate"));
        ASSERT_EQ(names(list.rows), std::vector<std::string>{"Brakes@SHOP-PC1"});
        c.change();
        // Whether the file standing now has the listed one's inode number: the check must hold
        // either way.
        auto now = FileIdentity::of(path);
        ASSERT_TRUE(now && list.rows[0].identity);
        const bool sameInode = now->inode == list.rows[0].identity->inode;
        RecordProperty(std::string(c.name) + ": same inode", sameInode ? "yes" : "no");
        SCOPED_TRACE(sameInode ? "the same inode number" : "another inode number");
        EXPECT_EQ(removeEstimateLocks(list.rows),
                  c.stays ? std::vector<std::string>{"Brakes"} : std::vector<std::string>{});
        EXPECT_EQ(exists("install/estimate/00000000.LOC"), c.stays);
        if (c.stays) {
            EXPECT_EQ(read("install/estimate/00000000.LOC"), taken);
        }
        std::filesystem::remove(path);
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
