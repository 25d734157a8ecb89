#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/DataHost.h"
#include "firewall/Gatemoor.h"
#include "platform/firewall/KeySecurity.h"
#include "platform/os/Registry.h"
#include "reusable/DebugLog.h"
#include "tests/firewall/GatemoorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using kez::test::PrivateHive;

constexpr const char* kProductKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Data";

// The ACL of a file as getfacl prints it, without comments.
std::string getfacl(const std::string& path)
{
    std::string command = "getfacl --omit-header --absolute-names '" + path + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe))
        out += chunk.data();
    if (pipe)
        ::pclose(pipe);
    return out;
}

class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(hive_.dir().file("install/estimates"));
        fs::create_directories(hive_.dir().file("data/disc1"));
        fs::create_directories(hive_.dir().file("elsewhere"));
        hive_.dir().write("install/kez.ini", "[DeviceWindow]\nDevice_0=" +
                                                 hive_.dir().file("data") + ",0\n");
        hive_.dir().write("install/estimates/1.est", "estimate");
        platform::Registry::writeString(kez::kInstallationKey, "Path", install());
        platform::Registry::writeString(kez::kInstallationKey, "UsersGroup", "users");
        BRReusable::resetDebugLogPath();
    }
    void TearDown() override { BRReusable::resetDebugLogPath(); }

    std::string install() const { return hive_.dir().file("install"); }
    std::string log() const
    {
        return hive_.dir().exists("install/kiv_debugmsg.log")
                   ? hive_.dir().read("install/kiv_debugmsg.log")
                   : std::string();
    }

    PrivateHive hive_;
};

TEST_F(PermissionsTest, FolderGetsEntryForUsersThatFilesBelowInherit)
{
    ASSERT_EQ(SetFilePermissions(hive_.dir().file("install/estimates").c_str()), 0);
    std::string acl = getfacl(hive_.dir().file("install/estimates"));
    EXPECT_NE(acl.find("\ngroup:users:rwx"), std::string::npos) << acl;
    EXPECT_NE(acl.find("default:group:users:rwx"), std::string::npos) << acl;

    hive_.dir().write("install/estimates/2.est", "new");
    EXPECT_NE(getfacl(hive_.dir().file("install/estimates/2.est")).find("group:users:rwx"),
              std::string::npos);

    // Again: the entry is set once more, not doubled.
    ASSERT_EQ(SetFilePermissions(hive_.dir().file("install/estimates").c_str()), 0);
    acl = getfacl(hive_.dir().file("install/estimates"));
    EXPECT_EQ(acl.find("\ngroup:users:"), acl.rfind("\ngroup:users:"));

    ASSERT_EQ(SetFilePermissions(hive_.dir().file("install/estimates/1.est").c_str()), 0);
    acl = getfacl(hive_.dir().file("install/estimates/1.est"));
    EXPECT_NE(acl.find("group:users:rwx"), std::string::npos) << acl;
    EXPECT_EQ(acl.find("default:"), std::string::npos) << acl;
    EXPECT_EQ(log(), "");
}

