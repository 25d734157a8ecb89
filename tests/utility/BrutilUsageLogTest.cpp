// The usage logs: stray logs moved into the log folder, Clear keeping today's log, and the copy
// to the floppy, smallest first, asking for a new disc when the next log does not fit, and
// going on after Retry at a missing floppy.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/os/Clock.h"
#include "tests/utility/UtilityFixture.h"
#include "utility/UsageLogs.h"

namespace kez::test {
namespace {

// Answers the copy's questions from a script and records what it was told.
class ScriptedUser : public FloppyBackupUser {
public:
    std::vector<bool> newDiscAnswers;
    bool retry = false;
    std::function<void()> onRetry;  // what happens while the box shows
    std::vector<std::string> said;
    std::vector<std::string> copied;
    int lastPercent = -1;

    bool retryWithoutFloppy() override
    {
        said.push_back("No floppy in Drive A:");
        if (onRetry)
            onRetry();
        return retry;
    }
    void tell(const std::string& text, bool) override { said.push_back(text); }
    bool askForNewDisc(const std::string& prompt) override
    {
        said.push_back(prompt);
        if (newDiscAnswers.empty())
            return false;
        bool answer = newDiscAnswers.front();
        newDiscAnswers.erase(newDiscAnswers.begin());
        return answer;
    }
    void progress(const std::string& from, const std::string&, int percent) override
    {
        std::string name = std::filesystem::path(from).filename().string();
        if (!name.empty() && (copied.empty() || copied.back() != name))
            copied.push_back(name);
        lastPercent = percent;
    }
};

class BrutilUsageLogTest : public UtilityFixture {
public:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        logs_ = usageLogFolder(folders_.installation);
        std::filesystem::create_directories(logs_);
    }
    std::string logs_;
};

TEST_F(BrutilUsageLogTest, LogFolderEndsWithASeparator)
{
    EXPECT_EQ(usageLogFolder("D:\\Shop"), "D:\\Shop\\LogFiles\\");
    EXPECT_EQ(usageLogFolder(file("install")), file("install/LogFiles/"));
}

struct ClearCase {
    const char* name;
    std::vector<std::string> files;
    int deleted;
    std::vector<std::string> left;
};

class BrutilUsageLogClear : public BrutilUsageLogTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(BrutilUsageLogClear, KeepsTodaysLog)
{
    const auto& c = GetParam();
    std::string today = usageLogName(platform::Clock::now());
    for (std::string name : c.files) {
        if (name == "TODAY")
            name = today;
        write("install/LogFiles/" + name, "log");
    }
    EXPECT_EQ(clearUsageLogs(logs_, platform::Clock::now()), c.deleted);
    std::vector<std::string> left;
    for (const auto& name : filesOf("install/LogFiles"))
        left.push_back(name == today ? "TODAY" : name);
    EXPECT_EQ(left, c.left);
}

const ClearCase kClearCases[] = {
    {"OnlyToday", {"TODAY"}, 0, {"TODAY"}},
    {"OldAndMarked", {"TODAY", "01022026.AUL", "01032026.bUL", "notes.txt"}, 2, {"TODAY", "notes.txt"}},
    {"Empty", {}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Logs, BrutilUsageLogClear, ::testing::ValuesIn(kClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrutilUsageLogTest, FloppyTakesTheSmallestLogsFirst)
{
    defineDrive('A', DRIVE_REMOVABLE, "floppy");
    platform::Drives::setFreeSpace('A', 35 * 1024, platform::Drives::FreeSpaceRule::LessFiles);
    write("install/LogFiles/11012026.AUL", std::string(10 * 1024, 'a'));
    write("install/LogFiles/11022026.AUL", std::string(30 * 1024, 'b'));
    write("install/11032026.AUL", std::string(20 * 1024, 'c'));  // a stray log
    ScriptedUser user;
    EXPECT_EQ(backupLogsToFloppy(folders_.installation, logs_, user), FloppyBackupResult::Incomplete);
    EXPECT_EQ(user.copied, (std::vector<std::string>{"11012026.AUL", "11032026.AUL"}));
    EXPECT_EQ(user.said, std::vector<std::string>{"Insert new disk into drive A:"});
    EXPECT_EQ(filesOf("floppy"), (std::vector<std::string>{"11012026.AUL", "11032026.AUL"}));
    EXPECT_EQ(filesOf("install/LogFiles"),
              (std::vector<std::string>{"11012026.bUL", "11022026.AUL", "11032026.bUL"}));

    // A new disc: the next backup deletes the marked logs and copies the last one.
    std::filesystem::remove_all(file("floppy"));
    std::filesystem::create_directories(file("floppy"));
    ScriptedUser second;
    EXPECT_EQ(backupLogsToFloppy(folders_.installation, logs_, second), FloppyBackupResult::Complete);
    EXPECT_TRUE(second.said.empty());
    EXPECT_EQ(second.lastPercent, 100);
    EXPECT_EQ(filesOf("install/LogFiles"), std::vector<std::string>{"11022026.bUL"});
}

TEST_F(BrutilUsageLogTest, NothingToCopy)
{
    write("install/LogFiles/11012026.bUL", "marked");
    ScriptedUser user;
    EXPECT_EQ(backupLogsToFloppy(folders_.installation, logs_, user),
              FloppyBackupResult::NothingToCopy);
    EXPECT_EQ(user.said, std::vector<std::string>{"There are no files to backup"});
    EXPECT_FALSE(exists("install/LogFiles/11012026.bUL"));
    EXPECT_EQ(floppyBackupEnd(FloppyBackupResult::NothingToCopy), "");
}

// Retry at "No floppy" goes on without looking again: the drive's folder is made, which fails
// without a floppy ("A:" cannot be made) and leaves the copy incomplete.
TEST_F(BrutilUsageLogTest, NoFloppy)
{
    struct Case {
        const char* what;
        bool retry;
        bool insertWhileAsked;
        std::vector<std::string> said;
        FloppyBackupResult result;
    } cases[] = {
        {"cancelled", false, false, {"No floppy in Drive A:"}, FloppyBackupResult::NotStarted},
        {"retried without a floppy", true, false,
         {"No floppy in Drive A:", "Could not create directory 'A:'"},
         FloppyBackupResult::Incomplete},
        {"retried once the floppy is in", true, true, {"No floppy in Drive A:"},
         FloppyBackupResult::Complete},
    };
    write("install/LogFiles/11012026.AUL", "log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUser user;
        user.retry = c.retry;
        if (c.insertWhileAsked)
            user.onRetry = [&] { defineDrive('A', DRIVE_REMOVABLE, "floppy"); };
        EXPECT_EQ(backupLogsToFloppy(folders_.installation, logs_, user), c.result);
        EXPECT_EQ(user.said, c.said);
    }
    EXPECT_EQ(filesOf("floppy"), std::vector<std::string>{"11012026.AUL"});
    EXPECT_EQ(floppyBackupEnd(FloppyBackupResult::Incomplete), "Operation was incomplete");
}

TEST_F(BrutilUsageLogTest, SizesAndFreeSpaceBeyondFourGigabytes)
{
    // A fixed drive reporting 5 GB free takes a log that a 32-bit free space would refuse.
    defineDrive('A', DRIVE_FIXED, "bigdisk");
    platform::Drives::setFreeSpace('A', 5ULL << 30);
    write("install/LogFiles/11012026.AUL", "log");
    ScriptedUser user;
    EXPECT_EQ(backupLogsToFloppy(folders_.installation, logs_, user), FloppyBackupResult::Complete);
}

}  // namespace
}  // namespace kez::test
