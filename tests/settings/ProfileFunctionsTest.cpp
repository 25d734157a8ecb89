/*
 * Runs the settings functions on real files: values are written to an INI file, read back and
 * deleted, and the rules for where that file lies and when it is refused are checked. The fixture
 * records kez.ini in a temporary directory before a test, and later calls name just a section and
 * key and work on that recorded path. The BRIMOLT section of WIN.INI is a second piece of shared
 * state, because it can name another settings file, so teardown clears both.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/os/Profile.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;

class ProfileFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { setProfileFile(dir_.file("kez.ini")); }
    void TearDown() override
    {
        clearProfileFile();
        // A null key deletes the whole section, so an INIFile value set by one test does not reach
        // the next.
        WriteProfileStringA("BRIMOLT", nullptr, nullptr);
    }
    kez::test::TempDir dir_;
};

TEST_F(ProfileFunctionsTest, DeleteGivesTheDefaultAgain)
{
    EXPECT_NE(writeProfileInt("Options", "NotSplash", 1), 0);
    EXPECT_EQ(getProfileInt("options", "NotSplash", 0), 1);  // one section, any case
    EXPECT_NE(deleteProfileEntry("OPTIONS", "notsplash"), 0);
    EXPECT_EQ(getProfileInt("Options", "NotSplash", 7), 7);
}

TEST_F(ProfileFunctionsTest, IntegersTakeTheLeadingDigits)
{
    writeProfileString("Window", "x", "120px");
    writeProfileString("Window", "y", "px");
    EXPECT_EQ(getProfileInt("Window", "x", -1), 120);
    // The default is for a missing entry. "px" is present but has no leading digits, so it reads
    // as 0 and not as -1.
    EXPECT_EQ(getProfileInt("Window", "y", -1), 0);
}

TEST_F(ProfileFunctionsTest, NothingHappensBeforeTheFileIsRecorded)
{
    clearProfileFile();
    EXPECT_EQ(writeProfileString("Options", "IN_HOUSE", "1"), 0);
    EXPECT_EQ(getProfileString("Options", "IN_HOUSE", "dflt"), "dflt");
    EXPECT_FALSE(dir_.exists("kez.ini"));
}

TEST_F(ProfileFunctionsTest, SettingsFileLocation)
{
    const std::string program = dir_.file("bin/kez");
    const std::string besideProgram = dir_.file("bin") + "/kez.ini";
    // WIN.INI's value; the default name, compared exactly, means the program's folder.
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, besideProgram},
        {"kez.ini", besideProgram},
        {"KEZ.INI", "KEZ.INI"},
        {"", besideProgram},
        {"/srv/shop/kez.ini", "/srv/shop/kez.ini"},
    };
    for (const auto& [value, location] : cases) {
        // A null value deletes the key, which makes the first case the "not set" one.
        WriteProfileStringA("BRIMOLT", "INIFile", value);
        EXPECT_EQ(settingsFileLocation(program), location) << (value ? value : "not set");
    }
}

TEST_F(ProfileFunctionsTest, SettingsOthersCouldChangeAreRefused)
{
    const std::string settings = dir_.file("kez.ini");
    EXPECT_FALSE(settingsFileProblem(settings));  // none yet
    ASSERT_NE(writeProfileInt("Options", "NotSplash", 1), 0);
    EXPECT_FALSE(settingsFileProblem(settings));

    ASSERT_EQ(::chmod(settings.c_str(), 0666), 0);
    auto problem = settingsFileProblem(settings);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(settings + " is not read: " + settings + " can be written by all"),
              std::string::npos)
        << *problem;
    // Back to a mode that is accepted, so that the next refusal can come from WIN.INI alone.
    ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);

    // WIN.INI may name the settings file, so it is held to the same rule.
    ASSERT_TRUE(WriteProfileStringA("BRIMOLT", "INIFile", settings.c_str()));
    const std::string winIni = platform::windowsFolder() + "/win.ini";
    // Write permission for the group is already enough for a refusal.
    ASSERT_EQ(::chmod(winIni.c_str(), 0664), 0);
    // The answer is kept and the mode restored before anything is asserted, since a failing ASSERT
    // leaves the test at once and would leave win.ini writable by the group.
    problem = settingsFileProblem(settings);
    ::chmod(winIni.c_str(), 0644);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(winIni + " is not read"), std::string::npos) << *problem;

    // Nor is what is no regular file: a FIFO would hold the program until someone wrote to it.
    ASSERT_EQ(::unlink(settings.c_str()), 0);
    // Mode 0600 rules out the permission check as the cause of the refusal.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    problem = settingsFileProblem(settings);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(settings + " is not read: it is not a regular file"),
              std::string::npos)
        << *problem;
}

TEST_F(ProfileFunctionsTest, LongValuesAreCut)
{
    writeProfileString("Estimate Setup", "Header", std::string(5000, 'h'));
    EXPECT_EQ(getProfileString("Estimate Setup", "Header", "").size(), 4095u);
}

}  // namespace
