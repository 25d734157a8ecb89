// The estimate locks the utility lists and removes: rows oldest first, only for estimates of
// the index, a damaged index listing what lies before the damage, and a lock in use removed only
// after a second confirmation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

struct RemovalCase {
    const char* name;
    const char* machine;  // "": this computer
    std::time_t age;
    bool confirm;         // the answer to the second question, when one is asked
    bool asked;
    bool removed;
};

class BrutilLockRemoval : public BrutilLocksTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(BrutilLockRemoval, AsksBeforeRemovingALockInUse)
{
    const auto& c = GetParam();
    std::string machine = *c.machine ? c.machine : computerName();
    lock("00000001.LOC", machine, c.age);
    auto list = listEstimateLocks(file("install/estimate"));
    ASSERT_EQ(list.rows.size(), 1u);
    bool asked = false;
    auto failed = removeEstimateLocks(file("install/estimate"), list.rows,
                                      [&](const EstimateLockRow& row, std::time_t age) {
                                          asked = true;
                                          EXPECT_EQ(row.machine, machine);
                                          EXPECT_NEAR(static_cast<double>(age), static_cast<double>(c.age), 5);
                                          return c.confirm;
                                      });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(exists("install/estimate/00000001.LOC"), !c.removed);
    EXPECT_TRUE(failed.empty());
}

const RemovalCase kRemovalCases[] = {
    {"LeftBehind", "SHOP-PC2", 3600, false, false, true},
    {"InUseKept", "SHOP-PC2", 60, false, true, false},
    {"InUseConfirmed", "SHOP-PC2", 60, true, true, true},
    {"ThisComputers", "", 60, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Locks, BrutilLockRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrutilLocksTest, LockRefreshedAfterTheQuestionStays)
{
    lock("00000001.LOC", "SHOP-PC2", 60);
    auto list = listEstimateLocks(file("install/estimate"));
    auto failed = removeEstimateLocks(file("install/estimate"), list.rows,
                                      [&](const EstimateLockRow&, std::time_t) {
                                          // The other computer writes its lock anew meanwhile.
                                          std::filesystem::remove(file("install/estimate/00000001.LOC"));
                                          lock("00000001.LOC", "SHOP-PC2", 0);
                                          return true;
                                      });
    EXPECT_TRUE(exists("install/estimate/00000001.LOC"));
    EXPECT_EQ(failed, std::vector<std::string>{"Water pump"});
}

TEST_F(BrutilLocksTest, LiveLockOfASecondProcessNeedsConfirmation)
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
    removeEstimateLocks(file("install/estimate"), list.rows,
                        [](const EstimateLockRow&, std::time_t) { return false; });
    EXPECT_TRUE(exists("install/estimate/00000002.LOC"));
}

}  // namespace
}  // namespace kez::test
