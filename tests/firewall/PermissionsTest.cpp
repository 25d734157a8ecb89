/*
 * Calls the two permission exports and checks three things: the code returned, the access list
 * that results, and what was logged. File lists are read with the system's getfacl command and key
 * lists through readKeyAccessList. The fixture lays out an installation, a data folder and a
 * folder outside both, and records the installation path and the users group in a private hive.
 * The host therefore needs getfacl and a group called "users". The log lies inside the
 * installation folder, so its path is reset around each test.
 */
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

// The same key the exports are given as "MACHINE\\SOFTWARE\\...": they take the short root name,
// the registry helpers the full one.
constexpr const char* kProductKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Data";

// The ACL of a file as getfacl prints it, without comments.
std::string getfacl(const std::string& path)
{
    // The path is quoted for the shell, and error output joins the result so that it shows in a
    // failed check's message.
    std::string command = "getfacl --omit-header --absolute-names '" + path + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> chunk{};
    // fgets takes at most 255 characters at a time; a longer line simply arrives in several pieces
    // and is joined again.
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
        // Exists before any call, so tests can tell existing files from ones made afterwards.
        hive_.dir().write("install/estimates/1.est", "estimate");
        platform::Registry::writeString(kez::kInstallationKey, "Path", install());
        platform::Registry::writeString(kez::kInstallationKey, "UsersGroup", "users");
        // Each test has its own folder, so a log path kept from an earlier test would lead to the
        // wrong place.
        BRReusable::resetDebugLogPath();
    }
    void TearDown() override { BRReusable::resetDebugLogPath(); }

    std::string install() const { return hive_.dir().file("install"); }
    // A missing log reads as empty text, so comparing with "" shows that nothing was logged.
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
    // The leading line break matters: "default:group:users:rwx" contains the same words, and
    // without it the default entry alone would satisfy this check.
    EXPECT_NE(acl.find("\ngroup:users:rwx"), std::string::npos) << acl;
    // The default entry is the one new files take over, as the next step shows.
    EXPECT_NE(acl.find("default:group:users:rwx"), std::string::npos) << acl;

    hive_.dir().write("install/estimates/2.est", "new");
    // getfacl may print a note on effective rights after an entry that the file's mask limits; the
    // search ends at "rwx", so that makes no difference.
    EXPECT_NE(getfacl(hive_.dir().file("install/estimates/2.est")).find("group:users:rwx"),
              std::string::npos);

    // Again: the entry is set once more, not doubled.
    ASSERT_EQ(SetFilePermissions(hive_.dir().file("install/estimates").c_str()), 0);
    acl = getfacl(hive_.dir().file("install/estimates"));
    // The first and the last match are at the same position, so there is only one such entry.
    EXPECT_EQ(acl.find("\ngroup:users:"), acl.rfind("\ngroup:users:"));

    ASSERT_EQ(SetFilePermissions(hive_.dir().file("install/estimates/1.est").c_str()), 0);
    acl = getfacl(hive_.dir().file("install/estimates/1.est"));
    EXPECT_NE(acl.find("group:users:rwx"), std::string::npos) << acl;
    // Only folders can carry default entries, so a plain file must get the access entry alone.
    EXPECT_EQ(acl.find("default:"), std::string::npos) << acl;
    EXPECT_EQ(log(), "");
}

// What the folder holds already inherits the entry too, as what is made there later does: all
// the way down, while a link is passed over and what it leads to is left as it was.
TEST_F(PermissionsTest, WhatTheFolderHoldsAlreadyInheritsTheEntry)
{
    fs::create_directories(hive_.dir().file("install/estimates/old/older"));
    hive_.dir().write("install/estimates/old/older/3.est", "older");
    hive_.dir().write("elsewhere/secret.txt", "secret");
    // One link leads to a file and one to a folder, since passing over them means both not
    // changing the target and not descending into it.
    fs::create_symlink(hive_.dir().file("elsewhere/secret.txt"),
                       hive_.dir().file("install/estimates/link.est"));
    fs::create_directory_symlink(hive_.dir().file("elsewhere"),
                                 hive_.dir().file("install/estimates/linked"));
    // Starts at the installation folder, so both links are met on the way down rather than named
    // by the caller.
    ASSERT_EQ(SetFilePermissions(install().c_str()), 0);
    for (const char* below : {"install/kez.ini", "install/estimates/1.est", "install/estimates/old",
                              "install/estimates/old/older/3.est"})
        EXPECT_NE(getfacl(hive_.dir().file(below)).find("\ngroup:users:rwx"), std::string::npos)
            << below;
    // A nested folder needs the default entry as well, or files made in it later would inherit
    // nothing.
    EXPECT_NE(getfacl(hive_.dir().file("install/estimates/old/older")).find("default:group:users:rwx"),
              std::string::npos);
    for (const char* outside : {"elsewhere", "elsewhere/secret.txt"})
        EXPECT_EQ(getfacl(hive_.dir().file(outside)).find("group:users"), std::string::npos)
            << outside;
    EXPECT_EQ(log(), "");
}