TEST_F(PermissionsTest, FileResultsAndLogEntries)
{
    fs::create_symlink(hive_.dir().file("elsewhere"), hive_.dir().file("install/link"));
    struct Case {
        std::string path;
        std::int32_t result;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {hive_.dir().file("data/disc1"), 0, nullptr},
        {hive_.dir().file("install/missing"), ERROR_FILE_NOT_FOUND, "Failed to retrieve DACL."},
        {hive_.dir().file("elsewhere"), ERROR_ACCESS_DENIED, "Failed to retrieve DACL."},
        {hive_.dir().file("install/../elsewhere"), ERROR_ACCESS_DENIED, nullptr},
        {hive_.dir().file("install/link"), ERROR_ACCESS_DENIED, nullptr},
        {"/etc", ERROR_ACCESS_DENIED, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SetFilePermissions(c.path.c_str()), c.result);
        if (c.logged) {
            EXPECT_NE(log().find("SetObjectPermissions calling AtlGetDacl(" + c.path + "\")"),
                      std::string::npos)
                << log();
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
    }
    EXPECT_EQ(getfacl(hive_.dir().file("elsewhere")).find("group:users"), std::string::npos);
    EXPECT_EQ(getfacl("/etc").find("group:users"), std::string::npos);
}

// Every data location the settings list, in all three key families and over the whole range
// of numbers, may be opened; a key past the range names no data folder.
TEST_F(PermissionsTest, EveryListedDataFolderMayBeOpened)
{
    struct Case {
        const char* key;
        const char* value;  // after the folder
        std::int32_t result;
    };
    const Case cases[] = {
        {"Device_0", ",0", 0},     {"Device_99", ",1", 0}, {"Device_254", ",0", 0},
        {"Subset_0", "", 0},       {"Subset_254", "", 0},  {"Final_7", "", 0},
        {"Device_255", ",0", ERROR_ACCESS_DENIED},
    };
    std::string settings = "[DeviceWindow]\n";
    for (const Case& c : cases) {
        fs::create_directories(hive_.dir().file(std::string("locations/") + c.key));
        settings += std::string(c.key) + "=" + hive_.dir().file(std::string("locations/") + c.key) +
                    c.value + "\n";
    }
    hive_.dir().write("install/kez.ini", settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string folder = hive_.dir().file(std::string("locations/") + c.key);
        EXPECT_EQ(SetFilePermissions(folder.c_str()), c.result);
        EXPECT_EQ(getfacl(folder).find("group:users:rwx") != std::string::npos, c.result == 0);
    }
}

TEST_F(PermissionsTest, UnknownUsersGroupFailsToAddTheEntry)
{
    platform::Registry::writeString(kez::kInstallationKey, "UsersGroup", "no-such-group-gm");
    EXPECT_EQ(SetFilePermissions(install().c_str()), 1332);
    EXPECT_NE(log().find("SetObjectPermissions calling CDacl::AddAllowedAce(\"AuthenticatedUser\")"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Failed to add ACE."), std::string::npos);
}

TEST_F(PermissionsTest, OrdinaryUserCannotChangeAnotherUsersFile)
{
    if (!kez::test::runningAsRoot())
        GTEST_SKIP() << "needs root to make a file of another user";
    ::chmod(hive_.dir().path().c_str(), 0755);
    ::chmod(install().c_str(), 0755);
    ::chmod(hive_.dir().file("registry.reg").c_str(), 0644);
    std::string file = hive_.dir().file("install/estimates/1.est");
    EXPECT_EQ(kez::test::runAsUser(kez::test::kNobody,
                                   [&] { return SetFilePermissions(file.c_str()); }),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(getfacl(file).find("group:users"), std::string::npos);
}

TEST_F(PermissionsTest, RegistryKeysOfTheInstallationGetAuthenticatedUsers)
{
    platform::Registry::writeString(kProductKey, "Kept", "1");
    platform::Registry::writeString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Kept", "1");
    struct Case {
        const char* name;
        std::int32_t result;
    };
    const std::vector<Case> cases = {
        {"MACHINE\\SOFTWARE\\Brimolt Corporation\\Data", 0},
        {"machine\\software\\brimolt corporation\\data", 0},
        {"MACHINE\\SOFTWARE\\Brimolt Corporation\\Missing", ERROR_FILE_NOT_FOUND},
        {"MACHINE\\SOFTWARE\\Other", ERROR_ACCESS_DENIED},
        {"MACHINE\\SOFTWARE\\Brimolt CorporationX", ERROR_FILE_NOT_FOUND},
        {"NOWHERE\\SOFTWARE", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetRegKeyPermissions(c.name), c.result);
    }
    std::vector<platform::firewall::KeyAccessEntry> entries;
    ASSERT_EQ(platform::firewall::readKeyAccessList(kProductKey, entries), ERROR_SUCCESS);
    const platform::firewall::KeyAccessEntry expected{"S-1-5-11", 0xF003F, 3};
    EXPECT_EQ(entries, (std::vector{expected, expected}));
    EXPECT_EQ(platform::Registry::readString(kProductKey, "Kept"), "1");
    ASSERT_EQ(platform::firewall::readKeyAccessList("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", entries),
              ERROR_SUCCESS);
    EXPECT_TRUE(entries.empty());
}

}  // namespace