// Whatever the installer names is opened, inside the installation or not; a link on the way is
// refused without being followed, and the folder it leads to is left as it was.
TEST_F(PermissionsTest, FileResultsAndLogEntries)
{
    fs::create_directories(hive_.dir().file("private/sub"));
    fs::create_symlink(hive_.dir().file("private"), hive_.dir().file("install/link"));
    fs::create_symlink(hive_.dir().file("private"), hive_.dir().file("linked"));
    hive_.dir().write("private/secret.txt", "root only");
    // A hard link shares its access list with the file's other name, so changing it here would
    // also change private/secret.txt, which the last loop would notice.
    fs::create_hard_link(hive_.dir().file("private/secret.txt"),
                         hive_.dir().file("install/second-name.txt"));
    // Opening a pipe for reading normally waits for a writer; the row for it must succeed without
    // hanging.
    ASSERT_EQ(::mkfifo(hive_.dir().file("install/pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::int32_t result;
        const char* logged;  // null: nothing logged
    };
    // A ".." in the path is accepted, while a link is refused both as the last part
    // ("install/link") and in the middle ("linked/sub"), where the last part is a real folder.
    const std::vector<Case> cases = {
        {hive_.dir().file("data/disc1"), 0, nullptr},
        {hive_.dir().file("elsewhere"), 0, nullptr},
        {hive_.dir().file("install/../data"), 0, nullptr},
        {hive_.dir().file("install/pipe"), 0, nullptr},
        {hive_.dir().file("install/missing"), ERROR_FILE_NOT_FOUND, "Failed to retrieve DACL."},
        {hive_.dir().file("install/link"), ERROR_ACCESS_DENIED, "Failed to retrieve DACL."},
        {hive_.dir().file("linked/sub"), ERROR_ACCESS_DENIED, "Failed to retrieve DACL."},
        {hive_.dir().file("install/second-name.txt"), ERROR_ACCESS_DENIED,
         "Failed to retrieve DACL."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The log grows from row to row, so only the text beyond its previous length belongs to
        // this call.
        const std::string before = log();
        EXPECT_EQ(SetFilePermissions(c.path.c_str()), c.result);
        const std::string added = log().substr(before.size());
        // Success must be silent and must show in the access list; the message checks below are
        // for failures only.
        if (!c.logged) {
            EXPECT_EQ(added, "");
            EXPECT_NE(getfacl(c.path).find("group:users:rwx"), std::string::npos);
            continue;
        }
        EXPECT_NE(added.find("SetObjectPermissions calling AtlGetDacl(" + c.path + "\")"),
                  std::string::npos)
            << added;
        EXPECT_NE(added.find(c.logged), std::string::npos) << added;
    }
    // Refused calls must leave no trace on the targets of the links, nor on the file with two
    // names.
    for (const char* untouched : {"private", "private/sub", "private/secret.txt"})
        EXPECT_EQ(getfacl(hive_.dir().file(untouched)).find("group:users"), std::string::npos)
            << untouched;
}

// No name and an empty name are refused alike, and the caller's current folder (what an empty
// path would otherwise open) keeps its ACL.
TEST_F(PermissionsTest, NoNameIsAnInvalidParameter)
{
    const fs::path before = fs::current_path();
    // If an empty name were taken as the current folder, the entry would land on the installation
    // folder, where the check below would find it.
    fs::current_path(install());
    const std::int32_t results[] = {SetFilePermissions(nullptr), SetFilePermissions(""),
                                    SetRegKeyPermissions(nullptr), SetRegKeyPermissions("")};
    // The current folder belongs to the whole process, and this one is temporary, so it is put
    // back before anything is checked.
    fs::current_path(before);
    for (std::int32_t result : results)
        EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(getfacl(install()).find("group:users"), std::string::npos);
    EXPECT_NE(log().find("SetObjectPermissions calling AtlGetDacl(\")"), std::string::npos)
        << log();
    EXPECT_NE(log().find("Failed to retrieve DACL."), std::string::npos) << log();
}

// The drive table and the users group come from the hive: one that others could change is not
// read, and nothing is opened (nor logged: the log's place comes from the hive too).
TEST_F(PermissionsTest, AHiveOthersCouldChangeOpensNothing)
{
    // Makes sure the key exists, so that a refusal below can't be a missing key.
    platform::Registry::writeString(kProductKey, "Kept", "1");
    const std::string hive = hive_.dir().file("registry.reg");
    struct Case {
        const char* what;
        mode_t hiveMode;
        mode_t folderMode;
        bool foreign;
    };
    // Each row has one fault: 0664 lets the group write the file, 0777 lets anyone replace it in
    // its folder, and the last has a foreign owner with strict modes.
    const Case cases[] = {
        {"a hive its group may write", 0664, 0700, false},
        {"a hive in a folder all may write", 0644, 0777, false},
        {"a hive of another user", 0644, 0700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner is changed only for the last row, so the first two are checked even when the
        // tests don't run as root.
        if (c.foreign && ::chown(hive.c_str(), kez::test::kNobody, kez::test::kNobody) != 0)
            GTEST_SKIP() << "giving a file to another user needs root";
        ASSERT_EQ(::chmod(hive.c_str(), c.hiveMode), 0);
        ASSERT_EQ(::chmod(hive_.dir().path().c_str(), c.folderMode), 0);
        // Both results are kept until owner and modes are restored, because the next row and the
        // reads after the loop need a hive that is accepted again.
        const std::int32_t file = SetFilePermissions(install().c_str());
        const std::int32_t key = SetRegKeyPermissions("MACHINE\\SOFTWARE\\Brimolt Corporation\\Data");
        ASSERT_EQ(::chown(hive.c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(hive.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(hive_.dir().path().c_str(), 0700), 0);
        EXPECT_EQ(file, ERROR_ACCESS_DENIED);
        EXPECT_EQ(key, ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(getfacl(install()).find("group:users"), std::string::npos);
    std::vector<platform::firewall::KeyAccessEntry> entries;
    ASSERT_EQ(platform::firewall::readKeyAccessList(kProductKey, entries), ERROR_SUCCESS);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(log(), "");
}

TEST_F(PermissionsTest, UnknownUsersGroupFailsToAddTheEntry)
{
    platform::Registry::writeString(kez::kInstallationKey, "UsersGroup", "no-such-group-gm");
    EXPECT_EQ(SetFilePermissions(install().c_str()), 1332);
    // The message carries a fixed name, not the group from the registry. The list was fetched by
    // then, so the logged failure is about adding the entry.
    EXPECT_NE(log().find("SetObjectPermissions calling CDacl::AddAllowedAce(\"AuthenticatedUser\")"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Failed to add ACE."), std::string::npos);
}

TEST_F(PermissionsTest, OrdinaryUserCannotChangeAnotherUsersFile)
{
    // The file made here by root is another user's file to the child. The modes set next let that
    // user reach the hive and the file.
    if (!kez::test::runningAsRoot())
        GTEST_SKIP() << "needs root to make a file of another user";
    ::chmod(hive_.dir().path().c_str(), 0755);
    ::chmod(install().c_str(), 0755);
    ::chmod(hive_.dir().file("registry.reg").c_str(), 0644);
    std::string file = hive_.dir().file("install/estimates/1.est");
    // Compared as an optional: a child that could not run gives none and fails the check.
    EXPECT_EQ(kez::test::runAsUser(kez::test::kNobody,
                                   [&] { return SetFilePermissions(file.c_str()); }),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(getfacl(file).find("group:users"), std::string::npos);
}

// Any key the installer names gets the entry, each time it is asked (a second call adds a second
// entry); a key whose name only starts with another's keeps an access list of its own.
TEST_F(PermissionsTest, RegistryKeysGetAuthenticatedUsers)
{
    const std::string catalog = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QSCommercial\\QSCatalog";
    const std::string longer = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt CorporationX";
    const std::string root = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation";
    // The value creates each key and is read back at the end. The shared parent exists only
    // because a key lies below it.
    for (const std::string& key : {std::string(kProductKey), catalog, longer})
        platform::Registry::writeString(key, "Kept", "1");
    struct Case {
        const char* name;
        std::int32_t result;
    };
    // The first two rows name one key in different case, so it ends up with two entries. The full
    // root name is refused as invalid even though the key exists, while a well-formed name of an
    // absent key gives file not found.
    const std::vector<Case> cases = {
        {"MACHINE\\SOFTWARE\\Brimolt Corporation\\Data", 0},
        {"machine\\software\\brimolt corporation\\data", 0},
        {"MACHINE\\SOFTWARE\\QSCommercial\\QSCatalog", 0},
        {"MACHINE\\SOFTWARE\\Brimolt CorporationX", 0},
        {"MACHINE\\SOFTWARE\\Brimolt Corporation\\Missing", ERROR_FILE_NOT_FOUND},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\QSCommercial\\QSCatalog", ERROR_INVALID_PARAMETER},
        {"NOWHERE\\SOFTWARE", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetRegKeyPermissions(c.name), c.result);
    }
    // S-1-5-11 is the well-known identifier of Authenticated Users; the whole entry is compared,
    // not just the identifier.
    const platform::firewall::KeyAccessEntry expected{"S-1-5-11", 0xF003F, 3};
    struct Listed {
        std::string key;
        std::vector<platform::firewall::KeyAccessEntry> entries;
    };
    // The parent stays empty, so an entry on a key is not put on the key above it. The longer name
    // begins with the parent's text but has its own list of one.
    const Listed listed[] = {
        {kProductKey, {expected, expected}},
        {catalog, {expected}},
        {longer, {expected}},
        {root, {}},
    };
    for (const Listed& l : listed) {
        SCOPED_TRACE(l.key);
        std::vector<platform::firewall::KeyAccessEntry> entries;
        // A key without entries still reads successfully and gives an empty list.
        ASSERT_EQ(platform::firewall::readKeyAccessList(l.key, entries), ERROR_SUCCESS);
        EXPECT_EQ(entries, l.entries);
        // The parent was given no such value; for the others, it must have survived the change to
        // the access list.
        if (l.key != root) {
            EXPECT_EQ(platform::Registry::readString(l.key, "Kept"), "1");
        }
    }
}

}  // namespace
